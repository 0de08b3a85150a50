// How the listing's text is set on sheets of paper: characters decoded from
// UTF-8 into cells of a fixed grid, tabs expanded, what cannot be printed
// shown visibly, lines wrapped at the sheet's width, and the type size
// chosen so that a listing page fits on one sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font/utf8_decoder.h"

namespace vellix {

/// One cell of the grid: the character drawn there, and whether it is a
/// marker (the visible form of a control character or a byte that is not
/// UTF-8), drawn in the marker colour. A wide character takes two cells,
/// the second marked as its tail; a cell that combining marks or invisible
/// characters follow is marked as having extras.
struct Cell {
  // Four bytes a cell: a page of long lines holds many.
  uint32_t code : 21 = ' ';
  uint32_t marker : 1 = 0;
  uint32_t wide_tail : 1 = 0;
  uint32_t extras : 1 = 0;
};

/// A character that takes no cell of its own, attached to the cell before
/// it: a combining mark, drawn on that cell, or an invisible character
/// (a joiner, a variation selector), kept for the text only.
struct CellExtra {
  uint32_t cell = 0;  ///< the index of the cell in its line
  char32_t code = 0;
  bool drawn = false;
};

/// One line of text as it is set: a physical line of the file, or the part
/// of one that falls on a listing page.
struct PageLine {
  std::vector<Cell> cells;
  /// What follows cells without a cell of its own, in order.
  std::vector<CellExtra> extras;
  /// Some cell is a wide character's tail: rows cannot be cut anywhere.
  bool wide = false;
  /// The line goes on from the previous listing page.
  bool continued = false;
  /// Its number in the file, from 1.
  int64_t number = 0;
  /// For a contents line, the table row it leads to; -1 otherwise.
  int64_t link = -1;
};

/// The lines of one listing page. Clearing keeps every line's storage, so
/// that page after page is set without allocating.
class PageLines {
 public:
  /// A new empty line at the end; references to earlier lines may move.
  PageLine& add();
  /// Forgets every line, keeping their storage.
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  PageLine& back() { return lines_[size_ - 1]; }
  /// The lines, valid until the next add().
  std::span<const PageLine> view() const { return {lines_.data(), size_}; }
  /// Forgets the first `lines` lines and the first `cells` cells of the
  /// line after them, which is then marked as going on from before.
  void drop_front(size_t lines, size_t cells);

 private:
  std::vector<PageLine> lines_;
  size_t size_ = 0;
};

/// Appends `text` (ASCII) as plain cells.
void append_cells(std::vector<Cell>* cells, std::string_view text);

/// Turns a file's units into lines of cells. Tabs stop at every 8th column
/// of the physical line; a control character is shown as "^" and a letter
/// (form feed as ^L, DEL as ^?), a C1 control as "<U+0085>", a byte that is
/// not UTF-8 as "<FF>", all as markers; the LF ends the line.
class LineBuilder {
 public:
  /// Starts a new file: line 1, nothing open.
  void start_file();
  /// Starts a new listing page: a line still open goes on as a new
  /// PageLine marked as continued.
  void start_page() {
    page_open_line_ = false;
    cells_ = 0;
  }
  /// Adds one unit's bytes to `lines`, opening a line as needed.
  void add_unit(std::string_view text, PageLines* lines);
  /// Ends the file: an unfinished UTF-8 sequence shows as bad bytes.
  void end_file(PageLines* lines);
  /// Cells made since the page started.
  uint64_t cells() const { return cells_; }
  /// Shows an LF as ^J rather than ending the line (for a name).
  void show_line_feeds() { line_feed_shown_ = true; }

 private:
  void put(Decoded d, PageLines* lines);
  void put_character(char32_t c, PageLine* line);
  PageLine& open_line(PageLines* lines);

  Utf8Decoder decoder_;
  bool line_open_ = false;       // a physical line has begun and not ended
  bool page_open_line_ = false;  // ... and has a PageLine on this page
  int64_t column_ = 0;
  int64_t number_ = 1;
  uint64_t cells_ = 0;
  bool line_feed_shown_ = false;
};

/// `text`, a line without its LF, as a PageLine, decoded and shown as the
/// lines of a file are.
PageLine line_of_text(std::string_view text);

/// Type sizes in tenths of a point.
constexpr int kLargestSize = 100;  ///< 10 pt
constexpr int kSmallestSize = 50;  ///< 5 pt, the smallest that is legible
/// Line spacing as a multiple of the type size.
constexpr double kLeading = 1.2;
/// Margin on every side, in points (half an inch).
constexpr double kMargin = 36;

/// The sheet and the grid on it.
struct SheetGeometry {
  double width = 612;   ///< paper width in points
  double height = 792;  ///< paper height in points
  /// Width of a cell as a fraction of the type size.
  double cell_em = 0.6;
  /// Cells across at type size `tenths`.
  int columns_at(int tenths) const;
  /// Rows down at type size `tenths`.
  int rows_at(int tenths) const;
};

/// Rows a line of `cells` cells takes at `columns` cells a row.
inline int64_t rows_for(size_t cells, int columns) {
  if (cells == 0) return 1;
  return static_cast<int64_t>((cells + columns - 1) / columns);
}

/// Cells of `line` from `at` that go on one row of `columns` cells: as
/// many as fit, less one where a wide character would be cut in two.
size_t row_cells(const PageLine& line, size_t at, int columns);

/// Rows `line` takes at `columns` cells a row.
int64_t rows_for(const PageLine& line, int columns);

/// The largest size, from kSmallestSize to kLargestSize, at which a header
/// of `header_cells` cells, an empty row and `lines` fit on one sheet;
/// kSmallestSize when none does.
int fit_size(const SheetGeometry& geometry, size_t header_cells,
             std::span<const PageLine> lines);

/// The size of the contents sheets: the largest at which 80 columns and 57
/// rows fit.
int contents_size(const SheetGeometry& geometry);

/// One row of a sheet: a stretch of a line's cells.
struct Row {
  const Cell* cells = nullptr;
  size_t count = 0;
  /// The line the cells belong to, for their extras.
  const PageLine* line = nullptr;
  /// The row goes on from the row before (a wrapped line, or a line that
  /// goes on from the previous listing page).
  bool continued = false;
  /// The table row a contents line leads to, or -1.
  int64_t link = -1;
  /// The number of its line in the file; 0 for a header.
  int64_t number = 0;
};

/// Cuts `lines` into rows of at most `columns` cells and deals them onto
/// sheets of `rows` rows. When `first_header` is given, each sheet opens
/// with a header (`later_header` after the first) and an empty row.
std::vector<std::vector<Row>> lay_out_sheets(
    std::span<const PageLine> lines, int columns, int rows,
    const PageLine* first_header = nullptr,
    const PageLine* later_header = nullptr);

}  // namespace vellix
