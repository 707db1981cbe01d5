#ifndef PLCHOOK_EDITING_PROGRAM_SEARCH_H
#define PLCHOOK_EDITING_PROGRAM_SEARCH_H

#include <cstddef>

namespace plchook::editing {

// Room for a found path (MAX_PATH); a candidate that would be longer is passed over.
constexpr std::size_t kFoundPathSize = 260;

// Looks for the file `name` where the platform looks for programs and libraries, but never in the
// current directory, which for the host is the project's folder and may hold whatever came with
// it: the folder of the process's executable, the system folder, the Windows folder, then each
// absolute entry of PATH (relative ones such as "." name the current directory again). The first
// file found is written to `fullPath` with its folder; false, with `fullPath` empty, when there is
// none.
bool FindOutsideCurrentDirectory(const char* name, char (&fullPath)[kFoundPathSize]) noexcept;

}  // namespace plchook::editing

#endif
