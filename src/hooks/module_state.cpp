/*
 * Gives the hooks' shared state its single definition and starting values.
 */
#include "module_state.h"

namespace plchook::state {

char projectPath[PLCHOOK_PATH_SIZE] = {};
bool projectPathRejected = false;
const char* pBoxText = nullptr;
wchar_t* dialogResult = nullptr;

}  // namespace plchook::state
