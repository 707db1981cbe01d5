#include "exclude_patterns.h"

namespace plchook::lint {
namespace {

// The set at glob[at] ('[' ... ']'): whether it takes `c`; `end` is past its ']'. A '[' without
// its ']' is a character as it is.
bool SetTakes(std::string_view glob, std::size_t at, char c, std::size_t& end) {
  std::size_t i = at + 1;
  const bool negated = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
  if (negated) ++i;
  bool taken = false;
  for (bool first = true; i < glob.size() && (first || glob[i] != ']'); first = false) {
    char low = glob[i];
    if (low == '\\' && i + 1 < glob.size()) low = glob[++i];
    char high = low;
    if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
      high = glob[i + 2];
      if (high == '\\' && i + 3 < glob.size()) high = glob[++i + 2];
      i += 2;
    }
    if (c != '/' && low <= c && c <= high) taken = true;
    ++i;
  }
  if (i >= glob.size()) {
    end = at + 1;
    return c == '[';
  }
  end = i + 1;
  return taken != negated;
}

}  // namespace

bool GlobMatches(std::string_view glob, std::string_view text) {
  // `**` as a whole segment: any run of folders, none included.
  if (glob.substr(0, 3) == "**/") {
    for (std::size_t at = 0;; ++at) {
      if (GlobMatches(glob.substr(3), text.substr(at))) return true;
      at = text.find('/', at);
      if (at == std::string_view::npos) return false;
    }
  }
  if (glob == "**") return true;
  std::size_t g = 0, t = 0;
  // The last `*` met, to go back to with one more character taken: linear for one star, and
  // correct for several within a segment.
  std::size_t starGlob = std::string_view::npos, starText = 0;
  while (t < text.size() || g < glob.size()) {
    if (g < glob.size()) {
      const char c = glob[g];
      if (c == '/' && glob.substr(g, 4) == "/**/") {
        if (t < text.size() && text[t] == '/') {
          // a/**/b: a/b, a/x/b, a/x/y/b ...
          for (std::size_t at = t;;) {
            if (GlobMatches(glob.substr(g + 4), text.substr(at + 1))) return true;
            at = text.find('/', at + 1);
            if (at == std::string_view::npos) return false;
          }
        }
      } else if (c == '/' && glob.substr(g) == "/**") {
        return t < text.size() && text[t] == '/';
      } else if (c == '*') {
        starGlob = g++;
        starText = t;
        continue;
      } else if (t < text.size()) {
        std::size_t next = g + 1;
        bool takes = false;
        if (c == '?') {
          takes = text[t] != '/';
        } else if (c == '[') {
          takes = SetTakes(glob, g, text[t], next);
        } else if (c == '\\' && g + 1 < glob.size()) {
          takes = glob[g + 1] == text[t];
          next = g + 2;
        } else {
          takes = c == text[t];
        }
        if (takes) {
          g = next;
          ++t;
          continue;
        }
      }
    }
    // Back to the last star, which takes one more character (never a '/').
    if (starGlob != std::string_view::npos && starText < text.size() && text[starText] != '/') {
      g = starGlob + 1;
      t = ++starText;
      continue;
    }
    return false;
  }
  return true;
}

ExcludePatterns::ExcludePatterns(const std::vector<std::string>& patterns) {
  for (std::string text : patterns) {
    Pattern pattern;
    if (!text.empty() && text[0] == '!') {
      pattern.negated = true;
      text.erase(0, 1);
    }
    if (text.size() > 1 && text.back() == '/') {
      pattern.foldersOnly = true;
      text.pop_back();
    }
    pattern.anchored = text.find('/') != std::string::npos;
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
    if (text.empty()) continue;
    pattern.glob = std::move(text);
    patterns_.push_back(std::move(pattern));
  }
}

bool ExcludePatterns::Excludes(std::string_view path, bool folder) const {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  bool excluded = false;
  for (const Pattern& pattern : patterns_) {
    if (pattern.foldersOnly && !folder) continue;
    if (GlobMatches(pattern.glob, pattern.anchored ? path : name)) excluded = !pattern.negated;
  }
  return excluded;
}

}  // namespace plchook::lint
