// The WebAssembly engine under node, driven as a controller drives it: the
// bench signature, a UCI search, the commands it must hear while it searches,
// hostile input, and sessions that must read the same as the native
// program's. Run with `node --test wasm/test/` after `make wasm`;
// KESTROVA_WASM_DIR names another build, KESTROVA_NATIVE the native program to
// compare with (the comparison is skipped without it).
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const path = require('node:path');

const ROOT = path.join(__dirname, '..', '..');
const WASM_DIR = process.env.KESTROVA_WASM_DIR || path.join(ROOT, 'build', 'wasm');
const RUNNER = path.join(WASM_DIR, 'kestrova-node.js');
const NATIVE = process.env.KESTROVA_NATIVE;
// The signatures of driver/bench.h, with the default table and without one,
// read by the script CI's other bench checks use, so that each is written in
// one place.
const signatureOf = (...args) =>
  spawnSync('bash', [path.join(ROOT, 'tools', 'ci', 'bench_signature.sh'), ...args], {
    encoding: 'utf8',
  }).stdout.trim();
const BENCH_SIGNATURE = signatureOf();
const TABLE_FREE_SIGNATURE = signatureOf('table-free');

// A generous bound: the engine answers within milliseconds, a loaded CI
// machine may take much longer to start a module.
const PATIENCE_MS = 20000;

