// How a game ends: by the rules on the board (chess.js judges them), by a
// fallen flag, by resignation or by agreement. An outcome is
// {result: '1-0' | '0-1' | '1/2-1/2', reason, termination}, the reason in
// words for the player, the termination as a PGN Termination tag.

const NAMES = { w: 'White', b: 'Black' };

function win(side, reason, termination = 'normal') {
  return { result: side === 'w' ? '1-0' : '0-1', reason, termination };
}

function draw(reason, termination = 'normal') {
  return { result: '1/2-1/2', reason, termination };
}

export function other(side) {
  return side === 'w' ? 'b' : 'w';
}

// The outcome of the position on the board, or null while the game goes on.
export function outcomeOfPosition(chess) {
  if (chess.isCheckmate()) {
    const winner = other(chess.turn());
    return win(winner, `${NAMES[winner]} wins by checkmate.`);
  }
  if (chess.isStalemate()) return draw('Draw by stalemate.');
  if (chess.isInsufficientMaterial()) return draw('Draw: neither side can mate.');
  if (chess.isThreefoldRepetition()) return draw('Draw by threefold repetition.');
  if (chess.isDrawByFiftyMoves()) return draw('Draw by the fifty-move rule.');
  return null;
}

// Whether `side` has no mating material at all: a lone king, or a king with
// a single knight or bishop. Mates with such a piece exist only with the
// other side's help, and the common sites call them draws.
export function cannotMate(chess, side) {
  const pieces = chess
    .board()
    .flat()
    .filter((piece) => piece && piece.color === side && piece.type !== 'k');
  return pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === 'n' || pieces[0].type === 'b'));
}

// `side`'s flag has fallen: a loss, unless the other side could never mate.
export function outcomeOfFlag(chess, side) {
  const winner = other(side);
  if (cannotMate(chess, winner)) {
    return draw(`Draw: ${NAMES[side]}'s time ran out, but ${NAMES[winner]} cannot mate.`, 'time forfeit');
  }
  return win(winner, `${NAMES[winner]} wins on time.`, 'time forfeit');
}

export function outcomeOfResignation(side) {
  return win(other(side), `${NAMES[side]} resigns: ${NAMES[other(side)]} wins.`);
}

export function outcomeOfAgreement() {
  return draw('Draw by agreement.');
}
