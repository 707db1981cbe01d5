// The extension's own logic: which program it starts and what settings the server is sent.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { serverCommand, serverSettings, documentSelector } = require('../server_launch.js');

test('the program: the setting, else the bundled one, else the PATH', () => {
  const ext = path.join('/ext');
  const cases = [
    { what: 'named', configured: ' /opt/x/plchook-lint ', platform: 'linux', bundled: true, command: '/opt/x/plchook-lint' },
    { what: 'bundled on Linux', configured: '', platform: 'linux', bundled: true, command: path.join(ext, 'bin', 'plchook-lint') },
    { what: 'bundled on Windows', configured: undefined, platform: 'win32', bundled: true, command: path.join(ext, 'bin', 'plchook-lint.exe') },
    { what: 'none bundled: the PATH', configured: '  ', platform: 'linux', bundled: false, command: 'plchook-lint' },
    { what: 'none bundled on Windows', configured: null, platform: 'win32', bundled: false, command: 'plchook-lint.exe' },
  ];
  for (const c of cases) {
    const asked = [];
    const got = serverCommand({
      configured: c.configured,
      extensionPath: ext,
      platform: c.platform,
      exists: (file) => (asked.push(file), c.bundled),
    });
    assert.deepEqual(got, { command: c.command, args: ['server'] }, c.what);
  }
});

test('the settings the server is sent', () => {
  const cases = [
    { what: 'defaults: only the code page', given: {}, sent: { codepage: 1252 } },
    {
      what: 'all of them, as the options are named',
      given: { codepage: 932, nestedComments: true, select: ['value-syntax'], ignore: ['x', 3], baseline: ' b.json ' },
      sent: { codepage: 932, 'nested-comments': true, select: ['value-syntax'], ignore: ['x'], baseline: 'b.json' },
    },
    {
      what: 'not nesting is left to an export\'s header; empty lists are not sent',
      given: { nestedComments: false, select: [], ignore: [] },
      sent: { codepage: 1252 },
    },
    { what: 'a code page without a table is the default', given: { codepage: 437 }, sent: { codepage: 1252 } },
  ];
  for (const c of cases) {
    assert.deepEqual(serverSettings((name) => c.given[name], undefined), c.sent, c.what);
  }
  assert.equal(serverSettings(() => undefined, 'file:///ext/docs/lint.md').documentation, 'file:///ext/docs/lint.md');
});

test('the documents it attaches to: the lint source extensions in any case', () => {
  const pattern = documentSelector[0].pattern;
  const names = pattern.slice(pattern.indexOf('{') + 1, -1).split(',');
  for (const ext of ['st', 'exp', 'iec', 'il']) {
    for (const spelling of [ext, ext.toUpperCase()]) assert.ok(names.includes(spelling), spelling);
  }
});
