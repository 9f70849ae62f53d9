// A game at 1+0 (KESTROVA_CONTROL sets another, as minutes+increment) on a
// phone-class page: the page's main thread slowed four times through the
// DevTools protocol (KESTROVA_THROTTLE sets another rate), against Debian's
// Stockfish at a low skill level moving at once, until the game ends.
// Kestrova must never lose on time. Chromium throttles pages only
// ("Operation is only supported for pages, not workers"), so the engine's own
// threads run at this machine's speed; CHROMIUM may name a wrapper that pins
// the browser to fewer cores to slow them as well.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { Chess } from 'chess.js';
import { listedMoves, openBrowser, openFreshPage, screenshot, waitForStatus } from './browser.mjs';

const STOCKFISH = '/usr/games/stockfish';
const RATE = Number(process.env.KESTROVA_THROTTLE || 4);
const CONTROL = process.env.KESTROVA_CONTROL || '1+0';
const MOST_PLIES = 300;
// Stockfish's skill (0-20); a stronger opponent makes longer games.
const SKILL = Number(process.env.KESTROVA_OPPONENT_SKILL || 3);

function opponent() {
  const engine = spawn(STOCKFISH, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const lines = createInterface({ input: engine.stdout });
  const waiting = [];
  lines.on('line', (line) => {
    const waiter = waiting[0];
    if (waiter && line.startsWith(waiter.prefix)) {
      waiting.shift();
      waiter.resolve(line);
    }
  });
  const ask = (text, prefix) =>
    new Promise((resolve) => {
      waiting.push({ prefix, resolve });
      engine.stdin.write(text + '\n');
    });
  return {
    ready: () => ask(`uci\nsetoption name Skill Level value ${SKILL}\nisready`, 'readyok'),
    move: async (moves) =>
      (await ask(`position startpos moves ${moves.join(' ')}\ngo movetime 20`, 'bestmove')).split(' ')[1],
    quit: () => engine.kill(),
  };
}

test(
  `at ${CONTROL} with the page ${RATE} times slower, Kestrova does not lose on time`,
  { skip: !existsSync(STOCKFISH) && `no ${STOCKFISH}` },
  async (t) => {
    const browser = await openBrowser();
    const stockfish = opponent();
    try {
      await stockfish.ready();
      const { page, errors } = await openFreshPage(browser);
      await waitForStatus(page, /^Your move/);
      const cdp = await browser.context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: RATE });
      const [minutes, increment] = CONTROL.split('+');
      await page.selectOption('#control', 'custom');
      await page.fill('#custom-minutes', minutes);
      await page.fill('#custom-increment', increment);
      await page.selectOption('#colour', 'white');
      await page.click('#new-game');
      const engineLeft = [];
      for (let plies = 0; plies < MOST_PLIES; plies += 2) {
        await page.waitForFunction(
          () => /^(Your move|Game over)/.test(document.getElementById('status').textContent),
          null,
          { timeout: 120000, polling: 50 },
        );
        if (/^Game over/.test(await page.locator('#status').textContent())) break;
        engineLeft.push(Number(await page.locator('#clock-top').getAttribute('data-ms')));
        const chess = new Chess();
        for (const san of await listedMoves(page)) chess.move(san);
        const reply = await stockfish.move(chess.history({ verbose: true }).map((m) => m.lan));
        await page.fill('#move-input', reply);
        await page.press('#move-input', 'Enter');
      }
      const status = await page.locator('#status').textContent();
      const used = engineLeft.slice(1).map((left, i) => engineLeft[i] - left);
      t.diagnostic(`${status} after ${(await listedMoves(page)).length} plies`);
      t.diagnostic(
        `Kestrova's clock: least ${Math.min(...engineLeft)} ms left; quickest move ${Math.min(...used)} ms; ` +
          `longest ${Math.max(...used)} ms; ` +
          `moves ${used.length}, mean ${Math.round(used.reduce((a, b) => a + b, 0) / Math.max(1, used.length))} ms`,
      );
      await screenshot(page, 'throttled-1+0');
      assert.doesNotMatch(status, /White wins on time|Draw: Black's time ran out/, 'Kestrova (Black) never flags');
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      stockfish.quit();
      await browser.close();
    }
  },
);
