#ifndef PLCHOOK_PRAGMA_SIMD_H
#define PLCHOOK_PRAGMA_SIMD_H

// Sixteen bytes at a time where the build has SSE2; the scanners' plain loops cover the rest of a
// text, and all of it without SSE2 (or with PLCHOOK_NO_SSE2, which builds the plain loops alone).
#if !defined(PLCHOOK_NO_SSE2) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define PLCHOOK_SSE2 1
#endif
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

// For the helpers a scanner's loop calls at every step, where a call costs what the step does;
// And for their rare plain paths, kept out of the loop's registers.
#if defined(_MSC_VER) && !defined(__clang__)
#define PLCHOOK_ALWAYS_INLINE __forceinline
#define PLCHOOK_NOINLINE __declspec(noinline) inline
#else
#define PLCHOOK_ALWAYS_INLINE inline __attribute__((always_inline))
#define PLCHOOK_NOINLINE inline __attribute__((noinline))
#endif

namespace plchook::pragma::simd {

// The index of the lowest set bit of a mask that is not 0.
inline unsigned LowestBit(unsigned mask) noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long index = 0;
  _BitScanForward(&index, mask);
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctz(mask));
#endif
}

#ifdef PLCHOOK_SSE2
inline __m128i Load(const char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One bit per byte, set where the byte's top bit is.
inline unsigned Mask(__m128i bytes) noexcept {
  return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}
#endif

// The length of a NUL-terminated text. In the DLL sixteen bytes at a time from a 16-byte boundary,
// so that no load reaches into a page the text does not; natively the C library's own is as fast,
// and the sanitizers see no read outside the text.
inline std::size_t TextLength(const char* text) noexcept {
#if defined(PLCHOOK_SSE2) && defined(_WIN32)
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(text);
  const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t{15});
  const __m128i zero = _mm_setzero_si128();
  unsigned nul =
      Mask(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)) >>
      (address & 15u);
  if (nul != 0) return LowestBit(nul);
  for (;;) {
    block += 16;
    nul = Mask(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero));
    if (nul != 0) return static_cast<std::size_t>(block - text) + LowestBit(nul);
  }
#else
  return std::strlen(text);
#endif
}

}  // namespace plchook::pragma::simd

#endif
