// `plchook-lint server` as an editor's client meets it: the capabilities VS Code sends, positions
// on lines with non-ASCII and astral characters in both encodings, Windows URIs, edits, code
// actions, and what a broken client sends.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { start, startRaw, frame, vscodeCapabilities, lintCommand } = require('./client.js');

const WINDOWS_URI = 'file:///c%3A/Users/plc/Projekt%20A/motor.st';

// The code units a position counts in each encoding, for the text before it on its line.
const units = { 'utf-16': (s) => s.length, 'utf-8': (s) => Buffer.byteLength(s, 'utf8') };

test('initialize: capabilities, and UTF-8 positions only when offered', async () => {
  for (const [offered, chosen] of [
    [['utf-16'], 'utf-16'],
    [['utf-8', 'utf-16'], 'utf-8'],
    [undefined, 'utf-16'],
  ]) {
    const s = start();
    const capabilities = vscodeCapabilities(offered);
    if (!offered) delete capabilities.general.positionEncodings;
    const { capabilities: caps, serverInfo } = await s.initialize({ capabilities });
    assert.equal(caps.positionEncoding, chosen);
    assert.equal(caps.textDocumentSync.change, 2, 'incremental');
    assert.equal(caps.textDocumentSync.openClose, true);
    assert.deepEqual(caps.codeActionProvider.codeActionKinds, ['quickfix']);
    assert.equal(caps.hoverProvider, true);
    assert.equal(caps.diagnosticProvider, undefined, 'VS Code takes pushed diagnostics');
    assert.equal(serverInfo.name, 'plchook-lint');
    assert.equal(await s.stop(), 0);
  }
});

test('positions after non-ASCII and astral characters, in both encodings', async () => {
  // Ä is in code page 1252; the clef is not, so it is told and the host reads '?'.
  const before = '  (* Äö *) x𝄞 : INT; ';
  const pragma = '{MIN=5 MAX=1}';
  for (const encoding of ['utf-16', 'utf-8']) {
    const s = start();
    await s.initialize({ capabilities: vscodeCapabilities([encoding]) });
    s.open(WINDOWS_URI, `VAR\n${before}${pragma}\nEND_VAR\n`);
    const { uri, diagnostics, version } = await s.diagnostics(WINDOWS_URI);
    assert.equal(uri, WINDOWS_URI, 'the very URI string sent');
    assert.equal(version, 1);
    const finding = diagnostics.find((d) => d.code === 'external-range-empty');
    assert.ok(finding, JSON.stringify(diagnostics));
    const start_ = units[encoding](before);
    assert.deepEqual(finding.range, {
      start: { line: 1, character: start_ },
      end: { line: 1, character: start_ + pragma.length },
    });
    assert.equal(finding.severity, 1);
    assert.equal(finding.source, 'plchook-lint');
    assert.equal(finding.message, 'MinExtern >= MaxExtern [code 5]');
    const clef = diagnostics.find((d) => d.code === 'unheld-character');
    assert.match(clef.message, /^U\+1D11E has no place in the ANSI code page 1252/);
    assert.equal(clef.range.start.character, units[encoding]('  (* Äö *) x'));
    assert.equal(await s.stop(), 0);
  }
});

