#include "source_blocks.h"

#if !defined(PLCHOOK_NO_SSE2) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define PLCHOOK_BLOCKS_SSE2 1
#include <emmintrin.h>
#endif
// Chosen at run time, where the compiler builds a function for a target of its own.
#if defined(PLCHOOK_BLOCKS_SSE2) && defined(__x86_64__) && defined(__GNUC__) && !defined(_MSC_VER)
#define PLCHOOK_BLOCKS_AVX2 1
#include <immintrin.h>
#endif

namespace plchook::lint::blocks {
namespace {

bool IsStop(unsigned char c, const Stops& stops) {
  for (const char stop : stops.bytes) {
    if (c == static_cast<unsigned char>(stop)) return true;
  }
  return stops.high && c >= 0x80;
}

#if defined(PLCHOOK_BLOCKS_SSE2) || defined(PLCHOOK_BLOCKS_AVX2)
int LowestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long at;
  _BitScanForward(&at, mask);
  return static_cast<int>(at);
#else
  return __builtin_ctz(mask);
#endif
}

int HighestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long at;
  _BitScanReverse(&at, mask);
  return static_cast<int>(at);
#else
  return 31 - __builtin_clz(mask);
#endif
}

int Ones(unsigned mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

// A block's stops and line feeds as bit masks, byte i at bit i: counts the line feeds before
// the first stop and says where it is, or that there is none.
bool TakeBlock(const char* p, unsigned stop, unsigned lf, Lines& lines, const char*& found) {
  if (stop != 0) {
    const int at = LowestBit(stop);
    lf &= (1u << at) - 1;
    found = p + at;
  }
  if (lf != 0) {
    lines.count += static_cast<std::size_t>(Ones(lf));
    lines.lastStart = p + HighestBit(lf) + 1;
  }
  return stop != 0;
}
#endif

#if defined(PLCHOOK_BLOCKS_SSE2)
const char* SkipSse2(const char* p, const char* end, const Stops& stops, Lines& lines) {
  __m128i set[6];
  for (int i = 0; i < 6; ++i) set[i] = _mm_set1_epi8(stops.bytes[i]);
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, set[0]), _mm_cmpeq_epi8(v, set[1]));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, set[2]), _mm_cmpeq_epi8(v, set[3])));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, set[4]), _mm_cmpeq_epi8(v, set[5])));
    if (stops.high) hit = _mm_or_si128(hit, v);  // the sign bit is what movemask reads
    const char* found = nullptr;
    if (TakeBlock(p, static_cast<unsigned>(_mm_movemask_epi8(hit)),
                  static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))), lines, found)) {
      return found;
    }
  }
  return SkipPlain(p, end, stops, lines);
}
#endif

#if defined(PLCHOOK_BLOCKS_AVX2)
__attribute__((target("avx2"))) const char* SkipAvx2(const char* p, const char* end,
                                                     const Stops& stops, Lines& lines) {
  __m256i set[6];
  for (int i = 0; i < 6; ++i) set[i] = _mm256_set1_epi8(stops.bytes[i]);
  const __m256i lf = _mm256_set1_epi8('\n');
  for (; end - p >= 32; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hit = _mm256_or_si256(_mm256_cmpeq_epi8(v, set[0]), _mm256_cmpeq_epi8(v, set[1]));
    hit = _mm256_or_si256(
        hit, _mm256_or_si256(_mm256_cmpeq_epi8(v, set[2]), _mm256_cmpeq_epi8(v, set[3])));
    hit = _mm256_or_si256(
        hit, _mm256_or_si256(_mm256_cmpeq_epi8(v, set[4]), _mm256_cmpeq_epi8(v, set[5])));
    if (stops.high) hit = _mm256_or_si256(hit, v);
    const char* found = nullptr;
    if (TakeBlock(p, static_cast<unsigned>(_mm256_movemask_epi8(hit)),
                  static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf))), lines,
                  found)) {
      return found;
    }
  }
  return SkipSse2(p, end, stops, lines);
}

Skip Avx2IfRuns() { return __builtin_cpu_supports("avx2") ? SkipAvx2 : nullptr; }
#endif

}  // namespace

const char* SkipPlain(const char* p, const char* end, const Stops& stops, Lines& lines) {
  for (; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (IsStop(c, stops)) return p;
    if (c == '\n') {
      ++lines.count;
      lines.lastStart = p + 1;
    }
  }
  return end;
}

// Chosen at start-up, not on first use: a guarded local static would lean on the C++ runtime's
// thread-local guard, which a build with the runtime left out (the MSVC-mode check) lacks.
#if defined(PLCHOOK_BLOCKS_SSE2)
const Skip kSkipSse2 = SkipSse2;
#else
const Skip kSkipSse2 = nullptr;
#endif
#if defined(PLCHOOK_BLOCKS_AVX2)
const Skip kSkipAvx2 = Avx2IfRuns();
#else
const Skip kSkipAvx2 = nullptr;
#endif
#if defined(PLCHOOK_BLOCKS_AVX2)
const Skip kSkipBest = kSkipAvx2 != nullptr ? kSkipAvx2 : SkipSse2;
#elif defined(PLCHOOK_BLOCKS_SSE2)
const Skip kSkipBest = SkipSse2;
#else
const Skip kSkipBest = SkipPlain;
#endif

}  // namespace plchook::lint::blocks
