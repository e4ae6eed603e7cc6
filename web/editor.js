// The editor's parts that draw what the programs said: control bytes as
// signs, explain's facts beside each line, the colour of each number's kind
// and its hover. They draw only the lines on the screen, and keep what they
// were given mapped through later edits until the next results replace it.
import {RangeSet, StateEffect, StateField} from '@codemirror/state';
import {Decoration, EditorView, GutterMarker, MatchDecorator, ViewPlugin, WidgetType, gutter, hoverTooltip} from '@codemirror/view';
import {byteOfSign} from './bytes.js';

const el = (tag, cls, text) => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

// ---- Control bytes -------------------------------------------------------
// Few fonts have Unicode's Control Pictures (DejaVu has none), so each sign
// is drawn as a small box holding its byte in hexadecimal, two digits one
// above the other, as wide as a character.
export const hexOf = (byte) => byte.toString(16).toUpperCase().padStart(2, '0');

class SignWidget extends WidgetType {
  constructor(byte) {
    super();
    this.byte = byte;
  }

  eq(other) {
    return other.byte === this.byte;
  }

  toDOM() {
    // The box takes the editor's font, to be a character wide; its digits
    // are smaller.
    const box = el('span', 'cm-sign');
    box.append(el('span', '', hexOf(this.byte)));
    box.title = `byte ${hexOf(this.byte)} (hexadecimal)`;
    return box;
  }

  ignoreEvent() {
    return false;
  }
}

const signMatcher = new MatchDecorator({
  regexp: /[\u2400-\u241f\u2421]/g,
  decoration: (match) => Decoration.replace({widget: new SignWidget(byteOfSign(match[0].charCodeAt(0)))}),
});

export const signs = ViewPlugin.fromClass(class {
  constructor(view) {
    this.signs = signMatcher.createDeco(view);
  }

  update(update) {
    this.signs = signMatcher.updateDeco(update, this.signs);
  }
}, {decorations: (plugin) => plugin.signs});

// ---- explain's lines -----------------------------------------------------
// The facts of each line the worker has sent, as gutter markers at the
// lines' starts, and the colours of their text by what the module read each
// piece of it as: no number is read here.
export const setLines = StateEffect.define();

class FactsMarker extends GutterMarker {
  constructor(line) {
    super();
    this.line = line;
  }

  eq(other) {
    return other.line.facts === this.line.facts && other.line.kind === this.line.kind;
  }

  toDOM() {
    const box = el('div', `cm-fact ${this.line.kind}`);
    box.title = this.line.facts;
    // The fields the line set are marked "*" by explain, and shown in bold.
    if (this.line.kind === 'record') {
      for (const part of this.line.facts.split(/(\S+\*)/)) box.append(part.endsWith('*') ? el('b', '', part) : part);
    } else {
      box.textContent = this.line.facts;
    }
    return box;
  }
}

// The colour of each kind of number on a record line; a number that a later
// one of its kind on the line replaced is struck through.
const numberClass = {
  frequency: 'cm-k-frequency', symbolRate: 'cm-k-symbolRate', constellation: 'cm-k-constellation', recordIndex: 'cm-k-index',
};
export const kindWords = {
  recordIndex: 'record index', frequency: 'frequency in kHz', symbolRate: 'symbol rate in kS/s',
  constellation: 'QAM constellation size',
};
// The name line's key, "=" and name are coloured as one.
const nameKinds = new Set(['key', 'separator', 'name']);

// What a number's hover says, by its mark.
const numberOf = new WeakMap();

