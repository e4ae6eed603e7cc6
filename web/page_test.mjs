// The page in a real browser, as a person uses it: Debian's chromium, driven
// by playwright-core, the page opened from disk. What comes out of the page
// (tables, descriptions, check's and explain's words, the plan) is compared
// with what the Linux programs make of the same bytes.
//
//   node web/page_test.mjs PAGE CHANTAB CHANTAB_INSPECT SOURCE_DIR [SCREENSHOT]
//
// Exit status 0 all passed, 1 a check failed, 77 no chromium or no
// node_modules (skipped; under CI, where they must be, a failure).
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {basename, join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const [pagePath, chantabPath, inspectPath, sourceDir, screenshotPath] = process.argv.slice(2).map((a) => resolve(a));
if (!sourceDir) {
  console.error('usage: node page_test.mjs PAGE CHANTAB CHANTAB_INSPECT SOURCE_DIR [SCREENSHOT]');
  process.exit(2);
}
const browserPath = '/usr/bin/chromium';
function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
}
let playwright;
try {
  playwright = createRequire(join(sourceDir, 'package.json'))('playwright-core');
} catch (e) {
  skip(`playwright-core is not installed (npm ci in ${sourceDir})`);
}
if (!existsSync(browserPath)) skip(`no ${browserPath} (Debian's chromium)`);

const scratch = mkdtempSync(join(tmpdir(), 'chantab-page-'));
let failures = 0;
function check(what, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) {
    failures++;
    if (detail !== undefined) console.log(`     ${String(detail).replace(/\n/g, '\n     ')}`);
  }
  return ok;
}
const sameBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
const showBytes = (b) => JSON.stringify(Buffer.from(b).toString('latin1'));
// From each edit of the page's log to the first results of `type` drawn for
// its text or a later one, in ms.
function delays(log, type) {
  const shown = log.filter((e) => e.type === type);
  return log.filter((e) => e.type === 'edit').map((edit) => {
    const first = shown.find((e) => e.version >= edit.version && e.at >= edit.at);
    return first ? first.at - edit.at : null;
  }).filter((d) => d !== null);
}
const quantile = (list, q) => [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(q * list.length))];
const spread = (list) => (list.length === 0 ? 'nothing measured' :
  `median ${quantile(list, 0.5).toFixed(1)} ms, 95% ${quantile(list, 0.95).toFixed(1)} ms, ` +
  `max ${quantile(list, 1).toFixed(1)} ms (${list.length} keys)`);

// One run of a Linux program in a fresh folder holding `files`.
let runs = 0;
function native(program, args, files = {}) {
  const dir = join(scratch, `run${++runs}`);
  spawnSync('mkdir', ['-p', dir]);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
  const r = spawnSync(program, args, {cwd: dir, env: {...process.env, NO_COLOR: '1'}});
  if (r.error) throw r.error;
  const out = {};
  for (const name of readdirSync(dir)) out[name] = readFileSync(join(dir, name));
  return {status: r.status, stdout: r.stdout, stderr: r.stderr, files: out};
}

function fileUrl(path) {
  return pathToFileURL(resolve(path)).href;
}

const utf8 = (s) => Buffer.from(s, 'utf8');
const example = readFileSync(join(sourceDir, 'examples', 'lineup.txt'));

// A line-up as long as asked, of the kind people keep: comments, the name,
// frequencies 8 MHz apart (1 MHz after the first 5,000, to stay below
// chantab's largest), a symbol rate and constellation on every seventh line,
// some in hexadecimal. No line has a problem; about 23 bytes a line.
function lineup(lines) {
  const out = ['; generated line-up', 'NAME = Big Cable'];
  let frequency = 50000;
  for (let i = 0; out.length < lines; i++) {
    frequency += i < 5000 ? 8000 : 1000;
    if (i % 50 === 0) out.push(`; --- block ${i / 50}`);
    else if (i % 7 === 0) out.push(`${frequency}, 6900, 256 ; ch ${i}`);
    else if (i % 11 === 0) out.push(`$${frequency.toString(16).toUpperCase()}`);
    else out.push(`${frequency}      ; ch ${i}`);
  }
  return `${out.join('\n')}\n`;
}

// The memory of the browser's renderer processes (the tabs) in bytes, by
// process id: the browser is the one started with our profile.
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
  const browser = [...processes].find(([, p]) => p.command.includes(`--user-data-dir=${userData}`) &&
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
// The longest tasks of the page's main thread from now on (at least 50 ms:
// what the browser reports), and how late a timer ran at worst, which also
// sees shorter ones.
const watchTasks = (p) => p.evaluate(() => {
  const watch = {longest: 0, late: 0, stop: false};
  window.taskWatch = watch;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) watch.longest = Math.max(watch.longest, entry.duration);
  }).observe({type: 'longtask'});
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    watch.late = Math.max(watch.late, now - last - 10);
    last = now;
    if (!watch.stop) setTimeout(tick, 10);
  };
  setTimeout(tick, 10);
});
const tasksSeen = (p) => p.evaluate(() => {
  window.taskWatch.stop = true;
  return {longest: window.taskWatch.longest, late: window.taskWatch.late};
});
const taskWords = (t) => `longest task ${t.longest ? `${t.longest.toFixed(0)} ms` : 'under 50 ms (none reported)'}, ` +
    `a 10 ms timer at worst ${t.late.toFixed(0)} ms late`;

// ---- Browser ----------------------------------------------------------
const userData = join(scratch, 'profile');
const context = await playwright.chromium.launchPersistentContext(userData, {
  executablePath: browserPath,
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  acceptDownloads: true,
  viewport: {width: 1280, height: 900},
});
const requests = [];
context.on('request', (r) => {
  if (!r.url().startsWith('file:') && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) requests.push(r.url());
});
const pageErrors = [];
let page;
async function openPage(p) {
  p.on('pageerror', (e) => pageErrors.push(String(e)));
  // File choosers are caught from the start: caught only while a test waits
  // for one, a chooser opened before the catching began stays open in the
  // headless browser and the next is refused.
  p.on('filechooser', () => {});
  p.on('dialog', (d) => (d.type() === 'beforeunload' && stayOnLeave ? undefined : d.accept()));
  await p.goto(fileUrl(pagePath));
  await p.waitForSelector('body[data-ready]', {timeout: 20000});
}
let stayOnLeave = false;
async function reload() {
  await page.reload();
  await page.waitForSelector('body[data-ready]', {timeout: 20000});
}

