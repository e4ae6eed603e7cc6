// The page's worker: runs chantab and chantab-inspect (the module's
// script stands before this one) away from the page, so that typing never
// waits for them. It keeps its own copy of the editor's text, changed by the
// edits the page sends, and analyses the newest text in steps: check's
// problems first, then chantab's verdict, then explain's lines for what is
// on the screen, then the plan. A newer edit that arrives between two steps
// replaces the rest.
/* global createChantab */
import {ChangeSet, Text} from '@codemirror/state';
import {byteLength, bytesOfLines, charIndexAtByte, charIndicesAtBytes, codingFor, latin1String, textOf} from './bytes.js';
import {draftLimit, explainLimit, listLimit} from './limits.js';
import {toPage, toWorker} from './protocol.js';

// Above this many records the plan is not drawn: thousands of blocks on
// 1200 pixels show nothing more, and cost the page time to draw.
const planLimit = 2000;
// Up to this many problems the page gets them all; beyond, those of the
// lines on the screen (at most nearLimit) and the first listLimit (limits.js).
const allLimit = 5000;
const nearLimit = 2000;
// The text of a file goes to the page in pieces of about this many characters.
const pieceSize = 512 * 1024;

let chantab = null;
let doc = Text.empty;
let coding = {latin1: false, crlf: false};
let version = 0;
let analysing = false;
let analysed = -1;  // the version whose lines the module keeps
let checkedVersion = -1;  // the version whose problems the module keeps, too many to send at once
let shown = {from: 1, to: 80};  // the lines on the page's screen
let live = true;  // false: the text is only shown, not analysed
let plan = null;  // the channel plan chosen on the page, for a file that names none
let opened = null;  // the text of the file the page opened last, until it loads it
let file = new Uint8Array(0);  // the file the page gave last

const post = (message, transfer) => self.postMessage(message, transfer || []);
const noBytes = new Uint8Array(0);
const docBytes = () => bytesOfLines(doc.iterLines(), coding);
// A turn of the event loop, so that an edit that came meanwhile is taken
// (a port's message: a timer's would wait 4 ms once they nest).
const turns = new MessageChannel();
const waiting = [];
turns.port1.onmessage = () => waiting.shift()();
const pause = () => new Promise((resume) => {
  waiting.push(resume);
  turns.port2.postMessage(0);
});

// The module's memory only grows: after a run on a large file (import's
// attempt on a long description takes 150 MB) a new instance of the
// programs takes the old one's place, made at once from the compiled
// module, so that the page keeps no more than its latest analysis needs.
const renewAbove = 48 * 1024 * 1024;
let compiled = null;

// Made from the compiled module within this task, through promises that
// are settled at once: no message is taken before it stands.
async function renewIfLarge() {
  if (chantab.HEAPU8.length <= renewAbove) return false;
  analysed = -1;
  checkedVersion = -1;
  chantab = await createChantab({
    instantiateWasm(imports, receive) {
      receive(new WebAssembly.Instance(compiled, imports), compiled);
      return {};
    },
  });
  return true;
}

async function start(module) {
  // When this worker was made, got the programs and had them ready, for
  // the page's timings.
  const stages = {made: performance.timeOrigin, given: performance.timeOrigin + performance.now()};
  compiled = module;
  chantab = await createChantab({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  });
  stages.ready = performance.timeOrigin + performance.now();
  post({type: toPage.ready, stages, format: chantab.invoke('chantab-inspect', ['format', '--help'], {}, noBytes).status === 0,
    plans: JSON.parse(chantab.plans())});
  analyse();
}

// Positions in this version's text of check's places, which count bytes of
// the line as stored from 1; a place that reaches past the line's bytes
// takes its line end too (a fix that removes the line).
function placeOf(line, column, length) {
  const number = Math.min(Math.max(line, 1), doc.lines);
  const text = doc.line(number);
  const end = column - 1 + Math.max(length, 0);
  const from = text.from + charIndexAtByte(text.text, column - 1, coding);
  let to = text.from + charIndexAtByte(text.text, end, coding);
  if (end > byteLength(text.text, coding) + (coding.crlf ? 1 : 0) && number < doc.lines) to = text.to + 1;
  return {line: number, from, to};
}

