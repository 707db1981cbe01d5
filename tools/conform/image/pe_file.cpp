#include "image/pe_file.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "win32_handles.h"

namespace plchook::conform {

namespace {

// Larger than any hook DLL; a file beyond it is read no further than its headers need.
constexpr DWORD kMostRead = 256u << 20;

bool ReadFileBytes(const std::wstring& path, std::string& bytes, DWORD& error) {
  const plchook::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    error = ::GetLastError();
    return false;
  }
  char chunk[65536];
  DWORD got = 0;
  while (bytes.size() < kMostRead) {
    if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
      error = ::GetLastError();
      return false;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return true;
}

}  // namespace

PeFile::PeFile(const std::wstring& path) {
  DWORD error = 0;
  if (!ReadFileBytes(path, bytes_, error)) {
    problem_ = "the file cannot be read (error " + std::to_string(error) + ")";
    return;
  }
  Read();
}

template <class T>
bool PeFile::ReadAt(long long offset, T& value) const {
  if (offset < 0 || static_cast<unsigned long long>(offset) + sizeof value > bytes_.size()) {
    return false;
  }
  std::memcpy(&value, bytes_.data() + offset, sizeof value);
  return true;
}

long long PeFile::Offset(uint32_t rva, uint32_t size) const {
  long long offset = -1;
  if (rva < headersSize_) {
    offset = rva;
  } else {
    for (const Section& section : sections_) {
      const uint32_t extent =
          section.virtualSize > section.rawSize ? section.virtualSize : section.rawSize;
      if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) {
        const uint32_t into = rva - section.virtualAddress;
        // Past the raw data the section is zeros in memory, and nothing in the file.
        if (into >= section.rawSize) return -1;
        offset = static_cast<long long>(section.rawOffset) + into;
        break;
      }
    }
  }
  if (offset < 0 || static_cast<unsigned long long>(offset) + size > bytes_.size()) return -1;
  return offset;
}

std::string PeFile::StringAt(uint32_t rva) const {
  const long long offset = Offset(rva, 1);
  if (offset < 0) return "";
  const char* begin = bytes_.data() + offset;
  const void* end = std::memchr(begin, '\0', bytes_.size() - static_cast<std::size_t>(offset));
  return end == nullptr ? "" : std::string(begin, static_cast<const char*>(end));
}

void PeFile::Read() {
  if (bytes_.empty()) {
    problem_ = "an empty file, not a DLL";
    return;
  }
  IMAGE_DOS_HEADER dos{};
  if (!ReadAt(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) {
    problem_ = "not a DLL (no Windows executable image)";
    return;
  }
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  const long long nt = dos.e_lfanew;
  if (!ReadAt(nt, signature) || !ReadAt(nt + 4, header)) {
    problem_ = "a truncated file: it ends before its image headers";
    return;
  }
  if (signature != IMAGE_NT_SIGNATURE) {
    problem_ = "not a DLL (no Windows executable image)";
    return;
  }
  if (header.Machine == IMAGE_FILE_MACHINE_AMD64 || header.Machine == 0xAA64) {
    problem_ = "not a 32-bit DLL (it is a 64-bit image; the host loads 32-bit x86 DLLs)";
    return;
  }
  if (header.Machine != IMAGE_FILE_MACHINE_I386) {
    problem_ = "not a 32-bit x86 DLL (machine type " + std::to_string(header.Machine) + ")";
    return;
  }
  if ((header.Characteristics & IMAGE_FILE_DLL) == 0) {
    problem_ =
        "not a DLL but a program (an .exe by its headers): loaded as a DLL, its code runs "
        "without the start-up a program gets";
    return;
  }
  const long long optional = nt + 4 + static_cast<long long>(sizeof header);
  IMAGE_OPTIONAL_HEADER32 options{};
  if (header.SizeOfOptionalHeader < offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) ||
      !ReadAt(optional, options.Magic)) {
    problem_ = "a truncated file: it ends before its image headers";
    return;
  }
  if (options.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    problem_ = "not a 32-bit DLL (its optional header is not PE32)";
    return;
  }
  // A shorter optional header holds fewer data directories; what it lacks stays zero.
  const std::size_t have =
      header.SizeOfOptionalHeader < sizeof options ? header.SizeOfOptionalHeader : sizeof options;
  if (static_cast<unsigned long long>(optional) + have > bytes_.size()) {
    problem_ = "a truncated file: it ends before its image headers";
    return;
  }
  std::memcpy(&options, bytes_.data() + optional, have);
  headersSize_ = options.SizeOfHeaders;
  const long long sectionTable = optional + header.SizeOfOptionalHeader;
  uint64_t needed = 0;
  for (WORD i = 0; i < header.NumberOfSections; ++i) {
    IMAGE_SECTION_HEADER section{};
    if (!ReadAt(sectionTable + static_cast<long long>(i) * sizeof section, section)) {
      problem_ = "a truncated file: it ends inside its section table";
      return;
    }
    sections_.push_back({section.VirtualAddress, section.Misc.VirtualSize, section.PointerToRawData,
                         section.SizeOfRawData});
    if (section.SizeOfRawData > 0) {
      const uint64_t end = static_cast<uint64_t>(section.PointerToRawData) + section.SizeOfRawData;
      if (end > needed) needed = end;
    }
  }
  if (needed > bytes_.size()) {
    problem_ = "a truncated file: " + std::to_string(bytes_.size()) +
               " bytes, where its sections end at byte " + std::to_string(needed);
    return;
  }
  const DWORD directories = options.NumberOfRvaAndSizes;
  const auto directory = [&](int index) {
    return directories > static_cast<DWORD>(index) ? options.DataDirectory[index]
                                                   : IMAGE_DATA_DIRECTORY{0, 0};
  };
  const IMAGE_DATA_DIRECTORY exports = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (exports.VirtualAddress != 0) ReadExports(exports.VirtualAddress, exports.Size);
  const IMAGE_DATA_DIRECTORY imports = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports.VirtualAddress != 0) ReadImports(imports.VirtualAddress);
}

