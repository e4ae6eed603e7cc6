// A .vsix of the VS Code extension, as built: unpacked, its manifest
// checked, its colours of the numbers resolved against Dark+ and Light+, its
// bundled client run against stand-ins for VS Code and the language client,
// and the program it brings started through initialize and a didOpen with
// VS Code's protocol library. VS Code itself is not run. Environment:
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

import darkPlus from '@shikijs/themes/dark-plus';
import lightPlus from '@shikijs/themes/light-plus';
import lsp from 'vscode-languageserver-protocol/node';
import yauzl from 'yauzl';

import { resolveScopes, tokenForeground } from './vscode_theme.mjs';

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

test('each kind of number its own colour in Dark+ and Light+, none the plain text\'s', () => {
  // The resolver on rules whose outcome VS Code shows: the number colour, a
  // tie won by the later rule, a two-scope selector.
  for (const [theme, stack, colour] of [
    [darkPlus, ['source.x', 'constant.numeric.x'], '#b5cea8'],
    [lightPlus, ['constant.numeric'], '#098658'],
    [darkPlus, ['keyword.control.x'], '#c586c0'],
    [darkPlus, ['source.css', 'variable.x'], '#9cdcfe'],
    [darkPlus, ['constant.numericx'], undefined],
  ]) {
    assert.equal(resolveScopes(theme, [stack]), colour, `${theme.name}: ${stack.join(' ')}`);
  }
  const kinds = ['frequency', 'symbolRate', 'constellation', 'recordIndex'];
  for (const theme of [darkPlus, lightPlus]) {
    const colours = kinds.map((kind) => tokenForeground(manifest, theme, kind, 'chantab'));
    const named = kinds.map((kind, i) => `${kind} ${colours[i]}`).join(', ');
    assert.equal(new Set(colours).size, kinds.length, `${theme.name}: ${named}`);
    assert.ok(!colours.includes(theme.colors['editor.foreground'].toLowerCase()), `${theme.name}: ${named}`);
  }
});

// The bundle loaded as VS Code loads it, with a stand-in for the editor's
// module: the parts the extension uses record what it does, the rest is a
// shape that the bundled language client only touches when it starts.
const editor = {};
function resetEditor(settings) {
  Object.assign(editor, { settings, configurationListeners: [], commands: new Map(), executed: [], shown: [] });
}
resetEditor({});
const vscode = {
  workspace: {
    getConfiguration: (section) => ({ get: (key, fallback) => editor.settings[`${section}.${key}`] ?? fallback }),
    onDidChangeConfiguration: (listener) => {
      editor.configurationListeners.push(listener);
      return { dispose() {} };
    },
  },
  commands: {
    registerCommand: (id, run) => {
      editor.commands.set(id, run);
      return { dispose() {} };
    },
    executeCommand: async (id) => editor.executed.push(id),
  },
  window: {
    showWarningMessage: async (message) => editor.shown.push(['warning', message]),
    showErrorMessage: async (message) => editor.shown.push(['error', message]),
  },
};
const shape = new Proxy(function shape() {}, { get: (_, key) => (key === 'then' ? undefined : shape), construct: () => shape, apply: () => shape });
const vscodeModule = new Proxy(vscode, { get: (target, key) => target[key] ?? shape });
const bundle = (() => {
  const require = createRequire(join(extension, 'out', 'extension.js'));
  const Module = require('node:module');
  const load = Module._load;
  Module._load = (request, ...rest) => (request === 'vscode' ? vscodeModule : load(request, ...rest));
  try {
    return require(join(extension, 'out', 'extension.js'));
  } finally {
    Module._load = load;
  }
})();

// Programs for the extension to choose from, each a folder laid out as an
// extension (server/chantab-inspect) or as a folder on PATH.
const programs = join(folder, 'programs');
function program(name, text, mode = 0o755) {
  const file = join(programs, name, 'server', 'chantab-inspect');
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, text);
  chmodSync(file, mode);
  return join(programs, name);
}
const runs = '#!/bin/sh\necho 1.0.0\n';
const loaderMessage = "chantab-inspect: /lib/x86_64-linux-gnu/libc.so.6: version `GLIBC_2.35' not found (required by chantab-inspect)";
const stopsInLoader = `#!/bin/sh\necho "${loaderMessage.replaceAll('`', '\\`')}" >&2\nexit 127\n`;
// The program as built, but asking the C library for a version no system has: the loader stops it.
function needingAnotherLibrary() {
  if (windows) return undefined;
  const bytes = Buffer.from(entries.get(`extension/server/${serverName}`).bytes);
  const version = Buffer.from('GLIBC_2.2.5\0');
  let at = bytes.indexOf(version);
  if (at < 0) return undefined;
  for (; at >= 0; at = bytes.indexOf(version, at + 1)) Buffer.from('GLIBC_9.9.9\0').copy(bytes, at);
  return program('another-library', bytes);
}

