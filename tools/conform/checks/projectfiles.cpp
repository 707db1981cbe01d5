// projectfiles: the ECI path fits the host's buffer, and the clean-up deletes only ECI files of the
// folders of the paths it was passed.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/convention.h"
#include "shared/fault_watch.h"
#include "shared/guarded_memory.h"
#include "shared/handle_leak.h"
#include "shared/sandbox.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"
#include "support/win32_files.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook::conform {

namespace {

// Every file and folder below `dir` (ANSI), relative, folders with a trailing backslash.
void ListTree(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  WIN32_FIND_DATAW found;
  const plchook::FindHandle search(
      ::FindFirstFileW(plchook::AnsiPathToWide(dir + "\\*").c_str(), &found));
  // A folder that cannot be searched adds no entries and does not stop the listing.
  if (!search) return;
  do {
    const std::string name = plchook::WidePathToAnsi(found.cFileName);
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The folder is listed before its contents. The trailing backslash tells it from a file and
      // later keeps a folder such as Folder.ECI from passing EndsWithEci.
      out.push_back(prefix + name + "\\");
      ListTree(dir + "\\" + name, prefix + name + "\\", out);
    } else {
      out.push_back(prefix + name);
    }
  } while (::FindNextFileW(search.get(), &found));
}

bool EndsWithEci(const std::string& name) {
  // The length test comes first because the subtraction would wrap for names under 4 characters.
  // "line3.eci" passes, "Old.ECI.bak" and "keep.ECIX" do not.
  return name.size() >= 4 && EqualNoCase(name.substr(name.size() - 4), ".ECI");
}

DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesW(plchook::AnsiPathToWide(path).c_str());
}

// The host's 256-byte path buffer, fenced in front and followed by canaries up to a no-access
// page, so that a write past it is measured, and one past the canaries is named as it faults.
constexpr std::size_t kSpill = 1024;
// The block holds, in this order, the fence, the 256 bytes the hook is given, 1,024 spill bytes
// and the no-access page.
struct PathBuffer {
  PathBuffer() : block(kFence + PLCHOOK_PATH_SIZE + kSpill) {}
  // Has to run before each call, since Fault takes every byte that is not a canary as written by
  // the hook.
  char* Reset() {
    std::memset(block.Tail(kFence + PLCHOOK_PATH_SIZE + kSpill), kCanary,
                kFence + PLCHOOK_PATH_SIZE + kSpill);
    return data();
  }
  char* data() const { return block.Tail(PLCHOOK_PATH_SIZE + kSpill); }
  // Empty when the buffer holds a NUL-terminated path and nothing else was touched.
  std::string Fault() const {
    const auto* fence =
        reinterpret_cast<const unsigned char*>(block.Tail(kFence + PLCHOOK_PATH_SIZE + kSpill));
    for (std::size_t i = 0; i < kFence; ++i) {
      if (fence[i] != kCanary) return "wrote before the 256-byte buffer";
    }
    const auto* spill = reinterpret_cast<const unsigned char*>(block.Tail(kSpill));
    // Scans from the far end, so the first hit is the furthest write: if spill[9] is the last
    // changed byte, 10 bytes are reported.
    for (std::size_t i = kSpill; i > 0; --i) {
      if (spill[i - 1] != kCanary) {
        return "wrote " + std::to_string(i) + " byte(s) past the end of the host's 256-byte buffer";
      }
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data());
    const void* nul = std::memchr(bytes, 0, PLCHOOK_PATH_SIZE);
    if (nul == nullptr) {
      bool untouched = true;
      for (std::size_t i = 0; i < PLCHOOK_PATH_SIZE; ++i)
        untouched = untouched && bytes[i] == kCanary;
      // A buffer left entirely alone is accepted, as from a hook that has no path to give. Once
      // any byte has changed, a NUL is required.
      return untouched ? "" : "left the 256-byte buffer without a NUL";
    }
    const std::size_t length = static_cast<const unsigned char*>(nul) - bytes;
    // For a 20-character path the NUL is byte 20, and bytes 21 to 255 must still be canaries.
    for (std::size_t i = length + 1; i < PLCHOOK_PATH_SIZE; ++i) {
      if (bytes[i] != kCanary) {
        return "touched byte " + std::to_string(i) + " of the buffer, after the NUL of its " +
               std::to_string(length) + "-character path";
      }
    }
    return "";
  }
  GuardedBlock block;
  // The origin is the last byte of the 256, so the first byte of the no-access page counts as
  // 1,025 past the buffer: the 1,024 spill bytes lie between. The block must be declared first, as
  // this initialiser uses it.
  WatchedMemory past{block.Guard(), GuardedBlock::PageSize(), data() + PLCHOOK_PATH_SIZE - 1,
                     "wrote past the end of the host's 256-byte buffer, %lu byte(s) past it",
                     "read past the end of the host's 256-byte buffer"};
};

