// The board played from the keyboard: the arrow keys move a cursor across
// the squares (as the board is turned), Enter or Space picks up the piece
// under it and then puts it down, Escape lets go. What the cursor is on is
// said in words for a screen reader.

const FILES = 'abcdefgh';

export class BoardKeys {
  // `host`: {orientation() 'w' | 'b', pieceOn(square), destinations(square)
  // (chess.js moves from it), mark(cursor, selected, destinations),
  // say(text), squareInWords(square, piece), play(move) true if played}.
  constructor(element, host) {
    this.host = host;
    this.cursor = null;
    this.selected = null;
    // A click focuses the board too; the cursor shows only for the keyboard.
    element.addEventListener('focus', () => {
      if (element.matches(':focus-visible')) this.show(this.cursor ?? this.home());
    });
    element.addEventListener('blur', () => this.host.mark(null, null, []));
    element.addEventListener('keydown', (event) => this.key(event));
  }

  home() {
    return this.host.orientation() === 'b' ? 'e7' : 'e2';
  }

  key(event) {
    const steps = { ArrowUp: [0, 1], ArrowDown: [0, -1], ArrowLeft: [-1, 0], ArrowRight: [1, 0] };
    if (steps[event.key]) {
      event.preventDefault();
      const flip = this.host.orientation() === 'b' ? -1 : 1;
      const [file, rank] = steps[event.key];
      this.show(this.cursor ? offset(this.cursor, file * flip, rank * flip) : this.home());
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      this.choose();
    } else if (event.key === 'Escape' && this.selected) {
      event.preventDefault();
      this.selected = null;
      this.show(this.cursor);
      this.host.say('Let go.');
    }
  }

  show(square) {
    this.cursor = square;
    const moves = this.selected ? this.host.destinations(this.selected) : [];
    this.host.mark(square, this.selected, moves);
    this.host.say(this.host.squareInWords(square, this.host.pieceOn(square)));
  }

  choose() {
    const square = this.cursor ?? this.home();
    if (this.selected) {
      const move = this.host.destinations(this.selected).find((candidate) => candidate.to === square);
      if (move) {
        // From the keyboard a pawn becomes a queen; another piece is typed
        // as e7e8n.
        const from = this.selected;
        this.selected = null;
        this.host.mark(square, null, []);
        this.host.play({ from, to: square, promotion: move.promotion ? 'q' : undefined });
        return;
      }
      if (square === this.selected) {
        this.selected = null;
        this.show(square);
        this.host.say('Let go.');
        return;
      }
    }
    const moves = this.host.destinations(square);
    if (moves.length === 0) {
      this.host.say(`${this.host.squareInWords(square, this.host.pieceOn(square))}: no move to make from here.`);
      return;
    }
    this.selected = square;
    this.host.mark(square, square, moves);
    const targets = moves.map((move) => move.to).filter((to, i, all) => all.indexOf(to) === i);
    this.host.say(
      `${this.host.squareInWords(square, this.host.pieceOn(square))} picked up; it goes to ${targets.join(', ')}.`,
    );
  }
}

function offset(square, files, ranks) {
  const file = Math.min(7, Math.max(0, FILES.indexOf(square[0]) + files));
  const rank = Math.min(8, Math.max(1, Number(square[1]) + ranks));
  return FILES[file] + rank;
}
