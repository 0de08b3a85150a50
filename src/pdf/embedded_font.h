// A font of the listing as a PDF holds it: a Type 0 font over a
// CIDFontType2 (TrueType outlines) or a CIDFontType0 (CFF outlines) whose
// CIDs are its glyph ids, addressed by codes of one to three bytes that
// its own encoding CMap maps to them (see glyph_codes.h), and a ToUnicode
// map so that the text can be copied and searched. In the
// main font every glyph is set in a cell of one width so the grid holds
// with any font; a fallback font keeps its own widths, and the painter
// fits its glyphs to their cells. Which glyphs the pages used is noted as they
// are drawn, and the font objects are written once at the end, with a subset of
// the font that holds just those glyphs.
#pragma once

#include <cstdint>
#include <vector>

#include "font/truetype_font.h"
#include "pdf/glyph_codes.h"
#include "pdf/pdf_document.h"

namespace vellix {

/// Object numbers of the font's six objects.
struct FontObjects {
  uint32_t type0 = 0, cid_font = 0, descriptor = 0, file = 0, to_unicode = 0,
           encoding = 0;
};

/// The font of one PDF and the use its pages made of it.
class EmbeddedFont {
 public:
  /// The main font (`grid`: every glyph one cell wide) or a fallback.
  explicit EmbeddedFont(TrueTypeFont font, bool grid = true);

  /// Width of a cell in thousandths of the type size.
  int cell_width() const { return cell_width_; }
  /// The font itself.
  const TrueTypeFont& font() const { return font_; }
  /// How far the glyph's own design moves on after it, in thousandths of
  /// the type size: a cell in the main font, its advance in a fallback.
  int advance(uint16_t glyph) const;
  /// The middle of the glyph's outline from its origin, in thousandths of
  /// the type size (the middle of its advance when the outline is empty).
  int middle(uint16_t glyph) const;
  /// The width the PDF gives `glyph`, in thousandths of the type size.
  int pdf_width(uint16_t glyph) const;
  /// Gives `glyph` the width `cells_width` unless it has one already, and
  /// returns its width: a glyph as wide as the cells it stands in leaves
  /// no gap at which a text extractor would see a blank.
  int set_width(uint16_t glyph, int cells_width);
  /// The glyph that draws `code_point`, 0 when the font lacks it; marks it
  /// used. `*mapped` tells whether the ToUnicode map gives back
  /// `code_point` for that glyph (it holds one character per glyph: the
  /// printable ASCII one if any, else the first drawn with it).
  uint16_t glyph(char32_t code_point, bool* mapped) {
    return use(font_.glyph_for(code_point), code_point, mapped);
  }
  /// As glyph(), for a glyph `g` that the caller has already looked up.
  uint16_t use(uint16_t g, char32_t code_point, bool* mapped) {
    if (!used_[g]) {
      used_[g] = true;
      if (unicode_[g] == 0) unicode_[g] = code_point;
    }
    *mapped = g != 0 && unicode_[g] == code_point;
    return g;
  }

  /// The code that draws `glyph` in a string, given it when first drawn.
  GlyphCode code(uint16_t glyph) { return codes_.code(glyph); }
  /// A code that draws `glyph` and reads back as `text` (see
  /// GlyphCodes::code_reading); the glyph's own for no text.
  GlyphCode code_reading(uint16_t glyph, std::u32string_view text) {
    used_[glyph] = true;
    return codes_.code_reading(glyph, text);
  }

  /// Writes the font's objects into `doc` at the numbers `objects`.
  void write(PdfDocument& doc, const FontObjects& objects);

 private:
  void append_widths(std::string* text) const;

  TrueTypeFont font_;
  bool grid_ = true;
  int cell_width_ = 0;
  std::vector<bool> used_;
  // Set by set_width, kNoWidth for none: a mark a shaped row draws over its
  // letter is given no width.
  static constexpr int kNoWidth = -1;
  std::vector<int> widths_;
  std::vector<char32_t> unicode_;
  GlyphCodes codes_;
};

}  // namespace vellix
