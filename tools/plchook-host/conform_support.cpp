/*
 * Calls a DLL's exported hooks in a way that exposes calling convention faults, and gives the
 * checks memory, addresses and folders to test with. TestedDll::Call looks up the export and hands
 * it to CheckedCall, which puts the function and its arguments into globals and enters the
 * assembly thunk. The thunk leaves the registers it found in further globals, and CheckedCall
 * turns differences into fault text. Those globals hold one call at a time, so checked calls must
 * not nest or run on two threads.
 */
#include "conform_support.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace plchook_host::conform {

// One row for each hook in PLCHOOK_HOOKS. The arity is taken from the declared function type at
// compile time, so it follows a changed declaration by itself; the stringized name is what
// HookNamed compares.
const HookEntry kHookEntries[] = {
#define PLCHOOK_CONFORM_ENTRY(function, exportName, fixedAnswer) \
  {#function, exportName, fixedAnswer, ArityOf<decltype(::function)>::value},
    PLCHOOK_HOOKS(PLCHOOK_CONFORM_ENTRY)
#undef PLCHOOK_CONFORM_ENTRY
};
const std::size_t kHookEntryCount = sizeof kHookEntries / sizeof kHookEntries[0];

// The reference points into the static table and stays valid for the whole process. An unknown
// name is a mistake in the calling check, hence logic_error.
const HookEntry& HookNamed(const char* function) {
  for (const HookEntry& hook : kHookEntries) {
    if (std::strcmp(hook.function, function) == 0) return hook;
  }
  throw std::logic_error(std::string("no hook ") + function);
}

}  // namespace plchook_host::conform

// The thunk, in assembly because a compiler keeps its own registers: it pushes the arguments,
// loads marker values into the callee-saved registers, calls, and records what the callee left.
// A cdecl callee leaves ESP where it was before the call and restores EBX, ESI, EDI and EBP.
extern "C" {
uintptr_t plchook_conform_args_pointer;
uintptr_t plchook_conform_arg_count;
uintptr_t plchook_conform_function;
uintptr_t plchook_conform_esp_before;
// Kept in memory because the call is made with a marker in EBP, and afterwards neither EBP nor ESP
// can be relied on to find the thunk's frame.
uintptr_t plchook_conform_frame;
// The thunk stores by byte offset (+4 is EBX, +16 is EBP), so this order, the offsets and kNames
// must change together.
uintptr_t plchook_conform_after[5];  // ESP, EBX, ESI, EDI, EBP
int32_t plchook_conform_thunk();
}

#if defined(__i386__)
// ECX counts down, so of three arguments slot 2 is pushed first and slot 0 ends on top, as cdecl
// expects. After the call ESP is rebuilt from the saved frame: 12 bytes below it lie the three
// saved registers. That discards the arguments and also repairs the stack when the callee popped
// them itself. Nothing after the call writes EAX, so the hook's answer passes through as the
// thunk's own.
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
    call *%eax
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

