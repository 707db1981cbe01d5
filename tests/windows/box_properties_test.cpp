// HDllBoxProperties end to end: the edit phase writes tmp.xml in the current directory and runs
// the test-double editor (notepad.exe beside this program), the fetch phase copies the edited file
// into a host buffer fenced by canary bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/handle_count.h"
#include "support/hook_library.h"
#include "support/import_patch.h"
#include "support/scratch_dir.h"
#include "support/test_folder.h"

namespace {

using plchook_test::CallHook;
using plchook_test::CurrentDirectory;
using plchook_test::Dll;
using plchook_test::ReadWholeFile;
using plchook_test::ScopedEnvironment;
using plchook_test::ScratchDir;
using plchook_test::TestFolder;

constexpr intptr_t kJunk = 0x5EED;
constexpr char kCanary = '\xCC';
constexpr int32_t kUntouchedSize = -777;

// A host buffer of `capacity` bytes with canaries before and after it.
class HostBuffer {
 public:
  static constexpr std::size_t kFence = 32;
  explicit HostBuffer(std::size_t capacity)
      : bytes_(capacity + 2 * kFence, kCanary), capacity_(capacity) {}
  char* data() { return bytes_.data() + kFence; }
  bool FencesIntact() const {
    for (std::size_t i = 0; i < kFence; ++i) {
      if (bytes_[i] != kCanary || bytes_[kFence + capacity_ + i] != kCanary) return false;
    }
    return true;
  }
  std::string Contents() const { return std::string(bytes_.data() + kFence, capacity_); }
  bool Untouched() const { return Contents() == std::string(capacity_, kCanary); }

 private:
  std::vector<char> bytes_;
  std::size_t capacity_;
};

// What a fetch of `text` into `capacity` bytes must leave: at most capacity - 1 bytes of it, a
// NUL, and the rest of the buffer as it was.
std::string Fetched(const std::string& text, std::size_t capacity) {
  const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  return text.substr(0, n) + '\0' + std::string(capacity - n - 1, kCanary);
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", c);
    hex += pair;
  }
  return hex;
}

int32_t Edit(const char* text, int32_t* size) {
  // The unread positions carry junk, and a sixth argument follows.
  return CallHook("HDllBoxProperties", kJunk, kJunk, text, static_cast<char*>(nullptr), size,
                  kJunk);
}

int32_t Fetch(const char* text, char* buffer, int32_t* size) {
  return CallHook("HDllBoxProperties", kJunk, kJunk, text, buffer, size, kJunk);
}

int32_t Fetch(const char* text, HostBuffer& buffer, int32_t size) {
  const int32_t given = size;
  const int32_t result = Fetch(text, buffer.data(), &size);
  EXPECT_EQ(size, given) << "the fetch phase only reads the size";
  EXPECT_TRUE(buffer.FencesIntact()) << "written outside the host's buffer";
  return result;
}

// A record the test-double editor wrote: its "key=value" lines, then the file as it found it.
struct EditorRecord {
  std::string program, commandLine, directory, errorMode, fileAtStart;
  bool present = false;
};

EditorRecord ReadRecord(const std::string& path) {
  EditorRecord record;
  const std::string raw = ReadWholeFile(path);
  const std::size_t split = raw.find("\n--\n");
  if (split == std::string::npos) return record;
  record.present = true;
  record.fileAtStart = raw.substr(split + 4);
  std::size_t start = 0;
  while (start < split) {
    std::size_t end = raw.find('\n', start);
    if (end > split) end = split;
    const std::string line = raw.substr(start, end - start);
    const std::size_t eq = line.find('=');
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "program") record.program = value;
    if (key == "commandline") record.commandLine = value;
    if (key == "directory") record.directory = value;
    if (key == "errormode") record.errorMode = value;
    start = end + 1;
  }
  return record;
}

class BoxProperties : public ::testing::Test {
 protected:
  std::string RecordPath() const { return scratch_.Join("editor-record.txt"); }
  std::string TmpXml() const { return ReadWholeFile(scratch_.Join("tmp.xml")); }

  ScratchDir scratch_;
  CurrentDirectory inScratch_{scratch_.path()};
};

