// The page's side of the worker's messages (web/protocol.js): requests and
// their replies, a text sent in pieces, and the other messages handed to
// the page's handlers by type.
import {Text} from '@codemirror/state';
import {toPage} from '../protocol.js';

// Started by the page's head as soon as the module's bytes were read, with
// its first messages held there until the handlers are given.
const worker = window.chantabWorker;

// What the worker said of the programs when they were ready.
export const programs = {ready: false, canFormat: false};

let nextId = 0;
const replies = new Map();
// A file's text, as the worker sends it piece by piece.
const pieces = new Map();

export function send(type, message = {}, transfer = []) {
  worker.postMessage({...message, type}, transfer);
}

// A request's reply, with `text` made of the pieces that came before it.
export function request(type, message = {}, transfer = []) {
  const id = ++nextId;
  return new Promise((resolve) => {
    replies.set(id, resolve);
    worker.postMessage({...message, type, id}, transfer);
  });
}

// How many requests wait for their reply.
export const waiting = () => replies.size;

function take(m, handlers) {
  if (m.type === toPage.piece) {
    const lines = m.text.split('\n');
    const sofar = pieces.get(m.id);
    pieces.set(m.id, sofar ? sofar.append(Text.of(['', ...lines])) : Text.of(lines));
    return;
  }
  if (m.type === toPage.reply) {
    if (pieces.has(m.id)) {
      m.text = pieces.get(m.id);
      pieces.delete(m.id);
    }
    const resolve = replies.get(m.id);
    replies.delete(m.id);
    if (resolve) resolve(m);
    return;
  }
  const handler = handlers[m.type];
  if (handler) handler(m);
}

// `handlers`: {type: function (message)} for every other type. The messages
// held until now go first.
export function listen(handlers) {
  for (const message of window.chantabWorkerMessages.splice(0)) take(message, handlers);
  worker.onmessage = (e) => take(e.data, handlers);
}
