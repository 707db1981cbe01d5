// What every hook can change for the whole process, and must leave as it found it.
#ifndef PLCHOOK_CONFORM_SHARED_PROCESS_STATE_H
#define PLCHOOK_CONFORM_SHARED_PROCESS_STATE_H

#include <windows.h>

#include <string>
#include <vector>

namespace plchook::conform {

// The current directory, the error mode, the DLL directory and the environment. The edit phase's
// own tmp.xml in the current directory is a file, not a change of state.
struct ProcessState {
  static ProcessState Now();

  // What changed from `before`, in words, each change after "; ", empty when nothing did; the
  // environment's variables named once each, in order of name.
  std::string ChangedFrom(const ProcessState& before) const;

  // Puts back what conform's own work depends on (the environment is left as it is).
  void Restore() const;

  std::wstring folder;
  UINT errorMode = 0;
  std::wstring dllFolder;
  std::vector<std::wstring> environment;  // NAME=value, as the block holds them
};

}  // namespace plchook::conform

#endif