const text = (p = page) => p.evaluate(() => window.chantabPage.text());
// Until the results shown are those of the text, and the text is kept (the
// programs run in a worker: results come after the keys).
async function settle(p = page) {
  await p.waitForFunction(() => window.chantabPage.settled());
}
async function replaceText(typed) {
  await page.focus('#source');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Delete');
  await page.keyboard.type(typed);
  await settle();
}
// The text put in place of the editor's by one paste, where typing it would
// only cost time (a key takes the browser about 8 ms: the example, 9 s).
async function pasteText(pasted) {
  await page.focus('#source');
  await page.keyboard.press('Control+a');
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  }, pasted);
  await page.waitForFunction((t) => window.chantabPage.text() === t, pasted);
  await settle();
}
async function downloadBy(action) {
  const [download] = await Promise.all([page.waitForEvent('download'), action()]);
  const path = join(scratch, `download${++runs}`);
  await download.saveAs(path);
  return {name: download.suggestedFilename(), bytes: readFileSync(path)};
}
async function openByKeyboard(path) {
  const before = await page.evaluate(() => window.chantabPage.loads);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Control+o')]);
  await chooser.setFiles(path);
  await page.waitForFunction((n) => window.chantabPage.loads > n, before);
  await settle();
}
// The lowest contrast of any text shown against what it stands on (WCAG's
// formula; large text needs 3:1 instead of 4.5:1), and the worst ones.
const contrasts = () => page.evaluate(() => {
  const rgba = (c) => {
    const m = c.match(/rgba?\(([^)]+)\)/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter((x) => x).map(Number);
    return [r, g, b, a];
  };
  const over = (top, under) => top.slice(0, 3).map((v, i) => v * top[3] + under[i] * (1 - top[3])).concat(1);
  const backgroundOf = (e) => {
    const layers = [];
    for (let at = e; at; at = at.parentElement) {
      const c = rgba(getComputedStyle(at).backgroundColor);
      if (c && c[3] > 0) layers.push(c);
      if (c && c[3] === 1) break;
    }
    return layers.reverse().reduce((under, top) => over(top, under), [255, 255, 255, 1]);
  };
  const luminance = (c) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const found = [];
  for (const e of document.querySelectorAll('body *')) {
    if (e.closest('svg') || e.disabled) continue;
    const own = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
    const rect = e.getBoundingClientRect();
    if (!own || rect.width === 0 || rect.height === 0) continue;
    const style = getComputedStyle(e);
    const fg = rgba(style.color);
    if (!fg || fg[3] === 0 || style.visibility === 'hidden') continue;
    const bg = backgroundOf(e);
    const [l1, l2] = [luminance(over(fg, bg)), luminance(bg)].sort((a, b) => b - a);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    found.push({ratio: (l1 + 0.05) / (l2 + 0.05), need: large ? 3 : 4.5,
      what: `${e.tagName.toLowerCase()}.${e.className} "${e.textContent.trim().slice(0, 30)}"`});
  }
  const failing = found.filter((f) => f.ratio < f.need);
  return {lowest: Math.min(...found.map((f) => f.ratio)), failing, count: found.length};
});
// Boxes that scroll but that no key can reach.
const unreachableScrolling = () => page.evaluate(() => [...document.querySelectorAll('body *')].filter((e) => {
  const style = getComputedStyle(e);
  const scrolls = (/(auto|scroll)/.test(style.overflowY) && e.scrollHeight > e.clientHeight + 1) ||
      (/(auto|scroll)/.test(style.overflowX) && e.scrollWidth > e.clientWidth + 1);
  return scrolls && e.getClientRects().length > 0 && e.tabIndex < 0 &&
      !e.querySelector('a[href], button, textarea, [tabindex="0"], [contenteditable="true"]');
}).map((e) => e.id || e.className));
const problemLines = () => page.$$eval('#problems > li > button:first-child', (bs) => bs.map((b) => b.textContent));
// explain's facts beside the lines on the screen, one a line.
const factsOf = () => page.$$eval('.cm-facts .cm-gutterElement', (ds) => ds.map((d) => d.textContent));

