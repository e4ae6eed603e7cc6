// Notes above the editor, and the output box of export and compare.
import {$, el} from './dom.js';
import {view} from './view.js';

// One note of each kind ("storage": the draft is not kept; "tabs": another
// tab changed it; "size": the text is too large to analyse; "said": the
// latest of the others), each shown until it is dismissed or the next of its
// kind replaces it.
export function note(text, bad, details, kind = 'said') {
  let box = $('notes').querySelector(`[data-kind="${kind}"]`);
  if (!box) {
    box = el('div');
    box.dataset.kind = kind;
    $('notes').append(box);
  }
  box.className = bad ? 'note bad' : 'note';
  const close = el('button', 'dismiss', '×');
  close.type = 'button';
  close.title = 'Dismiss this note';
  close.setAttribute('aria-label', 'Dismiss this note');
  close.addEventListener('click', () => {
    if (box.contains(document.activeElement)) view.focus();
    box.remove();
  });
  box.replaceChildren(close, el('span', '', text));
  if (details) {
    const more = el('details');
    more.append(el('summary', '', 'What the programs said'), el('pre', '', details));
    box.append(more);
  }
  return box;
}

export function dismiss(kind) {
  const box = $('notes').querySelector(`[data-kind="${kind}"]`);
  if (box) box.remove();
}

// A box that scrolls is a stop for Tab, so that the keys can scroll it.
export function reachScrolling() {
  for (const box of [$('output-text'), $('output-errors'), $('plan')]) {
    const scrolls = box.scrollHeight > box.clientHeight + 1 || box.scrollWidth > box.clientWidth + 1;
    if (scrolls) {
      box.tabIndex = 0;
    } else {
      box.removeAttribute('tabindex');
    }
  }
  // A plan wider than its box says so: its legend is at the far end.
  const plan = $('plan');
  $('plan-cue').hidden = !plan.querySelector('svg') || plan.scrollWidth <= plan.clientWidth + 1;
}

let outputFile = null;  // what the output's Download button gives

export function showOutput(title, text, errors, file) {
  $('output-head').textContent = title;
  $('output-text').classList.toggle('said', false);
  $('output-text').textContent = text;
  $('output-errors').textContent = errors;
  outputFile = file;
  $('output-save').hidden = !file;
  if (file) $('output-save').textContent = `Download ${file.name}`;
  $('output').hidden = false;
  reachScrolling();
  $('output').focus();
}

export function closeOutput() {
  $('output').hidden = true;
  view.focus();
}

export function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
  const a = el('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export function downloadOutput() {
  if (outputFile) download(outputFile.bytes, outputFile.name, 'text/plain');
}
