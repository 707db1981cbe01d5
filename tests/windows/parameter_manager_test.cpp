// The parameter manager hooks, with a test-double ParameterManager.dll copied beside this program
// (where LoadLibraryA looks first) and real message boxes found and answered by a watcher thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plchook.h"
#include "support/hook_library.h"
#include "support/import_patch.h"
#include "support/scratch_dir.h"
#include "support/test_folder.h"

namespace {

using plchook_test::CallHook;
using plchook_test::CurrentDirectory;
using plchook_test::Dll;
using plchook_test::ReadEnvironment;
using plchook_test::ScopedEnvironment;
using plchook_test::TestFolder;

// Drives the two parameter manager hooks and checks what the host gets back, what the dialog was
// handed and when held strings are freed. Run puts the dialog's steps in an environment variable
// and calls the hook through OemInput; DialogSaw then parses what the dialog left in another. The
// import patch leads the DLL's SysFreeString calls to RecordingSysFreeString, which logs them in
// released. Where a message box is expected, a MessageBoxWatcher has to be started before the
// call, because the box blocks the calling thread until it is answered.
constexpr intptr_t kJunk = 0x5EED;
// Start value for result pointers. It differs from null because null is a real answer, given when
// the dialog accepts without storing a string.
char* const kUntouched = reinterpret_cast<char*>(static_cast<intptr_t>(0x0BAD0BAD));

int32_t HasOemInput(const char* listType) {
  return CallHook(PLCHOOK_EXPORT_HDllParameterManagerHasOEMInput, kJunk, listType, kJunk);
}

// The owner is argument 1, the texts are 5 and 6 and the result pointer is 7; the other positions
// carry values the hook must not depend on.
int32_t OemInput(HWND owner, char* text1, char* text2, char** result) {
  return CallHook(PLCHOOK_EXPORT_HDllParameterManagerOEMInput, owner, 0xFFFFFFFFu, kJunk, kJunk,
                  text1, text2, result, kJunk);
}

// Formats with %p as the dialog double does, so a pointer held here can be compared with the text
// of one recorded there.
std::string PointerText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// What the dialog double recorded of its last call, by key.
std::map<std::string, std::string> DialogSaw() {
  std::map<std::string, std::string> saw;
  // Only a call that reaches the dialog renews this variable, so read it right after the call it
  // belongs to.
  std::string rest = ReadEnvironment("PLCHOOK_FAKE_DIALOG_SAW");
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string item = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    const std::size_t eq = item.find('=');
    saw[item.substr(0, eq)] = item.substr(eq + 1);
  }
  return saw;
}

// GetModuleHandleA adds no reference, so asking does not itself keep the library loaded.
bool DialogLibraryLoaded() { return ::GetModuleHandleA("ParameterManager.dll") != nullptr; }

// Each string the DLL releases, and whether the dialog library was loaded at that moment.
std::vector<std::pair<void*, bool>> released;
using FreeFn = void WINAPI(BSTR);
FreeFn* realSysFreeString = nullptr;
// Logs before freeing, while the pointer is still valid. A call with null would be logged too, so
// the size of released counts calls, not just strings.
void WINAPI RecordingSysFreeString(BSTR text) {
  released.emplace_back(text, DialogLibraryLoaded());
  realSysFreeString(text);
}

class ParameterManager : public ::testing::Test {
 protected:
  // kNone makes the load itself fail; kWithoutEntry lets the load succeed and the lookup of
  // ShowDialog fail.
  enum class Library { kNone, kWithDialog, kWithoutEntry };

  void SetUp() override {
    ASSERT_TRUE(Dll().loaded());
    ASSERT_TRUE(patch_.applied()) << "the DLL does not import SysFreeString by name";
    realSysFreeString = reinterpret_cast<FreeFn*>(patch_.original());
    // The dialog copy must be in place before the call below: without it the hook shows a message
    // box, and no watcher runs here to answer it.
    Use(Library::kWithDialog);
    // Whatever an earlier test left held is released here, not counted below.
    ScopedEnvironment cancel("PLCHOOK_FAKE_DIALOG", "return=0");
    char* out = kUntouched;
    OemInput(nullptr, nullptr, nullptr, &out);
    released.clear();
  }
  void TearDown() override { ::DeleteFileA(dialogLibrary_.c_str()); }

  // Call this only while the dialog library is unloaded, since Windows does not delete or
  // overwrite a loaded DLL. A failed ASSERT here leaves only this function; the calling test runs
  // on.
  void Use(Library library) {
    ::DeleteFileA(dialogLibrary_.c_str());
    if (library == Library::kNone) return;
    const char* build =
        library == Library::kWithDialog ? "fake_dialog.dll" : "fake_dialog_without_entry.dll";
    ASSERT_TRUE(::CopyFileA((TestFolder() + build).c_str(), dialogLibrary_.c_str(), FALSE));
  }

