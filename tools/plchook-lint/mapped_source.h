#ifndef PLCHOOK_LINT_MAPPED_SOURCE_H
#define PLCHOOK_LINT_MAPPED_SOURCE_H

#include <cstddef>

#include "source_files.h"

namespace plchook::lint {

// Large sources are mapped rather than read: no copy and no fresh pages to fault in. A mapped
// file that another process cuts short would end the lint with SIGBUS where its pages are gone;
// the handler these install puts zero pages there instead, and the mapping's release reports the
// source as cut short, so it is an error of the run and never a crash or a silent pass.

// Once per process, before any source is mapped.
void InstallMappedSourceHandler();

// Maps `size` bytes of `fd` into `content`, which any thread may read; false when the file
// cannot be mapped (or 1024 are mapped already), and then nothing changed.
bool MapSource(int fd, std::size_t size, SourceText& content);

}  // namespace plchook::lint

#endif