function problemOf(d) {
  const {from, to} = placeOf(d.line, d.column, d.length);
  const problem = {line: d.line, column: d.column, from, to, severity: d.severity, text: d.text};
  if (d.code) problem.code = d.code;
  if (d.fix) {
    problem.fix = {
      title: d.fix.title,
      edits: d.fix.edits.map((e) => ({...placeOf(e.line, e.column, e.length), text: e.text})),
    };
  }
  if (d.related) problem.related = d.related.map((r) => ({...placeOf(r.line, r.column, r.length), text: r.text}));
  return problem;
}

// Problems of the kept check, placed in this version's text.
const problemsIn = (first, last, most) => JSON.parse(chantab.problems(first, last, most)).map(problemOf);
const problemsAround = () => problemsIn(shown.from, shown.to, nearLimit);

// explain's lines from to to, each with its place in this version's text,
// and its kinds placed there too (they count bytes of the line as stored).
function sendLines(from, to) {
  if (analysed !== version) return;
  const lines = JSON.parse(chantab.explained(from, to));
  for (const line of lines) {
    const text = doc.line(line.number);
    line.from = text.from;
    const places = charIndicesAtBytes(text.text, line.kinds.flatMap((k) => [k.begin, k.end]), coding);
    line.kinds = line.kinds.map(({begin, end, ...k}, i) => ({
      ...k, from: text.from + places[2 * i], to: text.from + places[2 * i + 1],
    }));
  }
  post({type: toPage.lines, version, from, to, lines});
}

// One pass over the newest text; a newer edit between two steps starts the
// next pass, so an edit that waits is replaced by the one after it.
async function analyse() {
  if (analysing || !chantab || !live) return;
  analysing = true;
  try {
    for (;;) {
      const current = version;
      const changed = () => version !== current || !live;
      await renewIfLarge();  // the last lines kept are of an older text
      const bytes = docBytes();
      const started = performance.now();
      const checked = JSON.parse(chantab.checkApart(bytes, plan));
      const total = checked.errors + checked.warnings;
      checkedVersion = total <= allLimit ? -1 : version;  // more to send as the page scrolls
      const took = performance.now() - started;
      const base = {type: toPage.checked, version, size: bytes.length, ...checked, took};
      // The problems of the lines on the screen first, drawn at once; then
      // all, or where there are too many for the page, those on the screen
      // and the first of the file (for the list), and more as it scrolls.
      const near = problemsAround();
      if (total <= allLimit) {
        if (near.length < total) post({...base, diagnostics: near, near: true});
        post({...base, diagnostics: problemsIn(1, Infinity, total), complete: true});
      } else {
        post({...base, diagnostics: near, head: problemsIn(1, Infinity, listLimit), complete: false});
      }
      await pause();
      if (changed()) continue;
      // chantab's verdict, with the plan's picture where one is drawn: one run.
      const drawn = checked.records <= planLimit;
      const {plot, channels, ...verdict} = JSON.parse(chantab.compile(bytes, drawn));
      post({type: toPage.compiled, version, ...verdict});
      await pause();
      if (changed()) continue;
      if (bytes.length <= explainLimit) {
        chantab.explain(bytes, checked.plan);  // its records' channels by the plan check went by
        analysed = version;
        sendLines(shown.from, shown.to);
      }
      await pause();
      if (changed()) continue;
      if (!drawn) {
        post({type: toPage.plot, version, plot: null, records: checked.records, limit: planLimit, memory: chantab.HEAPU8.length});
      } else {
        // Each channel block's line, where its record is written, from
        // explain's lines of this text: none where they were not made.
        const lines = plot && analysed === version ? JSON.parse(chantab.recordLines()) : null;
        post({type: toPage.plot, version, plot, memory: chantab.HEAPU8.length, channels: lines ? channels.map((place) => {
          const line = lines[place];
          return {line, from: doc.line(line).from, facts: JSON.parse(chantab.explained(line, line))[0].facts};
        }) : []});
      }
      await pause();
      if (!changed()) break;
    }
  } finally {
    analysing = false;
  }
  // The page may have scrolled while the steps ran.
  if (checkedVersion === version) post({type: toPage.problems, version, diagnostics: problemsAround()});
}

