// The editor's parts that draw what the programs said: control bytes as
// signs, explain's facts beside each line, the colour of each number's kind
// and its hover. They draw only the lines on the screen, and keep what they
// were given mapped through later edits until the next results replace it.
import {RangeSet, StateEffect, StateField} from '@codemirror/state';
import {Decoration, EditorView, GutterMarker, MatchDecorator, ViewPlugin, WidgetType, gutter, hoverTooltip} from '@codemirror/view';
import {byteOfSign, charIndexAtByte} from './bytes.js';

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
// lines' starts, and the colours of their numbers.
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

// What a number token's value says, as the facts tell it: the field of the
// line's record that holds this value among those the line set.
const fieldOfRecord = {
  index: 'index', frequency: 'frequency_khz', symbolRate: 'symbol_rate_ksps', constellation: 'constellation',
};
export const kindWords = {
  index: 'record index', frequency: 'frequency in kHz', symbolRate: 'symbol rate in kS/s',
  constellation: 'QAM constellation size',
};

// A token's value read as chantab's numbers are written (decimal, or
// hexadecimal after $, x, X, 0x or 0X, taken as signed 32 bits), only to
// find it among the record's fields: the fields and their kinds are the
// programs' word.
function valueOf(token) {
  const decimal = /^[+-]?\d+$/.exec(token);
  if (decimal) return Number(token);
  const hex = /^(-?)(?:\$|0x|0X|x|X)([0-9a-fA-F]{1,8})$/.exec(token);
  if (!hex) return null;
  let value = parseInt(hex[2], 16) | 0;
  if (hex[1]) value = -value | 0;
  return value;
}

// The line's number tokens and its comment: where they stand, and what kind
// the facts give each number.
export function tokensOf(text, line, coding) {
  const semicolon = text.indexOf(';');
  const code = semicolon < 0 ? text : text.slice(0, semicolon);
  const tokens = [];
  for (const match of code.matchAll(/[^\s,]+/g)) {
    const value = valueOf(match[0]);
    if (value === null) continue;
    let kind = null;
    if (line && line.record) {
      kind = line.set.find((field) => line.record[fieldOfRecord[field]] === value) || null;
    }
    tokens.push({from: match.index, to: match.index + match[0].length, value, kind, text: match[0]});
  }
  // A comment reaches over at most 255 bytes, the ";" included.
  const comment = semicolon < 0 ? null :
      {from: semicolon, to: semicolon + charIndexAtByte(text.slice(semicolon), 255, coding)};
  return {tokens, comment};
}

function colourRanges(doc, from, line, coding) {
  const text = doc.lineAt(from);
  const ranges = [];
  if (line.kind === 'not-reached' || line.kind === 'outside') {
    ranges.push(Decoration.line({class: 'cm-k-dim'}).range(text.from));
  }
  const {tokens, comment} = tokensOf(text.text, line, coding);
  if (line.kind === 'name') {
    const end = comment ? comment.from : text.length;
    if (end > 0) ranges.push(Decoration.mark({class: 'cm-k-name'}).range(text.from, text.from + end));
  } else if (line.kind === 'record') {
    for (const token of tokens) {
      const kind = token.kind || 'replaced';
      ranges.push(Decoration.mark({class: `cm-k-${kind}`}).range(text.from + token.from, text.from + token.to));
    }
  }
  if (comment && comment.to > comment.from) {
    ranges.push(Decoration.mark({class: 'cm-k-comment'}).range(text.from + comment.from, text.from + comment.to));
  }
  return ranges;
}

// The field's value: {markers, colours}, both at line starts of the text
// as it is now.
export function explainedField(codingOf) {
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
        const coding = codingOf(tr.state);
        const newMarkers = [];
        const newColours = [];
        let last = -1;
        for (const line of lines) {
          const start = doc.lineAt(Math.min(line.from, doc.length)).from;
          if (start <= last) continue;
          last = start;
          newMarkers.push(new FactsMarker(line).range(start));
          newColours.push(...colourRanges(doc, start, line, coding));
        }
        if (replace) {
          markers = RangeSet.of(newMarkers, true);
          colours = Decoration.set(newColours, true);
        } else {
          const outside = (start) => start < from || start > to;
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

// Over a number: the kind the facts give it, and the line's facts.
export function numberHover(field, codingOf) {
  return hoverTooltip((view, pos) => {
    const text = view.state.doc.lineAt(pos);
    const line = lineAt(view.state, field, text.from);
    if (!line) return null;
    const {tokens} = tokensOf(text.text, line, codingOf(view.state));
    const token = tokens.find((t) => text.from + t.from <= pos && pos <= text.from + t.to);
    if (!token) return null;
    return {
      pos: text.from + token.from,
      end: text.from + token.to,
      above: true,
      create() {
        const box = el('div', 'cm-number-tip');
        box.append(el('div', 'kind', token.kind ? `${token.text}: ${kindWords[token.kind]}` :
            line.kind === 'record' ? `${token.text}: a value a later number of this line replaced` : token.text));
        box.append(el('div', `facts ${line.kind}`, `Line ${text.number}: ${line.facts}` +
            (line.channel ? ` (channel ${line.channel})` : '')));
        return {dom: box};
      },
    };
  });
}
