// What the person does, and what the browser does to the page, given to
// the commands.
import {$} from './dom.js';
import {
  compareWith, compareWithSaved, downloadPlan, downloadTable, exportTable, formatDescription, newDescription, openFile,
  planChosen, saveDescription, shareLink,
} from './commands.js';
import {keepOnLeaving, storageChanged} from './draft.js';
import {closeOutput, downloadOutput, reachScrolling} from './notes.js';
import {doc} from './versions.js';

// A file input's file, taken once: the same file chosen again is a change.
const chosen = (handle) => (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (file) handle(file);
};

export function listenToEvents() {
  $('new').addEventListener('click', newDescription);
  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', chosen(openFile));
  $('compare').addEventListener('click', () => $('compare-file').click());
  $('compare-file').addEventListener('change', chosen(compareWith));
  $('compare-saved').addEventListener('click', compareWithSaved);
  $('share').addEventListener('click', shareLink);
  $('plan-save').addEventListener('click', downloadPlan);
  $('save').addEventListener('click', saveDescription);
  $('format').addEventListener('click', formatDescription);
  $('table').addEventListener('click', downloadTable);
  $('export-dvbv5').addEventListener('click', () => exportTable('dvbv5'));
  $('export-channel').addEventListener('click', () => exportTable('channel'));
  $('output-save').addEventListener('click', downloadOutput);
  $('output-close').addEventListener('click', closeOutput);
  $('plan-name').addEventListener('change', (e) => planChosen(e.target.value));
  $('editor').addEventListener('dragover', (e) => e.preventDefault());
  $('editor').addEventListener('drop', (e) => {
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    e.preventDefault();
    e.stopPropagation();
    openFile(file);
  }, true);

  document.addEventListener('keydown', (e) => {
    const ctrl = e.ctrlKey || e.metaKey;
    const key = e.key.toLowerCase();
    if (ctrl && !e.altKey && !e.shiftKey && key === 'o') {
      e.preventDefault();
      $('open').click();
    } else if (ctrl && !e.altKey && !e.shiftKey && key === 's') {
      e.preventDefault();
      saveDescription();
    } else if (ctrl && !e.altKey && !e.shiftKey && key === 'b') {
      e.preventDefault();
      downloadTable();
    } else if (!ctrl && e.altKey && e.shiftKey && e.code === 'KeyF') {
      e.preventDefault();
      formatDescription();
    } else if (e.key === 'Escape' && !$('output').hidden) {
      $('output-close').click();
    }
  });

  window.addEventListener('resize', reachScrolling);
  window.addEventListener('storage', storageChanged);
  window.addEventListener('pagehide', keepOnLeaving);
  window.addEventListener('beforeunload', (e) => {
    if (!doc.dirty) return;
    e.preventDefault();
    e.returnValue = '';
  });
}
