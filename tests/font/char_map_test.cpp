/*
 * Checks how characters are looked up in a font's cmap table, and how that table is rewritten for
 * a subset. Some tests edit a copy of the DejaVu bytes in place and parse the whole font; others
 * build a bare cmap and hand it to CharMap directly. The builders for format 4 and format 12
 * subtables serve both: put_cmap_subtable lays their bytes over the end of an existing cmap, and
 * cmap_of wraps them in a table of their own. Offsets stored in cmap records count from the start
 * of the table, while the editing helpers need positions in the file, so the table's own offset is
 * added or left out accordingly.
 */
#include "font/char_map.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "font/test_fonts.h"
#include "font/truetype_font.h"

namespace vellix {
namespace {

using testing::dejavu;
using testing::dejavu_bytes;
using testing::find_table;
using testing::get16;
using testing::get32;
using testing::kGlyphA;
using testing::kGlyphE;
using testing::set16;
using testing::set32;
using testing::table_offset;
using testing::TableAt;

// The offset inside cmap of the first subtable for `platform`/`encoding`.
uint32_t cmap_subtable(const std::string& font, uint32_t platform,
                       uint32_t encoding) {
  // The record count stands at byte 2 of the table and the records, eight bytes each, begin at
  // byte 4: platform, encoding, then a 32-bit offset from the start of the table. The table's own
  // offset is added to that, so the result is a position in the file.
  const uint32_t cmap = table_offset(font, "cmap");
  for (uint32_t i = 0; i < get16(font, cmap + 2); ++i) {
    const uint32_t at = cmap + 4 + 8 * i;
    if (get16(font, at) == platform && get16(font, at + 2) == encoding) {
      return cmap + get32(font, at + 4);
    }
  }
  // This marks the test as failed but doesn't stop it, so the caller goes on with offset 0.
  ADD_FAILURE() << "no cmap subtable " << platform << "/" << encoding;
  return 0;
}

// Leaves the format 4 subtable the only Unicode one: the records of the
// others get a platform no reader knows.
void only_format4(std::string* font) {
  const uint32_t cmap = table_offset(*font, "cmap");
  for (uint32_t i = 0; i < get16(*font, cmap + 2); ++i) {
    const uint32_t at = cmap + 4 + 8 * i;
    // The format is the first word of the subtable the record points at. Only the platform number
    // changes; the records and subtables stay where they are, so no offset has to be adjusted.
    if (get16(*font, cmap + get32(*font, at + 4)) != 4) set16(font, at, 7);
  }
}

// High byte first, as font files store numbers; bits above the sixteenth are dropped.
void append16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value >> 8));
  out->push_back(static_cast<char>(value));
}

void append32(std::string* out, uint32_t value) {
  append16(out, value >> 16);
  append16(out, value & 0xFFFF);
}

// A format 12 subtable of `groups` (first, last, glyph), stating `count`
// groups (all of them unless given).
std::string format12(const std::vector<std::array<uint32_t, 3>>& groups,
                     std::optional<uint32_t> count = std::nullopt) {
  std::string t;
  append16(&t, 12);
  append16(&t, 0);
  // The length always fits the groups really written, 16 bytes of header and 12 a group, even when
  // `count` claims more. The count is then the one false field.
  append32(&t, static_cast<uint32_t>(16 + 12 * groups.size()));
  append32(&t, 0);
  append32(&t, count.value_or(static_cast<uint32_t>(groups.size())));
  for (const auto& g : groups) {
    for (uint32_t v : g) append32(&t, v);
  }
  return t;
}

// One segment of a format 4 subtable: a delta, or the glyphs of its
// characters from the glyph array.
struct Segment {
  // The delta is added to the character modulo 65536, and is what counts when `glyphs` is empty.
  // Otherwise `glyphs` holds one entry for each character from `start` to `end`.
  uint32_t start, end, delta;
  std::vector<uint32_t> glyphs;
};

