// Moves and squares in words, for the screen reader's announcements.

const PIECES = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };
const SIDES = { w: 'White', b: 'Black' };

// A chess.js move record as a sentence: "White knight from g1 to f3.",
// "Black pawn from d5 takes knight on e4, check.", "White castles kingside."
export function moveInWords(move) {
  const side = SIDES[move.color];
  let text;
  if (move.san.startsWith('O-O-O')) {
    text = `${side} castles queenside`;
  } else if (move.san.startsWith('O-O')) {
    text = `${side} castles kingside`;
  } else {
    text = `${side} ${PIECES[move.piece]} from ${move.from}`;
    text += move.captured ? ` takes ${PIECES[move.captured]} on ${move.to}` : ` to ${move.to}`;
    if (move.promotion) text += `, becomes a ${PIECES[move.promotion]}`;
  }
  if (move.san.endsWith('#')) text += ', checkmate';
  else if (move.san.endsWith('+')) text += ', check';
  return `${text}.`;
}

// What stands on a square: "e4, white pawn", "e5, empty".
export function squareInWords(square, piece) {
  return piece ? `${square}, ${SIDES[piece.color].toLowerCase()} ${PIECES[piece.type]}` : `${square}, empty`;
}