TEST_F(BoxProperties, EditPhaseRunsTheEditorOnTmpXmlInTheCurrentDirectory) {
  ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "record=" + RecordPath());

  const char text[] = "<box>\r\n\t\xE4\xF6\xFC\n</box>";
  int32_t size = kUntouchedSize;
  EXPECT_EQ(Edit(text, &size), 1);
  EXPECT_EQ(size, static_cast<int32_t>(sizeof text));  // length + 1

  const EditorRecord record = ReadRecord(RecordPath());
  ASSERT_TRUE(record.present) << "the editor did not run";
  EXPECT_EQ(record.commandLine, "notepad.exe tmp.xml");
  EXPECT_EQ(record.directory, scratch_.path());
  EXPECT_EQ(record.fileAtStart, std::string(text)) << "the text's bytes exactly, no terminator";
  EXPECT_EQ(record.errorMode, "0") << "started with the default error mode";
}

struct EditorCase {
  const char* what;
  std::string handedIn;
  bool saves;
  std::string saved;
};

TEST_F(BoxProperties, SizeAndFetchFollowWhatTheEditorLeft) {
  const EditorCase cases[] = {
      {"editor leaves the file as it was", "a\r\nb", false, ""},
      {"user saves a longer text", "short", true, "a much longer text\r\nwith two lines\r\n"},
      {"user saves a shorter text", "a rather long text", true, "x"},
      {"user empties the file", "text", true, ""},
      {"an empty text is handed in", "", false, ""},
      {"bytes above 127 and no final newline", "\x80\xA0\xFF\t", false, ""},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR",
                             "record=" + RecordPath() + (c.saves ? ";write=" + Hex(c.saved) : ""));
    const std::string text = c.handedIn;
    const std::string expected = c.saves ? c.saved : c.handedIn;
    int32_t size = kUntouchedSize;
    ASSERT_EQ(Edit(text.c_str(), &size), 1);
    EXPECT_EQ(ReadRecord(RecordPath()).fileAtStart, c.handedIn);
    ASSERT_EQ(size, static_cast<int32_t>(expected.size() + 1));

    HostBuffer buffer(static_cast<std::size_t>(size));
    EXPECT_EQ(Fetch(text.c_str(), buffer, size), 1);
    EXPECT_EQ(buffer.Contents(), Fetched(expected, buffer.Contents().size()));
  }
}

TEST_F(BoxProperties, FetchNeverWritesOutsideTheBuffer) {
  const std::string edited = "0123456789";  // reported size 11
  ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "write=" + Hex(edited));
  const char text[] = "old";
  int32_t size = 0;
  ASSERT_EQ(Edit(text, &size), 1);
  ASSERT_EQ(size, 11);

  struct FetchCase {
    const char* what;
    int32_t size;
    int32_t result;
  };
  const FetchCase cases[] = {
      {"larger than needed: all of it, a NUL, the rest untouched", 20, 1},
      {"exactly the reported size", 11, 1},
      {"one byte short: the last character gives way to the NUL", 10, 1},
      {"much smaller", 4, 1},
      {"size 1: only the NUL", 1, 1},
      {"size 0: nothing written", 0, 0},
      {"negative size: nothing written", -1, 0},
      {"most negative size", INT32_MIN, 0},
  };
  for (const FetchCase& c : cases) {
    SCOPED_TRACE(c.what);
    HostBuffer buffer(c.size > 0 ? static_cast<std::size_t>(c.size) : 0);
    EXPECT_EQ(Fetch(text, buffer, c.size), c.result);
    if (c.result == 1) {
      EXPECT_EQ(buffer.Contents(), Fetched(edited, static_cast<std::size_t>(c.size)));
    } else {
      EXPECT_TRUE(buffer.Untouched());
    }
  }
}

TEST_F(BoxProperties, FetchNeedsTheEditPhasesPointerNotItsText) {
  char first[] = "same text";
  char second[] = "same text";
  int32_t size = 0;
  ASSERT_EQ(Edit(first, &size), 1);

  HostBuffer buffer(static_cast<std::size_t>(size));
  EXPECT_EQ(Fetch(second, buffer, size), 0);
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_EQ(Fetch(first, buffer, size), 1);

  // A new edit phase takes over.
  ASSERT_EQ(Edit(second, &size), 1);
  HostBuffer again(static_cast<std::size_t>(size));
  EXPECT_EQ(Fetch(first, again, size), 0);
  EXPECT_TRUE(again.Untouched());
  EXPECT_EQ(Fetch(second, again, size), 1);
}

