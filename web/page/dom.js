// The page's small words for its own elements and sentences.
import {hexOf} from '../editor.js';

export const $ = (id) => document.getElementById(id);
export const el = (tag, cls, text) => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};
export const plural = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;
export const megabytes = (n) => `${(n / 1048576).toFixed(1)} MB`;

// A file's name in the page's own sentences: control characters as \xNN,
// as the programs write them.
export const shown = (name) => name.replace(/[\x00-\x1f\x7f]/g,
    (c) => `\\x${hexOf(c.charCodeAt(0)).toLowerCase()}`);
// What a program said about an inner file, with the person's name for it.
export const named = (text, names) => Object.entries(names).reduce((t, [inner, name]) => t.split(inner).join(shown(name)), text);
