// Copies of a few bytes, as the listing makes for every unit and every row.
#pragma once

#include <cstddef>
#include <cstring>

namespace vellix {

/// Copies `n` bytes, 0 < n, in loads and stores of up to sixteen bytes, the
/// last ones overlapping the ones before. Units and rows are mostly short:
/// a call to memcpy, or the string instruction the compiler may put in its
/// place, costs more than such a copy.
inline void copy_short(char* out, const char* in, size_t n) {
  if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, in + i, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else {
    out[0] = in[0];
    out[n / 2] = in[n / 2];
    out[n - 1] = in[n - 1];
  }
}

}  // namespace vellix