// One engine process: lines written to it, its output lines collected, and a
// way to wait until a line that matches has come.
class Session {
  constructor(args = []) {
    this.lines = [];
    this.partial = '';
    this.waiters = [];
    this.child = spawn(process.execPath, [RUNNER, ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (text) => this.receive(text));
  }

  receive(text) {
    const parts = (this.partial + text).split('\n');
    this.partial = parts.pop();
    for (const line of parts) {
      this.lines.push(line);
      this.waiters = this.waiters.filter((waiter) => !waiter.check());
    }
  }

  send(text) {
    this.child.stdin.write(text);
  }

  end() {
    this.child.stdin.end();
  }

  // The first line from index `from` on that matches, once it has come.
  waitFor(pattern, from = 0) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          const index = this.lines.findIndex((line, i) => i >= from && pattern.test(line));
          if (index < 0) return false;
          clearTimeout(waiter.timer);
          resolve(index);
          return true;
        },
      };
      if (waiter.check()) return;
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no line matching ${pattern} within ${PATIENCE_MS} ms; output:\n${this.lines.join('\n')}`));
      }, PATIENCE_MS);
      this.waiters.push(waiter);
    });
  }

  async finished() {
    const timer = setTimeout(() => this.child.kill(), PATIENCE_MS);
    const code = await this.exited;
    clearTimeout(timer);
    return code;
  }
}

test('the bench gives the signatures, with the default table and without one', () => {
  for (const [args, signature] of [[['bench'], BENCH_SIGNATURE], [['bench', '5', '0'], TABLE_FREE_SIGNATURE]]) {
    const run = spawnSync(process.execPath, [RUNNER, ...args], { encoding: 'utf8', timeout: 120000 });
    assert.equal(run.status, 0, run.stderr);
    const last = run.stdout.trimEnd().split('\n').pop();
    assert.match(signature, /^\d+$/);
    assert.match(last, new RegExp(`^${signature} nodes \\d+ nps$`));
  }
});

test('uci and go depth 5 give the handshake, thinking lines and a best move', async () => {
  const engine = new Session();
  engine.send('uci\n');
  await engine.waitFor(/^uciok$/);
  // Out of the book, so that the search itself answers.
  engine.send('position startpos moves g2g4 h7h5\ngo depth 5\n');
  await engine.waitFor(/^info depth 5 /);
  const best = await engine.waitFor(/^bestmove /);
  assert.match(engine.lines[best], /^bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?$/);
  engine.send('quit\n');
  assert.equal(await engine.finished(), 0);
});

test('isready is answered and stop is heard during go infinite', async () => {
  const engine = new Session();
  engine.send('uci\nposition startpos\ngo infinite\n');
  const thinking = await engine.waitFor(/^info depth /);
  engine.send('isready\n');
  const ready = await engine.waitFor(/^readyok$/, thinking);
  assert.ok(!engine.lines.some((line) => line.startsWith('bestmove')), 'no bestmove before stop');
  engine.send('stop\n');
  const best = await engine.waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, ready);
  assert.ok(best > ready);
  engine.send('quit\n');
  assert.equal(await engine.finished(), 0);
});

test('the end of input during go infinite ends the search with a best move, then the program', async () => {
  const engine = new Session();
  engine.send('uci\nposition startpos moves e2e4\ngo infinite\n');
  await engine.waitFor(/^info depth /);
  engine.end();
  await engine.waitFor(/^bestmove /);
  assert.equal(await engine.finished(), 0);
});

test('hostile input is answered, not obeyed, and the engine goes on', async () => {
  const engine = new Session();
  engine.send('uci\n');
  await engine.waitFor(/^uciok$/);
  engine.send(Buffer.from([0x00, 0xff, 0xfe, 0x0d, 0x0a]));  // a NUL, bytes that are no UTF-8, CR LF
  engine.send('x'.repeat(1 << 20) + '\n');                     // a line of a megabyte
  engine.send('position fen 8/8/8/8 w - - 0 1\n');             // a position cut short
  engine.send('position startpos moves e2e5\n');               // an illegal move
  engine.send('go depth 999999999999 nodes 20000\n');          // a number out of range (searched, as a depth is)
  engine.send('isready\r\n');                                  // CR LF line ends
  const ready = await engine.waitFor(/^readyok$/);
  await engine.waitFor(/^bestmove /);
  assert.ok(engine.lines.slice(0, ready).some((line) => line.startsWith('info string position refused')));
  // The input ends in the middle of a line.
  engine.send('isre');
  engine.end();
  assert.equal(await engine.finished(), 0);
});

// The Hash range the module announces is one it can give: the most it
// announces, asked twice (a table being resized lives beside the new one),
// and a value beyond it, taken as the most, leave the engine answering.
test('Hash at the most the module announces, and beyond it, is given', async () => {
  const engine = new Session();
  engine.send('uci\n');
  const handshake = await engine.waitFor(/^uciok$/);
  const option = engine.lines.slice(0, handshake).find((line) => line.startsWith('option name Hash '));
  const [, most] = option.match(/^option name Hash type spin default \d+ min \d+ max (\d+)$/);
  const beyond = Number(most) + 1;
  engine.send(`setoption name Hash value ${most}\nisready\nsetoption name Hash value ${most}\n` +
    `setoption name Hash value ${beyond}\nsetoption name OwnBook value false\n` +
    'position startpos moves e2e4 c7c5\ngo depth 4\n');
  const best = await engine.waitFor(/^bestmove /, handshake);
  assert.deepEqual(engine.lines.slice(handshake + 1).filter((line) => line.startsWith('info string')),
    [`info string option Hash takes 0 to ${most}: ${beyond} is taken as ${most}`]);
  assert.ok(engine.lines.slice(handshake, best).includes('readyok'));
  engine.send('quit\n');
  assert.equal(await engine.finished(), 0);
});

// The module searches on one thread: it announces Threads with a maximum of
// 1, and a controller that sets more is told so and searches on.
test('Threads above 1 is taken as 1, with an info string', async () => {
  const engine = new Session();
  engine.send('uci\n');
  const handshake = await engine.waitFor(/^uciok$/);
  assert.ok(engine.lines.slice(0, handshake).includes('option name Threads type spin default 1 min 1 max 1'));
  engine.send('setoption name Threads value 4\nsetoption name OwnBook value false\nposition startpos\ngo depth 4\n');
  const best = await engine.waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, handshake);
  assert.deepEqual(engine.lines.slice(handshake + 1, best).filter((line) => line.startsWith('info string')),
    ['info string option Threads takes 1 to 1: 4 is taken as 1']);
  engine.send('quit\n');
  assert.equal(await engine.finished(), 0);
});

// A line over the bound (4 MiB) is read to its end, answered as an unknown
// command, and the engine goes on: here one of 16 MiB while it searches.
test('a line of 16 MiB during go infinite is refused and the engine answers on', async () => {
  const engine = new Session();
  engine.send('uci\nposition startpos moves d2d4\ngo infinite\n');
  const thinking = await engine.waitFor(/^info depth /);
  engine.send('k'.repeat(16 << 20) + '\nisready\n');
  const ready = await engine.waitFor(/^readyok$/, thinking);
  engine.send('stop\n');
  await engine.waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, ready);
  engine.send('quit\n');
  assert.equal(await engine.finished(), 0);
  assert.ok(engine.lines.includes(`info string unknown command ${'k'.repeat(40)}...`));
});

// A page hands the worker one message at a time, which goes to the module in
// one call however long it is (kestrova-worker.js): the same calls, made here
// without a browser, with a message of 40 MiB while the engine searches.
const MESSAGE_HOST = `
  const fs = require('fs');
  const createKestrova = require(process.argv[1] + '/kestrova.js');
  let engine;
  const step = (line) => {
    if (line.startsWith('info depth 1 ') && !step.sent) {
      step.sent = true;
      engine.input('k'.repeat(40 << 20) + '\\n');
      engine.input('isready\\n');
    }
    if (line === 'readyok') engine.input('stop\\n');
    if (line.startsWith('bestmove ')) engine.input('quit\\n');
  };
  createKestrova({
    wasmBinary: fs.readFileSync(process.argv[1] + '/kestrova.wasm'),
    print: (line) => { process.stdout.write(line + '\\n'); step(line); },
  }).then((module) => {
    engine = module;
    engine.input('uci\\n');
    engine.input('go infinite\\n');
  });
