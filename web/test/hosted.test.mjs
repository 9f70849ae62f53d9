// The built page on a host that sends no special headers (Python's plain
// http.server): the service worker isolates it, and a game is played.
import test from 'node:test';
import assert from 'node:assert/strict';
import { listedMoves, openBrowser, openPage, playerMove, screenshot, waitForPlies, waitForStatus } from './browser.mjs';

test('served as plain static files, the page isolates itself and plays a game', async () => {
  const browser = await openBrowser({ plain: true });
  try {
    const { page, errors } = await openPage(browser);
    const headers = (await page.request.get(browser.address)).headers();
    assert.equal(headers['cross-origin-embedder-policy'], undefined, 'the server sends no isolation headers');
    await waitForStatus(page, /^Your move/);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true, 'isolated by the service worker');
    await page.selectOption('#control', 'move:200');
    await page.click('#new-game');
    for (const [from, to, plies] of [
      ['e2', 'e4', 2],
      ['g1', 'f3', 4],
    ]) {
      await waitForStatus(page, /^Your move/);
      await playerMove(page, from, to);
      await waitForPlies(page, plies);
    }
    await waitForStatus(page, /^Your move/);
    assert.deepEqual(
      (await listedMoves(page)).filter((_, ply) => ply % 2 === 0),
      ['e4', 'Nf3'],
    );
    await screenshot(page, 'plain-host');
    // The console's lines from the service worker are its notes, not errors.
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await browser.close();
  }
});
