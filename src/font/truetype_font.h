// A TrueType or OpenType font read for embedding in a PDF (its outlines
// TrueType, or CFF through cff_outlines.h): its metrics, its map from
// characters to glyphs, the advance of each glyph, and a subset of it that
// holds only the glyphs a document uses. Every table is checked before it
// is trusted, so a damaged or hostile file gives a message, never a read
// past its end. Font parsing is written here rather than taken from
// FreeType because only these few tables are needed and their reading is
// small, while a subsetter would be needed on top of FreeType anyway.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/cff_outlines.h"
#include "font/char_map.h"
#include "font/font_bytes.h"
#include "font/glyph_table.h"
#include "font/sfnt_file.h"
#include "host/files.h"

namespace vellix {

/// Facts a PDF font descriptor needs, in font units.
struct FontMetrics {
  uint16_t units_per_em = 1000;
  int16_t ascent = 0, descent = 0, cap_height = 0;     // descent negative
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // head bbox
  double italic_angle = 0;
  bool fixed_pitch = false;
  uint16_t weight_class = 400;
  std::string postscript_name;  // sanitized to PDF-name-safe ASCII
};

/// A parsed TrueType font; cheap to copy (the file's bytes are shared).
class TrueTypeFont {
 public:
  /// Parses and checks a TrueType or OpenType font file (glyf or CFF
  /// outlines), face `face` of a collection; nothing with *err set
  /// (damaged, not a font, licence forbids embedding, ...).
  static std::optional<TrueTypeFont> parse(std::string bytes, std::string* err,
                                           int face = 0);
  /// The font's metrics for a font descriptor.
  const FontMetrics& metrics() const { return metrics_; }
  /// Number of glyphs; glyph ids run from 0 to one less.
  uint16_t glyph_count() const { return glyph_count_; }
  /// The glyph of a character, 0 (.notdef) when the font lacks it.
  uint16_t glyph_for(char32_t code_point) const {
    return char_map_.glyph_for(code_point);
  }
  /// Advance width of a glyph in font units (that of glyph 0 for a glyph
  /// the font does not have).
  uint16_t advance_width(uint16_t glyph) const;
  /// True when the glyph's outline draws something: false for an empty
  /// glyph (a space's, or one a colour emoji font draws only as a bitmap)
  /// and for a CFF charstring that cannot be followed.
  bool has_outline(uint16_t glyph) const;
  /// The horizontal extent of a glyph's outline in font units, as its
  /// header gives it; false for an empty glyph.
  bool outline_extent(uint16_t glyph, int16_t* x_min, int16_t* x_max) const;
  /// The vertical extent likewise.
  bool outline_height(uint16_t glyph, int16_t* y_min, int16_t* y_max) const;
  /// A font file for embedding (FontFile2) holding only the glyphs marked in
  /// `used` (plus glyph 0 and composite components), glyph ids unchanged.
  /// Glyphs past the last one kept are left out. The subset is a whole
  /// font of its own: outlines, metrics and hinting, a cmap of just the
  /// characters of the glyphs kept, the names up to the PostScript name,
  /// post without glyph names, and OS/2 (its licence's permissions); the
  /// layout tables are dropped. A font whose licence forbids subsetting
  /// keeps all its glyphs. The same font and `used` always give the same
  /// bytes.
  std::string subset(const std::vector<bool>& used) const {
    return subset(used, 0, nullptr);
  }
  /// The same, with `boxes` further glyphs drawn as glyph 0 (each box of
  /// its own glyph, so that a reader that takes a glyph's text by its id
  /// tells the missing characters apart): their ids, glyphs the subset
  /// has no use for, go in `*box_ids` (fewer where the font has too few
  /// such, none for CFF outlines or a font kept whole).
  std::string subset(const std::vector<bool>& used, size_t boxes,
                     std::vector<uint16_t>* box_ids) const;
  /// False when the font's licence says it may be embedded only whole
  /// (OS/2 fsType bit 8): then `subset` keeps every glyph.
  bool may_subset() const { return may_subset_; }
  /// True for PostScript (CFF) outlines: subset() then gives a CID-keyed
  /// CFF font (FontFile3, CIDFontType0C) whose CIDs are the glyph ids.
  bool has_cff_outlines() const { return cff_outlines_; }
  /// The whole file as parsed.
  const std::string& bytes() const { return *bytes_; }
  /// Which face of a collection it is, 0 for a single font.
  int face() const { return face_; }

 private:
  TrueTypeFont() = default;
  bool read_tables(std::string* err, int face);
  std::optional<ByteSpan> table(std::string_view tag) const;

  std::shared_ptr<const std::string> bytes_;
  ByteSpan file_;  // bytes_, which never moves
  int face_ = 0;
  SfntDirectory directory_;
  FontMetrics metrics_;
  uint16_t glyph_count_ = 0;
  uint16_t long_metrics_ = 0;  // hhea.numberOfHMetrics
  ByteSpan hmtx_;
  CharMap char_map_;
  GlyphTable glyphs_;
  CffOutlines cff_;
  bool cff_outlines_ = false;
  bool may_subset_ = true;
};

/// Reads the font file `path` through the host and parses it (face `face`
/// of a collection); nothing with *err set to a message that begins with
/// `path` when the file cannot be read, is too large for a font, or does
/// not parse.
std::optional<TrueTypeFont> load_font_file(FileSystem& fs,
                                           const std::string& path,
                                           std::string* err, int face = 0);

}  // namespace vellix
