// A client of `plchook-lint server` through the protocol library VS Code's own client is built on,
// and raw bytes for what no client library sends.
'use strict';

const { spawn } = require('node:child_process');
const {
  createProtocolConnection,
  StreamMessageReader,
  StreamMessageWriter,
} = require('vscode-languageserver-protocol/node');

const server = process.env.PLCHOOK_LINT;
if (!server) throw new Error('PLCHOOK_LINT names no plchook-lint to test');
// What runs it, when it is a Windows program: Wine's runner and its arguments, '|'-separated.
const runner = process.env.PLCHOOK_LINT_RUNNER ? process.env.PLCHOOK_LINT_RUNNER.split('|') : [];

// The command line of plchook-lint with `args`, as [program, args].
function lintCommand(args) {
  const whole = [...runner, server, ...args];
  return [whole[0], whole.slice(1)];
}

// What VS Code 1.8x's client says of itself, as far as this server reads it.
function vscodeCapabilities(encodings = ['utf-16']) {
  return {
    general: { positionEncodings: encodings, markdown: { parser: 'marked', version: '1.1.0' } },
    workspace: { configuration: true, didChangeConfiguration: { dynamicRegistration: true } },
    textDocument: {
      synchronization: { dynamicRegistration: true, willSave: true, didSave: true },
      publishDiagnostics: {
        relatedInformation: true,
        versionSupport: false,
        tagSupport: { valueSet: [1, 2] },
        codeDescriptionSupport: true,
        dataSupport: true,
      },
      diagnostic: { dynamicRegistration: true, relatedDocumentSupport: false },
      hover: { dynamicRegistration: true, contentFormat: ['markdown', 'plaintext'] },
      completion: { dynamicRegistration: true, completionItem: { snippetSupport: true } },
      codeAction: {
        dynamicRegistration: true,
        isPreferredSupport: true,
        codeActionLiteralSupport: {
          codeActionKind: { valueSet: ['', 'quickfix', 'refactor', 'source'] },
        },
        resolveSupport: { properties: ['edit'] },
      },
    },
    window: { workDoneProgress: true, showMessage: {} },
  };
}

// The server started, its streams through the library. `diagnostics(uri)` waits for the next
// diagnostics pushed for that URI string.
function start() {
  const child = spawn(...lintCommand(['server']), { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const connection = createProtocolConnection(
    new StreamMessageReader(child.stdout),
    new StreamMessageWriter(child.stdin),
  );
  const pushed = new Map();
  const waiting = new Map();
  const messages = [];
  connection.onNotification('textDocument/publishDiagnostics', (params) => {
    const queue = waiting.get(params.uri);
    if (queue && queue.length) queue.shift()(params);
    else pushed.set(params.uri, [...(pushed.get(params.uri) || []), params]);
  });
  connection.onNotification('window/showMessage', (params) => messages.push(params));
  connection.listen();
  return {
    child,
    connection,
    messages,
    exited,
    stderr: () => stderr,
    diagnostics(uri) {
      const queued = pushed.get(uri);
      if (queued && queued.length) return Promise.resolve(queued.shift());
      // A server that never answers fails the test rather than hanging it.
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no diagnostics for ${uri}`)), 60000);
        waiting.set(uri, [...(waiting.get(uri) || []), (d) => (clearTimeout(timer), resolve(d))]);
      });
    },
    async initialize(params = {}) {
      return connection.sendRequest('initialize', {
        processId: process.pid,
        rootUri: null,
        capabilities: vscodeCapabilities(),
        ...params,
      });
    },
    open(uri, text, version = 1) {
      connection.sendNotification('textDocument/didOpen', {
        textDocument: { uri, languageId: 'iec-st', version, text },
      });
    },
    async stop() {
      await connection.sendRequest('shutdown');
      connection.sendNotification('exit');
      const code = await exited;
      connection.dispose();
      return code;
    },
  };
}

// The server with raw bytes in and the library reading what comes out.
function startRaw() {
  const child = spawn(...lintCommand(['server']), { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const reader = new StreamMessageReader(child.stdout);
  const received = [];
  const waiting = [];
  reader.listen((message) => {
    if (waiting.length) waiting.shift()(message);
    else received.push(message);
  });
  return {
    child,
    exited,
    stderr: () => stderr,
    write: (bytes) => child.stdin.write(bytes),
    next: () =>
      received.length ? Promise.resolve(received.shift()) : new Promise((r) => waiting.push(r)),
  };
}

function frame(message) {
  const body = Buffer.from(JSON.stringify(message), 'utf8');
  return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`, 'ascii'), body]);
}

module.exports = { start, startRaw, frame, vscodeCapabilities, lintCommand };
