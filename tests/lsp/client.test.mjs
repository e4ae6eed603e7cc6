// chantab-inspect lsp driven by a real language-server client (the protocol
// library of VS Code's client) over standard input and output, as an editor
// drives it. Run by tests/lsp/run_client.sh: node --test with CHANTAB_INSPECT
// naming the program.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import lsp from 'vscode-languageserver-protocol/node';

const program = process.env.CHANTAB_INSPECT;
assert.ok(program, 'CHANTAB_INSPECT names the program under test');
const examplePath = join(dirname(fileURLToPath(import.meta.url)), '../../examples/lineup.txt');
const example = readFileSync(examplePath, 'utf8');
const exampleUri = pathToFileURL(examplePath).href;
// Generous: a slow machine or a sanitizer build must not fail a test; a
// server that never answers still fails it with a reason.
const kWait = 60000;

// The example's number lines (0-based) with the record each writes, and its
// NAME line: written out by hand from the README's listing.
const kExampleRecords = [
  [8, '0000', 113000], [9, '0001', 121000], [10, '0002', 306000], [11, '0003', 314000],
  [12, '0004', 322000], [15, '0005', 442000], [16, '0006', 450000], [17, '0007', 458000],
  [18, '0008', 466000], [21, '0100', 474000], [22, '0101', 482000], [23, '0102', 490000],
  [24, '0103', 498000], [27, '0020', 602000], [28, '0021', 610000],
];
const kNameLine = 5;

