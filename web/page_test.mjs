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
  p.on('dialog', (d) => (d.type() === 'beforeunload' && stayOnLeave ? undefined : d.accept()));
  await p.goto(fileUrl(pagePath));
  await p.waitForSelector('body[data-ready]', {timeout: 20000});
}
let stayOnLeave = false;
async function reload() {
  await page.reload();
  await page.waitForSelector('body[data-ready]', {timeout: 20000});
}

const text = () => page.$eval('#source', (t) => t.value);
const revision = () => page.evaluate(() => window.chantabPage.revision);
async function waitRevision(after) {
  await page.waitForFunction((r) => window.chantabPage.revision > r, after);
}
// Until the results shown are those of the text (on a slow machine the page
// may wait for typing to pause).
async function settle() {
  await page.waitForFunction(() => window.chantabPage.settled());
}
async function replaceText(typed) {
  await page.focus('#source');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Delete');
  await page.keyboard.type(typed);
  await settle();
}
async function downloadBy(action) {
  const [download] = await Promise.all([page.waitForEvent('download'), action()]);
  const path = join(scratch, `download${++runs}`);
  await download.saveAs(path);
  return {name: download.suggestedFilename(), bytes: readFileSync(path)};
}
async function openByKeyboard(path) {
  const before = await revision();
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Control+o')]);
  await chooser.setFiles(path);
  await waitRevision(before);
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
  return scrolls && e.getClientRects().length > 0 && e.tabIndex < 0 && !e.querySelector('a[href], button, textarea, [tabindex="0"]');
}).map((e) => e.id || e.className));
const problemLines = () => page.$$eval('#problems button', (bs) => bs.map((b) => b.textContent));
const factsOf = () => page.$$eval('#facts > div', (ds) => ds.map((d) => d.textContent));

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
      `reloads ${shown(reloads)} (budget 300 ms)`);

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
  await page.waitForFunction((t) => document.getElementById('source').value === t, typed);
  {
    const bytes = utf8(typed);
    const ref = native(inspectPath, ['check', 'typed.txt'], {'typed.txt': bytes});
    const want = ref.stdout.toString().split('\n').filter((l) => l.startsWith('typed.txt:') && /: (error|warning): /.test(l))
        .map((l) => l.slice('typed.txt:'.length));
    const got = await problemLines();
    check('the problems listed are check\'s, each at its line and column', JSON.stringify(got) === JSON.stringify(want),
        `page: ${JSON.stringify(got)}\ncheck: ${JSON.stringify(want)}`);
    const gutter = await page.$$eval('#gutter > div', (ds) => ds.map((d) => d.className));
    check('the error is marked on line 5 and the warning on line 3, nothing else',
        gutter[4] === 'error' && gutter[2] === 'warning' && gutter.filter((c) => c).length === 2, JSON.stringify(gutter));
    const mark = await page.$eval('#backdrop > div:nth-child(5) mark',
        (m) => `${m.className}|${m.previousSibling ? m.previousSibling.textContent : ''}|${m.textContent}`);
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
    await page.evaluate(() => {
      window.keyTimes = [];
      const source = document.getElementById('source');
      source.addEventListener('keydown', () => { window.keyStart = performance.now(); }, true);
      new MutationObserver(() => window.keyTimes.push(performance.now() - window.keyStart))
          .observe(document.body, {attributes: true, attributeFilter: ['data-revision']});
    });
    await replaceText(example.toString('utf8').split('\n').slice(0, 20).join('\n'));
    await page.evaluate(() => {
      window.keyTimes = [];
      window.chantabPage.timings.updates = [];
    });
    const rest = example.toString('utf8').split('\n').slice(20).join('\n').replace(/^/, '\n');
    await page.keyboard.type(rest);
    await settle();
    const spread = (list) => {
      const times = [...list].sort((a, b) => a - b);
      const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);
      return `median ${at(0.5)} ms, 90% ${at(0.9)} ms, max ${at(1)} ms`;
    };
    const keys = await page.evaluate(() => window.keyTimes);
    const updates = await page.evaluate(() => window.chantabPage.timings.updates);
    console.log(`     on the example, ${rest.length} keys typed: from a key to its results shown ` +
        `(${keys.length} keys shown at once) ${spread(keys)}; each update (module and drawing, ` +
        `${updates.length} updates) ${spread(updates)} (budget 50 ms)`);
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
    const table = native(chantabPath, ['lineup.txt'], {'lineup.txt': example}).files['Tavro.dat'];
    const dvbv5 = native(inspectPath, ['export', '--format', 'dvbv5', 'Tavro.dat'], {'Tavro.dat': table}).stdout.toString();
    check('export to DVBv5 shows export\'s text', (await page.textContent('#output-text')) === dvbv5);
    const file = await downloadBy(() => page.click('#output-save'));
    check('and downloads it', sameBytes(file.bytes, utf8(dvbv5)), file.name);
    await page.keyboard.press('Escape');
    await page.click('#export-channel');
    const channel = native(inspectPath, ['export', '--format', 'channel', 'Tavro.dat'], {'Tavro.dat': table}).stdout.toString();
    check('export to the one-line format shows export\'s text', (await page.textContent('#output-text')) === channel);
    await page.keyboard.press('Escape');

    // The example with a line removed, compared with the example's table.
    const lines = example.toString('utf8').split('\n');
    const edited = lines.filter((l) => !l.startsWith('314000')).join('\n');
    await replaceText(edited);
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
    await replaceText(example.toString('utf8'));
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
    check('a second tab starts from the kept text', (await second.$eval('#source', (t) => t.value)) === 'NAME = Two Tabs\n113000\n');
    await page.keyboard.type('121000\n');
    await second.waitForFunction(() => document.getElementById('source').value.includes('121000'));
    const told = await second.textContent('#notes');
    check('a tab with nothing unkept takes another tab\'s later text and says so', /Another tab/.test(told), told);
    await second.focus('#source');
    await second.keyboard.press('Control+End');
    await second.keyboard.type('130000\n');
    await page.waitForFunction(() => document.getElementById('source').value.includes('130000'));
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
      await page.focus('#source');
      await page.keyboard.press('Control+End');
      await page.keyboard.type(`${mine}\n`);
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
        sameBytes(utf8(await copy.$eval('#source', (t) => t.value)), example));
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

    // Control bytes: a box with the byte over each sign, at its place.
    await replaceText('NAME = Signs\u241a\n113000\u2400\u241f\u2421\n');
    const signs = await page.evaluate(() => {
      const backdrop = document.querySelectorAll('#backdrop > div');
      return [...document.querySelectorAll('#signs .sign')].map((sign) => {
        const line = [...sign.parentElement.parentElement.children].indexOf(sign.parentElement);
        const before = [...sign.parentElement.childNodes].slice(0, [...sign.parentElement.childNodes].indexOf(sign))
            .map((n) => n.textContent).join('').length;
        // The same character in the backdrop, which holds the editor's text.
        const walker = document.createTreeWalker(backdrop[line], NodeFilter.SHOW_TEXT);
        let node = walker.nextNode();
        let at = before;
        while (node && at >= node.length) {
          at -= node.length;
          node = walker.nextNode();
        }
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        const want = range.getBoundingClientRect();
        const got = sign.getBoundingClientRect();
        const after = getComputedStyle(sign, '::after');
        return {byte: sign.dataset.byte, dx: Math.abs(got.left - want.left), dw: Math.abs(got.width - want.width),
          width: got.width, content: after.content, background: after.backgroundColor};
      });
    });
    check('each control byte shows as a box with its byte over its sign, at the sign\'s place',
        JSON.stringify(signs.map((x) => x.byte)) === '["1A","00","1F","7F"]' &&
        signs.every((x) => x.dx < 0.5 && x.dw < 0.5 && x.width > 4 && x.content !== 'none' && x.background === 'rgb(61, 70, 80)'),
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
    const greyed = await page.$$eval('#facts .not-reached, #facts .outside', (ds) => ds.length);
    const seen = await contrasts();
    check(`every text has enough contrast, greyed facts too (${greyed} shown; lowest ${seen.lowest.toFixed(2)}:1 of ${seen.count})`,
        greyed > 0 && seen.failing.length === 0, JSON.stringify(seen.failing.slice(0, 5)));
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
    const want = ['open', 'save', 'table', 'export-dvbv5', 'export-channel', 'compare', 'help-link', 'source', 'button:3:9: warning'];
    check('Tab moves through the commands, then the editor, then the problems',
        JSON.stringify(round.filter((id) => want.includes(id))) === JSON.stringify(want), JSON.stringify(order));
    while ((await page.evaluate(() => document.activeElement.id)) !== 'source') await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    check('the focused control shows its focus', outline !== 'none', outline);
    await page.keyboard.press('Enter');
    const where = await page.evaluate(() => {
      const t = document.getElementById('source');
      return [document.activeElement.id, t.value.slice(t.selectionStart, t.selectionEnd)];
    });
    check('Enter on a problem puts the cursor on its token in the editor',
        where[0] === 'source' && where[1].length > 0 && '17'.startsWith(where[1]), JSON.stringify(where));
    const here = await page.textContent('#here');
    check('the line under the cursor is described in words', /^Line 3, column \d+ · Record: .* · warning: /.test(here), here);
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('F8');
    const line = await page.evaluate(() => {
      const t = document.getElementById('source');
      return t.value.slice(0, t.selectionStart).split('\n').length;
    });
    check('F8 goes to the next problem', line === 3, line);
  }

  // ---- A narrow window -----------------------------------------------------
  {
    await page.setViewportSize({width: 380, height: 800});
    const layout = await page.evaluate(() => ({
      facts: getComputedStyle(document.querySelector('.facts')).display,
      width: document.documentElement.scrollWidth,
    }));
    check('on a narrow window nothing sticks out and the cursor\'s line takes the facts\' place',
        layout.facts === 'none' && layout.width <= 380, JSON.stringify(layout));
    await page.setViewportSize({width: 390, height: 800});
    await replaceText(example.toString('utf8'));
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

  // ---- The screenshot for README -----------------------------------------
  if (screenshotPath) {
    await replaceText(example.toString('utf8').replace('121000                  ; S3 sports', '121000, 65              ; S3 sports'));
    await page.evaluate(() => document.getElementById('notes').replaceChildren());
    await page.setViewportSize({width: 1280, height: 1100});
    await page.focus('#source');
    await page.keyboard.press('Control+Home');
    await page.$eval('#source', (t) => {
      t.scrollTop = 0;
      t.dispatchEvent(new Event('scroll'));
    });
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
