// A font's glyph outlines: the loca table's offsets into the glyf table,
// checked once when read, and the components that make up a composite
// glyph, which a subset must keep with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/font_bytes.h"

namespace vellix {

/// Where each glyph's outline lies.
class GlyphTable {
 public:
  /// Reads `loca` (long offsets or short ones) for `glyph_count` glyphs of
  /// `glyf`, which must outlive this table. False with `*err` when an
  /// offset decreases or lies past glyf, or a glyph is too short to read,
  /// names a component that does not exist, or is a composite that contains
  /// itself or nests its components too deep.
  bool read(ByteSpan loca, ByteSpan glyf, bool long_offsets,
            uint16_t glyph_count, std::string* err);
  /// The outline bytes of `glyph`; empty for a glyph without one.
  ByteSpan outline(uint16_t glyph) const;
  /// True when `glyph` has a contour, or is a composite of which some
  /// component has one.
  bool draws(uint16_t glyph) const;
  /// Appends to `out` the glyphs that composite `glyph` is built from;
  /// appends nothing for a simple or empty glyph.
  void components(uint16_t glyph, std::vector<uint16_t>* out) const;
  /// Marks in `keep` every component of a glyph it marks, however deep.
  void close_over_components(std::vector<bool>* keep) const;
  /// The glyf and loca tables of the first `count` glyphs, those that
  /// `keep` leaves out empty and those that `as_box` marks drawn as glyph
  /// 0; true when loca needs long offsets.
  bool subset(const std::vector<bool>& keep, const std::vector<bool>& as_box,
              size_t count, std::string* glyf, std::string* loca) const;

 private:
  bool components_nest_soundly() const;

  ByteSpan glyf_;
  std::vector<uint32_t> offsets_;  // glyph_count + 1, ascending
};

}  // namespace vellix
