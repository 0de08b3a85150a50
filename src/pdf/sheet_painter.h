// The content stream of one sheet: its rows of cells drawn as text in the
// embedded fonts, markers in their colour, a hook in the margin before every
// row that goes on from the row above, and where each link's rows lie. A
// glyph of a fallback font, or a wide character, is fitted to its cells:
// centred when narrower, squeezed when wider; a combining mark is centred
// over the cell it follows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/font_set.h"
#include "pdf/page_layout.h"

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

  /// Sets `*content` to the drawing of `rows` at type size `tenths`, adds
  /// the areas of rows that link to `*links` and notes in `*missing` each
  /// character of the file's lines that no font has.
  void paint(const std::vector<Row>& rows, int tenths, std::string* content,
             std::vector<LinkArea>* links, MissingChars* missing);

 private:
  // An ASCII character's glyph as it goes into a string, found once: its
  // length (0 until found, 5 when the character needs ActualText) and
  // bytes.
  struct AsciiGlyph {
    uint8_t size = 0;
    char bytes[4] = {};
  };
  bool known_ascii(char32_t code) const {
    return code < ascii_.size() && ascii_[code].size - 1u < 4u;
  }
  void remember_ascii(char32_t code, std::string_view bytes);

  FontSet& fonts_;
  SheetGeometry geometry_;
  std::array<AsciiGlyph, 128> ascii_{};
};

}  // namespace vellix
