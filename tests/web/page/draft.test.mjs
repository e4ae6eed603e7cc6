// Nothing lost: the text kept in this browser across reloads and closed
// tabs, two tabs of one page, notes when nothing can be kept, and unsaved
// edits asked about before they go.
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, test} from 'node:test';
import {browserSession, example, lineup, paths, sameBytes, scratchPath, utf8} from './helpers.mjs';

describe('the text kept', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('leaving asks first; after a save, a reload and a closed tab the text is back', async () => {
    await s.fresh();
    const mine = 'NAME = Kept Across Visits\n113000, 6900, 64\n121000\n';
    await s.replaceText(mine);
    s.stayOnLeave = true;
    const beforeUnload = new Promise((done) => s.page.once('dialog', (d) => {
      done(d.type());
      d.dismiss();
    }));
    await s.page.close({runBeforeUnload: true});
    assert.equal(await beforeUnload, 'beforeunload', 'leaving with unsaved edits asks first');
    assert.equal(s.page.isClosed(), false);
    s.stayOnLeave = false;
    await s.page.focus('#source');
    const saved = await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    assert.ok(sameBytes(saved.bytes, utf8(mine)), 'the description is saved as its bytes');
    await s.page.keyboard.type('130000\n');
    await s.reload();
    assert.equal(await s.text(), `${mine}130000\n`, 'after a reload the text is back');
    assert.match(await s.notes(), /back from this browser's storage/, 'the page says where it came from');
    await s.page.close();
    s.page = await s.newTab();
    assert.equal(await s.text(), `${mine}130000\n`, 'in a new tab after the old one closed, the text is back');
  });

  test('a copy of the page in another place starts from the example, not this copy\'s text', async () => {
    await s.fresh();
    await s.replaceText('NAME = This Copy\n113000\n');
    const dir = scratchPath('copy');
    mkdirSync(dir);
    writeFileSync(join(dir, 'chantab.html'), readFileSync(paths.probePage));
    const copy = await s.newTab(join(dir, 'chantab.html'));
    assert.ok(sameBytes(utf8(await s.text(copy)), example));
    await copy.close();
  });

  test('a text not kept is said, the note goes once it is kept, and notes do not pile up', async () => {
    await s.fresh();
    await s.page.evaluate(() => {
      window.keepSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+End');
    await s.page.keyboard.type('400000\n');
    await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    const notes = await s.page.$$eval('#notes .note', (ns) => ns.map((n) => n.textContent));
    assert.ok(notes.some((n) => /does not keep the text/.test(n)) && notes.some((n) => /^×Saved/.test(n)),
        `a text not kept is said and stays said after the next note: ${JSON.stringify(notes)}`);
    await s.page.evaluate(() => { Storage.prototype.setItem = window.keepSetItem; });
    await s.page.keyboard.type('410000\n');
    await s.settle();
    const afterKept = await s.page.$$eval('#notes .note', (ns) => ns.map((n) => n.textContent));
    assert.ok(!afterKept.some((n) => /does not keep/.test(n)), `once the text is kept again, that note goes: ${JSON.stringify(afterKept)}`);
    for (let i = 0; i < 3; i++) await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    assert.equal(await s.page.$$eval('#notes .note', (ns) => ns.length), 1, 'notes do not pile up');
    await s.page.click('#notes .note .dismiss');
    assert.equal(await s.page.$$eval('#notes .note', (ns) => ns.length), 0, 'each can be dismissed');
  });

  test('New asks first when edits are not saved, then starts an empty, untitled description', async () => {
    await s.fresh();
    await s.page.focus('#source');
    await s.page.keyboard.type('x');
    const dialog = new Promise((done) => s.page.once('dialog', (d) => done(`${d.type()}: ${d.message()}`)));
    await s.page.click('#new');
    const asked = await dialog;
    await s.settle();
    assert.match(asked, /^confirm: .*not saved/);
    assert.equal(await s.text(), '');
    const state = async () => [await s.page.textContent('#doc-name'), await s.page.textContent('#doc-state')];
    assert.deepEqual(await state(), ['untitled.txt', 'new'], 'a new description has no name of a file and is not said saved');
    await s.page.keyboard.type('NAME = Fresh\n');
    assert.deepEqual(await state(), ['untitled.txt', 'new, not saved']);
    await s.settle();
    await s.reload();
    assert.deepEqual(await state(), ['untitled.txt', 'new, not saved'], 'and stays so after a reload');
    const saved = await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    assert.equal(saved.name, 'untitled.txt');
    assert.deepEqual(await state(), ['untitled.txt', 'saved']);
  });

  test('after a reload the cursor and the scroll are where they were', async () => {
    await s.fresh();
    const long = join(scratchPath('long'), 'lines5000.txt');
    mkdirSync(join(long, '..'));
    writeFileSync(long, lineup(5000));
    await s.openByKeyboard(long);
    await s.page.evaluate(() => {
      const view = window.chantabPage.view;
      view.dispatch({selection: {anchor: view.state.doc.line(2500).from + 3}, scrollIntoView: true});
    });
    await s.page.waitForTimeout(500);  // the place is kept once the cursor rests
    await s.reload();
    const place = await s.page.evaluate(() => {
      const view = window.chantabPage.view;
      const {from, to} = view.viewport;
      return {line: window.chantabPage.selection().line, shownFrom: view.state.doc.lineAt(from).number,
        shownTo: view.state.doc.lineAt(to).number, column: view.state.selection.main.head - view.state.doc.line(2500).from};
    });
    assert.ok(place.line === 2500 && place.column === 3 && place.shownFrom <= 2500 && place.shownTo >= 2500, JSON.stringify(place));
  });
});

describe('two tabs of one page', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('each takes the other\'s later text; one that missed a newer draft does not write over it', async () => {
    const first = s.page;
    const keptText = (p) => p.evaluate(() =>
      JSON.parse(localStorage.getItem(`chantab-page.draft:${location.href.replace(/[?#].*$/, '')}`)).bytes);
    // The first tab's storage events can be held back, as when a tab types
    // before another's change has reached it.
    await first.addInitScript(() => {
      const add = window.addEventListener;
      window.addEventListener = function (type, listener, options) {
        const held = type === 'storage' ? (e) => window.holdStorage || listener.call(this, e) : listener;
        return add.call(this, type, held, options);
      };
    });
    await s.fresh();
    await s.replaceText('NAME = Two Tabs\n113000\n');
    const second = await s.newTab();
    assert.equal(await s.text(second), 'NAME = Two Tabs\n113000\n', 'a second tab starts from the kept text');
    await first.keyboard.type('121000\n');
    await second.waitForFunction(() => window.chantabPage.text().includes('121000'));
    assert.match(await second.textContent('#notes'), /Another tab/, 'a tab with nothing unkept takes another tab\'s later text and says so');
    await second.focus('#source');
    await second.keyboard.press('Control+End');
    await second.keyboard.type('130000\n');
    await first.waitForFunction(() => window.chantabPage.text().includes('130000'));
    assert.match(await first.textContent('#notes'), /Another tab/, 'the first tab says the second changed the text');
    await second.close();
    await s.reload();
    assert.equal(await s.text(), 'NAME = Two Tabs\n113000\n121000\n130000\n',
        'after the second tab closed and the first reloaded, the edits of both are there');

    // The first tab misses the second's change (its storage event held
    // back) and then types: it must not write over the newer draft.
    for (const [choice, theirs, mine] of [['Keep this tab', '200000', '300000'], ['Show the other tab', '210000', '310000']]) {
      const other = await s.newTab();
      await first.evaluate(() => { window.holdStorage = true; });
      await other.focus('#source');
      await other.keyboard.press('Control+End');
      await other.keyboard.type(`${theirs}\n`);
      await s.settle(other);
      await first.focus('#source');
      await first.keyboard.press('Control+End');
      await first.keyboard.type(`${mine}\n`);
      await s.settle();
      await first.evaluate(() => { window.holdStorage = false; });
      const kept = await keptText(first);
      const said = await first.textContent('#notes');
      assert.ok(kept.includes(theirs) && !kept.includes(mine) && /neither is written over/.test(said),
          `a tab that missed a newer draft does not write over it, and says so (then: ${choice})\n${JSON.stringify(kept)}\n${said}`);
      await first.click(`#notes button:text("${choice}")`);
      await s.settle();
      const now = await keptText(first);
      const shown = await s.text();
      const [wanted, lost] = choice === 'Keep this tab' ? [mine, theirs] : [theirs, mine];
      assert.ok(now.endsWith(`${wanted}\n`) && !now.includes(lost) && shown === now,
          `"${choice}'s text" keeps that text and shows it\n${JSON.stringify(now)}\n${JSON.stringify(shown)}`);
      await other.close();
    }
  });
});