namespace plchook_host::conform {

CallResult CheckedCall(void* fn, const uintptr_t* args, std::size_t count) {
  plchook_conform_args_pointer = reinterpret_cast<uintptr_t>(args);
  plchook_conform_arg_count = count;
  plchook_conform_function = reinterpret_cast<uintptr_t>(fn);
  CallResult result;
  result.value = plchook_conform_thunk();
  // The earlier value was taken after the arguments were pushed, so a cdecl callee gives 0, while
  // one that pops three arguments itself gives 12.
  const uintptr_t espDelta = plchook_conform_after[0] - plchook_conform_esp_before;
  if (espDelta != 0) {
    // The unsigned difference is read as signed: 0xFFFFFFFC becomes -4, a stack pointer left 4
    // bytes lower.
    const long bytes = static_cast<long>(static_cast<intptr_t>(espDelta));
    result.fault = bytes > 0 ? "pops " + std::to_string(bytes) +
                                   " bytes of its arguments itself (__stdcall?), the host "
                                   "cleans the stack (cdecl)"
                             : "leaves the stack pointer " + std::to_string(-bytes) +
                                   " bytes lower than it found it";
  }
  static const char* const kNames[] = {"EBX", "ESI", "EDI", "EBP"};
  // These must equal the constants the thunk loads, in the order of kNames.
  static const uintptr_t kMarkers[] = {0x5EB05EB0u, 0x51E51E51u, 0xED1ED1EDu, 0xEB9EB9EBu};
  for (int r = 0; r < 4; ++r) {
    if (plchook_conform_after[r + 1] != kMarkers[r]) {
      if (!result.fault.empty()) result.fault += "; ";
      result.fault += std::string("does not restore ") + kNames[r];
    }
  }
  return result;
}

TestedDll::TestedDll(const std::string& name, bool reportConvention)
    : module_(::LoadLibraryA(name.c_str())), reportConvention_(reportConvention) {}

void* TestedDll::Find(const HookEntry& hook) const {
  return module_ ? reinterpret_cast<void*>(::GetProcAddress(module_.get(), hook.exportName))
                 : nullptr;
}

// A hook that cannot be found, also because the DLL did not load, yields the fault "not exported"
// without failing the report; the caller has to look at the result. The number of arguments is not
// compared with the hook's arity.
CallResult TestedDll::Call(const HookEntry& hook, const std::vector<uintptr_t>& args,
                           Report& report) {
  void* fn = Find(hook);
  if (fn == nullptr) {
    CallResult missing;
    missing.fault = "not exported";
    return missing;
  }
  CallResult result = CheckedCall(fn, args.data(), args.size());
  Progress();
  if (reportConvention_ && !result.fault.empty()) {
    // Silences repeats in the report alone: the returned result carries the fault on every call.
    // The list belongs to this object, so another TestedDll reports afresh.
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
  return Call(HookNamed(function), std::vector<uintptr_t>(args), report);
}

namespace {
std::size_t PageSize() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}
}  // namespace

GuardedBlock::GuardedBlock(std::size_t capacity) : capacity_(capacity) {
  const std::size_t page = PageSize();
  // Rounds up to whole pages, since protection works by page: with 4096-byte pages, a capacity of
  // 5000 gets 8192 data bytes and the guard page after them.
  dataBytes_ = (capacity + page - 1) / page * page;
  // Capacity 0 still gets one data page, so SetReadOnly has a range to change.
  if (dataBytes_ == 0) dataBytes_ = page;
  base_ = static_cast<char*>(
      ::VirtualAlloc(nullptr, dataBytes_ + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old = 0;
  if (base_ == nullptr || !::VirtualProtect(base_ + dataBytes_, page, PAGE_NOACCESS, &old)) {
    throw std::runtime_error("cannot set up a guard page");
  }
  end_ = base_ + dataBytes_;
}

GuardedBlock::~GuardedBlock() { ::VirtualFree(base_, 0, MEM_RELEASE); }

// Covers the data pages and leaves the guard page alone, so running past the end faults in either
// state.
void GuardedBlock::SetReadOnly(bool readOnly) {
  DWORD old = 0;
  ::VirtualProtect(base_, dataBytes_, readOnly ? PAGE_READONLY : PAGE_READWRITE, &old);
}

namespace {
// Reserved once and never committed; the checks run on one thread.
char* gReserved = nullptr;
}  // namespace

uintptr_t Untouchable(unsigned index) {
  if (gReserved == nullptr) {
    gReserved = static_cast<char*>(::VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  }
  // Index 0 gives offset 0x1000 and index 1 gives 0x4333; from 64 on the addresses repeat. The
  // highest offset, 829837, stays well inside the reserved 1 MiB.
  return reinterpret_cast<uintptr_t>(gReserved) + 0x1000 + (index % 64) * 0x3333;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string Printable(const std::string& text, std::size_t max) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too, as \x5C, so a literal one in the text cannot be mistaken for
    // the start of an escape.
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  // The limit counts bytes of the input, not characters shown, so escapes can make the result
  // longer than max.
  if (text.size() > max) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return shown;
}

Sandbox::Sandbox(const std::string& name) {
  char here[MAX_PATH];
  const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, here);
  path_ = std::string(here, n < MAX_PATH ? n : 0) + "\\" + name;
  // Clears what an earlier run may have left, because CreateDirectoryA fails on a folder that
  // already exists.
  RemoveTree(path_);
  if (!::CreateDirectoryA(path_.c_str(), nullptr)) {
    throw std::runtime_error("cannot create " + path_);
  }
}

Sandbox::~Sandbox() { RemoveTree(path_); }

}  // namespace plchook_host::conform
