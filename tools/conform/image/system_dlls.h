// The DLLs a clean Windows ships, as a list written here: what a machine with development tools
// or Wine answers says nothing of what the customer's machine has.
#ifndef PLCHOOK_CONFORM_IMAGE_SYSTEM_DLLS_H
#define PLCHOOK_CONFORM_IMAGE_SYSTEM_DLLS_H

#include <string>

namespace plchook::conform {

// Whether every 32-bit Windows from 7 SP1 on has the DLL `name` (any case, with or without its
// extension): the system's own DLLs and the API sets (api-ms-*, ext-ms-*). Runtimes installed by
// a redistributable (msvcr120.dll, vcruntime140.dll, msvcp140.dll, ...) and other toolchains'
// (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll) are not among them.
bool ShippedWithWindows(const std::string& name);

}  // namespace plchook::conform

#endif
