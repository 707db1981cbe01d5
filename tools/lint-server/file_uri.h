#ifndef PLCHOOK_LINT_SERVER_FILE_URI_H
#define PLCHOOK_LINT_SERVER_FILE_URI_H

#include <string>
#include <string_view>

namespace plchook::lint_server {

// The path a `file:` URI names, '/'-separated, its escapes decoded: `file:///c%3A/src/a.st` is
// `c:/src/a.st`, `file://host/share/a.st` `//host/share/a.st`. Empty for any other URI (an
// unsaved document's), which names no file.
std::string PathOfUri(std::string_view uri);
// The `file:` URI of a path, as a client writes one.
std::string UriOfPath(std::string_view path);
// `path` if it is absolute, else below `folder`.
std::string ResolvedPath(std::string_view folder, std::string_view path);
// The folder a path is in, with its last '/'.
std::string ParentFolder(std::string_view path);

}  // namespace plchook::lint_server

#endif
