// The game in progress as local storage keeps it, and read back: a saved
// game is checked as any outside text is, and one that does not replay is
// passed over.

import { Chess } from 'chess.js';
import { Clocks, controlOfText, textOfControl } from './clock.js';
import { positionProblem, replay } from './record.js';

export function savedForm(game) {
  return {
    startFen: game.startFen,
    moves: game.moves,
    hints: game.hints,
    player: game.player,
    elo: game.elo,
    control: textOfControl(game.control),
    clocks: game.clocks?.snapshot() ?? null,
    outcome: game.outcome,
  };
}

// The game, its clocks as they were saved (the side to move's running), or
// null. `strengths` are the levels the page offers.
export function restoredGame(saved, strengths) {
  try {
    const control = controlOfText(saved.control);
    if (!control || !Array.isArray(saved.moves) || !['w', 'b'].includes(saved.player)) return null;
    const start = new Chess(String(saved.startFen));
    if (positionProblem(start)) return null;
    const chess = replay(start.fen(), saved.moves);
    const outcome = saved.outcome && typeof saved.outcome.reason === 'string' ? saved.outcome : null;
    return {
      startFen: start.fen(),
      moves: saved.moves.map(String),
      hints: Array.isArray(saved.hints) ? saved.hints.filter(Number.isInteger) : [],
      player: saved.player,
      elo: strengths.includes(saved.elo) ? saved.elo : 0,
      control,
      clocks: control.kind === 'clock' ? savedClocks(control, saved.clocks, outcome ? null : chess.turn()) : null,
      outcome,
      review: null,
      chess,
    };
  } catch {
    return null;
  }
}

function savedClocks(control, times, running) {
  const left = (side) => (Number.isFinite(times?.[side]) ? Math.max(0, times[side]) : control.baseMs);
  return new Clocks(control, { remaining: { w: left('w'), b: left('b') }, running });
}
