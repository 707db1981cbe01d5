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

// Bit b set for an anchor at start + b.
struct Block {
  std::size_t start;
  uint32_t found;
  std::size_t width;  // bytes covered from `start`; may reach past the text's end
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

// From `start` on, the first block of 32 bytes that holds an anchor, or else a block of the last
// 32 or fewer bytes, which may hold none; needs start < the text's size. Blocks without one are
// passed over in a loop that keeps its constants in registers.
PLCHOOK_ALWAYS_INLINE Block FindAnchors(std::string_view raw, std::size_t start,
                                        Anchors want) noexcept {
#ifdef PLCHOOK_SSE2
  const std::size_t n = raw.size();
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i qualifier = _mm_set1_epi8(static_cast<char>(want.qualifier));
  const __m128i caseBit = _mm_set1_epi8(0x20);
  // Bits of the anchors in `block`, whose bytes are followed by those of `next`.
  const auto anchors = [&](__m128i block, __m128i next) {
    unsigned found = 0;
    if (want.equals) found = simd::Mask(_mm_cmpeq_epi8(block, equals));
    if (want.space) {
      found |= simd::Mask(_mm_and_si128(_mm_cmpeq_epi8(block, space),
                                        _mm_cmpeq_epi8(_mm_or_si128(next, caseBit), qualifier)));
    }
    return found;
  };
  for (; start + 33 <= n; start += 32) {
    const char* p = raw.data() + start;
    const uint32_t found = anchors(simd::Load(p), simd::Load(p + 1)) |
                           anchors(simd::Load(p + 16), simd::Load(p + 17)) << 16;
    if (found != 0) return {start, found, 32};
  }
  if (n >= 16) {
    // Sixteen from `start`, or the text's last sixteen, of which the block's are the top ones; the
    // byte after the last reads as 0, which is no letter.
    if (start + 17 <= n) {
      return {start, anchors(simd::Load(raw.data() + start), simd::Load(raw.data() + start + 1)),
              16};
    }
    const __m128i last = simd::Load(raw.data() + n - 16);
    return {start, anchors(last, _mm_srli_si128(last, 1)) >> (16 - (n - start)), 16};
  }
#endif
  return {start, FindAnchorsPlain(raw, start, 16, want), 16};
}

// A key of 1 to 16 ASCII bytes as the comparison takes it.
struct Pattern {
  static constexpr std::size_t kMaxSize = 16;

  constexpr Pattern() noexcept = default;
  constexpr explicit Pattern(std::string_view key) noexcept
      : text(key), bits(static_cast<uint16_t>((1u << key.size()) - 1)) {
    for (std::size_t i = 0; i < key.size() && i < kMaxSize; ++i) {
      const bool letter = static_cast<uint8_t>((key[i] | 0x20) - 'a') < 26u;
      caseBits[kMaxSize + i] = letter ? 0x20 : 0;
      lower[kMaxSize + i] = static_cast<char>(key[i] | caseBits[kMaxSize + i]);
    }
  }

  std::string_view text;
  uint16_t bits = 0;  // one per byte of the key
  // Compared as (byte | caseBits) == lower, which raises nothing but ASCII letters. The key lies in
  // the second half, so that sixteen bytes from 16 - d hold it d bytes in.
  char lower[2 * kMaxSize] = {};
  char caseBits[2 * kMaxSize] = {};
};

// Bit i for each i below the key's size where the text's byte at + i, raised as ASCII, is the
// key's byte i raised; needs at + the key's size <= the text's size.
PLCHOOK_NOINLINE unsigned SameBytesPlain(std::string_view raw, std::size_t at,
                                         const Pattern& key) noexcept {
  unsigned same = 0;
  for (std::size_t i = 0; i < key.text.size(); ++i) {
    if (AsciiUpper(static_cast<uint8_t>(raw[at + i])) ==
        AsciiUpper(static_cast<uint8_t>(key.text[i]))) {
      same |= 1u << i;
    }
  }
  return same;
}

PLCHOOK_ALWAYS_INLINE unsigned SameBytes(std::string_view raw, std::size_t at,
                                         const Pattern& key) noexcept {
#ifdef PLCHOOK_SSE2
  if (at + 16 <= raw.size()) {
    const __m128i bytes = _mm_or_si128(simd::Load(raw.data() + at), simd::Load(key.caseBits + 16));
    return simd::Mask(_mm_cmpeq_epi8(bytes, simd::Load(key.lower + 16))) & key.bits;
  }
  if (raw.size() >= 16) {
    // The text's last sixteen bytes, against the key as far in as `at` is.
    const std::size_t in = at - (raw.size() - 16);
    const __m128i bytes =
        _mm_or_si128(simd::Load(raw.data() + raw.size() - 16), simd::Load(key.caseBits + 16 - in));
    return simd::Mask(_mm_cmpeq_epi8(bytes, simd::Load(key.lower + 16 - in))) >> in & key.bits;
  }
#endif
  return SameBytesPlain(raw, at, key);
}

}  // namespace plchook::pragma::key_filter

#endif