// Rejects after `ms` with `what` in the message, so a server that never
// answers fails the test with a reason instead of hanging it.
function withTimeout(promise, what, ms = kWait, died = undefined) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms`)), ms);
  });
  const racers = [promise, timeout];
  if (died) racers.push(died.then(() => new Promise(() => {})));
  return Promise.race(racers).finally(() => clearTimeout(timer));
}

// One server process and a client connection to it.
class Session {
  constructor(args = ['lsp']) {
    this.child = spawn(program, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (text) => { this.stderr += text; });
    this.exited = new Promise((resolve) => {
      this.child.on('close', (code, signal) => resolve({ code, signal }));
    });
    // Rejects when the server ends before it was told to: what waits on it
    // fails at once, with the server's own words.
    this.exiting = false;
    this.died = this.exited.then(({ code, signal }) => {
      if (!this.exiting) {
        throw new Error(`the server ended (${signal ?? `status ${code}`}): ${this.stderr}`);
      }
    });
    this.died.catch(() => {});
    // The server may close its end first when told to exit.
    this.child.stdin.on('error', () => {});
    this.connection = lsp.createProtocolConnection(
      new lsp.StreamMessageReader(this.child.stdout), new lsp.StreamMessageWriter(this.child.stdin));
    this.connection.onError(() => {});
    this.published = [];
    this.listeners = [];
    this.connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
      this.published.push(params);
      for (const listener of this.listeners) listener();
    });
    this.connection.listen();
    this.version = 0;
  }

  async initialize(positionEncodings, processId = process.pid) {
    const general = positionEncodings ? { positionEncodings } : {};
    const result = await this.request(lsp.InitializeRequest.type, {
      processId,
      rootUri: null,
      clientInfo: { name: 'chantab-tests' },
      capabilities: {
        general,
        textDocument: {
          publishDiagnostics: { versionSupport: true },
          synchronization: { didSave: true },
          hover: { contentFormat: ['markdown', 'plaintext'] },
          codeAction: {
            codeActionLiteralSupport: { codeActionKind: { valueSet: ['quickfix'] } },
          },
          documentSymbol: { hierarchicalDocumentSymbolSupport: true },
          inlayHint: {},
        },
      },
    });
    await this.connection.sendNotification(lsp.InitializedNotification.type, {});
    return result;
  }

  // The first diagnostics published for `uri` after the `mark`-th publication.
  publicationAfter(mark, uri) {
    return withTimeout(new Promise((resolve) => {
      const look = () => {
        const found = this.published.slice(mark).find((p) => p.uri === uri);
        if (found) {
          this.listeners = this.listeners.filter((l) => l !== look);
          resolve(found);
        }
      };
      this.listeners.push(look);
      look();
    }), `diagnostics for ${uri}`, kWait, this.died);
  }

  // Opens (or replaces, with full sync) the document and returns the
  // diagnostics published for it.
  async open(text, uri = exampleUri) {
    const mark = this.published.length;
    this.version = 1;
    await this.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'chantab', version: this.version, text },
    });
    return this.checked(await this.publicationAfter(mark, uri));
  }

  async change(text, uri = exampleUri) {
    const mark = this.published.length;
    this.version += 1;
    await this.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version: this.version },
      contentChanges: [{ text }],
    });
    return this.checked(await this.publicationAfter(mark, uri));
  }

  async save(uri = exampleUri) {
    const mark = this.published.length;
    await this.connection.sendNotification(lsp.DidSaveTextDocumentNotification.type, {
      textDocument: { uri },
    });
    return this.checked(await this.publicationAfter(mark, uri));
  }

  // The diagnostics published for `uri` at `version`, however many came before.
  publicationOf(uri, version) {
    return withTimeout(new Promise((resolve) => {
      const look = () => {
        const found = this.published.find((p) => p.uri === uri && p.version === version);
        if (found) {
          this.listeners = this.listeners.filter((l) => l !== look);
          resolve(found.diagnostics);
        }
      };
      this.listeners.push(look);
      look();
    }), `diagnostics for ${uri} at version ${version}`, kWait, this.died);
  }

  checked(publication) {
    if (publication.version !== undefined) {
      assert.equal(publication.version, this.version, 'diagnostics of the current version');
    }
    return publication.diagnostics;
  }

  request(type, params, token) {
    return withTimeout(this.connection.sendRequest(type, params, token), `reply to ${type.method}`,
      kWait, this.died);
  }

  hints(uri = exampleUri, lines = 100) {
    return this.request(lsp.InlayHintRequest.type, {
      textDocument: { uri },
      range: { start: { line: 0, character: 0 }, end: { line: lines, character: 0 } },
    });
  }

  hover(line, character, uri = exampleUri) {
    return this.request(lsp.HoverRequest.type, {
      textDocument: { uri }, position: { line, character },
    });
  }

  // Ends the server as an editor does and returns its exit status.
  async shutdownAndExit() {
    assert.equal(await this.request(lsp.ShutdownRequest.type, undefined), null);
    return this.exit();
  }

  async exit() {
    this.exiting = true;
    await this.connection.sendNotification(lsp.ExitNotification.type);
    const { code, signal } = await withTimeout(this.exited, 'exit of the server');
    this.connection.dispose();
    assert.equal(signal, null, `the server died of ${signal}; its error stream: ${this.stderr}`);
    return code;
  }

  // For a test that failed half-way: no server outlives it.
  kill() {
    this.connection.dispose();
    this.child.kill();
  }
}

// Runs `body` with an initialized session and always ends the server.
async function withSession(body, { args = ['lsp'], encodings } = {}) {
  const session = new Session(args);
  try {
    const init = await session.initialize(encodings);
    await body(session, init);
  } finally {
    if (session.child.exitCode === null) session.kill();
  }
}

function labelText(hint) {
  return typeof hint.label === 'string' ? hint.label : hint.label.map((part) => part.value).join('');
}

function hoverText(hover) {
  const text = (c) => (typeof c === 'string' ? c : c.value);
  return Array.isArray(hover.contents) ? hover.contents.map(text).join('\n') : text(hover.contents);
}

function lineOf(text, line) {
  return text.split('\n')[line];
}

// Lengths and offsets in the units of a position encoding.
function unitsOf(string, encoding) {
  if (encoding === 'utf-8') return Buffer.byteLength(string, 'utf8');
  return string.length;
}

function replaceLine(text, line, replacement) {
  const lines = text.split('\n');
  lines[line] = replacement;
  return lines.join('\n');
}

// Applies TextEdits with UTF-16 positions, as an editor applies a quick fix.
function applyEdits(text, edits) {
  const starts = [0];
  for (let i = 0; i < text.length; ++i) if (text[i] === '\n') starts.push(i + 1);
  const offset = (p) => Math.min(starts[p.line] ?? text.length, text.length) + p.character;
  const sorted = [...edits].sort((a, b) => offset(b.range.start) - offset(a.range.start));
  for (const edit of sorted) {
    text = text.slice(0, offset(edit.range.start)) + edit.newText + text.slice(offset(edit.range.end));
  }
  return text;
}

function editsFor(workspaceEdit, uri) {
  if (workspaceEdit.documentChanges) {
    return workspaceEdit.documentChanges.filter((c) => c.textDocument?.uri === uri)
      .flatMap((c) => c.edits);
  }
  return workspaceEdit.changes?.[uri] ?? [];
}

function symbolLines(symbols) {
  const lines = [];
  const walk = (list) => {
    for (const s of list) {
      lines.push({ name: s.name, line: (s.range ?? s.location.range).start.line });
      if (s.children) walk(s.children);
    }
  };
  walk(symbols);
  return lines;
}

test('initialize: the capabilities served, and the position encoding negotiated', async (t) => {
  const offers = [
    { name: 'none offered', offer: undefined, expected: 'utf-16' },
    { name: 'utf-16 only', offer: ['utf-16'], expected: 'utf-16' },
    { name: 'utf-8 offered', offer: ['utf-8', 'utf-16'], expected: 'utf-8' },
    { name: 'utf-32 only', offer: ['utf-32'], expected: 'utf-16' },
  ];
  for (const { name, offer, expected } of offers) {
    await t.test(name, () => withSession(async (session, init) => {
      const caps = init.capabilities;
      assert.equal(caps.positionEncoding ?? 'utf-16', expected);
      // Exactly what is served: no rename, ...
      assert.deepEqual(Object.keys(caps).filter((key) => key !== 'positionEncoding').sort(), [
        'codeActionProvider', 'codeLensProvider', 'completionProvider', 'definitionProvider',
        'documentFormattingProvider', 'documentHighlightProvider', 'documentRangeFormattingProvider',
        'documentSymbolProvider', 'foldingRangeProvider',
        'hoverProvider', 'inlayHintProvider', 'semanticTokensProvider', 'textDocumentSync',
      ]);
      const sync = caps.textDocumentSync;
      assert.equal(typeof sync, 'object', 'sync options, so that save can be asked for');
      assert.equal(sync.openClose, true);
      assert.equal(sync.change, lsp.TextDocumentSyncKind.Incremental);
      assert.ok(sync.save, 'diagnostics on save');
      assert.ok(caps.hoverProvider && caps.inlayHintProvider && caps.documentSymbolProvider);
      if (typeof caps.codeActionProvider === 'object') {
        assert.deepEqual(caps.codeActionProvider.codeActionKinds, ['quickfix']);
      } else {
        assert.equal(caps.codeActionProvider, true);
      }
      assert.equal((await session.shutdownAndExit()), 0);
    }, { encodings: offer }));
  }
});

test('the example: clean, one hint per number line, symbols and hovers', async () => {
  // Started as VS Code's client starts a stdio server.
  await withSession(async (session) => {
    assert.deepEqual(await session.open(example), []);
    assert.deepEqual(await session.save(), [], 'checked again on save');

    const hints = await session.hints();
    for (const [line, index, frequency] of kExampleRecords) {
      const here = hints.filter((h) => h.position.line === line);
      assert.equal(here.length, 1, `one hint on line ${line}`);
      const label = labelText(here[0]);
      assert.match(label, new RegExp(`\\b${index}\\b`), `record index on line ${line}: ${label}`);
      assert.match(label, new RegExp(`\\b${frequency}\\b`), `frequency on line ${line}: ${label}`);
    }
    const nameHints = hints.filter((h) => h.position.line === kNameLine);
    assert.equal(nameHints.length, 1, 'one hint on the NAME line');
    assert.match(labelText(nameHints[0]), /Riverside Cable/);
    assert.match(labelText(nameHints[0]), /\b15\b.*\b64\b/, 'its length against 64');
    const hinted = new Set([kNameLine, ...kExampleRecords.map(([line]) => line)]);
    assert.deepEqual(hints.filter((h) => !hinted.has(h.position.line)), [],
      'no hints on comments and blank lines');
    // A hint stands within its line.
    for (const h of hints) {
      assert.ok(h.position.character <= lineOf(example, h.position.line).length);
    }

    // Hexadecimal 4E9D0: a frequency by its value, given in both bases.
    const hex = hoverText(await session.hover(12, 2));
    assert.match(hex, /322000/);
    assert.match(hex, /4E9D0/i);
    assert.match(hex, /frequency/i);
    assert.match(hoverText(await session.hover(8, 15)), /constellation/i, 'the 64 of line 9');
    assert.match(hoverText(await session.hover(kNameLine, 10)), /Riverside Cable/);

    const symbols = symbolLines(await session.request(lsp.DocumentSymbolRequest.type, {
      textDocument: { uri: exampleUri },
    }));
    assert.ok(symbols.some((s) => s.line === kNameLine && /Riverside Cable/.test(s.name)),
      `the name among the symbols: ${JSON.stringify(symbols)}`);
    const recordLines = symbols.filter((s) => s.line !== kNameLine).map((s) => s.line);
    assert.deepEqual(recordLines.sort((a, b) => a - b), kExampleRecords.map(([line]) => line));

    assert.equal(await session.shutdownAndExit(), 0);
  }, { args: ['lsp', '--stdio'] });
});

test('a broken line: the error on its token, and the lines after it not compiled', async () => {
  await withSession(async (session) => {
    assert.deepEqual(await session.open(example), []);
    const broken = replaceLine(example, 9, '121000, 6900 6875       ; S3 sports');
    const diagnostics = await session.change(broken);
    assert.equal(diagnostics.length, 1, JSON.stringify(diagnostics));
    const [error] = diagnostics;
    assert.deepEqual(error.range, { start: { line: 9, character: 8 }, end: { line: 9, character: 17 } });
    assert.equal(error.severity, lsp.DiagnosticSeverity.Error);
    assert.equal(error.message, '"6900 6875" is not an integer (conversion error)');
    assert.ok(error.code !== undefined, 'a code');

    // The hints follow the new version: nothing after the stop is a record.
    const hints = await session.hints();
    assert.match(labelText(hints.find((h) => h.position.line === 10)), /not compiled/);
    assert.doesNotMatch(labelText(hints.find((h) => h.position.line === 8)), /not compiled/);

    // And back: the fix clears the diagnostics.
    assert.deepEqual(await session.change(example), []);
    assert.equal(await session.shutdownAndExit(), 0);
  });
});

test('quick fixes: applied as an editor applies them, then checked again', async (t) => {
  const withNameLine = example.split('\n');
  withNameLine.splice(13, 0, 'NAME = Other');
  const cases = [
    {
      name: '65 becomes 64',
      text: replaceLine(example, 22, '482000, 65              ; radio bouquet, robust 16-QAM'),
      range: { start: { line: 22, character: 8 }, end: { line: 22, character: 10 } },
      message: '65 sets the record index, not a constellation size (64?)',
      fixed: replaceLine(example, 22, '482000, 64              ; radio bouquet, robust 16-QAM'),
      hint: [22, /0101.*482000.*64/],
    },
    {
      name: 'a second NAME line is removed',
      text: withNameLine.join('\n'),
      range: null,  // the line; its span is the server's choice
      line: 13,
      message: 'second NAME line is ignored: the table name comes from line 6',
      fixed: example,
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => withSession(async (session) => {
      const diagnostics = await session.open(c.text);
      assert.equal(diagnostics.length, 1, JSON.stringify(diagnostics));
      const [warning] = diagnostics;
      assert.equal(warning.severity, lsp.DiagnosticSeverity.Warning);
      assert.equal(warning.message, c.message);
      if (c.range) assert.deepEqual(warning.range, c.range);
      else assert.equal(warning.range.start.line, c.line);

      const actions = await session.request(lsp.CodeActionRequest.type, {
        textDocument: { uri: exampleUri },
        range: warning.range,
        context: { diagnostics: [warning], only: ['quickfix'] },
      });
      const fixes = actions.filter((a) => a.kind === 'quickfix' && a.edit);
      assert.equal(fixes.length, 1, `one quick fix: ${JSON.stringify(actions)}`);
      const fixedText = applyEdits(c.text, editsFor(fixes[0].edit, exampleUri));
      assert.equal(fixedText, c.fixed);
      assert.deepEqual(await session.change(fixedText), [], 'nothing left to warn about');
      if (c.hint) {
        const [line, pattern] = c.hint;
        assert.match(labelText((await session.hints()).find((h) => h.position.line === line)), pattern);
      }
      // No fix where nothing needs one.
      const none = await session.request(lsp.CodeActionRequest.type, {
        textDocument: { uri: exampleUri },
        range: { start: { line: 9, character: 0 }, end: { line: 9, character: 6 } },
        context: { diagnostics: [] },
      });
      assert.deepEqual(none ?? [], []);
      assert.equal(await session.shutdownAndExit(), 0);
    }));
  }
});

// What `chantab-inspect format -` prints for `text`.
function formatted(text) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['format', '-'], { stdio: ['pipe', 'pipe', 'inherit'] });
    const out = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.on('error', reject);
    child.on('close', (code) => (code === 0 ? resolve(Buffer.concat(out).toString('utf8'))
      : reject(new Error(`format exited with ${code}`))));
    child.stdin.end(text);
  });
}

test('formatting: the edits give the layout of format, and only the lines of a range', async (t) => {
  // The example with its columns and comments pulled out of line, CR LF on one line.
  const messy = example.replace(/^(\d+), */gm, '$1 ,  ').replace(/ +;/g, ' ;')
    .replace('NAME = Riverside Cable', 'name=Riverside Cable').replace('474000', '\t474000')
    .replace(/\n/, '\r\n');
  assert.notEqual(messy, example);
  const options = { tabSize: 8, insertSpaces: true };
  await t.test('the whole document', () => withSession(async (session) => {
    await session.open(messy);
    const edits = await session.request(lsp.DocumentFormattingRequest.type, {
      textDocument: { uri: exampleUri }, options,
    });
    // Few edits, as an editor applies each one by one: the changed blocks
    // merged, or one edit for the whole text.
    assert.ok(edits.length > 0 && edits.length <= 20, `${edits.length} edits`);
    const laid = applyEdits(messy, edits);
    assert.equal(laid, await formatted(messy));
    assert.deepEqual(await session.change(laid), [], 'nothing to warn about');
    assert.deepEqual(await session.request(lsp.DocumentFormattingRequest.type, {
      textDocument: { uri: exampleUri }, options,
    }), [], 'formatted once is formatted');
    assert.equal(await session.shutdownAndExit(), 0);
  }));
  await t.test('a range of lines', () => withSession(async (session) => {
    await session.open(messy);
    const range = { start: { line: 8, character: 3 }, end: { line: 10, character: 0 } };
    const edits = await session.request(lsp.DocumentRangeFormattingRequest.type, {
      textDocument: { uri: exampleUri }, range, options,
    });
    const lines = applyEdits(messy, edits).split('\n');
    const all = (await formatted(messy)).split('\n');
    const before = messy.split('\n');
    lines.forEach((line, k) => assert.equal(line, k >= 8 && k <= 9 ? all[k] : before[k], `line ${k}`));
    assert.notEqual(lines[8], before[8]);
    assert.equal(await session.shutdownAndExit(), 0);
  }));
});

test('positions count in the negotiated encoding', async (t) => {
  // The rejected token holds a character outside the basic plane: 4 bytes in
  // UTF-8, 2 units in UTF-16. The comment after a line's numbers holds one too.
  const text = 'NAME = Caf\u00e9 \u{1F4FA}\n113000, 6900, 64  ; caf\u00e9 \u{1F4FA}\n121000, \u{1F4FA}6900\n';
  for (const encoding of ['utf-16', 'utf-8']) {
    await t.test(encoding, () => withSession(async (session, init) => {
      assert.equal(init.capabilities.positionEncoding ?? 'utf-16', encoding);
      const diagnostics = await session.open(text);
      assert.equal(diagnostics.length, 1, JSON.stringify(diagnostics));
      const [error] = diagnostics;
      const token = '\u{1F4FA}6900';
      assert.deepEqual(error.range, {
        start: { line: 2, character: 8 },
        end: { line: 2, character: 8 + unitsOf(token, encoding) },
      });
      for (const h of await session.hints()) {
        const length = unitsOf(lineOf(text, h.position.line), encoding);
        assert.ok(h.position.character <= length,
          `hint at ${h.position.character} on line ${h.position.line} of ${length} units`);
      }
      // The name's length counts bytes whatever the encoding: "Caf", 2 for
      // the accented e, the blank and 4 for the television: 10.
      const nameHint = (await session.hints()).find((h) => h.position.line === 0);
      assert.match(labelText(nameHint), /\b10\b.*\b64\b/);
      assert.equal(await session.shutdownAndExit(), 0);
    }, { encodings: encoding === 'utf-8' ? ['utf-8', 'utf-16'] : ['utf-16'] }));
  }
});

test('shutdown then exit ends with 0, exit alone with 1; nothing is served after shutdown', async () => {
  await withSession(async (session) => {
    await session.open(example);
    assert.equal(await session.request(lsp.ShutdownRequest.type, undefined), null);
    await assert.rejects(session.hover(8, 1), (e) => e.code === lsp.ErrorCodes.InvalidRequest);
    assert.equal(await session.exit(), 0);
  });
  await withSession(async (session) => {
    await session.open(example);
    assert.equal(await session.exit(), 1);
  });
});

test('a cancelled request is accepted and the server goes on', async () => {
  await withSession(async (session) => {
    await session.open(example);
    const source = new lsp.CancellationTokenSource();
    const pending = session.request(lsp.InlayHintRequest.type, {
      textDocument: { uri: exampleUri },
      range: { start: { line: 0, character: 0 }, end: { line: 30, character: 0 } },
    }, source.token);
    source.cancel();
    try {
      await pending;  // answered before the cancellation arrived
    } catch (e) {
      assert.equal(e.code, lsp.LSPErrorCodes.RequestCancelled, String(e));
    }
    assert.match(hoverText(await session.hover(12, 2)), /322000/);
    assert.equal(await session.shutdownAndExit(), 0);
  });
});

test('a 100,000-line document is checked and answered', { timeout: 240000 }, async () => {
  const lines = ['NAME = Long'];
  for (let i = 0; i < 100000; ++i) lines.push(String(50000 + i));
  const text = lines.join('\n') + '\n';
  // A channel every kHz: each overlaps the one before it, and nothing else is
  // wrong. Of the 99,999 warnings, the 2,000 nearest the edit are published,
  // and one diagnostic that says how many more there are.
  const besidesOverlaps = (diagnostics) =>
    diagnostics.filter((d) => d.code !== 'channel-overlap' && d.code !== 'more-problems');
  await withSession(async (session) => {
    const opened = await session.open(text);
    assert.deepEqual(besidesOverlaps(opened), []);
    assert.equal(opened.length, 2001);
    assert.match(opened.find((d) => d.code === 'more-problems').message, /^97999 more problems of 99999 /);
    const hints = await session.request(lsp.InlayHintRequest.type, {
      textDocument: { uri: exampleUri },
      range: { start: { line: 99990, character: 0 }, end: { line: 100001, character: 0 } },
    });
    assert.match(labelText(hints.find((h) => h.position.line === 100000)), /99999.*149999/);
    assert.match(hoverText(await session.hover(50001, 2)), /100000/);
    // An edit at the end: the error is found on the new version.
    const diagnostics = besidesOverlaps(await session.change(text + '7x\n'));
    assert.equal(diagnostics.length, 1);
    assert.equal(diagnostics[0].range.start.line, 100001);
    assert.equal(await session.shutdownAndExit(), 0);
  });
});

// What no well-behaved client sends: raw bytes through the pipes, and the
// framed replies read back by hand.
function frame(body) {
  const bytes = Buffer.from(typeof body === 'string' ? body : JSON.stringify({ jsonrpc: '2.0', ...body }));
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`), bytes]);
}

