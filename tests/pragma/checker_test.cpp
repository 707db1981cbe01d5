// The checker table against the portable check, as the native build and the DLL's sources run it.
#include "pragma/checker.h"

int32_t CheckUnderTest(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages) {
  return plchook::pragma::CheckPragma(pragmaText, messageCount, messages);
}

#include "pragma/checker_suite.h"
