// The page reads the engine's info lines for its thinking line: what it
// takes from them, and what it passes over.
import test from 'node:test';
import assert from 'node:assert/strict';
import { moveOfText, parseInfo, scoreText } from '../src/uci_info.js';

test('info lines: depth, score and line taken, anything else passed over', () => {
  const cases = [
    [
      'info depth 6 score cp -17 nodes 763458 nps 6011480 time 127 pv g8f6 b1c3 e7e8q',
      { depth: 6, multipv: 1, score: { cp: -17 }, pv: ['g8f6', 'b1c3', 'e7e8q'] },
    ],
    ['info depth 3 score mate -2 nodes 90 time 0 pv e1e2', { depth: 3, multipv: 1, score: { mate: -2 }, pv: ['e1e2'] }],
    ['info depth 1 score cp 0', { depth: 1, multipv: 1, score: { cp: 0 }, pv: [] }],
    ['info  depth 2\tscore cp 5 pv e2e4 zz e7e5', { depth: 2, multipv: 1, score: { cp: 5 }, pv: ['e2e4', 'e7e5'] }],
    ['info depth 0 score mate 0', { depth: 0, multipv: 1, score: { mate: 0 }, pv: [] }],
    ['info depth 7 multipv 3 score cp 12 pv d2d4', { depth: 7, multipv: 3, score: { cp: 12 }, pv: ['d2d4'] }],
    ['info depth 7 multipv 0 score cp 12 pv d2d4', null],
    ['info depth 7 multipv x score cp 12', null],
    ['info string depth 5 score cp 3', null],
    ['info depth 5 nodes 100', null],
    ['info depth x score cp 3', null],
    ['info depth 5 score lowerbound 3', null],
    ['info depth 5 score cp', null],
    ['bestmove e2e4', null],
    ['', null],
  ];
  for (const [line, expected] of cases) assert.deepEqual(parseInfo(line), expected, line);
});

test("scores from White's side", () => {
  const cases = [
    [{ cp: 35 }, true, '+0.35'],
    [{ cp: 35 }, false, '-0.35'],
    [{ cp: -120 }, true, '-1.20'],
    [{ cp: 0 }, false, '0.00'],
    [{ mate: 3 }, true, '#3'],
    [{ mate: 2 }, false, '#-2'],
  ];
  for (const [score, whiteToMove, text] of cases) assert.equal(scoreText(score, whiteToMove), text);
});

test('moves in coordinate form', () => {
  assert.deepEqual(moveOfText('e2e4'), { from: 'e2', to: 'e4' });
  assert.deepEqual(moveOfText('a7a8n'), { from: 'a7', to: 'a8', promotion: 'n' });
  for (const text of ['0000', 'e2e9', 'e7e8k', 'e2e4 ', '', 'E2E4']) assert.equal(moveOfText(text), null, text);
});
