// The game's record and learning from it: PGN out and back in, a FEN start,
// bad FENs and PGNs refused, looking back by clicks and arrow keys, a hint,
// the analysis panel, and the review after a game.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Chess } from 'chess.js';
import {
  clickSquares,
  listedMoves,
  openBrowser,
  openFreshPage,
  playerMove,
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

// The pieces on the board as the page draws them, as a FEN's first field.
async function boardPlacement(page) {
  await page.waitForTimeout(800); // the board's animations, queued one after another
  const pieces = await page.evaluate(() =>
    [...document.querySelectorAll('#board g.pieces > g[data-square]')].map((piece) => [
      piece.getAttribute('data-square'),
      piece.getAttribute('data-piece'),
    ]),
  );
  const chess = new Chess();
  chess.clear();
  for (const [square, piece] of pieces) chess.put({ color: piece[0], type: piece[1] }, square);
  return chess.fen().split(' ')[0];
}

async function playFirstLegal(page, plies) {
  for (let played = (await listedMoves(page)).length; played < plies; played += 2) {
    await waitForStatus(page, /^Your move/);
    const chess = new Chess();
    for (const san of await listedMoves(page)) chess.move(san);
    const move =
      chess.moves({ verbose: true }).find((m) => !['e1', 'd1'].includes(m.from)) ?? chess.moves({ verbose: true })[0];
    await playerMove(page, move.from, move.to);
    await waitForPlies(page, played + 2);
  }
  await waitForStatus(page, /^Your move/);
}

test('the PGN out, with its tags and a hint counted, and back in: the same game; bad FENs and PGNs refused', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#strength', '1200');
  await page.selectOption('#control', '3+2');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  // A hint: an arrow on the board, counted in the record.
  await page.click('#hint');
  await waitForText(page, '#notice', /^Hint: \S+\. White \w+ from [a-h][1-8]/);
  assert.equal(await page.locator('#board .arrows .arrow').count(), 1, 'the hint is an arrow on the board');
  await screenshot(page, 'hint');
  const hinted = /^Hint: (\S+)\./.exec(await page.locator('#notice').textContent())[1];
  const chess = new Chess();
  const move = chess.move(hinted);
  await playerMove(page, move.from, move.to);
  await waitForPlies(page, 2);
  await playFirstLegal(page, 4);

  await page.evaluate(() => (document.getElementById('record').open = true));
  await page.click('#copy-pgn');
  await waitForText(page, '#record-status', /copied/);
  const pgn = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(await page.locator('#record-text').inputValue(), pgn);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-pgn')]);
  assert.equal(readFileSync(await download.path(), 'utf8'), pgn, 'the download is the copied PGN');
  const tags = Object.fromEntries([...pgn.matchAll(/^\[(\w+) "([^"]*)"\]$/gm)].map((m) => [m[1], m[2]]));
  assert.equal(tags.White, 'You');
  assert.equal(tags.Black, 'Kestrova (about 1200 Elo)');
  assert.equal(tags.TimeControl, '180+2');
  assert.equal(tags.Result, '*');
  assert.equal(tags.Hints, '1');
  assert.match(tags.Date, /^\d{4}\.\d\d\.\d\d$/);
  assert.match(pgn, new RegExp(`1\\. ${hinted.replace('+', '\\+')} \\{played after a hint\\}`));
  const game = new Chess();
  game.loadPgn(pgn);
  assert.deepEqual(game.history(), await listedMoves(page), "chess.js reads the page's PGN as the game");
  await screenshot(page, 'pgn');

  // Back in: the same moves, and the same PGN out again (its hint aside,
  // which belongs to the game that was played).
  await startFrom(page, pgn, { control: '3+2' });
  await waitForStatus(page, /^Your move/);
  assert.deepEqual(await listedMoves(page), game.history());
  await page.click('#copy-pgn');
  const again = await page.evaluate(() => navigator.clipboard.readText());
  const withoutHints = (text) => text.replace(/\[Hints "\d+"\]\n/, '').replace(/ \{played after a hint\}/, '');
  assert.equal(withoutHints(again), withoutHints(pgn));

  // Bad input: a clear message each, and the game on the page unchanged.
  const bad = [
    ['', /^Paste a FEN or a PGN first\.$/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /^That FEN is not a position: /],
    ['8/8/8/8/8/8/8/8 w - - 0 1', /^That FEN is not a position: /],
    [
      'rnb1kbnr/ppp2ppp/8/3pp3/4P3/2pQ4/PPPP1PPP/RNB1KBNR w KQkq - 0 1',
      /^That FEN is not a position a game can reach: Black has more pawns/,
    ],
    [
      '4k3/8/8/8/8/8/4R3/4K3 w - - 0 1',
      /^That FEN is not a position a game can reach: Black's king is in check with White to move\.$/,
    ],
    ['hello', /^That FEN is not a position: /],
    [
      '[Variant "Crazyhouse"]\n\n1. e4 e5 *',
      /^That PGN is a game of Crazyhouse; only standard chess is played here\.$/,
    ],
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', /^That position is already over/],
    ['1. e4 e5 2. Ke3 Nc6', /^That PGN cannot be read: /],
  ];
  for (const [text, message] of bad) {
    await page.fill('#record-text', text);
    await page.click('#start-from');
    assert.match(await page.locator('#record-status').textContent(), message, text);
    assert.deepEqual(await listedMoves(page), game.history(), `the game stays after ${text}`);
  }
  await screenshot(page, 'bad-pgn');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a game from a FEN: the engine plays from it, the record names it', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  // Black to move in a rook ending; the player has White.
  const fen = '8/5k2/8/8/8/2K5/8/R7 b - - 4 40';
  await startFrom(page, fen, { control: 'move:200' });
  await waitForPlies(page, 1);
  await waitForStatus(page, /^Your move/);
  const moves = await listedMoves(page);
  const chess = new Chess(fen);
  chess.move(moves[0]);
  assert.equal(await boardPlacement(page), chess.fen().split(' ')[0], 'the board shows the FEN with the reply');
  assert.match(await page.locator('#moves').textContent(), /^40\.\.\. /, 'numbered from the FEN');
  await page.click('#copy-pgn');
  const pgn = await page.locator('#record-text').inputValue();
  assert.match(pgn, /\[SetUp "1"\]/);
  assert.ok(pgn.includes(`[FEN "${fen}"]`));
  await screenshot(page, 'fen-start');
  assert.deepEqual(errors, []);
  await page.close();
});

test('looking back by clicks and arrow keys, the analysis panel there, and back to the live game to play on', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#control', 'move:200');
  await page.click('#new-game');
  await playFirstLegal(page, 6);
  const moves = await listedMoves(page);
  const positions = [new Chess()];
  for (const san of moves) {
    const next = new Chess(positions.at(-1).fen());
    next.move(san);
    positions.push(next);
  }
  const placement = (ply) => positions[ply].fen().split(' ')[0];

  await page.click('#moves button.move[data-ply="2"]');
  await waitForStatus(page, /^Looking back: the position after 1\.\.\. /);
  assert.equal(await boardPlacement(page), placement(2));
  // The analysis of the position looked at: three lines and the bar.
  await page.waitForFunction(
    () =>
      document.querySelectorAll('#analysis-lines li').length === 3 &&
      /^[+-]?\d+\.\d\d {2}depth \d+ {2}\S/.test(document.querySelector('#analysis-lines li').textContent),
  );
  assert.equal(await page.locator('#eval-bar').isVisible(), true);
  await screenshot(page, 'review-click');

  await page.focus('#first');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowLeft');
  await waitForStatus(page, /^Looking back: the position after 1\. /);
  assert.equal(await boardPlacement(page), placement(1));
  await page.keyboard.press('Home');
  await waitForStatus(page, /^Looking back: the position after no moves/);
  assert.equal(await boardPlacement(page), placement(0));
  // A click on the board while looking back plays nothing.
  await clickSquares(page, 'a2', 'a3');
  assert.deepEqual(await listedMoves(page), moves);
  await page.evaluate(() => document.activeElement.blur()); // the board's own keys move its cursor
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await waitForStatus(page, /^Looking back: the position after 2\. /);
  assert.equal(await boardPlacement(page), placement(3));
  await screenshot(page, 'review-keys');

  await page.click('#live');
  await waitForStatus(page, /^Your move/);
  await page.waitForTimeout(400);
  assert.equal(await boardPlacement(page), placement(6));
  assert.equal(await page.locator('#analysis').isVisible(), false, 'no analysis of the live game unless asked');
  await playFirstLegal(page, 8);
  assert.equal((await listedMoves(page)).length, 8, 'the game plays on');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the analysis of the live position when turned on, never while the engine thinks for its own move', async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#control', 'move:2000');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  await page.check('#analysis-on');
  await page.waitForFunction(() => document.querySelectorAll('#analysis-lines li').length === 3);
  const lines = await page.locator('#analysis-lines li').allTextContents();
  for (const line of lines) assert.match(line, /^[+-]?\d+\.\d\d {2}depth \d+ {2}\S+/);
  assert.equal(new Set(lines.map((line) => line.split(/\s+/)[3])).size, 3, 'three different first moves');
  await screenshot(page, 'analysis');

  await playerMove(page, 'g2', 'g3');
  await waitForStatus(page, /thinking/);
  assert.equal(await page.locator('#analysis').isVisible(), false, 'no analysis while the engine thinks for its move');
  await waitForPlies(page, 2);
  await page.waitForFunction(
    () =>
      document.querySelectorAll('#analysis-lines li').length === 3 &&
      /depth/.test(document.querySelector('#analysis-lines li').textContent),
  );
  assert.deepEqual(errors, []);
  await page.close();
});

test("the review after a game marks the player's blunder with the better move", async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  // 1. e4 e5 2. ... d5, and the player's Qg4?? gives the queen to Bxg4.
  await startFrom(page, 'rnbqkbnr/ppp2ppp/8/3pp3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3', { control: 'move:200' });
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'd1', 'g4');
  await waitForPlies(page, 2);
  await waitForStatus(page, /^Your move/);
  await page.click('#resign');
  await waitForStatus(page, /^Game over/);
  await page.click('#review');
  await waitForText(page, '#review-summary', /^Review of your moves: /);
  const summary = await page.locator('#review-summary').textContent();
  assert.match(summary, /1 blunder/);
  assert.match(summary, /3\. Qg4\?\? blunder: it lost \d+\.\d\d pawns; \S+ was best\./);
  assert.match(await page.locator('#moves button.move[data-ply="1"]').textContent(), /^Qg4\?\?$/);
  await screenshot(page, 'post-game-review');
  assert.deepEqual(errors, []);
  await page.close();
});
