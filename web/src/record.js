// The game's record: PGN written with its tags, and a FEN or PGN read back as
// a game to start from, checked by chess.js. A game here is
// {startFen, moves: ['e2e4', ...], hints: [ply, ...]} (the plies before which
// the player asked for a hint).

import { Chess, DEFAULT_POSITION, validateFen } from 'chess.js';
import { moveOfText } from './uci_info.js';

// The text the engine takes for a chess.js move.
export function moveText(move) {
  return move.from + move.to + (move.promotion ?? '');
}

// The game replayed through chess.js; throws on a move that is not legal.
export function replay(startFen, moves) {
  const chess = new Chess(startFen);
  for (const text of moves) {
    const move = moveOfText(text);
    if (!move) throw new Error(`${String(text).slice(0, 12)} is not a move`);
    chess.move(move);
  }
  return chess;
}

// `tags`: {white, black, result, timeControl, termination, date}.
export function pgnOfGame(game, tags) {
  const chess = new Chess(game.startFen);
  chess.setHeader('Event', 'Casual game in the browser');
  chess.setHeader('Site', 'Kestrova');
  chess.setHeader('Date', tags.date);
  chess.setHeader('Round', '-');
  chess.setHeader('White', tags.white);
  chess.setHeader('Black', tags.black);
  chess.setHeader('Result', tags.result);
  chess.setHeader('TimeControl', tags.timeControl);
  if (tags.termination) chess.setHeader('Termination', tags.termination);
  if (game.startFen !== DEFAULT_POSITION) {
    chess.setHeader('SetUp', '1');
    chess.setHeader('FEN', game.startFen);
  }
  chess.setHeader('Hints', String(game.hints.length));
  game.moves.forEach((text, ply) => {
    chess.move(moveOfText(text));
    if (game.hints.includes(ply)) chess.setComment('played after a hint');
  });
  return chess.pgn({ maxWidth: 80 });
}

export function pgnDate(date) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`;
}

// A FEN or a PGN as the player pasted it: {startFen, moves} or {error} with
// a message in words. A PGN of another variant is refused; its moves must all
// be legal.
export function gameOfText(text) {
  const trimmed = String(text ?? '').trim();
  if (!trimmed) return { error: 'Paste a FEN or a PGN first.' };
  if (trimmed.length > 100000) return { error: 'That text is too long for a game.' };
  const looksLikePgn = trimmed.startsWith('[') || /^\d+\s*\./.test(trimmed);
  return looksLikePgn ? gameOfPgn(trimmed) : gameOfFen(trimmed);
}

function gameOfFen(fen) {
  const check = validateFen(fen);
  if (!check.ok) return { error: `That FEN is not a position: ${check.error}` };
  const chess = new Chess(fen);
  const problem = positionProblem(chess);
  if (problem) return { error: `That FEN is not a position a game can reach: ${problem}.` };
  if (chess.isGameOver()) return { error: 'That position is already over: there is nothing to play.' };
  return { startFen: chess.fen(), moves: [] };
}

const INITIAL_COUNTS = { n: 2, b: 2, r: 2, q: 1 };
const SIDES = { w: 'White', b: 'Black' };

// What makes a position one no game can reach, which chess.js takes but the
// engine refuses; null for a playable one. One king a side, no pawn on the
// first or last rank, no more pieces than promotions can make, and the side
// that has just moved not in check.
export function positionProblem(chess) {
  const counts = { w: { p: 0, n: 0, b: 0, r: 0, q: 0, k: 0 }, b: { p: 0, n: 0, b: 0, r: 0, q: 0, k: 0 } };
  for (const piece of chess.board().flat()) {
    if (!piece) continue;
    if (piece.type === 'p' && /[18]$/.test(piece.square)) return `a pawn stands on ${piece.square}`;
    counts[piece.color][piece.type] += 1;
  }
  for (const side of ['w', 'b']) {
    const count = counts[side];
    if (count.k !== 1) return `${SIDES[side]} has ${count.k} kings`;
    const promoted = Object.entries(INITIAL_COUNTS).reduce(
      (sum, [type, initial]) => sum + Math.max(0, count[type] - initial),
      0,
    );
    if (count.p + promoted > 8) return `${SIDES[side]} has more pawns and promoted pieces than eight pawns can give`;
  }
  const mover = chess.turn() === 'w' ? 'b' : 'w';
  if (chess.isAttacked(chess.findPiece({ type: 'k', color: mover })[0], chess.turn())) {
    return `${SIDES[mover]}'s king is in check with ${SIDES[chess.turn()]} to move`;
  }
  return null;
}

function gameOfPgn(pgn) {
  const variant = /\[\s*Variant\s+"([^"]*)"\s*\]/i.exec(pgn);
  if (variant && !/^(standard|chess|normal|from position)$/i.test(variant[1].trim())) {
    return { error: `That PGN is a game of ${variant[1].slice(0, 40)}; only standard chess is played here.` };
  }
  const chess = new Chess();
  try {
    chess.loadPgn(pgn);
  } catch (error) {
    return { error: `That PGN cannot be read: ${String(error.message ?? error).slice(0, 200)}` };
  }
  const headers = chess.getHeaders();
  const start = new Chess(headers.FEN ?? DEFAULT_POSITION);
  const problem = positionProblem(start);
  if (problem) return { error: `That PGN starts from a position no game can reach: ${problem}.` };
  return { startFen: start.fen(), moves: chess.history({ verbose: true }).map(moveText) };
}
