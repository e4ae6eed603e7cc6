// Descriptions made from a seed: mostly well-formed line-ups, with the
// faults and oddities people write (and bytes they do not mean to) mixed in
// at rates that let every ending of chantab occur.

// A small seeded generator (mulberry32): the same seed, the same files.
export function makeRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    below: (n) => Math.floor(next() * n),
    chance: (p) => next() < p,
    pick(items) {
      return items[Math.floor(next() * items.length)];
    },
  };
}

const sizes = [16, 32, 64, 128, 256];
const rates = [6900, 6875, 5217, 5000, 7000, 3450];

function frequency(r) {
  const khz = 50000 + 8000 * r.below(110) + (r.chance(0.1) ? r.below(1000) : 0);
  switch (r.below(12)) {
    case 0:
      return `$${khz.toString(16).toUpperCase()}`;
    case 1:
      return `0x${khz.toString(16)}`;
    case 2:
      return `+${khz}`;
    default:
      return String(khz);
  }
}

// A token that is no integer, or one at the edges of the conversion.
function oddToken(r) {
  return r.pick(['abc', '12a', '0x', '$', '-', '+', '1 2', '2147483647', '2147483648', '-2147483648',
    '-2147483649', 'FFFFFFFF', '$FFFFFFFF', '0x100000000', 'x1F', 'X1f', '00000474000', '-5', '0',
    '1e6', '474.000', '\u00e9', '\x00', '\x1a', '']);
}

function numberToken(r) {
  if (r.chance(0.02)) {
    return oddToken(r);
  }
  switch (r.below(14)) {
    case 0:
      return String(r.pick(sizes) + r.pick([-1, 1]));
    case 1:
      return String(r.below(300));
    case 2:
    case 3:
    case 4:
      return String(r.pick(sizes));
    case 5:
    case 6:
      return String(r.pick(rates));
    default:
      return frequency(r);
  }
}

function numberLine(r) {
  const count = r.chance(0.03) ? 5 : 1 + r.below(4);
  const tokens = [frequency(r)];
  for (let i = 1; i < count; i++) {
    tokens.push(numberToken(r));
  }
  const separator = () => (r.chance(0.95) ? r.pick([', ', ',', ' , ', ',\t', ' ,']) : r.pick([' ', '\t', ',,']));
  let line = (r.chance(0.1) ? ' ' : '') + tokens.map((t, i) => (i ? separator() : '') + t).join('');
  if (r.chance(0.2)) {
    line += `${r.pick(['', ' ', '\t'])}; ${r.pick(['news', 'films', 'S21', '474000', 'x = y'])}`;
  }
  return line;
}

function nameLine(r) {
  const key = r.chance(0.95) ? r.pick(['NAME', 'name', 'Name', 'NaMe', ' NAME']) : r.pick(['NAMES', 'NAM']);
  const equals = r.pick(['=', ' = ', '= ', ' =', '\t=\t']);
  let value;
  switch (r.below(20)) {
    case 0:
      value = '';
      break;
    case 1:
      value = 'N'.repeat(60 + r.below(10));  // about the longest name a table holds
      break;
    case 2:
      value = 'Caf\xe9 T\xe9l\xe9 \x80\xff';  // Latin-1 bytes, not UTF-8
      break;
    case 3:
      value = 'Net ; with a comment';
      break;
    case 4:
      value = 'Town = Cable';
      break;
    default:
      value = r.pick(['Riverside Cable', 'Net', 'A', 'Kabel 1', 'caf\u00e9']);
  }
  return key + equals + value;
}

function otherLine(r) {
  switch (r.chance(0.1) ? r.pick([4, 5, 7]) : r.pick([0, 1, 2, 3, 6])) {
    case 0:
      return '';
    case 1:
      return `; ${r.pick(['comment', 'NAME = not this', '474000'])}`;
    case 2:
      return `${r.pick(['VERSION', 'LOCATION', 'X'])} = ${r.pick(['1', 'here', ''])}`;
    case 3:
      return ' \t ';
    case 4:
      return `${frequency(r)} ;${'c'.repeat(250 + r.below(12))} 6900`;  // past the comment's reach
    case 5:
      return String.fromCharCode(...Array.from({ length: 1 + r.below(12) }, () => r.below(256)));
    case 6:
      return '=';
    default:
      return `${r.pick(['NAME', 'Name'])}`;
  }
}

// One description as bytes; its text held as Latin-1 so that every char is one byte.
export function generateDescription(r) {
  const lines = [];
  const nameAt = r.chance(0.04) ? -1 : r.below(3);
  const count = r.below(r.chance(0.1) ? 60 : 14);
  for (let i = 0; i < Math.max(count, nameAt + 1); i++) {
    if (i === nameAt) {
      lines.push(nameLine(r));
    } else if (r.chance(0.02)) {
      lines.push(nameLine(r));
    } else if (r.chance(0.15)) {
      lines.push(otherLine(r));
    } else {
      lines.push(numberLine(r));
    }
  }
  const end = r.chance(0.9) ? r.pick(['\n', '\r\n']) : r.pick(['\r', '\x1a', 'mixed']);
  let text = '';
  lines.forEach((line, i) => {
    text += line;
    if (i < lines.length - 1 || r.chance(0.8)) {
      text += end === 'mixed' ? r.pick(['\n', '\r\n', '\r', '\n\r', '\x1a']) : end;
    }
  });
  if (r.chance(0.03)) {
    text += '\x1a';
  }
  return new Uint8Array(Buffer.from(text, 'latin1'));
}
