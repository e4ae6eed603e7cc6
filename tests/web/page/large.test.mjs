// Long descriptions: typing in 5,000 lines, 10 MB opened and checked,
// above 16 MB read-only, above 4 MB a plan without facts.
import assert from 'node:assert/strict';
import {readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {spawnSync} from 'node:child_process';
import {after, afterEach, before, describe, test} from 'node:test';
import {
  browserSession, delays, inspect, lineup, paths, scratchPath, spread, taskWords, tasksSeen, watchTasks,
} from './helpers.mjs';

describe('long descriptions', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  // The memory of the browser's renderer processes (the tabs) in bytes, by
  // process id: the browser is the one started with this session's profile.
  function renderers() {
    const processes = new Map();
    for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
      try {
        // Chromium's children rewrite their command line as one string.
        const command = readFileSync(`/proc/${pid}/cmdline`, 'latin1').split(/[\0 ]/);
        const parent = Number(readFileSync(`/proc/${pid}/stat`, 'latin1').replace(/^.*\) /, '').split(' ')[1]);
        processes.set(Number(pid), {command, parent});
      } catch (e) {
        // gone meanwhile
      }
    }
    const browser = [...processes].find(([, p]) => p.command.includes(`--user-data-dir=${s.userData}`) &&
        !p.command.some((a) => a.startsWith('--type=')));
    const found = new Map();
    for (const [pid, p] of processes) {
      if (!p.command.includes('--type=renderer')) continue;
      for (let up = p.parent; up > 1 && processes.has(up); up = processes.get(up).parent) {
        if (browser && up === browser[0]) {
          // What the process holds alone: its private pages, not the
          // browser's code it shares with the others.
          const pages = readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1');
          const kB = (name) => Number(new RegExp(`${name}:\\s+(\\d+) kB`).exec(pages)?.[1] || 0);
          found.set(pid, (kB('Private_Clean') + kB('Private_Dirty')) * 1024);
          break;
        }
      }
    }
    return found;
  }

  test('in 5,000 lines, typing draws explain\'s facts and check\'s problems of the edited line', async (t) => {
    await s.fresh();
    const path = scratchPath('lines5000.txt');
    writeFileSync(path, lineup(5000));
    await s.openByKeyboard(path);
    const bytes = readFileSync(path);
    // A line of one hexadecimal number, near the middle.
    const lines = bytes.toString('latin1').split('\n');
    const number = lines.findIndex((l, i) => i > 2400 && /^\$[0-9A-F]+$/.test(l)) + 1;
    await s.page.evaluate((n) => {
      const view = window.chantabPage.view;
      view.dispatch({selection: {anchor: view.state.doc.line(n).to}, scrollIntoView: true});
      view.focus();
      window.chantabPage.timings.log = [];
    }, number);
    await s.settle();
    await watchTasks(s.page);
    // A symbol rate, then an index (17, which check warns is near 16): on
    // the way, "6" and "68" are indexes that the records after repeat.
    const typed = ', 6875, 17';
    await s.page.keyboard.type(typed, {delay: 100});
    for (let i = 0; i < typed.length; i++) await s.page.keyboard.press('Backspace', {delay: 100});
    await s.page.keyboard.type(typed, {delay: 100});
    await s.settle();
    const tasks = await tasksSeen(s.page);
    const log = await s.page.evaluate(() => window.chantabPage.timings.log);
    const took = log.filter((e) => e.type === 'checked' && !e.near).map((e) => e.took);
    t.diagnostic(`5,000 lines (${bytes.length} bytes), ${3 * typed.length} keys 100 ms apart: from a key to check's ` +
        `problems drawn ${spread(delays(log, 'checked'))}; to all results ${spread(delays(log, 'all'))}; ` +
        `${taskWords(tasks)}; check in the worker ${spread(took)}`);
    const final = lines.map((l, i) => (i === number - 1 ? l + typed : l)).join('\n');
    assert.ok((await s.text()) === final, 'the 5,000-line text is what was typed');
    const explained = inspect(['explain', 'l.txt'], {'l.txt': Buffer.from(final)}).stdout.toString().split('\n');
    const checked = inspect(['check', 'l.txt'], {'l.txt': Buffer.from(final)}).stdout.toString().split('\n')
        .filter((l) => l.startsWith(`l.txt:${number}:`)).map((l) => l.slice('l.txt:'.length));
    const shownFacts = await s.page.evaluate((n) => {
      const view = window.chantabPage.view;
      const line = view.state.doc.line(n);
      const gutter = document.querySelector('.cm-gutters-after');
      const block = view.lineBlockAt(line.from);
      const element = [...gutter.querySelectorAll('.cm-gutterElement')].find((e) =>
        Math.abs(e.getBoundingClientRect().top - (block.top + view.documentTop)) < 1);
      return element ? element.textContent : null;
    }, number);
    const shownProblems = await s.page.evaluate((n) => window.chantabPage.marksOn(n), number);
    assert.ok(shownFacts !== null && explained[number - 1].endsWith(`  ${shownFacts}`),
        `line ${number} shows explain's facts of the text typed: ${shownFacts}\n${explained[number - 1]}`);
    assert.ok(checked.length > 0);
    assert.deepEqual(shownProblems, checked, `line ${number} shows check's problems of the text typed`);
  });

  test('a 10 MB description opens, takes typing and is checked as check does', async (t) => {
    const big = scratchPath('big.txt');
    const lines = 400000;
    writeFileSync(big, lineup(lines));
    const size = statSync(big).size;
    // Tabs of file: pages may share a renderer: all of them are counted,
    // before and after.
    const tab = await s.newTab();
    const memory = () => [...renderers().values()].reduce((sum, rss) => sum + rss, 0);
    const empty = memory();
    await watchTasks(tab);
    const loads = await tab.evaluate(() => window.chantabPage.loads);
    const editorTop = () => tab.$eval('#editor', (e) => e.getBoundingClientRect().top + window.scrollY);
    const top = await editorTop();
    const [chooser] = await Promise.all([tab.waitForEvent('filechooser'), tab.click('#open')]);
    await chooser.setFiles(big);
    await tab.waitForFunction((n) => window.chantabPage.loads > n, loads, {timeout: 60000});
    await tab.focus('#source');
    await tab.keyboard.press('Control+Home');
    await tab.keyboard.type('; typed\n');
    const typedIn = (await s.text(tab)).startsWith('; typed\n; generated line-up');
    await s.settle(tab, 120000);
    const tasks = await tasksSeen(tab);
    const log = await tab.evaluate(() => window.chantabPage.timings.log);
    const opened = log.find((e) => e.type === 'open').at;
    const at = (type) => log.find((e) => e.type === type && e.at >= opened).at;
    const checkedAt = log.filter((e) => e.type === 'checked');
    const used = memory();
    t.diagnostic(`${(size / 1e6).toFixed(1)} MB (${lines} lines): from the file chosen to the text in the editor ` +
        `${(at('load') - opened).toFixed(0)} ms, to check's problems of the typed text ` +
        `${(checkedAt[checkedAt.length - 1].at - opened).toFixed(0)} ms; ${taskWords(tasks)}; ` +
        `the renderers ${(used / 1e6).toFixed(0)} MB of their own, ${(empty / 1e6).toFixed(0)} MB with the example: ` +
        `${((used - empty) / 1e6).toFixed(0)} MB more, ${((used - empty) / size).toFixed(1)} times the file`);
    // check's summary: its last line, after one of a problem a line.
    const summary = spawnSync(paths.inspect, ['check', '-'], {input: Buffer.from(await s.text(tab), 'latin1'), maxBuffer: 1 << 28})
        .stdout.toString().trim().split('\n').pop().replace(/^-: .*records, /, '');
    const counted = await tab.textContent('#problems-summary');
    const notes = await tab.$$eval('#notes .note', (ns) => ns.map((n) => n.textContent));
    assert.ok(notes.length < 3, `opening 10 MB says less than three notes: ${JSON.stringify(notes)}`);
    assert.equal(await editorTop(), top, 'the notes do not push the editor down');
    assert.ok(typedIn, 'the text takes typing');
    assert.ok(counted.startsWith(`check finds ${summary.replace(/, /, ' and ')}.`), `${counted}\ncheck: ${summary}`);
    assert.match(await tab.textContent('#status'), /compiles this description/);
    await tab.close();
    rmSync(big);
  });

  test('a description above 16 MB opens read-only, and the page says why', async () => {
    const big = scratchPath('huge.txt');
    writeFileSync(big, lineup(720000));
    const huge = await s.newTab();
    const [chooser] = await Promise.all([huge.waitForEvent('filechooser'), huge.click('#open')]);
    await chooser.setFiles(big);
    await huge.waitForFunction(() => window.chantabPage.loads > 1, null, {timeout: 60000});
    await huge.focus('#source');
    await huge.keyboard.type('x');
    const said = await huge.textContent('#notes');
    assert.ok(statSync(big).size > 16 * 1024 * 1024);
    assert.match(said, /read-only and does not check it/);
    assert.equal(await huge.textContent('#doc-state'), 'read-only');
    assert.ok(!(await s.text(huge)).startsWith('x'), 'typing changes nothing');
    await huge.close();
    rmSync(big);
  });

  test('above the size of explain\'s facts, a plan of 1,000 records is drawn without links to lines', async () => {
    // Over the size where explain's facts stop, but few records.
    const big = scratchPath('notes.txt');
    const note = `; ${'n'.repeat(200)}\n`.repeat(22);
    const notes = Array.from({length: 1000}, (_, k) => `${50000 + 1000 * k}\n${note}`);
    writeFileSync(big, `NAME = Long Notes\n${notes.join('')}`);
    const long = await s.newTab();
    const [chooser] = await Promise.all([long.waitForEvent('filechooser'), long.click('#open')]);
    await chooser.setFiles(big);
    await long.waitForFunction(() => window.chantabPage.loads > 1, null, {timeout: 60000});
    await s.settle(long, 120000);
    const channels = await long.$$eval('#plan rect.channel', (rects) => rects.length);
    await long.hover('#plan rect.channel >> nth=500');
    assert.ok(statSync(big).size > 4 * 1024 * 1024);
    assert.equal(channels, 1000);
    assert.equal(await long.textContent('#plan-here'), '', 'a channel names no line');
    await long.close();
    rmSync(big);
  });
});
