// The page played as a player would: by clicking squares, from the keyboard,
// on a clock to a flag, with resignation and draw offers, and the worker on
// its own as another web GUI would embed it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import {
  clickSquares,
  PATIENCE_MS,
  listedMoves,
  openBrowser,
  openFreshPage,
  playerMove,
  replayedGame,
  screenshot,
  startFrom,
  waitForPlies,
  waitForStatus,
  waitForText,
} from './browser.mjs';

let browser;
test.before(async () => {
  browser = await openBrowser();
});
test.after(async () => {
  await browser?.close();
});

test('a short game through the page: legal replies, thinking shown, illegal moves refused, take back', async () => {
  const { page, errors } = await openFreshPage(browser);
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true, 'the server isolates the page');
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#control', 'move:200');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  await screenshot(page, 'start');

  // An unusual opening, so that the engine leaves its book at once and
  // searches; later moves are the first legal ones of a short list.
  const wishes = [
    ['g2', 'g3'],
    ['f1', 'g2'],
    ['g1', 'f3'],
    ['e1', 'g1'],
    ['d2', 'd3'],
    ['b1', 'd2'],
    ['c2', 'c3'],
  ];
  const thinkingSeen = new Set();
  let plies = 0;
  for (let turn = 0; turn < 4; turn++) {
    const legal = (await replayedGame(page)).moves({ verbose: true });
    const wish = wishes.find(([from, to]) => legal.some((move) => move.from === from && move.to === to));
    const [from, to] = wish ?? [legal[0].from, legal[0].to];
    await playerMove(page, from, to);
    plies += 2;
    await waitForPlies(page, plies);
    assert.equal((await replayedGame(page)).history().length, plies, 'the page and chess.js agree on the game');
    const thinking = await page.locator('#thinking').textContent();
    assert.match(thinking, /^depth \d+ {2}[+-]?(\d+\.\d\d|#-?\d+) {2}\S/, 'a thinking line with depth, score and line');
    thinkingSeen.add(thinking);
    await waitForStatus(page, /^Your move/);
  }
  assert.ok(thinkingSeen.size > 1, 'the thinking line changes from move to move');
  await screenshot(page, 'after-four-moves');

  // A pawn that cannot go three squares, and an empty square to start from:
  // neither changes the game.
  const listed = await listedMoves(page);
  await playerMove(page, 'a2', 'a5');
  await playerMove(page, 'e4', 'e5');
  await page.waitForTimeout(300);
  assert.deepEqual(await listedMoves(page), listed, 'illegal moves are refused');

  await page.click('#take-back');
  assert.equal((await replayedGame(page)).history().length, plies - 2, 'take back undoes a move of each side');
  await waitForStatus(page, /^Your move/);

  await page.click('#flip');
  await screenshot(page, 'flipped');
  const [a1, a8] = await Promise.all(
    ['a1', 'a8'].map((s) => page.locator(`#board rect[data-square="${s}"]`).boundingBox()),
  );
  assert.ok(a1.y < a8.y, 'after a flip, a1 is at the top');
  assert.deepEqual(errors, []);
  await page.close();
});

// The pieces the board draws, square by square, as in the frame about to be
// painted after a click on New game.
async function firstFrameAfterNewGame(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        document.getElementById('new-game').click();
        requestAnimationFrame(() => {
          const pieces = [...document.querySelectorAll('#board g.pieces > g[data-square]')].map(
            (piece) => `${piece.getAttribute('data-square')}:${piece.getAttribute('data-piece')}`,
          );
          resolve(pieces.sort());
        });
      }),
  );
}

test('playing Black, a checkmate announced; New game shows the new position in its first frame', async () => {
  // 1. f3 e5 2. g4, and Black to move: Qh4 mates.
  const { page, errors } = await openFreshPage(browser, '#colour=black&moves=f2f3,e7e5,g2g4');
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'd8', 'h4');
  await waitForStatus(page, /^Game over\. Black wins by checkmate/);
  assert.match(await page.locator('#announce').textContent(), /^Game over\. Black wins by checkmate/);
  await screenshot(page, 'checkmate');

  // A new game as White after one as Black: the first frame has the initial
  // position, and the board turned.
  await page.selectOption('#colour', 'white');
  const frame = await firstFrameAfterNewGame(page);
  const start = new Chess()
    .board()
    .flat()
    .filter(Boolean)
    .map((p) => `${p.square}:${p.color}${p.type}`)
    .sort();
  assert.deepEqual(frame, start, 'the first frame shows the new game');
  const [a1, a8] = await Promise.all(
    ['a1', 'a8'].map((s) => page.locator(`#board rect[data-square="${s}"]`).boundingBox()),
  );
  assert.ok(a1.y > a8.y, 'White at the bottom');
  await screenshot(page, 'new-game');

  // A new game as Black: the engine, playing White, moves first.
  await page.selectOption('#colour', 'black');
  await page.click('#new-game');
  await waitForPlies(page, 1);
  await waitForStatus(page, /^Your move/);
  assert.equal((await replayedGame(page)).history().length, 1);
  assert.equal(
    await page.locator('#take-back').isDisabled(),
    true,
    "the engine's first move is not the player's to take back",
  );
  assert.deepEqual(errors, []);
  await page.close();
});