test('the program: the setting\'s, else the one it brings when it runs here, else chantab-inspect on PATH, saying why', async () => {
  const pathWith = program('path-with', runs);
  const pathWithout = join(programs, 'path-without');
  mkdirSync(pathWithout, { recursive: true });
  const env = (dir) => ({ ...process.env, PATH: join(dir, 'server') });
  const patched = needingAnotherLibrary();
  const cases = [
    // [name, extension folder, setting, PATH folder, program, message kind, text in the message]
    ['the setting', program('fails-1', '#!/bin/sh\nexit 1\n'), '/opt/x/chantab-inspect', pathWith, '/opt/x/chantab-inspect'],
    ['none brought', join(programs, 'none'), '', pathWith, 'chantab-inspect'],
    ['the one brought runs', program('runs', runs), '', pathWith, join(programs, 'runs', 'server', 'chantab-inspect')],
    ['the loader stops it', program('loader', stopsInLoader), '', pathWith,
      'chantab-inspect', 'warning', "version `GLIBC_2.35' not found"],
    ['its interpreter is missing', program('interpreter', '#!/nonexistent/ld-linux-x86-64.so.2\n'), '', pathWith,
      'chantab-inspect', 'warning', 'ENOENT'],
    ['not executable', program('mode', runs, 0o644), '', pathWith, 'chantab-inspect', 'warning', 'EACCES'],
    ['none on PATH either', program('loader-2', stopsInLoader), '', pathWithout,
      undefined, 'error', 'no chantab-inspect on PATH runs'],
  ];
  if (patched) {
    cases.push(['the program as built, for another C library', patched, '', pathWith, 'chantab-inspect', 'warning',
      "version `GLIBC_9.9.9' not found"]);
  }
  if (!windows) cases.push(['the program as built', extension, '', pathWithout, join(extension, 'server', serverName)]);
  for (const [name, extensionPath, setting, pathFolder, command, kind, said] of cases) {
    const chosen = await bundle.chooseProgram(extensionPath, setting, { platform: 'linux', env: env(pathFolder) });
    assert.equal(chosen.command, command, name);
    const message = chosen.warning ?? chosen.error;
    if (kind) {
      assert.ok(chosen[kind], `${name}: ${JSON.stringify(chosen)}`);
      assert.ok(message.includes(said), `${name}: ${message}`);
    } else {
      assert.equal(message, undefined, name);
    }
  }
});

