// What the programs said, drawn: check's problems (marks in the editor and
// the list), chantab's verdict, explain's lines, the plan, the bar above the
// editor, the line under the cursor, and which commands can run.
import {EditorSelection} from '@codemirror/state';
import {setDiagnostics} from '@codemirror/lint';
import {EditorView} from '@codemirror/view';
import {editorText} from '../bytes.js';
import {lineAt, setLines} from '../editor.js';
import {listLimit} from '../limits.js';
import {toPage} from '../protocol.js';
import {$, el, plural} from './dom.js';
import {programs} from './messages.js';
import {reachScrolling} from './notes.js';
import {current, doc, mapper} from './versions.js';
import {explained, view} from './view.js';

// The worker's latest results of the text loaded last.
export const results = {};
export function forgetResults() {
  Object.assign(results, {
    checked: null, compiled: null, plot: undefined, channels: [], channelsSince: 0, linesVersion: -1,
    drawn: -1,  // the version whose plan was drawn: the last of its results
  });
  listed = '';
  const count = document.getElementById('doc-problems');
  if (count) count.textContent = '';
}
let listed = '';  // what the list says now
forgetResults();

// ---- check's problems ------------------------------------------------------
// As the editor's lint marks, with their quick fixes and related places,
// and in the list below the editor. Where there are too many for the page,
// the worker sends those of the lines on the screen (and more as it
// scrolls) and the first of the file, for the list.
export function drawChecked(m) {
  const map = mapper(m.version);
  const at = (p) => ({from: map(p.from, 1), to: Math.max(map(p.from, 1), map(p.to, -1))});
  const placed = (list) => list.map((d) => ({
    ...d, ...at(d),
    fix: d.fix && {title: d.fix.title, edits: d.fix.edits.map((e) => ({...e, ...at(e)}))},
    related: d.related && d.related.map((r) => ({...r, ...at(r)})),
  }));
  const problems = placed(m.diagnostics);
  const atVersion = current();
  if (m.type === toPage.problems) {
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
  if (m.type === toPage.problems || m.near) return;  // the lines on the screen; all of them follow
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

// `middle`: the line goes to the middle of the editor, wherever it was,
// and the editor into the window (from the plan, below it, it may be out).
function goTo(place, since, middle = false) {
  const map = mapper(since);
  const from = map(place.from, 1);
  if (middle) $('editor').scrollIntoView({block: 'nearest'});
  view.dispatch({
    selection: EditorSelection.single(from, Math.max(from, map(place.to, -1))),
    ...(middle ? {effects: EditorView.scrollIntoView(from, {y: 'center'})} : {scrollIntoView: true}),
  });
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
  const count = $('doc-problems');
  count.textContent = total === 0 ? 'no problems' : `${plural(errors, 'error')}, ${plural(warnings, 'warning')}`;
  count.className = `doc-problems${errors ? ' errors' : warnings ? ' warnings' : ''}`;
  $('problems-summary').textContent = (total === 0 ? 'check finds no problem.' :
      `check finds ${plural(errors, 'error')} and ${plural(warnings, 'warning')}.`) +
      (total <= head.length ? '' : results.checked.complete ?
        ` The first ${head.length} are listed; F8 in the editor goes through all.` :
        ` The first ${head.length} are listed; the editor marks those of the lines it shows.`);
}

// ---- chantab's verdict, the commands, the bar ------------------------------
// What chantab does with these bytes, as the module says: its status, its
// message, the Tavro.dat it leaves.
export function drawStatus() {
  const box = $('status');
  const c = results.compiled;
  const k = results.checked;
  if (doc.readOnly) {
    box.className = 'status';
    box.textContent = 'Not checked as it changes: the description is too large (see the note).';
    $('doc-problems').textContent = 'not checked';
    drawCommands();
    return;
  }
  if (!c || !k) {
    box.className = 'status';
    box.textContent = programs.ready ? 'Reading the description…' : 'Loading the compiler…';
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
    // What the line-up holds, as check --summary says it, above the problems.
    if (c.summary && c.summary.length > 0) {
      const list = el('ul', 'summary');
      list.id = 'lineup-summary';
      list.append(...c.summary.map((line) => el('li', '', line)));
      box.append(list);
    }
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

export function drawCommands() {
  const c = results.compiled;
  const big = doc.readOnly;
  const ready = programs.ready;
  $('table').disabled = !ready || (!big && (!c || c.tableSize === null));
  $('table').textContent = !c || c.status === 0 || c.tableSize === null ? 'Download Tavro.dat' : 'Download the partial Tavro.dat';
  $('export-dvbv5').disabled = $('export-channel').disabled = !ready || (!big && (!c || c.status !== 0));
  $('compare').disabled = !ready;
  $('compare-saved').disabled = !ready || !doc.baseline;
  $('share').disabled = doc.readOnly;
  $('format').hidden = !programs.canFormat;
  $('format').disabled = !ready || doc.readOnly;
}

export function drawDocState() {
  $('doc-name').textContent = doc.name;
  $('doc-state').textContent = doc.readOnly ? 'read-only' : doc.untitled ? (doc.dirty ? 'new, not saved' : 'new') :
    doc.dirty ? 'edited, not saved' : 'saved';
  $('doc-state').classList.toggle('dirty', doc.dirty);
  $('doc-coding').textContent = `${doc.coding.latin1 ? 'bytes as Latin-1 (not UTF-8)' : 'UTF-8'} · ` +
      `${doc.coding.crlf ? 'CR LF' : 'LF'} · ${plural(doc.size, 'byte')}`;
  drawCommands();
}

// ---- explain's lines, and the cursor's line ---------------------------------
// explain's facts of the lines on the screen, beside them and in the
// colours of their text.
export function drawLines(m) {
  const map = mapper(m.version);
  const lines = m.lines.map((line) => ({
    ...line,
    from: map(line.from, -1),
    kinds: line.kinds.map((k) => ({...k, from: map(k.from, 1), to: map(k.to, -1)})),
  }));
  const replace = results.linesVersion !== m.version;
  results.linesVersion = m.version;
  const from = lines.length ? lines[0].from : 0;
  const to = lines.length ? lines[lines.length - 1].from : -1;
  view.dispatch({effects: setLines.of({lines, replace, from, to})});
  drawHere();
}

// The cursor's line: its facts and its problems, in words.
export function drawHere() {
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

// ---- The plan ---------------------------------------------------------------
// plot's picture of the table; each channel names its line and record, and
// a click puts the cursor on that line.
export function drawPlan(m) {
  const figure = $('plan');
  // The channels' lines and places in this version: a plan that looks as
  // before may stand on other lines now (a line added above, the text
  // replaced by itself).
  results.channels = m.channels || [];
  results.channelsSince = m.version;
  results.drawn = m.version;
  if (m.plot === results.plot) {
    nameChannels(figure);
    return;
  }
  results.plot = m.plot;
  $('plan-here').textContent = '';
  if (!m.plot) {
    $('plan-save').disabled = true;
    figure.replaceChildren(el('p', '', m.records > m.limit ?
        `No plan: the line-up has ${m.records} records, and the page draws the plan up to ${m.limit}.` :
        results.compiled && results.compiled.tableSize === null ? 'No plan: chantab writes no table.' :
        'No plan: no record has a frequency.'));
    reachScrolling();
    return;
  }
  // Parsed as XML, so nothing in it runs. A group, not an image: its
  // channels are buttons.
  const parsed = new DOMParser().parseFromString(m.plot, 'image/svg+xml').documentElement;
  parsed.setAttribute('role', 'group');
  const title = parsed.querySelector('title');
  parsed.setAttribute('aria-label', title ? title.textContent : 'Frequency plan');
  const svg = document.importNode(parsed, true);
  const rects = [...svg.querySelectorAll('rect.channel')];
  const goToChannel = (k) => {
    const channel = results.channels[k];
    if (channel) goTo({from: channel.from, to: channel.from}, results.channelsSince, true);
  };
  rects.forEach((rect, k) => {
    rect.append(document.createElementNS('http://www.w3.org/2000/svg', 'title'));
    const say = () => {
      const channel = results.channels[k];
      if (channel) $('plan-here').textContent = channelWords(channel);
    };
    rect.addEventListener('mouseenter', say);
    rect.addEventListener('focus', say);
    rect.addEventListener('click', () => goToChannel(k));
    // One stop for Tab; the arrow keys go from channel to channel, Enter
    // goes to the channel's line.
    rect.addEventListener('keydown', (e) => {
      const next = {ArrowRight: k + 1, ArrowDown: k + 1, ArrowLeft: k - 1, ArrowUp: k - 1, Home: 0, End: rects.length - 1}[e.key];
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        goToChannel(k);
      } else if (next !== undefined) {
        e.preventDefault();
        const to = rects[Math.max(0, Math.min(rects.length - 1, next))];
        if (to.getAttribute('tabindex') === null) return;
        rect.setAttribute('tabindex', '-1');
        to.setAttribute('tabindex', '0');
        to.focus();
      }
    });
  });
  figure.replaceChildren(svg);
  nameChannels(figure);
  reachScrolling();
}

const channelWords = (channel) => `Line ${channel.line}: ${channel.facts}`;

// Each channel block's line and record, in its tooltip; a block that
// names its line is a button for it (the first one a stop for Tab).
function nameChannels(figure) {
  const rects = figure.querySelectorAll('rect.channel');
  const stop = [...rects].findIndex((rect) => rect.getAttribute('tabindex') === '0');
  rects.forEach((rect, k) => {
    const channel = results.channels[k];
    const tip = rect.querySelector('title');
    if (!channel || !tip) {
      for (const name of ['tabindex', 'role', 'aria-label']) rect.removeAttribute(name);
      return;
    }
    tip.textContent = channelWords(channel);
    rect.dataset.line = channel.line;
    rect.setAttribute('role', 'button');
    rect.setAttribute('aria-label', channelWords(channel));
    rect.setAttribute('tabindex', k === Math.max(stop, 0) ? '0' : '-1');
  });
  $('plan-save').disabled = !results.plot;
}
