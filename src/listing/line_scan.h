// Fast search for line feeds, and for the bytes that reading in text form
// changes, sixteen bytes at a time where the processor allows it. Units of text
// are mostly short, so a library call per line would cost more than the search
// itself.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellix {

/// Bit i is set when p[i] is an LF, for the sixteen bytes p[0..15].
inline uint32_t lf_mask16(const char* p) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(p[i] == '\n') << i;
  return mask;
#endif
}

/// Bit i is set when p[i] is a CR or a Ctrl-Z, for the sixteen bytes
/// p[0..15]: the bytes that reading in text form changes.
inline uint32_t cr_or_ctrl_z_mask16(const char* p) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x1A)))));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i)
    mask |= static_cast<uint32_t>(p[i] == '\r' || p[i] == 0x1A) << i;
  return mask;
#endif
}

}  // namespace vellix