  // Runs the input with a dialog that does `steps`; the library must be gone afterwards.
  int32_t Run(const std::string& steps, char* text1, char* text2, char** result) {
    // The steps must stay set until the hook returns, because the dialog reads them while it runs.
    ScopedEnvironment dialog("PLCHOOK_FAKE_DIALOG", steps);
    const int32_t answer = OemInput(nullptr, text1, text2, result);
    EXPECT_FALSE(DialogLibraryLoaded()) << "still loaded after the call";
    return answer;
  }

  std::string dialogLibrary_ = TestFolder() + "ParameterManager.dll";
  plchook_test::ImportPatch patch_{Dll().module(), "OLEAUT32.dll", "SysFreeString",
                                   reinterpret_cast<void*>(&RecordingSysFreeString)};
};

TEST(HasOemInput, ListTypesComparedWithoutRegardToCase) {
  // Declared outside the table, which keeps only a pointer into it. All 300 characters must be
  // taken without harm and give 0.
  const std::string tooLong(300, 'v');
  const struct {
    const char* what;
    const char* listType;
    int32_t expected;
  } cases[] = {
      {"variables", "variables", 1},
      {"VARIABLES", "VARIABLES", 1},
      {"Template", "Template", 1},
      {"instance in mixed case", "iNsTaNcE", 1},
      {"mappings has none", "mappings", 0},
      {"empty text", "", 0},
      {"trailing space", "variables ", 0},
      {"leading space", " variables", 0},
      {"a prefix of a type", "variable", 0},
      {"a type with more after it", "templates", 0},
      {"longer than any buffer", tooLong.c_str(), 0},
      {"null", nullptr, 0},
  };
  // The word must match in full: "variable" is one letter short of a type and "templates" one
  // letter over, and both give 0.
  for (const auto& c : cases) EXPECT_EQ(HasOemInput(c.listType), c.expected) << c.what;
}

// Argument 7 is written only when the dialog returns 1. With "store=kept;return=0" a string is
// stored, yet received keeps kUntouched, and return=2 or -123456 leaves it alone too while the
// code itself reaches the host.
TEST_F(ParameterManager, ResultAndArgumentSevenFollowTheDialog) {
  const struct {
    const char* what;
    const char* steps;
    int32_t result;
    const char* received;  // the text argument 7 points to; null when it must stay unchanged
  } cases[] = {
      {"accepted with a text", "store=accepted text;return=1", 1, "accepted text"},
      {"cancelled", "return=0", 0, nullptr},
      {"stores a text yet returns 0: the host gets nothing", "store=kept;return=0", 0, nullptr},
      {"returns 2 itself", "return=2", 2, nullptr},
      {"any other code, handed on unchanged", "return=-123456", -123456, nullptr},
      {"largest code", "return=0x7FFFFFFF", INT32_MAX, nullptr},
  };
  char text1[] = "first text";
  char text2[] = "second text";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char* received = kUntouched;
    EXPECT_EQ(Run(c.steps, text1, text2, &received), c.result);
    // Not const, because operator[] inserts missing keys. A key the dialog did not record reads as
    // empty text and fails the comparison.
    std::map<std::string, std::string> saw = DialogSaw();
    EXPECT_EQ(saw["text1"], PointerText(text1)) << "argument 5 passed on unchanged";
    EXPECT_EQ(saw["text2"], PointerText(text2)) << "argument 6 passed on unchanged";
    // The first row leaves "accepted text" held by the DLL, so from the second row on this shows
    // that the dialog gets an empty holder and not the old pointer.
    EXPECT_EQ(saw["held"], PointerText(nullptr)) << "the holder was not cleared";
    EXPECT_STREQ(text1, "first text");
    EXPECT_STREQ(text2, "second text");
    if (c.received == nullptr) {
      EXPECT_EQ(received, kUntouched);
    } else {
      // The held BSTR itself, whose bytes are the dialog's text.
      EXPECT_EQ(PointerText(received), saw["stored"]);
      // The BSTR was made from raw bytes and SysAllocStringByteLen adds a terminator, so it reads
      // as a char string. It does not live in the dialog library's image, so it stays readable
      // after the unload.
      EXPECT_STREQ(received, c.received);
    }
  }
}

TEST_F(ParameterManager, AcceptedWithoutAStringHandsOnNull) {
  char* received = kUntouched;
  EXPECT_EQ(Run("return=1", nullptr, nullptr, &received), 1);
  // Null has replaced kUntouched: the hook did write, and what it wrote was the empty holder.
  EXPECT_EQ(received, nullptr);
  EXPECT_EQ(DialogSaw()["text1"], PointerText(nullptr));
}

