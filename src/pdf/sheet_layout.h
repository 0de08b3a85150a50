// How lines of cells are set on sheets of paper: wrapped at the sheet's
// width, headers and contents lines set with their numbers at the right
// margin, and the type size chosen so that a listing page fits on as few
// sheets as can hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pdf/line_builder.h"

namespace vellix {

/// Type sizes in tenths of a point.
constexpr int kLargestSize = 100;  ///< 10 pt
constexpr int kSmallestSize = 50;  ///< 5 pt, the smallest that is legible
/// Line spacing as a multiple of the type size.
constexpr double kLeading = 1.2;
/// Margin on every side, in points (half an inch).
constexpr double kMargin = 36;
/// The columns of text a sheet always holds when its size allows: the
/// width that source text is written for.
constexpr int kTextColumns = 80;

/// The sheet and the grid on it.
struct SheetGeometry {
  double width = 0;   ///< paper width in points
  double height = 0;  ///< paper height in points
  /// Width of a cell as a fraction of the type size.
  double cell_em = 0;
  /// Cells across at type size `tenths`.
  int columns_at(int tenths) const;
  /// Rows down at type size `tenths`.
  int rows_at(int tenths) const;
};

/// Rows that `cells` take cut at `columns` columns a row; one for none.
int64_t rows_for(std::span<const Cell> cells, size_t columns);
/// Rows that `line` takes, in either form.
int64_t rows_for(const PageLine& line, size_t columns);

/// A line set in two parts across the full width: `left`, a name, from
/// the left margin and `right` ending at the right margin, with a filler
/// between them (blanks, or dot leaders with a blank either side). `left`
/// wraps short of the column that `right` takes, after its punctuation
/// where it can (name_row_cells), so that `right` is never cut and stands
/// on the last row. A `centre` stands in the middle of the last row where
/// it leaves two blanks either side, else before `right` as part of it.
struct SplitLine {
  std::vector<Cell> left;
  /// The extras of `left`'s cells, which its rows keep.
  std::vector<CellExtra> left_extras;
  std::vector<Cell> centre;
  std::vector<Cell> right;
  bool dot_leaders = false;
  /// The rows at `columns` across, each one PageLine (those after the
  /// first marked as going on from the one before).
  std::vector<PageLine> rows(size_t columns) const;
  /// How many rows() gives, without making them.
  int64_t row_count(size_t columns) const;

 private:
  size_t least_gap() const { return dot_leaders ? 5 : 2; }
  size_t centre_gap() const { return 2; }
  bool centre_fits(size_t columns, size_t* at) const;
  std::vector<PageLine> rows_with(size_t columns,
                                  std::span<const Cell> right_part) const;
  int64_t row_count_with(size_t columns, size_t right_columns) const;
};

/// The header of a listing page: the file's name at the left, "Page - N"
/// at the right, and on its later sheets "Page - N (continued)".
class PageHeading {
 public:
  PageHeading() = default;
  /// The heading of page `page` of the file `name` (decoded as a line is,
  /// its line feeds shown), with the file's `date` in the middle (none
  /// when empty).
  PageHeading(std::string_view name, int64_t page, std::string_view date = {});
  /// The same name's heading on page `page`, the name not decoded again.
  void renumber(int64_t page);
  /// The heading of the page's first sheet, or of its later ones.
  const SplitLine& on_sheet(bool later) const {
    return later ? later_ : first_;
  }

 private:
  SplitLine first_;
  SplitLine later_;
};

/// Columns that a line number takes in the gutter left of the text, with
/// the blank after it: room for at least four digits, and for the largest
/// number among `lines`.
int gutter_for(std::span<const PageLine> lines);

/// How a page is set: at `tenths` on `sheets` sheets.
struct PageFit {
  int tenths = kSmallestSize;
  int64_t sheets = 1;
};

/// How a page of `lines` is set behind `heading`, with a gutter of `gutter`
/// columns left of the text: on as few sheets as it takes at the smallest
/// size, and at the largest size, up to kLargestSize, at which it fits on
/// that many; no larger than leaves kTextColumns of text, where even the
/// smallest size does.
PageFit fit_page(const SheetGeometry& geometry, const PageHeading& heading,
                 std::span<const PageLine> lines, int gutter);

/// The size of the contents sheets: the largest at which kTextColumns
/// columns and 57 rows fit.
int contents_size(const SheetGeometry& geometry);

/// What a row of a sheet holds.
enum class RowKind : uint8_t {
  kText,    ///< a stretch of one of the lines
  kHeader,  ///< a row of the sheet's header
  kRule,    ///< the empty row under the header, with a rule through it
};

/// One row of a sheet: a stretch of a line's cells.
struct SheetRow {
  const Cell* cells = nullptr;
  /// For a line kept as text, its cells as bytes, and `cells` null.
  const char* text = nullptr;
  size_t count = 0;
  RowKind kind = RowKind::kText;
  /// The row goes on from the row before (a wrapped line, or a line that
  /// goes on from the previous listing page).
  bool continued = false;
  /// The table row a contents line leads to, or -1.
  int64_t link = -1;
  /// The number of its line in the file; 0 for a header.
  int64_t number = 0;
  /// For text, the index of its line among those laid out, and of its
  /// first cell in that line.
  size_t line_index = 0;
  size_t cell_index = 0;
  /// The line the cells belong to, for their extras (null for none).
  const PageLine* line = nullptr;
};

/// The rows of one sheet.
using Sheet = std::vector<SheetRow>;

/// Cuts `lines` into rows of at most `columns` columns and deals them onto
/// sheets of `rows` rows. Each sheet opens with its header rows (`first`
/// on the first, `later` after it; a header never takes the whole sheet)
/// and, when there are any, an empty row under them.
std::vector<Sheet> lay_out_sheets(std::span<const PageLine> lines,
                                  size_t columns, int rows,
                                  std::span<const PageLine> first = {},
                                  std::span<const PageLine> later = {});

}  // namespace vellix