TEST_F(BoxProperties, RepeatedFetchesReadTheFileAgain) {
  const char text[] = "first";
  int32_t size = 0;
  ASSERT_EQ(Edit(text, &size), 1);
  HostBuffer buffer(16);
  EXPECT_EQ(Fetch(text, buffer, 16), 1);
  EXPECT_EQ(buffer.Contents(), Fetched("first", 16));

  scratch_.WriteFile("tmp.xml", "changed later");
  HostBuffer later(16);
  EXPECT_EQ(Fetch(text, later, 16), 1);
  EXPECT_EQ(later.Contents(), Fetched("changed later", 16));

  // Gone: the failure of the edit phase, and an empty text where there is room for one.
  ASSERT_TRUE(::DeleteFileA("tmp.xml"));
  HostBuffer gone(16);
  EXPECT_EQ(Fetch(text, gone, 16), 2);
  EXPECT_EQ(gone.Contents(), Fetched("", 16));
  HostBuffer none(0);
  EXPECT_EQ(Fetch(text, none, 0), 0);
  EXPECT_TRUE(none.Untouched());
}

TEST_F(BoxProperties, NullTextOrSizeDoesNothing) {
  ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "record=" + RecordPath());
  const char text[] = "kept";
  int32_t size = 0;
  ASSERT_EQ(Edit(text, &size), 1);
  ASSERT_TRUE(::DeleteFileA(RecordPath().c_str()));
  ASSERT_TRUE(::DeleteFileA("tmp.xml"));

  size = kUntouchedSize;
  EXPECT_EQ(Edit(nullptr, &size), 0);
  EXPECT_EQ(size, kUntouchedSize);
  EXPECT_EQ(Edit("other", nullptr), 0);
  HostBuffer buffer(8);
  EXPECT_EQ(Fetch(nullptr, buffer, 8), 0);
  EXPECT_EQ(Fetch(text, buffer.data(), nullptr), 0);
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_TRUE(scratch_.Names().empty()) << "no file written, no editor started";

  // None of them replaced the last edit phase's pointer.
  scratch_.WriteFile("tmp.xml", "still");
  EXPECT_EQ(Fetch(text, buffer, 8), 1);
  EXPECT_EQ(buffer.Contents(), Fetched("still", 8));
}

TEST_F(BoxProperties, EditPhaseWaitsForTheEditorToEnd) {
  // The editor saves only after a while; the size can only be right if the hook waited.
  ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "sleep=1500;write=" + Hex("saved late"));
  int32_t size = 0;
  EXPECT_EQ(Edit("x", &size), 1);
  EXPECT_EQ(size, 11);
}

// A window of this thread, destroyed at scope exit.
class Window {
 public:
  explicit Window(HWND window) : window_(window) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    if (window_ != nullptr) ::DestroyWindow(window_);
  }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// Takes every message still queued for this thread, so none reaches the next test.
void DrainQueue() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// What reached the window procedure, and what tmp.xml held at that moment.
std::vector<std::pair<UINT, std::string>> dispatched;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message >= WM_APP) {
    dispatched.emplace_back(message, ReadWholeFile("tmp.xml"));
    return 0;
  }
  return ::DefWindowProcA(window, message, w, l);
}

TEST_F(BoxProperties, MessagesAreDispatchedWhileTheEditorRuns) {
  const Window owned(
      plchook_test::CreateMessageWindow("plchook_box_test_window", RecordingWindowProc));
  HWND window = owned.get();
  ASSERT_NE(window, nullptr);
  dispatched.clear();

  // One message already queued, one posted from elsewhere once the editor is up; the editor
  // saves only when it ends, so the file tells whether it was still running.
  ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR",
                           "record=" + RecordPath() + ";sleep=1500;write=" + Hex("ended"));
  ::PostMessageA(window, WM_APP, 0, 0);
  const std::string record = RecordPath();
  std::thread poster([&] {
    for (int i = 0; i < 1000 && ::GetFileAttributesA(record.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++i) {
      ::Sleep(10);
    }
    ::PostMessageA(window, WM_APP + 1, 0, 0);
  });
  int32_t size = 0;
  EXPECT_EQ(Edit("running", &size), 1);
  poster.join();

  const std::vector<std::pair<UINT, std::string>> expected = {{WM_APP, "running"},
                                                              {WM_APP + 1, "running"}};
  EXPECT_EQ(dispatched, expected);
}

