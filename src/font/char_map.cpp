/*
 * Turns a font's character map into sorted ranges of code points with consecutive glyphs, answers
 * lookups from them, and writes a new table for a subset. read() picks the best subtable and hands
 * it to the reader for its format; both readers feed add(), which checks, clips and merges what
 * goes into ranges_. Lookups go through ascii_ for the lowest code points and a binary search of
 * ranges_ for the others, so read() must succeed before glyph_for() or table_for() has anything to
 * give. Glyph 0 stands for "not mapped" throughout.
 */
#include "font/char_map.h"

#include <algorithm>

namespace vellix {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// How much a subtable is preferred: full Unicode over the BMP only, and
// the Windows platform's over the Unicode platform's; 0 for none usable.
int preference(uint16_t platform, uint16_t encoding, uint16_t format) {
  if (format == 12) {
    if (platform == 3 && encoding == 10) return 4;
    if (platform == 0) return 3;
  }
  if (format == 4) {
    if (platform == 3 && encoding == 1) return 2;
    if (platform == 0) return 1;
  }
  return 0;
}

}  // namespace

// Keeps ranges_ ascending and disjoint, which the binary search in search() relies on. A range
// that starts at or before the end of the last one is dropped whole, so entries must arrive in
// ascending order to be kept.
void CharMap::add(char32_t first, char32_t last, uint32_t glyph,
                  uint16_t glyph_count) {
  if (glyph == 0 || glyph >= glyph_count || first > kLastCodePoint) return;
  // Clips the range where its glyphs would run past the font: with 100 glyphs, a range from 0x41
  // at glyph 90 ends at 0x4A, which has glyph 99.
  last = std::min({last, kLastCodePoint,
                   static_cast<char32_t>(first + (glyph_count - 1 - glyph))});
  if (!ranges_.empty()) {
    Range& prev = ranges_.back();
    if (first <= prev.last) return;  // overlaps what an earlier entry mapped
    if (first == prev.last + 1 &&
        glyph == prev.glyph + (prev.last - prev.first) + 1) {
      prev.last = last;
      return;
    }
  }
  ranges_.push_back({first, last, static_cast<uint16_t>(glyph)});
}

bool CharMap::read_format4(ByteSpan table, uint16_t glyph_count) {
  const size_t segments = table.u16(6) / 2;
  const size_t ends = 14, starts = 16 + 2 * segments,
               deltas = 16 + 4 * segments, range_offsets = 16 + 6 * segments;
  if (!table.has(0, 16 + 8 * segments)) return false;
  // Segments that overlap an earlier one are passed over, so that no
  // character is visited twice however the segments are laid.
  int32_t covered = -1;
  for (size_t i = 0; i < segments; ++i) {
    const uint16_t end = table.u16(ends + 2 * i);
    const uint16_t start = table.u16(starts + 2 * i);
    const uint16_t delta = table.u16(deltas + 2 * i);
    const uint16_t range_offset = table.u16(range_offsets + 2 * i);
    if (start > end) return false;
    // The closing segment for 0xFFFF maps nothing, whatever it says.
    if (start == 0xFFFF || start <= covered) continue;
    covered = end;
    if (range_offset == 0) {
      // Glyphs follow the characters modulo 65536; split where they wrap.
      const uint32_t wrap = 0x10000u - delta;  // first character wrapped
      if (delta == 0 || wrap > end || wrap <= start) {
        add(start, end, (start + delta) & 0xFFFF, glyph_count);
      } else {
        // The character at `wrap` has glyph 0: none.
        add(start, wrap - 1, start + delta, glyph_count);
        // With delta 0xFFF0 and characters 0 to 0x20, `wrap` is 0x10: 0 to 0x0F take glyphs 0xFFF0
        // to 0xFFFF, and 0x11 onwards start again at glyph 1. Nothing is left to add when `wrap`
        // is the last character.
        if (wrap < end) add(wrap + 1, end, 1, glyph_count);
      }
      continue;
    }
    // A range offset counts from the position of its own entry in the table, not from the start of
    // the subtable.
    const size_t first_at = range_offsets + 2 * i + range_offset;
    if (!table.has(first_at, 2 * (size_t{end} - start + 1))) return false;
    // `c` is wider than 16 bits so that the loop ends when `end` is 0xFFFF.
    for (uint32_t c = start; c <= end; ++c) {
      uint16_t glyph = table.u16(first_at + 2 * (c - start));
      // The delta applies only to nonzero entries, modulo 65536; a stored 0 must stay "no glyph".
      if (glyph != 0) glyph = static_cast<uint16_t>(glyph + delta);
      add(c, c, glyph, glyph_count);
    }
  }
  return true;
}

