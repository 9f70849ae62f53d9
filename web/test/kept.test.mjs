// What the page keeps and what it plays through: a reload continues the
// game (the clocks as they were saved, the settings and the mute switch
// remembered), even in the middle of the engine's move; storage refused and
// a browser without audio leave the game playable; the sounds themselves.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  listedMoves,
  openBrowser,
  openFreshPage,
  playerMove,
  screenshot,
  waitForPlies,
  waitForStatus,
  waitForText,
} from './browser.mjs';

let browser;
test.before(async () => {
  browser = await openBrowser();
});
test.after(async () => {
  await browser?.close();
});

const clockMs = async (page, place) => Number(await page.locator(`#clock-${place}`).getAttribute('data-ms'));

test("a reload continues the game: moves, clocks as saved, level, control and mute; also in the middle of the engine's move", async () => {
  const { page, errors } = await openFreshPage(browser);
  await waitForStatus(page, /^Your move/);
  await page.selectOption('#strength', '1000');
  await page.selectOption('#control', '3+2');
  await page.click('#mute');
  await page.click('#new-game');
  await waitForStatus(page, /^Your move/);
  await playerMove(page, 'g1', 'f3');
  await waitForPlies(page, 2);
  await waitForStatus(page, /^Your move/);
  const moves = await listedMoves(page);
  const engineBefore = await clockMs(page, 'top');
  const playerBefore = await clockMs(page, 'bottom');

  await page.reload();
  await waitForStatus(page, /^Your move/);
  assert.deepEqual(await listedMoves(page), moves);
  assert.equal(await clockMs(page, 'top'), engineBefore, "the engine's clock, stopped, as it was");
  const playerAfter = await clockMs(page, 'bottom');
  assert.ok(
    playerAfter <= playerBefore && playerAfter > playerBefore - 3000,
    `the player's clock goes on from ${playerBefore}: ${playerAfter}`,
  );
  assert.equal(await page.locator('#strength').inputValue(), '1000');
  assert.equal(await page.locator('#control').inputValue(), '3+2');
  assert.equal(await page.locator('#mute').getAttribute('aria-pressed'), 'true');
  assert.match(await page.locator('#notice').textContent(), /^The game goes on where it was left\.$/);
  await screenshot(page, 'reloaded');

  // A reload while the engine thinks: it thinks again and answers.
  await playerMove(page, 'g2', 'g3');
  await waitForStatus(page, /thinking/);
  await page.reload();
  await waitForPlies(page, 4);
  await waitForStatus(page, /^Your move/);
  assert.deepEqual((await listedMoves(page)).slice(0, 3), [...moves, 'g3']);
  assert.deepEqual(errors, []);
  await page.close();
});

test('storage refused and no audio: a message, and the game goes on', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(() => {
    Storage.prototype.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    delete window.AudioContext;
  });
  await page.goto(browser.address);
  await waitForStatus(page, /^Your move/);
  await waitForText(page, '#notice', /^This browser keeps nothing for the page \(its storage is full or turned off\)/);
  await playerMove(page, 'e2', 'e4');
  await waitForPlies(page, 2);
  await waitForStatus(page, /^Your move/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('sounds for a check and the end, and none once muted', async () => {
  const { page, errors } = await openFreshPage(browser);
  // Each tone the page asks the audio context for, by its frequency.
  await page.addInitScript(() => {
    window.tones = [];
    window.AudioContext = class {
      currentTime = 0;
      destination = {};
      createOscillator() {
        const node = {
          type: '',
          frequency: {},
          connect: (next) => next,
          start: () => window.tones.push(node.frequency.value),
          stop() {},
        };
        return node;
      }
      createGain() {
        return { gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} }, connect: (next) => next };
      }
    };
  });
  // 1. e4 f6, and Qh5 checks.
  await page.goto(`${browser.address}#colour=white&moves=e2e4,f7f6`);
  await page.reload();
  await waitForStatus(page, /^Your move/);
  await page.evaluate(() => (window.tones = []));
  await page.fill('#move-input', 'Qh5+');
  await page.press('#move-input', 'Enter');
  await waitForPlies(page, 4);
  const heard = await page.evaluate(() => window.tones);
  assert.deepEqual(heard.slice(0, 2), [660, 880], 'a check');
  await page.click('#resign');
  await waitForStatus(page, /^Game over/);
  assert.deepEqual((await page.evaluate(() => window.tones)).slice(-3), [523, 659, 784], 'the end');
  await page.click('#mute');
  await page.evaluate(() => (window.tones = []));
  await page.click('#new-game');
  await playerMove(page, 'e2', 'e4');
  await waitForPlies(page, 2);
  assert.deepEqual(await page.evaluate(() => window.tones), [], 'silence once muted');
  assert.deepEqual(errors, []);
  await page.close();
});