try {
  page = context.pages()[0] || await context.newPage();
  const size = statSync(pagePath).size;
  check(`the page is at most 1 MB (${size} bytes)`, size <= 1048576);
  // How soon the page is ready to compile, in ms after it began to load: on
  // the first opening (a browser just started), in new tabs and on reloads;
  // and when its first script ran, before which the time is the browser's.
  const loadTimes = (p) => p.evaluate(() => ({
    ready: window.chantabPage.timings.ready,
    head: performance.getEntriesByName('chantab-head')[0].startTime,
    editor: window.chantabPage.timings.editor,
    results: window.chantabPage.timings.results,
    worker: window.chantabPage.timings.worker,
  }));
  await openPage(page);
  const first = await loadTimes(page);
  const tabs = [];
  for (let i = 0; i < 5; i++) {
    const tab = await context.newPage();
    await openPage(tab);
    tabs.push(await loadTimes(tab));
    await tab.close();
  }
  const reloads = [];
  for (let i = 0; i < 5; i++) {
    await reload();
    reloads.push(await loadTimes(page));
  }
  const shown = (times) => {
    const ready = times.map((t) => t.ready).sort((a, b) => a - b);
    return `${times.map((t) => `${t.ready.toFixed(0)} (${t.head.toFixed(0)})`).join(', ')}; ` +
        `median ${ready[ready.length >> 1].toFixed(0)}`;
  };
  console.log(`     ready to compile, ms after the page began to load (its first script ran at): ` +
      `first opening ${first.ready.toFixed(0)} (${first.head.toFixed(0)}); new tabs ${shown(tabs)}; ` +
      `reloads ${shown(reloads)}`);
  const at = (t) => `the editor ${t.editor.toFixed(0)}, the worker made ${t.worker.made.toFixed(0)}, given the ` +
      `compiled programs ${t.worker.given.toFixed(0)}, ready ${t.worker.ready.toFixed(0)}, the first results drawn ${t.results.toFixed(0)}`;
  console.log(`     on the first opening: ${at(first)}; in the last new tab: ${at(tabs[tabs.length - 1])}`);

  // ---- The bundled example ----------------------------------------------
  check('the editor starts with the bundled example, byte for byte', sameBytes(utf8(await text()), example));
  {
    const focused = await page.evaluate(() => document.activeElement.id);
    check('the editor has the focus when the page opens', focused === 'source', focused);
  }
  {
    const status = await page.textContent('#status');
    check('the status says chantab compiles the example', /compiles.*"Riverside Cable", 15 records/.test(status), status);
    const dl = await downloadBy(() => page.click('#table'));
    const ref = native(chantabPath, ['lineup.txt'], {'lineup.txt': example});
    check('the downloaded Tavro.dat of the example is the native program\'s bytes',
        dl.name === 'Tavro.dat' && sameBytes(dl.bytes, ref.files['Tavro.dat']));
  }

  // ---- Typing: check's marks, explain's facts, the plan -----------------
  const typed = [
    'NAME = Harbour Net',
    '113000, 6900, 64',
    '121000, 65',
    '306000',
    '490000, 6900 6875',
    '498000',
  ].join('\n') + '\n';
  await replaceText(typed);
  await page.waitForFunction((t) => window.chantabPage.text() === t, typed);
  {
    const bytes = utf8(typed);
    const ref = native(inspectPath, ['check', 'typed.txt'], {'typed.txt': bytes});
    const want = ref.stdout.toString().split('\n').filter((l) => l.startsWith('typed.txt:') && /: (error|warning): /.test(l))
        .map((l) => l.slice('typed.txt:'.length));
    const got = await problemLines();
    check('the problems listed are check\'s, each at its line and column', JSON.stringify(got) === JSON.stringify(want),
        `page: ${JSON.stringify(got)}\ncheck: ${JSON.stringify(want)}`);
    // The marks in the text and in the gutter, by line.
    const marks = await page.evaluate(() => {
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
    check('the error is marked on line 5 and the warning on line 3, nothing else, in the text and beside it',
        JSON.stringify(marks) === JSON.stringify({inText: ['3:warning', '5:error'], inGutter: ['3:warning', '5:error']}),
        JSON.stringify(marks));
    const mark = await page.evaluate(() => {
      const m = document.querySelector('.cm-lintRange-error');
      const view = window.chantabPage.view;
      const at = view.posAtDOM(m);
      const line = view.state.doc.lineAt(at);
      return `error|${line.text.slice(0, at - line.from)}|${m.textContent}`;
    });
    check('the rejected token is marked on its line, from its column', /^error\|490000, \|6/.test(mark), mark);

    const explain = native(inspectPath, ['explain', 'typed.txt'], {'typed.txt': bytes}).stdout.toString().split('\n').filter((l) => l);
    const facts = await factsOf();
    const allBeside = explain.length === facts.length - 1 &&
        explain.every((line, i) => facts[i] && line.endsWith(facts[i]) && line.trimStart().startsWith(`${i + 1} `));
    check('explain\'s facts stand beside each line', allBeside, `page: ${JSON.stringify(facts)}\nexplain: ${JSON.stringify(explain)}`);
    check('a record line shows its record with the fields it set', facts[2] === 'Record: 0065*, 121000*, 06900, 64', facts[2]);

    const status = await page.textContent('#status');
    check('the status says where chantab stops and what it prints', /stops at line 5 with exit status 4: Conversion error/.test(status), status);
    const partial = native(chantabPath, ['typed.txt'], {'typed.txt': bytes});
    check('the status says what chantab leaves', status.includes(`${partial.files['Tavro.dat'].length} bytes`), status);
    await page.focus('#source');
    const dl = await downloadBy(() => page.keyboard.press('Control+b'));
    check('the partial Tavro.dat downloaded is the bytes chantab leaves', sameBytes(dl.bytes, partial.files['Tavro.dat']));
  }
  {
    // Remove the error: the plan follows, and equals plot's picture.
    const planBefore = await page.evaluate(() => window.chantabPage.plot);
    await page.focus('#source');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('End');
    for (let i = 0; i < ' 6875'.length; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('\n618000, 7000');
    await settle();
    const bytes = utf8(await text());
    const table = native(chantabPath, ['d.txt'], {'d.txt': bytes}).files['Tavro.dat'];
    const plot = native(inspectPath, ['plot', 'Tavro.dat', '-o', '-'], {'Tavro.dat': table}).stdout.toString();
    const plan = await page.evaluate(() => window.chantabPage.plot);
    check('the plan redraws after the edit and is plot\'s picture of the table', plan !== planBefore && plan === plot);
    const drawn = await page.$eval('#plan svg title', (t) => t.textContent);
    check('the plan is drawn in the page', drawn.includes('Harbour Net'), drawn);
  }

  // ---- Keystroke timings on the bundled example --------------------------
  {
    await pasteText(example.toString('utf8').split('\n').slice(0, 20).join('\n'));
    await page.evaluate(() => { window.chantabPage.timings.log = []; });
    const rest = example.toString('utf8').split('\n').slice(20).join('\n').replace(/^/, '\n');
    await page.keyboard.type(rest, {delay: 50});
    await settle();
    const log = await page.evaluate(() => window.chantabPage.timings.log);
    console.log(`     on the example, ${rest.length} keys typed 50 ms apart: from a key to check's problems shown ` +
        `${spread(delays(log, 'checked'))}; to all its results shown (problems, status, facts, plan) ` +
        `${spread(delays(log, 'all'))}`);
    check('typing the example back gives its bytes', sameBytes(utf8(await text()), example));
  }

  // ---- Open: a table, a scan table, a Latin-1 file -----------------------
  {
    const table = native(chantabPath, ['lineup.txt'], {'lineup.txt': example}).files['Tavro.dat'];
    const tablePath = join(scratch, 'Tavro.dat');
    writeFileSync(tablePath, table);
    await page.focus('#source');
    await openByKeyboard(tablePath);
    const dumped = native(inspectPath, ['dump', 'Tavro.dat'], {'Tavro.dat': table}).stdout;
    check('a table opens as dump\'s description of it', sameBytes(utf8(await text()), dumped));
    const dl = await downloadBy(() => page.keyboard.press('Control+b'));
    check('and compiles back to the same table', sameBytes(dl.bytes, table));
  }
  {
    const dir = '/usr/share/dvb/dvb-c';
    const scan = existsSync(dir) ? readdirSync(dir).sort()[0] : null;
    if (!scan) {
      console.log('skip a scan table: no /usr/share/dvb/dvb-c (dtv-scan-tables)');
    } else {
      const bytes = readFileSync(join(dir, scan));
      await openByKeyboard(join(dir, scan));
      const imported = native(inspectPath, ['import', scan], {[scan]: bytes}).stdout;
      check(`a scan table (${scan}) opens as import's description of it`, sameBytes(utf8(await text()), imported));
      const note = await page.textContent('#notes');
      check('the page says the file was imported', /scan table/.test(note), note);
    }
  }
  {
    // Latin-1 bytes, CR LF line ends, and a CR that chantab drops.
    const latin = Buffer.from('NAME = Caf\xe9 T\xe9l\xe9\r\n113000, 6900, 64 ; \xab news \xbb\r\n121000\r\n306\r000\r\n', 'latin1');
    const path = join(scratch, 'latin.txt');
    writeFileSync(path, latin);
    await openByKeyboard(path);
    const shown = await text();
    check('a Latin-1 file shows one character per byte, its CR LF as line breaks and a lone CR as ␍',
        shown === 'NAME = Café Télé\n113000, 6900, 64 ; « news »\n121000\n306␍000\n', JSON.stringify(shown));
    const coding = await page.textContent('#doc-coding');
    check('the page says how it shows the bytes', /Latin-1/.test(coding) && /CR LF/.test(coding), coding);
    const ref = native(chantabPath, ['latin.txt'], {'latin.txt': latin});
    const dl = await downloadBy(() => page.keyboard.press('Control+b'));
    check('it compiles in the page to the native table', sameBytes(dl.bytes, ref.files['Tavro.dat']));
    const saved = await downloadBy(() => page.keyboard.press('Control+s'));
    check('saved unedited, it is the same bytes', sameBytes(saved.bytes, latin), showBytes(saved.bytes));

    // Typing: a character that is one Latin-1 byte goes in; € does not.
    await page.focus('#source');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('End');
    await page.keyboard.type('\u00fc');
    await page.keyboard.type('\u20ac');
    const note = await page.textContent('#notes');
    check('typing € into a Latin-1 file is refused with a message', /not one byte/.test(note) && !(await text()).includes('\u20ac'), note);
    const edited = await downloadBy(() => page.keyboard.press('Control+s'));
    const want = Buffer.from('NAME = Caf\xe9 T\xe9l\xe9\xfc\r\n113000, 6900, 64 ; \xab news \xbb\r\n121000\r\n306\r000\r\n', 'latin1');
    check('the edited file is saved byte per character, CR LF and the lone CR kept', sameBytes(edited.bytes, want), showBytes(edited.bytes));
    check('the saved file keeps its name', edited.name === 'latin.txt', edited.name);
  }

  // ---- A file's name is no option and no output ------------------------------
  {
    const description = utf8('NAME = Named Wrongly\n113000, 6900, 64\n121000\n');
    const ref = native(chantabPath, ['d.txt'], {'d.txt': description});
    const dir = join(scratch, 'names');
    spawnSync('mkdir', ['-p', dir]);
    for (const name of ['Tavro.dat', '--help', '-']) {
      const path = join(dir, name);
      writeFileSync(path, description);
      await page.focus('#source');
      await openByKeyboard(path);
      check(`a description in a file named ${name} opens as its own text`, sameBytes(utf8(await text()), description),
          JSON.stringify((await text()).slice(0, 200)));
      const said = await page.textContent('#notes');
      check(`and the page says it opened ${name} as a description`,
          said.includes(`Opened ${name} as a description`) && !/Usage/.test(said), said);
      const dl = await downloadBy(() => page.keyboard.press('Control+b'));
      check(`its Tavro.dat is the table chantab writes (${ref.files['Tavro.dat'].length} bytes), not the file itself`,
          dl.name === 'Tavro.dat' && sameBytes(dl.bytes, ref.files['Tavro.dat']), `${dl.bytes.length} bytes: ${showBytes(dl.bytes)}`);
    }
    const scanDir = '/usr/share/dvb/dvb-c';
    const scan = existsSync(scanDir) ? readdirSync(scanDir).sort()[0] : null;
    if (scan) {
      // import names the table after the file when the file gives no name.
      const bytes = readFileSync(join(scanDir, scan));
      const path = join(dir, '--name');
      writeFileSync(path, bytes);
      await openByKeyboard(path);
      const imported = native(inspectPath, ['import', '--', '--name'], {'--name': bytes}).stdout;
      check('a scan table in a file named --name opens as import\'s description of that file',
          sameBytes(utf8(await text()), imported), JSON.stringify((await text()).slice(0, 200)));
    }
  }

  // ---- Export and compare -------------------------------------------------
  const examplePath = join(scratch, 'lineup.txt');
  writeFileSync(examplePath, example);
  {
    await openByKeyboard(examplePath);
    await page.click('#export-dvbv5');
    await page.waitForSelector('#output:not([hidden])');
    const table = native(chantabPath, ['lineup.txt'], {'lineup.txt': example}).files['Tavro.dat'];
    const dvbv5 = native(inspectPath, ['export', '--format', 'dvbv5', 'Tavro.dat'], {'Tavro.dat': table}).stdout.toString();
    check('export to DVBv5 shows export\'s text', (await page.textContent('#output-text')) === dvbv5);
    const file = await downloadBy(() => page.click('#output-save'));
    check('and downloads it', sameBytes(file.bytes, utf8(dvbv5)), file.name);
    await page.keyboard.press('Escape');
    await page.click('#export-channel');
    await page.waitForSelector('#output:not([hidden])');
    const channel = native(inspectPath, ['export', '--format', 'channel', 'Tavro.dat'], {'Tavro.dat': table}).stdout.toString();
    check('export to the one-line format shows export\'s text', (await page.textContent('#output-text')) === channel);
    await page.keyboard.press('Escape');

    // The example with a line removed, compared with the example's table.
    const lines = example.toString('utf8').split('\n');
    const edited = lines.filter((l) => !l.startsWith('314000')).join('\n');
    await pasteText(edited);
    const tablePath = join(scratch, 'Tavro.dat');
    writeFileSync(tablePath, table);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#compare')]);
    await chooser.setFiles(tablePath);
    await page.waitForSelector('#output:not([hidden])');
    const name = await page.textContent('#doc-name');
    const diff = native(inspectPath, ['diff', 'Tavro.dat', name], {'Tavro.dat': table, [name]: utf8(edited)});
    check('compare shows diff\'s changes', (await page.textContent('#output-text')) === diff.stdout.toString() && diff.status === 1,
        await page.textContent('#output-text'));
    await page.keyboard.press('Escape');

    // The same line-up: diff prints nothing, the page says so.
    await pasteText(example.toString('utf8'));
    const [same] = await Promise.all([page.waitForEvent('filechooser'), page.click('#compare')]);
    await same.setFiles(tablePath);
    await page.waitForSelector('#output:not([hidden])');
    const sameShown = await page.$eval('#output-text', (e) => [e.textContent, e.getBoundingClientRect().height]);
    check('comparing the same line-up says they are the same', /same line-up/.test(sameShown[0]) && sameShown[1] > 0,
        JSON.stringify(sameShown));
    await page.keyboard.press('Escape');

    // A long output scrolls, and Tab reaches it so that the keys can.
    await page.setViewportSize({width: 1280, height: 500});
    await page.click('#export-dvbv5');
    await page.waitForSelector('#output:not([hidden])');
    const outputBox = await page.$eval('#output-text', (e) => [e.scrollHeight > e.clientHeight, e.tabIndex]);
    const unreachable = await unreachableScrolling();
    check('a long output scrolls and is a stop for Tab, as is every box that scrolls',
        outputBox[0] && outputBox[1] === 0 && unreachable.length === 0, JSON.stringify({outputBox, unreachable}));
    await page.keyboard.press('Escape');
    await page.setViewportSize({width: 1280, height: 900});
  }

  // ---- Nothing lost: save, reload, a closed tab, leaving ------------------
  {
    const mine = 'NAME = Kept Across Visits\n113000, 6900, 64\n121000\n';
    await replaceText(mine);
    stayOnLeave = true;
    const beforeUnload = new Promise((done) => page.once('dialog', (d) => {
      done(d.type());
      d.dismiss();
    }));
    await page.close({runBeforeUnload: true});
    check('leaving with unsaved edits asks first', (await beforeUnload) === 'beforeunload' && !page.isClosed());
    stayOnLeave = false;
    await page.focus('#source');
    const saved = await downloadBy(() => page.keyboard.press('Control+s'));
    check('the description is saved as its bytes', sameBytes(saved.bytes, utf8(mine)));
    await page.keyboard.type('130000\n');
    await reload();
    check('after a reload the text is back', (await text()) === `${mine}130000\n`, await text());
    check('the page says where it came from', /back from this browser's storage/.test(await page.textContent('#notes')));
    await page.close();
    page = await context.newPage();
    await openPage(page);
    check('in a new tab after the old one closed, the text is back', (await text()) === `${mine}130000\n`);
  }

  // ---- Two tabs of one page, and another copy of it -------------------------
  {
    const first = page;
    const keptText = (p) => p.evaluate(() =>
      JSON.parse(localStorage.getItem(`chantab-page.draft:${location.href.replace(/[?#].*$/, '')}`)).bytes);
    // The first tab's storage events can be held back, as when a tab types
    // before another's change has reached it.
    await page.addInitScript(() => {
      const add = window.addEventListener;
      window.addEventListener = function (type, listener, options) {
        const held = type === 'storage' ? (e) => window.holdStorage || listener.call(this, e) : listener;
        return add.call(this, type, held, options);
      };
    });
    await reload();
    await replaceText('NAME = Two Tabs\n113000\n');
    const second = await context.newPage();
    await openPage(second);
    check('a second tab starts from the kept text', (await text(second)) === 'NAME = Two Tabs\n113000\n');
    await page.keyboard.type('121000\n');
    await second.waitForFunction(() => window.chantabPage.text().includes('121000'));
    const told = await second.textContent('#notes');
    check('a tab with nothing unkept takes another tab\'s later text and says so', /Another tab/.test(told), told);
    await second.focus('#source');
    await second.keyboard.press('Control+End');
    await second.keyboard.type('130000\n');
    await page.waitForFunction(() => window.chantabPage.text().includes('130000'));
    check('the first tab says the second changed the text', /Another tab/.test(await page.textContent('#notes')));
    await second.close();
    await reload();
    check('after the second tab closed and the first reloaded, the edits of both are there',
        (await text()) === 'NAME = Two Tabs\n113000\n121000\n130000\n', JSON.stringify(await text()));

    // The first tab misses the second's change (its storage event held back)
    // and then types: it must not write over the newer draft.
    for (const [choice, theirs, mine] of [['Keep this tab', '200000', '300000'], ['Show the other tab', '210000', '310000']]) {
      const other = await context.newPage();
      await openPage(other);
      page = first;
      await page.evaluate(() => { window.holdStorage = true; });
      await other.focus('#source');
      await other.keyboard.press('Control+End');
      await other.keyboard.type(`${theirs}\n`);
      await settle(other);
      await page.focus('#source');
      await page.keyboard.press('Control+End');
      await page.keyboard.type(`${mine}\n`);
      await settle();
      await page.evaluate(() => { window.holdStorage = false; });
      const kept = await keptText(page);
      const said = await page.textContent('#notes');
      check(`a tab that missed a newer draft does not write over it, and says so (then: ${choice})`,
          kept.includes(theirs) && !kept.includes(mine) && /neither is written over/.test(said), `${JSON.stringify(kept)}\n${said}`);
      await page.click(`#notes button:text("${choice}")`);
      await settle();
      const after = await keptText(page);
      const shown = await text();
      const [wanted, lost] = choice === 'Keep this tab' ? [mine, theirs] : [theirs, mine];
      check(`"${choice}'s text" keeps that text and shows it`,
          after.endsWith(`${wanted}\n`) && !after.includes(lost) && shown === after, `${JSON.stringify(after)}\n${JSON.stringify(shown)}`);
      await other.close();
    }

    // A copy of the page elsewhere on disk keeps its own text.
    const copyDir = join(scratch, 'copy');
    spawnSync('mkdir', ['-p', copyDir]);
    writeFileSync(join(copyDir, 'chantab.html'), readFileSync(pagePath));
    const copy = await context.newPage();
    copy.on('pageerror', (e) => pageErrors.push(String(e)));
    await copy.goto(fileUrl(join(copyDir, 'chantab.html')));
    await copy.waitForSelector('body[data-ready]', {timeout: 20000});
    check('a copy of the page in another place starts from the example, not this copy\'s text',
        sameBytes(utf8(await text(copy)), example));
    await copy.close();
  }

  // ---- Notes, the draft not kept, the name's zero byte, undo, signs, contrast --
  {
    await reload();
    await page.evaluate(() => {
      window.keepSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    await page.focus('#source');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('400000\n');
    await downloadBy(() => page.keyboard.press('Control+s'));
    const notes = await page.$$eval('#notes .note', (ns) => ns.map((n) => n.textContent));
    check('a text not kept is said and stays said after the next note',
        notes.some((n) => /does not keep the text/.test(n)) && notes.some((n) => /^×Saved/.test(n)), JSON.stringify(notes));
    await page.evaluate(() => { Storage.prototype.setItem = window.keepSetItem; });
    await page.keyboard.type('410000\n');
    await settle();
    const afterKept = await page.$$eval('#notes .note', (ns) => ns.map((n) => n.textContent));
    check('once the text is kept again, that note goes', !afterKept.some((n) => /does not keep/.test(n)), JSON.stringify(afterKept));
    for (let i = 0; i < 3; i++) await downloadBy(() => page.keyboard.press('Control+s'));
    const count = await page.$$eval('#notes .note', (ns) => ns.length);
    await page.click('#notes .note .dismiss');
    const left = await page.$$eval('#notes .note', (ns) => ns.length);
    check('notes do not pile up, and each can be dismissed', count === 1 && left === 0, `${count} then ${left}`);

    // A zero byte in the table name, as check writes it.
    const zero = 'NAME = a\u2400b\n113000\n';
    await replaceText(zero);
    const checked = native(inspectPath, ['check', 'z.txt'], {'z.txt': Buffer.from('NAME = a\0b\n113000\n', 'latin1')}).stdout.toString();
    const quoted = checked.match(/table (".*"), \d+ record/);
    const status = await page.textContent('#status');
    check('a zero byte in the name shows as check shows it', quoted && status.includes(`table ${quoted[1]},`), `${status}\n${checked}`);

    // Undo right after opening changes nothing.
    await openByKeyboard(examplePath);
    await page.focus('#source');
    await page.keyboard.press('Control+z');
    await settle();
    const state = await page.textContent('#doc-state');
    check('Ctrl+Z right after opening leaves the file as opened, not edited',
        state === 'saved' && sameBytes(utf8(await text()), example), `${state}: ${JSON.stringify((await text()).slice(0, 80))}`);

    // Control bytes: a box with the byte in place of each sign, as wide as a
    // character, whatever the fonts.
    await replaceText('NAME = Signs\u241a\n113000\u2400\u241f\u2421\n');
    const signs = await page.evaluate(() => {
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
    check('each control byte shows as a box with its byte in place of its sign, a character wide',
        JSON.stringify(signs.map((x) => x.byte)) === '["1A","00","1F","7F"]' &&
        signs.every((x) => x.dx < 0.5 && Math.abs(x.width - x.digit) < 1 && x.background === 'rgb(61, 70, 80)'),
        JSON.stringify(signs));
    const box = await page.$eval('#editor', (e) => {
      const r = e.getBoundingClientRect();
      return {x: r.x, y: r.y, width: Math.min(r.width, 420), height: 70};
    });
    await page.screenshot({path: join(scratch, 'signs.png'), clip: box});
    if (process.env.CHANTAB_PAGE_SIGNS) writeFileSync(process.env.CHANTAB_PAGE_SIGNS, readFileSync(join(scratch, 'signs.png')));

    // Contrast, with explain's greyed facts on the screen: lines chantab
    // never reaches and text after a Ctrl-Z.
    await replaceText('NAME = Grey\n113000, 6900 6875\n121000\n\u241a306000\n');
    const greyed = await page.$$eval('.cm-fact.not-reached, .cm-fact.outside', (ds) => ds.length);
    const seen = await contrasts();
    check(`every text has enough contrast, greyed facts too (${greyed} shown; lowest ${seen.lowest.toFixed(2)}:1 of ${seen.count})`,
        greyed > 0 && seen.failing.length === 0, JSON.stringify(seen.failing.slice(0, 5)));
    await page.emulateMedia({colorScheme: 'dark'});
    const dark = await contrasts();
    const background = await page.evaluate(() => getComputedStyle(document.querySelector('.cm-editor')).backgroundColor);
    await page.emulateMedia({colorScheme: 'light'});
    check(`with the system's dark theme the page is dark, and every text has enough contrast (lowest ${dark.lowest.toFixed(2)}:1)`,
        background === 'rgb(13, 17, 23)' && dark.failing.length === 0, `${background} ${JSON.stringify(dark.failing.slice(0, 5))}`);
  }

  // ---- axe-core: no serious or critical violation ------------------------
  {
    const axeSource = readFileSync(createRequire(join(sourceDir, 'package.json')).resolve('axe-core/axe.min.js'), 'utf8');
    const audit = async (what) => {
      if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(axeSource);
      const found = await page.evaluate(async () => (await window.axe.run(document, {resultTypes: ['violations']})).violations
          .filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join('; ')}`));
      check(`axe-core finds no serious or critical violation ${what}`, found.length === 0, found.join('\n'));
    };
    await pasteText(example.toString('utf8'));
    await audit('on the example');
    await replaceText('NAME = Axe\n113000, 6900, 64\n121000, 17\n306000, 6900 6875\n');
    await audit('with problems shown');
    await pasteText(example.toString('utf8'));
    await page.click('#export-dvbv5');
    await page.waitForSelector('#output:not([hidden])');
    await audit('with the output open');
    await page.keyboard.press('Escape');
  }

  // ---- The plan links to the lines; a number's kind, colour and hover --------
  {
    await pasteText(example.toString('utf8'));
    // The first channel is 113000 kHz (line 9), the one at 602000 line 28.
    for (const [label, line] of [['0', 9], ['20', 28]]) {
      const rect = await page.evaluateHandle((l) => [...document.querySelectorAll('#plan rect.channel')]
          .find((r) => r.nextElementSibling && r.nextElementSibling.textContent === l), label);
      await rect.hover();
      const said = await page.textContent('#plan-here');
      await rect.click();
      const at = await page.evaluate(() => [document.activeElement.id, window.chantabPage.selection().line]);
      const facts = native(inspectPath, ['explain', 'lineup.txt'], {'lineup.txt': example}).stdout.toString()
          .split('\n')[line - 1].split(/ {2,}/).pop();
      check(`hovering the channel labelled ${label} names line ${line} and its record; a click puts the cursor there`,
          said === `Line ${line}: ${facts}` && at[0] === 'source' && at[1] === line, `${said}\n${facts}\n${JSON.stringify(at)}`);
    }
    const kinds = await page.evaluate(() => {
      const line = [...document.querySelectorAll('.cm-line')].find((l) => l.textContent.startsWith('113000'));
      return [...line.querySelectorAll('[class*="cm-k-"]')].map((t) => `${t.className.replace(/.*cm-k-/, '')}:${t.textContent}`);
    });
    check('the numbers of a line take the colour of their kind, as explain\'s facts give it',
        JSON.stringify(kinds) === '["frequency:113000","symbolRate:6900","constellation:64","comment:; S2 news"]', JSON.stringify(kinds));
    const token = await page.evaluate(() => {
      const t = [...document.querySelectorAll('.cm-k-symbolRate')].find((e) => e.textContent === '6900');
      t.scrollIntoView({block: 'center'});
      const r = t.getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await page.mouse.move(token.x - 4, token.y);
    await page.mouse.move(token.x, token.y, {steps: 3});
    await page.waitForSelector('.cm-number-tip', {timeout: 5000});
    const tip = await page.textContent('.cm-number-tip');
    check('hovering a number says its kind and its line\'s facts', tip === '6900: symbol rate in kS/s' +
        'Line 9: Record: 0000, 113000*, 06900*, 64*', tip);
    await page.mouse.move(0, 0);

    // A line added above leaves the plan as it was drawn, but not its lines.
    await page.focus('#source');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('; above\n');
    await settle();
    const first = await page.evaluateHandle(() => [...document.querySelectorAll('#plan rect.channel')]
        .find((r) => r.nextElementSibling && r.nextElementSibling.textContent === '0'));
    await first.hover();
    const moved = await page.textContent('#plan-here');
    await first.click();
    const movedTo = await page.evaluate(() => window.chantabPage.selection().line);
    check('after a line added above, the same plan names the first channel\'s new line and goes there',
        moved.startsWith('Line 10: ') && movedTo === 10, `${moved} ${movedTo}`);
  }

  // ---- Quick fixes, related places, format ----------------------------------
  {
    // A second NAME line: its fix removes the line, line end and all.
    for (const crlf of [false, true]) {
      const lines = ['NAME = First', '113000', 'NAME = Second', '121000', ''];
      const path = join(scratch, `fix${crlf ? '-crlf' : ''}.txt`);
      writeFileSync(path, lines.join(crlf ? '\r\n' : '\n'));
      await openByKeyboard(path);
      const box = await page.evaluate(() => {
        const mark = document.querySelector('.cm-lintRange-warning');
        mark.scrollIntoView({block: 'center'});
        const r = mark.getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2};
      });
      await page.mouse.move(box.x - 3, box.y);
      await page.mouse.move(box.x, box.y, {steps: 3});
      const action = await page.waitForSelector('.cm-tooltip-lint .cm-diagnosticAction', {timeout: 5000});
      const title = await action.textContent();
      await action.click();
      await settle();
      const saved = await downloadBy(() => page.keyboard.press('Control+s'));
      const want = Buffer.from(['NAME = First', '113000', '121000', ''].join(crlf ? '\r\n' : '\n'));
      check(`a quick fix on the mark of a second NAME line (${crlf ? 'CR LF' : 'LF'}) removes that line: "${title}"`,
          /^Remove line 3/.test(title) && sameBytes(saved.bytes, want) && (await problemLines()).length === 0,
          `${title}\n${showBytes(saved.bytes)}`);
      await page.mouse.move(0, 0);
    }
    // An index one off a constellation size: fixed from the list of problems.
    await replaceText('NAME = Fix\n113000, 6900, 65\n121000\n');
    await page.click('#problems button.fix');
    await settle();
    check('the list\'s Fix button changes 65 to 64', (await text()) === 'NAME = Fix\n113000, 6900, 64\n121000\n' &&
        (await problemLines()).length === 0, JSON.stringify(await text()));
    // A repeated frequency names the first record on it; the link goes there.
    await replaceText('NAME = Twice\n113000\n121000\n113000\n');
    const related = await page.$$eval('#problems .related button', (bs) => bs.map((b) => b.textContent));
    await page.click('#problems .related button');
    const where = await page.evaluate(() => window.chantabPage.selection().line);
    check('a problem lists the places it is about, and each link puts the cursor there',
        related.length === 1 && /^line 2: /.test(related[0]) && where === 2, `${JSON.stringify(related)} ${where}`);

    // A channel plan: check's problems by it, each record's channel, the
    // choice kept.
    const planned = 'NAME = Planned\n474000, 6900, 256\n475000\n';
    await replaceText(planned);
    const plain = await problemLines();
    await page.selectOption('#plan-name', 'eu');
    await settle();
    const byPlan = await problemLines();
    const wantByPlan = native(inspectPath, ['check', '--plan', 'eu', 'p.txt'], {'p.txt': utf8(planned)}).stdout.toString()
        .split('\n').filter((l) => /^p\.txt:\d+:\d+: (error|warning): /.test(l)).map((l) => l.slice('p.txt:'.length));
    await page.evaluate(() => {
      const view = window.chantabPage.view;
      view.dispatch({selection: {anchor: view.state.doc.line(2).from}});
    });
    const here = await page.textContent('#here');
    await reload();
    const kept = await page.$eval('#plan-name', (s) => s.value);
    check('a channel plan chosen gives check --plan\'s problems and each record\'s channel, and stays chosen',
        byPlan.length > plain.length && JSON.stringify(byPlan) === JSON.stringify(wantByPlan) &&
        /\(channel K21\)/.test(here) && kept === 'eu', `${JSON.stringify(byPlan)}\n${JSON.stringify(wantByPlan)}\n${here}\n${kept}`);
    await page.selectOption('#plan-name', '');
    await settle();

    if (await page.isVisible('#format')) {
      const messy = 'name=Tidy\n 113000 ,6900,64 ;a\n121000\n';
      await replaceText(messy);
      await page.click('#format');
      await settle();
      const want = spawnSync(inspectPath, ['format', '-'], {input: Buffer.from(messy)}).stdout;
      check('Format replaces the text by what chantab-inspect format makes of it', sameBytes(utf8(await text()), want), `${JSON.stringify(await text())}\n${JSON.stringify(want.toString())}`);
      await page.focus('#source');
      await page.keyboard.press('Control+z');
      await settle();
      check('and Ctrl+Z takes the formatting back', (await text()) === messy, JSON.stringify(await text()));
    } else {
      console.log("skip Format: this build's chantab-inspect has no format command");
    }
  }

  // ---- New, and the cursor and scroll kept with the draft --------------------
  {
    await page.focus('#source');
    await page.keyboard.type('x');
    const dialog = new Promise((done) => page.once('dialog', (d) => done(`${d.type()}: ${d.message()}`)));
    await page.click('#new');
    const asked = await dialog;
    await settle();
    check('New asks first when edits are not saved, then starts an empty description',
        /^confirm: .*not saved/.test(asked) && (await text()) === '' && (await page.textContent('#doc-state')) === 'saved', asked);

    const long = join(scratch, 'lines5000.txt');
    writeFileSync(long, lineup(5000));
    await openByKeyboard(long);
    await page.evaluate(() => {
      const view = window.chantabPage.view;
      view.dispatch({selection: {anchor: view.state.doc.line(2500).from + 3}, scrollIntoView: true});
    });
    await page.waitForTimeout(500);  // the place is kept once the cursor rests
    await reload();
    const place = await page.evaluate(() => {
      const view = window.chantabPage.view;
      const {from, to} = view.viewport;
      return {line: window.chantabPage.selection().line, shownFrom: view.state.doc.lineAt(from).number,
        shownTo: view.state.doc.lineAt(to).number, column: view.state.selection.main.head - view.state.doc.line(2500).from};
    });
    check('after a reload the cursor and the scroll are where they were', place.line === 2500 && place.column === 3 &&
        place.shownFrom <= 2500 && place.shownTo >= 2500, JSON.stringify(place));
  }

  // ---- 5,000 lines: typing, with the results drawn for the edited line -------
  {
    const bytes = readFileSync(join(scratch, 'lines5000.txt'));
    // A line of one hexadecimal number, near the middle.
    const lines = bytes.toString('latin1').split('\n');
    const number = lines.findIndex((l, i) => i > 2400 && /^\$[0-9A-F]+$/.test(l)) + 1;
    await page.evaluate((n) => {
      const view = window.chantabPage.view;
      view.dispatch({selection: {anchor: view.state.doc.line(n).to}, scrollIntoView: true});
      view.focus();
      window.chantabPage.timings.log = [];
    }, number);
    await settle();
    await watchTasks(page);
    // A symbol rate, then an index (17, which check warns is near 16): on
    // the way, "6" and "68" are indexes that the records after repeat.
    const typed = ', 6875, 17';
    await page.keyboard.type(typed, {delay: 100});
    for (let i = 0; i < typed.length; i++) await page.keyboard.press('Backspace', {delay: 100});
    await page.keyboard.type(typed, {delay: 100});
    await settle();
    const tasks = await tasksSeen(page);
    const log = await page.evaluate(() => window.chantabPage.timings.log);
    const took = log.filter((e) => e.type === 'checked' && !e.near).map((e) => e.took);
    console.log(`     5,000 lines (${bytes.length} bytes), ${3 * typed.length} keys 100 ms apart: from a key to check's ` +
        `problems drawn ${spread(delays(log, 'checked'))}; to all results ${spread(delays(log, 'all'))}; ` +
        `${taskWords(tasks)}; check in the worker ${spread(took)}`);
    const final = lines.map((l, i) => (i === number - 1 ? l + typed : l)).join('\n');
    check('the 5,000-line text is what was typed', (await text()) === final);
    const explained = native(inspectPath, ['explain', 'l.txt'], {'l.txt': Buffer.from(final)}).stdout.toString().split('\n');
    const checked = native(inspectPath, ['check', 'l.txt'], {'l.txt': Buffer.from(final)}).stdout.toString().split('\n')
        .filter((l) => l.startsWith(`l.txt:${number}:`)).map((l) => l.slice('l.txt:'.length));
    const shownFacts = await page.evaluate((n) => {
      const view = window.chantabPage.view;
      const line = view.state.doc.line(n);
      const gutter = document.querySelector('.cm-gutters-after');
      const block = view.lineBlockAt(line.from);
      const element = [...gutter.querySelectorAll('.cm-gutterElement')].find((e) =>
        Math.abs(e.getBoundingClientRect().top - (block.top + view.documentTop)) < 1);
      return element ? element.textContent : null;
    }, number);
    const shownProblems = await page.evaluate((n) => window.chantabPage.marksOn(n), number);
    check(`the edited line ${number} shows explain's facts and check's problems of the text typed`,
        explained[number - 1].endsWith(`  ${shownFacts}`) && checked.length > 0 &&
        JSON.stringify(shownProblems) === JSON.stringify(checked),
        `${shownFacts}\n${explained[number - 1]}\n${JSON.stringify(shownProblems)}\n${JSON.stringify(checked)}`);
  }

  // ---- 10 MB: opened and editable; above 16 MB, read-only ---------------------
  {
    const big = join(scratch, 'big.txt');
    let lines = 400000;
    writeFileSync(big, lineup(lines));
    const size = statSync(big).size;
    // Tabs of file: pages may share a renderer: all of them are counted,
    // before and after.
    const tab = await context.newPage();
    await openPage(tab);
    const memory = () => [...renderers().values()].reduce((sum, rss) => sum + rss, 0);
    const empty = memory();
    await watchTasks(tab);
    const loads = await tab.evaluate(() => window.chantabPage.loads);
    const [chooser] = await Promise.all([tab.waitForEvent('filechooser'), tab.click('#open')]);
    await chooser.setFiles(big);
    await tab.waitForFunction((n) => window.chantabPage.loads > n, loads, {timeout: 60000});
    await tab.focus('#source');
    await tab.keyboard.press('Control+Home');
    await tab.keyboard.type('; typed\n');
    const typedIn = (await text(tab)).startsWith('; typed\n; generated line-up');
    await tab.waitForFunction(() => window.chantabPage.settled(), null, {timeout: 120000});
    const tasks = await tasksSeen(tab);
    const log = await tab.evaluate(() => window.chantabPage.timings.log);
    const opened = log.find((e) => e.type === 'open').at;
    const at = (type) => log.find((e) => e.type === type && e.at >= opened).at;
    const checkedAt = log.filter((e) => e.type === 'checked');
    const used = memory();
    console.log(`     ${(size / 1e6).toFixed(1)} MB (${lines} lines): from the file chosen to the text in the editor ` +
        `${(at('load') - opened).toFixed(0)} ms, to check's problems of the typed text ` +
        `${(checkedAt[checkedAt.length - 1].at - opened).toFixed(0)} ms; ${taskWords(tasks)}; ` +
        `the renderers ${(used / 1e6).toFixed(0)} MB of their own, ${(empty / 1e6).toFixed(0)} MB with the example: ` +
        `${((used - empty) / 1e6).toFixed(0)} MB more, ${((used - empty) / size).toFixed(1)} times the file`);
    // check's summary: its last line, after one of a problem a line.
    const summary = spawnSync(inspectPath, ['check', '-'], {input: Buffer.from(await text(tab), 'latin1'), maxBuffer: 1 << 28})
        .stdout.toString().trim().split('\n').pop().replace(/^-: .*records, /, '');
    const counted = await tab.textContent('#problems-summary');
    check(`a ${(size / 1e6).toFixed(1)} MB description opens, takes typing and is checked as check does (${summary})`,
        typedIn && counted.startsWith(`check finds ${summary.replace(/, /, ' and ')}.`) &&
        /compiles this description/.test(await tab.textContent('#status')), counted);
    await tab.close();

    lines = 720000;
    writeFileSync(big, lineup(lines));
    const huge = await context.newPage();
    await openPage(huge);
    const [hugeChooser] = await Promise.all([huge.waitForEvent('filechooser'), huge.click('#open')]);
    await hugeChooser.setFiles(big);
    await huge.waitForFunction(() => window.chantabPage.loads > 1, null, {timeout: 60000});
    await huge.focus('#source');
    await huge.keyboard.type('x');
    const said = await huge.textContent('#notes');
    const state = await huge.textContent('#doc-state');
    check(`a description of ${(statSync(big).size / 1e6).toFixed(1)} MB opens read-only, and the page says why`,
        /read-only and does not check it/.test(said) && state === 'read-only' && !(await text(huge)).startsWith('x'),
        `${said}\n${state}`);
    await huge.close();

    // Over the size where explain's facts stop, but few records: the plan
    // is still drawn, without its links to the lines.
    const note = `; ${'n'.repeat(200)}\n`.repeat(22);
    const notes = Array.from({length: 1000}, (_, k) => `${50000 + 1000 * k}\n${note}`);
    writeFileSync(big, `NAME = Long Notes\n${notes.join('')}`);
    const long = await context.newPage();
    await openPage(long);
    const [longChooser] = await Promise.all([long.waitForEvent('filechooser'), long.click('#open')]);
    await longChooser.setFiles(big);
    await long.waitForFunction(() => window.chantabPage.loads > 1, null, {timeout: 60000});
    await long.waitForFunction(() => window.chantabPage.settled(), null, {timeout: 120000});
    const channels = await long.$$eval('#plan rect.channel', (rects) => rects.length);
    await long.hover('#plan rect.channel >> nth=500');
    const named = await long.textContent('#plan-here');
    check(`a description of ${(statSync(big).size / 1e6).toFixed(1)} MB with 1,000 records draws its plan, ` +
        'without links to lines it has no facts of', channels === 1000 && named === '', `${channels} channels; "${named}"`);
    await long.close();
    rmSync(big);
  }

  // ---- Keyboard alone ----------------------------------------------------
  {
    await reload();
    await replaceText('NAME = Keys\n113000, 6900, 64\n121000, 17\n306000\n');
    // Round the page once from the editor; the order is read from "open" on.
    const order = [];
    for (let i = 0; i < 30 && order.filter((id) => id === 'open').length < 2; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => {
        const e = document.activeElement;
        return e.id || `${e.tagName.toLowerCase()}:${e.textContent.trim().slice(0, 12)}`;
      }));
    }
    const first = order.indexOf('open');
    const round = order.slice(first, order.indexOf('open', first + 1));
    const format = await page.isVisible('#format');
    const want = ['open', 'save', ...(format ? ['format'] : []), 'table', 'export-dvbv5', 'export-channel', 'compare',
      'help-link', 'source', 'button:3:9: warning', 'new'];
    check('Tab moves through the commands, then the editor, then the problems',
        JSON.stringify(round.filter((id) => want.includes(id))) === JSON.stringify(want), JSON.stringify(order));
    while ((await page.evaluate(() => document.activeElement.id)) !== 'source') await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    check('the focused control shows its focus', outline !== 'none', outline);
    await page.keyboard.press('Enter');
    const where = await page.evaluate(() => [document.activeElement.id, window.chantabPage.selection().text]);
    check('Enter on a problem puts the cursor on its token in the editor',
        where[0] === 'source' && where[1].length > 0 && '17'.startsWith(where[1]), JSON.stringify(where));
    const here = await page.textContent('#here');
    check('the line under the cursor is described in words', /^Line 3, column \d+ · Record: .* · warning: /.test(here), here);
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('F8');
    const line = await page.evaluate(() => window.chantabPage.selection().line);
    check('F8 goes to the next problem', line === 3, line);
  }

  // ---- A narrow window -----------------------------------------------------
  {
    await page.setViewportSize({width: 380, height: 800});
    const layout = await page.evaluate(() => ({
      facts: getComputedStyle(document.querySelector('.cm-gutters-after')).display,
      width: document.documentElement.scrollWidth,
    }));
    check('on a narrow window nothing sticks out and the cursor\'s line takes the facts\' place',
        layout.facts === 'none' && layout.width <= 380, JSON.stringify(layout));
    await page.setViewportSize({width: 390, height: 800});
    await pasteText(example.toString('utf8'));
    const plan = await page.evaluate(() => {
      const svg = document.querySelector('#plan svg');
      const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
      const sizes = [...svg.querySelectorAll('text')].map((t) => parseFloat(t.getAttribute('font-size')) * scale);
      return {smallest: Math.min(...sizes), figureTab: document.getElementById('plan').tabIndex};
    });
    const unreachable = await unreachableScrolling();
    check(`at 390 px the plan's smallest text is readable (${plan.smallest.toFixed(1)} px) and its box, which scrolls, is a stop for Tab`,
        plan.smallest >= 9 && plan.figureTab === 0 && unreachable.length === 0, JSON.stringify({plan, unreachable}));
    await page.setViewportSize({width: 1280, height: 900});
  }

  // ---- The screenshot for docs/web-page.md --------------------------------
  if (screenshotPath) {
    // The example as opened, with one slip on line 10 and its mark hovered:
    // the message and its quick fix.
    await openByKeyboard(examplePath);
    await page.focus('#source');
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 9; i++) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    for (let i = 0; i < '                  ; S3 sports'.length; i++) await page.keyboard.press('ArrowLeft');
    await page.keyboard.type(', 65');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Delete');
    await settle();
    await page.evaluate(() => document.getElementById('notes').replaceChildren());
    await page.setViewportSize({width: 1280, height: 1100});
    await page.evaluate(() => { window.scrollTo(0, 0); window.chantabPage.view.scrollDOM.scrollTop = 0; });
    const mark = await page.$eval('.cm-lintRange-warning', (m) => {
      const r = m.getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await page.mouse.move(mark.x - 3, mark.y);
    await page.mouse.move(mark.x, mark.y, {steps: 3});
    await page.waitForSelector('.cm-tooltip-lint', {timeout: 5000});
    const bottom = await page.$eval('.plan', (e) => e.getBoundingClientRect().bottom + window.scrollY + 8);
    await page.screenshot({path: screenshotPath, fullPage: true, clip: {x: 0, y: 0, width: 1280, height: bottom}});
    console.log(`     screenshot: ${screenshotPath}`);
  }

  check('the page made no request to the network', requests.length === 0, requests.join('\n'));
  check('no script error in the page', pageErrors.length === 0, pageErrors.join('\n'));
} catch (e) {
  check('the run went through', false, e.stack);
} finally {
  await context.close();
  rmSync(scratch, {recursive: true, force: true});
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