// A format 4 subtable of `segments` (the closing one for U+FFFF included).
std::string format4(const std::vector<Segment>& segments) {
  const auto n = static_cast<uint32_t>(segments.size());
  std::string t;
  append16(&t, 4);
  append16(&t, 0);  // length, set below
  append16(&t, 0);
  append16(&t, 2 * n);
  for (int i = 0; i < 3; ++i) append16(&t, 0);  // search fields, unread
  for (const Segment& s : segments) append16(&t, s.end);
  // A padding word separates the end codes from the start codes, which puts the start codes at
  // byte 16 + 2n.
  append16(&t, 0);
  for (const Segment& s : segments) append16(&t, s.start);
  for (const Segment& s : segments) append16(&t, s.delta);
  // A range offset counts from its own position, so the distance to the glyph array shrinks by two
  // bytes with each segment. With three segments the array lies 6 bytes after the first range
  // offset; if the second segment is the first with glyphs, it stores 6 - 2 = 4. Three glyphs
  // there move `array_at` on to 12 for the next one.
  uint32_t array_at = 2 * n;  // from the first range offset
  for (uint32_t i = 0; i < n; ++i) {
    append16(&t, segments[i].glyphs.empty() ? 0 : array_at - 2 * i);
    array_at += 2 * static_cast<uint32_t>(segments[i].glyphs.size());
  }
  for (const Segment& s : segments) {
    for (uint32_t g : s.glyphs) append16(&t, g);
  }
  set16(&t, 2, static_cast<uint32_t>(t.size()));
  return t;
}

// Writes `subtable` where the Macintosh subtable, the last of the cmap,
// ends (which leaves that one unusable) and points the records of each of
// `records` (platform, encoding) at it.
void put_cmap_subtable(
    std::string* font, const std::string& subtable,
    const std::vector<std::pair<uint32_t, uint32_t>>& records) {
  const TableAt cmap = *find_table(*font, "cmap");
  // Relative to the cmap, as records need it. The new subtable ends exactly where the table ends,
  // so anything read beyond it is also beyond the cmap.
  const uint32_t at = cmap.length - static_cast<uint32_t>(subtable.size());
  // The new bytes may only cover the Macintosh subtable, not reach back into the ones before it. A
  // failure here returns from this helper alone, leaving the font unedited.
  ASSERT_GE(at, cmap_subtable(*font, 1, 0) - cmap.offset);
  // As many bytes go in as come out, so the offsets of all other tables still hold.
  font->replace(cmap.offset + at, subtable.size(), subtable);
  for (uint32_t i = 0; i < get16(*font, cmap.offset + 2); ++i) {
    const uint32_t record = cmap.offset + 4 + 8 * i;
    for (const auto& [platform, encoding] : records) {
      if (get16(*font, record) == platform &&
          get16(*font, record + 2) == encoding) {
        set32(font, record + 4, at);
      }
    }
  }
}

TEST(CharMapTest, GlyphForEachCharacterFromEitherCmapFormat) {
  struct Case {
    char32_t c;
    uint16_t glyph;
  };
  // The last two values lie past the last code point, 0x10FFFF, and must give glyph 0 like any
  // unmapped character.
  const Case cases[] = {
      {U' ', 3},         {U'A', kGlyphA},   {U'~', 97},        {U'\u00e9', 171},
      {U'\u20ac', 1916}, {U'\u2500', 2391}, {U'\ufffd', 3261}, {U'\0', 0},
      {U'\x7f', 0},      {U'\uffff', 0},    {0x1D670, 3263},   {0x1F600, 0},
      {0x10FFFF, 0},     {0x110000, 0},     {0xFFFFFFFF, 0},
  };
  std::string bmp_only = dejavu_bytes();
  only_format4(&bmp_only);
  std::string err;
  std::optional<TrueTypeFont> format4 = TrueTypeFont::parse(bmp_only, &err);
  ASSERT_TRUE(format4) << err;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.c));
    EXPECT_EQ(dejavu().glyph_for(c.c), c.glyph);
    // With only format 4 left, characters past the BMP have no mapping: 0x1D670 is glyph 3263 in
    // the whole font and 0 here.
    EXPECT_EQ(format4->glyph_for(c.c), c.c > 0xFFFF ? 0 : c.glyph);
  }
  // Both subtables map the same BMP characters alike, as many as fontTools
  // counts in each (3,259 and 3,322).
  size_t in_bmp = 0, in_all = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const uint16_t g = dejavu().glyph_for(c);
    if (c <= 0xFFFF) {
      ASSERT_EQ(format4->glyph_for(c), g) << static_cast<uint32_t>(c);
      in_bmp += g != 0;
    }
    in_all += g != 0;
  }
  EXPECT_EQ(in_bmp, 3259u);
  EXPECT_EQ(in_all, 3322u);
}