// Host windows that keep their thread's queue from ever running empty, as idle and animation code
// does. Both give up once `relent` is set: that is how a wait that never returns ends the test as
// a failure instead of hanging it.
std::atomic<bool> relent{false};
int busyDispatches = 0;

LRESULT CALLBACK RepostingWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {
    ++busyDispatches;
    if (!relent) ::PostMessageA(window, WM_APP, 0, 0);
    return 0;
  }
  return ::DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK NeverValidatingWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    ++busyDispatches;
    // Not validated, so WM_PAINT is generated again at once.
    if (relent) ::ValidateRect(window, nullptr);
    return 0;
  }
  return ::DefWindowProcA(window, message, w, l);
}

HWND CreateVisibleWindow(const char* className, WNDPROC procedure) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = className;
  ::RegisterClassA(&windowClass);
  return ::CreateWindowExA(0, className, "plchook busy host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                           0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
}

// Sets `relent` when the hook has not returned after a generous while. It measures nothing: it
// only tells a hook that returned from one that would never have.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!wake_.wait_for(lock, std::chrono::seconds(30), [this] { return returned_; })) {
            fired_ = true;
            relent = true;
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() { HookReturned(); }

  // True when the watchdog had to make the host relent.
  bool HookReturned() {
    if (thread_.joinable()) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        returned_ = true;
      }
      wake_.notify_all();
      thread_.join();
    }
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool returned_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

TEST_F(BoxProperties, ReturnsOnceTheEditorEndsHoweverBusyTheHostsQueue) {
  const struct {
    const char* what;
    bool visible;
  } cases[] = {
      {"a window whose handler posts to itself again, forever", false},
      {"a visible window that never validates WM_PAINT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relent = false;
    busyDispatches = 0;
    ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "sleep=300;write=" + Hex("saved"));
    {
      const Window window(
          c.visible ? CreateVisibleWindow("plchook_never_validating", NeverValidatingWindowProc)
                    : plchook_test::CreateMessageWindow("plchook_reposting", RepostingWindowProc));
      ASSERT_NE(window.get(), nullptr);
      if (c.visible) {
        ::InvalidateRect(window.get(), nullptr, FALSE);
      } else {
        ::PostMessageA(window.get(), WM_APP, 0, 0);
      }
      int32_t size = 0;
      Watchdog watchdog;
      const int32_t result = Edit("busy", &size);
      EXPECT_FALSE(watchdog.HookReturned()) << "the hook returned only once the host relented";
      relent = true;
      EXPECT_EQ(result, 1);
      EXPECT_EQ(size, 6) << "the text is read after the editor has saved it";
      EXPECT_GT(busyDispatches, 0) << "the host's window was not kept alive during the wait";
    }
    DrainQueue();
  }
}

int quitCodeFromWindow = 0;

LRESULT CALLBACK QuittingWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {
    ::PostQuitMessage(quitCodeFromWindow);
    return 0;
  }
  return ::DefWindowProcA(window, message, w, l);
}

TEST_F(BoxProperties, QuitTakenDuringTheWaitIsLeftForTheHostsLoop) {
  const Window window(plchook_test::CreateMessageWindow("plchook_quitting", QuittingWindowProc));
  ASSERT_NE(window.get(), nullptr);
  const struct {
    const char* what;
    bool beforeTheCall;
    int code;
  } cases[] = {
      {"posted before the call", true, 7},
      {"posted by a window while the editor runs", false, -42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrainQueue();
    ::DeleteFileA(RecordPath().c_str());  // the poster waits for this case's editor
    ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR",
                             "record=" + RecordPath() + ";sleep=800;write=" + Hex("edited"));
    if (c.beforeTheCall) ::PostQuitMessage(c.code);
    quitCodeFromWindow = c.code;
    std::thread poster;
    if (!c.beforeTheCall) {
      const std::string record = RecordPath();
      HWND target = window.get();
      poster = std::thread([record, target] {
        for (int i = 0; i < 1000 && ::GetFileAttributesA(record.c_str()) == INVALID_FILE_ATTRIBUTES;
             ++i) {
          ::Sleep(10);
        }
        ::PostMessageA(target, WM_APP, 0, 0);
      });
    }
    const char text[] = "handed in";
    int32_t size = 0;
    const int32_t result = Edit(text, &size);
    if (poster.joinable()) poster.join();

    MSG quit;
    ASSERT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "the quit message was swallowed";
    EXPECT_EQ(static_cast<int>(quit.wParam), c.code);
    // The wait went on to the editor's end: the text is the one it saved.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(size, 7);
    HostBuffer buffer(7);
    EXPECT_EQ(Fetch(text, buffer, 7), 1);
    EXPECT_EQ(buffer.Contents(), Fetched("edited", 7));
  }
}

