// A large source is scanned in stretches at once, each from a line's start as if the source began
// there: what it finds must be what one scan of the whole finds, whatever the stretches cut through
// (comments, pragmas, suppressions and the pragmas they speak of) and in whatever order they run.
#include "lint/stretches.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace plchook_test;

// Stretches of a byte or more, at most so many, on threads or not, parts of so many findings, and
// with a baseline's fingerprints.
const Cutting kCuttings[] = {{1, 64, false},
                             {1, 3, false},
                             {5, 8, true},
                             {16, 4, false},
                             {1, 64, false, 1},
                             {7, 3, false, 2},
                             {1000, 1, false, 1},
                             {1000, 1, false, 3},
                             {1, 64, false, 1024, true},
                             {5, 8, true, 2, true},
                             {1000, 1, false, 1, true}};

// The expected text is the whole scan's own description, not a written list, so a rule whose
// findings change needs no edit here as long as both ways of linting change together.
TEST(Stretches, FindWhatOneScanFinds) {
  const struct {
    const char* what;
    // Passed on as a string view made from a C string, so a source ends at its first NUL and none
    // may hold one inside.
    const char* source;
    bool nested;
  } cases[] = {
      {"a pragma a line", "{MIN=x}\n{MIN=1 MAX=0}\n{MAX=y}\n{value=z}\n{MIN=x}\n", false},
      {"a block comment over every cut", "{MIN=x}\n(* a\n{MIN=y}\nb\nc\n*) {MAX=q}\n{MIN=z}\n",
       false},
      {"nested comments over cuts", "(* (*\n*)\n{MIN=x}\n*)\n{MIN=y}\n", true},
      {"the same, not nested", "(* (*\n*)\n{MIN=x}\n*)\n{MIN=y}\n", false},
      {"a pragma over lines", "{MIN=x\nMAX=y\n\n}\n{MIN=z}\n", false},
      {"a pragma over lines, CR LF", "{MIN=x\r\nMAX=y\r\n}\r\n{MIN=z}\r\n", false},
      {"lone CRs: one line feed, late", "{MIN=x}\r{MIN=y}\r(* \r *)\r{MIN=z}\n{MAX=w}\n", false},
      {"a comment left open", "{MIN=x}\n(* open\n{MIN=y}\n{MIN=z}\n", false},
      {"a pragma left open", "{MIN=x}\n{MIN=y\n\n\n", false},
      {"strings left open before a cut", "s := 'open\n{MIN=x}\nt := \"open\n{MIN=y}\n", false},
      {"a quoted brace, a string a line", "{value='}'}\n'x'\n{MIN=x}\n", false},
      {"alone above the next stretch's pragma",
       "{MIN=a}\n// plchook-lint: ignore minextern-syntax\n{MIN=x}\n{MIN=y}\n", false},
      {"on a long pragma's last line",
       "{MIN=x\n\n\n} // plchook-lint: ignore minextern-syntax\n{MIN=y}\n", false},
      {"on the last line of a long pragma after another",
       "{MIN=a}\n{MAX=b}\n{MIN=x\n\n} // plchook-lint: ignore minextern-syntax\n{MIN=y}\n", false},
      {"suppressing nothing, after a cut",
       "{MIN=1 MAX=2}\n\n\n// plchook-lint: ignore minextern-syntax\n\n{MIN=y}\n", false},
      {"wrong suppressions", "(* plchook-lint: ignore nothing-such *)\n{MIN=x}\n// plchook-lint:\n",
       false},
      {"columns after Latin-1 bytes", "\xE4\xF6 {MIN=x}\n\xFC {MIN=y} \xDF {MAX=z}\n", false},
      {"no line feed at the end", "{MIN=x}\n{MIN=y}", false},
      {"only line feeds", "\n\n\n\n\n\n", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    // A least stretch of 1 byte lets the cuts fall as densely as the width allows. The cuttings of
    // width 1 leave the source in one stretch and so try only the splitting of findings into
    // parts.
    for (const Cutting& cutting : kCuttings) {
      // Both sides get the cutting's fingerprint choice, because the description prints each
      // finding's fingerprint and the strings could otherwise differ for a reason that has nothing
      // to do with the cuts.
      EXPECT_EQ(InStretches(c.source, c.nested, cutting),
                Whole(c.source, c.nested, cutting.fingerprints))
          << c.what << " (stretches of " << cutting.bytes << " bytes, at most " << cutting.width
          << ")";
    }
  }
}

// Sources of the pieces that change the scanner's state, at random.
TEST(Stretches, FindWhatOneScanFindsInRandomSources) {
  static const char* const pieces[] = {"\n",
                                       "\n",
                                       "\r\n",
                                       "\r",
                                       "(*",
                                       "*)",
                                       "/*",
                                       "*/",
                                       "//",
                                       "{",
                                       "}",
                                       "'",
                                       "\"",
                                       "$",
                                       " ",
                                       "{MIN=x}",
                                       "{MIN=1 MAX=0}",
                                       "{MIN=x",
                                       "MAX=y}",
                                       "a",
                                       "\xE4",
                                       "// plchook-lint: ignore minextern-syntax",
                                       "(* plchook-lint: ignore maxextern-syntax *)",
                                       "// plchook-lint: ignore no-such-rule"};
  // A fixed seed, and the generator's raw numbers with a remainder instead of a library
  // distribution, give the same sources on each run, so a failing round can be repeated.
  std::mt19937 random(20261225);
  for (int round = 0; round < 400; ++round) {
    std::string source;
    // From 0 to 119 pieces; 0 gives the empty source.
    const std::size_t count = random() % 120;
    for (std::size_t i = 0; i < count; ++i) source += pieces[random() % std::size(pieces)];
    // Odd rounds nest comments and even rounds do not, 200 of each.
    const bool nested = round % 2 == 1;
    // The whole scan does not depend on the cutting, so it runs once for each fingerprint choice,
    // not once per cutting. The order matters: the bool used as index below picks 0 for false and
    // 1 for true.
    const std::string expected[] = {Whole(source, nested, false), Whole(source, nested, true)};
    for (const Cutting& cutting : kCuttings) {
      // Stops at the first difference, which prints the whole random source; later rounds would
      // only bury it.
      ASSERT_EQ(InStretches(source, nested, cutting), expected[cutting.fingerprints])
          << "source \"" << source << "\", nested " << nested << ", stretches of " << cutting.bytes
          << " bytes";
    }
  }
}

// The stretches are the parts, and no thread is asked for when the source is small.
TEST(Stretches, AreTheParts) {
  // Eight lines of 8 bytes, 64 in all, with one finding a line. That is far below the 1024
  // findings a part may hold by default, so only the stretches decide the number of parts.
  std::string source;
  for (int i = 0; i < 8; ++i) source += "{MIN=x}\n";
  std::size_t parts = 0;
  InStretches(source, false, {1, 4, false}, &parts);
  EXPECT_EQ(parts, 4u);
  // With the least stretch as long as the source there is room for one stretch only, although the
  // width would allow 4.
  InStretches(source, false, {source.size(), 4, false}, &parts);
  EXPECT_EQ(parts, 1u);

  bool asked = false;
  // This lender notes the call and runs no task. It must outlive the call to LintSource, as the
  // choices hold only a pointer to it.
  const lint::Parallel lender{
      4, [&](std::size_t, const std::function<void(std::size_t)>&) { asked = true; }};
  lint::LintChoices choices;
  choices.parallel = &lender;
  choices.stretchBytes = source.size();
  std::vector<lint::LintResult> result;
  lint::LintScratch scratch;
  lint::LintSource("s.st", source, StretchContext(false), choices, result, scratch);
  EXPECT_FALSE(asked);
  EXPECT_EQ(result.size(), 1u);
}

}  // namespace
