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
  if (chess.isGameOver()) return { error: 'That position is already over: there is nothing to play.' };
  return { startFen: chess.fen(), moves: [] };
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
  const startFen = headers.FEN ?? DEFAULT_POSITION;
  return { startFen: new Chess(startFen).fen(), moves: chess.history({ verbose: true }).map(moveText) };
}
