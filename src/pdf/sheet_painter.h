// The content stream of one sheet: its rows of cells drawn as text in the
// embedded fonts (a glyph of a fallback font, or a wide character, fitted
// to its cells: centred when narrower, squeezed when wider; a combining
// mark centred over the cell it follows), markers in their colour, a hook
// before every row that goes on from the row above, a hairline under the
// header, line numbers in a gutter when asked for, and where each link's
// rows lie.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/font_set.h"
#include "pdf/shaped_row.h"
#include "pdf/sheet_layout.h"

namespace vellix {

/// Where the rows of one contents line lie on its sheet, in points.
struct LinkArea {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t row = -1;  ///< the table row it leads to
};

/// The characters of a file that no font has: how many, and the first.
struct MissingChars {
  int64_t count = 0;
  char32_t first = 0;
  int64_t line = 0;  ///< the line of the first
};

/// Draws sheets for one document.
class SheetPainter {
 public:
  SheetPainter(FontSet& fonts, const SheetGeometry& geometry)
      : fonts_(fonts), geometry_(geometry) {}

  /// Sets `*content` to the drawing of `rows` at type size `tenths`, the
  /// text `gutter` columns in from the margin with each line's number in
  /// that gutter (none for 0); adds the areas of rows that link to
  /// `*links` and notes in `*missing` each character of the file's lines
  /// that no font has.
  void paint(const Sheet& rows, int tenths, int gutter, std::string* content,
             std::vector<LinkArea>* links, MissingChars* missing);

 private:
  // How an ASCII character's glyph goes into a string, learnt when it is
  // first drawn: copied as its `size` bytes, or, while `size` is 0, not
  // yet known or drawn with its text beside it as any other character
  // that the ToUnicode map cannot give back.
  struct AsciiGlyph {
    uint8_t size = 0;
    char bytes[4] = {};
  };
  static constexpr size_t kAsciiGlyphs = 128;
  bool plain_ascii(char32_t code) const {
    return code < kAsciiGlyphs && ascii_[code].size != 0;
  }
  void remember_ascii(char32_t code, std::string_view bytes);
  // The text state that runs from row to row: the type size, the font
  // set last and the colour.
  struct TextState {
    double size = 0;
    uint16_t font = 0;
    bool marker_colour = false;
  };
  // Draws a row in one font's glyphs per cell, its ASCII copied by
  // copy_ascii where its glyphs are known, the rest cell by cell.
  void append_text(std::string* out, const SheetRow& row, MissingChars* missing,
                   TextState* state);
  class TextRun;
  // Copies the known ASCII glyphs from cell `i` on; returns the cell after.
  size_t copy_ascii(TextRun& run, size_t i) const;
  // Draws the character at cell `i` (with its tail when wide); returns the
  // cell after.
  size_t append_cell(TextRun& run, size_t i);
  // A cell's character and the glyph chosen for it.
  struct CellGlyph {
    Cell cell;
    size_t index = 0;  // in its line, for its extras
    size_t next = 0;   // the cell after it on the row
    GlyphChoice glyph;
    int span = 0;  // its cells' width, in thousandths of the type size
    bool wide = false;
  };
  // Draws a glyph of a fallback font that reads back as its character.
  void append_fitted(TextRun& run, const GlyphChoice& g, int span);
  // Draws a glyph with the text it reads back as, and its marks.
  void append_with_text(TextRun& run, const CellGlyph& cell);
  // Draws the marks among [first, end) centred over cells `span` wide.
  void append_marks(TextRun& run, const CellExtra* first, const CellExtra* end,
                    int span);
  // Draws a glyph fitted to cells `span` wide: centred when it is narrower,
  // squeezed to them when wider. The PDF gives the glyph the width of its
  // cells, so that a text extractor sees no gap around it.
  void fit(TextRun& run, const GlyphChoice& g, int span);
  // Draws a row that is ordered or shaped (see shaped_row.h).
  void append_shaped(std::string* out, const SheetRow& row,
                     MissingChars* missing, TextState* state);

  FontSet& fonts_;
  SheetGeometry geometry_;
  std::array<AsciiGlyph, kAsciiGlyphs> ascii_{};
  size_t last_size_ = 0;    // of the last content drawn
  ShapedRow shaped_;        // the last shaped row's, kept for its storage
  std::u32string reading_;  // what a glyph's code reads back as
  std::u32string foreign_;  // a word's characters that the main font lacks
  // What a fallback glyph that reads back as its character writes, once
  // its font is set and no string is open, in cells `span` wide: the same
  // bytes each time, since its code and width stay as first given. Keyed
  // by font << 16 | glyph. Working them out again took about 600
  // instructions a Chinese character, half the painting.
  struct FittedGlyph {
    int span = 0;
    std::string bytes;
  };
  std::unordered_map<uint32_t, FittedGlyph> fitted_;
};

}  // namespace vellix