test('a pawn on the last rank becomes the piece chosen in the dialog', async () => {
  const { page, errors } = await openFreshPage(browser, '#colour=white&moves=a2a4,b7b5,a4b5,a7a6,b5a6,c8b7,a6b7,b8c6');
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'b7', 'a8');
  const knight = page.locator('#board g.promotion-dialog-button-group[data-piece="wn"]');
  await knight.waitFor({ timeout: PATIENCE_MS });
  await screenshot(page, 'promotion');
  await knight.click();
  await waitForPlies(page, 10);
  assert.equal((await replayedGame(page)).history()[8], 'bxa8=N');
  assert.deepEqual(errors, []);
  await page.close();
});

test("clicks, keys and requests during the engine's move: refused or answered in words; a take-back passes its answer over", async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#control', 'move:2000');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'g2', 'g3');
  await waitForStatus(page, /thinking/);
  // A move clicked, a move typed and a hint asked while the engine thinks.
  await clickSquares(page, 'b2', 'b3');
  await page.fill('#move-input', 'b3');
  await page.press('#move-input', 'Enter');
  await waitForText(page, '#notice', /^Wait: Kestrova is to move/);
  assert.equal(await page.locator('#hint').isDisabled(), true, 'no hint while the engine thinks');
  assert.deepEqual(await listedMoves(page), ['g3']);

  await page.click('#take-back');
  await waitForStatus(page, /^Your move/);
  // Longer than the search that was stopped would have run.
  await page.waitForTimeout(2500);
  assert.deepEqual(await listedMoves(page), []);
  assert.match(await page.locator('#status').textContent(), /^Your move/);
  await playerMove(page, 'b2', 'b3');
  await waitForPlies(page, 2);
  assert.equal((await listedMoves(page))[0], 'b3');
  assert.deepEqual(errors, []);
  await page.close();
});

