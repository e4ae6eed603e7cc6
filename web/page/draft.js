// The draft in this browser's storage, and other tabs of the page. The
// bytes are kept as a byte string, with a version that grows with each
// write, so that no tab writes over a newer draft than the one it shows.
// It is written once typing rests (300 ms, or every 2 s of typing), with the
// bytes the worker makes: nothing is encoded or stored here on a key.
import {bytesOfLines, latin1String, textOf} from '../bytes.js';
import {draftLimit} from '../limits.js';
import {toWorker} from '../protocol.js';
import {el, megabytes} from './dom.js';
import {drawDocState} from './drawing.js';
import {request} from './messages.js';
import {dismiss, note} from './notes.js';
import {followText, loadSized} from './text.js';
import {current, doc} from './versions.js';
import {view} from './view.js';

// Each copy of the page keeps its own draft, by its address: copies opened
// from disk differ only there.
const storageKey = `chantab-page.draft:${location.href.replace(/[?#].*$/, '')}`;
const placeKey = `${storageKey}:place`;  // the cursor and the scroll, kept apart from the text
const sharedKey = 'chantab-page.draft';  // where earlier pages kept one draft for all copies

let keptVersion = 0;  // the version of the draft this tab last read or wrote
let unkept = false;  // this tab has text that is not in the draft
let newer = null;  // another tab's newer draft, while this tab has unkept text
let keptFor = -1;  // the text's version last kept (or found too large to keep)
let lastBytes = null;
let keepTimer = null;
let unkeptSince = 0;
let placeTimer = null;

// Whether the text as it is now is kept (or was found too large to keep).
export const isKept = () => keptFor === current();

// Another analysis of the same text, as version `version`: still kept if
// the text was.
export function sameText(before, version) {
  if (keptFor === before) keptFor = version;
}

function keepSoon() {
  if (keepTimer !== null) clearTimeout(keepTimer);
  const now = performance.now();
  if (!unkeptSince) unkeptSince = now;
  keepTimer = setTimeout(keepNow, now - unkeptSince > 2000 ? 0 : 300);
}

async function keepNow() {
  keepTimer = null;
  if (isKept() || doc.readOnly) return;
  const asked = current();
  const {bytes, size} = await request(toWorker.draft);
  if (asked !== current() || isKept()) return;  // a later edit asks again
  unkeptSince = 0;
  keep(bytes, size);
}

