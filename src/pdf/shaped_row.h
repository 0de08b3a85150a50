// A row that holds text to be ordered or shaped, laid out as plain facts
// for the painter: its clusters (a letter with its marks, a syllable, an
// emoji sequence) in the reading order of the Unicode Bidirectional
// Algorithm, each run of one font, one script and one direction shaped by
// the font's own layout tables, and each cluster's glyphs fitted into its
// cells (narrowed only when wider). The grid holds: a cluster keeps the
// cells it takes, only their order on the row changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/font_set.h"
#include "pdf/sheet_layout.h"

namespace vellix {

/// A glyph of a shaped row, in thousandths of the type size.
struct RowGlyph {
  uint16_t font = 0;
  uint16_t glyph = 0;
  int x = 0;  ///< from its unit's first glyph's pen position
  int y = 0;  ///< up from the baseline
  /// Its character's place in the run, for the order of the text.
  uint32_t cluster = 0;
  /// Its place in the order the engine drew the run in, from the left.
  uint32_t drawn = 0;
  /// The glyph's own code gives its character back.
  bool own = true;
  /// What its code reads back as instead, in ShapedRow::readings (none
  /// for its own).
  uint32_t reading_begin = 0;
  uint32_t reading_size = 0;
};

/// The clusters that are drawn together in the cells they take: one
/// cluster, or those that a ligature joins.
struct RowUnit {
  size_t first_cell = 0;  ///< on the row, from the left
  size_t cells = 0;
  /// Thousandths of the type size before the first glyph.
  int lead = 0;
  /// The horizontal scale of the glyphs, below 1 where they are wider
  /// than their cells.
  double squeeze = 1;
  /// The visible form of a control character or a bad byte.
  bool marker = false;
  /// Its clusters read right to left.
  bool rtl = false;
  /// The glyphs do not give back the text through the ToUnicode map, so
  /// the text goes with them.
  bool actual = false;
  /// The characters, in logical order.
  std::u32string text;
  size_t first_glyph = 0;
  size_t end_glyph = 0;
};

/// A row laid out; cleared and refilled row after row.
struct ShapedRow {
  /// In logical order, which is the order a reader of the content takes
  /// them in; each says where on the row it stands.
  std::vector<RowUnit> units;
  std::vector<RowGlyph> glyphs;
  std::u32string readings;
  /// Characters that no font has, and the first.
  int64_t missing = 0;
  char32_t first_missing = 0;
};

/// True when `row`, in cells, holds a character of a right-to-left script
/// or of a shaped script, or a mark drawn on a letter.
bool row_needs_shaping(const SheetRow& row);

/// Lays out `row` with `fonts` and its engines, whose cells are
/// `cell_width` thousandths of the type size wide.
void shape_row(const SheetRow& row, FontSet& fonts, int cell_width,
               ShapedRow* out);

}  // namespace vellix