// WriteFile as the DLL sees it while a WriteFault is in scope: the file takes only part of what it
// is given, or nothing, as on a full disk or a range locked by another process.
using WriteFileFn = BOOL WINAPI(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
WriteFileFn* realWriteFile = nullptr;

enum class Shortfall { kNothingWritten, kHalfWrittenNoError, kHalfWrittenThenError };
Shortfall shortfall = Shortfall::kNothingWritten;

BOOL WINAPI ShortWriteFile(HANDLE file, LPCVOID data, DWORD length, LPDWORD written,
                           LPOVERLAPPED overlapped) {
  DWORD done = 0;
  if (shortfall != Shortfall::kNothingWritten) {
    realWriteFile(file, data, length / 2, &done, overlapped);
  }
  if (written != nullptr) *written = done;
  if (shortfall == Shortfall::kHalfWrittenNoError) return TRUE;
  ::SetLastError(shortfall == Shortfall::kNothingWritten ? ERROR_DISK_FULL : ERROR_LOCK_VIOLATION);
  return FALSE;
}

class WriteFault {
 public:
  explicit WriteFault(Shortfall kind) {
    shortfall = kind;
    realWriteFile = reinterpret_cast<WriteFileFn*>(patch_.original());
  }
  bool applied() const { return patch_.applied(); }

 private:
  plchook_test::ImportPatch patch_{Dll().module(), "KERNEL32.dll", "WriteFile",
                                   reinterpret_cast<void*>(&ShortWriteFile)};
};

TEST_F(BoxProperties, TextThatCannotBeWrittenWholeStartsNoEditor) {
  const struct {
    const char* what;
    Shortfall kind;
  } cases[] = {
      {"nothing written, an error (disk full)", Shortfall::kNothingWritten},
      {"half written, no error", Shortfall::kHalfWrittenNoError},
      {"half written, then an error (locked range)", Shortfall::kHalfWrittenThenError},
  };
  const char text[] = "<box>a text of some length, cut in half by the fault</box>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_.WriteFile("tmp.xml", "from an earlier edit");
    ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "record=" + RecordPath());
    int32_t size = kUntouchedSize;
    {
      const WriteFault fault(c.kind);
      ASSERT_TRUE(fault.applied()) << "the DLL does not import WriteFile by name";
      EXPECT_EQ(Edit(text, &size), 0);
    }
    EXPECT_EQ(size, kUntouchedSize);
    EXPECT_FALSE(scratch_.Exists("editor-record.txt")) << "the editor was started";
    EXPECT_FALSE(scratch_.Exists("tmp.xml")) << "a cut-off file was left";

    // A fetch that follows finds no file, as after an editor that removed it.
    HostBuffer buffer(16);
    EXPECT_EQ(Fetch(text, buffer, 16), 2);
    EXPECT_EQ(buffer.Contents(), Fetched("", 16));
  }
}

// CreateProcessA as the DLL calls it while a WatchedStart is in scope: what it was handed is
// kept, and with `fail` the start fails as for a file that is no program. The test-double editor
// itself is never swapped, so tests running beside these still find it.
using CreateProcessFn = BOOL WINAPI(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                                    BOOL, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA,
                                    LPPROCESS_INFORMATION);
CreateProcessFn* realCreateProcessA = nullptr;

struct StartSeen {
  bool called = false;
  bool fail = false;
  std::string applicationPath, commandLine;
};
StartSeen startSeen;

BOOL WINAPI WatchedCreateProcessA(LPCSTR application, LPSTR commandLine,
                                  LPSECURITY_ATTRIBUTES processAttributes,
                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags,
                                  LPVOID environment, LPCSTR directory, LPSTARTUPINFOA startup,
                                  LPPROCESS_INFORMATION started) {
  startSeen.called = true;
  startSeen.applicationPath = application != nullptr ? application : "";
  startSeen.commandLine = commandLine != nullptr ? commandLine : "";
  if (startSeen.fail) {
    ::SetLastError(ERROR_BAD_EXE_FORMAT);
    return FALSE;
  }
  return realCreateProcessA(application, commandLine, processAttributes, threadAttributes, inherit,
                            flags, environment, directory, startup, started);
}