TEST(CharMapTest, DamagedCharacterMapsAreRefused) {
  testing::expect_parse_results({
      {"a format 12 group count one past the cmap",
       [](std::string* f) {
         // One group is written and two are claimed. The subtable is 28 bytes long and ends with
         // the cmap, so the second group would lie just past the table.
         put_cmap_subtable(f, format12({{0x41, 0x5A, kGlyphA}}, 2),
                           {{3, 10}, {0, 4}});
       },
       "damaged font (cmap table)"},
      {"a cmap subtable past the end",
       [](std::string* f) {
         // Byte 8 is the offset field of the first record. The value is so near the 32-bit limit
         // that adding 0x100 to it would wrap round to 0.
         set32(f, table_offset(*f, "cmap") + 8, 0xFFFFFF00);
       },
       "damaged font (cmap table)"},
      {"cmap records past the end",
       [](std::string* f) { set16(f, table_offset(*f, "cmap") + 2, 0x8000); },
       "damaged font (cmap table)"},
      {"format 12 groups past the end",
       [](std::string* f) {
         // Byte 12 holds the group count. At 12 bytes each, this many groups need more bytes than
         // 32 bits can count.
         set32(f, cmap_subtable(*f, 3, 10) + 12, 0x7FFFFFFF);
       },
       "damaged font (cmap table)"},
      {"a format 12 group ending before its start",
       [](std::string* f) {
         // Byte 16 is the first character of the first group, which now lies above the group's
         // last one.
         set32(f, cmap_subtable(*f, 3, 10) + 16, 0x7FFFFFFF);
       },
       "damaged font (cmap table)"},
      {"format 4 segments past the end",
       [](std::string* f) {
         only_format4(f);
         // Byte 6 holds twice the segment count, so this claims 32,767 segments. The full tables
         // are hidden first so that the format 4 one is what gets read.
         set16(f, cmap_subtable(*f, 3, 1) + 6, 0xFFFE);
       },
       "damaged font (cmap table)"},
      {"a format 4 glyph array past the end",
       [](std::string* f) {
         only_format4(f);
         const uint32_t sub = cmap_subtable(*f, 3, 1);
         const uint32_t segments = get16(*f, sub + 6) / 2;
         // Three arrays of two bytes a segment come before the range offsets, hence 16 + 6 *
         // segments. The first segment now looks for its glyphs 65,520 bytes further on.
         set16(f, sub + 16 + 6 * segments, 0xFFF0);
       },
       "damaged font (cmap table)"},
      {"a format 4 segment ending before its start",
       [](std::string* f) {
         only_format4(f);
         const uint32_t sub = cmap_subtable(*f, 3, 1);
         const uint32_t segments = get16(*f, sub + 6) / 2;
         // This is the first start code, just after the end codes and their padding word.
         set16(f, sub + 16 + 2 * segments, 0xFFF0);
       },
       "damaged font (cmap table)"},
      {"no Unicode cmap",
       [](std::string* f) {
         const uint32_t cmap = table_offset(*f, "cmap");
         for (uint32_t i = 0; i < get16(*f, cmap + 2); ++i) {
           // The subtables themselves stay sound, so the error is the one for a missing map, not
           // for a damaged table.
           set16(f, cmap + 4 + 8 * i, 7);
         }
       },
       "no Unicode character map"},
  });
}

