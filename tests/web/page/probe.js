// The page as the browser test opens it: the page's own script, with a
// probe beside it (window.chantabPage) that reads what the test cannot see
// in the page: the whole text, whether the results shown are those of the
// text, and when each was drawn. Bundled into a test page of its own
// (tests/web/CMakeLists.txt); the page people get has none of it.
import {forEachDiagnostic} from '@codemirror/lint';
import {toPage, toWorker} from '../../../web/protocol.js';
import {follow} from './tap.js';
import '../../../web/chantab.js';
import {results} from '../../../web/page/drawing.js';
import {isKept} from '../../../web/page/draft.js';
import {waiting} from '../../../web/page/messages.js';
import {current, doc} from '../../../web/page/versions.js';
import {view} from '../../../web/page/view.js';

// When the page was ready, what it drew when, as the test reads them:
// {type, version, at} for each text loaded ("load"), edit ("edit"), file
// chosen ("open"), and result drawn ("checked", with took and near,
// "checked-all", "lines", and "all" when the plan, the last, was).
const timings = {ready: null, editor: performance.now(), results: null, worker: null, log: []};
const page = {timings, loads: 0};
window.chantabPage = page;


// An edit counts from its key, where a key made it.
let lastKey = null;
document.addEventListener('keydown', (e) => { lastKey = e.timeStamp; }, true);
document.addEventListener('change', (e) => {
  if (e.target.id === 'open-file') timings.log.push({type: 'open', at: performance.now()});
}, true);

function onSent(m) {
  if (m.type === toWorker.load) {
    page.loads++;
    timings.log.push({type: 'load', version: m.version, at: performance.now()});
  } else if (m.type === toWorker.edit) {
    const at = lastKey !== null && performance.now() - lastKey < 1000 ? lastKey : performance.now();
    lastKey = null;
    timings.log.push({type: 'edit', version: m.version, at});
  }
}

function onDrawn(m) {
  const at = performance.now();
  if (m.type === toPage.ready) {
    timings.ready = at;
    // The worker's steps, on this page's clock.
    timings.worker = Object.fromEntries(Object.entries(m.stages).map(([k, t]) => [k, t - performance.timeOrigin]));
  } else if (m.type === toPage.checked) {
    timings.log.push({type: 'checked', version: m.version, at, took: m.took, near: !!m.near});
    if (!m.near) timings.log.push({type: 'checked-all', version: m.version, at});
  } else if (m.type === toPage.lines) {
    timings.log.push({type: 'lines', version: m.version, at});
  } else if (m.type === toPage.plot) {
    timings.log.push({type: 'all', version: m.version, at, memory: m.memory});
    if (timings.results === null && results.drawn === m.version) {
      timings.results = at;
      document.body.dataset.ready = 'true';
    }
  }
}

// The results shown are those of the text, and the text is kept.
page.settled = () => (doc.readOnly || (results.drawn === current() && isKept())) && waiting() === 0;
page.text = () => view.state.doc.toString();
page.plot = () => results.plot || '';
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

follow(onSent, onDrawn);
