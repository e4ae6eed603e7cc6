// The page's commands, each a run of the programs in the worker: save,
// download the table, open, export, compare, format, new, the channel plan.
import {ChangeSet, EditorSelection} from '@codemirror/state';
import {EditorView} from '@codemirror/view';
import {codingFor, latin1String, textOf} from '../bytes.js';
import {draftLimit} from '../limits.js';
import {toWorker} from '../protocol.js';
import {$, el, named, plural, shown} from './dom.js';
import {drawDocState, results} from './drawing.js';
import {keep, sameText} from './draft.js';
import {programs, request, send} from './messages.js';
import {dismiss, download, note, showOutput} from './notes.js';
import {loadSized} from './text.js';
import {current, doc, step} from './versions.js';
import {view} from './view.js';

// Programs' messages show a file's bytes by their own rule (UTF-8 or \xNN),
// so their output is UTF-8.
const messageDecoder = new TextDecoder('utf-8');
const said = (bytes) => (bytes ? messageDecoder.decode(bytes) : '');

const stem = (name) => name.replace(/\.[^.]*$/, '') || name;
const firstLines = (text, n) => {
  const lines = text.split('\n').filter((l) => l);
  return lines.slice(0, n).join('\n') + (lines.length > n ? `\n… ${lines.length - n} more lines` : '');
};

async function invoke(program, args, files = {}, docAs = null) {
  const result = await request(toWorker.invoke, {program, args, files, docAs});
  return {...result, out: said(result.stdout), err: said(result.stderr)};
}

