// Debian's Chromium, headless, driven by playwright-core, opening the built
// page (build/web/, make web-page) as a player would. CHROMIUM names another
// browser binary; screenshots go to build/web-test/.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import { Chess } from 'chess.js';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..', '..');
export const pageDir = join(root, 'build', 'web');
const shots = join(root, 'build', 'web-test');
export const PATIENCE_MS = 30000;

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// A server on a free loopback port: web/serve.py (cross-origin isolated) by
// default, or Python's plain http.server, which sends no special headers.
export function startServer({ plain = false } = {}) {
  const command = plain
    ? ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', pageDir]
    : [join(root, 'web', 'serve.py'), '--port', '0'];
  const server = spawn('python3', command, { cwd: pageDir, stdio: ['ignore', 'pipe', 'inherit'] });
  const address = new Promise((resolve, reject) => {
    createInterface({ input: server.stdout }).on('line', (line) => {
      const http = /http:\/\/[^ ]+?:(\d+)\//.exec(line);
      if (http) resolve(`http://127.0.0.1:${http[1]}/`);
    });
    server.once('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
  return { server, address };
}

// A browser with a fresh profile and a server for one test file.
export async function openBrowser(options = {}) {
  const started = startServer(options);
  const address = await started.address;
  const profile = mkdtempSync(join(tmpdir(), 'kestrova-chromium-'));
  mkdirSync(shots, { recursive: true });
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    viewport: { width: 1100, height: 820 },
    acceptDownloads: true,
    permissions: ['clipboard-read', 'clipboard-write'],
  });
  return {
    context,
    address,
    profile,
    async close() {
      await context.close();
      started.server.kill();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page with every console error and uncaught exception collected, from the
// page and from its workers.
export async function openPage(browser, hash = '') {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('worker', (worker) =>
    worker.on('console', (message) => {
      if (message.type() === 'error') errors.push(`worker: ${message.text()}`);
    }),
  );
  await page.goto(browser.address + hash);
  return { page, errors };
}

// A fresh start: nothing kept from an earlier test's game.
export async function openFreshPage(browser, hash = '') {
  const opened = await openPage(browser, hash);
  await opened.page.evaluate(() => localStorage.clear());
  await opened.page.goto(browser.address + hash);
  await opened.page.reload();
  return opened;
}

// After the board's animations have ended.
export async function screenshot(page, name) {
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

// The board takes the player's move: the page turns its input on once the
// position is drawn, and off while the engine is to move or while looking back.
export async function waitForMoveInput(page) {
  await page.locator('#board g.board.input-enabled').waitFor({ timeout: PATIENCE_MS });
}

// A click on the square as drawn when the click lands: the board redraws
// every square when its size changes (the evaluation bar beside it comes
// and goes), and the click is made again on the square drawn anew.
export async function clickSquare(page, square) {
  await page.locator(`#board rect[data-square="${square}"]`).click({ timeout: PATIENCE_MS });
}

// Two clicks, whether or not the board takes them.
export async function clickSquares(page, from, to) {
  await clickSquare(page, from);
  await clickSquare(page, to);
}

// The player's move, once the board takes it.
export async function playerMove(page, from, to) {
  await waitForMoveInput(page);
  await clickSquares(page, from, to);
}

// The moves as the page lists them, in standard notation with any review
// mark taken off.
export async function listedMoves(page) {
  return (await page.locator('#moves button.move').allTextContents()).map((san) => san.replace(/[?!]+$/, ''));
}

// The game as the page lists it, replayed by chess.js here from `fen`: every
// move, the engine's included, must be legal.
export async function replayedGame(page, fen) {
  const chess = new Chess(fen);
  for (const san of await listedMoves(page)) chess.move(san);
  return chess;
}

// Waits for `predicate(arg)` to hold in the page; when it does not in time,
// the error says what the page showed instead.
async function waitInPage(page, what, predicate, arg) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: PATIENCE_MS });
  } catch (error) {
    const shown = await page
      .evaluate(() => ({
        status: document.querySelector('#status')?.textContent,
        moves: [...document.querySelectorAll('#moves button.move')].map((move) => move.textContent),
        thinking: document.querySelector('#thinking')?.textContent,
        moveInput: Boolean(document.querySelector('#board g.board.input-enabled')),
      }))
      .catch(() => 'nothing: the page is gone');
    throw new Error(`waiting for ${what}: ${error.message}; the page shows ${JSON.stringify(shown)}`, { cause: error });
  }
}

export async function waitForText(page, selector, pattern) {
  await waitInPage(
    page,
    `${selector} to match ${pattern}`,
    ([selector, source]) => new RegExp(source).test(document.querySelector(selector)?.textContent ?? ''),
    [selector, pattern.source],
  );
}

export const waitForStatus = (page, pattern) => waitForText(page, '#status', pattern);

export async function waitForPlies(page, plies) {
  await waitInPage(
    page,
    `${plies} plies listed`,
    (count) => document.querySelectorAll('#moves button.move').length >= count,
    plies,
  );
}

// Starts a game from the record box: a FEN or a PGN, with the colour and
// time control chosen first.
export async function startFrom(page, text, { colour = 'white', control = 'move:200' } = {}) {
  await page.selectOption('#colour', colour);
  await page.selectOption('#control', control);
  await page.evaluate(() => (document.getElementById('record').open = true));
  await page.fill('#record-text', text);
  await page.click('#start-from');
}
