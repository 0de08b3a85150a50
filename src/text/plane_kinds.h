// The kind of every character of the Basic Multilingual Plane as a flat
// table, made when compiling from a generated list of runs, for the
// look-ups made once a character: a binary search of the runs took about
// 130 instructions, a quarter of putting a Chinese character on its line.
#pragma once

#include <array>
#include <cstddef>

namespace vellix {

/// Characters in the table: those of the Basic Multilingual Plane.
inline constexpr size_t kPlaneKinds = 0x10000;

/// True when the runs (with `first`, `last` and `kind`) ascend without
/// overlapping, so that the table says what a search of them does.
template <typename Run, size_t N>
constexpr bool runs_ascend(const Run (&runs)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (runs[i].first > runs[i].last) return false;
    if (i > 0 && runs[i].first <= runs[i - 1].last) return false;
  }
  return true;
}

/// The kind of each character below kPlaneKinds: its run's, else `other`.
template <typename Kind, typename Run, size_t N>
constexpr std::array<Kind, kPlaneKinds> plane_kinds(const Run (&runs)[N],
                                                    Kind other) {
  std::array<Kind, kPlaneKinds> kinds{};
  kinds.fill(other);
  for (const Run& run : runs) {
    for (size_t c = run.first; c <= run.last && c < kPlaneKinds; ++c)
      kinds[c] = run.kind;
  }
  return kinds;
}

}  // namespace vellix
