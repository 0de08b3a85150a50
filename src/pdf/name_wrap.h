// Where a long name breaks across rows: after a "/", "_", "-" or "." in
// the last third of the row where there is one, so that a path breaks
// between its parts rather than in the middle of a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/line_builder.h"

namespace vellix {

/// How many of `cells`, from the first, go on a row of `columns` columns:
/// all of them when they fit; else up to and including the last "/", "_",
/// "-" or "." that falls in the row's last third; else as many as fit
/// (cells_within). At least one when there are any.
size_t name_row_cells(std::span<const Cell> cells, size_t columns);

/// Rows that the name `cells` takes at `columns` a row; one for none.
int64_t name_row_count(std::span<const Cell> cells, size_t columns);

/// Cells on the last of those rows.
size_t name_last_row_cells(std::span<const Cell> cells, size_t columns);

}  // namespace vellix
