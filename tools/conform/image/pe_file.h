// A DLL's file as the loader reads it, read without loading it: the headers' machine and kind,
// the DLLs and functions it imports, the names it exports. Every offset is checked against the
// file, so a truncated or hostile file gives a problem, never a read past its end.
#ifndef PLCHOOK_CONFORM_IMAGE_PE_FILE_H
#define PLCHOOK_CONFORM_IMAGE_PE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace plchook::conform {

// What one imported DLL gives: its name as the import table spells it, and the functions taken
// from it by name (those taken by ordinal are counted).
struct ImportedDll {
  std::string name;
  std::vector<std::string> functions;
  std::size_t byOrdinal = 0;
};

// One export: its name (empty when exported by ordinal only), its ordinal, and for a forwarder
// the "DLL.function" (or "DLL.#ordinal") it forwards to.
struct ExportedName {
  std::string name;
  uint32_t ordinal = 0;
  std::string forwardedTo;
};

class PeFile {
 public:
  // Reads the file at `path`; a file that cannot be read gives a problem saying so.
  explicit PeFile(const std::wstring& path);

  // Why the file is not a 32-bit x86 DLL, in words that follow "cannot load X: ", empty when it
  // is one: unreadable, empty, not an image, truncated, 64-bit or another machine, a program.
  const std::string& problem() const { return problem_; }
  // The DLLs the loader loads with it, in the import table's order; empty when there is a
  // problem. Delay-loaded DLLs are not among them: the loader leaves them to the first call.
  const std::vector<ImportedDll>& imports() const { return imports_; }
  // Every exported function, named ones and those by ordinal only.
  const std::vector<ExportedName>& exports() const { return exports_; }

 private:
  void Read();
  // The file offset of relative virtual address `rva` for `size` bytes, or -1 outside the file.
  long long Offset(uint32_t rva, uint32_t size) const;
  // The NUL-ended string at `rva`, or empty when it does not end inside the file.
  std::string StringAt(uint32_t rva) const;
  template <class T>
  bool ReadAt(long long offset, T& value) const;
  void ReadImports(uint32_t rva);
  void ReadExports(uint32_t rva, uint32_t size);

  std::string bytes_;
  std::string problem_;
  struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
  };
  std::vector<Section> sections_;
  uint32_t headersSize_ = 0;
  std::vector<ImportedDll> imports_;
  std::vector<ExportedName> exports_;
};

}  // namespace plchook::conform

#endif
