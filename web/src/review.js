// The review after a game: each of the player's moves weighed against the
// engine's best move in the same position.
//
// A move's loss is how much the player's score fell, in hundredths of a
// pawn: the best line's score before the move less the score after it, both
// from the player's side. Scores are capped at ten pawns either way, a mate
// counting as ten, so that a won game stays won and a lost one lost however
// the moves differ: only moves that change what the game is worth are marked.

import { Chess } from 'chess.js';
import { moveOfText } from './uci_info.js';

export const SCORE_CAP_CP = 1000;
export const MARKS = [
  { least: 300, name: 'blunder', plural: 'blunders', symbol: '??' },
  { least: 100, name: 'mistake', plural: 'mistakes', symbol: '?' },
  { least: 50, name: 'inaccuracy', plural: 'inaccuracies', symbol: '?!' },
];

// A UCI score ({cp} or {mate}, for the side to move) as capped hundredths.
export function cappedCp(score) {
  const cp = score.mate !== undefined ? Math.sign(score.mate || -1) * SCORE_CAP_CP : score.cp;
  return Math.max(-SCORE_CAP_CP, Math.min(SCORE_CAP_CP, cp));
}

// `before`: the best score for the player to move; `after`: the score of the
// position after the move, for the opponent, who is then to move.
export function moveLoss(before, after) {
  return Math.max(0, cappedCp(before) + cappedCp(after));
}

// The mark a loss earns, or null for a good move.
export function markOfLoss(lossCp) {
  return MARKS.find((mark) => lossCp >= mark.least) ?? null;
}

// The player's marked moves: {ply, mark, loss, best (the engine's move in
// standard notation)}, from the score of every position of the game (for
// its side to move) and the engine's best move in each.
export function markedMoves(game, scores, bests) {
  const marks = [];
  const chess = new Chess(game.startFen);
  game.moves.forEach((text, ply) => {
    const loss = moveLoss(scores[ply], scores[ply + 1]);
    const mark = chess.turn() === game.player ? markOfLoss(loss) : null;
    if (mark) {
      marks.push({ ply, mark, loss, best: sanOf(chess, bests[ply]) ?? '?' });
    }
    chess.move(moveOfText(text));
  });
  return marks;
}

function sanOf(chess, move) {
  try {
    return move ? new Chess(chess.fen()).move(move).san : null;
  } catch {
    return null;
  }
}

// "1 blunder, 0 mistakes, 2 inaccuracies".
export function markCounts(marks) {
  return MARKS.map((mark) => {
    const count = marks.filter((m) => m.mark === mark).length;
    return `${count} ${count === 1 ? mark.name : mark.plural}`;
  }).join(', ');
}
