// Fast searches over bytes, sixteen at a time where the processor allows
// it: for line feeds, for the bytes that reading in text form changes, for
// runs of printable ASCII. Units of text are mostly short, so a library
// call per line would cost more than the search itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

/// Bit i is set when p[i] is an LF, for the 64 bytes p[0..63].
inline uint64_t lf_mask64(const char* p) {
  return static_cast<uint64_t>(lf_mask16(p)) |
         static_cast<uint64_t>(lf_mask16(p + 16)) << 16 |
         static_cast<uint64_t>(lf_mask16(p + 32)) << 32 |
         static_cast<uint64_t>(lf_mask16(p + 48)) << 48;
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

/// How many of the first bytes of p[0..n) are printable ASCII (0x20 to
/// 0x7E).
inline size_t printable_ascii_run(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i above = _mm_set1_epi8(0x7F);
  // A bit for each of the sixteen bytes from `at` that is not printable.
  auto stops_at = [&](size_t at) {
    // Bytes from 0x80 up are negative, so below the 0x1F they must pass.
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(
               _mm_cmpgt_epi8(bytes, below), _mm_cmplt_epi8(bytes, above)))) ^
           0xFFFF;
  };
  for (; i + 16 <= n; i += 16) {
    const uint32_t stops = stops_at(i);
    if (stops != 0) return i + static_cast<size_t>(std::countr_zero(stops));
  }
  if (i < n && n >= 16) {
    // The rest as the last sixteen bytes, those before it known printable:
    // a unit is a line, which seldom fills the blocks, and a byte at a
    // time over the rest took a tenth of the PDF's line building's
    // instructions.
    const uint32_t known = (1u << (16 - (n - i))) - 1;
    const uint32_t stops = stops_at(n - 16) & ~known;
    if (stops == 0) return n;
    return n - 16 + static_cast<size_t>(std::countr_zero(stops));
  }
#endif
  while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
  return i;
}

/// Sets out[0..n) to the bytes p[0..n), each widened to a four-byte word
/// with zeros above it, sixteen at a time.
template <typename Word>
void widen_bytes(const char* p, size_t n, Word* out) {
  static_assert(sizeof(Word) == 4 && std::is_trivially_copyable_v<Word>);
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    const __m128i words[4] = {
        _mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
        _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    std::memcpy(out + i, words, sizeof words);
  }
  if (i < n && n >= 16) {
    // The rest as the last sixteen, again where they overlap.
    widen_bytes(p + n - 16, 16, out + n - 16);
    return;
  }
#endif
  for (; i < n; ++i) {
    const uint32_t word = static_cast<unsigned char>(p[i]);
    std::memcpy(static_cast<void*>(out + i), &word, sizeof word);
  }
}

/// Counts the LFs of stretches of 128 bytes, many stretches in the time
/// that a count of each sixteen bytes would take for one.
class LfTally {
 public:
  static constexpr size_t kWindow = 128;

  /// Adds the LFs of p[0..128); false when there is none.
  bool add_window(const char* p) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i any = _mm_setzero_si128();
    for (size_t i = 0; i < kWindow; i += 16) {
      const __m128i is_lf = _mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf);
      any = _mm_or_si128(any, is_lf);
      // A match is all ones, -1: taking it away adds one.
      sums_ = _mm_sub_epi8(sums_, is_lf);
    }
    // Each byte of the sums grows by at most 8 a window; 31 windows stay
    // below 256.
    if (++windows_ == 31) fold();
    return _mm_movemask_epi8(any) != 0;
#else
    int64_t lfs = 0;
    for (size_t i = 0; i < kWindow; ++i) lfs += p[i] == '\n';
    total_ += lfs;
    return lfs != 0;
#endif
  }

  /// The LFs of every window added.
  int64_t total() {
#if defined(__SSE2__)
    fold();
#endif
    return total_;
  }

 private:
#if defined(__SSE2__)
  void fold() {
    uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves),
                     _mm_sad_epu8(sums_, _mm_setzero_si128()));
    total_ += static_cast<int64_t>(halves[0] + halves[1]);
    sums_ = _mm_setzero_si128();
    windows_ = 0;
  }
  __m128i sums_ = _mm_setzero_si128();
  int windows_ = 0;
#endif
  int64_t total_ = 0;
};

}  // namespace vellix
