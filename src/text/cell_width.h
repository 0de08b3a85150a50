// How many cells of the grid a character takes, as a terminal counts them:
// two for East Asian wide and fullwidth characters and emoji, none for a
// combining mark (drawn on the cell before it) or an invisible format
// character, one for every other. The table comes from Unicode's own data
// through tools/make_cell_widths.py.
#pragma once

#include <cstdint>

namespace vellix {

/// How a character sits on the grid.
enum class CellKind : uint8_t {
  kOne,        ///< one cell
  kWide,       ///< two cells
  kCombining,  ///< drawn on the cell before, takes none
  kZero,       ///< not drawn, takes none (joiners, variation selectors)
};

/// Consecutive characters of one kind, for the generated table.
struct CellRun {
  char32_t first;
  char32_t last;
  CellKind kind;
};

/// The kind of `c`.
CellKind cell_kind(char32_t c);

/// Cells `c` takes: 0, 1 or 2.
inline int cell_count(CellKind kind) {
  return kind == CellKind::kWide ? 2 : kind == CellKind::kOne ? 1 : 0;
}

}  // namespace vellix
