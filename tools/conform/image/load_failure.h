// Why a hook DLL cannot be loaded, in words: what its file is, which DLL it depends on is missing,
// found by walking import tables as the loader does. plchook-host and conform say the same.
#ifndef PLCHOOK_CONFORM_IMAGE_LOAD_FAILURE_H
#define PLCHOOK_CONFORM_IMAGE_LOAD_FAILURE_H

#include <string>
#include <vector>

namespace plchook::conform {

// The folders searched for the DLLs a DLL imports, in the loader's order after the program's
// own folder: `first` (where a host installs a hook DLL's libraries: the DLL's folder, for
// conform), the system folder, the Windows folder, the current directory, PATH.
std::vector<std::wstring> DependencyFolders(const std::wstring& first);

// Where the loader finds the DLL `name`: a module this process has loaded, else the first of
// `folders` that holds it; "(API set)" for an API set, empty when it is found nowhere.
std::wstring LocateDll(const std::string& name, const std::vector<std::wstring>& folders);

// A DLL the DLL at `path` needs, directly or through another it needs.
struct Dependency {
  std::string name;      // as the import table spells it
  std::wstring found;    // where the search found it; empty when missing
  std::string neededBy;  // the file name of the DLL that imports it
};

// Every DLL the loader would load with `path`, searched in `folders` (and among the modules this
// process has loaded, which the loader takes first): what `path` imports, then what each of those
// found that Windows does not ship imports in turn. Each name once, in the order met.
std::vector<Dependency> Dependencies(const std::wstring& path,
                                     const std::vector<std::wstring>& folders);

// Why LoadLibrary of `path` failed with `error`, in words that follow "cannot load PATH: ": the
// file's problem (see PeFile), else for a missing module the dependency that is missing and what
// needs it, for a missing procedure the function a dependency lacks, else the system's words.
std::string LoadFailure(const std::wstring& path, unsigned long error,
                        const std::vector<std::wstring>& folders);

}  // namespace plchook::conform

#endif
