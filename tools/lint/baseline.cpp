#include "baseline.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "json_emitter.h"
#include "message_line.h"
#include "report_escapes.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// One FNV-1a step: xor first, then multiply, modulo 2^64. Without the cast a byte of 0x80 or more
// would be sign-extended where char is signed, and the same text would hash differently from
// platform to platform. Neither operation carries anything downwards, so the low 32 bits of the
// result depend only on the low 32 bits of `hash`; the lookup of version-1 entries by their low
// half rests on that.
std::uint64_t Mixed(std::uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
}

// Just enough JSON for a baseline: objects, arrays, strings, numbers and the three words.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // Keeps the first error only, so callers can fail again on the way out without hiding the cause.
  // It returns false for use in a return statement, and the byte it reports counts from 1.
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why) + " at byte " + std::to_string(p_ + 1);
    return false;
  }
  const std::string& Error() const { return error_; }

  void Blanks() {
    while (p_ < s_.size() &&
           (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) {
      ++p_;
    }
  }
  // Steps over blanks even when the byte is not there, and records no error then: this is the test
  // for optional parts, Expect the one for required parts.
  bool Take(char c) {
    Blanks();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool Expect(char c) { return Take(c) || Fail(std::string("'") + c + "' expected"); }
  bool AtEnd() {
    Blanks();
    return p_ == s_.size();
  }
  // Leaves p_ on the byte it returns, which lets Skip step over a bracket with a bare ++p_. At the
  // end of the text it gives a NUL.
  char Peek() {
    Blanks();
    return p_ < s_.size() ? s_[p_] : '\0';
  }

  bool String(std::string& out) {
    if (!Expect('"')) return false;
    out.clear();
    while (p_ < s_.size() && s_[p_] != '"') {
      // A run of plain bytes goes at once: a baseline is mostly that.
      std::size_t plain = p_;
      while (plain < s_.size() && s_[plain] != '"' && s_[plain] != '\\' &&
             static_cast<unsigned char>(s_[plain]) >= 0x20) {
        ++plain;
      }
      out.append(s_, p_, plain - p_);
      p_ = plain;
      if (p_ == s_.size() || s_[p_] == '"') break;
      const char c = s_[p_++];
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported below as a string not closed.
      if (p_ == s_.size()) break;
      const char e = s_[p_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned value = 0;
          if (!Hex4(value)) return false;
          // Characters above U+FFFF come as two escapes, a high and a low surrogate. D83D then
          // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Either half without its partner
          // is refused, since it stands for no character.
          if (value >= 0xD800 && value < 0xDC00 && s_.substr(p_, 2) == "\\u") {
            p_ += 2;
            unsigned low = 0;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone surrogate");
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
          } else if (value >= 0xD800 && value <= 0xDFFF) {
            return Fail("a lone surrogate");
          }
          AppendUtf8(out, static_cast<char32_t>(value));
          break;
        }
        default:
          return Fail("an unknown escape");
      }
    }
    if (p_ == s_.size()) return Fail("a string not closed");
    ++p_;
    return true;
  }

  bool Number(long& value) {
    Blanks();
    const std::size_t start = p_;
    if (p_ < s_.size() && s_[p_] == '-') ++p_;
    while (p_ < s_.size() && ((s_[p_] >= '0' && s_[p_] <= '9') || s_[p_] == '.' || s_[p_] == 'e' ||
                              s_[p_] == 'E' || s_[p_] == '+')) {
      ++p_;
    }
    // Skip ends here for whatever is no string, container or known word, hence a message about a
    // value and not about a number.
    if (p_ == start) return Fail("a value expected");
    const std::string digits(s_.substr(start, p_ - start));
    // Only a small integer can be a version; anything else reads as none.
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    // Under ten characters the value fits a 32-bit long, so std::stol cannot throw. "2" gives 2,
    // while "2.0", "2e0" and "-" give -1 without an error: a skipped member may hold such a
    // number, and ReadBaseline refuses -1 as a version.
    const bool integer = digits.size() > first && digits.size() < 10 &&
                         digits.find_first_not_of("0123456789", first) == std::string::npos;
    value = integer ? std::stol(digits) : -1;
    return true;
  }

  // Any value, read and dropped.
  bool Skip(int depth = 0) {
    // Bounds the recursion, so that a text of nothing but opening brackets ends in an error and
    // not in an exhausted stack.
    if (depth > 64) return Fail("nested too deeply");
    const char c = Peek();
    std::string text;
    long number = 0;
    if (c == '"') return String(text);
    if (c == '{' || c == '[') {
      ++p_;
      const char close = c == '{' ? '}' : ']';
      if (Take(close)) return true;
      // The empty container is dealt with above, so a value (or a key and its value) must follow
      // here and after each comma; a trailing comma is therefore an error.
      do {
        if (c == '{' && !(String(text) && Expect(':'))) return false;
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Expect(close);
    }
    // Only the word's own bytes are compared. In "truex" the x is left over, and the caller fails
    // on it when it looks for a comma or a closing bracket.
    for (const std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(p_, word.size()) == word) {
        p_ += word.size();
        return true;
      }
    }
    return Number(number);
  }

 private:
  // `value` must come in as 0, since each digit is shifted in behind the others: "00e9" gives 14 *
  // 16 + 9 = 233. The length is tested once, before the loop, which then reads its four bytes
  // unchecked.
  bool Hex4(unsigned& value) {
    if (p_ + 4 > s_.size()) return Fail("a short \\u escape");
    for (int i = 0; i < 4; ++i) {
      const char h = s_[p_++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail("a bad \\u escape");
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  // A view: the text must outlive the reader. p_ never passes its size, which the substr calls
  // need in order not to throw.
  std::string_view s_;
  std::size_t p_ = 0;
  std::string error_;
};

// The same spelling ParseBaselineFingerprint takes; upper-case digits are refused by both.
bool IsFingerprint(const std::string& text) {
  return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Members may come in any order and unknown ones are passed over; of a repeated one the last
// counts. The three flags tell a member that is missing from one that is there but empty.
bool ReadEntry(Reader& in, BaselineEntry& entry) {
  if (!in.Expect('{')) return false;
  bool file = false, rule = false, fingerprint = false;
  if (!in.Take('}')) {
    do {
      std::string key;
      if (!in.String(key) || !in.Expect(':')) return false;
      if (key == "file") {
        file = in.String(entry.file);
      } else if (key == "rule") {
        rule = in.String(entry.rule);
      } else if (key == "fingerprint") {
        fingerprint = in.String(entry.fingerprint);
        if (fingerprint && !IsFingerprint(entry.fingerprint)) {
          return in.Fail("a fingerprint is 16 hex digits, not '" + ShownValue(entry.fingerprint) +
                         "'");
        }
      } else if (!in.Skip()) {
        return false;
      }
      // A String that failed above only left its flag false; the recorded error is what stops the
      // loop.
      if (!in.Error().empty()) return false;
    } while (in.Take(','));
    if (!in.Expect('}')) return false;
  }
  if (!file || !rule || !fingerprint) {
    return in.Fail("a finding without its \"file\", \"rule\" or \"fingerprint\"");
  }
  return true;
}

}  // namespace

// Orders by file, then rule, then fingerprint, which is the order of the lines in a written
// baseline.
bool BaselineEntry::operator<(const BaselineEntry& other) const {
  return std::tie(file, rule, fingerprint) < std::tie(other.file, other.rule, other.fingerprint);
}

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A byte of a word (of a key, a number, a name; every byte of another code page's character): the
// whitespace between two of them stands for one space, since without it they would be one word.
bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
         u == '_';
}

}  // namespace

// Outside quotes "a  b" and "a\nb" both hash as "a b", and "x = 1" as "x=1". Blanks are only
// remembered, and whether they count is decided at the next byte, so those at the start or the end
// of the text add nothing. Any change to these rules changes the fingerprints, and baselines
// already written would no longer be met.
std::uint64_t PragmaTextHash(std::string_view text) {
  std::uint64_t hash = kFnvBasis;
  char quote = 0;  // the quote a value is open with; a line end closes it as it closes strings
  bool escaped = false, blank = false;
  char last = 0;  // the last byte counted
  for (const char c : text) {
    // Within quotes each byte counts, blanks too. A '$' escapes the byte after it, so the quote in
    // $' does not close the value.
    if (quote != 0 && c != '\n' && c != '\r') {
      hash = Mixed(hash, c);
      if (escaped) {
        escaped = false;
      } else if (c == '$') {
        escaped = true;
      } else if (c == quote) {
        quote = 0;
        last = c;
      }
      continue;
    }
    quote = 0;
    escaped = false;
    if (IsSpace(c)) {
      blank = true;
      continue;
    }
    if (blank && IsWordByte(last) && IsWordByte(c)) hash = Mixed(hash, ' ');
    blank = false;
    hash = Mixed(hash, c);
    last = c;
    if (c == '\'' || c == '"') quote = c;
  }
  return hash;
}

std::uint64_t PragmaTextHashVersion1(std::string_view text) {
  std::uint64_t hash = kFnvBasis;
  for (const char c : text) {
    if (c != '\r') hash = Mixed(hash, c);
  }
  return hash;
}

// The multiplier is odd, so the step can be undone: two occurrences of one text never get the same
// fingerprint.
std::uint64_t PragmaFingerprint(std::uint64_t textHash, std::uint32_t occurrence) {
  return (textHash ^ occurrence) * kFnvPrime;
}

std::uint64_t BaselineFingerprintValue(std::uint64_t pragma, std::string_view rule) {
  std::uint64_t hash = pragma;
  for (const char c : rule) hash = Mixed(hash, c);
  return hash;
}

// Sixteen digits of four bits fill the 64 exactly, so the shift loses nothing. After a false
// return `value` is not to be used: it may hold the digits read before the bad one.
bool ParseBaselineFingerprint(std::string_view digits, std::uint64_t& value) {
  if (digits.size() != 16) return false;
  value = 0;
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

std::string BaselineFingerprint(std::uint64_t pragma, std::string_view rule) {
  std::uint64_t hash = BaselineFingerprintValue(pragma, rule);
  std::string digits(16, '0');
  // Fills from the last digit backwards, lowest four bits first; leading zeros stay, since the
  // readers insist on 16 digits.
  for (std::size_t i = 16; i-- > 0; hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xF];
  return digits;
}

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A path's root and the segments after it, the root as a place writes it.
struct SplitPath {
  std::string root;  // "/", "C:/", "//" or, for a relative path, empty
  std::vector<std::string_view> segments;
};

// The segments are views into `path`, whose bytes must outlive the result. "/a/./b/../c" gives the
// root "/" with a and c; the relative "a/../../b" keeps what it cannot take back and gives ".."
// and b.
SplitPath Split(std::string_view path) {
  SplitPath split;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    split.root = "//";
  } else if (drive) {
    // Drive letters are one whatever their case.
    split.root = {static_cast<char>(path[0] & ~0x20), ':', '/'};
    path.remove_prefix(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    split.root = "/";
  }
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view segment = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!split.segments.empty() && split.segments.back() != "..") {
        split.segments.pop_back();
        continue;
      }
      if (!split.root.empty()) continue;  // above the root is the root
    }
    split.segments.push_back(segment);
  }
  return split;
}