// A strength chosen on the page: the engine still answers every move with a
// legal one, and still shows its thinking.
test('a game at a chosen strength', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#strength', '600');
  await page.selectOption('#control', 'move:200');
  await page.click('#new-game');
  let plies = 0;
  for (let turn = 0; turn < 3; turn++) {
    await waitForStatus(page, /^Your move/);
    const legal = (await replayedGame(page)).moves({ verbose: true });
    await playerMove(page, legal[0].from, legal[0].to);
    plies += 2;
    await waitForPlies(page, plies);
    assert.equal((await replayedGame(page)).history().length, plies, 'every reply legal');
    await page.waitForTimeout(400); // the board's animation of the reply
  }
  assert.match(await page.locator('#thinking').textContent(), /^depth \d+ /);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a game from the keyboard alone, each move and the result announced in words', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#control', 'move:200');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  // The board takes the focus by Tab like any control.
  await page.focus('#new-game');
  await page.keyboard.press('Shift+Tab');
  for (let i = 0; i < 20 && !(await page.evaluate(() => document.activeElement?.id === 'board')); i++) {
    await page.keyboard.press('Shift+Tab');
  }
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'board');
  assert.equal(await page.locator('#square-reader').textContent(), 'e2, white pawn');
  // f2-f3 by keys: the cursor starts on e2.
  for (const key of ['ArrowRight', 'Enter', 'ArrowUp', 'Enter']) await page.keyboard.press(key);
  await waitForPlies(page, 2);
  const heard = await page.locator('#announce').textContent();
  assert.match(
    heard,
    /^(White|Black) \w+ (from [a-h][1-8] (to|takes \w+ on) [a-h][1-8]|castles \w+)(, check)?\.$/,
    "the engine's reply in words",
  );
  await screenshot(page, 'keyboard');

  // Escape lets a piece go; a square with no move says so.
  await page.keyboard.press('Enter');
  await waitForText(page, '#square-reader', /^f3, white pawn picked up; it goes to f4\.$/);
  await page.keyboard.press('Escape');
  await waitForText(page, '#square-reader', /^Let go\.$/);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await waitForText(page, '#square-reader', /^f4, empty: no move to make from here\.$/);

  // Typed moves, in standard notation and in coordinates, and one refused.
  await waitForStatus(page, /^Your move/);
  await page.fill('#move-input', 'Kf2');
  await page.press('#move-input', 'Enter');
  await waitForText(page, '#announce', /^White king from e1 to f2\.$/);
  await waitForPlies(page, 4);
  await waitForStatus(page, /^Your move/);
  await page.fill('#move-input', 'e2e9');
  await page.press('#move-input', 'Enter');
  await waitForText(page, '#announce', /^e2e9 is not a legal move here\.$/);
  await page.fill('#move-input', 'a2a3');
  await page.press('#move-input', 'Enter');
  await waitForText(page, '#announce', /^White pawn from a2 to a3\.$/);
  await waitForPlies(page, 6);

  // Resigning from the keyboard: the result is heard too.
  await page.focus('#resign');
  await page.keyboard.press('Enter');
  await waitForText(page, '#announce', /^Game over\. White resigns: Black wins\.$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a flag ends the game: a loss, or a draw when the side with time left cannot mate', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#control', 'custom');
  await page.fill('#custom-minutes', '0.25');
  await page.fill('#custom-increment', '0');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  assert.match(await page.locator('#clock-bottom').textContent(), /You\s+0:1[45]/);
  await screenshot(page, 'clock-running');
  // The player waits: White's flag falls after fifteen seconds.
  await waitForStatus(page, /^Game over\. Black wins on time\.$/);
  assert.equal(await page.locator('#clock-bottom').getAttribute('data-ms'), '0');
  await screenshot(page, 'flag');

  // Kestrova with a lone king cannot mate: the player's fallen flag draws.
  await startFrom(page, '4k3/8/8/8/8/8/8/3QK3 w - - 0 1', { control: 'custom' });
  await waitForStatus(page, /^Game over\. Draw: White's time ran out, but Black cannot mate\.$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('resign, and draw offers: declined with the reason when the engine stands better, accepted when it does not', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  // Kestrova (Black) a queen up: it declines and says why.
  await startFrom(page, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1', { control: 'move:500' });
  await waitForStatus(page, /^Your move/);
  await page.click('#offer-draw');
  await waitForText(
    page,
    '#notice',
    /^Kestrova declines the draw: it judges its position better \(-\d+\.\d\d from White's side\)\.$/,
  );
  await waitForStatus(page, /^Your move/);
  await screenshot(page, 'draw-declined');

  // Kestrova a queen down, and the offer made while it thinks: it answers
  // after its move, and accepts.
  await startFrom(page, 'rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1', { control: 'move:1000' });
  await page.locator('#offer-draw').click({ timeout: 1000 });
  await waitForText(page, '#notice', /^Your draw offer stands/);
  await waitForStatus(page, /^Game over\. Draw by agreement\.$/);
  assert.match(
    await page.locator('#notice').textContent(),
    /^Kestrova accepts the draw: it judges the position worse for itself/,
  );
  await screenshot(page, 'draw-accepted');

  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  await page.click('#resign');
  await waitForStatus(page, /^Game over\. White resigns: Black wins\.$/);
  assert.equal(await page.locator('#resign').isDisabled(), true);
  await screenshot(page, 'resigned');
  assert.deepEqual(errors, []);
  await page.close();
});

// The worker as another web GUI would embed it: strings in, one line per
// message out, whatever else it is sent passed over, {end: true} the end of
// its input.
test('the worker alone: its message interface, hostile messages, the end of input and quit', async () => {
  const { page, errors } = await openFreshPage(browser);
  const heard = await page.evaluate(async (patience) => {
    function session() {
      const worker = new Worker('engine/kestrova-worker.js');
      const lines = [];
      const waiting = [];
      worker.onmessage = (event) => {
        lines.push(event.data);
        for (const waiter of waiting.splice(0)) waiter();
      };
      const until = (pattern) =>
        new Promise((resolve, reject) => {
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
    for (const message of [
      'uci',
      42,
      null,
      { go: 'depth 3' },
      [1, 2],
      'isready\u0000\uFFFF\uD800',
      'x'.repeat(200000),
    ]) {
      first.worker.postMessage(message);
    }
    first.worker.postMessage(new Uint8Array([0xff, 0x00, 0x0a, 0x69, 0x73, 0x72, 0x65, 0x61, 0x64, 0x79, 0x0d, 0x0a])); // bytes: "\xff\0\n" and "isready\r\n"
    await first.until(/^readyok$/);
    first.worker.postMessage('position startpos moves h2h4 a7a5\ngo depth 4'); // two lines in one message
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
  assert.equal(
    heard.first.filter((line) => line === 'readyok').length,
    1,
    'the NUL line is no isready, the bytes one is',
  );
  assert.ok(
    heard.first.some((line) => line.startsWith('info depth 4 ')),
    'both lines of one message are read',
  );
  assert.equal(heard.first.filter((line) => line.startsWith('bestmove')).length, 1);
  assert.ok(
    heard.first.every((line) => typeof line === 'string' && !line.includes('\n')),
    'one line per message',
  );
  assert.match(heard.second.at(-1), /^bestmove [a-h][1-8][a-h][1-8]/);
  assert.deepEqual(errors, []);
  await page.close();
});
