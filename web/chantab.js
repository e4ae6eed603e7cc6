// The page: moves bytes between the editor, the files and the programs
// (chantab and chantab-inspect compiled to WebAssembly, run in a worker),
// and draws what they say. Every judgement about a description is the
// programs'.
import {ChangeSet, EditorSelection, EditorState, Text} from '@codemirror/state';
import {
  EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers,
} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap, insertNewline} from '@codemirror/commands';
import {highlightSelectionMatches, search, searchKeymap} from '@codemirror/search';
import {forEachDiagnostic, lintGutter, lintKeymap, nextDiagnostic, previousDiagnostic, setDiagnostics} from '@codemirror/lint';
import {bytesOfLines, codingFor, editorText, latin1String, refusedIn, textOf} from './bytes.js';
import {draftLimit, explainLimit, listLimit} from './limits.js';
import {explainedField, factsGutter, hexOf, lineAt, numberHover, setLines, signs} from './editor.js';

const $ = (id) => document.getElementById(id);
const el = (tag, cls, text) => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};
const plural = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

// Above this size a description opens read-only and is not analysed as it
// changes: the editor, its copy in the worker and the programs' reading of
// it would take more memory than a tab should.
const readOnlyAbove = 16 * 1024 * 1024;

// Each copy of the page keeps its own draft, by its address: copies opened
// from disk differ only there.
const storageKey = `chantab-page.draft:${location.href.replace(/[?#].*$/, '')}`;
const placeKey = `${storageKey}:place`;  // the cursor and the scroll, kept apart from the text
const sharedKey = 'chantab-page.draft';  // where earlier pages kept one draft for all copies

// For the browser test: how soon the page was ready, what it drew when, and
// whether the results shown are those of the text.
const timings = {ready: null, editor: null, results: null, log: []};
const page = {timings, loads: 0};
window.chantabPage = page;

// ---- The worker ----------------------------------------------------------
// Started by the page's head as soon as the module's bytes were read, with
// its first messages held there until this script takes them.
const worker = window.chantabWorker;
let nextId = 0;
const replies = new Map();
function request(type, message = {}, transfer = []) {
  const id = ++nextId;
  return new Promise((resolve) => {
    replies.set(id, resolve);
    worker.postMessage({...message, type, id}, transfer);
  });
}
let ready = false;
let canFormat = false;

// ---- The document ----------------------------------------------------------
const doc = {
  name: 'lineup.txt',
  coding: {latin1: false, crlf: false},
  size: 0,  // bytes, as the worker last counted them
  dirty: false,
  readOnly: false,
};
// Each change of the text is a version; the worker's results name the
// version they are of, and are mapped through the changes made since.
let version = 0;
let loadedVersion = 0;
let changes = [];  // [{version, changes}], the latest edits
let lastKey = null;

function changesSince(since) {
  let composed = null;
  for (const step of changes) {
    if (step.version > since) composed = composed ? composed.compose(step.changes) : step.changes;
  }
  return composed;
}
const mapper = (since) => {
  const composed = changesSince(since);
  return composed ? (pos, assoc = -1) => composed.mapPos(pos, assoc) : (pos) => pos;
};

const explained = explainedField(() => doc.coding);

// Text that the file's coding cannot hold is refused, with a message.
const latin1Only = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !doc.coding.latin1) return tr;
  let refused = null;
  tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
    refused = refused || refusedIn(inserted.toString(), doc.coding);
  });
  if (!refused) return tr;
  queueMicrotask(() => refuse(refused));
  return [];
});

const watch = EditorView.updateListener.of((update) => {
  if (update.docChanged) edited(update);
  if (update.docChanged || update.selectionSet) drawHere();
  if (update.viewportChanged || update.docChanged) askForShownLines();
  if (update.selectionSet || update.geometryChanged) keepPlace();
});

