// The server's editor features beyond checking, driven by VS Code's protocol
// library as an editor drives them: semantic tokens (full, delta, range),
// definition, code lens, folding, document highlight and completion. Run by
// tests/lsp/run_client.sh with CHANTAB_INSPECT naming the program.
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
const uri = pathToFileURL(examplePath).href;
const kWait = 60000;

function withTimeout(promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${kWait} ms`)), kWait);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// A server, initialized as VS Code's client initializes it, with `text` open.
async function openSession(text) {
  const child = spawn(program, ['lsp', '--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
  child.stdin.on('error', () => {});
  const connection = lsp.createProtocolConnection(
    new lsp.StreamMessageReader(child.stdout), new lsp.StreamMessageWriter(child.stdin));
  connection.onError(() => {});
  connection.listen();
  const request = (type, params) => withTimeout(connection.sendRequest(type, params), type.method);
  const init = await request(lsp.InitializeRequest.type, {
    processId: process.pid,
    rootUri: null,
    capabilities: {
      textDocument: {
        semanticTokens: {
          requests: { range: true, full: { delta: true } },
          tokenTypes: [], tokenModifiers: [], formats: ['relative'],
        },
        definition: {}, codeLens: {}, foldingRange: {}, documentHighlight: {}, completion: {},
      },
    },
  });
  await connection.sendNotification(lsp.InitializedNotification.type, {});
  await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'chantab', version: 1, text },
  });
  const session = {
    init,
    request,
    version: 1,
    async change(newText) {
      session.version += 1;
      await connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
        textDocument: { uri, version: session.version }, contentChanges: [{ text: newText }],
      });
    },
    async close() {
      assert.equal(await request(lsp.ShutdownRequest.type, undefined), null);
      const exited = new Promise((resolve) => child.on('close', resolve));
      await connection.sendNotification(lsp.ExitNotification.type);
      assert.equal(await withTimeout(exited, 'exit of the server'), 0);
      connection.dispose();
    },
    kill() {
      connection.dispose();
      child.kill();
    },
  };
  return session;
}

async function withSession(text, body) {
  const session = await openSession(text);
  try {
    await body(session);
    await session.close();
  } finally {
    session.kill();
  }
}

// The protocol's relative numbers as tokens with names from the legend.
function decode(data, legend) {
  const tokens = [];
  let line = 0;
  let character = 0;
  for (let i = 0; i < data.length; i += 5) {
    line += data[i];
    character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
    const modifiers = legend.tokenModifiers.filter((_, bit) => data[i + 4] & (1 << bit));
    tokens.push({ line, character, length: data[i + 2], type: legend.tokenTypes[data[i + 3]], modifiers });
  }
  return tokens;
}

function applyEdits(data, edits) {
  const result = [...data];
  for (const edit of [...edits].sort((a, b) => b.start - a.start)) {
    result.splice(edit.start, edit.deleteCount, ...(edit.data ?? []));
  }
  return result;
}

const replaceLine = (text, line, replacement) => {
  const lines = text.split('\n');
  lines[line] = replacement;
  return lines.join('\n');
};

test('semantic tokens: each number by what it sets; a delta and a range agree with the whole', async () => {
  await withSession(example, async (session) => {
    const legend = session.init.capabilities.semanticTokensProvider.legend;
    for (const type of ['frequency', 'symbolRate', 'constellation', 'recordIndex']) {
      assert.ok(legend.tokenTypes.includes(type), `${type} in the legend`);
    }
    const full = await session.request(lsp.SemanticTokensRequest.type, { textDocument: { uri } });
    const tokens = decode(full.data, legend);
    const on = (line) => tokens.filter((t) => t.line === line)
      .map((t) => [t.character, t.length, t.type, ...t.modifiers].join(' '));
    assert.deepEqual(on(5), ['0 4 keyword', '7 15 string', '24 23 comment']);
    // 64 is the constellation every table starts from.
    assert.deepEqual(on(8), ['0 6 frequency', '8 4 symbolRate', '14 2 constellation repeatsCarried', '24 9 comment']);
    assert.deepEqual(on(12), ['0 6 frequency hexadecimal', '24 35 comment']);
    assert.deepEqual(on(21), ['0 6 frequency', '8 3 recordIndex', '13 4 symbolRate', '24 17 comment']);
    assert.deepEqual(on(27), ['2 6 frequency', '11 2 constellation', '16 2 recordIndex', '24 19 comment']);

    // An edit: the delta from the tokens sent, applied, is the whole of the new version.
    const edited = replaceLine(example, 9, '121000, 6900            ; S3 sports');
    await session.change(edited);
    const delta = await session.request(lsp.SemanticTokensDeltaRequest.type, {
      textDocument: { uri }, previousResultId: full.resultId,
    });
    assert.ok(delta.edits, `a delta, not the whole: ${JSON.stringify(delta)}`);
    const whole = await session.request(lsp.SemanticTokensRequest.type, { textDocument: { uri } });
    assert.deepEqual(applyEdits(full.data, delta.edits), whole.data);
    assert.deepEqual(decode(whole.data, legend).filter((t) => t.line === 9).map((t) => t.modifiers),
      [[], ['repeatsCarried'], []], '6900 repeats the symbol rate line 9 carries');

    // A range: the tokens of its lines, placed from the document's start.
    const range = await session.request(lsp.SemanticTokensRangeRequest.type, {
      textDocument: { uri }, range: { start: { line: 8, character: 0 }, end: { line: 9, character: 0 } },
    });
    assert.deepEqual(decode(range.data, legend),
      decode(whole.data, legend).filter((t) => t.line === 8 || t.line === 9));
  });
});

test('definition: a carried value leads to the number that set it, from the text or the hint', async () => {
  await withSession(example, async (session) => {
    const definition = (line, character) => session.request(lsp.DefinitionRequest.type, {
      textDocument: { uri }, position: { line, character },
    });
    const places = (locations) => (locations ?? []).map((l) => {
      assert.equal(l.uri, uri);
      return [l.range.start.line, l.range.start.character, l.range.end.character];
    });
    // Line 10 carries the symbol rate and the constellation of line 9.
    assert.deepEqual(places(await definition(9, 20)), [[8, 8, 12], [8, 14, 16]]);
    // 6875 replaces the 6900 of line 9.
    assert.deepEqual(places(await definition(17, 9)), [[8, 8, 12]]);
    assert.deepEqual(places(await definition(8, 1)), [], 'the first frequency comes from no line');

    // The same from the hint: each carried field of line 10 links to its number.
    const hints = await session.request(lsp.InlayHintRequest.type, {
      textDocument: { uri }, range: { start: { line: 9, character: 0 }, end: { line: 9, character: 9 } },
    });
    assert.deepEqual(hints[0].label.map((part) => [part.value, ...places(part.location ? [part.location] : [])]),
      [['#0001'], [' 121000 kHz*'], [' 6900 kS/s', [8, 8, 12]], [' 64-QAM', [8, 14, 16]]]);
  });
});

test('code lens, folding ranges, document highlight and completion', async () => {
  const text = `${example}\n113000, 5\n`;
  await withSession(text, async (session) => {
    const lenses = await session.request(lsp.CodeLensRequest.type, { textDocument: { uri } });
    const lensOn = (line) => lenses.filter((l) => l.range.start.line === line).map((l) => l.command.title);
    assert.deepEqual(lensOn(8), ['#0000 113000 kHz* 6900 kS/s* 64-QAM*']);
    assert.deepEqual(lensOn(9), ['#0001 121000 kHz* 6900 kS/s 64-QAM']);
    assert.deepEqual(lensOn(7), [], 'none on a comment line');

    const folds = await session.request(lsp.FoldingRangeRequest.type, { textDocument: { uri } });
    assert.deepEqual(folds.map((f) => [f.startLine, f.endLine]),
      [[0, 5], [7, 12], [14, 18], [20, 24], [26, 30]]);

    // 113000 on line 9 and on the last line: both highlighted, as written.
    const highlights = await session.request(lsp.DocumentHighlightRequest.type, {
      textDocument: { uri }, position: { line: 8, character: 2 },
    });
    assert.deepEqual(highlights.map((h) => [h.range.start.line, h.range.start.character, h.kind]),
      [[8, 0, lsp.DocumentHighlightKind.Write], [30, 0, lsp.DocumentHighlightKind.Write]]);

    const completion = await session.request(lsp.CompletionRequest.type, {
      textDocument: { uri }, position: { line: 30, character: 9 },
    });
    assert.deepEqual(completion.items.map((i) => i.label), ['16', '32', '64', '128', '256']);
  });
});