TEST_F(ParameterManager, NullResultHolderIsNotWrittenThrough) {
  // The dialog still stores and accepts; only the hand-over is skipped, and the answer stays 1.
  EXPECT_EQ(Run("store=x;return=1", nullptr, nullptr, nullptr), 1);
}

TEST_F(ParameterManager, HeldStringIsReleasedAtTheNextCallBeforeTheLibraryLoads) {
  char* first = kUntouched;
  ASSERT_EQ(Run("store=first;return=1", nullptr, nullptr, &first), 1);
  // The host may still be reading first at this point, so nothing may be freed until the next
  // call.
  EXPECT_TRUE(released.empty());

  char* second = kUntouched;
  ASSERT_EQ(Run("store=second;return=0", nullptr, nullptr, &second), 0);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].first, first);
  EXPECT_FALSE(released[0].second) << "released while the dialog library was loaded";
  // Copied now, because the next Run makes the dialog overwrite its record.
  const std::string storedButRefused = DialogSaw()["stored"];

  // The refused dialog's string was held all the same and goes at the next call.
  ASSERT_EQ(Run("return=0", nullptr, nullptr, &second), 0);
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(PointerText(released[1].first), storedButRefused);
  EXPECT_FALSE(released[1].second);

  // Nothing held, nothing released.
  ASSERT_EQ(Run("return=0", nullptr, nullptr, &second), 0);
  // Still two: the second release emptied the holder, and that dialog stored nothing new, so a
  // third entry would be a double release or a call with null.
  EXPECT_EQ(released.size(), 2u);
}

// What a watcher saw of the message box the calling thread showed.
struct SeenBox {
  // Stays false when the watcher gives up, which leaves the other fields at their defaults.
  bool found = false;
  std::string caption, text;
  HWND owner = nullptr;
  std::vector<std::string> buttons;
  bool errorIcon = false;
};