function extensions(readOnly) {
  return [
    lineNumbers(),
    highlightActiveLineGutter(),
    lintGutter(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    highlightSpecialChars(),
    highlightSelectionMatches(),
    search({top: true}),
    signs,
    explained,
    factsGutter(explained),
    numberHover(explained, () => doc.coding),
    latin1Only,
    watch,
    EditorState.readOnly.of(readOnly),
    EditorView.contentAttributes.of({'id': 'source', 'tabindex': '0', 'aria-label': 'Description file', 'aria-describedby': 'here'}),
    keymap.of([
      // A line break is only that: no indentation copied from the line above.
      {key: 'Enter', run: insertNewline},
      {key: 'F8', run: nextDiagnostic, shift: previousDiagnostic, preventDefault: true},
      ...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap,
    ]),
  ];
}

const view = new EditorView({parent: $('editor')});
view.contentDOM.addEventListener('keydown', (e) => { lastKey = e.timeStamp; }, true);

// A new text in the editor, with an empty history: undo right after opening
// has nothing to take back.
// `opened`: the worker made the text from a file's bytes and keeps it.
function load(text, coding, name, dirty, place, opened = false) {
  doc.coding = coding;
  doc.name = name;
  doc.dirty = dirty;
  doc.readOnly = text.length > readOnlyAbove;
  version++;
  loadedVersion = version;
  page.loads++;
  changes = [];
  const anchor = place ? Math.min(place.anchor, text.length) : 0;
  const head = place ? Math.min(place.head, text.length) : 0;
  view.setState(EditorState.create({
    doc: text, selection: EditorSelection.single(anchor, head), extensions: extensions(doc.readOnly),
  }));
  if (place && place.top) {
    view.dispatch({effects: EditorView.scrollIntoView(Math.min(place.top, view.state.doc.length), {y: 'start'})});
  }
  worker.postMessage({type: 'load', text: opened ? undefined : text, coding, version, live: !doc.readOnly});
  results = {checked: null, compiled: null, plot: undefined, channels: [], channelsSince: 0, linesVersion: -1, drawn: -1};
  drawDocState();
  drawStatus();
  dismiss('size');
  if (doc.readOnly) {
    note(`${shown(name)} is ${megabytes(text.length)}: above ${megabytes(readOnlyAbove)} the page shows a ` +
        'description read-only and does not check it as it changes. Download Tavro.dat and the other commands ' +
        'still run the programs on it.', true, undefined, 'size');
  } else if (text.length > explainLimit) {
    note(`${shown(name)} is ${megabytes(text.length)}: above ${megabytes(explainLimit)} the page checks a ` +
        'description as it changes but shows no explain facts beside its lines.', false, undefined, 'size');
  }
  askForShownLines();
  timings.log.push({type: 'load', version, at: performance.now()});
  keepSoon();
}

const megabytes = (n) => `${(n / 1048576).toFixed(1)} MB`;

function edited(update) {
  version++;
  changes.push({version, changes: update.changes});
  const at = lastKey !== null && performance.now() - lastKey < 1000 ? lastKey : performance.now();
  lastKey = null;
  timings.log.push({type: 'edit', version, at});
  worker.postMessage({type: 'edit', version, changes: update.changes.toJSON()});
  unkept = true;
  if (!doc.dirty) {
    doc.dirty = true;
    drawDocState();  // the size follows with the worker's count
  }
  keepSoon();
}

function refuse(ch) {
  note(`This file is not UTF-8, so each character is one byte (Latin-1): "${ch}" ` +
      `(U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) is not one byte and was not typed.`, true);
}

// The lines on the screen, for which the worker sends explain's facts.
let askedLines = null;
function askForShownLines() {
  if (askedLines !== null) return;
  askedLines = requestAnimationFrame(() => {
    askedLines = null;
    const {from, to} = view.viewport;
    const first = view.state.doc.lineAt(from).number;
    const last = view.state.doc.lineAt(to).number;
    worker.postMessage({type: 'shown', from: Math.max(1, first - 20), to: last + 20});
  });
}

// The channel plan check holds frequencies to where the file names none;
// the choice stays in this browser.
const planKey = 'chantab-page.plan';
function choosePlans(plans) {
  const select = $('plan-name');
  for (const plan of plans) {
    const option = el('option', '', `${plan.name}: ${plan.title}`);
    option.value = plan.name;
    select.append(option);
  }
  $('plan-choice').hidden = plans.length === 0;
  let chosen = '';
  try {
    chosen = localStorage.getItem(planKey) || '';
  } catch (e) {
    // none chosen
  }
  if (plans.some((plan) => plan.name === chosen)) {
    select.value = chosen;
    setPlan(chosen);
  }
}

// Another plan is another analysis of the same text: a version with no
// change, kept if the text was.
function setPlan(name) {
  const kept = keptFor === version;
  version++;
  changes.push({version, changes: ChangeSet.empty(view.state.doc.length)});
  if (kept) keptFor = version;
  worker.postMessage({type: 'plan', plan: name || null, version});
}

$('plan-name').addEventListener('change', (e) => {
  try {
    localStorage.setItem(planKey, e.target.value);
  } catch (error) {
    // kept for this visit only
  }
  setPlan(e.target.value);
});

// ---- The worker's results ----------------------------------------------------
let results = {checked: null, compiled: null, plot: undefined, channels: [], channelsSince: 0, linesVersion: -1, drawn: -1};

// A file's text, as the worker sends it piece by piece.
const pieces = new Map();
function onMessage(m) {
  if (m.type === 'piece') {
    const lines = m.text.split('\n');
    const sofar = pieces.get(m.id);
    pieces.set(m.id, sofar ? sofar.append(Text.of(['', ...lines])) : Text.of(lines));
    return;
  }
  if (m.type === 'reply') {
    if (pieces.has(m.id)) {
      m.text = pieces.get(m.id);
      pieces.delete(m.id);
    }
    const resolve = replies.get(m.id);
    replies.delete(m.id);
    if (resolve) resolve(m);
    return;
  }
  if (m.type === 'ready') {
    ready = true;
    canFormat = m.format;
    choosePlans(m.plans);
    timings.ready = performance.now();
    // The worker's steps, on this page's clock.
    timings.worker = Object.fromEntries(Object.entries(m.stages).map(([k, at]) => [k, at - performance.timeOrigin]));
    drawCommands();
    return;
  }
  if (m.type === 'failed') {
    $('status').textContent = `The compiler did not load: ${m.error}`;
    return;
  }
  if (m.version < loadedVersion) return;  // of a text opened before this one
  if (m.type === 'problems') {
    drawChecked(m);
  } else if (m.type === 'checked') {
    // Results and the places drawn from them are mapped from their version
    // through the changes since: the last few hundred are enough.
    if (changes.length > 500) changes = changes.slice(-400);
    doc.size = m.size;
    drawDocState();
    drawChecked(m);
  } else if (m.type === 'compiled') {
    results.compiled = m;
    drawStatus();
  } else if (m.type === 'lines') {
    drawLines(m);
  } else if (m.type === 'plot') {
    drawPlan(m);
    results.drawn = m.version;
    timings.log.push({type: 'all', version: m.version, at: performance.now(), memory: m.memory});
    if (timings.results === null) {
      timings.results = performance.now();
      document.body.dataset.ready = 'true';
    }
  }
}

// check's problems as the editor's lint marks, with their quick fixes and
// related places, and in the list below the editor. Where there are too
// many for the page, the worker sends those of the lines on the screen (and
// more as it scrolls) and the first of the file, for the list.
function drawChecked(m) {
  const map = mapper(m.version);
  const at = (p) => ({from: map(p.from, 1), to: Math.max(map(p.from, 1), map(p.to, -1))});
  const placed = (list) => list.map((d) => ({
    ...d, ...at(d),
    fix: d.fix && {title: d.fix.title, edits: d.fix.edits.map((e) => ({...e, ...at(e)}))},
    related: d.related && d.related.map((r) => ({...r, ...at(r)})),
  }));
  const problems = placed(m.diagnostics);
  const atVersion = version;
  if (m.type === 'problems') {
    if (!results.checked || results.checked.version !== m.version) return;
    results.checked = {...results.checked, problems, atVersion};
  } else if (!m.near) {
    results.checked = {...m, problems, head: m.complete ? problems.slice(0, listLimit) : placed(m.head), atVersion};
  }
  const marked = m.near || m.complete ? problems : unique(problems.concat(results.checked.head));
  view.dispatch(setDiagnostics(view.state, marked.map((p) => ({
    from: p.from,
    to: p.to,
    severity: p.severity,
    message: p.text,
    source: p.code ? `check: ${p.code}` : 'check',
    renderMessage: p.related ? () => relatedList(p, () => ({problem: p, since: atVersion})) : undefined,
    actions: p.fix ? [{name: p.fix.title, apply: () => applyFix(p.fix, atVersion)}] : [],
  }))));
  if (m.type === 'problems') return;
  timings.log.push({type: 'checked', version: m.version, at: performance.now(), took: m.took, near: !!m.near});
  if (m.near) return;  // the lines on the screen; all of them follow
  timings.log.push({type: 'checked-all', version: m.version, at: performance.now()});
  drawProblems();
  drawStatus();
  drawHere();
}

// Each problem once, in the order of the text.
function unique(problems) {
  const seen = new Set();
  return problems.filter((p) => {
    const key = `${p.line}:${p.column}:${p.code}:${p.text}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  }).sort((a, b) => a.from - b.from);
}

function applyFix(fix, since) {
  const map = mapper(since);
  view.dispatch({
    changes: fix.edits.map((e) => ({from: map(e.from, 1), to: Math.max(map(e.from, 1), map(e.to, -1)), insert: editorText(e.text, doc.coding)})),
    userEvent: 'input.fix',
  });
  view.focus();
}

function goTo(place, since) {
  const map = mapper(since);
  const from = map(place.from, 1);
  view.dispatch({selection: EditorSelection.single(from, Math.max(from, map(place.to, -1))), scrollIntoView: true});
  view.focus();
}

// A problem's message and the places it relates to, each a link there;
// `place` gives the problem and the version its places are of, when asked.
function relatedList(p, place) {
  const box = el('div', 'problem-message');
  box.append(el('div', '', p.text));
  const list = el('ul', 'related');
  p.related.forEach((r, j) => {
    const item = el('li');
    const link = el('button', 'link', `line ${r.line}: ${r.text}`);
    link.type = 'button';
    link.addEventListener('click', () => {
      const {problem, since} = place();
      goTo(problem.related[j], since);
    });
    item.append(link);
    list.append(item);
  });
  box.append(list);
  return box;
}

// explain's facts of the lines on the screen, beside them and in their
// numbers' colours.
function drawLines(m) {
  const map = mapper(m.version);
  const lines = m.lines.map((line) => ({...line, from: map(line.from, -1)}));
  const replace = results.linesVersion !== m.version;
  results.linesVersion = m.version;
  const from = lines.length ? lines[0].from : 0;
  const to = lines.length ? lines[lines.length - 1].from : -1;
  view.dispatch({effects: setLines.of({lines, replace, from, to})});
  timings.log.push({type: 'lines', version: m.version, at: performance.now()});
  drawHere();
}

let listed = '';
function drawProblems() {
  const {head, errors, warnings} = results.checked;
  // Typing in a line seldom changes the list: it is drawn again only then.
  const said = head.map((p) => `${p.line}:${p.column}:${p.text}`).join('\n') + errors + warnings;
  if (said === listed) return;
  listed = said;
  const items = document.createDocumentFragment();
  // The list may stay while later results come: each item takes its
  // problem's place from the latest.
  const latest = (k) => ({problem: results.checked.head[k], since: results.checked.atVersion});
  head.forEach((p, k) => {
    const li = el('li', p.severity);
    const button = el('button', '', `${p.line}:${p.column}: ${p.severity}: ${p.text}`);
    button.type = 'button';
    button.addEventListener('click', () => goTo(latest(k).problem, latest(k).since));
    li.append(button);
    if (p.fix) {
      const fix = el('button', 'fix', `Fix: ${p.fix.title}`);
      fix.type = 'button';
      fix.addEventListener('click', () => applyFix(latest(k).problem.fix, latest(k).since));
      li.append(fix);
    }
    if (p.related) li.append(relatedList(p, () => latest(k)).lastChild);
    items.append(li);
  });
  $('problems').replaceChildren(items);
  const total = errors + warnings;
  $('problems-summary').textContent = (total === 0 ? 'check finds no problem.' :
      `check finds ${plural(errors, 'error')} and ${plural(warnings, 'warning')}.`) +
      (total <= head.length ? '' : results.checked.complete ?
        ` The first ${head.length} are listed; F8 in the editor goes through all.` :
        ` The first ${head.length} are listed; the editor marks those of the lines it shows.`);
}

// What chantab does with these bytes, as the module says: its status, its
// message, the Tavro.dat it leaves.
function drawStatus() {
  const box = $('status');
  const c = results.compiled;
  const k = results.checked;
  if (doc.readOnly) {
    box.className = 'status';
    box.textContent = 'Not checked as it changes: the description is too large (see the note above).';
    drawCommands();
    return;
  }
  if (!c || !k) {
    box.className = 'status';
    box.textContent = ready ? 'Reading the description…' : 'Loading the compiler…';
    drawCommands();
    return;
  }
  box.replaceChildren();
  const said = c.message.replace(/\r?\n$/, '');
  const plan = k.plan ? ` check holds its frequencies to the channel plan ${k.plan}.` : '';
  if (c.status === 0) {
    box.className = 'status ok';
    box.append(el('p', '', `chantab compiles this description: table ${k.shownName}, ` +
        `${plural(k.records, 'record')}, Tavro.dat of ${plural(c.tableSize, 'byte')}.${plan}`));
  } else {
    box.className = 'status stop';
    box.append(el('p', '', `chantab stops${k.stopLine ? ` at line ${k.stopLine}` : ''} with exit status ${c.status}` +
        (said ? `: ${said}` : '.')));
    box.append(el('p', '', c.tableSize !== null ?
        `It leaves a Tavro.dat that is not a complete table: the header and ${plural(k.records, 'record')} ` +
        `(${plural(c.tableSize, 'byte')}), those before the line it stops on. Download gives exactly those bytes.` :
        'It writes no Tavro.dat: one that is already in its folder stays untouched.'));
    if (plan) box.append(el('p', '', plan.trim()));
  }
  drawCommands();
}

function drawCommands() {
  const c = results.compiled;
  const big = doc.readOnly;
  $('table').disabled = !ready || (!big && (!c || c.tableSize === null));
  $('table').textContent = !c || c.status === 0 || c.tableSize === null ? 'Download Tavro.dat' : 'Download the partial Tavro.dat';
  $('export-dvbv5').disabled = $('export-channel').disabled = !ready || (!big && (!c || c.status !== 0));
  $('compare').disabled = !ready;
  $('format').hidden = !canFormat;
  $('format').disabled = !ready || doc.readOnly;
}

function drawDocState() {
  $('doc-name').textContent = doc.name;
  $('doc-state').textContent = doc.readOnly ? 'read-only' : doc.dirty ? 'edited, not saved' : 'saved';
  $('doc-state').classList.toggle('dirty', doc.dirty);
  $('doc-coding').textContent = `${doc.coding.latin1 ? 'bytes as Latin-1 (not UTF-8)' : 'UTF-8'} · ` +
      `${doc.coding.crlf ? 'CR LF' : 'LF'} · ${plural(doc.size, 'byte')}`;
}

// The plan: plot's picture of the table; each channel names its line and
// record, and a click puts the cursor on that line.
function drawPlan(m) {
  const figure = $('plan');
  // The channels' lines and places in this version: a plan that looks as
  // before may stand on other lines now (a line added above, the text
  // replaced by itself).
  results.channels = m.channels || [];
  results.channelsSince = m.version;
  if (m.plot === results.plot) {
    nameChannels(figure);
    return;
  }
  results.plot = m.plot;
  page.plot = m.plot || '';
  $('plan-here').textContent = '';
  if (!m.plot) {
    figure.replaceChildren(el('p', '', m.records > m.limit ?
        `No plan: the line-up has ${m.records} records, and the page draws the plan up to ${m.limit}.` :
        results.compiled && results.compiled.tableSize === null ? 'No plan: chantab writes no table.' :
        'No plan: no record has a frequency.'));
    reachScrolling();
    return;
  }
  // Parsed as XML, so nothing in it runs.
  const parsed = new DOMParser().parseFromString(m.plot, 'image/svg+xml').documentElement;
  parsed.setAttribute('role', 'img');
  const title = parsed.querySelector('title');
  parsed.setAttribute('aria-label', title ? title.textContent : 'Frequency plan');
  const svg = document.importNode(parsed, true);
  svg.querySelectorAll('rect.channel').forEach((rect, k) => {
    rect.append(document.createElementNS('http://www.w3.org/2000/svg', 'title'));
    rect.addEventListener('mouseenter', () => {
      const channel = results.channels[k];
      if (channel) $('plan-here').textContent = channelWords(channel);
    });
    rect.addEventListener('click', () => {
      const channel = results.channels[k];
      if (channel) goTo({from: channel.from, to: channel.from}, results.channelsSince);
    });
  });
  figure.replaceChildren(svg);
  nameChannels(figure);
  reachScrolling();
}

const channelWords = (channel) => `Line ${channel.line}: ${channel.facts}`;

// Each channel block's line and record, in its tooltip.
function nameChannels(figure) {
  figure.querySelectorAll('rect.channel').forEach((rect, k) => {
    const channel = results.channels[k];
    const tip = rect.querySelector('title');
    if (!channel || !tip) return;
    tip.textContent = channelWords(channel);
    rect.dataset.line = channel.line;
  });
}

// The cursor's line: its facts and its problems, in words.
function drawHere() {
  const state = view.state;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const parts = [`Line ${line.number}, column ${head - line.from + 1}`];
  const facts = lineAt(state, explained, line.from);
  if (facts) parts.push(facts.channel ? `${facts.facts} (channel ${facts.channel})` : facts.facts);
  if (results.checked) {
    const map = mapper(results.checked.atVersion);
    for (const p of results.checked.problems) {
      const at = map(p.from, 1);
      if (at >= line.from && at <= line.to) parts.push(`${p.severity}: ${p.text}`);
    }
  }
  const text = parts.join(' · ');
  if ($('here').textContent !== text) $('here').textContent = text;
}

// ---- The draft in this browser's storage --------------------------------------
// The bytes as a byte string, with a version that grows with each write, so
// that no tab writes over a newer draft than the one it shows. It is written
// once typing rests (300 ms, or every 2 s of typing), with the bytes the
// worker makes: nothing is encoded or stored here on a key.
let keptVersion = 0;  // the version of the draft this tab last read or wrote
let unkept = false;  // this tab has text that is not in the draft
let newer = null;  // another tab's newer draft, while this tab has unkept text
let keptFor = -1;  // the text's version last kept (or found too large to keep)
let lastBytes = null;
let keepTimer = null;
let unkeptSince = 0;

function keepSoon() {
  if (keepTimer !== null) clearTimeout(keepTimer);
  const now = performance.now();
  if (!unkeptSince) unkeptSince = now;
  keepTimer = setTimeout(keepNow, now - unkeptSince > 2000 ? 0 : 300);
}

async function keepNow() {
  keepTimer = null;
  if (keptFor === version || doc.readOnly) return;
  const asked = version;
  const {bytes, size} = await request('draft');
  if (asked !== version || keptFor === version) return;  // a later edit asks again
  unkeptSince = 0;
  keep(bytes, size);
}

// The version of the stored draft, read without taking its bytes apart.
function storedVersion() {
  const json = storedDraft(storageKey);
  if (json === null) return 0;
  const first = /^\{"version":(\d+),/.exec(json);
  if (first) return Number(first[1]);
  const draft = draftOf(json);
  return draft ? draft.version : 0;
}

function keep(bytes, size) {
  if (bytes !== undefined) lastBytes = bytes;
  keptFor = version;
  if (newer) return;
  const stored = storedVersion();
  if (stored > keptVersion) {
    otherTab(draftOf(storedDraft(storageKey)));
    return;
  }
  if (lastBytes === null) {
    note(`This browser does not keep a text of ${megabytes(size)}: save it as a file.`, true, undefined, 'storage');
    return;
  }
  const next = Math.max(keptVersion, stored) + 1;
  try {
    // The version first, where storedVersion reads it.
    localStorage.setItem(storageKey, JSON.stringify({
      version: next,
      name: doc.name,
      bytes: lastBytes,
      latin1: doc.coding.latin1,
      crlf: doc.coding.crlf,
      dirty: doc.dirty,
      time: new Date().toISOString(),
    }));
    keptVersion = next;
    unkept = false;
    dismiss('storage');
  } catch (e) {
    note(`This browser does not keep the text (${e.message}): save it as a file.`, true, undefined, 'storage');
  }
}

// The cursor and the first line on the screen, apart from the text, so that
// moving the cursor does not write the text again.
let placeTimer = null;
function keepPlace() {
  if (placeTimer !== null) return;
  placeTimer = setTimeout(() => {
    placeTimer = null;
    const {anchor, head} = view.state.selection.main;
    const top = view.lineBlockAtHeight(view.scrollDOM.scrollTop).from;
    try {
      localStorage.setItem(placeKey, JSON.stringify({anchor, head, top, version: keptVersion}));
    } catch (e) {
      // the place is a convenience; the text's own note says when nothing is kept
    }
  }, 300);
}

function storedDraft(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

function draftOf(json) {
  try {
    const draft = JSON.parse(json || 'null');
    if (!draft || typeof draft.bytes !== 'string') return null;
    const bytes = new Uint8Array(draft.bytes.length);
    for (let i = 0; i < bytes.length; i++) bytes[i] = draft.bytes.charCodeAt(i) & 0xff;
    return {...draft, bytes, version: Number.isSafeInteger(draft.version) ? draft.version : 0};
  } catch (e) {
    return null;
  }
}

function placeOf(draft) {
  try {
    const place = JSON.parse(storedDraft(placeKey) || 'null');
    return place && place.version === draft.version ? place : null;
  } catch (e) {
    return null;
  }
}

function showDraft(draft, place) {
  const coding = {latin1: !!draft.latin1, crlf: !!draft.crlf};
  const head = view.state.selection.main.head;
  load(textOf(draft.bytes, coding), coding, draft.name || doc.name, !!draft.dirty, place || {anchor: head, head});
  doc.size = draft.bytes.length;
  lastBytes = null;
  keptVersion = draft.version;
  keptFor = version;
  unkept = false;
  newer = null;
  drawDocState();
}

const timeOf = (draft) => new Date(draft.time).toLocaleString();

// Another tab of this page kept `draft`: shown here when this tab has
// nothing unkept; otherwise neither is lost until the person chooses.
function otherTab(draft) {
  if (!unkept && !newer) {
    showDraft(draft);
    note(`Another tab of this page changed the text (${timeOf(draft)}): this tab now shows that text.`,
        false, undefined, 'tabs');
    return;
  }
  newer = draft;
  const box = note(`Another tab of this page changed the text (${timeOf(draft)}) while this tab had edits ` +
      'that are not kept: neither is written over until you choose.', true, undefined, 'tabs');
  const theirs = el('button', '', 'Show the other tab\'s text');
  theirs.type = 'button';
  theirs.addEventListener('click', () => {
    const latest = draftOf(storedDraft(storageKey));
    if (latest) showDraft(latest);
    dismiss('tabs');
  });
  const mine = el('button', '', 'Keep this tab\'s text');
  mine.type = 'button';
  mine.addEventListener('click', () => {
    const latest = draftOf(storedDraft(storageKey));
    keptVersion = Math.max(keptVersion, latest ? latest.version : 0, newer ? newer.version : 0);
    newer = null;
    dismiss('tabs');
    keep();
  });
  box.append(theirs, mine);
}

window.addEventListener('storage', (e) => {
  if (e.key !== storageKey) return;
  const draft = draftOf(e.newValue);
  if (draft && draft.version > keptVersion) otherTab(draft);
});

// ---- Notes and output ---------------------------------------------------
// One note of each kind ("storage": the draft is not kept; "tabs": another
// tab changed it; "size": the text is too large to analyse; "said": the
// latest of the others), each shown until it is dismissed or the next of its
// kind replaces it.
function note(text, bad, details, kind = 'said') {
  let box = $('notes').querySelector(`[data-kind="${kind}"]`);
  if (!box) {
    box = el('div');
    box.dataset.kind = kind;
    $('notes').append(box);
  }
  box.className = bad ? 'note bad' : 'note';
  const close = el('button', 'dismiss', '×');
  close.type = 'button';
  close.title = 'Dismiss this note';
  close.setAttribute('aria-label', 'Dismiss this note');
  close.addEventListener('click', () => {
    if (box.contains(document.activeElement)) view.focus();
    box.remove();
  });
  box.replaceChildren(close, el('span', '', text));
  if (details) {
    const more = el('details');
    more.append(el('summary', '', 'What the programs said'), el('pre', '', details));
    box.append(more);
  }
  return box;
}

function dismiss(kind) {
  const box = $('notes').querySelector(`[data-kind="${kind}"]`);
  if (box) box.remove();
}

// A file's name in the page's own sentences: control characters as \xNN,
// as the programs write them.
const shown = (name) => name.replace(/[\x00-\x1f\x7f]/g,
    (c) => `\\x${hexOf(c.charCodeAt(0)).toLowerCase()}`);
// What a program said about an inner file, with the person's name for it.
const named = (text, names) => Object.entries(names).reduce((t, [inner, name]) => t.split(inner).join(shown(name)), text);

let outputFile = null;
function showOutput(title, text, errors, file) {
  $('output-head').textContent = title;
  $('output-text').classList.toggle('said', false);
  $('output-text').textContent = text;
  $('output-errors').textContent = errors;
  outputFile = file;
  $('output-save').hidden = !file;
  if (file) $('output-save').textContent = `Download ${file.name}`;
  $('output').hidden = false;
  reachScrolling();
  $('output').focus();
}

// A box that scrolls is a stop for Tab, so that the keys can scroll it.
function reachScrolling() {
  for (const box of [$('output-text'), $('output-errors'), $('plan')]) {
    const scrolls = box.scrollHeight > box.clientHeight + 1 || box.scrollWidth > box.clientWidth + 1;
    if (scrolls) {
      box.tabIndex = 0;
    } else {
      box.removeAttribute('tabindex');
    }
  }
}
window.addEventListener('resize', reachScrolling);

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
  const a = el('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

const stem = (name) => name.replace(/\.[^.]*$/, '') || name;
const firstLines = (text, n) => {
  const lines = text.split('\n').filter((l) => l);
  return lines.slice(0, n).join('\n') + (lines.length > n ? `\n… ${lines.length - n} more lines` : '');
};

// ---- Commands ----------------------------------------------------------
// Programs' messages show a file's bytes by their own rule (UTF-8 or \xNN),
// so their output is UTF-8.
const messageDecoder = new TextDecoder('utf-8');
const said = (bytes) => (bytes ? messageDecoder.decode(bytes) : '');

async function invoke(program, args, files = {}, docAs = null) {
  const result = await request('invoke', {program, args, files, docAs});
  return {...result, out: said(result.stdout), err: said(result.stderr)};
}

async function saveDescription() {
  if (!ready) return;
  const saved = version;
  const {bytes} = await request('bytes');
  download(bytes, doc.name, 'text/plain');
  if (saved !== version) return;  // typed on meanwhile: not all is saved
  doc.dirty = false;
  drawDocState();
  keep(bytes.length <= draftLimit ? latin1String(bytes) : null, bytes.length);
  note(`Saved ${doc.name} (${plural(bytes.length, 'byte')}).`);
}

// chantab, diff and export run on inner names of the page's own, never on
// a file's name: a file named Tavro.dat is not the table chantab writes,
// and their messages give the file's name back.
const inner = {description: 'page-description.txt', old: 'page-old', table: 'Tavro.dat'};

// The table exactly as chantab writes it: one run on the description's bytes.
async function compileTable() {
  const result = await invoke('chantab', [inner.description], {}, inner.description);
  result.out = named(result.out, {[inner.description]: doc.name});
  result.err = named(result.err, {[inner.description]: doc.name});
  return {result, table: result.files[inner.table]};
}

async function downloadTable() {
  if (!ready) return;
  const {result, table} = await compileTable();
  if (!table) {
    note(`chantab writes no Tavro.dat for this description (exit status ${result.status}` +
        `${result.out ? `: ${result.out.trim()}` : ''}).`, true, result.err || undefined);
    return;
  }
  download(table, 'Tavro.dat');
  if (result.err) note('chantab reported a failure:', true, result.err);
}

// The bytes of a file as the editor's text, worked out by the worker.
async function openBytes(bytes, name, dirty) {
  const {text, coding} = await request('open', {bytes});
  load(text, coding, name, dirty, null, true);
  doc.size = bytes.length;
  drawDocState();
}

// Decides nothing: the companion's own rule says whether it is a table,
// which dump turns back into a description; import says whether it is a
// scan table; anything else is opened as the description it may be.
// Both write the file's name into the description, so they get it, after
// "--" (no name is an option then) and as "./-" for a file named "-".
// The file's bytes go to the worker once.
async function openFile(file) {
  if (!ready) return;
  timings.log.push({type: 'open', at: performance.now()});
  if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Open ${shown(file.name)} instead?`)) return;
  const buffer = await file.arrayBuffer();
  const size = buffer.byteLength;
  const name = file.name;
  const path = name === '-' ? './-' : name;
  // import on a long file that is no scan table says so of every line: the
  // first few kB are enough for a note.
  const run = async (command) => {
    const result = await request('invoke',
        {program: 'chantab-inspect', args: [command, '--', path], fileAs: name, errorsAtMost: 4096});
    return {...result, err: said(result.stderr)};
  };
  const isTable = (await request('file', {bytes: new Uint8Array(buffer)}, [buffer])).table;
  const dump = isTable ? await run('dump') : {status: -1, err: 'not a table file'};
  if (dump.status === 0) {
    await openBytes(dump.stdout, `${stem(name)}.txt`, true);
    note(`${shown(name)} is a table: chantab-inspect dump turned it back into this description, which chantab compiles to the same bytes. It is not saved yet.`);
    return;
  }
  const imported = await run('import');
  if (imported.status === 0) {
    await openBytes(imported.stdout, `${stem(name)}.txt`, true);
    note(`${shown(name)} is a scan table: chantab-inspect import made this description of its cable channels. It is not saved yet.`,
        false, imported.err || undefined);
    return;
  }
  const {text, coding} = await request('open', {});
  load(text, coding, name, false, null, true);
  doc.size = size;
  drawDocState();
  note(`Opened ${shown(name)} as a description: it is neither a table that dump reads nor a scan table that import reads.`,
      false, `dump: ${firstLines(dump.err, 3)}\nimport: ${firstLines(imported.err, 3)}`);
}

async function exportTable(format) {
  if (!ready) return;
  const {result: compiled, table} = await compileTable();
  if (compiled.status !== 0 || !table) {
    showOutput('Export', '', `chantab stops on this description (exit status ${compiled.status}): ` +
        'there is no complete table to export.', null);
    return;
  }
  const result = await invoke('chantab-inspect', ['export', '--format', format, inner.table], {[inner.table]: table});
  const file = result.status === 0 ?
      {bytes: result.stdout, name: `${stem(doc.name)}${format === 'dvbv5' ? '.conf' : '-channels.conf'}`} : null;
  showOutput(`Export (${format === 'dvbv5' ? 'DVBv5' : 'one-line format'}), exit status ${result.status}`,
      result.out, result.err, file);
}

async function compareWith(file) {
  if (!ready) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const names = {[inner.old]: `${file.name} (old)`, [inner.description]: `${doc.name} (new)`};
  const result = await invoke('chantab-inspect', ['diff', inner.old, inner.description], {[inner.old]: bytes}, inner.description);
  const verdict = ['the same line-up', 'different', 'trouble'][result.status] || `exit status ${result.status}`;
  const same = result.status === 0 && !result.out ?
      'The two are the same line-up: diff finds no difference in name or records.' : '';
  showOutput(`Compare ${shown(file.name)} (old) with ${shown(doc.name)} (new): ${verdict}`,
      named(result.out, names) || same, named(result.err, names), null);
  $('output-text').classList.toggle('said', !!same);
}

// format's text replaces the editor's in one edit, which undo takes back.
async function formatDescription() {
  if (!ready || doc.readOnly) return;
  const before = version;
  const result = await invoke('chantab-inspect', ['format', '-'], {}, '-');
  if (result.status !== 0) {
    note(`chantab-inspect format did not format the description (exit status ${result.status}).`, true, result.err || undefined);
    return;
  }
  if (version !== before) {
    note('The text changed while format ran: its result was not taken. Format again.', true);
    return;
  }
  if (codingFor(result.stdout).latin1 !== doc.coding.latin1) {
    await openBytes(result.stdout, doc.name, true);
  } else {
    const text = textOf(result.stdout, doc.coding);
    if (text !== view.state.doc.toString()) {
      view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: text}, userEvent: 'input.format'});
    }
  }
  note(result.err ? 'Formatted, with a message from chantab-inspect format.' : 'Formatted.', false, result.err || undefined);
  view.focus();
}

