/*
 * Converts between file URIs and '/'-separated paths and joins or splits paths, by string work
 * alone: nothing here looks at the disk.
 */
#include "file_uri.h"

#include <cctype>

namespace plchook::lint_server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i]) return {};
  }
  uri.remove_prefix(kScheme.size());
  // Cut before decoding, so that an escaped %23 or %3F stays part of the path.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // An escape needs two hex digits after the '%'; anything else, such as %zz or a % at the end,
    // is kept as it stands.
    const int high = uri[i] == '%' && i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(uri[i + 2]) : -1;
    if (low >= 0) {
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // An authority names a share; none, the local machine.
  if (!path.empty() && path[0] != '/') return "//" + path;
  if (IsDrive(std::string_view(path).substr(1))) path.erase(0, 1);
  return path;
}

std::string UriOfPath(std::string_view path) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  if (IsDrive(path)) uri += '/';
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
      uri += c;
    } else if (c == '\\') {
      uri += '/';
    } else {
      uri += '%';
      // High four bits first: a space, 0x20, is written %20.
      uri += kDigits[byte >> 4];
      uri += kDigits[byte & 15];
    }
  }
  return uri;
}

std::string ResolvedPath(std::string_view folder, std::string_view path) {
  // A drive counts as absolute even without a slash after it, as in c:a.st.
  if (path.empty() || path[0] == '/' || path[0] == '\\' || IsDrive(path) || folder.empty()) {
    return std::string(path);
  }
  std::string resolved(folder);
  if (resolved.back() != '/') resolved += '/';
  return resolved.append(path);
}

std::string ParentFolder(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  // c:/src/a.st gives c:/src/, and a bare a.st an empty folder.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace plchook::lint_server
