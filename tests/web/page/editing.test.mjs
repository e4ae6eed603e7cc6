// Typing in the editor: check's problems, explain's facts, chantab's
// verdict and the plan follow the text; each piece of a line takes the
// colour of what chantab reads it as.
import assert from 'node:assert/strict';
import {after, afterEach, before, describe, test} from 'node:test';
import {
  browserSession, chantab, checkProblems, delays, example, inspect, sameBytes, spread, utf8,
} from './helpers.mjs';

// The lines on the screen that start with `start`: each piece the page
// coloured, as "KIND:TEXT" (its class without cm-k-).
const colouredOn = (page, start) => page.evaluate((begin) => {
  const line = [...document.querySelectorAll('.cm-line')].find((l) => l.textContent.startsWith(begin));
  return line ? [...line.querySelectorAll('[class*="cm-k-"]')].map((t) => `${t.className.replace(/.*cm-k-/, '')}:${t.textContent}`) : null;
}, start);

describe('typing', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  const typed = [
    'NAME = Harbour Net',
    '113000, 6900, 64',
    '121000, 65',
    '306000',
    '490000, 6900 6875',
    '498000',
  ].join('\n') + '\n';

  test('shows check\'s problems, explain\'s facts and where chantab stops, and downloads what it leaves', async () => {
    await s.fresh();
    await s.replaceText(typed);
    assert.equal(await s.text(), typed);
    const bytes = utf8(typed);
    assert.deepEqual(await s.problemLines(), checkProblems(bytes), 'the problems listed are check\'s, each at its line and column');
    assert.equal(await s.page.textContent('#doc-problems'), '1 error, 1 warning', 'the count stands beside the editor');
    // The marks in the text and in the gutter, by line.
    const marks = await s.page.evaluate(() => {
      const {lineOf, view} = window.chantabPage;
      const kind = (m, prefix) => (m.classList.contains(`${prefix}-error`) ? 'error' : 'warning');
      const inText = [...document.querySelectorAll('.cm-lintRange')].map((m) => `${lineOf(m)}:${kind(m, 'cm-lintRange')}`);
      const inGutter = [...document.querySelectorAll('.cm-lint-marker')].map((m) => {
        const box = m.getBoundingClientRect();
        const block = view.lineBlockAtHeight(box.top + box.height / 2 - view.documentTop);
        return `${view.state.doc.lineAt(block.from).number}:${kind(m, 'cm-lint-marker')}`;
      });
      return {inText: [...new Set(inText)].sort(), inGutter: inGutter.sort()};
    });
    assert.deepEqual(marks, {inText: ['3:warning', '5:error'], inGutter: ['3:warning', '5:error']},
        'the error is marked on line 5 and the warning on line 3, nothing else, in the text and beside it');
    const mark = await s.page.evaluate(() => {
      const m = document.querySelector('.cm-lintRange-error');
      const view = window.chantabPage.view;
      const at = view.posAtDOM(m);
      const line = view.state.doc.lineAt(at);
      return `error|${line.text.slice(0, at - line.from)}|${m.textContent}`;
    });
    assert.match(mark, /^error\|490000, \|6/, 'the rejected token is marked on its line, from its column');

    const explain = inspect(['explain', 'typed.txt'], {'typed.txt': bytes}).stdout.toString().split('\n').filter((l) => l);
    const facts = await s.factsOf();
    assert.ok(explain.length === facts.length - 1 &&
        explain.every((line, i) => facts[i] && line.endsWith(facts[i]) && line.trimStart().startsWith(`${i + 1} `)),
    `explain's facts stand beside each line\npage: ${JSON.stringify(facts)}\nexplain: ${JSON.stringify(explain)}`);
    assert.equal(facts[2], 'Record: 0065*, 121000*, 06900, 64', 'a record line shows its record with the fields it set');

    const status = await s.page.textContent('#status');
    assert.match(status, /stops at line 5 with exit status 4: Conversion error/, 'the status says where chantab stops and what it prints');
    const partial = chantab(['typed.txt'], {'typed.txt': bytes});
    assert.ok(status.includes(`${partial.files['Tavro.dat'].length} bytes`), `the status says what chantab leaves: ${status}`);
    await s.page.focus('#source');
    const dl = await s.downloadBy(() => s.page.keyboard.press('Control+b'));
    assert.ok(sameBytes(dl.bytes, partial.files['Tavro.dat']), 'the partial Tavro.dat downloaded is the bytes chantab leaves');
  });

  test('the plan follows an edit and is plot\'s picture of the table', async () => {
    await s.replaceText(typed);
    const planBefore = await s.page.evaluate(() => window.chantabPage.plot());
    // Remove the error.
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+End');
    await s.page.keyboard.press('ArrowUp');
    await s.page.keyboard.press('ArrowUp');
    await s.page.keyboard.press('End');
    for (let i = 0; i < ' 6875'.length; i++) await s.page.keyboard.press('Backspace');
    await s.page.keyboard.type('\n618000, 7000');
    await s.settle();
    const bytes = utf8(await s.text());
    const table = chantab(['d.txt'], {'d.txt': bytes}).files['Tavro.dat'];
    const plot = inspect(['plot', 'Tavro.dat', '-o', '-'], {'Tavro.dat': table}).stdout.toString();
    const plan = await s.page.evaluate(() => window.chantabPage.plot());
    assert.notEqual(plan, planBefore, 'the plan is drawn again after the edit');
    assert.equal(plan, plot);
    assert.match(await s.page.$eval('#plan svg title', (t) => t.textContent), /Harbour Net/, 'the plan is drawn in the page');
  });

  test('typing the example back, a key at a time, gives its bytes', async (t) => {
    await s.pasteText(example.toString('utf8').split('\n').slice(0, 20).join('\n'));
    await s.page.evaluate(() => { window.chantabPage.timings.log = []; });
    const rest = example.toString('utf8').split('\n').slice(20).join('\n').replace(/^/, '\n');
    await s.page.keyboard.type(rest, {delay: 50});
    await s.settle();
    const log = await s.page.evaluate(() => window.chantabPage.timings.log);
    t.diagnostic(`on the example, ${rest.length} keys typed 50 ms apart: from a key to check's problems shown ` +
        `${spread(delays(log, 'checked'))}; to all its results shown (problems, status, facts, plan) ` +
        `${spread(delays(log, 'all'))}`);
    assert.ok(sameBytes(utf8(await s.text()), example));
  });

  test('the line-up\'s summary stands above the problems, as check --summary gives it', async () => {
    const text = 'NAME = Summed\n114000, 6900, 64\n122000\n602000, 6875, 256, 100\n';
    await s.replaceText(text);
    await s.settle();
    const shown = await s.page.$$eval('#lineup-summary li', (items) => items.map((li) => li.textContent));
    const checked = inspect(['check', '--summary', 's.txt'], {'s.txt': utf8(text)}).stdout.toString()
        .split('\n').filter((l) => l.startsWith('  ')).map((l) => l.trim());
    assert.deepEqual(shown, checked.slice(1), 'the lines of check --summary but the name');
    assert.ok(shown.includes('indexes: 0-1, 100; gaps 2-99'), shown.join('\n'));
    await s.replaceText('NAME = Summed\n114000, x\n');
    await s.settle();
    assert.equal(await s.page.$('#lineup-summary'), null, 'none where chantab stops');
  });

  test('a zero byte in the table name shows as check shows it', async () => {
    await s.replaceText('NAME = a\u2400b\n113000\n');
    const checked = inspect(['check', 'z.txt'], {'z.txt': Buffer.from('NAME = a\0b\n113000\n', 'latin1')}).stdout.toString();
    const quoted = checked.match(/table (".*"), \d+ record/);
    const status = await s.page.textContent('#status');
    assert.ok(quoted && status.includes(`table ${quoted[1]},`), `${status}\n${checked}`);
  });

  test('each control byte shows as a box with its byte in place of its sign, a character wide', async () => {
    await s.replaceText('NAME = Signs\u241a\n113000\u2400\u241f\u2421\n');
    const signs = await s.page.evaluate(() => {
      const view = window.chantabPage.view;
      const text = view.state.doc.toString();
      const places = [...text.matchAll(/[\u2400-\u241f\u2421]/g)].map((m) => m.index);
      const boxes = [...document.querySelectorAll('.cm-sign')];
      const digit = view.defaultCharacterWidth;
      return boxes.map((box, k) => {
        const got = box.getBoundingClientRect();
        const want = view.coordsAtPos(places[k], 1);
        return {byte: box.textContent, dx: Math.abs(got.left - want.left), width: got.width, digit,
          background: getComputedStyle(box).backgroundColor};
      });
    });
    assert.deepEqual(signs.map((x) => x.byte), ['1A', '00', '1F', '7F']);
    assert.ok(signs.every((x) => x.dx < 0.5 && Math.abs(x.width - x.digit) < 1 && x.background === 'rgb(61, 70, 80)'),
        JSON.stringify(signs));
    // A picture of them, where one is asked for.
    if (process.env.CHANTAB_PAGE_SIGNS) {
      const box = await s.page.$eval('#editor', (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.x, y: r.y, width: Math.min(r.width, 420), height: 70};
      });
      await s.page.screenshot({path: process.env.CHANTAB_PAGE_SIGNS, clip: box});
    }
  });
});