// The marks of one line from its kinds, as the module read them (each
// {from, to, kind, ...} in the text as it is now).
function colourRanges(doc, start, line) {
  const ranges = [];
  if (line.kind === 'not-reached' || line.kind === 'outside') {
    ranges.push(Decoration.line({class: 'cm-k-dim'}).range(start));
  }
  const kinds = line.kinds || [];
  kinds.forEach((k, i) => {
    const from = Math.min(k.from, doc.length);
    const to = Math.min(k.to, doc.length);
    if (to <= from) return;
    let mark = null;
    if (k.kind in numberClass) {
      const replaced = line.kind === 'record' && kinds.some((later, j) => j > i && later.kind === k.kind);
      const cls = line.kind !== 'record' ? undefined : replaced ? 'cm-k-replaced' : numberClass[k.kind];
      mark = Decoration.mark({class: cls});
      numberOf.set(mark, {kind: k.kind, replaced, record: line.kind === 'record'});
    } else if (k.kind === 'comment') {
      mark = Decoration.mark({class: 'cm-k-comment'});
    } else if (line.kind === 'name' && nameKinds.has(k.kind)) {
      mark = Decoration.mark({class: 'cm-k-name'});
    }
    if (mark) ranges.push(mark.range(from, to));
  });
  return ranges;
}

// The field's value: {markers, colours}, both at line starts of the text
// as it is now.
export function explainedField() {
  return StateField.define({
    create: () => ({markers: RangeSet.empty, colours: Decoration.none}),
    update(value, tr) {
      let {markers, colours} = value;
      if (tr.docChanged) {
        markers = markers.map(tr.changes);
        colours = colours.map(tr.changes);
      }
      for (const effect of tr.effects) {
        if (!effect.is(setLines)) continue;
        // lines: each with `from` a position in the text as it is now.
        const {lines, replace, from, to} = effect.value;
        const doc = tr.state.doc;
        const newMarkers = [];
        const newColours = [];
        let last = -1;
        for (const line of lines) {
          const start = doc.lineAt(Math.min(line.from, doc.length)).from;
          if (start <= last) continue;
          last = start;
          newMarkers.push(new FactsMarker(line).range(start));
          newColours.push(...colourRanges(doc, start, line));
        }
        if (replace) {
          markers = RangeSet.of(newMarkers, true);
          colours = Decoration.set(newColours, true);
        } else {
          // The lines given replace what was drawn on them, to the end of
          // the last one.
          const end = to < 0 ? -1 : doc.lineAt(Math.min(to, doc.length)).to;
          const outside = (start) => start < from || start > end;
          markers = markers.update({filter: outside, add: newMarkers, sort: true});
          colours = colours.update({filter: outside, add: newColours, sort: true});
        }
      }
      return {markers, colours};
    },
    provide: (field) => EditorView.decorations.from(field, (value) => value.colours),
  });
}

// explain's line for the line starting at `from`, if the worker sent it.
export function lineAt(state, field, from) {
  let found = null;
  state.field(field).markers.between(from, from, (start, end, marker) => {
    if (start === from) found = marker.line;
  });
  return found;
}

export function factsGutter(field) {
  return gutter({
    class: 'cm-facts',
    side: 'after',
    renderEmptyElements: true,
    markers: (view) => view.state.field(field).markers,
  });
}

// Over a number: its kind, as the module read it, and the line's facts.
export function numberHover(field) {
  return hoverTooltip((view, pos) => {
    let found = null;
    view.state.field(field).colours.between(pos, pos, (from, to, deco) => {
      const number = numberOf.get(deco);
      if (number) found = {from, to, number};
    });
    if (!found) return null;
    const text = view.state.doc.lineAt(found.from);
    const line = lineAt(view.state, field, text.from);
    if (!line) return null;
    const said = view.state.sliceDoc(found.from, found.to);
    const {kind, replaced, record} = found.number;
    return {
      pos: found.from,
      end: found.to,
      above: true,
      create() {
        const box = el('div', 'cm-number-tip');
        box.append(el('div', 'kind', !record ? said : replaced ?
            `${said}: a value a later number of this line replaced` : `${said}: ${kindWords[kind]}`));
        box.append(el('div', `facts ${line.kind}`, `Line ${text.number}: ${line.facts}` +
            (line.channel ? ` (channel ${line.channel})` : '')));
        return {dom: box};
      },
    };
  });
}
