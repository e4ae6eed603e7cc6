// Draws a terminal screen, as `tmux capture-pane -p -e` writes it (text with
// SGR colour sequences), as an SVG picture: one cell per column, in a
// monospaced font, on a dark background.
//   node docs/terminal_to_svg.mjs COLUMNS < screen.txt > screen.svg
import { readFileSync } from 'node:fs';

const columns = Number(process.argv[2]);
if (!Number.isInteger(columns) || columns <= 0) {
  process.stderr.write('usage: node terminal_to_svg.mjs COLUMNS < screen.txt > screen.svg\n');
  process.exit(2);
}
const kCellWidth = 8.43;  // DejaVu Sans Mono at 14 px advances 0.602 em
const kCellHeight = 18;
const kFontSize = 14;
const kPad = 10;
const kForeground = '#d4d4d4';
const kBackground = '#1e1e1e';
// The 16 colours of the terminal's palette.
const kPalette = [
  '#1e1e1e', '#cd3131', '#0dbc79', '#e5e510', '#2472c8', '#bc3fbc', '#11a8cd', '#e5e5e5',
  '#666666', '#f14c4c', '#23d18b', '#f5f543', '#3b8eea', '#d670d6', '#29b8db', '#ffffff',
];

function color256(n) {
  if (n < 16) return kPalette[n];
  if (n >= 232) {
    const level = 8 + (n - 232) * 10;
    return rgb(level, level, level);
  }
  const steps = [0, 95, 135, 175, 215, 255];
  const i = n - 16;
  return rgb(steps[Math.floor(i / 36)], steps[Math.floor(i / 6) % 6], steps[i % 6]);
}

function rgb(r, g, b) {
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
}

// Applies the parameters of one SGR sequence to `style`.
function applySgr(style, params) {
  const codes = params === '' ? [0] : params.split(/[;:]/).map(Number);
  for (let i = 0; i < codes.length; ++i) {
    const code = codes[i];
    const extended = () => {
      if (codes[i + 1] === 5) {
        i += 2;
        return color256(codes[i]);
      }
      i += 4;
      return rgb(codes[i - 2], codes[i - 1], codes[i]);
    };
    if (code === 0) Object.assign(style, { fg: null, bg: null, bold: false, italic: false, underline: false, reverse: false });
    else if (code === 1) style.bold = true;
    else if (code === 3) style.italic = true;
    else if (code === 4) style.underline = true;
    else if (code === 7) style.reverse = true;
    else if (code === 22) style.bold = false;
    else if (code === 23) style.italic = false;
    else if (code === 24) style.underline = false;
    else if (code === 27) style.reverse = false;
    else if (code >= 30 && code <= 37) style.fg = kPalette[code - 30];
    else if (code === 38) style.fg = extended();
    else if (code === 39) style.fg = null;
    else if (code >= 40 && code <= 47) style.bg = kPalette[code - 40];
    else if (code === 48) style.bg = extended();
    else if (code === 49) style.bg = null;
    else if (code >= 90 && code <= 97) style.fg = kPalette[code - 90 + 8];
    else if (code >= 100 && code <= 107) style.bg = kPalette[code - 100 + 8];
  }
}

// Cells a character takes: two for wide ones (emoji and East Asian wide).
function width(ch) {
  const c = ch.codePointAt(0);
  if (c >= 0x1f300 && c <= 0x1faff) return 2;
  if ((c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
      (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xff60)) return 2;
  return 1;
}

function escape(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

const lines = readFileSync(0, 'utf8').replace(/\n$/, '').split('\n');
const out = [];
const style = { fg: null, bg: null, bold: false, italic: false, underline: false, reverse: false };
lines.forEach((line, row) => {
  const y = kPad + row * kCellHeight;
  let column = 0;
  let at = 0;
  while (at < line.length) {
    const sgr = /^\x1b\[([0-9;:]*)m/.exec(line.slice(at));
    if (sgr) {
      applySgr(style, sgr[1]);
      at += sgr[0].length;
      continue;
    }
    // A run of characters in one style.
    let text = '';
    let cells = 0;
    const xs = [];  // each character at its own cell: no drift along a line
    while (at < line.length && line[at] !== '\x1b') {
      const ch = String.fromCodePoint(line.codePointAt(at));
      xs.push((kPad + (column + cells) * kCellWidth).toFixed(1));
      text += ch;
      cells += width(ch);
      at += ch.length;
    }
    if (text === '') {  // another escape sequence: skipped
      at += /^\x1b\[[0-9;?]*[A-Za-z]?/.exec(line.slice(at))[0].length || 1;
      continue;
    }
    let fg = style.fg ?? kForeground;
    let bg = style.bg;
    if (style.reverse) [fg, bg] = [bg ?? kBackground, fg];
    const x = kPad + column * kCellWidth;
    if (bg) {
      out.push(`<rect x="${x.toFixed(1)}" y="${y}" width="${(cells * kCellWidth).toFixed(1)}" height="${kCellHeight}" fill="${bg}"/>`);
    }
    if (text.trim() !== '') {
      const attributes = [
        `x="${xs.join(' ')}"`, `y="${y + kCellHeight - 5}"`, `fill="${fg}"`,
        style.bold ? 'font-weight="bold"' : '', style.italic ? 'font-style="italic"' : '',
        style.underline ? 'text-decoration="underline"' : '',
      ].filter(Boolean).join(' ');
      out.push(`<text ${attributes}>${escape(text)}</text>`);
    }
    column += cells;
  }
});

const svgWidth = Math.ceil(2 * kPad + columns * kCellWidth);
const svgHeight = 2 * kPad + lines.length * kCellHeight;
process.stdout.write(`<svg xmlns="http://www.w3.org/2000/svg" width="${svgWidth}" height="${svgHeight}" ` +
  `font-family="DejaVu Sans Mono, monospace" font-size="${kFontSize}" xml:space="preserve">\n` +
  `<rect width="100%" height="100%" fill="${kBackground}"/>\n${out.join('\n')}\n</svg>\n`);