describe('colours and hovers', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('the numbers of a line take the colour of their kind, and a hover says it with the line\'s facts', async () => {
    await s.fresh();
    assert.deepEqual(await colouredOn(s.page, '113000'),
        ['frequency:113000', 'symbolRate:6900', 'constellation:64', 'comment:; S2 news']);
    await s.hover('.cm-line .cm-k-symbolRate');
    await s.page.waitForSelector('.cm-number-tip', {timeout: 5000});
    assert.equal(await s.page.textContent('.cm-number-tip'), '6900: symbol rate in kS/s' +
        'Line 9: Record: 0000, 113000*, 06900*, 64*');
    await s.page.mouse.move(0, 0);
  });

  // However a number is written, its colour is the kind chantab reads in
  // it: "+$40" and "0x0000000040" are both 64, a constellation size.
  const written = [
    ['113000, 6900, +$40', ['frequency:113000', 'symbolRate:6900', 'constellation:+$40'], '64*'],
    ['121000, 0x0000000040', ['frequency:121000', 'constellation:0x0000000040'], '64*'],
    ['$1DEA8, x1AF4, -$0', ['frequency:$1DEA8', 'symbolRate:x1AF4', 'index:-$0'], '06900*'],
    ['306000, 314000 ; two', ['replaced:306000', 'frequency:314000', 'comment:; two'], '314000*'],
  ];
  test('a number is coloured by the value chantab reads, however it is written', async () => {
    const text = `NAME = Written\n${written.map(([line]) => line).join('\n')}\n`;
    await s.replaceText(text);
    const explain = inspect(['explain', 'w.txt'], {'w.txt': utf8(text)}).stdout.toString().split('\n');
    for (const [k, [line, colours, fact]] of written.entries()) {
      assert.deepEqual(await colouredOn(s.page, line), colours, line);
      assert.ok(explain[k + 1].includes(fact), `explain reads ${line} so: ${explain[k + 1]}`);
    }
    await s.hover('.cm-line .cm-k-constellation');
    await s.page.waitForSelector('.cm-number-tip', {timeout: 5000});
    assert.match(await s.page.textContent('.cm-number-tip'), /^\+\$40: QAM constellation size/);
    await s.page.mouse.move(0, 0);
    await s.hover('.cm-line .cm-k-replaced');
    await s.page.waitForSelector('.cm-number-tip', {timeout: 5000});
    assert.match(await s.page.textContent('.cm-number-tip'), /^306000: a value a later number of this line replaced/);
    await s.page.mouse.move(0, 0);
  });

  test('hovering a channel of the plan names its line and record; a click puts the cursor there, after lines added above too', async () => {
    await s.fresh();
    const lines = inspect(['explain', 'lineup.txt'], {'lineup.txt': example}).stdout.toString().split('\n');
    const channel = (label) => s.page.evaluateHandle((l) => [...document.querySelectorAll('#plan rect.channel')]
        .find((r) => r.nextElementSibling && r.nextElementSibling.textContent === l), label);
    // The first channel is 113000 kHz (line 9), the one at 602000 line 28.
    for (const [label, line] of [['0', 9], ['20', 28]]) {
      const rect = await channel(label);
      await rect.hover();
      const said = await s.page.textContent('#plan-here');
      await rect.click();
      const at = await s.page.evaluate(() => [document.activeElement.id, window.chantabPage.selection().line]);
      assert.equal(said, `Line ${line}: ${lines[line - 1].split(/ {2,}/).pop()}`);
      assert.deepEqual(at, ['source', line]);
    }
    // A line added above leaves the plan as it was drawn, but not its lines.
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+Home');
    await s.page.keyboard.type('; above\n');
    await s.settle();
    const first = await channel('0');
    await first.hover();
    const moved = await s.page.textContent('#plan-here');
    await first.click();
    assert.match(moved, /^Line 10: /);
    assert.equal(await s.page.evaluate(() => window.chantabPage.selection().line), 10);
  });

  test('a channel of the plan puts its line in the middle of the editor, by a click or by the keyboard; the plan downloads as SVG', async () => {
    // 300 records, one a line after a long comment: the last are far below the editor's first screen.
    const text = `NAME = Far\n${'; a note\n'.repeat(100)}${Array.from({length: 300}, (_, k) => `${113000 + 2000 * k}`).join('\n')}\n`;
    await s.pasteText(text);
    const middle = () => s.page.evaluate(() => {
      const view = window.chantabPage.view;
      const head = view.state.selection.main.head;
      // The middle of what the window shows of the editor.
      const box = view.scrollDOM.getBoundingClientRect();
      const [top, bottom] = [Math.max(box.top, 0), Math.min(box.bottom, window.innerHeight)];
      const at = view.coordsAtPos(head);
      return {line: view.state.doc.lineAt(head).number, off: Math.abs((at.top + at.bottom) / 2 - (top + bottom) / 2),
        shown: bottom - top};
    });
    await s.page.evaluate(() => { window.chantabPage.view.scrollDOM.scrollTop = 0; });
    await s.page.locator('#plan rect.channel').nth(250).click();
    const clicked = await middle();
    assert.equal(clicked.line, 352);
    assert.ok(clicked.off < 30 && clicked.shown > 100, `the line is in the middle of the editor: ${JSON.stringify(clicked)}`);
    // The channels are one stop for Tab, the first, just before the plan's
    // download; the arrows go along, Enter goes there.
    await s.page.evaluate(() => { window.chantabPage.view.scrollDOM.scrollTop = 0; });
    await s.page.focus('#plan-save');
    await s.page.keyboard.press('Shift+Tab');
    assert.ok(await s.page.evaluate(() => document.activeElement.matches('#plan rect.channel')), 'Tab reaches the plan\'s channels');
    assert.match(await s.page.evaluate(() => document.activeElement.getAttribute('aria-label')), /^Line 102: Record: /);
    await s.page.keyboard.press('End');
    assert.match(await s.page.textContent('#plan-here'), /^Line 401: /, 'the channel under the focus is named');
    await s.page.keyboard.press('Home');
    await s.page.keyboard.press('ArrowRight');
    await s.page.keyboard.press('ArrowRight');
    await s.page.keyboard.press('ArrowLeft');
    assert.match(await s.page.textContent('#plan-here'), /^Line 103: /);
    await s.page.keyboard.press('Enter');
    const entered = await middle();
    assert.equal(entered.line, 103);
    assert.ok(entered.off < 30 && entered.shown > 100, `in the middle: ${JSON.stringify(entered)}`);
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'source');

    const svg = await s.downloadBy(() => s.page.click('#plan-save'));
    const bytes = utf8(await s.text());
    const table = chantab(['d.txt'], {'d.txt': bytes}).files['Tavro.dat'];
    assert.ok(sameBytes(svg.bytes, inspect(['plot', 'Tavro.dat', '-o', '-'], {'Tavro.dat': table}).stdout), 'the SVG is plot\'s');
    assert.match(svg.name, /\.svg$/);
  });
});