bool CharMap::read_format12(ByteSpan table, uint16_t glyph_count) {
  const uint32_t groups = table.u32(12);
  // Dividing the space left, rather than multiplying `groups`, cannot overflow; the size test
  // before it keeps the subtraction from going below zero.
  if (!table.has(0, 16) || groups > (table.size() - 16) / 12) return false;
  for (size_t i = 0; i < groups; ++i) {
    const size_t at = 16 + 12 * i;
    const uint32_t start = table.u32(at), end = table.u32(at + 4);
    if (start > end) return false;
    add(start, end, table.u32(at + 8), glyph_count);
  }
  return true;
}

bool CharMap::read(ByteSpan cmap, uint16_t glyph_count, std::string* err) {
  // Clearing both first means that a failed read leaves an empty map, not the previous font's.
  ranges_.clear();
  ascii_.fill(0);
  const uint16_t subtables = cmap.u16(2);
  if (!cmap.has(0, 4 + size_t{subtables} * 8)) {
    *err = "damaged font (cmap table)";
    return false;
  }
  int best = 0;
  ByteSpan chosen;
  for (size_t i = 0; i < subtables; ++i) {
    const size_t at = 4 + 8 * i;
    const uint32_t offset = cmap.u32(at + 4);
    if (!cmap.has(offset, 2)) {
      *err = "damaged font (cmap table)";
      return false;
    }
    const int score =
        preference(cmap.u16(at), cmap.u16(at + 2), cmap.u16(offset));
    // Strictly greater, so the first of several equally good subtables wins.
    if (score > best) {
      best = score;
      // The view runs to the end of the whole table, so the readers check bounds against that and
      // not against the subtable's own length field.
      chosen = cmap.sub(offset, cmap.size() - offset);
    }
  }
  if (best == 0) {
    *err = "the font has no Unicode character map (cmap table)";
    return false;
  }
  const bool ok = chosen.u16(0) == 12 ? read_format12(chosen, glyph_count)
                                      : read_format4(chosen, glyph_count);
  if (!ok) {
    ranges_.clear();
    *err = "damaged font (cmap table)";
    return false;
  }
  ranges_.shrink_to_fit();
  // Must come after the ranges are complete, since it fills the shortcut through search().
  for (char32_t c = 0; c < ascii_.size(); ++c) ascii_[c] = search(c);
  return true;
}

uint16_t CharMap::glyph_for(char32_t code_point) const {
  if (code_point < ascii_.size()) return ascii_[code_point];
  return search(code_point);
}

uint16_t CharMap::search(char32_t code_point) const {
  auto it =
      std::upper_bound(ranges_.begin(), ranges_.end(), code_point,
                       [](char32_t c, const Range& r) { return c < r.first; });
  // upper_bound gives the first range that starts after the code point, so only the one before it
  // can hold it; there is none when the map is empty or starts later.
  if (it == ranges_.begin()) return 0;
  --it;
  if (code_point > it->last) return 0;
  return static_cast<uint16_t>(it->glyph + (code_point - it->first));
}

