// The page's commands, each a run of the programs in the worker: save,
// download the table, open, export, compare, format, new, the channel plan.
import {ChangeSet} from '@codemirror/state';
import {codingFor, latin1String, textOf} from '../bytes.js';
import {draftLimit} from '../limits.js';
import {toWorker} from '../protocol.js';
import {$, el, named, plural, shown} from './dom.js';
import {drawDocState} from './drawing.js';
import {keep, sameText} from './draft.js';
import {programs, request, send} from './messages.js';
import {download, note, showOutput} from './notes.js';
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
  const isTable = (await request(toWorker.file, {bytes: new Uint8Array(buffer)}, [buffer])).table;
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
  const {text, coding} = await request(toWorker.open, {});
  loadSized(text, coding, name, false, size, null, true);
  note(`Opened ${shown(name)} as a description: it is neither a table that dump reads nor a scan table that import reads.`,
      false, `dump: ${firstLines(dump.err, 3)}\nimport: ${firstLines(imported.err, 3)}`);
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

export async function compareWith(file) {
  if (!programs.ready) return;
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
export async function formatDescription() {
  if (!programs.ready || doc.readOnly) return;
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

export function newDescription() {
  if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Start a new, empty description instead?`)) return;
  loadSized('', {latin1: false, crlf: false}, 'lineup.txt', false, 0);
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
