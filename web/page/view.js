// The editor: one view, whose state each text loaded replaces (text.js),
// and the field of explain's lines that its parts draw.
import {EditorView} from '@codemirror/view';
import {explainedField} from '../editor.js';
import {doc} from './versions.js';

export const explained = explainedField(() => doc.coding);
export const view = new EditorView({parent: document.getElementById('editor')});
