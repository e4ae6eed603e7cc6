// Opening the page: its size, how soon it is ready, and the bundled example
// as the page opens it, in the page people get and in the probe's.
import assert from 'node:assert/strict';
import {statSync} from 'node:fs';
import {after, afterEach, before, describe, test} from 'node:test';
import {browserSession, chantab, example, paths, sameBytes, utf8} from './helpers.mjs';

describe('opening the page', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  // First, while the browser has opened one page only.
  test('is ready to compile soon, in a browser just started, in new tabs and on reloads', async (t) => {
    const loadTimes = (p) => p.evaluate(() => ({
      ready: window.chantabPage.timings.ready,
      head: performance.getEntriesByName('chantab-head')[0].startTime,
      editor: window.chantabPage.timings.editor,
      results: window.chantabPage.timings.results,
      worker: window.chantabPage.timings.worker,
    }));
    const first = await loadTimes(s.page);
    const tabs = [];
    for (let i = 0; i < 5; i++) {
      const tab = await s.newTab();
      tabs.push(await loadTimes(tab));
      await tab.close();
    }
    const reloads = [];
    for (let i = 0; i < 5; i++) {
      await s.reload();
      reloads.push(await loadTimes(s.page));
    }
    // The programs are ready before their first results are drawn, and the
    // page's script runs before either.
    for (const times of [first, ...tabs, ...reloads]) {
      assert.ok(times.head < times.editor && times.editor <= times.results && times.ready <= times.results,
          JSON.stringify(times));
    }
    const shown = (times) => {
      const ready = times.map((x) => x.ready).sort((a, b) => a - b);
      return `${times.map((x) => `${x.ready.toFixed(0)} (${x.head.toFixed(0)})`).join(', ')}; ` +
          `median ${ready[ready.length >> 1].toFixed(0)}`;
    };
    t.diagnostic(`ready to compile, ms after the page began to load (its first script ran at): ` +
        `first opening ${first.ready.toFixed(0)} (${first.head.toFixed(0)}); new tabs ${shown(tabs)}; ` +
        `reloads ${shown(reloads)}`);
    const at = (x) => `the editor ${x.editor.toFixed(0)}, the worker made ${x.worker.made.toFixed(0)}, given the ` +
        `compiled programs ${x.worker.given.toFixed(0)}, ready ${x.worker.ready.toFixed(0)}, the first results drawn ${x.results.toFixed(0)}`;
    t.diagnostic(`on the first opening: ${at(first)}; in the last new tab: ${at(tabs[tabs.length - 1])}`);
  });

  test('the page people get is at most 1 MB, opens on the example and downloads the table chantab writes', async () => {
    const size = statSync(paths.page).size;
    assert.ok(size <= 1048576, `the page is ${size} bytes`);
    // Only what a person sees: the status, the editor, the download.
    const shipped = await s.newTab(paths.page);
    await shipped.waitForSelector('#status.ok', {timeout: 20000});
    assert.match(await shipped.textContent('#status'), /compiles.*"Riverside Cable", 15 records/);
    assert.equal(await shipped.evaluate(() => document.activeElement.id), 'source', 'the editor has the focus');
    assert.equal(await shipped.evaluate(() => 'chantabPage' in window), false, 'the page people get has no probe');
    const dl = await s.downloadBy(() => shipped.click('#table'), shipped);
    assert.equal(dl.name, 'Tavro.dat');
    assert.ok(sameBytes(dl.bytes, chantab(['lineup.txt'], {'lineup.txt': example}).files['Tavro.dat']),
        'the downloaded Tavro.dat is the native program\'s bytes');
    await shipped.close();
  });

  test('the editor starts with the bundled example, byte for byte, and has the focus', async () => {
    await s.fresh();
    assert.ok(sameBytes(utf8(await s.text()), example));
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'source');
    assert.match(await s.page.textContent('#status'), /compiles.*"Riverside Cable", 15 records/);
    const dl = await s.downloadBy(() => s.page.click('#table'));
    const ref = chantab(['lineup.txt'], {'lineup.txt': example});
    assert.ok(dl.name === 'Tavro.dat' && sameBytes(dl.bytes, ref.files['Tavro.dat']),
        'the downloaded Tavro.dat of the example is the native program\'s bytes');
  });
});
