// A font's map from Unicode characters to its glyphs, read from the cmap
// table (format 4 for the Basic Multilingual Plane, format 12 for all of
// Unicode) into sorted ranges so that a look-up is a binary search; and
// the cmap table of a subset, written from those ranges.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font/font_bytes.h"

namespace vellix {

/// The characters of a font and the glyph of each.
class CharMap {
 public:
  /// Reads the best Unicode subtable of `cmap` (Windows full Unicode, then
  /// Unicode platform, then Windows BMP); glyphs at or past `glyph_count`
  /// count as missing. False with `*err` when the table is damaged or has
  /// no Unicode subtable.
  bool read(ByteSpan cmap, uint16_t glyph_count, std::string* err);
  /// The glyph of `code_point`, or 0 when the font has none.
  uint16_t glyph_for(char32_t code_point) const;
  /// A cmap table that maps the characters whose glyphs `keep` marks, and
  /// no others: a Windows BMP subtable (format 4), and a full Unicode one
  /// (format 12) when a character lies beyond the BMP or the BMP subtable
  /// would be too large.
  std::string table_for(const std::vector<bool>& keep) const;

 private:
  /// Consecutive characters from `first` to `last` with consecutive glyphs
  /// from `glyph`.
  struct Range {
    char32_t first = 0;
    char32_t last = 0;
    uint16_t glyph = 0;
  };
  bool read_format4(ByteSpan table, uint16_t glyph_count);
  bool read_format12(ByteSpan table, uint16_t glyph_count);
  uint16_t search(char32_t code_point) const;
  void add(char32_t first, char32_t last, uint32_t glyph, uint16_t glyph_count);

  std::vector<Range> ranges_;  // ascending, disjoint
  std::array<uint16_t, 128> ascii_{};
};

}  // namespace vellix
