// The scanner's block skips against the byte-at-a-time loop, and the block scanner against the
// scanner that reads a byte at a time, on text that ends at a no-access page.
#include "source_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "lint/scanner_reference.h"
#include "support/guard_page.h"

namespace {

namespace blocks = plchook::lint::blocks;
using plchook::lint::ScanOptions;

struct Variant {
  const char* name;
  blocks::Skip skip;
};

// The wide skips this build and processor have.
std::vector<Variant> WideSkips() {
  std::vector<Variant> variants;
  if (blocks::kSkipSse2 != nullptr) variants.push_back({"SSE2", blocks::kSkipSse2});
  if (blocks::kSkipAvx2 != nullptr) variants.push_back({"AVX2", blocks::kSkipAvx2});
  return variants;
}

std::string SkipOnce(blocks::Skip skip, std::string_view text, const blocks::Stops& stops) {
  const plchook_test::GuardedBytes guarded(text);
  blocks::Lines lines;
  const char* at = skip(guarded.data(), guarded.data() + text.size(), stops, lines);
  return "stop " + std::to_string(at - guarded.data()) + ", " + std::to_string(lines.count) +
         " LF, line from " +
         std::to_string(lines.lastStart == nullptr ? -1 : lines.lastStart - guarded.data());
}

// One stop (or none, or a byte above 127) at every place of texts across the blocks' edges,
// with line feeds before and after it.
TEST(SourceBlocks, SkipsStopWhereThePlainLoopStops) {
  const blocks::Stops stops{{'{', '(', '\r', '{', '{', '{'}, false};
  const blocks::Stops high{{'}', '}', '}', '}', '}', '}'}, true};
  for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 97u}) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const char stop : {'{', '(', '\r', '\x83', 'x'}) {
        std::string text(length, 'a');
        for (std::size_t i = 3; i < length; i += 7) text[i] = '\n';
        if (at < length) text[at] = stop;
        for (const Variant& v : WideSkips()) {
          for (const blocks::Stops* set : {&stops, &high}) {
            EXPECT_EQ(SkipOnce(v.skip, text, *set), SkipOnce(blocks::SkipPlain, text, *set))
                << v.name << ", " << length << " bytes, " << static_cast<int>(stop) << " at " << at
                << (set == &high ? ", bytes above 127" : "");
          }
        }
      }
    }
  }
}

// A line feed as every byte of a block, and at a block's last byte just before a stop.
TEST(SourceBlocks, CountsEveryLineFeed) {
  const blocks::Stops stops{{'{', '{', '{', '{', '{', '{'}, false};
  const std::string cases[] = {std::string(33, '\n'), std::string(31, 'a') + "\n{",
                               std::string(15, 'a') + "\n{", std::string(32, 'a') + "\n",
                               std::string(64, '\n') + "{"};
  for (const std::string& text : cases) {
    for (const Variant& v : WideSkips()) {
      EXPECT_EQ(SkipOnce(v.skip, text, stops), SkipOnce(blocks::SkipPlain, text, stops))
          << v.name << ", " << text.size() << " bytes";
    }
  }
}

// "pragma L:C {TEXT}" and "KIND L:C" in source order.
std::string Describe(const plchook::lint::SourceScan& scan) {
  std::string out;
  for (const auto& p : scan.pragmas) {
    out += "pragma " + std::to_string(p.at.offset) + " " + std::to_string(p.at.line) + ":" +
           std::to_string(p.at.column) + " {" + std::string(p.text) + "}\n";
  }
  for (const auto& f : scan.findings) {
    out += "open " + std::to_string(static_cast<int>(f.kind)) + " " + std::to_string(f.at.offset) +
           " " + std::to_string(f.at.line) + ":" + std::to_string(f.at.column) + "\n";
  }
  return out;
}

ScanOptions Cp932() {
  const plchook::codepages::CodePage& cp932 = *plchook::codepages::Find(932);
  ScanOptions options;
  for (unsigned lead = 0x80; lead < 256; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      options.pairs[lead][trail] = plchook::codepages::Decode(cp932, pair, 2).length == 2;
    }
  }
  return options;
}

// Texts of every delimiter and lead byte, with runs of plain text long enough to be passed over
// in blocks, scanned by every skip and by the byte-at-a-time scanner, guarded at their end.
TEST(SourceBlocks, ScannerFindsWhatTheByteScannerFinds) {
  const std::string_view pieces[] = {"(*",
                                     "*)",
                                     "/*",
                                     "*/",
                                     "//",
                                     "'",
                                     "\"",
                                     "$",
                                     "{",
                                     "}",
                                     "\n",
                                     "\r",
                                     "\r\n",
                                     "\x83",
                                     "\x83}",
                                     "\x81'",
                                     "(",
                                     "/",
                                     "*",
                                     "abcdefghijklmnopq",
                                     "0123456789012345678901234567890"};
  std::uint32_t state = 61131;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  ScanOptions plain, nested, sjis = Cp932(), ascii;
  nested.nestedComments = true;
  ascii.pairs['x']['{'] = true;  // a pair the blocks cannot see: scanned a byte at a time
  std::vector<Variant> skips = WideSkips();
  skips.push_back({"plain", blocks::SkipPlain});
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t count = next() % 40;
    for (std::size_t i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
    for (const ScanOptions* options : {&plain, &nested, &sjis, &ascii}) {
      const std::string expected = Describe(plchook_test::ReferenceScan(text, *options));
      const plchook_test::GuardedBytes guarded(text);
      const std::string_view at(guarded.data(), text.size());
      for (const Variant& v : skips) {
        EXPECT_EQ(Describe(blocks::ScanSourceWith(at, *options, v.skip)), expected)
            << v.name << " on " << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