export async function saveDescription() {
  if (!programs.ready) return;
  const saved = current();
  const {bytes} = await request(toWorker.bytes);
  download(bytes, doc.name, 'text/plain');
  if (saved !== current()) return;  // typed on meanwhile: not all is saved
  doc.dirty = false;
  doc.untitled = false;
  doc.baseline = bytes.length <= draftLimit ? {bytes, name: doc.name} : null;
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

export async function downloadTable() {
  if (!programs.ready) return;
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
  const {text, coding} = await request(toWorker.open, {bytes});
  loadSized(text, coding, name, dirty, bytes.length, null, true);
}

// Decides nothing: the companion's own rule says whether it is a table,
// which dump turns back into a description; import says whether it is a
// scan table; anything else is opened as the description it may be.
// Both write the file's name into the description, so they get it, after
// "--" (no name is an option then) and as "./-" for a file named "-".
// The file's bytes go to the worker once.
export async function openFile(file) {
  if (!programs.ready) return;
  if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Open ${shown(file.name)} instead?`)) return;
  const buffer = await file.arrayBuffer();
  const size = buffer.byteLength;
  const name = file.name;
  const path = name === '-' ? './-' : name;
  // import on a long file that is no scan table says so of every line: the
  // first few kB are enough for a note.
  const run = async (command) => {
    const result = await request(toWorker.invoke,
        {program: 'chantab-inspect', args: [command, '--', path], fileAs: name, errorsAtMost: 4096});
    return {...result, err: said(result.stderr)};
  };
  // A copy for Compare with saved, up to the size of a kept draft.
  const bytes = size <= draftLimit ? new Uint8Array(buffer.slice(0)) : null;
  const isTable = (await request(toWorker.file, {bytes: new Uint8Array(buffer)}, [buffer])).table;
  const dump = isTable ? await run('dump') : {status: -1, err: 'not a table file'};
  if (dump.status === 0) {
    await openBytes(dump.stdout, `${stem(name)}.txt`, true);
    doc.baseline = bytes && {bytes, name};
    note(`${shown(name)} is a table: chantab-inspect dump turned it back into this description, which chantab compiles to the same bytes. It is not saved yet.`);
    drawDocState();
    return;
  }
  const imported = await run('import');
  if (imported.status === 0) {
    await openBytes(imported.stdout, `${stem(name)}.txt`, true);
    doc.baseline = imported.stdout.length <= draftLimit ? {bytes: imported.stdout, name} : null;
    note(`${shown(name)} is a scan table: chantab-inspect import made this description of its cable channels. It is not saved yet.`,
        false, imported.err || undefined);
    drawDocState();
    return;
  }
  const {text, coding} = await request(toWorker.open, {});
  loadSized(text, coding, name, false, size, null, true);
  doc.baseline = bytes && {bytes, name};
  drawDocState();
  // A description is what Open takes most: it opens without a word, unless
  // the companion took it for a table that dump then could not read.
  if (isTable) {
    note(`Opened ${shown(name)} as a description: chantab-inspect dump did not read it as a table.`,
        true, firstLines(dump.err, 3));
  } else {
    dismiss('said');
  }
}

export async function exportTable(format) {
  if (!programs.ready) return;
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

// The old line-up of a comparison, from a file as Open takes it: a table
// or a description as it is, a scan table as import's description of it.
async function oldLineUp(file) {
  const buffer = await file.arrayBuffer();
  const bytes = new Uint8Array(buffer.slice(0));
  const isTable = (await request(toWorker.file, {bytes: new Uint8Array(buffer)}, [buffer])).table;
  if (isTable) return {bytes, how: ''};
  const imported = await request(toWorker.invoke, {program: 'chantab-inspect',
    args: ['import', '--', file.name === '-' ? './-' : file.name], fileAs: file.name, errorsAtMost: 4096});
  return imported.status === 0 ? {bytes: imported.stdout, how: ', a scan table as import reads it'} : {bytes, how: ''};
}

async function compare(bytes, oldName) {
  const names = {[inner.old]: `${oldName} (old)`, [inner.description]: `${doc.name} (new)`};
  const result = await invoke('chantab-inspect', ['diff', inner.old, inner.description], {[inner.old]: bytes}, inner.description);
  const verdict = ['the same line-up', 'different', 'trouble'][result.status] || `exit status ${result.status}`;
  const same = result.status === 0 && !result.out ?
      'The two are the same line-up: diff finds no difference in name or records.' : '';
  showOutput(`Compare ${shown(oldName)} (old) with ${shown(doc.name)} (new): ${verdict}`,
      named(result.out, names) || same, named(result.err, names), null);
  $('output-text').classList.toggle('said', !!same);
}

export async function compareWith(file) {
  if (!programs.ready) return;
  const {bytes, how} = await oldLineUp(file);
  await compare(bytes, `${file.name}${how}`);
}

// With the text as it was last opened or saved: no file to choose.
export async function compareWithSaved() {
  if (!programs.ready || !doc.baseline) return;
  await compare(doc.baseline.bytes, `${doc.baseline.name} as last opened or saved`);
}

// format's text replaces the editor's in one edit, which undo takes back.
export async function formatDescription() {
  if (!programs.ready || !programs.canFormat || doc.readOnly) return;
  const before = current();
  const result = await invoke('chantab-inspect', ['format', '-'], {}, '-');
  if (result.status !== 0) {
    note(`chantab-inspect format did not format the description (exit status ${result.status}).`, true, result.err || undefined);
    return;
  }
  if (current() !== before) {
    note('The text changed while format ran: its result was not taken. Format again.', true);
    return;
  }
  if (codingFor(result.stdout).latin1 !== doc.coding.latin1) {
    const {baseline} = doc;
    await openBytes(result.stdout, doc.name, true);
    doc.baseline = baseline;
  } else {
    const text = textOf(result.stdout, doc.coding);
    if (text !== view.state.doc.toString()) replaceKeepingPlace(text);
  }
  if (result.err) note('Formatted, with a message from chantab-inspect format.', false, result.err);
  view.focus();
}

// The text replaced in one edit that undo takes back, line by line where
// the count of lines stays, with the cursor on the same character of its
// line and the same lines on the screen.
function replaceKeepingPlace(text) {
  const old = view.state.doc;
  const lines = text.split('\n');
  const changes = [];
  if (lines.length === old.lines) {
    lines.forEach((line, k) => {
      const was = old.line(k + 1);
      if (was.text !== line) changes.push({from: was.from, to: was.to, insert: line});
    });
  } else {
    changes.push({from: 0, to: old.length, insert: text});
  }
  const changeSet = view.state.changes(changes);
  const after = changeSet.apply(old);
  // The place of the same character (blanks not counted) on the same line.
  const placed = (pos) => {
    const was = old.lineAt(pos);
    const now = after.line(Math.min(was.number, after.lines));
    let left = was.text.slice(0, pos - was.from).replace(/\s/g, '').length;
    let at = 0;
    while (left > 0 && at < now.text.length) {
      if (!/\s/.test(now.text[at])) left--;
      at++;
    }
    return now.from + at;
  };
  const {anchor, head} = view.state.selection.main;
  const {scrollTop} = view.scrollDOM;
  const top = old.lineAt(view.lineBlockAtHeight(scrollTop).from).number;
  view.dispatch({
    changes: changeSet,
    selection: EditorSelection.single(placed(anchor), placed(head)),
    effects: lines.length === old.lines ? [] :
      EditorView.scrollIntoView(after.line(Math.min(top, after.lines)).from, {y: 'start', yMargin: 0}),
    userEvent: 'input.format',
  });
  // The same lines, of the same height: the same scroll.
  if (lines.length === old.lines) view.scrollDOM.scrollTop = scrollTop;
}

export function newDescription() {
  if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Start a new, empty description instead?`)) return;
  loadSized('', {latin1: false, crlf: false}, 'untitled.txt', false, 0);
  doc.untitled = true;
  drawDocState();
  view.focus();
}

