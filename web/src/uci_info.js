// Reading the engine's UCI "info" lines for the thinking line of the page.

// The depth, score and principal variation of one info line, or null for a
// line that carries no search result (an "info string", a bare "currmove").
// `multipv` is the line's rank, 1 for the best. The score is the engine's,
// from the side to move's point of view:
// {cp: N} in hundredths of a pawn or {mate: N} in moves, negative when the
// side to move is the one mated.
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info' || words[1] === 'string') return null;
  const result = { depth: null, multipv: 1, score: null, pv: [] };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (word === 'depth') {
      result.depth = toInteger(words[++i]);
    } else if (word === 'multipv') {
      const line = toInteger(words[++i]);
      if (line === null || line < 1 || line > 256) return null;
      result.multipv = line;
    } else if (word === 'score') {
      const kind = words[++i];
      const value = toInteger(words[++i]);
      if ((kind === 'cp' || kind === 'mate') && value !== null) result.score = { [kind]: value };
    } else if (word === 'pv') {
      result.pv = words.slice(i + 1).filter((move) => UCI_MOVE.test(move));
      break;
    }
  }
  return result.depth !== null && result.score !== null ? result : null;
}

const UCI_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

function toInteger(text) {
  return text !== undefined && /^-?\d+$/.test(text) ? Number(text) : null;
}

// A score as a player reads it, from White's point of view: "+0.35", "-1.20",
// "#3" (White mates in three), "#-2" (Black mates in two).
export function scoreText(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  if (score.mate !== undefined) return `#${sign * score.mate}`;
  const pawns = (sign * score.cp) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// A move in the engine's coordinate form as chess.js takes it; null for text
// that is no such move.
export function moveOfText(text) {
  if (!UCI_MOVE.test(text)) return null;
  const move = { from: text.slice(0, 2), to: text.slice(2, 4) };
  if (text.length === 5) move.promotion = text[4];
  return move;
}
