// How the strings of a PDF's pages name one font's glyphs: by codes that
// the glyphs get in the order the pages first draw them, one byte long for
// the first 223, two for the next 7,936 and three for the rest, so that
// most documents take a byte a character and every glyph of the largest
// font still has a code. The font's encoding CMap maps the codes to CIDs
// (equal to glyph ids) and its ToUnicode map reads the same codes. Since
// the pages are drawn in order on one thread, the codes are the same
// however many threads compress them, and on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellix {

/// The text of a code that reads back as nothing (a second glyph of one
/// character), for GlyphCodes::code_reading.
constexpr char32_t kReadsAsNothing = 0xFFFFFFFF;

/// A glyph's code as a string holds it, before any escaping.
struct GlyphCode {
  uint8_t size = 0;  ///< 1 to 3 bytes
  unsigned char bytes[3] = {};
};

/// The codes one font's glyphs have been given.
class GlyphCodes {
 public:
  /// Codes for a font of `glyph_count` glyphs (at most 65,535).
  explicit GlyphCodes(uint16_t glyph_count) : ordinal_(glyph_count, 0) {}

  /// The code of `glyph`, given it now when it has none.
  GlyphCode code(uint16_t glyph) {
    uint16_t& n = ordinal_[glyph];
    if (n == 0) {
      glyphs_.push_back(glyph);
      n = static_cast<uint16_t>(glyphs_.size());
    }
    return code_at(n - 1u);
  }
  /// A code of its own for `glyph` that the ToUnicode map reads as `text`
  /// (a box's missing character, a glyph that draws several characters, a
  /// joiner carried with the character after it), given it now when that
  /// glyph and text have none; the glyph's own code where `text` is empty.
  GlyphCode code_reading(uint16_t glyph, std::u32string_view text);
  /// How many codes have been given.
  size_t size() const { return glyphs_.size(); }
  /// The glyph that got the `n`-th code, from 0.
  uint16_t glyph_at(size_t n) const { return glyphs_[n]; }
  /// The `n`-th code given, from 0.
  static GlyphCode code_at(size_t n);

  /// The number of codes that read as a missing character, the box's
  /// (glyph 0) with a text of its own.
  size_t box_readings() const;
  /// The encoding CMap named `name`: every code given, to its glyph's CID;
  /// the k-th code of box_readings() to `box_cids[k]` where there is one.
  std::string encoding_cmap(std::string_view name,
                            const std::vector<uint16_t>& box_cids = {}) const;
  /// The ToUnicode CMap: every code given to `unicode` of its glyph, but
  /// the box's (glyph 0).
  std::string to_unicode_cmap(const std::vector<char32_t>& unicode) const;

 private:
  std::vector<uint16_t> ordinal_;  // of each glyph's code, from 1; 0 for none
  std::vector<uint16_t> glyphs_;   // in the order of their codes
  // The codes given by code_reading(), by glyph and text, and the text of
  // each code (empty for a glyph's own).
  std::map<std::pair<uint16_t, std::u32string>, size_t> readings_;
  std::vector<std::u32string> texts_;
};

/// The CIDSystemInfo of the fonts and their encodings: CIDs are glyph ids.
inline constexpr char kIdentitySystemInfo[] =
    "<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>";

}  // namespace vellix
