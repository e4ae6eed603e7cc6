// What the page's browser tests share: the programs to compare with, and a
// session of Debian's chromium (driven by playwright-core) on the page
// opened from disk, with the ways a person types, pastes, opens and saves.
//
// Environment (run.mjs sets it): CHANTAB_PAGE (the page), CHANTAB_PROBE_PAGE
// (the same with the test's probe, probe.js beside this file),
// CHANTAB_LINUX_PROGRAM, CHANTAB_INSPECT_LINUX_PROGRAM, CHANTAB_SOURCE_DIR,
// CHANTAB_SCREENSHOT (where docs/web-page.md's screenshot goes, if anywhere) and
// CHANTAB_PAGE_SIGNS (where a picture of the control bytes' signs goes).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

for (const name of ['CHANTAB_PAGE', 'CHANTAB_PROBE_PAGE', 'CHANTAB_LINUX_PROGRAM', 'CHANTAB_INSPECT_LINUX_PROGRAM',
  'CHANTAB_SOURCE_DIR']) {
  assert.ok(process.env[name], `${name} is not set: run the tests through tests/web/page/run.mjs`);
}
export const paths = {
  page: resolve(process.env.CHANTAB_PAGE),
  probePage: resolve(process.env.CHANTAB_PROBE_PAGE),
  chantab: resolve(process.env.CHANTAB_LINUX_PROGRAM),
  inspect: resolve(process.env.CHANTAB_INSPECT_LINUX_PROGRAM),
  source: resolve(process.env.CHANTAB_SOURCE_DIR),
  screenshot: process.env.CHANTAB_SCREENSHOT ? resolve(process.env.CHANTAB_SCREENSHOT) : null,
};
export const browserPath = '/usr/bin/chromium';
const sourceRequire = createRequire(join(paths.source, 'package.json'));
const playwright = sourceRequire('playwright-core');
export const axeSource = () => readFileSync(sourceRequire.resolve('axe-core/axe.min.js'), 'utf8');

export const utf8 = (s) => Buffer.from(s, 'utf8');
export const example = readFileSync(join(paths.source, 'examples', 'lineup.txt'));
export const sameBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
export const showBytes = (b) => JSON.stringify(Buffer.from(b).toString('latin1'));
export const fileUrl = (path) => pathToFileURL(resolve(path)).href;

// A folder of this process's own, gone when it ends.
export const scratch = mkdtempSync(join(tmpdir(), 'chantab-page-'));
process.on('exit', () => rmSync(scratch, {recursive: true, force: true}));
let runs = 0;
export const scratchPath = (name) => join(scratch, `${++runs}-${name}`);

// One run of a Linux program in a fresh folder holding `files`: its status,
// its output and the files in the folder after it.
export function native(program, args, files = {}) {
  const dir = scratchPath('run');
  mkdirSync(dir);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
  const r = spawnSync(program, args, {cwd: dir, env: {...process.env, NO_COLOR: '1'}, maxBuffer: 1 << 28});
  if (r.error) throw r.error;
  const out = {};
  for (const name of readdirSync(dir)) out[name] = readFileSync(join(dir, name));
  return {status: r.status, stdout: r.stdout, stderr: r.stderr, files: out};
}
export const chantab = (args, files) => native(paths.chantab, args, files);
export const inspect = (args, files) => native(paths.inspect, args, files);
// check's problems of `bytes` as the page lists them ("LINE:COLUMN: ...").
export function checkProblems(bytes, options = []) {
  return inspect(['check', ...options, 'd.txt'], {'d.txt': bytes}).stdout.toString().split('\n')
      .filter((l) => /^d\.txt:\d+:\d+: (error|warning): /.test(l)).map((l) => l.slice('d.txt:'.length));
}

// A line-up as long as asked, of the kind people keep: comments, the name,
// frequencies 8 MHz apart (1 MHz after the first 5,000, to stay below
// chantab's largest), a symbol rate and constellation on every seventh line,
// some in hexadecimal. No line has a problem; about 23 bytes a line.
export function lineup(lines) {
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

// ---- Times ------------------------------------------------------------------
// From each edit of the probe's log to the first results of `type` drawn for
// its text or a later one, in ms.
export function delays(log, type) {
  const shown = log.filter((e) => e.type === type);
  return log.filter((e) => e.type === 'edit').map((edit) => {
    const first = shown.find((e) => e.version >= edit.version && e.at >= edit.at);
    return first ? first.at - edit.at : null;
  }).filter((d) => d !== null);
}
const quantile = (list, q) => [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(q * list.length))];
export const spread = (list) => (list.length === 0 ? 'nothing measured' :
  `median ${quantile(list, 0.5).toFixed(1)} ms, 95% ${quantile(list, 0.95).toFixed(1)} ms, ` +
  `max ${quantile(list, 1).toFixed(1)} ms (${list.length} keys)`);