`;

test('a message of 40 MiB during go infinite, as a page posts it, is refused and the engine answers on', () => {
  const run = spawnSync(process.execPath, ['-e', MESSAGE_HOST, WASM_DIR], { encoding: 'utf8', timeout: 60000 });
  assert.equal(run.status, 0, run.stderr);
  const lines = run.stdout.split('\n');
  const ready = lines.indexOf('readyok');
  assert.ok(ready > 0, run.stdout);
  assert.match(lines.slice(ready).join('\n'), /^bestmove [a-h][1-8][a-h][1-8]/m);
  assert.ok(lines.includes(`info string unknown command ${'k'.repeat(40)}...`));
});

// Bytes that are no UTF-8 (a lone lead byte, a stray continuation byte, a
// surrogate's encoding, bytes no UTF-8 ever holds) are echoed back in the
// engine's answers exactly as they came, in either protocol.
const NOT_UTF8 = [[0xc3], [0x80, 0x41], [0xed, 0xa0, 0x80, 0x41], [0xff, 0xfe, 0xfd, 0xfc], [0xe2, 0x82, 0x41, 0x41]];

test('bytes that are not UTF-8 come out as they went in', () => {
  const lines = NOT_UTF8.map((bytes) => Buffer.from(bytes));
  const newline = Buffer.from('\n');
  const script = (start) => Buffer.concat([Buffer.from(start), ...lines.flatMap((line) => [line, newline]),
    Buffer.from('quit\n')]);
  const uci = spawnSync(process.execPath, [RUNNER], { input: script('uci\n'), timeout: 60000 });
  const xboard = spawnSync(process.execPath, [RUNNER], { input: script('xboard\n'), timeout: 60000 });
  for (const line of lines) {
    const answer = (start) => Buffer.concat([Buffer.from(start), line, newline]);
    assert.ok(uci.stdout.includes(answer('info string unknown command ')), `uci: ${line.toString('hex')}`);
    assert.ok(xboard.stdout.includes(answer('Unknown command: ')), `xboard: ${line.toString('hex')}`);
  }
});

// The same session through the module and through the native program: the
// output must read the same, apart from the times and speeds of the thinking
// lines (UCI's "time" and "nps", xboard's third number), the largest table
// each can give and the most threads (the module's are checked above).
function withoutTimes(output) {
  return output
    .replace(/^(option name Hash type spin .* max )\d+$/m, '$1M')
    .replace(/^(option name Threads type spin .* max )\d+$/m, '$1M')
    .replace(/ time \d+/g, ' time T')
    .replace(/ nps \d+/g, ' nps N')
    .replace(/^(\d+ -?\d+ )\d+( \d+)/gm, '$1T$2');
}

function runWith(command, args, input) {
  const run = spawnSync(command, args, { input, encoding: 'latin1', timeout: 60000 });
  assert.equal(run.status, 0, `${command} ended with ${run.status}: ${run.stderr}`);
  return run.stdout;
}

// Positions away from the opening book, whose choice among its lines is
// random.
const SESSIONS = {
  uci: 'uci\nsetoption name OwnBook value false\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 6\n' +
    'position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo nodes 20000\n' +
    'position startpos moves e2e4 x9x9\nbogus\nquit\n',
  xboard: 'xboard\nprotover 2\nsetboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\n' +
    'sd 5\npost\ngo\nforce\nundo\nundo\nsetboard 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1\nf7g7\ne2e4\n' +
    'setboard 8/8/8\nhint\nquit\n',
};

for (const [protocol, input] of Object.entries(SESSIONS)) {
  test(`a ${protocol} session reads as the native program's`, { skip: !NATIVE && 'KESTROVA_NATIVE not set' }, () => {
    const native = runWith(NATIVE, [], input);
    const wasm = runWith(process.execPath, [RUNNER], input);
    assert.equal(withoutTimes(wasm), withoutTimes(native));
  });
}
