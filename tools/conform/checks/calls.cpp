/*
 * Calls a DLL's hooks through an assembly thunk and turns what a call disturbs into a text naming
 * the fault. TestedDll::Call takes a snapshot of the process state, marks the hook as running,
 * goes through CheckedCall and compares the state afterwards. CheckedCall and the thunk exchange
 * everything through globals, so calls must not nest or overlap. A vectored handler uses the
 * watched regions, the running hook's name and the unloaded image's range to give an access
 * violation a cause. For an unload the order is Loaded while the image is mapped, Unloading before
 * FreeLibrary, then PumpAfterUnload.
 */
#include "checks/calls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <utility>

#include "text.h"

namespace plchook::conform {

// PLCHOOK_HOOKS expands the macro once per hook, and the arity comes from the type of the declared
// function, so the table follows the declarations without a count kept by hand.
const HookEntry kHookEntries[] = {
#define PLCHOOK_CONFORM_ENTRY(function, exportName, fixedAnswer) \
  {#function, exportName, fixedAnswer, ArityOf<decltype(::function)>::value},
    PLCHOOK_HOOKS(PLCHOOK_CONFORM_ENTRY)
#undef PLCHOOK_CONFORM_ENTRY
};
const std::size_t kHookEntryCount = sizeof kHookEntries / sizeof kHookEntries[0];

// The lookups by name in TestedDll come through here, so a misspelt hook name throws instead of
// passing for a hook the DLL does not export.
const HookEntry& HookNamed(const char* function) {
  for (const HookEntry& hook : kHookEntries) {
    if (std::strcmp(hook.function, function) == 0) return hook;
  }
  throw std::logic_error(std::string("no hook ") + function);
}

std::ptrdiff_t FixedHookCount() {
  std::ptrdiff_t count = 0;
  for (const HookEntry& hook : kHookEntries) count += hook.fixed() ? 1 : 0;
  return count;
}

}  // namespace plchook::conform

// The thunk, in assembly because a compiler keeps its own registers: it pushes the arguments,
// loads marker values into the callee-saved registers, calls, and records what the callee left.
// A cdecl callee leaves ESP where it was before the call and restores EBX, ESI, EDI and EBP, the
// x87 control word and MXCSR's control bits, and returns with the direction flag clear. The flag
// is cleared and conform's own control words are loaded again before any compiled code runs, so a
// callee that breaks them cannot derail conform itself.
extern "C" {
// The assembly refers to these globals by their C names with a leading underscore, so a rename has
// to be made in both places, and the widths must match the store instructions.
uint16_t plchook_conform_fpu_before;
uint16_t plchook_conform_fpu_after;
uint32_t plchook_conform_mxcsr_before;
uint32_t plchook_conform_mxcsr_after;
uint32_t plchook_conform_flags_after;
uintptr_t plchook_conform_args_pointer;
uintptr_t plchook_conform_arg_count;
uintptr_t plchook_conform_function;
uintptr_t plchook_conform_esp_before;
// The thunk's own EBP, kept in memory because after the call neither ESP nor EBP can be relied on
// to find the saved registers.
uintptr_t plchook_conform_frame;
// The thunk stores at byte offsets 0, 4, 8, 12 and 16, so this order is fixed; CheckedCall reads
// it by index.
uintptr_t plchook_conform_after[5];  // ESP, EBX, ESI, EDI, EBP
int32_t plchook_conform_thunk();
}

#if defined(__i386__)
// Arguments are pushed from the last index down, which leaves args[0] nearest the return address.
// After the call pushfl comes before cld, so the callee's direction flag is what gets recorded,
// and the matching popl brings ESP back before it is stored. fnclex precedes fldcw because a
// pending x87 exception could trap once a control word that unmasks it is loaded. ESP is rebuilt
// as EBP minus 12, just below the three pushed registers, whatever the callee did to the stack.
// EAX is left alone after the call and so becomes the thunk's return value.
asm(R"(
    .text
    .globl _plchook_conform_thunk
_plchook_conform_thunk:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl _plchook_conform_arg_count, %ecx
    movl _plchook_conform_args_pointer, %edx
1:
    testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp 1b
2:
    movl _plchook_conform_function, %eax
    movl %ebp, _plchook_conform_frame
    movl %esp, _plchook_conform_esp_before
    movl $0x5EB05EB0, %ebx
    movl $0x51E51E51, %esi
    movl $0xED1ED1ED, %edi
    movl $0xEB9EB9EB, %ebp
    cld
    fnstcw _plchook_conform_fpu_before
    stmxcsr _plchook_conform_mxcsr_before
    call *%eax
    pushfl
    cld
    popl _plchook_conform_flags_after
    fnstcw _plchook_conform_fpu_after
    stmxcsr _plchook_conform_mxcsr_after
    fnclex
    fldcw _plchook_conform_fpu_before
    ldmxcsr _plchook_conform_mxcsr_before
    movl %esp, _plchook_conform_after
    movl %ebx, _plchook_conform_after+4
    movl %esi, _plchook_conform_after+8
    movl %edi, _plchook_conform_after+12
    movl %ebp, _plchook_conform_after+16
    movl _plchook_conform_frame, %ebp
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
#else
#error "the convention thunk is written for 32-bit x86"
#endif

namespace plchook::conform {

// With a count of 0 the thunk never reads through `args`, so an empty vector's data pointer is
// fine. The count may exceed what the callee declares: under cdecl the surplus stays on the stack
// until the thunk resets ESP.
CallResult CheckedCall(void* fn, const uintptr_t* args, std::size_t count) {
  plchook_conform_args_pointer = reinterpret_cast<uintptr_t>(args);
  plchook_conform_arg_count = count;
  plchook_conform_function = reinterpret_cast<uintptr_t>(fn);
  CallResult result;
  result.value = plchook_conform_thunk();
  // Unsigned subtraction, read as signed below. A callee that pops two arguments leaves ESP 8
  // higher and gives 8, "pops 8 bytes"; one that leaves a pushed register behind gives 0xFFFFFFFC,
  // which is -4, "4 bytes lower".
  const uintptr_t espDelta = plchook_conform_after[0] - plchook_conform_esp_before;
  if (espDelta != 0) {
    const long bytes = static_cast<long>(static_cast<intptr_t>(espDelta));
    result.fault = bytes > 0 ? "pops " + std::to_string(bytes) +
                                   " bytes of its arguments itself (__stdcall?), the host "
                                   "cleans the stack (cdecl)"
                             : "leaves the stack pointer " + std::to_string(-bytes) +
                                   " bytes lower than it found it";
  }
  // Names and markers run in the order of slots 1 to 4 of the recorded registers, and the values
  // repeat the constants the thunk loads. Changing one side alone would report a fault on every
  // call.
  static const char* const kNames[] = {"EBX", "ESI", "EDI", "EBP"};
  static const uintptr_t kMarkers[] = {0x5EB05EB0u, 0x51E51E51u, 0xED1ED1EDu, 0xEB9EB9EBu};
  for (int r = 0; r < 4; ++r) {
    if (plchook_conform_after[r + 1] != kMarkers[r]) {
      if (!result.fault.empty()) result.fault += "; ";
      result.fault += std::string("does not restore ") + kNames[r];
    }
  }
  const auto add = [&](const std::string& fault) {
    result.fault += (result.fault.empty() ? "" : "; ") + fault;
  };
  if (plchook_conform_fpu_after != plchook_conform_fpu_before) {
    add("leaves another x87 control word (" + Hex16(plchook_conform_fpu_before) + " before, " +
        Hex16(plchook_conform_fpu_after) + " after): the host's floating point traps or rounds " +
        "differently from then on");
  }
  // The low six bits are the exception flags, which any arithmetic may set.
  constexpr uint32_t kMxcsrControl = 0xFFC0;
  // For example 0x1F80 before and 0x1FA0 after differ only in an exception flag: both mask to
  // 0x1F80 and no fault is added. A change to 0x9F80 survives the mask and is reported.
  if ((plchook_conform_mxcsr_after & kMxcsrControl) !=
      (plchook_conform_mxcsr_before & kMxcsrControl)) {
    add("leaves other MXCSR control bits (" + Hex16(plchook_conform_mxcsr_before & kMxcsrControl) +
        " before, " + Hex16(plchook_conform_mxcsr_after & kMxcsrControl) +
        " after: flush-to-zero, rounding or unmasked exceptions)");
  }
  // Bit 10 of EFLAGS, tested in the copy taken before the thunk cleared the flag.
  constexpr uint32_t kDirectionFlag = 0x400;
  if (plchook_conform_flags_after & kDirectionFlag) {
    add("returns with the direction flag set (the caller's string instructions then run "
        "backwards)");
  }
  return result;
}

namespace {

// Borrowed pointers: each WatchedMemory enters itself on construction and leaves on destruction.
// Where regions overlap, the earliest entered one with a text for the access speaks.
std::vector<WatchedMemory*> gWatched;
// The hook being called, null between calls.
const char* volatile gCallingHook = nullptr;
// Both zero make an empty range, so no address matches until Loaded has filled it.
volatile uintptr_t gUnloadedBegin = 0, gUnloadedEnd = 0;
// From the start of the first FreeLibrary: its threads may run on before it returns.
volatile bool gUnloaded = false;

// Replaces the first "%lu" by plain text search, not by printf, so other percent signs in the text
// do no harm. "writes %lu bytes in" with offset 12 becomes "writes 12 bytes in".
std::string Placed(const std::string& text, uintptr_t offset) {
  const std::size_t at = text.find("%lu");
  return at == std::string::npos
             ? text
             : text.substr(0, at) + std::to_string(offset) + text.substr(at + 3);
}

// First in line, before any handler of the system's or the DLL's can swallow the fault.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  // The access kind and the address are the first two parameters of an access violation; other
  // exceptions pass on untouched.
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  // Windows gives 1 for a write, 0 for a read and 8 for an execution fault, so the last is handled
  // with the region's read text.
  const bool write = record->ExceptionInformation[0] == 1;
  const uintptr_t at = record->ExceptionInformation[1];
  // Inside a mapped image an address does not fault: one inside the range faults because the
  // image was gone at that moment, even if the next load has mapped it again since.
  if (gUnloaded && at >= gUnloadedBegin && at < gUnloadedEnd) {
    CrashWithCause(record->ExceptionCode, record->ExceptionAddress,
                   "code of the unloaded DLL ran after FreeLibrary: a thread, timer or hook left "
                   "behind");
  }
  // This test follows the unloaded range's because leftover code can fault when no hook is being
  // called. The name is shared by the whole process: a fault on another thread during a hook call
  // is put down to that hook too.
  const char* hook = gCallingHook;
  if (hook == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  for (const WatchedMemory* region : gWatched) {
    if (at < region->begin || at >= region->end) continue;
    const std::string& text = write ? region->onWrite : region->onRead;
    if (text.empty()) continue;
    CrashWithCause(record->ExceptionCode, record->ExceptionAddress,
                   std::string(hook) + " " + Placed(text, at - region->origin));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// The checks run on one thread, and the handler goes with the process.
bool gHandlerInstalled = false;

void InstallFaultHandler() {
  // The 1 puts the handler at the front of the list. The flag is set only on success, so a failed
  // installation is tried again by the next watch or load.
  if (!gHandlerInstalled) gHandlerInstalled = ::AddVectoredExceptionHandler(1, OnFault) != nullptr;
}

}  // namespace

// Members are initialised in the order the class declares them, so `begin` has to stay declared
// before `end`, which is computed from it. The object's address goes into the watch list, so it
// must stay where it is while it lives.
WatchedMemory::WatchedMemory(const void* first, std::size_t size, const void* from,
                             std::string write, std::string read)
    : begin(reinterpret_cast<uintptr_t>(first)),
      end(begin + size),
      origin(reinterpret_cast<uintptr_t>(from)),
      onWrite(std::move(write)),
      onRead(std::move(read)) {
  InstallFaultHandler();
  gWatched.push_back(this);
}

WatchedMemory::~WatchedMemory() {
  gWatched.erase(std::remove(gWatched.begin(), gWatched.end(), this), gWatched.end());
}

// A module handle is the image's base address, and the headers found there give the mapped size:
// base 0x10000000 with SizeOfImage 0x5000 gives the range up to, not including, 0x10005000. The
// headers have to be read while the DLL is still mapped.
void Loaded(HMODULE module) {
  InstallFaultHandler();
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  gUnloadedBegin = reinterpret_cast<uintptr_t>(base);
  gUnloadedEnd = gUnloadedBegin + nt->OptionalHeader.SizeOfImage;
}

// The flag is never lowered again, so later loads in the same process stay covered; another call
// of Loaded only replaces the range.
void Unloading() { gUnloaded = true; }

void PumpAfterUnload() {
  constexpr DWORD kPumpMs = 500;
  const DWORD start = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps round to zero.
  while (::GetTickCount() - start < kPumpMs) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    // The wait above ends after 20 ms at the latest, or sooner when a message arrives, so progress
    // is reported throughout the pumping.
    Progress();
  }
}

// The load must come first, since GetLastError is read for the member after it; the class declares
// `module_` before `loadError_` for that order to hold.
TestedDll::TestedDll(const std::string& name, bool reportConvention)
    : module_(::LoadLibraryW(plchook_host::Utf8ToWide(name).c_str())),
      loadError_(module_ ? 0 : ::GetLastError()),
      reportConvention_(reportConvention) {}

bool Unavailable(const TestedDll& dll, Report& report) {
  if (!dll.loaded()) {
    if (dll.loadError() == ERROR_DLL_INIT_FAILED) {
      report.Skip("DllMain refused to load (see the load check)");
    } else {
      report.Fail("cannot load the DLL (error " + std::to_string(dll.loadError()) + ")");
    }
    return true;
  }
  return false;
}

void* TestedDll::Find(const HookEntry& hook) const {
  // A DLL that did not load answers like one that exports nothing, so callers need no separate
  // test.
  return module_ ? reinterpret_cast<void*>(::GetProcAddress(module_, hook.exportName)) : nullptr;
}

namespace {

// What every hook can change for the whole process, and what it must leave as it found it. The
// edit phase's own tmp.xml in the current directory is a file, not a change of state.
struct ProcessState {
  static ProcessState Now() {
    ProcessState state;
    state.folder = plchook::CurrentFolder();
    state.errorMode = ::GetErrorMode();
    state.dllFolder = plchook::SizedText(
        [](wchar_t* buffer, DWORD size) { return ::GetDllDirectoryW(size, buffer); });
    // The block is a run of null-terminated entries closed by an empty one, hence the step of
    // length plus one.
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
      for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        state.environment.emplace_back(entry);
      }
      ::FreeEnvironmentStringsW(block);
    }
    return state;
  }

  // What changed from `before`, empty when nothing did.
  std::string ChangedFrom(const ProcessState& before) const {
    std::string changed;
    const auto add = [&](const std::string& what) {
      changed += (changed.empty() ? "" : "; ") + what;
    };
    if (folder != before.folder) {
      add("changes the current directory ('" + plchook_host::WideToUtf8(before.folder) +
          "' before, '" + plchook_host::WideToUtf8(folder) + "' after)");
    }
    if (errorMode != before.errorMode) {
      add("changes the error mode (SetErrorMode: " + Hex16(before.errorMode) + " before, " +
          Hex16(errorMode) + " after)");
    }
    if (dllFolder != before.dllFolder) {
      add("changes the DLL directory (SetDllDirectory: '" +
          plchook_host::WideToUtf8(before.dllFolder) + "' before, '" +
          plchook_host::WideToUtf8(dllFolder) + "' after)");
    }
    std::string variables;
    // The search for '=' starts at the second character because Windows keeps entries such as
    // "=C:=C:\work", whose name itself begins with '='; this one yields "=C:".
    const auto nameOf = [](const std::wstring& entry) {
      return entry.substr(0, entry.find(L'=', 1));
    };
    const auto differ = [&](const std::vector<std::wstring>& mine,
                            const std::vector<std::wstring>& theirs) {
      for (const std::wstring& entry : mine) {
        if (std::find(theirs.begin(), theirs.end(), entry) != theirs.end()) continue;
        const std::string name = plchook_host::WideToUtf8(nameOf(entry));
        // The spaces on both sides make the search match whole names: " PATH " is not found inside
        // " MYPATH ".
        if (variables.find(" " + name + " ") == std::string::npos) variables += " " + name + " ";
      }
    };
    // The first pass finds variables added or changed, the second those removed or changed. PATH=a
    // turned into PATH=b is met in both, and the search in `variables` keeps its name from being
    // listed twice.
    differ(environment, before.environment);
    differ(before.environment, environment);
    if (!variables.empty()) {
      std::string names;
      // Each name has a space of its own on either side. In " A  B " the first round takes A
      // between positions 0 and 2, then continues at 3, the space in front of B.
      for (std::size_t at = 0; at < variables.size();) {
        const std::size_t end = variables.find(' ', at + 1);
        names += (names.empty() ? "" : ", ") + variables.substr(at + 1, end - at - 1);
        at = end + 1;
      }
      add("changes the environment (" + names + ")");
    }
    return changed;
  }

  // Puts back what conform's own work depends on.
  void Restore() const {
    ::SetCurrentDirectoryW(folder.c_str());
    ::SetErrorMode(errorMode);
    ::SetDllDirectoryW(dllFolder.empty() ? nullptr : dllFolder.c_str());
  }

  std::wstring folder;
  UINT errorMode = 0;
  // Empty when no directory is set; Restore then passes null, which brings back the default search
  // order.
  std::wstring dllFolder;
  std::vector<std::wstring> environment;
};

}  // namespace

CallResult TestedDll::Call(const HookEntry& hook, const Args& args, Report& report) {
  void* fn = Find(hook);
  if (fn == nullptr) {
    // Returned before anything is reported: an absent hook never fails the report here, and the
    // caller sees value 0 with this fault.
    CallResult missing;
    missing.fault = "not exported";
    return missing;
  }
  // Taken before the hook's name is set, so that a fault in conform's own bookkeeping is not
  // blamed on the hook.
  const ProcessState before = ProcessState::Now();
  gCallingHook = hook.function;
  CallResult result = CheckedCall(fn, args.data(), args.size());
  gCallingHook = nullptr;
  const std::string changed = ProcessState::Now().ChangedFrom(before);
  if (!changed.empty()) {
    result.fault += (result.fault.empty() ? "" : "; ") + changed;
    // Without this, later work that starts from the current directory, such as Sandbox, would land
    // elsewhere. Environment variables are not put back, so the next snapshot takes the changed
    // ones as its starting point.
    before.Restore();
  }
  Progress();
  // One failure per hook, though a check may call it hundreds of times; a different fault in a
  // later call of the same hook appears only in the returned result.
  if (reportConvention_ && !result.fault.empty()) {
    bool seen = false;
    for (const std::string& name : reportedFaults_) seen = seen || name == hook.function;
    if (!seen) {
      reportedFaults_.push_back(hook.function);
      report.Fail(std::string(hook.function) + " " + result.fault);
    }
  }
  return result;
}

CallResult TestedDll::Call(const char* function, std::initializer_list<uintptr_t> args,
                           Report& report) {
  return Call(HookNamed(function), Args(args), report);
}

namespace {
// Reserved once and never committed; the checks run on one thread.
char* gReserved = nullptr;
}  // namespace

// The remainder keeps the address inside the 1 MiB reservation: index 63 lies 829837 bytes in,
// below 1048576, and index 64 gives the same address as 0. Index 2 gives base + 0x7666.
uintptr_t Untouchable(unsigned index) {
  if (gReserved == nullptr) {
    gReserved = static_cast<char*>(::VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  }
  return reinterpret_cast<uintptr_t>(gReserved) + 0x1000 + (index % 64) * 0x3333;
}

// Four digits are the minimum, not a limit: a wider value is printed whole.
std::string Hex16(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04lX", static_cast<unsigned long>(value));
  return text;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

// `max` counts bytes of the input, not characters shown, so escapes can make the result longer. A
// backslash is escaped as well, which keeps a literal one apart from the start of an escape.
std::string Printable(const std::string& text, std::size_t max) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    // As a signed char, a byte from 0x80 up would be negative and print as eight hex digits
    // instead of two.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  if (text.size() > max) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return shown;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because toupper is undefined for negative values other than EOF.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

Sandbox::Sandbox(const std::string& name) {
  path_ = plchook::WidePathToAnsi(plchook::CurrentFolder()) + "\\" + name;
  // Clears what an earlier run may have left, since creating a folder that exists fails. Two live
  // sandboxes of the same name in one directory would delete each other's content.
  plchook::RemoveTree(path_);
  if (!::CreateDirectoryW(plchook::AnsiPathToWide(path_).c_str(), nullptr)) {
    throw std::runtime_error("cannot create " + plchook_host::AnsiToUtf8(path_));
  }
}

Sandbox::~Sandbox() { plchook::RemoveTree(path_); }

// The result holds addresses inside `s`, so the scratch must outlive the calls made with it, and
// what a hook writes there is seen by the next call using the same one.
Args OrdinaryArgs(const HookEntry& hook, Scratch& s, uintptr_t unread) {
  const std::string name = hook.function;
  if (name == "HDllProjectOpen") return {unread, P(s.project)};
  if (name == "HDllGetECIPath") return {P(s.path)};
  if (name == "HDllPostCompileECI") return {unread, unread, P(s.eciFile)};
  if (name == "HDllCheckPragma") {
    return {unread, unread, unread, P(s.pragma), P(&s.count), P(s.records)};
  }
  if (name == "HDllGetIECAddressOffsetEx") {
    return {unread, unread, 'W', unread, unread, P(s.components), unread, 0, unread, P(&s.offset)};
  }
  // Argument 3 null: nothing is edited, in either phase.
  if (name == "HDllBoxProperties") return {unread, unread, 0, 0, P(&s.size)};
  if (name == "HDllParameterManagerHasOEMInput") return {unread, P(s.listType)};
  if (name == "HDllParameterManagerOEMInput") {
    return {0, unread, unread, unread, P(s.text1), P(s.text2), P(&s.result)};
  }
  // The parentheses matter: they make `arity` copies of `unread`, where braces would make a list
  // of just those two values.
  return Args(hook.arity, unread);
}

}  // namespace plchook::conform
