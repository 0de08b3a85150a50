#include "pdf/name_wrap.h"

namespace vellix {

namespace {

bool breaks_after(const Cell& cell) {
  // A marker stands for a byte or a control character, never the name's
  // own punctuation.
  if (cell.marker) return false;
  return cell.code == '/' || cell.code == '_' || cell.code == '-' ||
         cell.code == '.';
}

}  // namespace

size_t name_row_cells(std::span<const Cell> cells, size_t columns) {
  if (columns_of(cells) <= columns) return cells.size();
  const size_t fit = cells_within(cells, columns);
  // The last third of the row: a break there leaves the row at least two
  // thirds full.
  const size_t least = fit - fit / 3;
  for (size_t n = fit; n >= least && n > 0; --n) {
    if (breaks_after(cells[n - 1])) return n;
  }
  return fit;
}

int64_t name_row_count(std::span<const Cell> cells, size_t columns) {
  if (columns_of(cells) <= columns) return 1;
  int64_t rows = 0;
  for (size_t at = 0; at < cells.size(); ++rows)
    at += name_row_cells(cells.subspan(at), columns);
  return rows;
}

size_t name_last_row_cells(std::span<const Cell> cells, size_t columns) {
  size_t at = 0;
  while (columns_of(cells.subspan(at)) > columns)
    at += name_row_cells(cells.subspan(at), columns);
  return cells.size() - at;
}

}  // namespace vellix
