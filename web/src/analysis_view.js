// The analysis panel: the engine's lines for the position shown, each with
// its score from White's side, and the evaluation bar beside the board.

import { Chess } from 'chess.js';
import { moveOfText, scoreText } from './uci_info.js';
import { cappedCp } from './review.js';

// A score of this many hundredths fills about 73% of the bar for the side
// ahead (a pawn about three fifths); a mate fills it.
const BAR_SCALE_CP = 250;

// The engine's line in standard notation, up to the first move that does not
// fit the position.
export function sansOfLine(position, pv) {
  const line = new Chess(position.fen());
  const sans = [];
  for (const text of pv) {
    try {
      sans.push(line.move(moveOfText(text)).san);
    } catch {
      break;
    }
  }
  return sans;
}

export class AnalysisView {
  // `elements`: {panel, lines, bar, fill}.
  constructor(elements) {
    this.elements = elements;
  }

  hide() {
    this.elements.panel.hidden = true;
    this.elements.bar.hidden = true;
  }

  // `lines`: the engine's info records, best first; `blackBelow` when the
  // board has Black at the bottom, where White's share of the bar then
  // grows from the top.
  show(position, lines, blackBelow) {
    const { panel, bar, fill } = this.elements;
    panel.hidden = bar.hidden = false;
    const whiteToMove = position.turn() === 'w';
    const items = lines
      .filter(Boolean)
      .map(
        (info) =>
          `${scoreText(info.score, whiteToMove)}  depth ${info.depth}  ${sansOfLine(position, info.pv).join(' ')}`,
      );
    if (items.length === 0) items.push(position.isGameOver() ? 'The game is over in this position.' : 'Thinking…');
    this.elements.lines.replaceChildren(
      ...items.map((text) => Object.assign(document.createElement('li'), { textContent: text })),
    );
    const best = lines[0]?.score;
    const whiteCp = best ? (whiteToMove ? 1 : -1) * cappedCp(best) : 0;
    fill.style.height = `${(100 / (1 + Math.exp(-whiteCp / BAR_SCALE_CP))).toFixed(1)}%`;
    bar.classList.toggle('black-below', blackBelow);
    bar.title = best ? scoreText(best, whiteToMove) : '';
  }
}
