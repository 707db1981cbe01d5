/*
 * Walks the import tables of a module already loaded in this process and overwrites one function's
 * address slot, so that the module's later calls through that slot reach the replacement. The
 * constructor finds the slot and saves its old value, and the destructor writes that value back
 * through the same helper. The module must therefore stay loaded for as long as the object lives.
 */
#ifndef PLCHOOK_SUPPORT_IMPORT_PATCH_H
#define PLCHOOK_SUPPORT_IMPORT_PATCH_H

#include <windows.h>

#include <cstring>

namespace plchook_test {

// Points `module`'s import of `function` from `library` at `replacement` for the scope: the way
// to watch what the DLL hands a system function without changing the DLL. Only imports by name
// are found; applied() tells whether it was.
class ImportPatch {
 public:
  ImportPatch(HMODULE module, const char* library, const char* function, void* replacement) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
      // DLL names compare without regard to case, function names below exactly.
      if (::lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
          base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
      // The two tables run in parallel: the third name belongs to the third slot, so both pointers
      // must advance together, past skipped entries too.
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
        slot_ = &slots->u1.Function;
        // Saved before the write, since the destructor has no other source for it.
        original_ = *slot_;
        Write(reinterpret_cast<decltype(original_)>(replacement));
        return;
      }
    }
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  ~ImportPatch() {
    if (slot_ != nullptr) Write(original_);
  }

  bool applied() const { return slot_ != nullptr; }
  // Null when nothing was patched.
  void* original() const { return reinterpret_cast<void*>(original_); }

 private:
  using Slot = decltype(IMAGE_THUNK_DATA{}.u1.Function);
  // Import slots may lie in read-only pages, where a plain store would fault.
  void Write(Slot value) {
    DWORD old = 0;
    ::VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    *slot_ = value;
    ::VirtualProtect(slot_, sizeof *slot_, old, &old);
  }

  Slot* slot_ = nullptr;
  Slot original_ = 0;
};

}  // namespace plchook_test

#endif