function newDescription() {
  if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Start a new, empty description instead?`)) return;
  load('', {latin1: false, crlf: false}, 'lineup.txt', false);
  doc.size = 0;
  drawDocState();
  view.focus();
}

// ---- Events ------------------------------------------------------------
$('new').addEventListener('click', newDescription);
$('open').addEventListener('click', () => $('open-file').click());
$('open-file').addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (file) openFile(file);
});
$('compare').addEventListener('click', () => $('compare-file').click());
$('compare-file').addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (file) compareWith(file);
});
$('save').addEventListener('click', saveDescription);
$('format').addEventListener('click', formatDescription);
$('table').addEventListener('click', downloadTable);
$('export-dvbv5').addEventListener('click', () => exportTable('dvbv5'));
$('export-channel').addEventListener('click', () => exportTable('channel'));
$('output-save').addEventListener('click', () => {
  if (outputFile) download(outputFile.bytes, outputFile.name, 'text/plain');
});
$('output-close').addEventListener('click', () => {
  $('output').hidden = true;
  view.focus();
});
$('editor').addEventListener('dragover', (e) => e.preventDefault());
$('editor').addEventListener('drop', (e) => {
  const file = e.dataTransfer && e.dataTransfer.files[0];
  if (!file) return;
  e.preventDefault();
  e.stopPropagation();
  openFile(file);
}, true);

document.addEventListener('keydown', (e) => {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.toLowerCase();
  if (ctrl && !e.altKey && !e.shiftKey && key === 'o') {
    e.preventDefault();
    $('open').click();
  } else if (ctrl && !e.altKey && !e.shiftKey && key === 's') {
    e.preventDefault();
    saveDescription();
  } else if (ctrl && !e.altKey && !e.shiftKey && key === 'b') {
    e.preventDefault();
    downloadTable();
  } else if (e.key === 'Escape' && !$('output').hidden) {
    $('output-close').click();
  }
});

// Leaving before the worker gave the last edit's bytes: they are made here,
// once, so that the draft has every key.
window.addEventListener('pagehide', () => {
  if (keptFor === version || doc.readOnly) return;
  const bytes = bytesOfLines(view.state.doc.iterLines(), doc.coding);
  if (bytes.length <= draftLimit) keep(latin1String(bytes), bytes.length);
});

window.addEventListener('beforeunload', (e) => {
  if (!doc.dirty) return;
  e.preventDefault();
  e.returnValue = '';
});

// The results shown are those of the text, and the text is kept.
page.settled = () => (doc.readOnly || (results.drawn === version && keptFor === version)) && replies.size === 0;
page.text = () => view.state.doc.toString();
// The selected text and the cursor's line.
page.selection = () => {
  const {from, to, head} = view.state.selection.main;
  return {text: view.state.sliceDoc(from, to), line: view.state.doc.lineAt(head).number};
};
// The problems marked on line `number`, as check words them (for ASCII).
page.marksOn = (number) => {
  const line = view.state.doc.line(number);
  const found = [];
  forEachDiagnostic(view.state, (d, from) => {
    if (from >= line.from && from <= line.to) found.push(`${number}:${from - line.from + 1}: ${d.severity}: ${d.message}`);
  });
  return found;
};
// The line of the text that a node of the editor's content shows.
page.lineOf = (node) => view.state.doc.lineAt(view.posAtDOM(node)).number;
page.view = view;

// ---- Start -------------------------------------------------------------
const example = $('example');
function exampleBytes() {
  const hex = example.textContent.replace(/[^0-9a-fA-F]/g, '');
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  return bytes;
}
let draft = draftOf(storedDraft(storageKey));
if (!draft) {
  // A draft an earlier page kept for every copy goes to the first copy opened.
  draft = draftOf(storedDraft(sharedKey));
  if (draft) draft.version = 0;
}
if (draft) {
  showDraft(draft, placeOf(draft));
  if (draft.version === 0) {
    unkept = true;
    keepShared(draft);
  }
  const box = note(`Your text of ${timeOf(draft)} is back from this browser's storage` +
      `${doc.dirty ? ' (not saved as a file yet)' : ''}.`);
  const fresh = el('button', '', 'Start from the example instead');
  fresh.type = 'button';
  fresh.addEventListener('click', () => {
    if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Replace it with the example?`)) return;
    const bytes = exampleBytes();
    load(textOf(bytes, codingFor(bytes)), codingFor(bytes), example.dataset.name, false);
    doc.size = bytes.length;
    drawDocState();
    dismiss('said');
  });
  box.append(fresh);
} else {
  const bytes = exampleBytes();
  const coding = codingFor(bytes);
  load(textOf(bytes, coding), coding, example.dataset.name, false);
  doc.size = bytes.length;
  drawDocState();
}

// The shared draft of an earlier page, moved to this copy's own key.
function keepShared(shared) {
  lastBytes = latin1String(shared.bytes);
  keep();
  try {
    if (!unkept) localStorage.removeItem(sharedKey);
  } catch (e) {
    // kept where it was
  }
}

view.focus();
timings.editor = performance.now();
drawCommands();
for (const message of window.chantabWorkerMessages.splice(0)) onMessage(message);
worker.onmessage = (e) => onMessage(e.data);