void PeFile::ReadImports(uint32_t rva) {
  for (uint32_t at = rva;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR descriptor{};
    if (!ReadAt(Offset(at, sizeof descriptor), descriptor)) return;
    if (descriptor.Name == 0 && descriptor.FirstThunk == 0) return;
    ImportedDll dll;
    dll.name = StringAt(descriptor.Name);
    if (dll.name.empty()) continue;
    const uint32_t thunks =
        descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
    for (uint32_t thunk = thunks;; thunk += 4) {
      uint32_t entry = 0;
      if (!ReadAt(Offset(thunk, 4), entry) || entry == 0) break;
      if (entry & IMAGE_ORDINAL_FLAG32) {
        ++dll.byOrdinal;
      } else {
        // IMAGE_IMPORT_BY_NAME: a 16-bit hint, then the name.
        const std::string name = StringAt(entry + 2);
        if (!name.empty()) dll.functions.push_back(name);
      }
    }
    imports_.push_back(std::move(dll));
  }
}

void PeFile::ReadExports(uint32_t rva, uint32_t size) {
  IMAGE_EXPORT_DIRECTORY directory{};
  if (!ReadAt(Offset(rva, sizeof directory), directory)) return;
  // Bounded by the file: a count no file of this size can hold is read no further.
  const uint64_t most = bytes_.size() / 4;
  if (directory.NumberOfFunctions > most || directory.NumberOfNames > most) return;
  std::vector<std::string> names(directory.NumberOfFunctions);
  for (DWORD i = 0; i < directory.NumberOfNames; ++i) {
    uint32_t nameRva = 0;
    uint16_t index = 0;
    if (!ReadAt(Offset(directory.AddressOfNames + i * 4, 4), nameRva) ||
        !ReadAt(Offset(directory.AddressOfNameOrdinals + i * 2, 2), index)) {
      return;
    }
    if (index < names.size()) names[index] = StringAt(nameRva);
  }
  for (DWORD i = 0; i < directory.NumberOfFunctions; ++i) {
    uint32_t function = 0;
    if (!ReadAt(Offset(directory.AddressOfFunctions + i * 4, 4), function)) return;
    if (function == 0) continue;  // a gap in the ordinals
    ExportedName exported;
    exported.name = names[i];
    exported.ordinal = directory.Base + i;
    // An address inside the export directory is a forwarder's "DLL.function" text.
    if (function >= rva && function - rva < size) exported.forwardedTo = StringAt(function);
    exports_.push_back(std::move(exported));
  }
}

}  // namespace plchook::conform
