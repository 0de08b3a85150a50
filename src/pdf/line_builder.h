// The listing's text as cells of a fixed grid: characters decoded from
// UTF-8, tabs expanded, what cannot be printed shown visibly, a wide
// character in two cells and a combining mark on the cell before it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/grapheme_clusters.h"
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
  /// Forgets the last line.
  void drop_back() { --size_; }

 private:
  std::vector<PageLine> lines_;
  size_t size_ = 0;
};

/// Appends `text` (ASCII) as plain cells.
void append_cells(std::vector<Cell>* cells, std::string_view text);

/// Turns a line kept as text into the same cells.
void to_cells(PageLine* line);

/// Turns a file's units into lines of cells (or of text, while they are
/// plain; see PageLine). Tabs stop at every 8th column (or as set)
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
  /// Before a page that ends inside a line is set: takes off the end of
  /// that line a cluster that the next page's text may still join (see
  /// ClusterBreaker::may_go_on), to begin the next page's part of the line
  /// with, so that a sheet never ends inside it.
  void hold_open_cluster(PageLines* lines);
  /// Shows an LF as ^J rather than ending the line (for a name).
  void show_line_feeds() { line_feed_shown_ = true; }
  /// Puts the tab stops every `columns` columns (at least 1).
  void set_tab_width(int columns) { tab_width_ = columns < 1 ? 1 : columns; }

 private:
  void put(Decoded d, PageLines* lines);
  void put_tab(PageLine* line);
  void put_character(char32_t c, PageLine* line);
  PageLine& open_line(PageLines* lines);

  Utf8Decoder decoder_;
  ClusterBreaker breaker_;
  // A cluster held back from the last page, with the extras of its cells.
  std::vector<Cell> held_;
  std::vector<CellExtra> held_extras_;
  bool line_open_ = false;       // a physical line has begun and not ended
  bool page_open_line_ = false;  // ... and has a PageLine on this page
  int64_t column_ = 0;
  int64_t number_ = 1;
  uint64_t cells_ = 0;
  bool line_feed_shown_ = false;
  int64_t tab_width_ = 8;
};

/// `text`, a line without its LF, as a PageLine, decoded and shown as the
/// lines of a file are.
PageLine line_of_text(std::string_view text);

/// Columns that `cells` take on the grid. Every count of columns (tabs
/// aside) goes through this and cells_within(). A wide character is two
/// cells and a combining mark none, so the cells are the columns.
inline size_t columns_of(std::span<const Cell> cells) { return cells.size(); }

/// How many of `cells`, from the first, fit in `columns` columns, fewer
/// where a cluster (a wide character, a flag, an emoji sequence, a letter
/// and its spacing marks) would be cut in two; at least one when there are
/// any, so that cutting rows always moves on.
inline size_t cells_within(std::span<const Cell> cells, size_t columns) {
  size_t n = std::min(cells.size(), columns);
  if (n < cells.size()) {
    // Back to the cluster's first cell; a cluster wider than the row is
    // cut where the row ends.
    size_t start = n;
    while (start > 0 && (cells[start].wide_tail || cells[start].cluster_tail))
      --start;
    if (start > 0) n = start;
  }
  return std::max<size_t>(n, cells.empty() ? 0 : 1);
}

}  // namespace vellix
