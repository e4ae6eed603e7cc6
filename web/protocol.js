// What the page and its worker say to each other: every message is an
// object {type, ...} with one of these types. Each type says who sends it,
// what else it carries and what answers it. A request of the page that
// carries an `id` is answered by a `reply` with the same id.
//
// Versions: every change of the text (an edit, a file opened, another
// channel plan) is a new version, counted by the page; the worker's results
// name the version they are of, and the page maps their places through the
// edits made since.

// The page to the worker.
export const toWorker = Object.freeze({
  // From the page's head script (web/chantab.html, which cannot import this
  // file and writes it as 'start'), once: {module}, the programs' WebAssembly
  // compiled. Answered by `ready`, or by `failed`.
  start: 'start',
  // A new text: {text, coding: {latin1, crlf}, version, live}; text
  // undefined for the one the worker made from a file's bytes (`open`);
  // live false for a text only shown, not analysed. Answered by the results
  // of the version: `checked`, `compiled`, `lines`, `plot`.
  load: 'load',
  // An edit: {version, changes} (a ChangeSet's JSON). Answered by the
  // results of the version, or of a later one.
  edit: 'edit',
  // Another channel plan, counted as a version: {plan: name or null,
  // version}. Answered as `edit` is.
  plan: 'plan',
  // The lines on the page's screen: {from, to} (from 1). Answered by
  // `lines` of them and, where check found too many problems to send at
  // once, by `problems` of them.
  shown: 'shown',
  // A file the person chose: {id, bytes}, kept for the runs that read it.
  // Replied: {table}, whether the companion reads it as a table.
  file: 'file',
  // Make the editor's text of a file: {id, bytes} or {id} for the file kept.
  // Answered by `piece`s of the text, then a reply {coding}; the worker
  // keeps the text for the next `load` without one.
  open: 'open',
  // The bytes of the text: {id}. Replied: {bytes}.
  bytes: 'bytes',
  // The bytes of the text for the draft kept in the browser: {id}. Replied:
  // {size, bytes: a byte string, or null above draftLimit (limits.js)}.
  draft: 'draft',
  // One run of a program: {id, program, args, files, docAs, fileAs,
  // errorsAtMost} (worker.js says what each means). Replied: {status,
  // stdout, stderr, files}.
  invoke: 'invoke',
});

// The worker to the page.
export const toPage = Object.freeze({
  // The programs are ready: {stages: when the worker was made, was given
  // the programs and had them ready (ms from the time origin), format:
  // whether chantab-inspect has format, plans: [{name, title}]}.
  ready: 'ready',
  // The programs did not load: {error}.
  failed: 'failed',
  // check's answer on a version: {version, size (bytes), name, name_hex?,
  // shownName, records, stopLine, plan, errors, warnings, took (ms),
  // diagnostics} with, besides, either near: true (the problems of the
  // lines on the screen, all of them to follow), complete: true (all), or
  // complete: false and head (too many: those on the screen, and the
  // first listLimit for the list).
  checked: 'checked',
  // Where check found too many: the problems of the lines on the screen,
  // {version, diagnostics}, after `shown` or a pass.
  problems: 'problems',
  // chantab's verdict on a version: {version, status, message, tableSize, summary}.
  compiled: 'compiled',
  // explain's lines: {version, from, to, lines} (module.cc says what a line
  // holds; each has `from`, its place in the version's text, too).
  lines: 'lines',
  // The last of a version's results, plot's picture: {version, plot (SVG or
  // null), channels: [{line, from, facts}], memory (the module's bytes)},
  // or, above the records drawn, {version, plot: null, records, limit,
  // memory}.
  plot: 'plot',
  // A piece of the text `open` makes: {id, text}, whole lines.
  piece: 'piece',
  // The answer to a request: {id, ...} as the request says.
  reply: 'reply',
});
