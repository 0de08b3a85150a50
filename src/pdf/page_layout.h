// How the listing's text is set on sheets of paper: characters decoded from
// UTF-8 into cells of a fixed grid, tabs expanded, what cannot be printed
// shown visibly, lines wrapped at the sheet's width, headers and contents
// lines set with their numbers at the right margin, and the type size
// chosen so that a listing page fits on as few sheets as can hold it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8_decoder.h"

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
  /// The cell goes on with the cluster of the cell before it (a letter a
  /// zero width joiner links, a flag's second half, a spacing mark).
  uint32_t cluster_tail : 1 = 0;
  // Every bit a member, so that cell_bits() reads no padding.
  uint32_t spare : 7 = 0;
};

/// A cell's four bytes as one number: the code in the low 21 bits, then
/// the marker (kMarkerBit), the wide tail and the extras, as the tests
/// check, so that a run of plain ASCII in one colour is told from the rest
/// with one comparison a cell.
inline uint32_t cell_bits(const Cell& cell) {
  uint32_t bits = 0;
  std::memcpy(&bits, &cell, sizeof bits);
  return bits;
}
constexpr uint32_t kMarkerBit = 1u << 21;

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
  /// A line of a file whose cells are all plain printable ASCII (its tabs
  /// as blanks) is kept as their characters, one byte a cell, with
  /// `cells` empty: most source lines are, and on the PDF of /usr/include
  /// building and painting them so took a fifth fewer instructions than
  /// as cells (a tenth of the main thread's own). Anything else that joins
  /// the line makes it cells (to_cells()).
  std::string text;
  bool as_text = false;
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

/// Turns a line kept as text into the same cells.
void to_cells(PageLine* line);

/// Turns a file's units into lines of cells (or of text, while they are
/// plain; see PageLine). Tabs stop at every 8th column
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
  void put_tab(PageLine* line);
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

/// Columns that `cells` take on the grid. Every count of columns (tabs
/// aside) goes through this and cells_within(). A wide character is two
/// cells and a combining mark none, so the cells are the columns.
inline size_t columns_of(std::span<const Cell> cells) { return cells.size(); }

/// How many of `cells`, from the first, fit in `columns` columns, one less
/// where a wide character would be cut in two; at least one when there are
/// any, so that cutting rows always moves on.
inline size_t cells_within(std::span<const Cell> cells, size_t columns) {
  size_t n = std::min(cells.size(), columns);
  if (n > 1 && n < cells.size() && cells[n].wide_tail) --n;
  return std::max<size_t>(n, cells.empty() ? 0 : 1);
}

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

/// A line set in two parts across the full width: `left` from the left
/// margin and `right` ending at the right margin, with a filler between
/// them (blanks, or dot leaders with a blank either side). `left` wraps
/// short of the column that `right` takes, so that `right` is never cut
/// and stands on the last row.
struct SplitLine {
  std::vector<Cell> left;
  /// The extras of `left`'s cells, which its rows keep.
  std::vector<CellExtra> left_extras;
  std::vector<Cell> right;
  bool dot_leaders = false;
  /// The rows at `columns` across, each one PageLine (those after the
  /// first marked as going on from the one before).
  std::vector<PageLine> rows(size_t columns) const;
  /// How many rows() gives, without making them.
  int64_t row_count(size_t columns) const;

 private:
  size_t least_gap() const { return dot_leaders ? 5 : 2; }
};

/// The header of a listing page: the file's name at the left, "Page - N"
/// at the right, and on its later sheets "Page - N (continued)".
class PageHeading {
 public:
  PageHeading() = default;
  /// The heading of page `page` of the file `name` (decoded as a line is,
  /// its line feeds shown).
  PageHeading(std::string_view name, int64_t page);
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
