// The page's side of the engine's UCI conversation, against a fake worker:
// the lines sent for each kind of search, the answers routed to the search
// that asked, and abandoned searches passed over.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Engine, goLine } from '../src/engine.js';

// A worker that records what it is sent and answers as the test says.
class FakeWorker {
  sent = [];
  postMessage(line) {
    this.sent.push(line);
  }
  say(...lines) {
    for (const line of lines) this.onmessage({ data: line });
  }
}

function started() {
  const worker = new FakeWorker();
  const heard = { ready: 0, failures: [] };
  const engine = new Engine(worker, {
    onReady: () => heard.ready++,
    onFailure: (text) => heard.failures.push(text),
  });
  return { worker, engine, heard };
}

test('go lines for each kind of limit, out-of-range values held in range', () => {
  const cases = [
    [{ moveMs: 1000 }, 'go movetime 1000'],
    [{ moveMs: 0 }, 'go movetime 1'],
    [{ depth: 6 }, 'go depth 6'],
    [{ depth: 900 }, 'go depth 64'],
    [{ infinite: true }, 'go infinite'],
    [{ wtime: 60000, btime: 59000.7, winc: 2000, binc: 2000 }, 'go wtime 60000 btime 59000 winc 2000 binc 2000'],
    [{ wtime: -40, btime: NaN, winc: 0, binc: 'x' }, 'go wtime 0 btime 0 winc 0 binc 0'],
  ];
  for (const [limits, line] of cases) assert.equal(goLine(limits), line, JSON.stringify(limits));
});

test('a search: its options, position and go sent in order; its lines and move heard by it alone', () => {
  const { worker, engine, heard } = started();
  assert.deepEqual(worker.sent, ['uci']);
  worker.say('id name Kestrova', 'uciok');
  assert.equal(heard.ready, 1);

  worker.sent.length = 0;
  const seen = [];
  engine.search('8/5k2/8/8/8/2K5/8/R7 b - - 4 40', ['f7e6'], {
    limits: { wtime: 5000, btime: 4000, winc: 0, binc: 0 },
    lines: 2,
    elo: 1200,
    book: true,
    onInfo: (info) => seen.push(info.multipv),
    onDone: (move, lines) => seen.push({ move, best: lines[0].pv[0], second: lines[1].pv[0] }),
  });
  assert.deepEqual(worker.sent, [
    'setoption name UCI_LimitStrength value true',
    'setoption name UCI_Elo value 1200',
    'setoption name MultiPV value 2',
    'setoption name OwnBook value true',
    'position fen 8/5k2/8/8/8/2K5/8/R7 b - - 4 40 moves f7e6',
    'go wtime 5000 btime 4000 winc 0 binc 0',
  ]);
  assert.equal(engine.busy, true);
  worker.say(
    'info depth 3 multipv 1 score cp 500 pv a1a6',
    'info string whatever',
    'info depth 3 multipv 2 score cp 450 pv c3d4',
    'bestmove a1a6',
  );
  assert.deepEqual(seen, [1, 2, { move: { from: 'a1', to: 'a6' }, best: 'a1a6', second: 'c3d4' }]);
  assert.equal(engine.busy, false);
});

test('an abandoned search: stopped, and its late lines and move passed over; the next search hears its own', () => {
  const { worker, engine } = started();
  worker.say('uciok');
  const heard = [];
  const first = engine.search(null, [], { limits: { infinite: true }, onDone: (move) => heard.push(['first', move]) });
  engine.abandon(first);
  assert.equal(worker.sent.at(-1), 'stop');
  engine.search(null, ['e2e4'], {
    limits: { moveMs: 100 },
    onInfo: (info) => heard.push(['info', info.depth]),
    onDone: (move) => heard.push(['second', move]),
  });
  assert.equal(worker.sent.at(-2), 'position startpos moves e2e4');
  worker.say('info depth 9 score cp 3 pv e2e4', 'bestmove e2e4', 'info depth 4 score cp -20 pv e7e5', 'bestmove e7e5');
  assert.deepEqual(heard, [
    ['info', 4],
    ['second', { from: 'e7', to: 'e5' }],
  ]);

  // A new game passes over whatever is still under way.
  const late = engine.search(null, [], { limits: { infinite: true }, onDone: () => heard.push('late') });
  engine.newGame();
  assert.equal(late.abandoned, true);
  assert.deepEqual(worker.sent.slice(-3), ['stop', 'ucinewgame', 'isready']);
  worker.say('bestmove d2d4');
  assert.equal(heard.length, 2);
});

test('what the engine cannot be given is refused before a line is sent; a failing worker is reported', () => {
  const { worker, engine, heard } = started();
  worker.sent.length = 0;
  const refused = [
    [null, ['e2e4\ngo infinite']],
    [null, ['e2e9']],
    ['8/8/8/8/8/8/8/8 w - - 0 1\nquit', []],
    ['not a fen', []],
  ];
  for (const [fen, moves] of refused) {
    assert.throws(() => engine.search(fen, moves, { limits: { moveMs: 10 } }), /cannot be given/, String(fen) + moves);
  }
  assert.deepEqual(worker.sent, []);
  // A level outside the engine's range is its full strength.
  engine.search(null, [], { limits: { moveMs: 10 }, elo: 5000 });
  assert.equal(worker.sent[0], 'setoption name UCI_LimitStrength value false');
  worker.onerror({ message: 'out of memory' });
  assert.deepEqual(heard.failures, ['out of memory']);
});