// The longest tasks of the page's main thread from now on (at least 50 ms:
// what the browser reports), and how late a timer ran at worst, which also
// sees shorter ones.
export const watchTasks = (p) => p.evaluate(() => {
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
export const tasksSeen = (p) => p.evaluate(() => {
  window.taskWatch.stop = true;
  return {longest: window.taskWatch.longest, late: window.taskWatch.late};
});
export const taskWords = (t) => `longest task ${t.longest ? `${t.longest.toFixed(0)} ms` : 'under 50 ms (none reported)'}, ` +
    `a 10 ms timer at worst ${t.late.toFixed(0)} ms late`;

// ---- The browser ----------------------------------------------------------------
// A browser of its own (a fresh profile) with the probe's page open in
// `session.page`. Each test starts from the example with nothing kept
// (fresh()); afterwards, check() says whether the page made a request to
// the network or had a script error meanwhile.
export async function browserSession() {
  const userData = scratchPath('profile');
  const context = await playwright.chromium.launchPersistentContext(userData, {
    executablePath: browserPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    acceptDownloads: true,
    viewport: {width: 1280, height: 900},
  });
  const requests = [];
  const pageErrors = [];
  context.on('request', (r) => {
    if (!/^(file|data|blob):/.test(r.url())) requests.push(r.url());
  });
  const s = {
    context,
    userData,
    page: context.pages()[0] || await context.newPage(),
    // A beforeunload dialog is dismissed (the person stays) while this is set.
    stayOnLeave: false,
  };

  // A tab on `path` (the probe's page unless told), ready once its first
  // results are drawn.
  s.openPage = async (p, path = paths.probePage) => {
    p.on('pageerror', (e) => pageErrors.push(String(e)));
    // File choosers are caught from the start: caught only while a test
    // waits for one, a chooser opened before the catching began stays open
    // in the headless browser and the next is refused.
    p.on('filechooser', () => {});
    p.on('dialog', (d) => (d.type() === 'beforeunload' && s.stayOnLeave ? undefined : d.accept()));
    await p.goto(fileUrl(path));
    if (path !== paths.page) await p.waitForSelector('body[data-ready]', {timeout: 20000});
    return p;
  };
  s.newTab = async (path) => s.openPage(await context.newPage(), path);
  s.reload = async (p = s.page) => {
    await p.reload();
    await p.waitForSelector('body[data-ready]', {timeout: 20000});
  };
  // Until the results shown are those of the text, and the text is kept
  // (the programs run in a worker: results come after the keys).
  s.settle = (p = s.page, timeout = 30000) => p.waitForFunction(() => window.chantabPage.settled(), null, {timeout});
  s.text = (p = s.page) => p.evaluate(() => window.chantabPage.text());
  // The example, with nothing kept in this browser.
  s.fresh = async () => {
    await s.settle();
    await s.page.evaluate(() => localStorage.clear());
    await s.reload();
    assert.ok(sameBytes(utf8(await s.text()), example), 'the page starts from the example');
  };

  s.replaceText = async (typed) => {
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+a');
    await s.page.keyboard.press('Delete');
    await s.page.keyboard.type(typed);
    await s.settle();
  };
  // The text put in place of the editor's by one paste, where typing it
  // would only cost time (a key takes the browser about 8 ms: the example,
  // 9 s).
  s.pasteText = async (pasted) => {
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+a');
    await s.page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
    }, pasted);
    await s.page.waitForFunction((t) => window.chantabPage.text() === t, pasted);
    await s.settle();
  };
  s.downloadBy = async (action, p = s.page) => {
    const [download] = await Promise.all([p.waitForEvent('download'), action()]);
    const path = scratchPath('download');
    await download.saveAs(path);
    return {name: download.suggestedFilename(), bytes: readFileSync(path)};
  };
  s.openByKeyboard = async (path) => {
    const before = await s.page.evaluate(() => window.chantabPage.loads);
    const [chooser] = await Promise.all([s.page.waitForEvent('filechooser'), s.page.keyboard.press('Control+o')]);
    await chooser.setFiles(path);
    await s.page.waitForFunction((n) => window.chantabPage.loads > n, before);
    await s.settle();
  };
  s.problemLines = () => s.page.$$eval('#problems > li > button:first-child', (bs) => bs.map((b) => b.textContent));
  // explain's facts beside the lines on the screen, one a line.
  s.factsOf = () => s.page.$$eval('.cm-facts .cm-gutterElement', (ds) => ds.map((d) => d.textContent));
  s.notes = () => s.page.textContent('#notes');
  // The point at the middle of the first element `selector` finds, scrolled
  // to the middle of the screen; the mouse there as a person moves it, from
  // a little to the left.
  s.hover = async (selector) => {
    const at = await s.page.$eval(selector, (e) => {
      e.scrollIntoView({block: 'center'});
      const r = e.getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await s.page.mouse.move(at.x - 4, at.y);
    await s.page.mouse.move(at.x, at.y, {steps: 3});
  };

  // What the page did wrong since the last check: requests to the network,
  // script errors.
  s.check = () => {
    const found = {requests: requests.splice(0), pageErrors: pageErrors.splice(0)};
    assert.deepEqual(found, {requests: [], pageErrors: []}, 'the page makes no request to the network and has no script error');
  };
  s.close = () => context.close();
  await s.openPage(s.page);
  return s;
}

// The lowest contrast of any text shown against what it stands on (WCAG's
// formula; large text needs 3:1 instead of 4.5:1), and the worst ones.
export const contrasts = (page) => page.evaluate(() => {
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
export const unreachableScrolling = (page) => page.evaluate(() => [...document.querySelectorAll('body *')].filter((e) => {
  const style = getComputedStyle(e);
  const scrolls = (/(auto|scroll)/.test(style.overflowY) && e.scrollHeight > e.clientHeight + 1) ||
      (/(auto|scroll)/.test(style.overflowX) && e.scrollWidth > e.clientWidth + 1);
  return scrolls && e.getClientRects().length > 0 && e.tabIndex < 0 &&
      !e.querySelector('a[href], button, textarea, [tabindex="0"], [contenteditable="true"]');
}).map((e) => e.id || e.className));

// Why the focused element's focus cannot be seen, or null when it can: it
// shows no outline (a plan's channel: no wide stroke), or the outline
// reaches past a box that clips what is drawn outside it (overflow,
// paint containment, content-visibility). The editor marks its focus in its
// next update, so a second is given for it to show.
export async function focusHidden(page) {
  let why = null;
  for (let tries = 0; tries < 20; tries++) {
    why = await focusHiddenNow(page);
    if (!why) return null;
    await page.waitForTimeout(50);
  }
  return why;
}
const focusHiddenNow = (page) => page.evaluate(() => {
  const active = document.activeElement;
  if (active === document.body) return null;  // Tab past the last stop: the browser's own
  const e = active.closest('.cm-editor') || active;
  const style = getComputedStyle(e);
  const what = `${e.tagName.toLowerCase()}#${e.id}.${e.className.baseVal ?? e.className} "${e.textContent.trim().slice(0, 20)}"`;
  if (e instanceof SVGElement) return parseFloat(style.strokeWidth) >= 3 ? null : `${what}: stroke ${style.strokeWidth}`;
  const width = parseFloat(style.outlineWidth);
  if (style.outlineStyle === 'none' || !(width > 0)) return `${what}: no outline`;
  const reach = width + parseFloat(style.outlineOffset);
  const box = e.getBoundingClientRect();
  const outer = {left: box.left - reach, top: box.top - reach, right: box.right + reach, bottom: box.bottom + reach};
  for (let up = e.parentElement; up && up !== document.body; up = up.parentElement) {
    const s = getComputedStyle(up);
    const clips = s.overflowX !== 'visible' || s.overflowY !== 'visible' || /paint|strict|content/.test(s.contain) ||
        s.contentVisibility === 'auto';
    if (!clips) continue;
    const r = up.getBoundingClientRect();
    if (outer.left < r.left - 0.5 || outer.top < r.top - 0.5 || outer.right > r.right + 0.5 || outer.bottom > r.bottom + 0.5) {
      return `${what}: its outline reaches past ${up.tagName.toLowerCase()}.${up.className}, which clips it`;
    }
  }
  return null;
});
