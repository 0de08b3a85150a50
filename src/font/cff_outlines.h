// The outlines of an OpenType font with PostScript outlines: its CFF
// table, read with every structure checked against the table, and a
// subset of it that holds only the glyphs a document uses, written as a
// CID-keyed CFF font whose CIDs are the glyph ids of the whole font (so
// that a PDF addresses its glyphs exactly as in a TrueType subset).
// Subroutines no kept glyph calls are emptied, which is what makes a
// subset of a large CJK font small: its outlines live mostly in them.
// Written here, beside the TrueType subsetter, because no CFF subsetting
// library is packaged for both builds: Debian has HarfBuzz's subsetter for
// Linux only, and nothing of the kind for MinGW-w64.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/font_bytes.h"

namespace vellix {

/// One INDEX of a CFF table: a count of objects and where each lies.
class CffIndex {
 public:
  /// Reads the INDEX at `offset` of `table`; false when it does not fit.
  /// `*end` is set to the first byte after it.
  bool read(ByteSpan table, size_t offset, size_t* end);
  /// Number of objects.
  size_t count() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  /// Object `i`.
  ByteSpan at(size_t i) const;

 private:
  ByteSpan data_;  // the bytes the offsets count from, less one
  std::vector<uint32_t> offsets_;
};

/// An operator of a CFF DICT with the bytes of its operands.
struct CffDictEntry {
  uint16_t op = 0;  ///< 1200 + b for the escaped operator 12 b
  ByteSpan operands;
};

/// The CFF table of a font.
class CffOutlines {
 public:
  /// Reads `cff` for a font of `glyph_count` glyphs; false with `*err`
  /// when it is damaged or not a font this program can subset.
  bool read(ByteSpan cff, uint16_t glyph_count, std::string* err);
  /// True when the glyph's charstring, followed through its subroutines,
  /// draws a line or a curve; false for one that draws nothing and for one
  /// that cannot be followed (a subroutine that calls itself, say).
  bool draws(uint16_t glyph) const;
  /// A CID-keyed CFF font of the glyphs that `keep` marks and glyph 0,
  /// each at a CID equal to its glyph id. The same table and `keep`
  /// always give the same bytes.
  std::string subset(const std::vector<bool>& keep) const;

 private:
  using DictEntry = CffDictEntry;
  struct PrivateDict {
    std::vector<DictEntry> entries;  // without Subrs
    CffIndex subrs;
  };

  ByteSpan table_;
  ByteSpan name_;
  std::vector<DictEntry> top_;  // less what the subset writes anew
  CffIndex strings_;
  CffIndex global_subrs_;
  CffIndex char_strings_;
  bool cid_keyed_ = false;
  std::vector<uint16_t> cid_of_;  // CID of each glyph (CID-keyed)
  std::vector<uint8_t> fd_of_;    // font DICT of each glyph
  std::vector<std::vector<DictEntry>> font_dicts_;  // less Private
  std::vector<PrivateDict> privates_;               // one per font DICT

  friend class CffWriter;
};

}  // namespace vellix