function parseFrames(buffer) {
  const messages = [];
  let at = 0;
  while (at < buffer.length) {
    const headerEnd = buffer.indexOf('\r\n\r\n', at);
    assert.ok(headerEnd >= 0, `a header in the server's output: ${buffer.slice(at)}`);
    const header = buffer.slice(at, headerEnd).toString('latin1');
    const length = Number(/^Content-Length: (\d+)$/im.exec(header)?.[1]);
    assert.ok(Number.isInteger(length), `Content-Length in ${header}`);
    const start = headerEnd + 4;
    assert.ok(start + length <= buffer.length, 'a whole body');
    messages.push(JSON.parse(buffer.slice(start, start + length).toString('utf8')));
    at = start + length;
  }
  return messages;
}

async function runRaw(input) {
  const child = spawn(program, ['lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
  const out = [];
  let stderr = '';
  child.stdout.on('data', (chunk) => out.push(chunk));
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => { stderr += text; });
  child.stdin.on('error', () => {});
  const exited = new Promise((resolve) => child.on('close', (code, signal) => resolve({ code, signal })));
  child.stdin.end(Buffer.concat(input));
  try {
    const { code, signal } = await withTimeout(exited, 'exit of the server');
    assert.equal(signal, null, `the server died of ${signal}`);
    return { status: code, messages: parseFrames(Buffer.concat(out)), stderr };
  } finally {
    if (child.exitCode === null) child.kill();
  }
}

const kInitialize = frame({ id: 1, method: 'initialize', params: { processId: null, rootUri: null, capabilities: {} } });
const kInitialized = frame({ method: 'initialized', params: {} });
const kShutdown = frame({ id: 99, method: 'shutdown' });
const kExit = frame({ method: 'exit' });

function errorOf(messages, id) {
  const reply = messages.find((m) => m.id === id);
  assert.ok(reply, `a reply to ${id}: ${JSON.stringify(messages)}`);
  assert.ok(reply.error, `an error reply to ${id}: ${JSON.stringify(reply)}`);
  return reply.error.code;
}

test('protocol errors: JSON-RPC error codes, and the server goes on', async (t) => {
  await t.test('a request before initialize', async () => {
    const { status, messages } = await runRaw([
      frame({ id: 7, method: 'textDocument/hover', params: { textDocument: { uri: exampleUri }, position: { line: 0, character: 0 } } }),
      kExit,
    ]);
    assert.equal(errorOf(messages, 7), -32002);
    assert.equal(status, 1, 'exit without shutdown');
  });
  await t.test('unknown methods', async () => {
    const { status, messages } = await runRaw([
      kInitialize, kInitialized,
      frame({ id: 2, method: 'chantab/unknown', params: {} }),
      frame({ id: 3, method: '$/unknownRequest', params: {} }),
      frame({ method: '$/unknownNotification', params: {} }),
      frame({ method: 'workspace/didChangeConfiguration', params: { settings: {} } }),
      kShutdown, kExit,
    ]);
    assert.equal(errorOf(messages, 2), -32601);
    assert.equal(errorOf(messages, 3), -32601);
    assert.deepEqual(messages.map((m) => m.id).filter((id) => id !== undefined), [1, 2, 3, 99],
      'notifications get no reply');
    assert.equal(status, 0);
  });
  await t.test('malformed JSON', async () => {
    const { status, messages } = await runRaw([
      kInitialize, kInitialized, frame('{"jsonrpc": "2.0", "id": 5, "method": '), kShutdown, kExit,
    ]);
    const parseError = messages.find((m) => m.error?.code === -32700);
    assert.ok(parseError, JSON.stringify(messages));
    assert.equal(parseError.id, null);
    assert.deepEqual(messages.find((m) => m.id === 99), { jsonrpc: '2.0', id: 99, result: null });
    assert.equal(status, 0);
  });
});

test('a bad header or Content-Length: a message on standard error and exit 1', async (t) => {
  const cases = [
    ['Content-Length not a number', 'Content-Length: twelve\r\n\r\n{}'],
    ['Content-Length missing', 'Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}'],
    ['no header at all', '{"jsonrpc": "2.0", "method": "exit"}\r\n\r\n'],
    ['Content-Length negative', 'Content-Length: -5\r\n\r\n{}'],
  ];
  for (const [name, bytes] of cases) {
    await t.test(name, async () => {
      const { status, stderr } = await runRaw([kInitialize, Buffer.from(bytes)]);
      assert.equal(status, 1);
      assert.match(stderr, /^chantab-inspect: lsp: .+\n$/, 'one line as program: command: message');
    });
  }
});

// A small reproducible generator, so that a failure can be replayed.
function generator(seed) {
  let state = seed >>> 0;
  return (n) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * n);
  };
}

