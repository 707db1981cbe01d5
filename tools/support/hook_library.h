#ifndef PLCHOOK_SUPPORT_HOOK_LIBRARY_H
#define PLCHOOK_SUPPORT_HOOK_LIBRARY_H

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "plchook_hooks.hpp"
#include "win32_handles.h"

namespace plchook_test {

// The built DLL, loaded by name and resolved by exported name as the host does. Tests run from the
// folder the DLL was copied into, so LoadLibraryA finds it in the application directory.
class HookLibrary {
 public:
  explicit HookLibrary(const char* name = "plchook.dll") : module_(::LoadLibraryA(name)) {}

  bool loaded() const { return static_cast<bool>(module_); }
  HMODULE module() const { return module_.get(); }

  // The export `name` as a pointer to a function of type Fn, or null when it is not exported.
  template <class Fn>
  Fn* Get(const char* name) const {
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(::GetProcAddress(module_.get(), name)));
  }

  // The hook `Hook` (a tag of plchook::hooks), typed as the header declares it, or null.
  template <class Hook>
  typename Hook::Fn* Get() const {
    return Get<typename Hook::Fn>(Hook::kExport);
  }

  // Calls the hook `name` with `args`, as int32_t cdecl: the way to pass junk in the positions a
  // hook does not read and more arguments than it declares. Fails the test if it is not exported.
  template <class... Args>
  int32_t Call(const char* name, Args... args) const {
    using Fn = int32_t __cdecl(Args...);
    Fn* fn = Get<Fn>(name);
    if (fn == nullptr) {
      ADD_FAILURE() << "hook not exported: " << name;
      return INT32_MIN;
    }
    return fn(args...);
  }

 private:
  plchook::Module module_;
};

// Shared by the test suites: one loaded DLL for the whole program, as in the host.
inline HookLibrary& Dll() {
  static HookLibrary library;
  return library;
}

template <class... Args>
int32_t CallHook(const char* name, Args... args) {
  return Dll().Call(name, args...);
}

// A copy of the DLL under another name is a module of its own, with its state as at load: for
// tests of what happens before any hook ran, whatever ran before them in this process.
class FreshHookLibrary {
 public:
  explicit FreshHookLibrary(const std::string& directory) {
    static int counter = 0;
    copy_ = directory + "\\plchook-fresh-" + std::to_string(++counter) + ".dll";
    char self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(Dll().module(), self, MAX_PATH);
    if (n > 0 && n < MAX_PATH && ::CopyFileA(self, copy_.c_str(), FALSE)) {
      library_ = std::make_unique<HookLibrary>(copy_.c_str());
    }
  }
  FreshHookLibrary(const FreshHookLibrary&) = delete;
  FreshHookLibrary& operator=(const FreshHookLibrary&) = delete;
  ~FreshHookLibrary() {
    library_.reset();
    ::DeleteFileA(copy_.c_str());
  }
  bool loaded() const { return library_ != nullptr && library_->loaded(); }
  const HookLibrary& get() const { return *library_; }

 private:
  std::string copy_;
  std::unique_ptr<HookLibrary> library_;
};

}  // namespace plchook_test

#endif
