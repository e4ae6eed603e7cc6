// The chantab extension: starts chantab-inspect's language server for
// chantab descriptions. The program is the one the setting
// chantab.server.path names, or else the one this extension brings for its
// platform (server/ inside it), or else chantab-inspect on PATH.
const fs = require('node:fs');
const path = require('node:path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

// The program to start, by the order above.
function serverProgram(context, setting, platform = process.platform) {
  if (setting) return setting;
  const bundled = path.join(context.extensionPath, 'server',
    platform === 'win32' ? 'chantab-inspect.exe' : 'chantab-inspect');
  return fs.existsSync(bundled) ? bundled : 'chantab-inspect';
}

async function activate(context) {
  const setting = vscode.workspace.getConfiguration('chantab').get('server.path', '');
  const command = serverProgram(context, setting);
  client = new LanguageClient('chantab', 'chantab', { command, args: ['lsp'] }, {
    documentSelector: [{ language: 'chantab' }],
  });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (event.affectsConfiguration('chantab.server.path')) {
      await vscode.commands.executeCommand('workbench.action.reloadWindow');
    }
  }));
  await client.start();
}

async function deactivate() {
  if (client) await client.stop();
}

module.exports = { activate, deactivate, serverProgram };