// A run of a program for the page. `docAs` names the file (or "-" for
// standard input) that gets the bytes of the text as it is now, `fileAs`
// the one that gets the bytes of the file the page gave last; of the error
// stream only the first `errorsAtMost` bytes come back when that is given.
function invoke({program, args, files, docAs, fileAs, errorsAtMost}) {
  const inputs = {...files};
  if (fileAs) inputs[fileAs] = file;
  let input = noBytes;
  if (docAs === '-') input = docBytes();
  else if (docAs) inputs[docAs] = docBytes();
  const result = chantab.invoke(program, args, inputs, input);
  const stderr = errorsAtMost === undefined ? result.stderr : result.stderr.slice(0, errorsAtMost);
  return {status: result.status, stdout: result.stdout, stderr, files: result.files || {}};
}

function load(text, newCoding, newVersion, isLive) {
  doc = Text.of(text.split('\n'));
  coding = newCoding;
  version = newVersion;
  live = isLive;
  analysed = -1;
  analyse();
}

self.onmessage = (event) => {
  const m = event.data;
  switch (m.type) {
    case toWorker.start:
      start(m.module).catch((error) => post({type: toPage.failed, error: String(error)}));
      break;
    case toWorker.load:
      // The text of the last file opened here, which the page did not send back.
      load(m.text === undefined ? opened : m.text, m.coding, m.version, m.live);
      opened = null;
      break;
    case toWorker.edit:
      doc = ChangeSet.fromJSON(m.changes).apply(doc);
      version = m.version;
      analyse();
      break;
    case toWorker.plan:
      // Another plan is another analysis: the page counts it as a version.
      plan = m.plan;
      version = m.version;
      analyse();
      break;
    case toWorker.shown:
      shown = {from: m.from, to: m.to};
      sendLines(m.from, m.to);
      if (checkedVersion === version && !analysing) {
        post({type: toPage.problems, version, diagnostics: problemsAround()});
      }
      break;
    case toWorker.file:
      // A file the person chose, kept for the runs that read it: it is
      // sent once.
      file = m.bytes;
      post({type: toPage.reply, id: m.id, table: chantab.isTable(file)});
      break;
    case toWorker.open: {
      // The bytes of a file (or of the file kept) as the editor's text, and
      // how to show them.
      const bytes = m.bytes || file;
      const fileCoding = codingFor(bytes);
      opened = textOf(bytes, fileCoding);
      file = new Uint8Array(0);
      // In pieces of whole lines, each its own task on the page, so that a
      // long text never holds the page for long.
      for (let at = 0; at < opened.length || at === 0;) {
        let end = at + pieceSize >= opened.length ? opened.length : opened.indexOf('\n', at + pieceSize);
        if (end < 0) end = opened.length;
        post({type: toPage.piece, id: m.id, text: opened.slice(at, end)});
        at = end + 1;
        if (end === opened.length) break;
      }
      post({type: toPage.reply, id: m.id, coding: fileCoding});
      break;
    }
    case toWorker.bytes:
      post({type: toPage.reply, id: m.id, bytes: docBytes()});
      break;
    case toWorker.draft: {
      const bytes = docBytes();
      post({type: toPage.reply, id: m.id, size: bytes.length, bytes: bytes.length <= draftLimit ? latin1String(bytes) : null});
      break;
    }
    case toWorker.invoke:
      post({type: toPage.reply, id: m.id, ...invoke(m)});
      // A new instance keeps no lines: the newest text is read again.
      if (!analysing) renewIfLarge().then((renewed) => renewed && analyse());
      break;
    default:
      break;
  }
};