test('edits that fix and break, pulled diagnostics, close', async () => {
  const s = start();
  await s.initialize();
  const uri = 'file:///c%3A/a.st';
  s.open(uri, 'a : INT; {MIN=0 MAX=9 value=5}\n');
  assert.deepEqual((await s.diagnostics(uri)).diagnostics, []);
  const change = (version, line, from, to, text) =>
    s.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri, version },
      contentChanges: [
        { range: { start: { line, character: from }, end: { line, character: to } }, text },
      ],
    });
  change(2, 0, 28, 29, '50'); // value=50: outside 0..9
  let pushed = await s.diagnostics(uri);
  assert.equal(pushed.version, 2);
  assert.deepEqual(pushed.diagnostics.map((d) => d.code), ['init-value-outside-range']);
  const pulled = await s.connection.sendRequest('textDocument/diagnostic', {
    textDocument: { uri },
  });
  assert.equal(pulled.kind, 'full');
  assert.deepEqual(pulled.items, pushed.diagnostics);
  change(3, 0, 28, 30, '5');
  pushed = await s.diagnostics(uri);
  assert.equal(pushed.version, 3);
  assert.deepEqual(pushed.diagnostics, [], 'fixed');
  // A whole new text, then a change that opens a comment never closed.
  s.connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 4 },
    contentChanges: [{ text: '{MIN=x}\n{MAX=y}\n' }, { range: { start: { line: 1, character: 0 }, end: { line: 1, character: 0 } }, text: '(* ' }],
  });
  pushed = await s.diagnostics(uri);
  assert.deepEqual(pushed.diagnostics.map((d) => [d.range.start.line, d.code]), [
    [0, 'minextern-syntax'],
    [1, 'unclosed-comment'],
  ]);
  s.connection.sendNotification('textDocument/didClose', { textDocument: { uri } });
  pushed = await s.diagnostics(uri);
  assert.deepEqual(pushed.diagnostics, [], 'an empty list on close');
  assert.equal(await s.stop(), 0);
});

test('the suppression fix, hover on a key, completion in a pragma', async () => {
  const s = start();
  await s.initialize();
  const uri = WINDOWS_URI;
  const text = 'VAR\n  Speed : INT; {MIN=0 MAX=100 value=150}\nEND_VAR\n';
  s.open(uri, text);
  const { diagnostics } = await s.diagnostics(uri);
  assert.equal(diagnostics.length, 1);
  const actions = await s.connection.sendRequest('textDocument/codeAction', {
    textDocument: { uri },
    range: diagnostics[0].range,
    context: { diagnostics },
  });
  assert.ok(actions.length >= 1);
  assert.equal(actions[0].kind, 'quickfix');
  assert.equal(actions[0].isPreferred, true);
  assert.deepEqual(actions[0].diagnostics, diagnostics);
  const [edit] = actions[0].edit.changes[uri];
  assert.equal(edit.newText, ' (* plchook-lint: ignore init-value-outside-range *)');
  s.connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [{ range: edit.range, text: edit.newText }],
  });
  assert.deepEqual((await s.diagnostics(uri)).diagnostics, [], 'suppressed');

  const hover = await s.connection.sendRequest('textDocument/hover', {
    textDocument: { uri },
    position: { line: 1, character: 24 }, // in MAX=
  });
  assert.equal(hover.contents.kind, 'markdown');
  assert.match(hover.contents.value, /^`MAX=` The upper bound of the external range/);
  assert.deepEqual(hover.range.start, { line: 1, character: 22 });
  const outside = await s.connection.sendRequest('textDocument/hover', {
    textDocument: { uri },
    position: { line: 1, character: 4 },
  });
  assert.equal(outside, null);
  const items = await s.connection.sendRequest('textDocument/completion', {
    textDocument: { uri },
    position: { line: 1, character: 17 },
  });
  assert.ok(items.some((i) => i.label === 'SelectText="'));
  assert.equal(await s.stop(), 0);
});

