// Bytes and the editor's text, one way and back, so that a file opened and
// saved unedited keeps every byte. Shared by the page and its worker.
//
// A file is shown as UTF-8 when it is that, else one character per byte
// (Latin-1). When every line ends in CR LF, its lines are joined by plain
// line breaks in the editor and by CR LF again in the bytes. Every other
// control byte but tab and line feed stands in the text as its sign from
// Unicode's Control Pictures (U+2400 to U+241F, U+2421 for 127), so that the
// editor, which turns a CR into a line break, cannot change one; typing such
// a sign types its byte.

export const signOf = (byte) => String.fromCharCode(byte === 0x7f ? 0x2421 : 0x2400 + byte);
export const byteOfSign = (code) => (code === 0x2421 ? 0x7f : code >= 0x2400 && code <= 0x241f ? code - 0x2400 : -1);
export const signPattern = /[\u2400-\u241f\u2421]/g;
const controlPattern = /[\x00-\x08\x0b-\x1f\x7f]/g;

const utf8Decoder = new TextDecoder('utf-8', {fatal: true, ignoreBOM: true});
const utf8Encoder = new TextEncoder();

export function latin1String(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return s;
}

export function latin1Bytes(string) {
  const bytes = new Uint8Array(string.length);
  for (let i = 0; i < string.length; i++) bytes[i] = string.charCodeAt(i);
  return bytes;
}

const withSigns = (text) => text.replace(controlPattern, (c) => signOf(c.charCodeAt(0)));

// The editor's text of `bytes` (which must be UTF-8 unless coding.latin1).
export function textOf(bytes, coding) {
  const raw = coding.latin1 ? latin1String(bytes) : utf8Decoder.decode(bytes);
  return withSigns(coding.crlf ? raw.replaceAll('\r\n', '\n') : raw);
}

// Text from elsewhere (a program's fix, a paste) as the editor holds it.
export function editorText(text, coding) {
  return withSigns(coding.crlf ? text.replaceAll('\r\n', '\n') : text);
}

// The first character of `text` that the coding cannot hold, or null.
export function refusedIn(text, coding) {
  if (!coding.latin1) return null;
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (code > 0xff && byteOfSign(code) < 0) return ch;
  }
  return null;
}

// The bytes of `text`, one piece of the editor's text (lines joined by "\n").
export function bytesOf(text, coding) {
  let mapped = text.replace(signPattern, (c) => String.fromCharCode(byteOfSign(c.charCodeAt(0))));
  if (coding.crlf) mapped = mapped.replaceAll('\n', '\r\n');
  return coding.latin1 ? latin1Bytes(mapped) : utf8Encoder.encode(mapped);
}

// The bytes of a document given as its lines (an iterable of strings),
// encoded a piece at a time rather than as one string of it all.
export function bytesOfLines(lines, coding) {
  const end = coding.crlf ? '\r\n' : '\n';
  const pieces = [];
  let size = 0;
  let chunk = null;
  const flush = () => {
    const piece = bytesOf(chunk, {latin1: coding.latin1, crlf: false});
    pieces.push(piece);
    size += piece.length;
    chunk = '';
  };
  for (const line of lines) {
    chunk = chunk === null ? line : chunk + end + line;
    if (chunk.length > 65536) flush();
  }
  if (chunk !== null) flush();
  if (pieces.length === 1) return pieces[0];
  const out = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    out.set(piece, at);
    at += piece.length;
  }
  return out;
}

const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The way to show `bytes` that gives them back unchanged.
export function codingFor(bytes) {
  let lf = 0;
  let crlf = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 0x0a) {
      lf++;
      if (i > 0 && bytes[i - 1] === 0x0d) crlf++;
    }
  }
  const coding = {latin1: false, crlf: lf > 0 && crlf === lf};
  try {
    if (sameBytes(bytesOf(textOf(bytes, coding), coding), bytes)) return coding;
  } catch (e) {
    // not UTF-8
  }
  coding.latin1 = true;
  return coding;
}

// How many bytes a character of the editor's text stands for in UTF-8: a
// sign one, its byte.
const utf8Size = (code) => (byteOfSign(code) >= 0 || code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4);

// How many bytes `lineText` stands for.
export function byteLength(lineText, coding) {
  if (coding.latin1) return lineText.length;
  let bytes = 0;
  for (const ch of lineText) {
    bytes += utf8Size(ch.codePointAt(0));
  }
  return bytes;
}

// The place in `lineText` of the byte column `byteColumn` (from 0) of the
// line as stored: check's columns count bytes.
export function charIndexAtByte(lineText, byteColumn, coding) {
  if (coding.latin1) return Math.min(byteColumn, lineText.length);
  let bytes = 0;
  let index = 0;
  for (const ch of lineText) {
    if (bytes >= byteColumn) return index;
    bytes += utf8Size(ch.codePointAt(0));
    index += ch.length;
  }
  return index;
}

// charIndexAtByte for each of `byteColumns`, which must not decrease, in one
// walk along the line.
export function charIndicesAtBytes(lineText, byteColumns, coding) {
  if (coding.latin1) return byteColumns.map((column) => Math.min(column, lineText.length));
  const indices = [];
  let bytes = 0;
  let index = 0;
  for (const ch of lineText) {
    while (indices.length < byteColumns.length && bytes >= byteColumns[indices.length]) indices.push(index);
    if (indices.length === byteColumns.length) return indices;
    bytes += utf8Size(ch.codePointAt(0));
    index += ch.length;
  }
  while (indices.length < byteColumns.length) indices.push(index);
  return indices;
}
