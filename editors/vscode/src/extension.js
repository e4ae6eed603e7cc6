// The chantab extension: starts chantab-inspect's language server for
// chantab descriptions. The program is the one the setting
// chantab.server.path names, or else the one this extension brings for its
// platform (server/ inside it) when it runs here, or else chantab-inspect
// on PATH.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

const onPath = 'chantab-inspect';

// Why `program --version` does not run: the spawn's error or the first line
// the loader (or the program) wrote before it failed; null when it runs, or
// when it is still running after 10 s, since the loader fails at once.
function whyNotRunning(program, env = process.env) {
  return new Promise((resolve) => {
    let child;
    try {
      child = spawn(program, ['--version'], { env, stdio: ['ignore', 'ignore', 'pipe'], windowsHide: true });
    } catch (error) {
      resolve(error.message);
      return;
    }
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const timer = setTimeout(() => {
      resolve(null);
      child.kill();
    }, 10000);
    child.on('error', (error) => {
      clearTimeout(timer);
      resolve(error.message);
    });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      if (status === 0) {
        resolve(null);
        return;
      }
      const said = stderr.split(/\r?\n/).find((line) => line.trim());
      resolve(said ? said.trim() : signal ? `ended by ${signal}` : `exit status ${status}`);
    });
  });
}

// The program to start, by the order above: { command } with, when the one
// this extension brings does not run here, a warning saying why the one on
// PATH is used, or an error (and no command) when that one does not run
// either.
async function chooseProgram(extensionPath, setting, { platform = process.platform, env = process.env } = {}) {
  if (setting) return { command: setting };
  const bundled = path.join(extensionPath, 'server',
    platform === 'win32' ? 'chantab-inspect.exe' : 'chantab-inspect');
  if (!fs.existsSync(bundled)) return { command: onPath };
  const bundledFault = await whyNotRunning(bundled, env);
  if (bundledFault === null) return { command: bundled };
  const cause = `the chantab-inspect this extension brings does not run here (${bundledFault})`;
  const pathFault = await whyNotRunning(onPath, env);
  if (pathFault === null) {
    return { command: onPath, warning: `chantab: ${cause}; the language server is chantab-inspect on PATH.` };
  }
  return {
    error: `chantab: ${cause}, and no chantab-inspect on PATH runs (${pathFault}): install chantab, ` +
      'or name the program in the setting chantab.server.path.',
  };
}

// The server's settings from the section chantab: its initializationOptions.
function serverSettings(configuration) {
  return { plan: configuration.get('plan', '') };
}

// The same settings on a change, under their section, as the server also takes them.
function configurationChange(configuration) {
  return { settings: { chantab: serverSettings(configuration) } };
}

// The client's options: the plan given at the start, documents on disk and
// unsaved ones, and no code lens, since VS Code shows the server's inlay
// hints, which say the same at each line's end.
function clientOptions(configuration) {
  return {
    documentSelector: [{ scheme: 'file', language: 'chantab' }, { scheme: 'untitled', language: 'chantab' }],
    initializationOptions: serverSettings(configuration),
    middleware: {
      provideCodeLenses: () => [],
    },
  };
}

// Starts and restarts the client; `Client` is the language client's class.
function createController(context, Client) {
  let client;
  let queue = Promise.resolve();

  async function stop() {
    const running = client;
    client = undefined;
    if (running) await running.stop().catch(() => {});
  }

  async function start() {
    const configuration = vscode.workspace.getConfiguration('chantab');
    const chosen = await chooseProgram(context.extensionPath, configuration.get('server.path', ''));
    if (chosen.error) {
      vscode.window.showErrorMessage(chosen.error);
      return;
    }
    if (chosen.warning) vscode.window.showWarningMessage(chosen.warning);
    client = new Client('chantab', 'chantab', { command: chosen.command, args: ['lsp'] },
      clientOptions(configuration));
    await client.start();
  }

  // One start or stop at a time, in the order asked.
  function serialise(step) {
    queue = queue.then(step, step);
    return queue;
  }

  return {
    start: () => serialise(start),
    restart: () => serialise(async () => { await stop(); await start(); }),
    stop: () => serialise(stop),
    sendPlan: () => serialise(async () => {
      if (!client) return;
      await client.sendNotification('workspace/didChangeConfiguration',
        configurationChange(vscode.workspace.getConfiguration('chantab')));
    }),
  };
}

let controller;

// VS Code passes the context only; a test passes a stand-in for the client.
async function activate(context, Client = LanguageClient) {
  controller = createController(context, Client);
  context.subscriptions.push(
    vscode.commands.registerCommand('chantab.restartServer', () => controller.restart()),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('chantab.server.path')) return controller.restart();
      if (event.affectsConfiguration('chantab.plan')) return controller.sendPlan();
      return undefined;
    }));
  // The language client shows why a start failed; the extension stays active
  // so that a new program path or the restart command can start it.
  await controller.start().catch(() => {});
}

async function deactivate() {
  if (controller) await controller.stop();
}

module.exports = { activate, deactivate, chooseProgram, clientOptions, configurationChange };