test('settings from the client and their change re-publish what changed', async () => {
  const s = start();
  await s.initialize({ initializationOptions: { ignore: ['init-value-outside-range'] } });
  const a = 'file:///a.st', b = 'file:///b.st';
  s.open(a, '{MIN=0 MAX=9 value=50}\n');
  s.open(b, '{MIN=x}\n');
  assert.deepEqual((await s.diagnostics(a)).diagnostics, []);
  assert.equal((await s.diagnostics(b)).diagnostics.length, 1);
  s.connection.sendNotification('workspace/didChangeConfiguration', {
    settings: { 'plchook-lint': { ignore: [] } },
  });
  assert.deepEqual((await s.diagnostics(a)).diagnostics.map((d) => d.code), [
    'init-value-outside-range',
  ]);
  // b's findings did not change: nothing is pushed for it; an unknown id is told once.
  s.connection.sendNotification('workspace/didChangeConfiguration', {
    settings: { 'plchook-lint': { ignore: ['no-such-rule'] } },
  });
  // Keys are the command line's options; those meaningless in an editor are passed over.
  for (const settings of [{ 'nested-comments': 'yes' }, { colour: true }, { format: 'sarif', jobs: 3 }]) {
    s.connection.sendNotification('workspace/didChangeConfiguration', { settings });
  }
  await s.connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: a } });
  assert.deepEqual(s.messages.map((m) => m.message), [
    "plchook-lint: --ignore: 'no-such-rule' is no rule id (--list-rules lists them)",
    "plchook-lint: 'nested-comments' is true or false",
    "plchook-lint: no setting 'colour'",
  ]);
  assert.equal(await s.stop(), 0);
});

test('a 20 MB document', async () => {
  const s = start();
  await s.initialize();
  const line = '  Value : INT; (* a comment *) {MIN=0 MAX=100 value=50}\n';
  const text = line.repeat(Math.ceil(20e6 / line.length)) + '  Last : INT; {MIN=5 MAX=1}\n';
  const uri = 'file:///big.st';
  s.open(uri, text);
  const { diagnostics } = await s.diagnostics(uri);
  assert.equal(diagnostics.length, 1);
  assert.equal(diagnostics[0].range.start.line, Math.ceil(20e6 / line.length));
  assert.equal(await s.stop(), 0);
});

test('what a broken client sends is answered as the protocol says', async (t) => {
  const init = frame({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { capabilities: {} } });
  const cases = [
    {
      what: 'a request before initialize',
      bytes: [frame({ jsonrpc: '2.0', id: 7, method: 'textDocument/hover', params: {} })],
      answer: { id: 7, code: -32002 },
    },
    {
      what: 'a Content-Length that is no number',
      bytes: [init, Buffer.from('Content-Length: 1x\r\n\r\n{}')],
      answer: { id: null, code: -32700 },
    },
    {
      what: 'invalid JSON',
      bytes: [init, Buffer.from('Content-Length: 9\r\n\r\n{"jsonrpc')],
      answer: { id: null, code: -32700 },
    },
    {
      what: 'JSON that is no message',
      bytes: [init, frame([1, 2])],
      answer: { id: null, code: -32600 },
    },
    {
      what: 'an unknown method',
      bytes: [init, frame({ jsonrpc: '2.0', id: 'x', method: 'plchook/nothing' })],
      answer: { id: 'x', code: -32601 },
    },
    {
      what: 'params of the wrong shape',
      bytes: [init, frame({ jsonrpc: '2.0', id: 3, method: 'textDocument/hover', params: { textDocument: 5 } })],
      answer: { id: 3, code: -32602 },
    },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const s = startRaw();
      for (const b of c.bytes) s.write(b);
      let answer = await s.next();
      if (answer.id === 1) answer = await s.next(); // initialize's
      assert.equal(answer.id, c.answer.id);
      assert.equal(answer.error.code, c.answer.code);
      assert.doesNotMatch(answer.error.message, /\n/);
      // It goes on: a request after it is answered.
      s.write(frame({ jsonrpc: '2.0', id: 99, method: 'shutdown' }));
      let after = await s.next();
      while (after.id !== 99) after = await s.next();
      assert.ok(c.answer.code === -32002 ? after.error : !after.error);
      s.child.stdin.end();
      await s.exited;
    });
  }
});

