// The probe's tap on the page's worker, set before the page's script runs
// (probe.js imports this first): each message the page sends it, and each
// the worker sends once the page has taken it (drawn what it says). Those
// of before follow() go to it then: the worker's first messages wait for
// the page's script, which takes them as it starts.
const worker = window.chantabWorker;
let onSent = null;
let onDrawn = null;
const sent = [];
const drawn = [...window.chantabWorkerMessages];

const post = worker.postMessage.bind(worker);
worker.postMessage = (message, transfer) => {
  post(message, transfer);
  if (onSent) onSent(message);
  else sent.push(message);
};
// After the page's own handler, which the head script set first.
worker.addEventListener('message', (e) => (onDrawn ? onDrawn(e.data) : drawn.push(e.data)));

export function follow(sentTo, drawnTo) {
  onSent = sentTo;
  onDrawn = drawnTo;
  for (const m of sent.splice(0)) onSent(m);
  for (const m of drawn.splice(0)) onDrawn(m);
}