// A root that is not empty ends in '/', so separators go only between segments.
std::string Joined(const std::string& root, const std::vector<std::string_view>& segments,
                   std::size_t from = 0) {
  std::string out = root;
  for (std::size_t i = from; i < segments.size(); ++i) {
    if (i > from) out += '/';
    out += segments[i];
  }
  return out;
}

int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                : -1;
}

}  // namespace

std::string BaselinePlace(std::string_view absolutePath) {
  // Must stay a named variable, since the segments of `split` point into it.
  const std::string escaped = DisplayName(absolutePath);
  const SplitPath split = Split(escaped);
  return Joined(split.root, split.segments);
}

std::string JoinedPlace(std::string_view folder, std::string_view relative) {
  // Three characters are enough to show any root, so the whole name is split only once that is
  // known.
  if (!Split(relative.substr(0, 3)).root.empty()) {
    const SplitPath split = Split(relative);
    return Joined(split.root, split.segments);
  }
  std::string whole(folder);
  // Without the separator the folder's last segment and the name's first would become one. An
  // empty folder gets none, as that would turn a relative name into a rooted one.
  if (!whole.empty() && !IsSeparator(whole.back())) whole += '/';
  whole += relative;
  const SplitPath split = Split(whole);
  return Joined(split.root, split.segments);
}

