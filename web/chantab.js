// The page: moves bytes between the editor, the files and the programs
// (chantab and chantab-inspect compiled to WebAssembly), and draws what they
// say. Every judgement about a description is the programs'.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  function notLoaded(error) {
    $('status').textContent = `The compiler did not load: ${error}`;
  }
  // The programs, instantiated as soon as their WebAssembly has compiled
  // (see the page's head), while the page sets itself up.
  const programs = createChantab({
    instantiateWasm(imports, receive) {
      window.chantabWasm.then((wasm) => WebAssembly.instantiate(wasm, imports)).then(receive, notLoaded);
      return {};
    },
  });

  const source = $('source');
  const noBytes = new Uint8Array(0);
  // Each copy of the page keeps its own draft, by its address: copies opened
  // from disk differ only there.
  const storageKey = `chantab-page.draft:${location.href.replace(/[?#].*$/, '')}`;
  const sharedKey = 'chantab-page.draft';  // where earlier pages kept one draft for all copies

  // ---- Bytes and the editor's text -------------------------------------
  // Control bytes show as their signs in Unicode's Control Pictures block, so
  // that every byte stays visible and a textarea (which turns CR into LF)
  // cannot change one.
  const signOf = (byte) => String.fromCharCode(byte === 0x7f ? 0x2421 : 0x2400 + byte);
  const byteOfSign = (code) => (code === 0x2421 ? 0x7f : code >= 0x2400 && code <= 0x241f ? code - 0x2400 : -1);
  const utf8Decoder = new TextDecoder('utf-8', {fatal: true, ignoreBOM: true});
  const utf8Encoder = new TextEncoder();

  function latin1String(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return s;
  }

  function textOf(bytes, coding) {
    const raw = coding.latin1 ? latin1String(bytes) : utf8Decoder.decode(bytes);
    const lines = coding.crlf ? raw.split('\r\n') : [raw];
    return lines
        .map((part) => part.replace(/[\x00-\x08\x0b-\x1f\x7f]/g, (c) => signOf(c.charCodeAt(0))))
        .join('\n');
  }

  // The bytes of `text`, or a string naming the first character that the
  // coding cannot hold.
  function bytesOf(text, coding) {
    let mapped = '';
    let refused = null;
    for (const ch of text) {
      const code = ch.codePointAt(0);
      const sign = byteOfSign(code);
      if (sign >= 0) {
        mapped += String.fromCharCode(sign);
      } else if (ch === '\n' && coding.crlf) {
        mapped += '\r\n';
      } else {
        if (coding.latin1 && code > 0xff && refused === null) refused = ch;
        mapped += ch;
      }
    }
    if (refused !== null) return refused;
    if (!coding.latin1) return utf8Encoder.encode(mapped);
    const out = new Uint8Array(mapped.length);
    for (let i = 0; i < mapped.length; i++) out[i] = mapped.charCodeAt(i);
    return out;
  }

  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // The way to show `bytes` that gives them back unchanged.
  function codingFor(bytes) {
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
      const text = textOf(bytes, coding);
      const back = bytesOf(text, coding);
      if (typeof back !== 'string' && sameBytes(back, bytes)) return coding;
    } catch (e) {
      // not UTF-8
    }
    coding.latin1 = true;
    return coding;
  }

  // Byte offsets of a line's characters, to turn check's byte columns into
  // places in the editor.
  function charIndexAtByte(lineText, byteColumn, coding) {
    let bytes = 0;
    let index = 0;
    for (const ch of lineText) {
      if (bytes >= byteColumn) return index;
      const code = ch.codePointAt(0);
      bytes += coding.latin1 || byteOfSign(code) >= 0 ? 1 : code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
      index += ch.length;
    }
    return index;
  }

  // ---- The document ------------------------------------------------------
  const doc = {
    name: 'lineup.txt',
    coding: {latin1: false, crlf: false},
    bytes: noBytes,
    text: '',
    dirty: false,
  };

  function hexBytes(hex) {
    const clean = hex.replace(/[^0-9a-fA-F]/g, '');
    const out = new Uint8Array(clean.length / 2);
    for (let i = 0; i < out.length; i++) out[i] = parseInt(clean.substr(2 * i, 2), 16);
    return out;
  }

  function load(bytes, name, dirty) {
    doc.coding = codingFor(bytes);
    doc.bytes = bytes;
    doc.name = name;
    doc.text = textOf(bytes, doc.coding);
    doc.dirty = dirty;
    typedSinceLoad = false;
    source.value = doc.text;
    source.setSelectionRange(0, 0);
    source.scrollTop = 0;
    source.scrollLeft = 0;
    unkept = true;
    keep();
    refresh();
  }

  // The draft in this browser's storage: the bytes as a byte string, with a
  // version that grows with each write, so that no tab writes over a newer
  // draft than the one it shows.
  let keptVersion = 0;  // the version of the draft this tab last read or wrote
  let unkept = false;  // this tab has text that is not in the draft
  let newer = null;  // another tab's newer draft, while this tab has unkept text

  function keep() {
    if (newer) return;
    const stored = draftOf(storedDraft(storageKey));
    if (stored && stored.version > keptVersion) {
      otherTab(stored);
      return;
    }
    const version = Math.max(keptVersion, stored ? stored.version : 0) + 1;
    try {
      localStorage.setItem(storageKey, JSON.stringify({
        name: doc.name,
        bytes: latin1String(doc.bytes),
        latin1: doc.coding.latin1,
        crlf: doc.coding.crlf,
        dirty: doc.dirty,
        time: new Date().toISOString(),
        version,
      }));
      keptVersion = version;
      unkept = false;
      dismiss('storage');
    } catch (e) {
      note(`This browser does not keep the text (${e.message}): save it as a file.`, true, undefined, 'storage');
    }
  }

  function storedDraft(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  function draftOf(json) {
    try {
      const draft = JSON.parse(json || 'null');
      if (!draft || typeof draft.bytes !== 'string') return null;
      const bytes = new Uint8Array(draft.bytes.length);
      for (let i = 0; i < bytes.length; i++) bytes[i] = draft.bytes.charCodeAt(i) & 0xff;
      return {...draft, bytes, version: Number.isSafeInteger(draft.version) ? draft.version : 0};
    } catch (e) {
      return null;
    }
  }

  function showDraft(draft) {
    doc.coding = {latin1: !!draft.latin1, crlf: !!draft.crlf};
    doc.bytes = draft.bytes;
    doc.name = draft.name || doc.name;
    doc.text = textOf(draft.bytes, doc.coding);
    doc.dirty = !!draft.dirty;
    keptVersion = draft.version;
    unkept = false;
    newer = null;
    typedSinceLoad = false;
    const at = Math.min(source.selectionStart, doc.text.length);
    source.value = doc.text;
    source.setSelectionRange(at, at);
  }

  const timeOf = (draft) => new Date(draft.time).toLocaleString();

  // Another tab of this page kept `draft`: shown here when this tab has
  // nothing unkept; otherwise neither is lost until the person chooses.
  function otherTab(draft) {
    if (!unkept && !newer) {
      showDraft(draft);
      refresh();
      note(`Another tab of this page changed the text (${timeOf(draft)}): this tab now shows that text.`,
          false, undefined, 'tabs');
      return;
    }
    newer = draft;
    const box = note(`Another tab of this page changed the text (${timeOf(draft)}) while this tab had edits ` +
        'that are not kept: neither is written over until you choose.', true, undefined, 'tabs');
    const theirs = el('button', '', 'Show the other tab\'s text');
    theirs.type = 'button';
    theirs.addEventListener('click', () => {
      const latest = draftOf(storedDraft(storageKey));
      if (latest) showDraft(latest);
      refresh();
      dismiss('tabs');
    });
    const mine = el('button', '', 'Keep this tab\'s text');
    mine.type = 'button';
    mine.addEventListener('click', () => {
      const latest = draftOf(storedDraft(storageKey));
      keptVersion = Math.max(keptVersion, latest ? latest.version : 0, newer ? newer.version : 0);
      newer = null;
      dismiss('tabs');
      keep();
    });
    box.append(theirs, mine);
  }

  window.addEventListener('storage', (e) => {
    if (e.key !== storageKey) return;
    const draft = draftOf(e.newValue);
    if (draft && draft.version > keptVersion) otherTab(draft);
  });

  // ---- The programs ------------------------------------------------------
  let chantab = null;
  const timings = {ready: null, updates: []};
  // For the browser test: how soon the page was ready, and whether the
  // results shown are those of the text.
  window.chantabPage = {timings, revision: 0, settled: () => !pending && timer === null};

  function invoke(program, args, files) {
    const result = chantab.invoke(program, args, files, noBytes);
    return {
      status: result.status,
      stdout: result.stdout,
      stderr: result.stderr,
      files: result.files || {},
      out: latin1Or8(result.stdout),
      err: latin1Or8(result.stderr),
    };
  }

  // Programs' messages show a file's bytes by their own rule (UTF-8 or \xNN),
  // so their output is UTF-8.
  const messageDecoder = new TextDecoder('utf-8');
  function latin1Or8(bytes) {
    return bytes ? messageDecoder.decode(bytes) : '';
  }

  // ---- Drawing ----------------------------------------------------------
  const el = (tag, cls, text) => {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  };

  let analysis = null;
  let lastSvg = null;

  function refresh() {
    const lines = doc.text.split('\n');
    $('editor').style.setProperty('--lines', String(Math.max(lines.length, 6)));
    $('doc-name').textContent = doc.name;
    $('doc-state').textContent = doc.dirty ? 'edited, not saved' : 'saved';
    $('doc-state').classList.toggle('dirty', doc.dirty);
    $('doc-coding').textContent = `${doc.coding.latin1 ? 'bytes as Latin-1 (not UTF-8)' : 'UTF-8'} · ${doc.coding.crlf ? 'CR LF' : 'LF'} · ${doc.bytes.length} bytes`;
    if (!chantab) {
      drawLines(lines, null);
      return;
    }
    analysis = JSON.parse(chantab.analyse(doc.bytes));
    drawLines(lines, analysis);
    drawStatus();
    drawProblems(lines);
    drawPlan();
    drawHere();
    window.chantabPage.revision++;
    document.body.dataset.revision = String(window.chantabPage.revision);
  }

  function diagnosticsByLine() {
    const by = new Map();
    for (const d of analysis ? analysis.diagnostics : []) {
      if (!by.has(d.line)) by.set(d.line, []);
      by.get(d.line).push(d);
    }
    return by;
  }

  function drawLines(lines, a) {
    const gutter = document.createDocumentFragment();
    const backdrop = document.createDocumentFragment();
    const facts = document.createDocumentFragment();
    const byLine = diagnosticsByLine();
    const explained = new Map((a ? a.lines : []).map((l) => [l.number, l]));
    lines.forEach((text, i) => {
      const number = i + 1;
      const ds = byLine.get(number) || [];
      const worst = ds.some((d) => d.severity === 'error') ? 'error' : ds.length ? 'warning' : '';
      const g = el('div', worst, String(number));
      gutter.append(g);

      const b = el('div', worst);
      let at = 0;
      const marks = ds
          .map((d) => {
            const from = charIndexAtByte(text, d.column - 1, doc.coding);
            const to = charIndexAtByte(text, d.column - 1 + Math.max(d.length, 0), doc.coding);
            return {from, to, severity: d.severity};
          })
          .sort((x, y) => x.from - y.from);
      for (const m of marks) {
        if (m.from < at) continue;
        b.append(text.slice(at, m.from));
        const mark = el('mark', m.severity + (m.to <= m.from ? ' empty' : ''), text.slice(m.from, m.to));
        b.append(mark);
        at = Math.max(m.to, m.from);
      }
      b.append(text.slice(at));
      backdrop.append(b);

      const line = explained.get(number);
      const f = el('div', line ? line.kind : '');
      if (line) {
        drawFacts(f, line);
        f.title = line.facts;
      }
      facts.append(f);
    });
    $('gutter').replaceChildren(gutter);
    $('backdrop').replaceChildren(backdrop);
    $('facts').replaceChildren(facts);
    drawSigns(lines);
    syncScroll();
  }

  // The control bytes' signs, drawn over the editor's own characters: few
  // fonts have Unicode's Control Pictures (DejaVu has none), so each shows
  // as a box with the byte in hexadecimal, whatever the fonts.
  const signPattern = /[\u2400-\u241f\u2421]/;
  function drawSigns(lines) {
    const layer = document.createDocumentFragment();
    for (const text of lines) {
      const line = el('div');
      if (signPattern.test(text)) {
        for (const part of text.split(/([\u2400-\u241f\u2421])/)) {
          if (part.length === 1 && signPattern.test(part)) {
            const sign = el('span', 'sign', part);
            sign.dataset.byte = byteOfSign(part.charCodeAt(0)).toString(16).toUpperCase().padStart(2, '0');
            line.append(sign);
          } else {
            line.append(part);
          }
        }
      }
      layer.append(line);
    }
    $('signs').replaceChildren(layer);
    $('signs').hidden = false;
  }

  // Until the next drawing, the signs drawn may stand over other characters.
  function hideSigns() {
    $('signs').hidden = true;
  }

  // explain's facts, with the fields the line set (marked "*") in bold.
  function drawFacts(f, line) {
    if (line.kind !== 'record') {
      f.textContent = line.facts;
      return;
    }
    for (const part of line.facts.split(/(\S+\*)/)) {
      f.append(part.endsWith('*') ? el('b', '', part) : part);
    }
  }

  function stopLine() {
    return analysis ? analysis.lines.find((l) => l.kind === 'stop') : undefined;
  }

  // What chantab does with these bytes, as the module says: its status, its
  // message, the Tavro.dat it leaves.
  function drawStatus() {
    const box = $('status');
    box.replaceChildren();
    const a = analysis;
    const said = a.message.replace(/\r?\n$/, '');
    if (a.status === 0) {
      box.className = 'status ok';
      box.append(el('p', '', `chantab compiles this description: table ${a.shownName}, ` +
          `${plural(a.records, 'record')}, Tavro.dat of ${plural(a.tableSize, 'byte')}.`));
    } else {
      box.className = 'status stop';
      const where = stopLine();
      box.append(el('p', '', `chantab stops${where ? ` at line ${where.number}` : ''} with exit status ${a.status}` +
          (said ? `: ${said}` : '.')));
      box.append(el('p', '', a.tableSize !== null ?
          `It leaves a Tavro.dat that is not a complete table: the header and ${plural(a.records, 'record')} ` +
          `(${plural(a.tableSize, 'byte')}), those before the line it stops on. Download gives exactly those bytes.` :
          'It writes no Tavro.dat: one that is already in its folder stays untouched.'));
    }
    $('table').disabled = a.tableSize === null;
    $('table').textContent = a.status === 0 || a.tableSize === null ? 'Download Tavro.dat' : 'Download the partial Tavro.dat';
    $('export-dvbv5').disabled = $('export-channel').disabled = a.status !== 0;
    $('compare').disabled = false;
  }

  const plural = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

  function drawProblems(lines) {
    const list = $('problems');
    const items = document.createDocumentFragment();
    let errors = 0;
    for (const d of analysis.diagnostics) {
      if (d.severity === 'error') errors++;
      const li = el('li', d.severity);
      const button = el('button', '', `${d.line}:${d.column}: ${d.severity}: ${d.text}`);
      button.type = 'button';
      button.addEventListener('click', () => goTo(d, lines));
      li.append(button);
      items.append(li);
    }
    list.replaceChildren(items);
    const warnings = analysis.diagnostics.length - errors;
    $('problems-summary').textContent = analysis.diagnostics.length === 0 ? 'check finds no problem.' :
        `check finds ${plural(errors, 'error')} and ${plural(warnings, 'warning')}.`;
  }

  function drawPlan() {
    const svg = analysis.plot || '';
    if (svg === lastSvg) return;
    lastSvg = svg;
    window.chantabPage.plot = svg;
    const figure = $('plan');
    if (!svg) {
      figure.replaceChildren(el('p', '', 'No plan: chantab writes no record.'));
      reachScrolling();
      return;
    }
    // Parsed as XML, so nothing in it runs.
    const parsed = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
    parsed.setAttribute('role', 'img');
    const title = parsed.querySelector('title');
    parsed.setAttribute('aria-label', title ? title.textContent : 'Frequency plan');
    figure.replaceChildren(document.importNode(parsed, true));
    reachScrolling();
  }

  // The cursor's line: its facts and its problems, in words.
  function drawHere() {
    const before = source.value.slice(0, source.selectionStart);
    const number = before.split('\n').length;
    const column = before.length - before.lastIndexOf('\n');
    const parts = [`Line ${number}, column ${column}`];
    const line = analysis ? analysis.lines.find((l) => l.number === number) : null;
    if (line) parts.push(line.facts);
    for (const d of diagnosticsByLine().get(number) || []) parts.push(`${d.severity}: ${d.text}`);
    const text = parts.join(' · ');
    if ($('here').textContent !== text) $('here').textContent = text;
  }

  function syncScroll() {
    const y = `translateY(${-source.scrollTop}px)`;
    $('gutter').style.transform = y;
    $('facts').style.transform = y;
    $('backdrop').style.transform = `translate(${-source.scrollLeft}px, ${-source.scrollTop}px)`;
    $('signs').style.transform = $('backdrop').style.transform;
  }

  function goTo(d, lines) {
    let offset = 0;
    for (let i = 0; i < d.line - 1 && i < lines.length; i++) offset += lines[i].length + 1;
    const text = lines[d.line - 1] || '';
    const from = offset + charIndexAtByte(text, d.column - 1, doc.coding);
    const to = offset + charIndexAtByte(text, d.column - 1 + Math.max(d.length, 0), doc.coding);
    source.focus();
    source.setSelectionRange(from, to);
    const top = (d.line - 1) * 20;
    if (top < source.scrollTop || top > source.scrollTop + source.clientHeight - 40) {
      source.scrollTop = Math.max(0, top - source.clientHeight / 2);
    }
    drawHere();
  }

  function nextProblem(step) {
    if (!analysis || analysis.diagnostics.length === 0) return;
    const lines = doc.text.split('\n');
    const before = source.value.slice(0, source.selectionStart);
    const line = before.split('\n').length;
    const ds = analysis.diagnostics;
    let pick = step > 0 ? ds.find((d) => d.line > line) || ds[0] :
        [...ds].reverse().find((d) => d.line < line) || ds[ds.length - 1];
    goTo(pick, lines);
  }

  // ---- Notes and output ---------------------------------------------------
  // One note of each kind ("storage": the draft is not kept; "tabs": another
  // tab changed it; "said": the latest of the others), each shown until it is
  // dismissed or the next of its kind replaces it.
  function note(text, bad, details, kind = 'said') {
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
      if (box.contains(document.activeElement)) source.focus();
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

  function dismiss(kind) {
    const box = $('notes').querySelector(`[data-kind="${kind}"]`);
    if (box) box.remove();
  }

  // A file's name in the page's own sentences: control characters as \xNN,
  // as the programs write them.
  const shown = (name) => name.replace(/[\x00-\x1f\x7f]/g,
      (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
  // What a program said about an inner file, with the person's name for it.
  const named = (text, names) => Object.entries(names).reduce((t, [inner, name]) => t.split(inner).join(shown(name)), text);

  let outputFile = null;
  function showOutput(title, text, errors, file) {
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

  // A box that scrolls is a stop for Tab, so that the keys can scroll it.
  function reachScrolling() {
    for (const box of [$('output-text'), $('output-errors'), $('plan')]) {
      const scrolls = box.scrollHeight > box.clientHeight + 1 || box.scrollWidth > box.clientWidth + 1;
      if (scrolls) {
        box.tabIndex = 0;
      } else {
        box.removeAttribute('tabindex');
      }
    }
  }
  window.addEventListener('resize', reachScrolling);

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
    const a = el('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  const stem = (name) => name.replace(/\.[^.]*$/, '') || name;
  const firstLines = (text, n) => {
    const lines = text.split('\n').filter((l) => l);
    return lines.slice(0, n).join('\n') + (lines.length > n ? `\n… ${lines.length - n} more lines` : '');
  };

  // ---- Commands ----------------------------------------------------------
  function saveDescription() {
    download(doc.bytes, doc.name, 'text/plain');
    doc.dirty = false;
    keep();
    refresh();
    note(`Saved ${doc.name} (${plural(doc.bytes.length, 'byte')}).`);
  }

  // chantab, diff and export run on inner names of the page's own, never on
  // a file's name: a file named Tavro.dat is not the table chantab writes,
  // and their messages give the file's name back.
  const inner = {description: 'page-description.txt', old: 'page-old', table: 'Tavro.dat'};

  // The table exactly as chantab writes it: one run on the description's bytes.
  function compileTable() {
    const result = invoke('chantab', [inner.description], {[inner.description]: doc.bytes});
    result.out = named(result.out, {[inner.description]: doc.name});
    result.err = named(result.err, {[inner.description]: doc.name});
    return {result, table: result.files[inner.table]};
  }

  function downloadTable() {
    if (!chantab) return;
    const {result, table} = compileTable();
    if (!table) {
      note(`chantab writes no Tavro.dat for this description (exit status ${result.status}` +
          `${result.out ? `: ${result.out.trim()}` : ''}).`, true, result.err || undefined);
      return;
    }
    download(table, 'Tavro.dat');
    if (result.err) note('chantab reported a failure:', true, result.err);
  }

  // Decides nothing: the companion's own rule says whether it is a table,
  // which dump turns back into a description; import says whether it is a
  // scan table; anything else is opened as the description it may be.
  // Both write the file's name into the description, so they get it, after
  // "--" (no name is an option then) and as "./-" for a file named "-".
  async function openFile(file) {
    if (!chantab) return;
    if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Open ${shown(file.name)} instead?`)) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = file.name;
    const path = name === '-' ? './-' : name;
    const run = (command) => invoke('chantab-inspect', [command, '--', path], {[name]: bytes});
    const dump = chantab.isTable(bytes) ? run('dump') : {status: -1, err: 'not a table file'};
    if (dump.status === 0) {
      load(dump.stdout, `${stem(name)}.txt`, true);
      note(`${shown(name)} is a table: chantab-inspect dump turned it back into this description, which chantab compiles to the same bytes. It is not saved yet.`);
      return;
    }
    const imported = run('import');
    if (imported.status === 0) {
      load(imported.stdout, `${stem(name)}.txt`, true);
      note(`${shown(name)} is a scan table: chantab-inspect import made this description of its cable channels. It is not saved yet.`,
          false, imported.err || undefined);
      return;
    }
    load(bytes, name, false);
    note(`Opened ${shown(name)} as a description: it is neither a table that dump reads nor a scan table that import reads.`,
        false, `dump: ${firstLines(dump.err, 3)}\nimport: ${firstLines(imported.err, 3)}`);
  }

  function exportTable(format) {
    if (!chantab) return;
    const {result: compiled, table} = compileTable();
    if (compiled.status !== 0 || !table) {
      showOutput('Export', '', `chantab stops on this description (exit status ${compiled.status}): ` +
          'there is no complete table to export.', null);
      return;
    }
    const result = invoke('chantab-inspect', ['export', '--format', format, inner.table], {[inner.table]: table});
    const file = result.status === 0 ?
        {bytes: result.stdout, name: `${stem(doc.name)}${format === 'dvbv5' ? '.conf' : '-channels.conf'}`} : null;
    showOutput(`Export (${format === 'dvbv5' ? 'DVBv5' : 'one-line format'}), exit status ${result.status}`,
        result.out, result.err, file);
  }

  async function compareWith(file) {
    if (!chantab) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const names = {[inner.old]: `${file.name} (old)`, [inner.description]: `${doc.name} (new)`};
    const result = invoke('chantab-inspect', ['diff', inner.old, inner.description],
        {[inner.old]: bytes, [inner.description]: doc.bytes});
    const verdict = ['the same line-up', 'different', 'trouble'][result.status] || `exit status ${result.status}`;
    const same = result.status === 0 && !result.out ?
        'The two are the same line-up: diff finds no difference in name or records.' : '';
    showOutput(`Compare ${shown(file.name)} (old) with ${shown(doc.name)} (new): ${verdict}`,
        named(result.out, names) || same, named(result.err, names), null);
    $('output-text').classList.toggle('said', !!same);
  }

  // ---- Events ------------------------------------------------------------
  // Each edit is shown at once while that is quick; on a file long enough to
  // make it slow, once typing pauses, so that the keys never wait.
  let pending = false;
  let timer = null;
  let lastCost = 0;
  function update() {
    pending = false;
    timer = null;
    const started = performance.now();
    refresh();
    lastCost = performance.now() - started;
    timings.updates.push(lastCost);
  }
  function schedule() {
    if (lastCost < 30) {
      if (!pending) {
        pending = true;
        queueMicrotask(update);
      }
      return;
    }
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(update, Math.min(lastCost, 500));
  }

  function edited() {
    if (source.value === doc.text) return;
    const bytes = bytesOf(source.value, doc.coding);
    if (typeof bytes === 'string') {
      // Only a paste or drop that beforeinput could not read gets here.
      const at = Math.max(0, source.selectionStart - (source.value.length - doc.text.length));
      source.value = doc.text;
      source.setSelectionRange(at, at);
      refuse(bytes);
      return;
    }
    doc.text = source.value;
    doc.bytes = bytes;
    doc.dirty = true;
    typedSinceLoad = true;
    unkept = true;
    hideSigns();
    keep();
    schedule();
  }

  function refuse(ch) {
    note(`This file is not UTF-8, so each character is one byte (Latin-1): "${ch}" ` +
        `(U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) is not one byte and was not typed.`, true);
  }

  // A file just opened is the first state: undo has nothing of it to take
  // back (the editor's own history would bring back the text before it).
  let typedSinceLoad = false;
  source.addEventListener('beforeinput', (e) => {
    if (!typedSinceLoad && (e.inputType === 'historyUndo' || e.inputType === 'historyRedo')) {
      e.preventDefault();
      return;
    }
    if (!doc.coding.latin1) return;
    const text = e.data ?? (e.dataTransfer ? e.dataTransfer.getData('text/plain') : null);
    if (!text) return;
    const bad = bytesOf(text, doc.coding);
    if (typeof bad === 'string') {
      e.preventDefault();
      refuse(bad);
    }
  });
  source.addEventListener('input', edited);
  source.addEventListener('scroll', syncScroll);
  for (const type of ['keyup', 'click', 'focus']) source.addEventListener(type, () => drawHere());
  document.addEventListener('selectionchange', () => {
    if (document.activeElement === source) drawHere();
  });

  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) openFile(file);
  });
  $('compare').addEventListener('click', () => $('compare-file').click());
  $('compare-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) compareWith(file);
  });
  $('save').addEventListener('click', saveDescription);
  $('table').addEventListener('click', downloadTable);
  $('export-dvbv5').addEventListener('click', () => exportTable('dvbv5'));
  $('export-channel').addEventListener('click', () => exportTable('channel'));
  $('output-save').addEventListener('click', () => {
    if (outputFile) download(outputFile.bytes, outputFile.name, 'text/plain');
  });
  $('output-close').addEventListener('click', () => {
    $('output').hidden = true;
    source.focus();
  });
  $('editor').addEventListener('dragover', (e) => e.preventDefault());
  $('editor').addEventListener('drop', (e) => {
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    e.preventDefault();
    openFile(file);
  });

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
    } else if (e.key === 'F8') {
      e.preventDefault();
      nextProblem(e.shiftKey ? -1 : 1);
    } else if (e.key === 'Escape' && !$('output').hidden) {
      $('output-close').click();
    }
  });

  window.addEventListener('beforeunload', (e) => {
    if (!doc.dirty) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // ---- Start -------------------------------------------------------------
  const example = $('example');
  let draft = draftOf(storedDraft(storageKey));
  if (!draft) {
    // A draft an earlier page kept for every copy goes to the first copy opened.
    draft = draftOf(storedDraft(sharedKey));
    if (draft) draft.version = 0;
  }
  if (draft) {
    showDraft(draft);
    if (draft.version === 0) {
      unkept = true;
      keep();
      try {
        if (!unkept) localStorage.removeItem(sharedKey);
      } catch (e) {
        // kept where it was
      }
    }
    const box = note(`Your text of ${timeOf(draft)} is back from this browser's storage` +
        `${doc.dirty ? ' (not saved as a file yet)' : ''}.`);
    const fresh = el('button', '', 'Start from the example instead');
    fresh.type = 'button';
    fresh.addEventListener('click', () => {
      if (doc.dirty && !confirm(`${shown(doc.name)} has edits that are not saved. Replace it with the example?`)) return;
      load(hexBytes(example.textContent), example.dataset.name, false);
      dismiss('said');
    });
    box.append(fresh);
  } else {
    doc.bytes = hexBytes(example.textContent);
    doc.name = example.dataset.name;
    doc.coding = codingFor(doc.bytes);
    doc.text = textOf(doc.bytes, doc.coding);
    source.value = doc.text;
  }
  source.setSelectionRange(0, 0);
  source.focus();
  refresh();

  programs.then((module) => {
    chantab = module;
    timings.ready = performance.now();
    document.body.dataset.ready = 'true';
    refresh();
  }, notLoaded);
})();
