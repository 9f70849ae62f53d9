// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core, plays a short game against the engine by clicking squares
// as a player would. Run with `npm test` in web/ after `make web-page`;
// screenshots go to build/web-test/. CHROMIUM names another browser binary.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import { Chess } from 'chess.js';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const shots = join(root, 'build', 'web-test');
const PATIENCE_MS = 30000;

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// web/serve.py on a free loopback port; resolves to its address.
function startServer() {
  const server = spawn('python3', [join(root, 'web', 'serve.py'), '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = new Promise((resolve, reject) => {
    createInterface({ input: server.stdout }).once('line', resolve);
    server.once('exit', (code) => reject(new Error(`serve.py ended with ${code}`)));
  });
  return { server, address };
}

let context;
let server;
let address;
let profile;

test.before(async () => {
  const started = startServer();
  server = started.server;
  address = await started.address;
  profile = mkdtempSync(join(tmpdir(), 'kestrova-chromium-'));
  mkdirSync(shots, { recursive: true });
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // A fresh profile: playwright gives it to Chromium as --user-data-dir.
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    viewport: { width: 1100, height: 700 },
  });
});

test.after(async () => {
  await context?.close();
  server?.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A page with every console error and uncaught exception collected, from the
// page and from its workers.
async function openPage(hash = '') {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('worker', (worker) => worker.on('console', (message) => {
    if (message.type() === 'error') errors.push(`worker: ${message.text()}`);
  }));
  await page.goto(address + hash);
  return { page, errors };
}

// After the board's animations have ended.
async function screenshot(page, name) {
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

async function clickSquare(page, square) {
  const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
  assert.ok(box, `square ${square} is on the board`);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

async function playerMove(page, from, to) {
  await clickSquare(page, from);
  await clickSquare(page, to);
}

// The game as the page lists it ("1. e4 e5  2. Nf3"), replayed by chess.js
// here: every move, the engine's included, must be legal.
async function replayedGame(page) {
  const text = await page.locator('#moves').textContent();
  const sans = text.split(/\s+/).filter((word) => word && !/^\d+\.$/.test(word));
  const chess = new Chess();
  for (const san of sans) chess.move(san);
  return chess;
}

async function waitForStatus(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent),
    pattern.source, { timeout: PATIENCE_MS });
}

async function waitForPlies(page, plies) {
  await page.waitForFunction((count) => {
    const words = document.getElementById('moves').textContent.split(/\s+/);
    return words.filter((word) => word && !/^\d+\.$/.test(word)).length >= count;
  }, plies, { timeout: PATIENCE_MS });
}

test('a short game through the page: legal replies, thinking shown, illegal moves refused, take back', async () => {
  const { page, errors } = await openPage();
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true, 'the server isolates the page');
  await waitForStatus(page, /^Your move/);
  await screenshot(page, 'start');

  // An unusual opening, so that the engine leaves its book at once and
  // searches; later moves are the first legal ones of a short list.
  const wishes = [['g2', 'g3'], ['f1', 'g2'], ['g1', 'f3'], ['e1', 'g1'], ['d2', 'd3'], ['b1', 'd2'], ['c2', 'c3']];
  const thinkingSeen = new Set();
  let plies = 0;
  for (let turn = 0; turn < 4; turn++) {
    const before = await replayedGame(page);
    const legal = before.moves({ verbose: true });
    const wish = wishes.find(([from, to]) => legal.some((move) => move.from === from && move.to === to));
    const [from, to] = wish ?? [legal[0].from, legal[0].to];
    await playerMove(page, from, to);
    plies += 2;
    await waitForPlies(page, plies);
    const after = await replayedGame(page);
    assert.equal(after.history().length, plies, 'the page and chess.js agree on the game');
    const thinking = await page.locator('#thinking').textContent();
    assert.match(thinking, /^depth \d+ {2}[+-]?(\d+\.\d\d|#-?\d+) {2}\S/, 'a thinking line with depth, score and line');
    thinkingSeen.add(thinking);
    await waitForStatus(page, /^Your move/);
  }
  assert.ok(thinkingSeen.size > 1, 'the thinking line changes from move to move');
  await screenshot(page, 'after-four-moves');

  // A pawn that cannot go three squares, and an empty square to start from:
  // neither changes the game.
  const listed = await page.locator('#moves').textContent();
  await playerMove(page, 'a2', 'a5');
  await playerMove(page, 'e4', 'e5');
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#moves').textContent(), listed, 'illegal moves are refused');

  await page.click('#take-back');
  assert.equal((await replayedGame(page)).history().length, plies - 2, 'take back undoes a move of each side');
  await waitForStatus(page, /^Your move/);

  await page.click('#flip');
  await screenshot(page, 'flipped');
  const [a1, a8] = await Promise.all(['a1', 'a8'].map((s) => page.locator(`#board rect[data-square="${s}"]`).boundingBox()));
  assert.ok(a1.y < a8.y, 'after a flip, a1 is at the top');
  assert.deepEqual(errors, []);
  await page.close();
});

test('playing Black, the engine opens and the page announces a checkmate', async () => {
  // 1. f3 e5 2. g4, and Black to move: Qh4 mates.
  const { page, errors } = await openPage('#colour=black&moves=f2f3,e7e5,g2g4');
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'd8', 'h4');
  await waitForStatus(page, /^Game over\. Checkmate: Black wins/);
  await screenshot(page, 'checkmate');

  // A new game as Black: the engine, playing White, moves first.
  await page.click('#new-game');
  await waitForPlies(page, 1);
  assert.equal((await replayedGame(page)).history().length, 1);
  await waitForStatus(page, /^Your move/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a pawn on the last rank becomes the piece chosen in the dialog', async () => {
  const { page, errors } = await openPage('#colour=white&moves=a2a4,b7b5,a4b5,a7a6,b5a6,c8b7,a6b7,b8c6');
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'b7', 'a8');
  const knight = page.locator('#board g.promotion-dialog-button-group[data-piece="wn"]');
  await knight.waitFor({ timeout: PATIENCE_MS });
  await screenshot(page, 'promotion');
  await knight.click();
  await waitForPlies(page, 10);
  const history = (await replayedGame(page)).history();
  assert.equal(history[8], 'bxa8=N');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a take-back while the engine thinks: its answer to the taken-back move is passed over', async () => {
  const { page, errors } = await openPage();
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#move-time', '2000');
  await playerMove(page, 'g2', 'g3');
  await waitForStatus(page, /thinking/);
  await page.click('#take-back');
  await waitForStatus(page, /^Your move/);
  // Longer than the search that was stopped would have run.
  await page.waitForTimeout(2500);
  assert.equal((await replayedGame(page)).history().length, 0);
  assert.match(await page.locator('#status').textContent(), /^Your move/);

  await page.selectOption('#move-time', '200');
  await playerMove(page, 'b2', 'b3');
  await waitForPlies(page, 2);
  assert.equal((await replayedGame(page)).history()[0], 'b3');
  assert.deepEqual(errors, []);
  await page.close();
});

// A strength chosen on the page: the engine still answers every move with a
// legal one, and still shows its thinking.
test('a game at a chosen strength', async () => {
  const { page, errors } = await openPage();
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#strength', '600');
  await page.selectOption('#move-time', '200');
  let plies = 0;
  for (let turn = 0; turn < 3; turn++) {
    const legal = (await replayedGame(page)).moves({ verbose: true });
    await playerMove(page, legal[0].from, legal[0].to);
    plies += 2;
    await waitForPlies(page, plies);
    assert.equal((await replayedGame(page)).history().length, plies, 'every reply legal');
    await waitForStatus(page, /^Your move/);
    await page.waitForTimeout(400);  // the board's animation of the reply
  }
  assert.match(await page.locator('#thinking').textContent(), /^depth \d+ /);
  assert.deepEqual(errors, []);
  await page.close();
});

// The worker as another web GUI would embed it: strings in, one line per
// message out, whatever else it is sent passed over, {end: true} the end of
// its input.
test('the worker alone: its message interface, hostile messages, the end of input and quit', async () => {
  const { page, errors } = await openPage();
  const heard = await page.evaluate(async (patience) => {
    function session() {
      const worker = new Worker('engine/kestrova-worker.js');
      const lines = [];
      const waiting = [];
      worker.onmessage = (event) => {
        lines.push(event.data);
        for (const waiter of waiting.splice(0)) waiter();
      };
      const until = (pattern) => new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no ${pattern} in ${JSON.stringify(lines)}`)), patience);
        const check = () => {
          const index = lines.findIndex((line) => pattern.test(line));
          if (index >= 0) {
            clearTimeout(timer);
            resolve(index);
          } else {
            waiting.push(check);
          }
        };
        check();
      });
      return { worker, lines, until };
    }

    const first = session();
    for (const message of ['uci', 42, null, { go: 'depth 3' }, [1, 2], 'isready\u0000\uFFFF\uD800', 'x'.repeat(200000)]) {
      first.worker.postMessage(message);
    }
    first.worker.postMessage(new Uint8Array([0xff, 0x00, 0x0a, 0x69, 0x73, 0x72, 0x65, 0x61, 0x64, 0x79, 0x0d, 0x0a]));  // bytes: "\xff\0\n" and "isready\r\n"
    await first.until(/^readyok$/);
    first.worker.postMessage('position startpos moves h2h4 a7a5\ngo depth 4');  // two lines in one message
    await first.until(/^bestmove /);
    first.worker.postMessage('quit');
    // Nobody reads after "quit"; the message must go nowhere quietly.
    await new Promise((resolve) => setTimeout(resolve, 300));
    first.worker.postMessage('isready');
    await new Promise((resolve) => setTimeout(resolve, 300));
    first.worker.terminate();

    const second = session();
    second.worker.postMessage('uci\nposition startpos\ngo infinite');
    await second.until(/^info depth /);
    second.worker.postMessage({ end: true });
    await second.until(/^bestmove /);
    second.worker.terminate();
    return { first: first.lines, second: second.lines };
  }, PATIENCE_MS);

  assert.ok(heard.first.includes('uciok'));
  assert.equal(heard.first.filter((line) => line === 'readyok').length, 1, 'the NUL line is no isready, the bytes one is');
  assert.ok(heard.first.some((line) => line.startsWith('info depth 4 ')), 'both lines of one message are read');
  assert.equal(heard.first.filter((line) => line.startsWith('bestmove')).length, 1);
  assert.ok(heard.first.every((line) => typeof line === 'string' && !line.includes('\n')), 'one line per message');
  assert.match(heard.second.at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
  assert.deepEqual(errors, []);
  await page.close();
});