test('the end: exit after shutdown, and input closed mid-message', async () => {
  const init = frame({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { capabilities: {} } });
  const shutdown = frame({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
  const exit = frame({ jsonrpc: '2.0', method: 'exit' });
  const cases = [
    { what: 'shutdown, exit', bytes: [init, shutdown, exit], code: 0, stderr: '' },
    { what: 'exit alone', bytes: [init, exit], code: 1, stderr: '' },
    { what: 'shutdown before initialize is refused', bytes: [shutdown, exit], code: 1, stderr: '' },
    { what: 'shutdown, input closed', bytes: [init, shutdown], code: 0, stderr: '' },
    { what: 'input closed', bytes: [], code: 1, stderr: '' },
    {
      what: 'input closed inside a message',
      bytes: [Buffer.from('Content-Length: 100\r\n\r\n{"jsonrpc": "2.0", ')],
      code: 1,
      stderr: 'plchook-lint server: the input closed inside a message\n',
    },
  ];
  for (const c of cases) {
    const s = startRaw();
    for (const b of c.bytes) s.write(b);
    s.child.stdin.end();
    assert.equal(await s.exited, c.code, c.what);
    assert.equal(s.stderr(), c.stderr, c.what);
  }
});

test('the baseline the command line wrote keeps its findings out', async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { execFileSync } = require('node:child_process');
  const { pathToFileURL } = require('node:url');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'plchook-baseline-'));
  try {
    fs.mkdirSync(path.join(folder, 'src'));
    const file = path.join(folder, 'src', 'motor.st');
    fs.writeFileSync(file, 'a : INT; {MIN=5 MAX=1}\r\n', 'latin1');
    try {
      execFileSync(...lintCommand(['--write-baseline', 'lint-baseline.json', 'src']), { cwd: folder });
    } catch (e) {
      assert.equal(e.status, 0, String(e.stderr));
    }
    const s = start();
    await s.initialize({
      rootUri: pathToFileURL(folder).href,
      initializationOptions: { baseline: 'lint-baseline.json' },
    });
    const uri = pathToFileURL(file).href;
    // Known, re-indented, and a new one below it.
    s.open(uri, 'a : INT;   {MIN=5 MAX=1}\n{MIN=7 MAX=2}\n');
    const { diagnostics } = await s.diagnostics(uri);
    assert.deepEqual(diagnostics.map((d) => [d.range.start.line, d.code]), [[1, 'external-range-empty']]);
    assert.deepEqual(s.messages, []);
    assert.equal(await s.stop(), 0);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test("the workspace's plchook-lint.toml, under the client's settings, read again when it changes", async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { pathToFileURL } = require('node:url');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'plchook-toml-'));
  try {
    const toml = path.join(folder, 'plchook-lint.toml');
    fs.writeFileSync(toml, 'ignore = ["init-value-outside-range"]\n');
    const s = start();
    await s.initialize({ rootUri: pathToFileURL(folder).href, initializationOptions: { select: [] } });
    const uri = pathToFileURL(path.join(folder, 'a.st')).href;
    s.open(uri, '{MIN=0 MAX=9 value=50}\n{MIN=x}\n');
    assert.deepEqual((await s.diagnostics(uri)).diagnostics.map((d) => d.code), ['minextern-syntax']);
    // The client's settings over the file's.
    s.connection.sendNotification('workspace/didChangeConfiguration', { settings: { ignore: 'minextern-syntax' } });
    assert.deepEqual((await s.diagnostics(uri)).diagnostics.map((d) => d.code), ['init-value-outside-range']);
    s.connection.sendNotification('workspace/didChangeConfiguration', { settings: {} });
    assert.deepEqual((await s.diagnostics(uri)).diagnostics.map((d) => d.code), ['minextern-syntax']);
    // A file that cannot be used is told, on one line naming it and its line.
    fs.writeFileSync(toml, 'ignore = 3\n');
    s.connection.sendNotification('workspace/didChangeWatchedFiles', {
      changes: [{ uri: pathToFileURL(toml).href, type: 2 }],
    });
    assert.deepEqual((await s.diagnostics(uri)).diagnostics.map((d) => d.code), [
      'init-value-outside-range',
      'minextern-syntax',
    ]);
    assert.equal(s.messages.length, 1);
    assert.match(s.messages[0].message, /^plchook-lint: .*plchook-lint\.toml:1: /);
    assert.doesNotMatch(s.messages[0].message, /\n/);
    assert.equal(await s.stop(), 0);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