// The version of the stored draft, read without taking its bytes apart.
function storedVersion() {
  const json = storedDraft(storageKey);
  if (json === null) return 0;
  const first = /^\{"version":(\d+),/.exec(json);
  if (first) return Number(first[1]);
  const draft = draftOf(json);
  return draft ? draft.version : 0;
}

// Keeps `bytes` (a byte string; null: too large) as the text now, or the
// bytes given last when none are.
export function keep(bytes, size) {
  if (bytes !== undefined) lastBytes = bytes;
  keptFor = current();
  if (newer) return;
  const stored = storedVersion();
  if (stored > keptVersion) {
    otherTab(draftOf(storedDraft(storageKey)));
    return;
  }
  if (lastBytes === null) {
    note(`This browser does not keep a text of ${megabytes(size)}: save it as a file.`, true, undefined, 'storage');
    return;
  }
  const next = Math.max(keptVersion, stored) + 1;
  try {
    // The version first, where storedVersion reads it.
    localStorage.setItem(storageKey, JSON.stringify({
      version: next,
      name: doc.name,
      bytes: lastBytes,
      latin1: doc.coding.latin1,
      crlf: doc.coding.crlf,
      dirty: doc.dirty,
      untitled: doc.untitled,
      time: new Date().toISOString(),
    }));
    keptVersion = next;
    unkept = false;
    dismiss('storage');
  } catch (e) {
    note(`This browser does not keep the text (${e.message}): save it as a file.`, true, undefined, 'storage');
  }
}

// The cursor and the first line on the screen, apart from the text, so that
// moving the cursor does not write the text again.
function keepPlace() {
  if (placeTimer !== null) return;
  placeTimer = setTimeout(() => {
    placeTimer = null;
    const {anchor, head} = view.state.selection.main;
    const top = view.lineBlockAtHeight(view.scrollDOM.scrollTop).from;
    try {
      localStorage.setItem(placeKey, JSON.stringify({anchor, head, top, version: keptVersion}));
    } catch (e) {
      // the place is a convenience; the text's own note says when nothing is kept
    }
  }, 300);
}

followText((what) => {
  if (what === 'moved') {
    keepPlace();
    return;
  }
  if (what === 'edited') unkept = true;
  keepSoon();
});

function storedDraft(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

function draftOf(json) {
  try {
    const draft = JSON.parse(json || 'null');
    if (!draft || typeof draft.bytes !== 'string') return null;
    const bytes = new Uint8Array(draft.bytes.length);
    for (let i = 0; i < bytes.length; i++) bytes[i] = draft.bytes.charCodeAt(i) & 0xff;
    return {...draft, bytes, version: Number.isSafeInteger(draft.version) ? draft.version : 0};
  } catch (e) {
    return null;
  }
}

function placeOf(draft) {
  try {
    const place = JSON.parse(storedDraft(placeKey) || 'null');
    return place && place.version === draft.version ? place : null;
  } catch (e) {
    return null;
  }
}

function showDraft(draft, place) {
  const coding = {latin1: !!draft.latin1, crlf: !!draft.crlf};
  const head = view.state.selection.main.head;
  loadSized(textOf(draft.bytes, coding), coding, draft.name || doc.name, !!draft.dirty, draft.bytes.length,
      place || {anchor: head, head});
  doc.untitled = !!draft.untitled;
  // A draft with no edits is what was last opened or saved.
  if (!draft.dirty && !draft.untitled) doc.baseline = {bytes: draft.bytes, name: doc.name};
  drawDocState();
  lastBytes = null;
  keptVersion = draft.version;
  keptFor = current();
  unkept = false;
  newer = null;
}

export const timeOf = (draft) => new Date(draft.time).toLocaleString();

// Another tab of this page kept `draft`: shown here when this tab has
// nothing unkept; otherwise neither is lost until the person chooses.
function otherTab(draft) {
  if (!unkept && !newer) {
    showDraft(draft);
    note(`Another tab of this page changed the text (${timeOf(draft)}): this tab now shows that text.`,
        false, undefined, 'tabs');
    return;
  }
  newer = draft;
  const box = note(`Another tab of this page changed the text (${timeOf(draft)}) while this tab had edits ` +
      'that are not kept: neither is written over until you choose.', true, undefined, 'tabs');
  const theirs = el('button', '', 'Show the other tab\'s text');
  theirs.type = 'button';
  theirs.addEventListener('click', () => {
    const latest = draftOf(storedDraft(storageKey));
    if (latest) showDraft(latest);
    dismiss('tabs');
  });
  const mine = el('button', '', 'Keep this tab\'s text');
  mine.type = 'button';
  mine.addEventListener('click', () => {
    const latest = draftOf(storedDraft(storageKey));
    keptVersion = Math.max(keptVersion, latest ? latest.version : 0, newer ? newer.version : 0);
    newer = null;
    dismiss('tabs');
    keep();
  });
  box.append(theirs, mine);
}

// A storage event: another tab wrote to this browser's storage.
export function storageChanged(e) {
  if (e.key !== storageKey) return;
  const draft = draftOf(e.newValue);
  if (draft && draft.version > keptVersion) otherTab(draft);
}

// Leaving before the worker gave the last edit's bytes: they are made here,
// once, so that the draft has every key.
export function keepOnLeaving() {
  if (isKept() || doc.readOnly) return;
  const bytes = bytesOfLines(view.state.doc.iterLines(), doc.coding);
  if (bytes.length <= draftLimit) keep(latin1String(bytes), bytes.length);
}

// The draft kept, shown, or null when there is none. A draft an earlier
// page kept for every copy goes to the first copy opened, and moves to this
// copy's own key.
export function restoreDraft() {
  let draft = draftOf(storedDraft(storageKey));
  if (!draft) {
    draft = draftOf(storedDraft(sharedKey));
    if (draft) draft.version = 0;
  }
  if (!draft) return null;
  showDraft(draft, placeOf(draft));
  if (draft.version === 0) {
    unkept = true;
    lastBytes = latin1String(draft.bytes);
    keep();
    try {
      if (!unkept) localStorage.removeItem(sharedKey);
    } catch (e) {
      // kept where it was
    }
  }
  return draft;
}
