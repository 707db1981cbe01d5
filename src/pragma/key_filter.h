#ifndef PLCHOOK_PRAGMA_KEY_FILTER_H
#define PLCHOOK_PRAGMA_KEY_FILTER_H

// The key search's vector code, each part beside the plain loop it must agree with: the anchors in
// a block of the text, and a candidate key's bytes against the text's. Both read only inside the
// text they are given; without SSE2, or where too few bytes are left, the plain loop is what runs.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pragma/simd.h"

namespace plchook::pragma::key_filter {

// a-z raised to A-Z, every other byte as it is.
constexpr uint8_t AsciiUpper(uint8_t c) noexcept {
  return static_cast<uint8_t>(c - (static_cast<uint8_t>(c - 'a') < 26u ? 'a' - 'A' : 0));
}

// What a scan looks for: each '=', and each space followed by the qualifier in either case.
struct Anchors {
  bool equals;
  bool space;
  uint8_t qualifier;  // a lower-case letter
};

// Bit b set for an anchor at the block's start + b.
struct Block {
  uint32_t found;
  std::size_t width;  // bytes covered, from the block's start; may reach past the text's end
};

inline uint32_t FindAnchorsPlain(std::string_view raw, std::size_t start, std::size_t width,
                                 Anchors want) noexcept {
  uint32_t found = 0;
  for (std::size_t b = 0; b < width && start + b < raw.size(); ++b) {
    const std::size_t p = start + b;
    if ((raw[p] == '=' && want.equals) ||
        (raw[p] == ' ' && want.space && p + 1 < raw.size() &&
         (static_cast<uint8_t>(raw[p + 1]) | 0x20) == want.qualifier)) {
      found |= 1u << b;
    }
  }
  return found;
}

// The anchors from `start` on, 32 bytes a step where the text has them; needs start < the
// text's size.
inline Block FindAnchors(std::string_view raw, std::size_t start, Anchors want) noexcept {
#ifdef PLCHOOK_SSE2
  const std::size_t n = raw.size();
  const char* p = raw.data() + start;
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i qualifier = _mm_set1_epi8(static_cast<char>(want.qualifier));
  const __m128i caseBit = _mm_set1_epi8(0x20);
  if (start + 33 <= n) {
    // Half the steps and exits of sixteen at a time.
    const __m128i low = simd::Load(p);
    const __m128i high = simd::Load(p + 16);
    uint32_t found = 0;
    if (want.equals) {
      found = simd::Mask(_mm_cmpeq_epi8(low, equals)) | simd::Mask(_mm_cmpeq_epi8(high, equals))
                                                            << 16;
    }
    if (want.space) {
      const __m128i nextLow = _mm_or_si128(simd::Load(p + 1), caseBit);
      const __m128i nextHigh = _mm_or_si128(simd::Load(p + 17), caseBit);
      found |= simd::Mask(
                   _mm_and_si128(_mm_cmpeq_epi8(low, space), _mm_cmpeq_epi8(nextLow, qualifier))) |
               simd::Mask(
                   _mm_and_si128(_mm_cmpeq_epi8(high, space), _mm_cmpeq_epi8(nextHigh, qualifier)))
                   << 16;
    }
    return {found, 32};
  }
  if (n >= 16) {
    // Where fewer than 33 bytes are left, sixteen from `start`, or the text's last sixteen, of
    // which the block's are the top ones; the byte after the last reads as 0, which is no letter.
    const bool inside = start + 17 <= n;
    const __m128i block = simd::Load(inside ? p : raw.data() + n - 16);
    uint32_t found = 0;
    if (want.equals) found = simd::Mask(_mm_cmpeq_epi8(block, equals));
    if (want.space) {
      const __m128i next =
          _mm_or_si128(inside ? simd::Load(p + 1) : _mm_srli_si128(block, 1), caseBit);
      found |=
          simd::Mask(_mm_and_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(next, qualifier)));
    }
    return {inside ? found : found >> (16 - (n - start)), 16};
  }
#endif
  return {FindAnchorsPlain(raw, start, 16, want), 16};
}

// A key of 1 to 16 ASCII bytes as the comparison takes it.
struct Pattern {
  constexpr Pattern() noexcept = default;
  constexpr explicit Pattern(std::string_view key) noexcept : text(key) {
    for (std::size_t i = 0; i < key.size() && i < sizeof lower; ++i) {
      const bool letter = static_cast<uint8_t>((key[i] | 0x20) - 'a') < 26u;
      caseBits[i] = letter ? 0x20 : 0;
      lower[i] = static_cast<char>(key[i] | caseBits[i]);
    }
  }

  std::string_view text;
  // Compared as (byte | caseBits) == lower, which raises nothing but ASCII letters.
  alignas(16) char lower[16] = {};
  alignas(16) char caseBits[16] = {};
};

// Bit i for each i below the key's size where the text's byte at + i, raised as ASCII, is the
// key's byte i raised; needs at + the key's size <= the text's size.
inline unsigned SameBytesPlain(std::string_view raw, std::size_t at, const Pattern& key) noexcept {
  unsigned same = 0;
  for (std::size_t i = 0; i < key.text.size(); ++i) {
    if (AsciiUpper(static_cast<uint8_t>(raw[at + i])) ==
        AsciiUpper(static_cast<uint8_t>(key.text[i]))) {
      same |= 1u << i;
    }
  }
  return same;
}

inline unsigned SameBytes(std::string_view raw, std::size_t at, const Pattern& key) noexcept {
#ifdef PLCHOOK_SSE2
  if (at + 16 <= raw.size()) {
    const __m128i bytes = _mm_or_si128(simd::Load(raw.data() + at), simd::Load(key.caseBits));
    const unsigned all = (1u << key.text.size()) - 1;
    return simd::Mask(_mm_cmpeq_epi8(bytes, simd::Load(key.lower))) & all;
  }
#endif
  return SameBytesPlain(raw, at, key);
}

}  // namespace plchook::pragma::key_filter

#endif
