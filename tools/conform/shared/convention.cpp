#include "shared/convention.h"

#include "shared/shown_text.h"

// The thunk, in assembly because a compiler keeps its own registers: it pushes the arguments,
// loads marker values into the callee-saved registers, calls, and records what the callee left.
// A cdecl callee leaves ESP where it was before the call and restores EBX, ESI, EDI and EBP, the
// x87 control word and MXCSR's control bits, and returns with the direction flag clear. The flag
// is cleared and conform's own control words are loaded again before any compiled code runs, so a
// callee that breaks them cannot derail conform itself.
extern "C" {
uint16_t plchook_conform_fpu_before;
uint16_t plchook_conform_fpu_after;
uint32_t plchook_conform_mxcsr_before;
uint32_t plchook_conform_mxcsr_after;
uint32_t plchook_conform_flags_after;
uintptr_t plchook_conform_args_pointer;
uintptr_t plchook_conform_arg_count;
uintptr_t plchook_conform_function;
uintptr_t plchook_conform_esp_before;
uintptr_t plchook_conform_frame;
uintptr_t plchook_conform_after[5];  // ESP, EBX, ESI, EDI, EBP
int32_t plchook_conform_thunk();
}

#if defined(__i386__)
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

CallResult CheckedCall(void* fn, const uintptr_t* args, std::size_t count) {
  plchook_conform_args_pointer = reinterpret_cast<uintptr_t>(args);
  plchook_conform_arg_count = count;
  plchook_conform_function = reinterpret_cast<uintptr_t>(fn);
  CallResult result;
  result.value = plchook_conform_thunk();
  const uintptr_t espDelta = plchook_conform_after[0] - plchook_conform_esp_before;
  if (espDelta != 0) {
    const long bytes = static_cast<long>(static_cast<intptr_t>(espDelta));
    result.fault = bytes > 0 ? "pops " + std::to_string(bytes) +
                                   " bytes of its arguments itself (__stdcall?), the host "
                                   "cleans the stack (cdecl)"
                             : "leaves the stack pointer " + std::to_string(-bytes) +
                                   " bytes lower than it found it";
  }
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
  if ((plchook_conform_mxcsr_after & kMxcsrControl) !=
      (plchook_conform_mxcsr_before & kMxcsrControl)) {
    add("leaves other MXCSR control bits (" + Hex16(plchook_conform_mxcsr_before & kMxcsrControl) +
        " before, " + Hex16(plchook_conform_mxcsr_after & kMxcsrControl) +
        " after: flush-to-zero, rounding or unmasked exceptions)");
  }
  constexpr uint32_t kDirectionFlag = 0x400;
  if (plchook_conform_flags_after & kDirectionFlag) {
    add("returns with the direction flag set (the caller's string instructions then run "
        "backwards)");
  }
  return result;
}

}  // namespace plchook::conform
