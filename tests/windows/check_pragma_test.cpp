// The checker table against HDllCheckPragma as the host calls it: by exported name, cdecl, junk in
// the positions it does not read and more arguments than it reads.
#include <cstdint>

#include "plchook.h"
#include "support/hook_library.h"

int32_t CheckUnderTest(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages) {
  return plchook_test::CallHook("HDllCheckPragma", 0xDEAD, "junk", -1, pragmaText, messageCount,
                                messages, 0xBEEF, 0xFEED);
}

#include "pragma/checker_suite.h"