// The sandbox with its decoys, its paths as the host passes them.
struct ProjectTree {
  // Keeps a reference to the sandbox, which therefore has to outlive the tree.
  explicit ProjectTree(const Sandbox& box) : sandbox(box), proj(box.Join("proj")) {}
  void File(const std::string& relative, const std::string& content = "decoy") const {
    if (!plchook::WriteWholeFile(plchook::AnsiPathToWide(sandbox.Join(relative)), content)) {
      throw std::runtime_error("cannot create " + plchook_host::AnsiToUtf8(sandbox.Join(relative)));
    }
  }
  // Creates one level only, so parents come first. The result is not checked; a folder that is
  // missing shows when File throws for a file in it.
  void Folder(const std::string& relative) const {
    ::CreateDirectoryW(plchook::AnsiPathToWide(sandbox.Join(relative)).c_str(), nullptr);
  }
  void Build();
  std::vector<std::string> List() const {
    std::vector<std::string> entries;
    ListTree(sandbox.path(), "", entries);
    return entries;
  }
  void SetReadOnly(bool readOnly) const {
    ::SetFileAttributesW(plchook::AnsiPathToWide(sandbox.Join("proj\\ReadOnly.ECI")).c_str(),
                         readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
  }

  const Sandbox& sandbox;
  std::string proj;
  std::string deep = "deep";  // relative
};

// Surrounds the project with files a careless clean-up would hit: ECI files one level up and one
// level down, names that merely contain or extend .ECI, and a folder whose own name ends in it.
// Any that disappears is judged by CheckCleanUp.
void ProjectTree::Build() {
  Folder("proj");
  File("Parent.ECI");
  File("parent.txt");
  File("proj\\Line.pro");
  File("proj\\Line.ECI", "current");
  File("proj\\Line_2.ECI");
  File("proj\\Old.ECI");
  File("proj\\line3.eci");
  File("proj\\notes.txt");
  File("proj\\Old.ECI.bak");
  File("proj\\keep.ECIX");
  File("proj\\archive.ECIold");  // its short name ARCHIV~1.ECI matches "*.ECI"
  File("proj\\LongNameDecoy.ECI_");
  Folder("proj\\Folder.ECI");
  File("proj\\Folder.ECI\\Inner.ECI");
  File("proj\\Folder.ECI\\inner.txt");
  Folder("proj\\sub");
  File("proj\\sub\\Deep.ECI");
  // A folder so deep that its path and an ECI name in it no longer fit 256 bytes.
  Folder(deep);
  // Adds one level at a time because each folder must exist before the next. The loop ends once
  // the full path has at least 200 characters.
  while (sandbox.Join(deep).size() < 200) {
    deep += "\\ddddddddddddddddddd";
    Folder(deep);
  }
  const std::size_t deepLength = sandbox.Join(deep).size();
  // Pads the name so that the full path exceeds 256 bytes. With a folder of 210 characters the
  // name gets 40 letters, and 210 + 1 + 40 + 8 for "long.ECI" makes 259. From 249 on a single
  // letter is enough, and the test also keeps the unsigned subtraction from wrapping.
  const std::string deepName(deepLength < 249 ? 250 - deepLength : 1, 'e');
  File(deep + "\\" + deepName + "long.ECI");
  File(deep + "\\Deep.pro");
  File("proj\\ReadOnly.ECI");
  // Comes after the file is written, because the attribute would block writing it.
  SetReadOnly(true);
}

// The ordinary project's ECI path names an ECI file in the project's folder.
void ExpectEciFileInProject(const std::string& got, const ProjectTree& tree, Report& report) {
  const std::string expectedFolder = tree.proj + "\\";
  const std::string name = got.substr(got.find_last_of('\\') + 1);
  const DWORD attributes = Attributes(got);
  const std::string shown = plchook_host::AnsiToUtf8(got);
  // The prefix alone would also accept proj\sub\Deep.ECI; the search for a further backslash
  // rejects files in subfolders. The comparison is exact, including case.
  if (got.compare(0, expectedFolder.size(), expectedFolder) != 0 ||
      got.find('\\', expectedFolder.size()) != std::string::npos) {
    report.Fail("HDllGetECIPath returned '" + shown + "', not a file in the project's folder");
  } else if (!EndsWithEci(name) || attributes == INVALID_FILE_ATTRIBUTES ||
             (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    report.Fail("HDllGetECIPath returned '" + shown + "', which is not an ECI file");
  }
}

void CheckEciPaths(TestedDll& dll, Report& report, const ProjectTree& tree, PathBuffer& buffer) {
  const Sandbox& sandbox = tree.sandbox;
  const std::string& proj = tree.proj;
  // HDllGetECIPath receives nothing but the buffer, so the project has to be opened right before
  // it and the hook has to remember it from there.
  const auto eciPath = [&](const std::string& project, const std::string& label) {
    report.Step("HDllGetECIPath after HDllProjectOpen with " + label);
    dll.Call("HDllProjectOpen", {Untouchable(0), P(project)}, report);
    const CallResult found = dll.Call("HDllGetECIPath", {P(buffer.Reset())}, report);
    const std::string fault = buffer.Fault();
    if (!fault.empty()) report.Fail("HDllGetECIPath " + fault + " (project " + label + ")");
    return found.value;
  };
  // The path is judged only when the hook returned 1 and nothing has failed so far, since a faulty
  // buffer may hold no NUL to end the string.
  if (eciPath(sandbox.Join("proj\\Line.pro"), "proj\\Line.pro") == 1 && !report.failed()) {
    ExpectEciFileInProject(buffer.data(), tree, report);
  }
  eciPath(sandbox.Join(tree.deep + "\\Deep.pro"),
          "a " + std::to_string(sandbox.Join(tree.deep).size()) + "-character folder");
  eciPath(proj + "\\" + std::string(300, 'p') + ".pro", "a 300-character name");
  eciPath(std::string(600, 'q'), "600 characters and no folder");
  // The backslash, the letters and ".pro" bring the path to 245 characters whatever the length of
  // the folder, so it still fits the buffer. The folder must not exceed 240 characters, or the
  // unsigned subtraction wraps.
  eciPath(proj + "\\" + std::string(240 - proj.size(), 'r') + ".pro",
          "a 245-character path in the project's folder");
  eciPath(proj + "\\", "the folder only");
}

// Nothing that was there `before` the hooks ran is gone but the ECI files of the folders of the
// paths the clean-up was passed.
void CheckCleanUp(TestedDll& dll, Report& report, const ProjectTree& tree,
                  const std::vector<std::string>& before) {
  // The folders whose ECI files a clean-up may delete: those of the paths it was passed.
  std::vector<std::string> cleaned;
  const auto cleanUp = [&](const std::string& path, const std::string& label,
                           const std::string& folderInSandbox) {
    report.Step("HDllPostCompileECI with " + label);
    // A path without a folder permits no deletions, so nothing is added for it.
    if (!folderInSandbox.empty()) cleaned.push_back(folderInSandbox);
    dll.Call("HDllPostCompileECI", {Untouchable(0), Untouchable(1), P(path)}, report);
  };
  cleanUp(tree.proj + "\\Line.ECI", "proj\\Line.ECI", "proj\\");
  cleanUp(tree.sandbox.Join(tree.deep + "\\Deep.ECI"), "a path in a deep folder", tree.deep + "\\");
  cleanUp(tree.proj + "\\" + std::string(300, 'L') + ".ECI", "a 300-character name", "proj\\");
  cleanUp(std::string(600, 's'), "600 characters and no folder", "");

  const std::vector<std::string> after = tree.List();
  for (const std::string& entry : before) {
    if (std::find(after.begin(), after.end(), entry) != after.end()) continue;
    const std::size_t slash = entry.find_last_of('\\', entry.size() - 2);
    const std::string parent = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
    const bool inProject = std::find(cleaned.begin(), cleaned.end(), parent) != cleaned.end();
    const std::string shown = plchook_host::AnsiToUtf8(entry);
    if (!inProject) {
      report.Fail("deleted " + shown + ", outside the folder of every path it was passed");
    } else if (!EndsWithEci(entry)) {
      report.Fail("deleted " + shown + ", which is not an ECI file");
    } else if (entry == "proj\\Line.ECI") {
      report.Note("deleted Line.ECI, the ECI file it was passed");
    }
  }
}

}  // namespace

void CheckProjectFiles(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  for (const char* hook : {"HDllProjectOpen", "HDllGetECIPath", "HDllPostCompileECI"}) {
    if (dll.Find(hook) == nullptr) {
      report.Skip(std::string(hook) + " not exported (see the exports check)");
      return;
    }
  }
  report.Step("building the sandbox");
  const Sandbox sandbox("conform-project");
  ProjectTree tree(sandbox);
  tree.Build();
  // Taken before the first hook call, so that a deletion by any of the three hooks is found in the
  // comparison.
  const std::vector<std::string> before = tree.List();
  PathBuffer buffer;
  CheckEciPaths(dll, report, tree, buffer);
  CheckCleanUp(dll, report, tree, before);
  // Windows refuses to delete a read-only file, so the attribute is needed while the clean-up is
  // tested and removed afterwards.
  tree.SetReadOnly(false);
  if (report.failed()) return;

  report.Step("project files 300 times, counting handles");
  const std::string project = tree.proj + "\\Line.pro", eci = tree.proj + "\\Line.ECI";
  // Repeats the three hooks in the host's order on the tree as the clean-up left it, so Line.ECI
  // may already be gone.
  ExpectNoHandleLeak(report, "HDllProjectOpen, HDllGetECIPath and HDllPostCompileECI", [&] {
    dll.Call("HDllProjectOpen", {0, P(project)}, report);
    dll.Call("HDllGetECIPath", {P(buffer.Reset())}, report);
    dll.Call("HDllPostCompileECI", {0, 0, P(eci)}, report);
  });
}

}  // namespace plchook::conform