// Finds the first message box of `thread`, reads it and presses OK. Gives up after a while, so a
// hook that shows no box fails the test instead of hanging it.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(DWORD thread) : watcher_([this, thread] { Watch(thread); }) {}
  // The thread captures this, so the object must stay where it was built.
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;
  ~MessageBoxWatcher() {
    // Needed when a test leaves early without calling Result: destroying a std::thread that is
    // still joinable ends the process.
    if (watcher_.joinable()) watcher_.join();
  }
  // Call once only, as a second join would throw. The join also orders the threads, so seen_ can
  // be read without a lock.
  SeenBox Result() {
    watcher_.join();
    return seen_;
  }

 private:
  static std::string ClassOf(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
  }
  static std::string TextOf(HWND window) {
    char text[512] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
  }

  static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    // "#32770" is the window class of system dialogs, message boxes included. One not yet visible
    // is passed over and met again at the next poll.
    if (ClassOf(window) != "#32770" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static BOOL CALLBACK ReadControl(HWND child, LPARAM into) {
    auto* seen = reinterpret_cast<SeenBox*>(into);
    const std::string kind = ClassOf(child);
    if (kind == "Button" && ::IsWindowVisible(child)) seen->buttons.push_back(TextOf(child));
    if (kind == "Static" && (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      const auto icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
      // System icons are shared, so loading IDI_ERROR again gives the same handle and comparing
      // handles is enough.
      seen->errorIcon = icon != nullptr && icon == ::LoadIconA(nullptr, IDI_ERROR);
    }
    return TRUE;
  }

  void Watch(DWORD thread) {
    HWND box = nullptr;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Polls every 20 ms, because the box appears only some time after the watcher starts.
    while (box == nullptr && std::chrono::steady_clock::now() < giveUp) {
      ::EnumThreadWindows(thread, FindBox, reinterpret_cast<LPARAM>(&box));
      if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (box == nullptr) return;
    // Everything is read before OK is posted, since the box and its controls are destroyed once
    // the press is handled.
    seen_.found = true;
    seen_.caption = TextOf(box);
    char text[512] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static control
    seen_.text = text;
    seen_.owner = ::GetWindow(box, GW_OWNER);
    ::EnumChildWindows(box, ReadControl, reinterpret_cast<LPARAM>(&seen_));
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

  // Declared before watcher_, so it is constructed before the thread that writes to it starts.
  SeenBox seen_;
  std::thread watcher_;
};

// A top-level window of this thread to own the boxes.
class OwnerWindow {
 public:
  // Created without WS_VISIBLE and with another class, so FindBox does not take it for the box. It
  // must be destroyed on the thread that made it.
  OwnerWindow()
      : window_(::CreateWindowExA(0, "STATIC", "plchook test owner", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, nullptr, nullptr)) {}
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  ~OwnerWindow() { ::DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

TEST_F(ParameterManager, MissingLibraryOrEntryShowsAnErrorBoxAndReturns2) {
  OwnerWindow ownerWindow;
  ASSERT_NE(ownerWindow.get(), nullptr);
  const char* const kNoLibrary = "Could not load library 'ParameterManager.dll' !";
  const char* const kNoEntry = "Could not get ProcAddress 'ShowDialog' !";
  const struct {
    const char* what;
    Library library;
    HWND owner;
    const char* message;
  } cases[] = {
      {"no library, owned by argument 1", Library::kNone, ownerWindow.get(), kNoLibrary},
      {"no library, no owner", Library::kNone, nullptr, kNoLibrary},
      {"no ShowDialog, owned by argument 1", Library::kWithoutEntry, ownerWindow.get(), kNoEntry},
      {"no ShowDialog, no owner", Library::kWithoutEntry, nullptr, kNoEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A string held from before, which must be gone before the library is looked for.
    Use(Library::kWithDialog);
    char* held = kUntouched;
    ASSERT_EQ(Run("store=held;return=1", nullptr, nullptr, &held), 1);
    // Drops what the preparing call logged, so that the count below belongs to the failing call
    // alone.
    released.clear();
    Use(c.library);

    char* received = kUntouched;
    // The thread id is taken here, on the thread that will show the box; inside the watcher it
    // would name the watcher itself.
    MessageBoxWatcher watcher(::GetCurrentThreadId());
    // Called directly, because Run passes no owner.
    const int32_t result = OemInput(c.owner, nullptr, nullptr, &received);
    const SeenBox box = watcher.Result();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(received, kUntouched);
    EXPECT_FALSE(DialogLibraryLoaded());
    ASSERT_EQ(released.size(), 1u);
    // Compares the pointer value only; the string behind held is already freed.
    EXPECT_EQ(released[0].first, held);
    EXPECT_FALSE(released[0].second);

    ASSERT_TRUE(box.found) << "no message box appeared";
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.owner, c.owner);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(box.errorIcon);
  }
}

TEST_F(ParameterManager, LibraryIsLoadedByItsFullPathNeverFromTheCurrentDirectory) {
  // Nothing beside this program: the good copy lies in a folder on PATH, another in the current
  // directory, as the folder of a downloaded project may hold one.
  Use(Library::kNone);
  plchook_test::ScratchDir planted, onPath;
  const std::string build = TestFolder() + "fake_dialog.dll";
  ASSERT_TRUE(::CopyFileA(build.c_str(), planted.Join("ParameterManager.dll").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA(build.c_str(), onPath.Join("ParameterManager.dll").c_str(), FALSE));
  // Declared after planted and so destroyed before it: Windows does not remove a folder that is
  // still a process's current directory.
  const CurrentDirectory inPlanted(planted.path());
  // The last part of the path, so that "..\" plus this name leads from the current directory back
  // to itself.
  const std::string folderName = planted.path().substr(planted.path().find_last_of('\\') + 1);
  const std::string systemPath = ReadEnvironment("PATH");

  const struct {
    const char* what;
    // A std::string, unlike the other tables' members, because the rows are joined at run time and
    // must own their text.
    std::string path;
  } cases[] = {
      {"a folder on PATH", onPath.path() + ";" + systemPath},
      {"written with a trailing backslash", onPath.path() + "\\;" + systemPath},
      {"relative entries, which name the current directory, are passed over",
       ".;;.\\;..\\" + folderName + ";" + onPath.path() + ";" + systemPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnvironment path("PATH", c.path);
    char* received = kUntouched;
    EXPECT_EQ(Run("store=from the right library;return=1", nullptr, nullptr, &received), 1);
    // Both copies behave alike, so the path the dialog reports for itself is what tells them
    // apart.
    EXPECT_EQ(DialogSaw()["self"], onPath.Join("ParameterManager.dll"));
  }

  // Only the planted copy: as if there were none.
  const ScopedEnvironment path("PATH", ".;" + systemPath);
  char* received = kUntouched;
  MessageBoxWatcher watcher(::GetCurrentThreadId());
  // The planted copy would have answered 1, the double's default, so 2 together with the box shows
  // that it was not used.
  EXPECT_EQ(OemInput(nullptr, nullptr, nullptr, &received), 2);
  const SeenBox box = watcher.Result();
  EXPECT_EQ(received, kUntouched);
  EXPECT_FALSE(DialogLibraryLoaded());
  EXPECT_EQ(box.text, "Could not load library 'ParameterManager.dll' !");
}

}  // namespace