// From "/a/b" to "/a/c/d" one segment is shared, which gives "../" and then "c/d". From "/a/b" to
// "/a" only "../" is left, and its slash is dropped at the end. Segments are compared byte for
// byte, case included.
std::string RelativePlace(std::string_view folder, std::string_view place) {
  const SplitPath from = Split(folder), to = Split(place);
  if (from.root != to.root) return std::string(place);
  std::size_t shared = 0;
  while (shared < from.segments.size() && shared < to.segments.size() &&
         from.segments[shared] == to.segments[shared]) {
    ++shared;
  }
  std::string out;
  for (std::size_t i = shared; i < from.segments.size(); ++i) out += "../";
  out += Joined({}, to.segments, shared);
  if (out.empty()) return ".";
  if (out.back() == '/') out.pop_back();
  return out;
}

// The folder of a root is that root, which is how ReadConfiguration knows its climb is over.
std::string FolderOfPlace(std::string_view place) {
  SplitPath split = Split(place);
  if (!split.segments.empty()) split.segments.pop_back();
  return Joined(split.root, split.segments);
}

// A folder is not inside itself, and "/a/bc" is not inside "/a/b", since whole segments are
// compared. The size test must come before std::equal, which would otherwise read past the shorter
// list.
bool IsInsidePlace(std::string_view folder, std::string_view place) {
  const SplitPath outer = Split(folder), inner = Split(place);
  return outer.root == inner.root && inner.segments.size() > outer.segments.size() &&
         std::equal(outer.segments.begin(), outer.segments.end(), inner.segments.begin());
}