// The bundled example, as the page's own bytes give it (hexadecimal).
export function loadExample() {
  const example = $('example');
  const hex = example.textContent.replace(/[^0-9a-fA-F]/g, '');
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  const coding = codingFor(bytes);
  loadSized(textOf(bytes, coding), coding, example.dataset.name, false, bytes.length);
  doc.baseline = {bytes, name: example.dataset.name};
  drawDocState();
}

// ---- The channel plan ----------------------------------------------------
// The channel plan check holds frequencies to where the file names none;
// the choice stays in this browser.
const planKey = 'chantab-page.plan';

export function choosePlans(plans) {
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
  const before = current();
  const version = step(ChangeSet.empty(view.state.doc.length));
  sameText(before, version);
  send(toWorker.plan, {plan: name || null, version});
}

export function planChosen(name) {
  try {
    localStorage.setItem(planKey, name);
  } catch (error) {
    // kept for this visit only
  }
  setPlan(name);
}

// ---- A link holding the text ----------------------------------------------
// The bytes, deflated, in the address's fragment (base64url): the browser
// never sends a fragment, so the text stays in the link itself.
const linkAtMost = 2000000;  // characters of an address the browser takes

const base64url = (bytes) => {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
};
const fromBase64url = (text) => {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
};
const through = async (bytes, stream) => new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());

export async function shareLink() {
  const {bytes} = await request(toWorker.bytes);
  const packed = await through(bytes, new CompressionStream('deflate-raw'));
  const fragment = new URLSearchParams({name: doc.name, text: base64url(packed)}).toString();
  const link = `${location.href.replace(/#.*$/, '')}#${fragment}`;
  if (link.length > linkAtMost) {
    note(`A link holding this text would be ${plural(link.length, 'character')} long, more than a browser takes: save it as a file instead.`, true);
    return;
  }
  let copied = true;
  try {
    await navigator.clipboard.writeText(link);
  } catch (e) {
    copied = false;
  }
  const box = note(`${copied ? 'A link holding this text is on the clipboard' : 'The browser did not let the page use the clipboard: copy the link from here'} ` +
      `(${plural(link.length, 'character')}). Opening it shows the text; the text is in the link itself and nothing is sent anywhere.`);
  const field = el('input', 'link-text');
  field.readOnly = true;
  field.value = link;
  field.setAttribute('aria-label', 'The link holding the text');
  field.addEventListener('focus', () => field.select());
  box.append(field);
}

// The text a link holds, or null when the address holds none.
export function linkedText() {
  const fragment = new URLSearchParams(location.hash.slice(1));
  return fragment.has('text') ? {name: fragment.get('name') || 'shared.txt', text: fragment.get('text')} : null;
}

// Shows the text a link holds, as an unsaved description; `own`, the draft
// it replaces, stays a click away.
export async function openLinked(linked, own) {
  // The address is the page's own again: a reload keeps what is typed since.
  history.replaceState(null, '', location.href.replace(/#.*$/, ''));
  let bytes;
  try {
    bytes = await through(fromBase64url(linked.text), new DecompressionStream('deflate-raw'));
  } catch (e) {
    note(`The link does not hold a text this page made (${e.message}).`, true);
    if (!own) loadExample();
    return;
  }
  const coding = codingFor(bytes);
  loadSized(textOf(bytes, coding), coding, linked.name, true, bytes.length);
  const box = note(`This is the text the link holds (${plural(bytes.length, 'byte')}); it is not saved as a file yet.`);
  if (own) {
    const back = el('button', '', 'Back to your own text');
    back.type = 'button';
    back.addEventListener('click', () => {
      const ownCoding = {latin1: !!own.latin1, crlf: !!own.crlf};
      loadSized(textOf(own.bytes, ownCoding), ownCoding, own.name || 'lineup.txt', !!own.dirty, own.bytes.length);
      dismiss('said');
    });
    box.append(back);
  }
}

// ---- The plan as a file ------------------------------------------------------
export function downloadPlan() {
  if (results.plot) download(new TextEncoder().encode(results.plot), `${stem(doc.name)}-plan.svg`, 'image/svg+xml');
}
