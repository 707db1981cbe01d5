#ifndef PLCHOOK_LINT_REPORTS_WRITTEN_ONCE_H
#define PLCHOOK_LINT_REPORTS_WRITTEN_ONCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lint.h"

namespace plchook::lint {

// What a report writes of each message and code, made once a rule: the findings of one rule
// mostly say one text (their rule's own) with one code. Get returns `convert(message, code)`,
// made again only when the rule's last message or code differs.
class MessageCache {
 public:
  template <class Convert>
  const std::string& Get(std::size_t rule, std::int32_t code, std::string_view message,
                         Convert convert) {
    if (rule >= entries_.size()) entries_.resize(rule + 1);
    Entry& entry = entries_[rule];
    if (!entry.valid || entry.code != code || entry.source != message) {
      entry.source.assign(message);
      entry.code = code;
      entry.converted = convert(message, code);
      entry.valid = true;
    }
    return entry.converted;
  }

 private:
  struct Entry {
    bool valid = false;
    std::int32_t code = 0;
    std::string source, converted;
  };
  std::vector<Entry> entries_;
};

// One written form of each file's name (`make(name)`), made when its first finding is written:
// a part's findings of one file come together.
template <class Make>
class NameCache {
 public:
  explicit NameCache(Make make) : make_(make) {}
  const std::string& Get(const LintResult& part, const Finding& f) {
    if (part_ != &part || file_ != f.file) {
      part_ = &part;
      file_ = f.file;
      written_ = make_(part.File(f));
    }
    return written_;
  }
  // Before a part that may lie where the last one lay.
  void Reset() { part_ = nullptr; }

 private:
  Make make_;
  const LintResult* part_ = nullptr;
  std::uint32_t file_ = 0;
  std::string written_;
};

using NameWriter = std::string (*)(std::string_view);

}  // namespace plchook::lint

#endif
