// What the extension starts and tells the server: apart from VS Code's API, so that it is tested
// under plain Node.
'use strict';

const path = require('node:path');

// The program to run: the one the settings name, else the one bundled for this platform, else
// plchook-lint on the PATH.
function serverCommand({ configured, extensionPath, platform, exists }) {
  const named = typeof configured === 'string' ? configured.trim() : '';
  if (named) return { command: named, args: ['server'] };
  const bundled = path.join(extensionPath, 'bin', platform === 'win32' ? 'plchook-lint.exe' : 'plchook-lint');
  if (exists(bundled)) return { command: bundled, args: ['server'] };
  return { command: platform === 'win32' ? 'plchook-lint.exe' : 'plchook-lint', args: ['server'] };
}

// The settings the server reads, named as plchook-lint's options, from the extension's section
// (`get(name)` as WorkspaceConfiguration.get), with where its rules are documented. What is left at
// its default is not sent, so that an export's header still says whether its comments nest.
function serverSettings(get, documentation) {
  const list = (value) => (Array.isArray(value) ? value.filter((v) => typeof v === 'string') : []);
  const settings = { codepage: get('codepage') === 932 ? 932 : 1252 };
  if (get('nestedComments') === true) settings['nested-comments'] = true;
  for (const name of ['select', 'ignore']) {
    const ids = list(get(name));
    if (ids.length) settings[name] = ids;
  }
  const baseline = get('baseline');
  if (typeof baseline === 'string' && baseline.trim()) settings.baseline = baseline.trim();
  if (documentation) settings.documentation = documentation;
  return settings;
}

// The documents the client hands the server: the lint's source extensions, in any letter case,
// whatever language another extension gave them, and unsaved ones of this extension's language.
const documentSelector = [
  { scheme: 'file', pattern: '**/*.{st,ST,St,sT,exp,EXP,Exp,iec,IEC,Iec,il,IL,Il}' },
  { scheme: 'untitled', language: 'iec-st' },
];

module.exports = { serverCommand, serverSettings, documentSelector };
