// A .vsix of the VS Code extension, as built: unpacked, its manifest
// checked, the program it brings started through initialize and a didOpen
// with VS Code's protocol library, and the extension's choice of program
// run from its bundle. VS Code itself is not run. Environment:
// CHANTAB_VSIX (the file), CHANTAB_VSIX_PLATFORM (linux-x64 or win32-x64),
// CHANTAB_EMULATOR (Wine, for the Windows program).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import lsp from 'vscode-languageserver-protocol/node';
import yauzl from 'yauzl';

const vsix = process.env.CHANTAB_VSIX;
const platform = process.env.CHANTAB_VSIX_PLATFORM;
assert.ok(vsix && platform, 'CHANTAB_VSIX and CHANTAB_VSIX_PLATFORM name the package');
const windows = platform.startsWith('win32');
const serverName = windows ? 'chantab-inspect.exe' : 'chantab-inspect';

// Every entry of the package: its bytes and its Unix mode.
async function unpack(file) {
  const zip = await new Promise((resolve, reject) => {
    yauzl.open(file, { lazyEntries: true }, (error, opened) => (error ? reject(error) : resolve(opened)));
  });
  const entries = new Map();
  await new Promise((resolve, reject) => {
    zip.on('error', reject);
    zip.on('end', resolve);
    zip.on('entry', (entry) => {
      zip.openReadStream(entry, (error, stream) => {
        if (error) return reject(error);
        const chunks = [];
        stream.on('data', (chunk) => chunks.push(chunk));
        stream.on('end', () => {
          entries.set(entry.fileName, { bytes: Buffer.concat(chunks), mode: (entry.externalFileAttributes >>> 16) & 0o777 });
          zip.readEntry();
        });
      });
    });
    zip.readEntry();
  });
  return entries;
}

const entries = await unpack(vsix);
const folder = mkdtempSync(join(tmpdir(), 'chantab-vsix-'));
after(() => rmSync(folder, { recursive: true, force: true }));
for (const [name, { bytes, mode }] of entries) {
  if (name.endsWith('/')) continue;
  const path = join(folder, name);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
  if (mode) chmodSync(path, mode);
}
const extension = join(folder, 'extension');
const manifest = JSON.parse(entries.get('extension/package.json').bytes.toString('utf8'));

test('the manifest: language, file patterns, grammar, token types, the program for its platform', () => {
  assert.equal(manifest.main, './out/extension.js');
  const [language] = manifest.contributes.languages;
  assert.equal(language.id, 'chantab');
  assert.deepEqual(language.extensions, ['.chantab']);
  assert.deepEqual(language.filenamePatterns, ['lineup*.txt']);
  const configuration = JSON.parse(entries.get(`extension/${language.configuration.slice(2)}`).bytes);
  assert.equal(configuration.comments.lineComment, ';');
  const [grammar] = manifest.contributes.grammars;
  assert.equal(grammar.scopeName, 'source.chantab');
  assert.equal(JSON.parse(entries.get(`extension/${grammar.path.slice(2)}`).bytes).scopeName, 'source.chantab');
  // The server's number types, each with a standard super-type for themes without them.
  const superTypes = Object.fromEntries(manifest.contributes.semanticTokenTypes.map((t) => [t.id, t.superType]));
  for (const type of ['frequency', 'symbolRate', 'constellation', 'recordIndex']) {
    assert.equal(superTypes[type], 'number', type);
  }
  assert.ok(manifest.contributes.configuration.properties['chantab.server.path']);
  assert.ok(entries.has('extension/out/extension.js'), 'the bundled client');
  assert.ok(!entries.has('extension/src/extension.js') && ![...entries.keys()].some((n) => n.includes('/test/')),
    'no sources or tests in the package');
  const vsixManifest = entries.get('extension.vsixmanifest').bytes.toString('utf8');
  assert.match(vsixManifest, new RegExp(`TargetPlatform="${platform}"`));
  const server = entries.get(`extension/server/${serverName}`);
  assert.ok(server, `the program: ${[...entries.keys()].join(', ')}`);
  if (!windows) assert.equal(server.mode & 0o111, 0o111, `executable: mode ${server.mode.toString(8)}`);
});

test('the extension starts the setting\'s program, else the one it brings, else chantab-inspect', () => {
  // The bundle loaded as VS Code loads it, with a stand-in for the editor's
  // own module, which the client only touches when it starts.
  const require = createRequire(join(extension, 'out', 'extension.js'));
  const Module = require('node:module');
  const stub = new Proxy(function stub() {}, { get: (_, key) => (key === 'then' ? undefined : stub), construct: () => stub, apply: () => stub });
  const load = Module._load;
  Module._load = (request, ...rest) => (request === 'vscode' ? stub : load(request, ...rest));
  let bundle;
  try {
    bundle = require(join(extension, 'out', 'extension.js'));
  } finally {
    Module._load = load;
  }
  const bundled = join(extension, 'server', serverName);
  assert.equal(bundle.serverProgram({ extensionPath: extension }, '', windows ? 'win32' : 'linux'), bundled);
  assert.equal(bundle.serverProgram({ extensionPath: extension }, '/opt/x/chantab-inspect'), '/opt/x/chantab-inspect');
  assert.equal(bundle.serverProgram({ extensionPath: folder }, ''), 'chantab-inspect');
});

test('the program it brings serves: initialize, didOpen, diagnostics and semantic tokens', async () => {
  const server = join(extension, 'server', serverName);
  const [command, ...args] = process.env.CHANTAB_EMULATOR
    ? [process.env.CHANTAB_EMULATOR, server, 'lsp'] : [server, 'lsp'];
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  child.stdin.on('error', () => {});
  const connection = lsp.createProtocolConnection(
    new lsp.StreamMessageReader(child.stdout), new lsp.StreamMessageWriter(child.stdin));
  connection.onError(() => {});
  const published = new Promise((resolve) => {
    connection.onNotification(lsp.PublishDiagnosticsNotification.type, resolve);
  });
  connection.listen();
  try {
    const init = await connection.sendRequest(lsp.InitializeRequest.type, {
      processId: null, rootUri: null, capabilities: {},
    });
    assert.deepEqual(init.capabilities.semanticTokensProvider.legend.tokenTypes.slice(0, 4),
      ['frequency', 'symbolRate', 'constellation', 'recordIndex']);
    await connection.sendNotification(lsp.InitializedNotification.type, {});
    const uri = pathToFileURL(join(folder, 'lineup.chantab')).href;
    await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'chantab', version: 1, text: 'NAME = A\n474000, 65\n' },
    });
    // Under Wine the server publishes no diagnostics: it sends them when no
    // message waits, and under Wine its standard input, a pipe of node's,
    // always looks as if one did. Its answers to requests come all the same.
    if (!process.env.CHANTAB_EMULATOR) {
      const { diagnostics } = await published;
      assert.deepEqual(diagnostics.map((d) => [d.range.start.line, d.range.start.character, d.message]),
        [[1, 8, '65 sets the record index, not a constellation size (64?)']]);
    }
    const tokens = await connection.sendRequest(lsp.SemanticTokensRequest.type, { textDocument: { uri } });
    assert.equal(tokens.data.length, 4 * 5, 'NAME, the name, 474000 and 65');
    assert.equal(await connection.sendRequest(lsp.ShutdownRequest.type, undefined), null);
    const exited = new Promise((resolve) => child.on('close', resolve));
    await connection.sendNotification(lsp.ExitNotification.type);
    assert.equal(await exited, 0);
  } finally {
    connection.dispose();
    child.kill();
  }
});
