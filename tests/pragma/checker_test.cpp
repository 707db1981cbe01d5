// The checker table against the portable check, as the native build and the DLL's sources run it.
#include "pragma/checker.h"

int32_t CheckUnderTest(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages) {
  return plchook::pragma::CheckPragma(pragmaText, messageCount, messages);
}

#include "pragma/checker_suite.h"

namespace {

// A record is written only where the host's array has room for it.
struct AddCase {
  const char* what;
  bool records;
  int32_t count;
  int32_t countAfter;
  int written;  // the record written, or -1
};

const AddCase kAddCases[] = {
    {"first record", true, 0, 1, 0},
    {"last record the array holds", true, PLCHOOK_PRAGMA_MAX_MESSAGES - 1,
     PLCHOOK_PRAGMA_MAX_MESSAGES, PLCHOOK_PRAGMA_MAX_MESSAGES - 1},
    {"array full", true, PLCHOOK_PRAGMA_MAX_MESSAGES, PLCHOOK_PRAGMA_MAX_MESSAGES, -1},
    {"negative count", true, -1, -1, -1},
    {"no records", false, 3, 3, -1},
};

TEST(AddPragmaMessage, WritesOnlyInsideTheArray) {
  for (const AddCase& c : kAddCases) {
    checker_suite::Records r;
    int32_t count = c.count;
    plchook::pragma::AddPragmaMessage("MIN=1", count, c.records ? r.records : nullptr, "message", 1,
                                      4);
    EXPECT_EQ(count, c.countAfter) << c.what;
    for (int32_t i = 0; i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
      const bool written = r.records[i].code == 4;
      EXPECT_EQ(written, i == c.written) << c.what << ", record " << i;
    }
  }
}

}  // namespace
