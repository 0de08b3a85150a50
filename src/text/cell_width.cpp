/*
 * Finds a character's kind on the grid: a constant below U+0300, an index into a table built at
 * compile time for the rest of the Basic Multilingual Plane, and a binary search of the same runs
 * above it.
 */
#include "text/cell_width.h"

#include <algorithm>
#include <iterator>

#include "text/cell_width_table.h"
#include "text/plane_kinds.h"

namespace vellix {

namespace {
// Below the combining diacritical marks every character takes one cell.
constexpr char32_t kFirstOther = 0x300;

static_assert(runs_ascend(kCellRuns));
constexpr std::array<CellKind, kPlaneKinds> kPlane =
    plane_kinds(kCellRuns, CellKind::kOne);
}  // namespace

CellKind cell_kind(char32_t c) {
  if (c < kFirstOther) return CellKind::kOne;
  if (c < kPlane.size()) return kPlane[c];
  const auto* end = std::end(kCellRuns);
  const auto* it = std::upper_bound(
      std::begin(kCellRuns), end, c,
      [](char32_t v, const CellRun& run) { return v < run.first; });
  // Only the run before the one found can hold c, and there is none when c precedes them all.
  if (it == std::begin(kCellRuns)) return CellKind::kOne;
  --it;
  return c <= it->last ? it->kind : CellKind::kOne;
}

}  // namespace vellix