// "a%20b" becomes "a b". A '%' without two hex digits after it is copied as it is.
std::string PathOfPlace(std::string_view place) {
  std::string out;
  for (std::size_t i = 0; i < place.size(); ++i) {
    if (place[i] == '%' && i + 2 < place.size() && HexDigit(place[i + 1]) >= 0 &&
        HexDigit(place[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(place[i + 1]) * 16 + HexDigit(place[i + 2]));
      i += 2;
    } else {
      out += place[i];
    }
  }
  return out;
}

// Takes the entries by value because it sorts them. Equal entries are all written: each can be met
// by one finding only, so two alike stand for two findings.
std::string WriteBaseline(std::vector<BaselineEntry> entries) {
  std::sort(entries.begin(), entries.end());
  std::string out =
      "{\n  \"version\": " + std::to_string(kBaselineVersion) + ",\n  \"findings\": [";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += i == 0 ? "\n    {\"file\": " : ",\n    {\"file\": ";
    AppendJsonString(out, entries[i].file);
    out += ", \"rule\": ";
    AppendJsonString(out, entries[i].rule);
    out += ", \"fingerprint\": \"" + entries[i].fingerprint + "\"}";
  }
  out += entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

// On failure `entries` may hold those read so far, so a caller uses them only when the returned
// string is empty. The two members may come in either order.
std::string ReadBaseline(std::string_view text, std::vector<BaselineEntry>& entries,
                         long& version) {
  Reader in(text);
  entries.clear();
  version = 0;
  bool versioned = false, findings = false;
  if (in.Peek() != '{') return "not a JSON object";
  in.Expect('{');
  if (!in.Take('}')) {
    do {
      std::string key;
      if (!in.String(key) || !in.Expect(':')) return in.Error();
      if (key == "version") {
        if (!in.Number(version)) return in.Error();
        // A version that is no small integer was read as -1 and is refused here too.
        if (version != kBaselineVersion && version != 1) {
          return "version " + std::to_string(kBaselineVersion) +
                 " or 1 expected (this lint reads no other)";
        }
        versioned = true;
      } else if (key == "findings") {
        if (!in.Expect('[')) return in.Error();
        if (!in.Take(']')) {
          do {
            BaselineEntry entry;
            if (!ReadEntry(in, entry)) return in.Error();
            entries.push_back(std::move(entry));
          } while (in.Take(','));
          if (!in.Expect(']')) return in.Error();
        }
        findings = true;
      } else if (!in.Skip()) {
        return in.Error();
      }
    } while (in.Take(','));
    if (!in.Expect('}')) return in.Error();
  }
  // Blanks after the closing brace are allowed, anything else is not.
  if (!in.AtEnd()) return "more after the object";
  if (!versioned) return "no \"version\"";
  if (!findings) return "no \"findings\"";
  return {};
}

}  // namespace plchook::lint