std::string CharMap::table_for(const std::vector<bool>& keep) const {
  // Runs of consecutive characters with consecutive kept glyphs.
  std::vector<Range> runs;
  for (const Range& r : ranges_) {
    for (char32_t c = r.first; c <= r.last; ++c) {
      const auto g = static_cast<uint16_t>(r.glyph + (c - r.first));
      // Glyphs beyond the end of `keep` count as not kept.
      if (g >= keep.size() || !keep[g]) continue;
      // A run also breaks at 0xFFFF and 0x10000, so each lies wholly below U+FFFF, is U+FFFF
      // alone, or lies wholly above it. The BMP subtable can then take or leave whole runs.
      if (!runs.empty() && runs.back().last + 1 == c &&
          runs.back().glyph + (c - runs.back().first) == g &&
          (c != 0x10000 && c != 0xFFFF)) {
        runs.back().last = c;
      } else {
        runs.push_back({c, c, g});
      }
    }
  }
  // The BMP subtable: a segment per run below U+FFFF, then the closing
  // segment for U+FFFF, which maps nothing. Its length must fit 16 bits.
  std::vector<Range> bmp;
  for (const Range& r : runs) {
    if (r.last < 0xFFFF) bmp.push_back(r);
  }
  bmp.push_back({0xFFFF, 0xFFFF, 0});
  // At most 8189 segments fit, closing one included: 16 + 8 * 8189 is 65528, and one more makes
  // 65536.
  const bool bmp_fits = 16 + 8 * bmp.size() <= 0xFFFF;
  // The format 12 subtable is needed when some run was left out of `bmp`, or when format 4 cannot
  // be written at all; so at least one subtable is always written.
  const bool full = !bmp_fits || bmp.size() != runs.size() + 1;

  std::string format4;
  if (bmp_fits) {
    const auto segments = static_cast<uint16_t>(bmp.size());
    put_u16(&format4, 4);
    put_u16(&format4, static_cast<uint16_t>(16 + 8 * segments));
    put_u16(&format4, 0);  // language
    put_u16(&format4, static_cast<uint16_t>(2 * segments));
    put_search_fields(&format4, segments, 2);
    for (const Range& r : bmp) put_u16(&format4, static_cast<uint16_t>(r.last));
    put_u16(&format4, 0);  // reserved
    for (const Range& r : bmp) {
      put_u16(&format4, static_cast<uint16_t>(r.first));
    }
    // Deltas work modulo 65536: for 0x41 at glyph 5 the delta is 0xFFC4, and 0x41 + 0xFFC4 wraps
    // to 5.
    for (const Range& r : bmp) {
      // The closing segment's delta takes U+FFFF to glyph 0.
      put_u16(&format4,
              static_cast<uint16_t>(r.first == 0xFFFF ? 1 : r.glyph - r.first));
    }
    // Zero range offsets tell a reader to use the delta alone, which works because glyphs are
    // consecutive within each run.
    for (size_t i = 0; i < bmp.size(); ++i) put_u16(&format4, 0);
  }
  std::string format12;
  if (full) {
    put_u16(&format12, 12);
    put_u16(&format12, 0);
    put_u32(&format12, static_cast<uint32_t>(16 + 12 * runs.size()));
    put_u32(&format12, 0);  // language
    put_u32(&format12, static_cast<uint32_t>(runs.size()));
    for (const Range& r : runs) {
      put_u32(&format12, r.first);
      put_u32(&format12, r.last);
      put_u32(&format12, r.glyph);
    }
  }

  const uint16_t subtables = (bmp_fits ? 1 : 0) + (full ? 1 : 0);
  std::string cmap;
  put_u16(&cmap, 0);
  put_u16(&cmap, subtables);
  // Subtables start right after the header and the 8-byte records, at 20 when there are two. The
  // offsets hold only while the final concatenation keeps format 4 before format 12.
  uint32_t offset = 4 + 8 * subtables;
  if (bmp_fits) {
    put_u16(&cmap, 3);
    put_u16(&cmap, 1);
    put_u32(&cmap, offset);
    offset += static_cast<uint32_t>(format4.size());
  }
  if (full) {
    put_u16(&cmap, 3);
    put_u16(&cmap, 10);
    put_u32(&cmap, offset);
  }
  return cmap + format4 + format12;
}

}  // namespace vellix
