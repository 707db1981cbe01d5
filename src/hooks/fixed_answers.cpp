#include "plchook.h"

// Hook points the library takes no part in, made from the hook list. The host may pass anything;
// nothing is read.

#define PLCHOOK_DEFINE_FIXED_HOOK(function, exportName, answer, parameters) \
  int32_t PLCHOOK_CALL function parameters { return answer; }

extern "C" {
PLCHOOK_FIXED_HOOKS(PLCHOOK_DEFINE_FIXED_HOOK)
}  // extern "C"