test('the client: plan, schemes, no code lens; a new plan sent, a new program or the command restarts it', async () => {
  const started = [];
  class Client {
    constructor(id, name, server, options) {
      Object.assign(this, { id, server, options, sent: [], state: 'new' });
      started.push(this);
    }

    async start() { this.state = 'running'; }

    async stop() { this.state = 'stopped'; }

    async sendNotification(method, params) { this.sent.push([method, params]); }
  }
  const first = program('first', runs);
  const second = program('second', runs);
  resetEditor({ 'chantab.plan': 'eu', 'chantab.server.path': join(first, 'server', 'chantab-inspect') });
  const context = { extensionPath: join(programs, 'none'), subscriptions: [] };
  await bundle.activate(context, Client);
  assert.equal(started.length, 1);
  const [client] = started;
  // The language client reads `<id>.trace.server`: the manifest's setting.
  assert.equal(client.id, 'chantab');
  assert.ok(manifest.contributes.configuration.properties['chantab.trace.server']);
  assert.deepEqual(client.server, { command: join(first, 'server', 'chantab-inspect'), args: ['lsp'] });
  assert.deepEqual(client.options.documentSelector,
    [{ scheme: 'file', language: 'chantab' }, { scheme: 'untitled', language: 'chantab' }]);
  assert.deepEqual(client.options.initializationOptions, { plan: 'eu' });
  // The server offers both: the lenses never reach VS Code, the hints do.
  let asked = false;
  const lenses = await client.options.middleware.provideCodeLenses({}, {}, () => { asked = true; return [{}]; });
  assert.ok(!asked && (lenses ?? []).length === 0, 'no code lens asked of the server');
  assert.equal(client.options.middleware.provideInlayHints, undefined);

  const change = async (key, value) => {
    editor.settings[key] = value;
    const event = { affectsConfiguration: (section) => key === section || key.startsWith(`${section}.`) };
    for (const listener of editor.configurationListeners) await listener(event);
  };
  await change('chantab.plan', 'us');
  assert.deepEqual(client.sent, [['workspace/didChangeConfiguration', { settings: { chantab: { plan: 'us' } } }]]);
  assert.equal(started.length, 1, 'a new plan needs no restart');

  await change('chantab.server.path', join(second, 'server', 'chantab-inspect'));
  assert.equal(started.length, 2);
  assert.equal(client.state, 'stopped');
  assert.deepEqual([started[1].state, started[1].server.command], ['running', join(second, 'server', 'chantab-inspect')]);
  assert.deepEqual(started[1].options.initializationOptions, { plan: 'us' });
  assert.deepEqual(editor.executed, [], 'the window is not reloaded');

  const command = manifest.contributes.commands.find((c) => c.command === 'chantab.restartServer');
  assert.ok(command, 'the command in the manifest');
  await editor.commands.get(command.command)();
  assert.deepEqual(started.map((c) => c.state), ['stopped', 'stopped', 'running']);
  await bundle.deactivate();
  assert.equal(started[2].state, 'stopped');
  assert.deepEqual(editor.shown, []);

  // The one brought does not run: the client starts chantab-inspect on PATH, saying why.
  const path = process.env.PATH;
  process.env.PATH = `${join(programs, 'runs', 'server')}:${path}`;
  try {
    resetEditor({});
    await bundle.activate({ extensionPath: program('loader-3', stopsInLoader), subscriptions: [] }, Client);
  } finally {
    process.env.PATH = path;
  }
  assert.equal(started.at(-1).server.command, 'chantab-inspect');
  assert.equal(editor.shown.length, 1);
  assert.match(editor.shown[0][1], /does not run here \(.*GLIBC_2\.35.*\); the language server is chantab-inspect on PATH/);
  await bundle.deactivate();

  // A start that fails leaves the extension active: the command starts it again.
  class Failing extends Client {
    async start() { throw new Error('the server exited'); }
  }
  resetEditor({ 'chantab.server.path': join(first, 'server', 'chantab-inspect') });
  await bundle.activate({ extensionPath: join(programs, 'none'), subscriptions: [] }, Failing);
  const before = started.length;
  await assert.rejects(editor.commands.get('chantab.restartServer')(), /the server exited/);
  assert.equal(started.length, before + 1);
  await bundle.deactivate();
});

test('the manifest: the restricted program path, the settings users set', () => {
  const { untrustedWorkspaces } = manifest.capabilities;
  assert.equal(untrustedWorkspaces.supported, 'limited');
  assert.deepEqual(untrustedWorkspaces.restrictedConfigurations, ['chantab.server.path']);
  const { properties } = manifest.contributes.configuration;
  assert.deepEqual(properties['chantab.plan'].enum, ['', 'de', 'eu', 'us']);
  assert.deepEqual(properties['chantab.trace.server'].enum, ['off', 'messages', 'verbose']);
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
    // The plan as the client gives it: none at the start, then North America's.
    const plan = (value) => ({ get: (key, fallback) => (key === 'plan' ? value : fallback) });
    const init = await connection.sendRequest(lsp.InitializeRequest.type, {
      processId: null, rootUri: null, capabilities: {},
      initializationOptions: bundle.clientOptions(plan('')).initializationOptions,
    });
    assert.deepEqual(init.capabilities.semanticTokensProvider.legend.tokenTypes.slice(0, 4),
      ['frequency', 'symbolRate', 'constellation', 'recordIndex']);
    // Both, for other editors: the client drops the lenses.
    assert.ok(init.capabilities.codeLensProvider && init.capabilities.inlayHintProvider);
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
      // 474 MHz is off the 6 MHz raster: a change to that plan brings its warning.
      const republished = new Promise((resolve) => {
        connection.onNotification(lsp.PublishDiagnosticsNotification.type, resolve);
      });
      await connection.sendNotification(lsp.DidChangeConfigurationNotification.type,
        bundle.configurationChange(plan('us')));
      const codes = (await republished).diagnostics.map((d) => d.code);
      assert.ok(codes.includes('off-raster'), codes.join(', '));
      // The setting offers the plans the server knows.
      const shown = new Promise((resolve) => {
        connection.onNotification(lsp.ShowMessageNotification.type, resolve);
      });
      await connection.sendNotification(lsp.DidChangeConfigurationNotification.type,
        bundle.configurationChange(plan('mars')));
      const { message } = await shown;
      assert.deepEqual(['', ...message.replace(/.*the plans: /, '').split(', ')],
        manifest.contributes.configuration.properties['chantab.plan'].enum, message);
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
