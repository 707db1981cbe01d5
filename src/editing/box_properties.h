#ifndef PLCHOOK_EDITING_BOX_PROPERTIES_H
#define PLCHOOK_EDITING_BOX_PROPERTIES_H

#include <cstdint>

namespace plchook::editing {

// Results of both phases.
enum BoxResult : int32_t { kBoxNothingDone = 0, kBoxDone = 1, kBoxFailed = 2 };

// Writes `text` to "tmp.xml" in the current directory, runs "notepad.exe tmp.xml" and returns
// once the editor has ended, dispatching the calling thread's messages meanwhile. On success
// `*size` is the edited file's length plus 1.
int32_t EditBoxText(const char* text, int32_t* size) noexcept;

// Copies the edited "tmp.xml" into `buffer[0..size)`, cut to size - 1 bytes and NUL-terminated,
// provided `text` is the pointer the last edit phase was given.
int32_t FetchBoxText(const char* text, char* buffer, int32_t size) noexcept;

}  // namespace plchook::editing

#endif
