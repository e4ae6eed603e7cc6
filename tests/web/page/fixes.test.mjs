// check's quick fixes and related places, the channel plan, format, and the
// keyboard alone.
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {spawnSync} from 'node:child_process';
import {after, afterEach, before, describe, test} from 'node:test';
import {
  browserSession, checkProblems, focusHidden, inspect, paths, sameBytes, scratchPath, showBytes, utf8,
} from './helpers.mjs';

describe('quick fixes, related places, the channel plan, format', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  // A second NAME line: its fix removes the line, line end and all.
  for (const crlf of [false, true]) {
    test(`a quick fix on the mark of a second NAME line (${crlf ? 'CR LF' : 'LF'}) removes that line`, async () => {
      await s.fresh();
      const lines = ['NAME = First', '113000', 'NAME = Second', '121000', ''];
      const path = join(scratchPath('fix'), `fix${crlf ? '-crlf' : ''}.txt`);
      mkdirSync(join(path, '..'));
      writeFileSync(path, lines.join(crlf ? '\r\n' : '\n'));
      await s.openByKeyboard(path);
      await s.hover('.cm-lintRange-warning');
      const action = await s.page.waitForSelector('.cm-tooltip-lint .cm-diagnosticAction', {timeout: 5000});
      const title = await action.textContent();
      await action.click();
      await s.settle();
      const saved = await s.downloadBy(() => s.page.keyboard.press('Control+s'));
      const want = Buffer.from(['NAME = First', '113000', '121000', ''].join(crlf ? '\r\n' : '\n'));
      assert.match(title, /^Remove line 3/);
      assert.ok(sameBytes(saved.bytes, want), showBytes(saved.bytes));
      assert.deepEqual(await s.problemLines(), []);
      await s.page.mouse.move(0, 0);
    });
  }

  test('the list\'s Fix button changes an index one off a constellation size, 65 to 64', async () => {
    await s.replaceText('NAME = Fix\n113000, 6900, 65\n121000\n');
    await s.page.click('#problems button.fix');
    await s.settle();
    assert.equal(await s.text(), 'NAME = Fix\n113000, 6900, 64\n121000\n');
    assert.deepEqual(await s.problemLines(), []);
  });

  test('a fix in a file kept in format\'s layout keeps the layout', async () => {
    // 482 MHz is written as 482000 kHz: wider, so its block's columns move.
    const raw = 'NAME = Laid\n474000, 6900, 256 ; news\n482 ; sports\n490000 ; films\n';
    const laid = inspect(['format', 'd.txt'], {'d.txt': utf8(raw)}).stdout.toString();
    await s.replaceText(laid);
    await s.page.click('#problems button.fix');
    await s.settle();
    const fixed = await s.text();
    assert.match(fixed, /482000/);
    assert.equal(inspect(['format', 'd.txt'], {'d.txt': utf8(fixed)}).stdout.toString(), fixed);
    assert.deepEqual(await s.problemLines(), []);
  });

  test('a problem lists the places it is about, and each link puts the cursor there', async () => {
    // A repeated frequency names the first record on it.
    await s.replaceText('NAME = Twice\n113000\n121000\n113000\n');
    const related = await s.page.$$eval('#problems .related button', (bs) => bs.map((b) => b.textContent));
    await s.page.click('#problems .related button');
    assert.equal(related.length, 1);
    assert.match(related[0], /^line 2: /);
    assert.equal(await s.page.evaluate(() => window.chantabPage.selection().line), 2);
  });

  test('a channel plan chosen gives check --plan\'s problems and each record\'s channel, and stays chosen', async () => {
    await s.fresh();
    const planned = 'NAME = Planned\n474000, 6900, 256\n475000\n';
    await s.replaceText(planned);
    const plain = await s.problemLines();
    await s.page.selectOption('#plan-name', 'eu');
    await s.settle();
    const byPlan = await s.problemLines();
    await s.page.evaluate(() => {
      const view = window.chantabPage.view;
      view.dispatch({selection: {anchor: view.state.doc.line(2).from}});
    });
    const here = await s.page.textContent('#here');
    await s.reload();
    const kept = await s.page.$eval('#plan-name', (e) => e.value);
    assert.ok(byPlan.length > plain.length, `${JSON.stringify(plain)}\n${JSON.stringify(byPlan)}`);
    assert.deepEqual(byPlan, checkProblems(utf8(planned), ['--plan', 'eu']));
    assert.match(here, /\(channel K21\)/);
    assert.equal(kept, 'eu');
    await s.page.selectOption('#plan-name', '');
    await s.settle();
  });

  test('Format replaces the text by what chantab-inspect format makes of it, and Ctrl+Z takes it back', async (t) => {
    if (!(await s.page.isVisible('#format'))) {
      t.skip('this build\'s chantab-inspect has no format command');
      return;
    }
    const messy = 'name=Tidy\n 113000 ,6900,64 ;a\n121000\n';
    await s.replaceText(messy);
    await s.page.click('#format');
    await s.settle();
    const want = spawnSync(paths.inspect, ['format', '-'], {input: Buffer.from(messy)}).stdout;
    assert.ok(sameBytes(utf8(await s.text()), want), `${JSON.stringify(await s.text())}\n${JSON.stringify(want.toString())}`);
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+z');
    await s.settle();
    assert.equal(await s.text(), messy);
  });

  test('Format (Shift+Alt+F) keeps the cursor on its character and the lines on the screen', async (t) => {
    if (!(await s.page.isVisible('#format'))) {
      t.skip('this build\'s chantab-inspect has no format command');
      return;
    }
    const messy = `name=Tidy\n${Array.from({length: 300}, (_, k) => ` ${113000 + 8000 * k} ,6900,64 ;ch ${k}`).join('\n')}\n`;
    await s.pasteText(messy);
    // The cursor on line 200, after its "6900", with that line in the middle of the screen.
    await s.page.focus('#source');
    await s.page.evaluate(() => {
      const view = window.chantabPage.view;
      const line = view.state.doc.line(200);
      view.dispatch({selection: {anchor: line.from + line.text.indexOf('6900') + 4}, scrollIntoView: true});
    });
    await s.page.waitForTimeout(100);
    const place = () => s.page.evaluate(() => {
      const view = window.chantabPage.view;
      const head = view.state.selection.main.head;
      const line = view.state.doc.lineAt(head);
      return {line: line.number, before: line.text.slice(0, head - line.from).replace(/\s/g, ''),
        top: view.state.doc.lineAt(view.lineBlockAtHeight(view.scrollDOM.scrollTop).from).number};
    });
    const was = await place();
    assert.ok(was.top > 100, `line 200 is shown, far from the top: ${JSON.stringify(was)}`);
    await s.page.keyboard.press('Shift+Alt+F');
    await s.page.waitForFunction((m) => window.chantabPage.text() !== m, messy);
    await s.settle();
    const want = spawnSync(paths.inspect, ['format', '-'], {input: Buffer.from(messy)}).stdout;
    assert.ok(sameBytes(utf8(await s.text()), want), 'the text is format\'s');
    const now = await place();
    assert.deepEqual(now, was, 'the cursor stays after the same characters of line 200, and the screen on the same lines');
    await s.page.keyboard.press('Control+z');
    await s.settle();
    assert.equal(await s.text(), messy, 'one undo takes the whole of it back');
  });

  test('Ctrl+/ comments the lines of the selection out with ";" and back in', async () => {
    const text = 'NAME = Notes\n113000, 6900, 64\n121000, 65\n306000\n';
    await s.replaceText(text);
    assert.equal((await s.problemLines()).length, 1);
    await s.page.keyboard.press('Control+Home');
    await s.page.keyboard.press('ArrowDown');
    await s.page.keyboard.press('Shift+ArrowDown');
    await s.page.keyboard.press('Shift+End');
    await s.page.keyboard.press('Control+/');
    await s.settle();
    assert.equal(await s.text(), 'NAME = Notes\n; 113000, 6900, 64\n; 121000, 65\n306000\n');
    assert.deepEqual(await s.problemLines(), [], 'the lines commented out are no records for check');
    await s.page.keyboard.press('Control+/');
    await s.settle();
    assert.equal(await s.text(), text);
    const keys = await s.page.textContent('#help .keys');
    assert.ok(keys.includes('Ctrl+/') && keys.includes('Shift+Alt+F'), `Help lists the keys: ${keys}`);
  });
});