class WatchedStart {
 public:
  explicit WatchedStart(bool fail = false) {
    startSeen = StartSeen();
    startSeen.fail = fail;
    realCreateProcessA = reinterpret_cast<CreateProcessFn*>(patch_.original());
  }
  bool applied() const { return patch_.applied(); }

 private:
  plchook_test::ImportPatch patch_{Dll().module(), "KERNEL32.dll", "CreateProcessA",
                                   reinterpret_cast<void*>(&WatchedCreateProcessA)};
};

TEST_F(BoxProperties, EditorIsStartedByItsFullPathNeverFromTheCurrentDirectory) {
  // A notepad.exe where tmp.xml goes, as the folder of a downloaded project may hold one. The
  // search finds the test double in this program's folder, as it would the host's.
  ASSERT_TRUE(::CopyFileA((TestFolder() + "notepad.exe").c_str(),
                          scratch_.Join("notepad.exe").c_str(), FALSE));
  ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "record=" + RecordPath());
  const WatchedStart watched;
  ASSERT_TRUE(watched.applied()) << "the DLL does not import CreateProcessA by name";
  int32_t size = 0;
  EXPECT_EQ(Edit("text", &size), 1);

  const std::string expected = TestFolder() + "notepad.exe";
  EXPECT_EQ(startSeen.applicationPath, expected) << "not started by its full path";
  EXPECT_EQ(startSeen.commandLine, "notepad.exe tmp.xml");
  const EditorRecord record = ReadRecord(RecordPath());
  ASSERT_TRUE(record.present) << "the editor did not run";
  EXPECT_EQ(record.program, expected);
  EXPECT_EQ(record.commandLine, "notepad.exe tmp.xml");
}

TEST_F(BoxProperties, FailuresOfTheEditPhase) {
  int32_t size = kUntouchedSize;
  {
    SCOPED_TRACE("the editor cannot be started: 2, after the file was written");
    const WatchedStart broken(/*fail=*/true);
    ASSERT_TRUE(broken.applied());
    EXPECT_EQ(Edit("handed in", &size), 2);
    EXPECT_TRUE(startSeen.called);
    EXPECT_EQ(TmpXml(), "handed in");
  }
  {
    SCOPED_TRACE("the editor removed the file: 2");
    ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "delete");
    EXPECT_EQ(Edit("handed in", &size), 2);
    EXPECT_FALSE(scratch_.Exists("tmp.xml"));
  }
  {
    SCOPED_TRACE("tmp.xml cannot be created: 0, and no editor");
    ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "record=" + RecordPath());
    scratch_.MakeDir("tmp.xml");
    EXPECT_EQ(Edit("handed in", &size), 0);
    EXPECT_FALSE(scratch_.Exists("editor-record.txt"));
    ::RemoveDirectoryA("tmp.xml");
  }
  EXPECT_EQ(size, kUntouchedSize);
}

TEST_F(BoxProperties, EveryPathClosesItsHandles) {
  const char text[] = "text";
  auto allPaths = [&] {
    int32_t size = 0;
    char buffer[8];
    {
      ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "write=" + Hex("edited"));
      Edit(text, &size);
      Fetch(text, buffer, &size);
    }
    {
      ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", "delete");
      Edit(text, &size);
      size = 8;
      Fetch(text, buffer, &size);  // the file is gone
    }
    {
      const WatchedStart broken(/*fail=*/true);
      Edit(text, &size);
    }
    {
      const WriteFault fault(Shortfall::kHalfWrittenThenError);
      Edit(text, &size);
    }
    // The broken editor's run left tmp.xml; a folder in its place makes it uncreatable.
    ::DeleteFileA("tmp.xml");
    scratch_.MakeDir("tmp.xml");
    Edit(text, &size);
    ::RemoveDirectoryA("tmp.xml");
  };
  allPaths();  // first-use allocations of the system are not leaks
  const long before = plchook_test::CountProcessHandles();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 10; ++i) allPaths();
  EXPECT_LE(plchook_test::CountProcessHandles(), before);
}

}  // namespace
