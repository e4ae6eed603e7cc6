// The description in the editor, and its versions: each change of the text
// (an edit, a text loaded, another channel plan) is a version; the worker's
// results name the version they are of, and places in them are mapped
// through the changes made since.
export const doc = {
  name: 'lineup.txt',
  coding: {latin1: false, crlf: false},
  size: 0,  // bytes, as the worker last counted them
  dirty: false,
  readOnly: false,
  untitled: false,  // started by New: never opened or saved
  baseline: null,  // {bytes, name} of the text as last opened or saved, for Compare
};

let version = 0;
let loaded = 0;  // the version of the text last loaded
let steps = [];  // [{version, changes}], the latest changes

export const current = () => version;
export const loadedVersion = () => loaded;

// A new text: its version, and no changes before it.
export function restart() {
  version++;
  loaded = version;
  steps = [];
  return version;
}

// A change of the text (a ChangeSet, empty for another analysis of the
// same text): its version.
export function step(changes) {
  version++;
  steps.push({version, changes});
  return version;
}

// Results are mapped from their version through the changes since: the
// last few hundred are enough.
export function forgetOld() {
  if (steps.length > 500) steps = steps.slice(-400);
}

function changesSince(since) {
  let composed = null;
  for (const s of steps) {
    if (s.version > since) composed = composed ? composed.compose(s.changes) : s.changes;
  }
  return composed;
}

// A position in version `since`'s text, in the text as it is now.
export const mapper = (since) => {
  const composed = changesSince(since);
  return composed ? (pos, assoc = -1) => composed.mapPos(pos, assoc) : (pos) => pos;
};