describe('the keyboard alone', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('Tab goes through the commands, the editor and the problems; Enter and F8 go to a problem', async () => {
    await s.fresh();
    await s.replaceText('NAME = Keys\n113000, 6900, 64\n121000, 17\n306000\n');
    // Round the page once from the editor; the order is read from "open" on.
    const order = [];
    const hidden = [];
    for (let i = 0; i < 40 && order.filter((id) => id === 'open').length < 2; i++) {
      await s.page.keyboard.press('Tab');
      order.push(await s.page.evaluate(() => {
        const e = document.activeElement;
        return e.id || `${e.tagName.toLowerCase()}:${e.textContent.trim().slice(0, 12)}`;
      }));
      const why = await focusHidden(s.page);
      if (why) hidden.push(why);
    }
    assert.deepEqual(hidden, [], 'every stop of Tab shows its focus, unclipped');
    const first = order.indexOf('open');
    const round = order.slice(first, order.indexOf('open', first + 1));
    const format = await s.page.isVisible('#format');
    const want = ['open', 'save', ...(format ? ['format'] : []), 'table', 'export-dvbv5', 'export-channel', 'compare',
      'help-link', 'source', 'button:3:9: warning', 'new'];
    assert.deepEqual(round.filter((id) => want.includes(id)), want, JSON.stringify(order));
    while ((await s.page.evaluate(() => document.activeElement.id)) !== 'source') await s.page.keyboard.press('Tab');
    await s.page.keyboard.press('Tab');
    const outline = await s.page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.notEqual(outline, 'none', 'the focused control shows its focus');
    await s.page.keyboard.press('Enter');
    const [focused, selected] = await s.page.evaluate(() => [document.activeElement.id, window.chantabPage.selection().text]);
    assert.ok(focused === 'source' && selected.length > 0 && '17'.startsWith(selected),
        `Enter on a problem puts the cursor on its token in the editor: ${JSON.stringify([focused, selected])}`);
    assert.match(await s.page.textContent('#here'), /^Line 3, column \d+ · Record: .* · warning: /,
        'the line under the cursor is described in words');
    await s.page.keyboard.press('Control+Home');
    await s.page.keyboard.press('F8');
    assert.equal(await s.page.evaluate(() => window.chantabPage.selection().line), 3, 'F8 goes to the next problem');
  });
});
