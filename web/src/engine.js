// The engine in its Web Worker, spoken to in UCI. Every line the page sends
// is built here from values the page has checked: moves that chess.js has
// played, a move time and a strength from the page's own lists.

import { moveOfText, parseInfo } from './uci_info.js';

const MOVE_TEXT = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
// The strengths the engine can be set to (UCI_Elo); anything else is its full
// strength.
const LEVELS = { least: 600, most: 1800 };

export class Engine {
  // `onInfo(info)` hears the thinking of the search in progress,
  // `onBestMove(move)` its move ({from, to, promotion} or null when the
  // engine has none), `onFailure(text)` a worker that failed.
  constructor(workerUrl, { onReady, onInfo, onBestMove, onFailure }) {
    this.handlers = { onReady, onInfo, onBestMove, onFailure };
    // The searches sent and not yet answered, oldest first: the engine
    // answers each "go" with one "bestmove", in order, also after "stop".
    this.searches = [];
    this.ready = false;
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = (event) => this.receive(String(event.data));
    this.worker.onerror = (event) => {
      event.preventDefault();
      onFailure(event.message || 'the engine could not be started');
    };
    this.send('uci');
  }

  send(line) {
    this.worker.postMessage(line);
  }

  receive(line) {
    if (line === 'uciok') {
      this.ready = true;
      this.handlers.onReady();
      return;
    }
    const search = this.searches[0];
    if (line.startsWith('bestmove')) {
      this.searches.shift();
      if (search && !search.abandoned) this.handlers.onBestMove(moveOfText(line.split(/\s+/)[1] ?? ''));
    } else if (line.startsWith('info') && search && !search.abandoned) {
      const info = parseInfo(line);
      if (info) this.handlers.onInfo(info);
    }
  }

  // Searches the game from the initial position after `moves` (chess.js's
  // verbose move records) for `moveTimeMs` milliseconds.
  search(moves, moveTimeMs, elo = 0) {
    const texts = moves.map((move) => move.from + move.to + (move.promotion ?? ''));
    if (!texts.every((text) => MOVE_TEXT.test(text))) throw new Error('a move the engine cannot be given');
    const time = Math.max(1, Math.floor(Number(moveTimeMs) || 1000));
    const level = Number.isInteger(elo) && elo >= LEVELS.least && elo <= LEVELS.most ? elo : 0;
    if (level === 0) {
      this.send('setoption name UCI_LimitStrength value false');
    } else {
      this.send('setoption name UCI_LimitStrength value true');
      this.send(`setoption name UCI_Elo value ${level}`);
    }
    this.send('position startpos' + (texts.length ? ' moves ' + texts.join(' ') : ''));
    this.send(`go movetime ${time}`);
    this.searches.push({ abandoned: false });
  }

  // The searches under way are no longer wanted: their answers are passed
  // over when they come.
  abandonSearches() {
    if (this.searches.length === 0) return;
    for (const search of this.searches) search.abandoned = true;
    this.send('stop');
  }

  get thinking() {
    return this.searches.some((search) => !search.abandoned);
  }

  newGame() {
    this.abandonSearches();
    this.send('ucinewgame');
    this.send('isready');
  }
}
