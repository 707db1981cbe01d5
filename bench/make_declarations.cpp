// Writes IEC declarations with generated pragmas, the same for the same seed on every machine:
//   make_declarations SEED COUNT CODEPAGE > FILE
// The pragmas mix the checker's keys in any case with good and malformed values, SelectText lists,
// comments and strings beside them, and bytes above 127 as they occur in CODEPAGE (1252 or 932:
// whole double-byte characters, letters among them, and stray lead bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A small generator of our own, so that every platform makes the same text from a seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 11);
  }
  std::size_t Below(std::size_t n) { return Next() % n; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

 private:
  std::uint64_t state_;
};

std::string MixCase(Random& random, const std::string& word) {
  std::string mixed = word;
  if (random.OneIn(2)) return mixed;
  for (char& c : mixed) {
    if (random.OneIn(3)) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return mixed;
}

std::string NonAscii(Random& random, unsigned codePage) {
  if (codePage != 932) return std::string(1, static_cast<char>(0x80 + random.Below(128)));
  static const std::vector<std::string> pieces = {
      "\x84\x7D",  // a Cyrillic small letter, its trail byte the letter M
      "\x84\x70",
      "\x84\x91",
      "\x82\x81\x82\x9A",  // full-width small letters
      "\x83s",             // a katakana whose trail byte is a small letter
      "\x82\xA0",          // a hiragana
      "\xB1\xDD",          // half-width katakana
      "\x81",              // a lead byte without its trail
      "\x81 ",
  };
  return random.Pick(pieces);
}

std::string Value(Random& random, unsigned codePage) {
  switch (random.Below(12)) {
    case 0:
      return std::to_string(random.Below(1000));
    case 1:
      return "-" + std::to_string(random.Below(100000));
    case 2:
      return "+" + std::to_string(random.Below(50));
    case 3:
      return "\"" + std::to_string(random.Below(300)) + "\"";
    case 4:
      return "\"\"";
    case 5:
      return MixCase(random, random.OneIn(2) ? "TRUE" : "FALSE");
    case 6:
      return "TRUEX";
    case 7:
      return " 5";
    case 8:
      return "99999999999999999999";
    case 9:
      return "\"-7x\"";
    case 10:
      return NonAscii(random, codePage) + "1";
    default:
      return "'text'";
  }
}

std::string SelectText(Random& random, unsigned codePage) {
  std::string list = MixCase(random, "SelectText") + "='";
  const std::size_t entries = random.Below(5);
  for (std::size_t i = 0; i < entries; ++i) {
    list += std::to_string(random.Below(20)) + (random.OneIn(6) ? "" : ":");
    list += random.OneIn(4) ? NonAscii(random, codePage) : "entry";
    if (!random.OneIn(7)) list += ";";
  }
  if (!random.OneIn(10)) list += "'";
  return list;
}

std::string Pragma(Random& random, unsigned codePage) {
  static const std::vector<std::string> keys = {
      "subindex=", "basesubindex=", "MinIntern=", "MaxIntern=", "MIN=", "MAX=", "value="};
  std::string text;
  if (random.OneIn(2)) text += MixCase(random, "parameter list") + " ";
  if (random.OneIn(4)) text += MixCase(random, "instance list") + " template=ARRAY ";
  const std::size_t parts = 1 + random.Below(6);
  for (std::size_t i = 0; i < parts; ++i) {
    if (random.OneIn(6)) {
      text += SelectText(random, codePage);
    } else {
      text += MixCase(random, random.Pick(keys)) + Value(random, codePage);
    }
    text += random.OneIn(8) ? NonAscii(random, codePage) : " ";
  }
  return text;
}

// What may stand beside a declaration: comments and strings the lint must see through.
std::string Surrounding(Random& random) {
  switch (random.Below(8)) {
    case 0:
      return " (* a comment with {braces} *)";
    case 2:
      return " /* {nor this} */";
    case 3:
      return " := 'it$'s {no pragma}'";
    case 4:
      return " := \"wide $\" {none}\"";
    default:
      return "";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_declarations SEED COUNT CODEPAGE\n");
    return 2;
  }
  Random random(std::strtoull(argv[1], nullptr, 10));
  const unsigned long count = std::strtoul(argv[2], nullptr, 10);
  const unsigned codePage = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  std::string out = "VAR_GLOBAL\n";
  for (unsigned long i = 0; i < count; ++i) {
    out += "    v" + std::to_string(i) + " : INT" + Surrounding(random) + "; {" +
           Pragma(random, codePage) + "}" + (random.OneIn(8) ? " // {not a pragma}" : "") +
           (random.OneIn(5) ? "\r\n" : "\n");
    if (i % 100 == 99) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  out += "END_VAR\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
