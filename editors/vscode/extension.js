// The VS Code client of `plchook-lint server`.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');
const { serverCommand, serverSettings, documentSelector } = require('./server_launch.js');

let client;

async function activate(context) {
  const section = () => vscode.workspace.getConfiguration('plchook-lint');
  const documentation = vscode.Uri.file(path.join(context.extensionPath, 'docs', 'lint.md')).toString();
  const { command, args } = serverCommand({
    configured: section().get('path'),
    extensionPath: context.extensionPath,
    platform: process.platform,
    exists: (file) => fs.existsSync(file),
  });
  client = new LanguageClient(
    'plchook-lint',
    'plchook-lint',
    { command, args, transport: TransportKind.stdio },
    {
      documentSelector,
      initializationOptions: serverSettings((name) => section().get(name), documentation),
      // The workspace's configuration and baselines read again when they change.
      synchronize: {
        fileEvents: vscode.workspace.createFileSystemWatcher('**/{plchook-lint.toml,*.json}'),
      },
    },
  );
  // The program is chosen once: another plchook-lint.path takes effect in a new window.
  await client.start();
  // Each change of the section is sent to the server, which lints the open documents again.
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (!event.affectsConfiguration('plchook-lint')) return;
      client.sendNotification('workspace/didChangeConfiguration', {
        settings: serverSettings((name) => section().get(name), documentation),
      });
    }),
  );
}

async function deactivate() {
  if (client) await client.stop();
}

module.exports = { activate, deactivate };