TEST(CharMapTest, CharacterMapsOfEdgeCases) {
  struct Case {
    const char* what;
    std::function<void(std::string*)> edit;
    std::vector<std::pair<char32_t, uint16_t>> glyphs;
  };
  const Case cases[] = {
      // Windows' full table is preferred, wherever its record stands.
      {"a Unicode-platform full table that maps otherwise",
       [](std::string* f) {
         put_cmap_subtable(f, format12({{0x41, 0x5A, kGlyphE}}), {{0, 4}});
       },
       {{'A', kGlyphA}, {'Z', kGlyphA + 25}, {'e', kGlyphE}}},
      {"neighbouring characters sharing a glyph",
       [](std::string* f) {
         // B follows A but shares its glyph. Joining the two groups because their characters
         // adjoin would give B kGlyphA + 1, which the expected values rule out. D is the second of
         // its group, hence kGlyphA + 3.
         put_cmap_subtable(f,
                           format12({{0x41, 0x41, kGlyphA},
                                     {0x42, 0x42, kGlyphA},
                                     {0x43, 0x44, kGlyphA + 2}}),
                           {{0, 4}, {3, 10}});
       },
       {{'A', kGlyphA},
        {'B', kGlyphA},
        {'C', kGlyphA + 2},
        {'D', kGlyphA + 3},
        {'E', 0}}},
      // A segment that overlaps an earlier one is passed over whole, also
      // one that takes its glyphs from the glyph array.
      {"a format 4 segment overlapping the one before",
       [](std::string* f) {
         // C lies in both segments and keeps kGlyphA + 2 from the first. D and E lie only in the
         // second, whose array offers 101 and 102, yet they map to 0.
         put_cmap_subtable(
             f,
             format4({{0x41, 0x43, (kGlyphA - 0x41u) & 0xFFFF, {}},
                      {0x43, 0x45, 0, {100, 101, 102}},
                      {0xFFFF, 0xFFFF, 1, {}}}),
             {{3, 1}, {0, 3}});
         only_format4(f);
       },
       {{'A', kGlyphA}, {'C', kGlyphA + 2}, {'D', 0}, {'E', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = dejavu_bytes();
    c.edit(&bytes);
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    ASSERT_TRUE(font) << err;
    for (const auto& [ch, glyph] : c.glyphs) {
      EXPECT_EQ(font->glyph_for(ch), glyph) << static_cast<char>(ch);
    }
  }
}

// A cmap table whose only subtable, `subtable`, is listed under each of
// `records` (platform, encoding).
std::string cmap_of(const std::string& subtable,
                    const std::vector<std::pair<uint32_t, uint32_t>>& records) {
  std::string t;
  append16(&t, 0);
  append16(&t, static_cast<uint32_t>(records.size()));
  for (const auto& [platform, encoding] : records) {
    append16(&t, platform);
    append16(&t, encoding);
    // Every record points just past the last one, where the subtable begins: at byte 20 when there
    // are two records.
    append32(&t, static_cast<uint32_t>(4 + 8 * records.size()));
  }
  return t + subtable;
}

ByteSpan span_of(const std::string& s) { return ByteSpan(s.data(), s.size()); }

TEST(CharMapTest, ReadsSubtablesAsTheyAreWritten) {
  struct Case {
    const char* what;
    std::string cmap;
    uint16_t glyph_count;
    std::vector<std::pair<char32_t, uint16_t>> glyphs;
  };
  // Worked values: a group from 0x10FFFE at glyph 10 gives 0x10FFFF glyph 11, but 0x110000 gets 0
  // although the group runs on. With 10 glyphs, c would be glyph 10 and so becomes 0. The delta
  // 0x10000 - 0x1F takes a space, 0x20, to 0x10001, which is 1 modulo 65536. An array entry of 0
  // means no glyph, and the closing segment's delta of 1 takes 0xFFFF to 0.
  const Case cases[] = {
      {"format 12 up to the last code point",
       cmap_of(format12({{0x41, 0x42, 5}, {0x10FFFE, 0x110001, 10}}),
               {{3, 10}}),
       100,
       {{0x40, 0},
        {'A', 5},
        {'B', 6},
        {'C', 0},
        {0x10FFFD, 0},
        {0x10FFFE, 10},
        {0x10FFFF, 11},
        {0x110000, 0}}},
      {"format 12 glyphs at or past the glyph count",
       cmap_of(format12({{0x61, 0x64, 8}}), {{0, 4}}),
       10,
       {{'a', 8}, {'b', 9}, {'c', 0}, {'d', 0}}},
      {"format 4 by delta and by glyph array",
       cmap_of(format4({{0x20, 0x22, 0x10000 - 0x1F, {}},
                        {0x4E2D, 0x4E2E, 0, {7, 0}},
                        {0xFFFF, 0xFFFF, 1, {}}}),
               {{3, 1}}),
       50,
       {{0x1F, 0},
        {' ', 1},
        {'"', 3},
        {'#', 0},
        {0x4E2D, 7},
        {0x4E2E, 0},
        {0xFFFF, 0}}},
      {"the full table preferred to the BMP one",
       cmap_of(format12({{0x41, 0x41, 2}}), {{3, 1}, {3, 10}}),
       10,
       // Both records name one format 12 table, read once.
       {{'A', 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharMap map;
    std::string err;
    ASSERT_TRUE(map.read(span_of(c.cmap), c.glyph_count, &err)) << err;
    for (const auto& [ch, glyph] : c.glyphs) {
      EXPECT_EQ(map.glyph_for(ch), glyph) << std::hex << uint32_t{ch};
    }
  }
}

// The subset's table maps the characters of the glyphs kept, as the font
// does, and nothing else; a full table comes only for a character past the
// BMP.
TEST(CharMapTest, TableForASubsetMapsOnlyTheKeptGlyphs) {
  const std::string bytes = dejavu_bytes();
  const TableAt at = *find_table(bytes, "cmap");
  CharMap whole;
  std::string err;
  ASSERT_TRUE(whole.read(span_of(bytes).sub(at.offset, at.length),
                         dejavu().glyph_count(), &err))
      << err;
  struct Case {
    const char* what;
    std::u32string chars;
    uint32_t subtables;
  };
  const Case cases[] = {
      {"ASCII", U"Hello, world", 1},
      {"BMP", U"\u00e9\u2500\ufffd", 1},
      {"past the BMP", U"A\U0001D670", 2},
      {"nothing", U"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> keep(dejavu().glyph_count());
    // Glyphs are marked, not characters, so another character that shares a kept glyph is expected
    // in the subset's table too.
    for (char32_t ch : c.chars) keep[whole.glyph_for(ch)] = true;
    const std::string table = whole.table_for(keep);
    EXPECT_EQ(get16(table, 2), c.subtables);
    CharMap part;
    // The whole font's glyph count is passed because the table keeps the font's glyph numbers; the
    // loop below expects the same `g` from both maps. With nothing kept, the table must still
    // read, and map every character to 0.
    ASSERT_TRUE(part.read(span_of(table), dejavu().glyph_count(), &err)) << err;
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
      const uint16_t g = whole.glyph_for(ch);
      ASSERT_EQ(part.glyph_for(ch), keep[g] && g != 0 ? g : 0)
          << std::hex << uint32_t{ch};
    }
  }
}

}  // namespace
}  // namespace vellix
