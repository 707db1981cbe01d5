#ifndef PLCHOOK_LINT_JSON_EMITTER_H
#define PLCHOOK_LINT_JSON_EMITTER_H

#include <charconv>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plchook::lint {

// `utf8` as a JSON string literal (quotes included): `"`, `\` and control characters escaped,
// malformed UTF-8 as U+FFFD, every other character as it is.
std::string JsonString(std::string_view utf8);
void AppendJsonString(std::string& out, std::string_view utf8);

// JSON written as it goes from typed values, into `out`: members in the order given, each
// container laid out on one line (`{"a": 1, "b": [2, 3]}`) or a member a line, indented two
// spaces for each such container open around it. Keys are the writer's own words and are not
// escaped; pass null for an array's element and for the outermost value.
class JsonEmitter {
 public:
  enum class Layout : unsigned char { kOneLine, kLineEach };

  explicit JsonEmitter(std::string& out) : out_(out) { open_.reserve(16); }
  JsonEmitter(const JsonEmitter&) = delete;
  JsonEmitter& operator=(const JsonEmitter&) = delete;

  JsonEmitter& Object(const char* key, Layout layout = Layout::kLineEach) {
    return Open(key, '{', layout);
  }
  JsonEmitter& Array(const char* key, Layout layout = Layout::kLineEach) {
    return Open(key, '[', layout);
  }
  // Closes the innermost container open.
  JsonEmitter& Close();

  JsonEmitter& String(const char* key, std::string_view utf8) {
    Key(key);
    AppendJsonString(out_, utf8);
    return *this;
  }
  template <class Integer>
  JsonEmitter& Number(const char* key, Integer value) {
    static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
    Key(key);
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out_.append(digits, written.ptr);
    return *this;
  }
  JsonEmitter& Bool(const char* key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    return *this;
  }
  // A value already written as JSON (a string made once and written many times).
  JsonEmitter& Written(const char* key, std::string_view json) {
    Key(key);
    out_ += json;
    return *this;
  }
  // The line end after the outermost value.
  void EndDocument() { out_ += '\n'; }

 private:
  struct Container {
    char close;
    Layout layout;
    bool empty;
  };
  JsonEmitter& Open(const char* key, char bracket, Layout layout);
  void Key(const char* key);
  void NewLine();

  std::string& out_;
  std::vector<Container> open_;
  std::size_t indent_ = 0;  // spaces: two for each container open a member a line
};

}  // namespace plchook::lint

#endif
