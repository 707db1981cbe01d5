#ifndef PLCHOOK_HOOKS_MODULE_STATE_H
#define PLCHOOK_HOOKS_MODULE_STATE_H

#include "plchook.h"

namespace plchook::state {

// Zero at load; nothing else initialises them, nothing releases them at unload. Hooks run one at a
// time on the host's thread, so there is no locking.

// The last project path HDllProjectOpen accepted; empty before the first.
extern char projectPath[PLCHOOK_PATH_SIZE];
// Set when HDllProjectOpen was given a path that does not fit: then there is no project to search
// beside, which must not be mistaken for "never opened" (that searches the current directory).
extern bool projectPathRejected;
// The text pointer of the last box-properties edit phase; compared, never read through.
extern const char* pBoxText;
// The OEM dialog's result string (a BSTR), owned here until the next OEM input call.
extern wchar_t* dialogResult;

}  // namespace plchook::state

#endif
