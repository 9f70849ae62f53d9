// The engine in its Web Worker, spoken to in UCI. Every line the page sends
// is built here from values the page has checked: a FEN and moves that
// chess.js has played, times and a strength within the page's own limits.

import { parseInfo } from './uci_info.js';
import { moveOfText } from './uci_info.js';

const MOVE_TEXT = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const FEN_TEXT = /^[1-8pnbrqkPNBRQK/]+ [wb] (-|[KQkq]{1,4}) (-|[a-h][36]) \d{1,4} \d{1,4}$/;
// The strengths the engine can be set to (UCI_Elo); anything else is its full
// strength.
export const LEVELS = { least: 600, most: 1800 };
const MOST_LINES = 8;
const MOST_MS = 24 * 3600 * 1000;

function milliseconds(value) {
  return Math.min(MOST_MS, Math.max(0, Math.floor(Number(value) || 0)));
}

// The "go" line for a search's limits: {moveMs}, {depth}, {infinite: true},
// or the clocks {wtime, btime, winc, binc}.
export function goLine(limits) {
  if (limits.infinite) return 'go infinite';
  if (limits.depth !== undefined) return `go depth ${Math.min(64, Math.max(1, Math.floor(Number(limits.depth) || 1)))}`;
  if (limits.moveMs !== undefined) return `go movetime ${Math.max(1, milliseconds(limits.moveMs))}`;
  const clock = ['wtime', 'btime', 'winc', 'binc'].map((name) => `${name} ${milliseconds(limits[name])}`);
  return `go ${clock.join(' ')}`;
}

export class Engine {
  // `worker` is the engine's Worker (or anything with postMessage and
  // onmessage); `onReady()` hears that the engine has started, `onFailure(text)`
  // a worker that failed.
  constructor(worker, { onReady, onFailure }) {
    this.handlers = { onReady, onFailure };
    // The searches sent and not yet answered, oldest first: the engine
    // answers each "go" with one "bestmove", in order, also after "stop".
    this.searches = [];
    this.ready = false;
    // The "isready" lines sent and not yet answered, oldest first.
    this.pings = [];
    this.worker = worker;
    this.worker.onmessage = (event) => this.receive(String(event.data));
    this.worker.onerror = (event) => {
      event.preventDefault?.();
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
    if (line === 'readyok') {
      this.pings.shift()?.();
      return;
    }
    const search = this.searches[0];
    if (line.startsWith('bestmove')) {
      this.searches.shift();
      if (search && !search.abandoned) search.onDone?.(moveOfText(line.split(/\s+/)[1] ?? ''), search.lines);
    } else if (line.startsWith('info') && search && !search.abandoned) {
      const info = parseInfo(line);
      if (!info) return;
      search.lines[info.multipv - 1] = info;
      search.onInfo?.(info, search.lines);
    }
  }

  // Searches the position after `moves` (coordinate texts, as chess.js has
  // played them) from `startFen` (null: the initial position).
  // `options`: {limits (see goLine), lines: MultiPV, elo: a level or 0 for
  // full strength, book: whether the opening book may answer, onInfo(info,
  // lines), onDone(move, lines)}. Returns the search, for abandon().
  search(startFen, moves, { limits, lines = 1, elo = 0, book = false, onInfo, onDone }) {
    if (!moves.every((text) => MOVE_TEXT.test(text))) throw new Error('a move the engine cannot be given');
    if (startFen !== null && !FEN_TEXT.test(startFen)) throw new Error('a position the engine cannot be given');
    const level = Number.isInteger(elo) && elo >= LEVELS.least && elo < LEVELS.most ? elo : 0;
    if (level === 0) {
      this.send('setoption name UCI_LimitStrength value false');
    } else {
      this.send('setoption name UCI_LimitStrength value true');
      this.send(`setoption name UCI_Elo value ${level}`);
    }
    this.send(`setoption name MultiPV value ${Math.min(MOST_LINES, Math.max(1, Math.floor(lines) || 1))}`);
    this.send(`setoption name OwnBook value ${book ? 'true' : 'false'}`);
    const from = startFen === null ? 'position startpos' : `position fen ${startFen}`;
    this.send(from + (moves.length ? ' moves ' + moves.join(' ') : ''));
    this.send(goLine(limits));
    const search = { abandoned: false, lines: [], onInfo, onDone };
    this.searches.push(search);
    return search;
  }

  // A search no longer wanted: its answer is passed over when it comes.
  abandon(search) {
    if (!search || search.abandoned || !this.searches.includes(search)) return;
    search.abandoned = true;
    this.send('stop');
  }

  abandonAll() {
    for (const search of this.searches) this.abandon(search);
  }

  // Whether a search is under way that the page still waits for.
  get busy() {
    return this.searches.some((search) => !search.abandoned);
  }

  // Resolves to the milliseconds the engine takes to answer "isready": the
  // time a line takes to reach it and its answer to come back.
  ping(now = () => performance.now()) {
    const sentAt = now();
    const answered = new Promise((resolve) => this.pings.push(() => resolve(now() - sentAt)));
    this.send('isready');
    return answered;
  }

  newGame() {
    this.abandonAll();
    this.send('ucinewgame');
    this.ping();
  }
}
