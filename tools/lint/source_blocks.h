#ifndef PLCHOOK_LINT_SOURCE_BLOCKS_H
#define PLCHOOK_LINT_SOURCE_BLOCKS_H

#include <cstddef>
#include <string_view>

#include "source_scanner.h"

namespace plchook::lint::blocks {

// The bytes that end a run of plain text in one state of the scanner: up to six chosen bytes
// and, with `high`, every byte above 127 (the lead bytes of a double-byte code page).
struct Stops {
  char bytes[6];
  bool high;
};

// Line feeds passed over: how many, and just after the last one.
struct Lines {
  std::size_t count = 0;
  const char* lastStart = nullptr;
};

// The first byte of [p, end) that is a stop, or end; every LF before it is counted.
using Skip = const char* (*)(const char* p, const char* end, const Stops& stops, Lines& lines);

// A byte at a time: what the others must equal.
const char* SkipPlain(const char* p, const char* end, const Stops& stops, Lines& lines);
// 16 bytes at a time, then a byte at a time; null where the build has no SSE2.
extern const Skip kSkipSse2;
// 32 bytes at a time; null where the build or the processor has no AVX2.
extern const Skip kSkipAvx2;
// The widest this processor runs.
extern const Skip kSkipBest;

// ScanSource with the skip given, so that each can be held to the plain one.
SourceScan ScanSourceWith(std::string_view source, const ScanOptions& options, Skip skip);

}  // namespace plchook::lint::blocks

#endif
