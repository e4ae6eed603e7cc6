// The page: moves bytes between the editor, the files and the programs
// (chantab and chantab-inspect compiled to WebAssembly, run in a worker),
// and draws what they say. Every judgement about a description is the
// programs'. Its parts, in page/: the worker's messages (messages.js), the
// text's versions (versions.js), the editor's text (view.js, text.js), the
// drawing of the results (drawing.js), the draft and other tabs (draft.js),
// notes and output (notes.js), the commands (commands.js) and the events
// that start them (events.js).
import {toPage} from './protocol.js';
import {choosePlans, linkedText, loadExample, openLinked} from './page/commands.js';
import {el, shown} from './page/dom.js';
import {drawChecked, drawCommands, drawDocState, drawLines, drawPlan, drawStatus, results} from './page/drawing.js';
import {restoreDraft, timeOf} from './page/draft.js';
import {listenToEvents} from './page/events.js';
import {listen, programs} from './page/messages.js';
import {dismiss, note} from './page/notes.js';
import {doc, forgetOld, loadedVersion} from './page/versions.js';
import {view} from './page/view.js';

listenToEvents();

// The text a link holds, the text kept in this browser, or else the example.
const linked = linkedText();
const draft = restoreDraft();
if (linked) {
  openLinked(linked, draft);
} else if (draft) {
  const box = note(`Your text of ${timeOf(draft)} is back from this browser's storage` +
      `${doc.dirty ? ' (not saved as a file yet)' : ''}.`);
  const fresh = el('button', '', 'Start from the example instead');
  fresh.type = 'button';
  fresh.addEventListener('click', () => {
    if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Replace it with the example?`)) return;
    loadExample();
    dismiss('said');
  });
  box.append(fresh);
} else {
  loadExample();
}

view.focus();
drawCommands();

// Results of a text opened before this one are not drawn.
const ofThisText = (draw) => (m) => {
  if (m.version >= loadedVersion()) draw(m);
};
listen({
  [toPage.ready]: (m) => {
    programs.ready = true;
    programs.canFormat = m.format;
    choosePlans(m.plans);
    drawCommands();
  },
  [toPage.failed]: (m) => {
    document.getElementById('status').textContent = `The compiler did not load: ${m.error}`;
  },
  [toPage.problems]: ofThisText(drawChecked),
  [toPage.checked]: ofThisText((m) => {
    forgetOld();
    doc.size = m.size;
    drawDocState();
    drawChecked(m);
  }),
  [toPage.compiled]: ofThisText((m) => {
    results.compiled = m;
    drawStatus();
  }),
  [toPage.lines]: ofThisText(drawLines),
  [toPage.plot]: ofThisText(drawPlan),
});