// Where the client's lines start: after LF, CR LF or a lone CR.
function lineStarts(text) {
  const starts = [0];
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '\n' || (text[i] === '\r' && text[i + 1] !== '\n')) starts.push(i + 1);
  }
  return starts;
}

// The position of UTF-16 offset `offset` of `text` in `encoding`.
function positionOf(text, starts, offset, encoding) {
  let line = 0;
  while (line + 1 < starts.length && starts[line + 1] <= offset) ++line;
  return { line, character: unitsOf(text.slice(starts[line], offset), encoding) };
}

// An offset where an editor may put the cursor: not inside a surrogate pair
// or a CR LF.
function cursorAt(text, offset) {
  while (offset > 0 && offset < text.length &&
         ((text[offset - 1] === '\r' && text[offset] === '\n') ||
          (/[\uD800-\uDBFF]/.test(text[offset - 1]) && /[\uDC00-\uDFFF]/.test(text[offset])))) {
    --offset;
  }
  return offset;
}

test('incremental sync: 800 random range edits land where a reference puts them', async (t) => {
  const pieces = ['', '', '4', '74000', ', ', '6900', '\n', '\r\n', 'é', '📺', '€ ', ';', 'NAME = Zürich\n',
    '498000, 16\n', 'x'];
  for (const encoding of ['utf-16', 'utf-8']) {
    await t.test(encoding, () => withSession(async (session, init) => {
      assert.equal(init.capabilities.positionEncoding, encoding);
      const random = generator(encoding === 'utf-8' ? 8 : 16);
      let text = `${example}; Zürich 📺 café\r\n482000, 6900, 64\r\n`;
      await session.open(text);
      const reference = 'untitled:reference';
      for (let edit = 1; edit <= 800; ++edit) {
        const starts = lineStarts(text);
        const a = cursorAt(text, random(text.length + 1));
        const b = cursorAt(text, Math.min(text.length, a + random(12)));
        const newText = pieces[random(pieces.length)];
        session.version += 1;
        // Not awaited one by one: the server gets them in bursts, as from a fast typist.
        session.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
          textDocument: { uri: exampleUri, version: session.version },
          contentChanges: [{
            range: { start: positionOf(text, starts, a, encoding), end: positionOf(text, starts, b, encoding) },
            text: newText,
          }],
        });
        text = text.slice(0, a) + newText + text.slice(b);
        if (edit % 100 !== 0) continue;
        const diagnostics = await session.publicationOf(exampleUri, session.version);
        const mark = session.published.length;
        await session.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
          textDocument: { uri: reference, languageId: 'chantab', version: edit, text },
        });
        const expected = (await session.publicationAfter(mark, reference)).diagnostics;
        assert.deepEqual(diagnostics, expected, `diagnostics after ${edit} edits`);
        const lines = lineStarts(text).length;
        // A hint's links name its own document: left out of the comparison.
        const unlinked = (hints) => hints.map((h) => ({
          ...h,
          label: typeof h.label === 'string' ? h.label
            : h.label.map(({ location, ...part }) => ({ ...part, range: location?.range })),
        }));
        assert.deepEqual(unlinked(await session.hints(exampleUri, lines)),
          unlinked(await session.hints(reference, lines)), `hints after ${edit} edits`);
        const symbols = (uri) => session.request(lsp.DocumentSymbolRequest.type, { textDocument: { uri } });
        assert.deepEqual(await symbols(exampleUri), await symbols(reference), `symbols after ${edit} edits`);
      }
      assert.equal(await session.shutdownAndExit(), 0);
    }, { encodings: [encoding] }));
  }
});

test('the server ends when the process named in initialize ends', async () => {
  const parent = spawn('sleep', ['600'], { stdio: 'ignore' });
  const parentEnded = new Promise((resolve) => parent.on('exit', resolve));
  const session = new Session();
  try {
    await session.initialize(undefined, parent.pid);
    await session.open('NAME = A\n474000\n');
    assert.equal(session.child.exitCode, null, 'running while its client is');
    session.exiting = true;
    parent.kill();
    await parentEnded;
    const { code } = await withTimeout(session.exited, 'exit after the client process ended', 10000);
    assert.equal(code, 1);
    assert.match(session.stderr, new RegExp(`the client's process ${parent.pid} has ended`));
  } finally {
    parent.kill();
    if (session.child.exitCode === null) session.kill();
  }
});
