// The editor's text: a new text loaded (with an empty history: undo right
// after opening has nothing to take back), each edit sent to the worker as
// a version, and the lines on the screen asked for.
import {EditorSelection, EditorState} from '@codemirror/state';
import {
  EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers,
} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap, insertNewline} from '@codemirror/commands';
import {highlightSelectionMatches, search, searchKeymap} from '@codemirror/search';
import {lintGutter, lintKeymap, nextDiagnostic, previousDiagnostic} from '@codemirror/lint';
import {refusedIn} from '../bytes.js';
import {factsGutter, numberHover, signs} from '../editor.js';
import {explainLimit} from '../limits.js';
import {toWorker} from '../protocol.js';
import {megabytes, shown} from './dom.js';
import {drawDocState, drawHere, drawStatus, forgetResults} from './drawing.js';
import {send} from './messages.js';
import {dismiss, note} from './notes.js';
import {doc, restart, step} from './versions.js';
import {explained, view} from './view.js';

// Above this size a description opens read-only and is not analysed as it
// changes: the editor, its copy in the worker and the programs' reading of
// it would take more memory than a tab should.
const readOnlyAbove = 16 * 1024 * 1024;

// Who else follows the text: each is called with "loaded" (a new text),
// "edited" (with the version) or "moved" (the cursor or the scroll).
const followers = [];
export const followText = (follower) => followers.push(follower);
const tell = (what, version) => followers.forEach((follower) => follower(what, version));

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

function refuse(ch) {
  note(`This file is not UTF-8, so each character is one byte (Latin-1): "${ch}" ` +
      `(U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) is not one byte and was not typed.`, true);
}

const watch = EditorView.updateListener.of((update) => {
  if (update.docChanged) edited(update);
  if (update.docChanged || update.selectionSet) drawHere();
  if (update.viewportChanged || update.docChanged) askForShownLines();
  if (update.selectionSet || update.geometryChanged) tell('moved');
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
    numberHover(explained),
    latin1Only,
    watch,
    EditorState.readOnly.of(readOnly),
    // Ctrl+/ (the default keymap's) comments lines out with the format's ';'.
    EditorState.languageData.of(() => [{commentTokens: {line: ';'}}]),
    EditorView.contentAttributes.of({'id': 'source', 'tabindex': '0', 'aria-label': 'Description file', 'aria-describedby': 'here'}),
    keymap.of([
      // A line break is only that: no indentation copied from the line above.
      {key: 'Enter', run: insertNewline},
      {key: 'F8', run: nextDiagnostic, shift: previousDiagnostic, preventDefault: true},
      ...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap,
    ]),
  ];
}

// A new text in the editor, with `place` its cursor and first line shown.
// `opened`: the worker made the text from a file's bytes and keeps it.
export function load(text, coding, name, dirty, place, opened = false) {
  doc.coding = coding;
  doc.name = name;
  doc.dirty = dirty;
  doc.readOnly = text.length > readOnlyAbove;
  doc.untitled = false;
  doc.baseline = null;
  const version = restart();
  const anchor = place ? Math.min(place.anchor, text.length) : 0;
  const head = place ? Math.min(place.head, text.length) : 0;
  view.setState(EditorState.create({
    doc: text, selection: EditorSelection.single(anchor, head), extensions: extensions(doc.readOnly),
  }));
  if (place && place.top) {
    view.dispatch({effects: EditorView.scrollIntoView(Math.min(place.top, view.state.doc.length), {y: 'start'})});
  }
  send(toWorker.load, {text: opened ? undefined : text, coding, version, live: !doc.readOnly});
  forgetResults();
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
  tell('loaded', version);
}

// load() with the size the bytes had, where they are known.
export function loadSized(text, coding, name, dirty, size, place, opened) {
  load(text, coding, name, dirty, place, opened);
  doc.size = size;
  drawDocState();
}

function edited(update) {
  const version = step(update.changes);
  send(toWorker.edit, {version, changes: update.changes.toJSON()});
  if (!doc.dirty) {
    doc.dirty = true;
    drawDocState();  // the size follows with the worker's count
  }
  tell('edited', version);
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
    send(toWorker.shown, {from: Math.max(1, first - 20), to: last + 20});
  });
}
