#ifndef PLCHOOK_PROJECTFILES_PROJECT_FILES_H
#define PLCHOOK_PROJECTFILES_PROJECT_FILES_H

#include <cstdint>

namespace plchook::projectfiles {

// Results of the three hooks.
enum OpenProjectResult : int32_t { kProjectOpened = 1 };
enum EciPathResult : int32_t { kNoEciPath = 0, kEciPathFound = 1 };
enum CleanUpResult : int32_t { kCleanUpDone = 0 };

// Remembers `path` as the open project. A null path, or one that does not fit the 256-byte
// project path, leaves no usable project rather than a cut-off one.
void OpenProject(const char* path) noexcept;

// Writes the path of the first ECI file beside the open project into `buffer` (256 bytes).
// Returns false with an empty buffer when there is none.
bool FindEciPath(char* buffer) noexcept;

// Deletes the ECI files beside `path` whose names do not begin with its stem.
void RemoveStaleEciFiles(const char* path) noexcept;

}  // namespace plchook::projectfiles

#endif
