/*
 * Checks how fonts are parsed, looked up, subset and loaded, using fonts installed on the system.
 * Most tests share one parsed font, take a copy of its bytes, overwrite single fields or tags in
 * place, and parse the copy again to see the value or the message that results. The edits find
 * their place through the font's own table directory, so a position has to be looked up before its
 * table is renamed. Checksums are not renewed after an edit. Subsets are read back both by the
 * parser and by plain table readers, so that an error in one is not hidden by the other.
 */
#include "font/truetype_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/font_tables.h"
#include "support/memory_host.h"

namespace vellix {
namespace {

using testing::find_table;
using testing::get16;
using testing::get32;
using testing::glyph_outlines;
using testing::set16;
using testing::set32;
using testing::TableAt;

// Debian's fonts-dejavu-core; the glyph ids below are those fontTools
// reads from it.
constexpr char kFontPath[] = VELLIX_TEST_FONT;
// Printable ASCII runs in step with the glyph ids in this font, 29 apart: 'A' is 65 - 29 = 36 and
// 'e' is 101 - 29 = 72. The tests count on this, as when kGlyphA + 22 stands for "W". The glyph of
// e-acute is a composite that draws on the other two, "e" and the accent.
constexpr uint16_t kGlyphA = 36, kGlyphE = 72, kGlyphAcute = 118,
                   kGlyphEAcute = 171;

// Parses the font on the first call and hands every later caller the same object, since a
// function's static is initialised once. It is const because all tests share it; a test that wants
// to change bytes works on the copy from dejavu_bytes.
const TrueTypeFont& dejavu() {
  static const TrueTypeFont font = [] {
    ProcessHost process;
    std::string err;
    std::optional<TrueTypeFont> f =
        load_font_file(process.host().fs, kFontPath, &err);
    if (!f) {
      ADD_FAILURE() << err;
      // ADD_FAILURE only records the message and goes on. Without the abort, the next line would
      // dereference an empty optional.
      std::abort();
    }
    return *f;
  }();
  return font;
}

// Returns by value, so each caller may edit its bytes without touching the shared font.
std::string dejavu_bytes() { return dejavu().bytes(); }

// The tag must be in the font's directory, as the result of find_table is dereferenced unchecked.
// The offset counts from the start of the file.
uint32_t table_offset(const std::string& font, const char* tag) {
  return find_table(font, tag)->offset;
}

// The offset inside cmap of the first subtable for `platform`/`encoding`.
uint32_t cmap_subtable(const std::string& font, uint32_t platform,
                       uint32_t encoding) {
  const uint32_t cmap = table_offset(font, "cmap");
  for (uint32_t i = 0; i < get16(font, cmap + 2); ++i) {
    // A cmap starts with a version and a record count, four bytes together. Each record then takes
    // eight: platform, encoding and a 32-bit offset.
    const uint32_t at = cmap + 4 + 8 * i;
    if (get16(font, at) == platform && get16(font, at + 2) == encoding) {
      // The record's offset counts from the start of cmap. Adding the table's own offset makes the
      // result a position in the file, which callers can hand straight to get16 and set32.
      return cmap + get32(font, at + 4);
    }
  }
  ADD_FAILURE() << "no cmap subtable " << platform << "/" << encoding;
  return 0;
}

// Leaves the format 4 subtable the only Unicode one: the records of the
// others get a platform no reader knows.
void only_format4(std::string* font) {
  const uint32_t cmap = table_offset(*font, "cmap");
  for (uint32_t i = 0; i < get16(*font, cmap + 2); ++i) {
    const uint32_t at = cmap + 4 + 8 * i;
    // A subtable's first 16 bits are its format, so the format decides and not the platform: a
    // Macintosh record is retagged too unless its subtable is format 4. The subtables' bytes stay
    // as they are.
    if (get16(*font, cmap + get32(*font, at + 4)) != 4) set16(font, at, 7);
  }
}

// Font files are big-endian, so the high byte goes first. Bits above the low 16 are dropped:
// 0x12345 is written as 23 45.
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
  // The header takes 16 bytes and each group 12, so one group gives a length of 28. The length
  // always fits the groups really written, even when `count` states another number; that is how a
  // test makes only the count wrong.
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
  // With no `glyphs`, a character's glyph is the character plus `delta`, modulo 65536. Otherwise
  // `glyphs` needs one entry for each character from `start` to `end`, in order.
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
  // The format stores twice the number of segments, which is also the size in bytes of each of the
  // four arrays that follow.
  append16(&t, 2 * n);
  for (int i = 0; i < 3; ++i) append16(&t, 0);  // search fields, unread
  for (const Segment& s : segments) append16(&t, s.end);
  // The format has a reserved word between the end codes and the start codes. Without it each
  // later array would be read two bytes off.
  append16(&t, 0);
  for (const Segment& s : segments) append16(&t, s.start);
  for (const Segment& s : segments) append16(&t, s.delta);
  // The glyph array begins right after the n range offsets of two bytes each, hence 2 * n bytes
  // from the first of them.
  uint32_t array_at = 2 * n;  // from the first range offset
  for (uint32_t i = 0; i < n; ++i) {
    // A range offset counts from its own position, so segment i subtracts the 2 * i bytes before
    // it; 0 means that the delta alone applies. With three segments of which the second has
    // glyphs, array_at is 6 and the second offset is 6 - 2 = 4, which skips itself and the third
    // offset and lands on the array.
    append16(&t, segments[i].glyphs.empty() ? 0 : array_at - 2 * i);
    array_at += 2 * static_cast<uint32_t>(segments[i].glyphs.size());
  }
  // The glyphs must follow in the order of the segments, since array_at above was advanced in that
  // order.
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
  // Placing the new subtable at the very end of cmap keeps the table's length and the file's size,
  // so no other table moves and the directory stays true.
  const TableAt cmap = *find_table(*font, "cmap");
  const uint32_t at = cmap.length - static_cast<uint32_t>(subtable.size());
  // Makes sure that the new bytes begin no earlier than the Macintosh subtable, so that they
  // overwrite nothing before it. cmap_subtable gives a position in the file, so the table's offset
  // is taken off before comparing. A failure here returns from this helper alone, and the caller's
  // test goes on.
  ASSERT_GE(at, cmap_subtable(*font, 1, 0) - cmap.offset);
  font->replace(cmap.offset + at, subtable.size(), subtable);
  for (uint32_t i = 0; i < get16(*font, cmap.offset + 2); ++i) {
    const uint32_t record = cmap.offset + 4 + 8 * i;
    for (const auto& [platform, encoding] : records) {
      if (get16(*font, record) == platform &&
          get16(*font, record + 2) == encoding) {
        // `at` is relative to cmap, as the records want it. Records that match no given pair keep
        // pointing at their old subtables.
        set32(font, record + 4, at);
      }
    }
  }
}

// Overwrites the four-byte tag at the start of the directory record and nothing else: the table's
// bytes, offset and length stay. Both names need at least four characters, and the terminating NUL
// is not copied.
void rename_table(std::string* font, const char* from, const char* to) {
  std::memcpy(font->data() + find_table(*font, from)->record, to, 4);
}

// The file position of the loca entry where `glyph` begins. A glyph ends where the next entry
// begins, so a test changes a glyph's length by writing the entry of `glyph` + 1. The values
// themselves count bytes from the start of glyf.
uint32_t loca_entry_at(const std::string& font, uint32_t glyph) {
  return table_offset(font, "loca") + 4 * glyph;  // the font's loca is long
}

void set_fs_type(std::string* font, uint32_t fs_type) {
  set16(font, table_offset(*font, "OS/2") + 8, fs_type);
}

// The font inside a TrueType collection of one.
std::string as_collection(const std::string& font) {
  std::string ttc = "ttcf";
  // Version 1.0, one font, and that font's offset, 16, which is the size of this header with its
  // tag. The length 12 is given because the string would otherwise end at its first zero byte.
  ttc += std::string("\0\1\0\0\0\0\0\1\0\0\0\x10", 12);
  std::string inner = font;
  for (uint32_t i = 0; i < get16(inner, 4); ++i) {
    const size_t at = 12 + 16 * i + 8;
    // Table offsets in a collection count from the start of the whole file, so each moves by the
    // 16 bytes put in front. The offset is the third field of a 16-byte record, and the records
    // start at byte 12.
    set32(&inner, at, get32(inner, at) + 16);
  }
  return ttc + inner;
}

TEST(TrueTypeFontTest, ReadsTheMetricsOfDejaVuSansMono) {
  const FontMetrics& m = dejavu().metrics();
  EXPECT_EQ(dejavu().glyph_count(), 3377);
  EXPECT_EQ(m.units_per_em, 2048);
  EXPECT_EQ(m.ascent, 1901);
  EXPECT_EQ(m.descent, -483);
  EXPECT_EQ(m.cap_height, 1493);  // its OS/2 has none: the top of "H"
  EXPECT_EQ(m.x_min, -1144);
  EXPECT_EQ(m.y_min, -767);
  EXPECT_EQ(m.x_max, 1470);
  EXPECT_EQ(m.y_max, 2106);
  EXPECT_EQ(m.italic_angle, 0);
  EXPECT_TRUE(m.fixed_pitch);
  EXPECT_EQ(m.weight_class, 400);
  EXPECT_EQ(m.postscript_name, "DejaVuSansMono");
  EXPECT_TRUE(dejavu().may_subset());
}

TEST(TrueTypeFontTest, GlyphForEachCharacterFromEitherCmapFormat) {
  struct Case {
    char32_t c;
    uint16_t glyph;
  };
  // The last two values lie beyond U+10FFFF, where no character exists. They must give glyph 0
  // like any character that the font does not have.
  const Case cases[] = {
      {U' ', 3},         {U'A', kGlyphA},   {U'~', 97},        {U'\u00e9', 171},
      {U'\u20ac', 1916}, {U'\u2500', 2391}, {U'\ufffd', 3261}, {U'\0', 0},
      {U'\x7f', 0},      {U'\uffff', 0},    {0x1D670, 3263},   {0x1F600, 0},
      {0x10FFFF, 0},     {0x110000, 0},     {0xFFFFFFFF, 0},
  };
  // The parser reads the full table when there is one, so a copy with only format 4 left is needed
  // to reach the other lookup.
  std::string bmp_only = dejavu_bytes();
  only_format4(&bmp_only);
  std::string err;
  std::optional<TrueTypeFont> format4 = TrueTypeFont::parse(bmp_only, &err);
  ASSERT_TRUE(format4) << err;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.c));
    EXPECT_EQ(dejavu().glyph_for(c.c), c.glyph);
    // Format 4 holds 16-bit characters, so whatever lies above U+FFFF has to give 0. For example
    // U+1D670 is glyph 3263 in the whole font and 0 here.
    EXPECT_EQ(format4->glyph_for(c.c), c.c > 0xFFFF ? 0 : c.glyph);
  }
  // Both subtables map the same BMP characters alike, as many as fontTools
  // counts in each (3,259 and 3,322).
  size_t in_bmp = 0, in_all = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const uint16_t g = dejavu().glyph_for(c);
    if (c <= 0xFFFF) {
      // ASSERT stops at the first difference; with EXPECT a broken lookup could report up to
      // 65,536 failures.
      ASSERT_EQ(format4->glyph_for(c), g) << static_cast<uint32_t>(c);
      in_bmp += g != 0;
    }
    in_all += g != 0;
  }
  EXPECT_EQ(in_bmp, 3259u);
  EXPECT_EQ(in_all, 3322u);
}

// The advance of `glyph` in `font`, read plainly from hhea and hmtx.
uint32_t advance_in(const std::string& font, uint32_t glyph) {
  // Byte 34 of hhea is the number of full records in hmtx, four bytes each with the advance first.
  // Glyphs past the last record share its advance: with 3 records, glyph 5 reads record 2, at byte
  // 8. The number must not be 0, or the subtraction would wrap round.
  const uint32_t metrics = get16(font, table_offset(font, "hhea") + 34);
  return get16(font,
               table_offset(font, "hmtx") + 4 * std::min(glyph, metrics - 1));
}

TEST(TrueTypeFontTest, AdvanceWidths) {
  // A monospaced font: one advance for every character, none for the
  // empty glyph 1 (.null); glyphs it does not have take glyph 0's.
  for (char32_t c = U' '; c <= U'~'; ++c) {
    EXPECT_EQ(dejavu().advance_width(dejavu().glyph_for(c)), 1233)
        << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(dejavu().advance_width(0), 1233);
  EXPECT_EQ(dejavu().advance_width(1), 0);
  // Ids run from 0 to 3376, so this line and the next stand on either side of the limit.
  EXPECT_EQ(dejavu().advance_width(3376), 1233);
  EXPECT_EQ(dejavu().advance_width(3377), 1233);
  EXPECT_EQ(dejavu().advance_width(0xFFFF), 1233);
}

// Each case edits its own copy of the font. The message is looked for anywhere in the error, so a
// case can give just its telling part, as the one that leaves out a closing bracket does.
TEST(TrueTypeFontTest, DamagedOrRefusedFontsGiveTheirMessage) {
  struct Case {
    const char* what;
    std::function<void(std::string*)> edit;
    const char* message;  // nullptr: the font is accepted
  };
  const Case cases[] = {
      {"empty", [](std::string* f) { f->clear(); }, "too short"},
      {"cut inside the header", [](std::string* f) { f->resize(11); },
       "too short"},
      {"cut inside the table records", [](std::string* f) { f->resize(40); },
       "damaged font (table directory)"},
      {"cut in half", [](std::string* f) { f->resize(f->size() / 2); },
       "table past the end of the file"},
      {"a table offset past the end",
       [](std::string* f) {
         // Byte 8 of a directory record is the table's offset. Set to the file's size, it leaves
         // no byte for the table.
         set32(f, find_table(*f, "glyf")->record + 8,
               static_cast<uint32_t>(f->size()));
       },
       "table past the end of the file"},
      {"a table length that overflows",
       [](std::string* f) {
         set32(f, find_table(*f, "glyf")->record + 12, 0xFFFFFFFF);
       },
       "table past the end of the file"},
      {"an offset and length that wrap around",
       [](std::string* f) {
         const size_t record = find_table(*f, "hmtx")->record;
         // In 32 bits this offset and length add up to 0x10, which looks well inside the file. The
         // case passes only if the bounds check does not let the sum wrap.
         set32(f, record + 8, 0xFFFFFFF0);
         set32(f, record + 12, 0x20);
       },
       "table past the end of the file"},
      {"no tables", [](std::string* f) { set16(f, 4, 0); },
       "damaged font (table directory)"},
      {"65535 tables", [](std::string* f) { set16(f, 4, 0xFFFF); },
       "damaged font (table directory)"},
      {"no cmap", [](std::string* f) { rename_table(f, "cmap", "cmaq"); },
       "damaged font (no cmap table)"},
      {"no loca", [](std::string* f) { rename_table(f, "loca", "lOca"); },
       "damaged font (no loca table)"},
      {"head magic number",
       [](std::string* f) { set32(f, table_offset(*f, "head") + 12, 0); },
       "damaged font (head table)"},
      {"units per em 0",
       [](std::string* f) { set16(f, table_offset(*f, "head") + 18, 0); },
       "damaged font (head table)"},
      {"loca format 2",
       [](std::string* f) { set16(f, table_offset(*f, "head") + 50, 2); },
       "damaged font (head table)"},
      {"head too short",
       [](std::string* f) {
         // The format of loca stands at byte 50 of head, so a length of 50 cuts the table just
         // before a field that the parser needs.
         set32(f, find_table(*f, "head")->record + 12, 50);
       },
       "damaged font (head table)"},
      {"no glyphs",
       [](std::string* f) { set16(f, table_offset(*f, "maxp") + 4, 0); },
       "damaged font (maxp table)"},
      {"more glyphs than loca has",
       [](std::string* f) { set16(f, table_offset(*f, "maxp") + 4, 0xFFFF); },
       "damaged font (loca table)"},
      {"more long metrics than glyphs",
       [](std::string* f) { set16(f, table_offset(*f, "hhea") + 34, 3378); },
       "damaged font (hhea table)"},
      {"no long metrics",
       [](std::string* f) { set16(f, table_offset(*f, "hhea") + 34, 0); },
       "damaged font (hhea table)"},
      {"hmtx shorter than its long metrics",
       [](std::string* f) { set16(f, table_offset(*f, "hhea") + 34, 3377); },
       "damaged font (hmtx table)"},
      {"loca decreasing",
       [](std::string* f) { set32(f, loca_entry_at(*f, 40), 0); },
       "damaged font (loca table)"},
      {"loca past glyf",
       [](std::string* f) {
         // loca has one entry more than there are glyphs, and entry 3377 is the end of the last
         // one, glyph 3376. Here that end lies four bytes beyond glyf.
         set32(f, loca_entry_at(*f, 3377), find_table(*f, "glyf")->length + 4);
       },
       "damaged font (loca table)"},
      {"a glyph shorter than its header",
       [](std::string* f) {
         // Leaves "A" four bytes long, while a glyph's header alone takes ten.
         set32(f, loca_entry_at(*f, kGlyphA + 1),
               get32(*f, loca_entry_at(*f, kGlyphA)) + 4);
       },
       "damaged font (glyf table)"},
      {"a component past the last glyph",
       [](std::string* f) {
         const uint32_t at = table_offset(*f, "glyf") +
                             get32(*f, loca_entry_at(*f, kGlyphEAcute));
         // A composite has a ten-byte header, then the first component's flags at byte 10 and its
         // glyph id at byte 12. Ids end at 3376, so 3377 is the first that does not exist.
         set16(f, at + 12, 3377);
       },
       "damaged font (glyf table)"},
      {"a component past the last glyph, in the last glyph",
       [](std::string* f) {
         // Glyph 3376 is a composite of glyph 2997.
         const uint32_t at =
             table_offset(*f, "glyf") + get32(*f, loca_entry_at(*f, 3376));
         // The damage sits in the very last glyph, where a scan that ends one glyph early would
         // miss it.
         set16(f, at + 12, 3377);
       },
       "damaged font (glyf table)"},
      {"a simple glyph of no contours",
       [](std::string* f) {
         // What follows its header is no component record.
         const uint32_t at =
             table_offset(*f, "glyf") + get32(*f, loca_entry_at(*f, kGlyphA));
         // Only a negative contour count marks a composite. If 0 were taken for one, the 0xFFFF
         // written at byte 12 would be read as a component's id and the font refused.
         set16(f, at, 0);
         set16(f, at + 10, 0);
         set16(f, at + 12, 0xFFFF);
       },
       nullptr},
      {"a component with a two-by-two transform, then another",
       [](std::string* f) {
         // "W", rewritten as a composite of "e" scaled by half and the
         // acute accent.
         const uint32_t at = table_offset(*f, "glyf") +
                             get32(*f, loca_entry_at(*f, kGlyphA + 22));
         // The header is a contour count of -1 and four bounds. Then flags 0x00A0 say that a
         // two-by-two transform (0x0080) and another component (0x0020) follow; the glyph id, one
         // word of two byte-sized offsets and four numbers come next, where 0x2000 is 8192 / 16384
         // = 0.5. The second component has neither flag. A reader that skips the wrong size of
         // transform looks for the accent in the wrong place.
         const uint32_t parts[] = {0xFFFF, 0,       0,      0,           0,
                                   0x00A0, kGlyphE, 0,      0x2000,      0,
                                   0,      0x2000,  0x0000, kGlyphAcute, 0};
         for (size_t i = 0; i < std::size(parts); ++i) {
           set16(f, at + 2 * static_cast<uint32_t>(i), parts[i]);
         }
       },
       nullptr},
      {"components past the end of their glyph",
       [](std::string* f) {
         // Twelve bytes hold the header and the component's flags, but the glyph id at byte 12
         // already lies outside the glyph.
         set32(f, loca_entry_at(*f, kGlyphEAcute + 1),
               get32(*f, loca_entry_at(*f, kGlyphEAcute)) + 12);
       },
       "damaged font (glyf table)"},
      {"a format 12 group count one past the cmap",
       [](std::string* f) {
         // The subtable ends exactly where cmap ends: 16 bytes of header and 12 for its one group.
         // The second group that the count promises would begin at the first byte past the table.
         put_cmap_subtable(f, format12({{0x41, 0x5A, kGlyphA}}, 2),
                           {{3, 10}, {0, 4}});
       },
       "damaged font (cmap table)"},
      {"a cmap subtable past the end",
       [](std::string* f) {
         set32(f, table_offset(*f, "cmap") + 8, 0xFFFFFF00);
       },
       "damaged font (cmap table)"},
      {"cmap records past the end",
       [](std::string* f) { set16(f, table_offset(*f, "cmap") + 2, 0x8000); },
       "damaged font (cmap table)"},
      {"format 12 groups past the end",
       [](std::string* f) {
         // Byte 12 of the subtable is the group count. At 12 bytes a group this count needs more
         // than 32 bits, so a product that wraps could seem to fit.
         set32(f, cmap_subtable(*f, 3, 10) + 12, 0x7FFFFFFF);
       },
       "damaged font (cmap table)"},
      {"a format 12 group ending before its start",
       [](std::string* f) {
         // Byte 16 is the first character of the first group, which now lies far beyond the
         // group's last one.
         set32(f, cmap_subtable(*f, 3, 10) + 16, 0x7FFFFFFF);
       },
       "damaged font (cmap table)"},
      {"format 4 segments past the end",
       [](std::string* f) {
         // Has to come first: while a format 12 subtable is still on offer, the damaged format 4
         // one need not be read at all.
         only_format4(f);
         set16(f, cmap_subtable(*f, 3, 1) + 6, 0xFFFE);
       },
       "damaged font (cmap table)"},
      {"a format 4 glyph array past the end",
       [](std::string* f) {
         only_format4(f);
         const uint32_t sub = cmap_subtable(*f, 3, 1);
         const uint32_t segments = get16(*f, sub + 6) / 2;
         // With n segments the end codes start at byte 14, the start codes at 16 + 2n, the deltas
         // at 16 + 4n and the range offsets at 16 + 6n. This one is the first segment's range
         // offset, now pointing far past the table.
         set16(f, sub + 16 + 6 * segments, 0xFFF0);
       },
       "damaged font (cmap table)"},
      {"a format 4 segment ending before its start",
       [](std::string* f) {
         only_format4(f);
         const uint32_t sub = cmap_subtable(*f, 3, 1);
         const uint32_t segments = get16(*f, sub + 6) / 2;
         set16(f, sub + 16 + 2 * segments, 0xFFF0);
       },
       "damaged font (cmap table)"},
      {"no Unicode cmap",
       [](std::string* f) {
         const uint32_t cmap = table_offset(*f, "cmap");
         for (uint32_t i = 0; i < get16(*f, cmap + 2); ++i) {
           // The subtables stay sound and only their platforms change, so the font is refused for
           // having no usable map and not for damage.
           set16(f, cmap + 4 + 8 * i, 7);
         }
       },
       "no Unicode character map"},
      {"restricted licence", [](std::string* f) { set_fs_type(f, 0x0002); },
       "licence forbids embedding"},
      {"restricted, bitmaps only",
       [](std::string* f) { set_fs_type(f, 0x0202); },
       "licence forbids embedding"},
      {"bitmaps only", [](std::string* f) { set_fs_type(f, 0x0208); },
       "licence forbids embedding"},
      {"installable", [](std::string* f) { set_fs_type(f, 0x0000); }, nullptr},
      {"reserved bits set", [](std::string* f) { set_fs_type(f, 0xFC00); },
       nullptr},
      {"preview and print", [](std::string* f) { set_fs_type(f, 0x0004); },
       nullptr},
      {"editable", [](std::string* f) { set_fs_type(f, 0x0008); }, nullptr},
      {"restricted and also print",
       [](std::string* f) { set_fs_type(f, 0x0006); }, nullptr},
      {"OS/2 too short",
       [](std::string* f) { set32(f, find_table(*f, "OS/2")->record + 12, 8); },
       "damaged font (OS/2 table)"},
      {"no OS/2", [](std::string* f) { rename_table(f, "OS/2", "OS/3"); },
       nullptr},
      {"post too short",
       [](std::string* f) {
         // Cuts post just before byte 12, where the field for a fixed pitch begins.
         set32(f, find_table(*f, "post")->record + 12, 12);
       },
       "damaged font (post table)"},
      {"no post or name",
       [](std::string* f) {
         rename_table(f, "post", "posu");
         rename_table(f, "name", "namf");
       },
       nullptr},
      // The OpenType header with TrueType outlines reads as TrueType; a CFF
      // table is read as one.
      {"OpenType header", [](std::string* f) { f->replace(0, 4, "OTTO"); },
       nullptr},
      {"CFF table of other bytes",
       [](std::string* f) { rename_table(f, "glyf", "CFF "); },
       "damaged font (CFF table"},
      {"CFF2 table", [](std::string* f) { rename_table(f, "glyf", "CFF2"); },
       "variable font with PostScript outlines (CFF2)"},
      {"not a font", [](std::string* f) { f->replace(0, 4, "wOFF"); },
       "not a TrueType font file"},
      {"a collection", [](std::string* f) { *f = as_collection(*f); }, nullptr},
      {"a collection of no fonts",
       [](std::string* f) {
         *f = as_collection(*f);
         set32(f, 8, 0);
       },
       "damaged font (table directory)"},
      {"a collection's font past its end",
       [](std::string* f) {
         *f = as_collection(*f);
         // The font's offset in the collection. Adding the 12 bytes of a font header wraps to 4 in
         // 32 bits, so the check has to notice the offset itself.
         set32(f, 12, 0xFFFFFFF8);
       },
       "damaged font (table directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = dejavu_bytes();
    c.edit(&bytes);
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    if (c.message == nullptr) {
      ASSERT_TRUE(font) << err;
      // An accepted font must also work afterwards: it still maps 'A', and a subset with no glyph
      // marked is not empty, since glyph 0 is kept.
      EXPECT_EQ(font->glyph_for('A'), kGlyphA);
      EXPECT_EQ(font->subset({}).empty(), false);
    } else {
      EXPECT_FALSE(font);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

TEST(TrueTypeFontTest, CharacterMapsOfEdgeCases) {
  struct Case {
    const char* what;
    std::function<void(std::string*)> edit;
    std::vector<std::pair<char32_t, uint16_t>> glyphs;
  };
  const Case cases[] = {
      // Windows' full table is preferred, wherever its record stands.
      {"a Unicode-platform full table that maps otherwise",
       [](std::string* f) {
         // This table would make 'Z' glyph 72 + 25 = 97. The expected 36 + 25 = 61 shows that the
         // Windows record (3, 10) was read instead.
         put_cmap_subtable(f, format12({{0x41, 0x5A, kGlyphE}}), {{0, 4}});
       },
       {{'A', kGlyphA}, {'Z', kGlyphA + 25}, {'e', kGlyphE}}},
      {"neighbouring characters sharing a glyph",
       [](std::string* f) {
         // 'D' is the second character of its group, so it gets the group's glyph plus one, 39.
         // 'A' and 'B' share glyph 36, which rules out a lookup that takes each glyph to have one
         // character. 'E' is in no group and gives 0.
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
         // The first delta is 36 - 65 = -29, kept as 65507, so 'C' gives 67 + 65507 = 65574, or 38
         // modulo 65536. The second segment starts at that same 'C' and is dropped, so 'D' and 'E'
         // give 0 and not 101 and 102.
         put_cmap_subtable(
             f,
             format4({{0x41, 0x43, (kGlyphA - 0x41u) & 0xFFFF, {}},
                      {0x43, 0x45, 0, {100, 101, 102}},
                      {0xFFFF, 0xFFFF, 1, {}}}),
             {{3, 1}, {0, 3}});
         // Must follow put_cmap_subtable, which looks up the Macintosh record (1, 0); this call
         // retags any record whose subtable is not format 4.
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

TEST(TrueTypeFontTest, PostScriptNameFromWhicheverPlatformNamesIt) {
  // DejaVu names itself for Macintosh (platform 1) and Windows (3); a
  // record moved to platform 7 is one no reader knows.
  struct Case {
    const char* what;
    // The platform numbers written over the Macintosh records and over all the others. Giving 1 or
    // 3 back to its own records leaves them as they were.
    uint32_t macintosh_to, windows_to;
  };
  const Case cases[] = {
      {"Macintosh only", 1, 7},
      {"Windows only", 7, 3},
      {"Unicode platform only", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = dejavu_bytes();
    const uint32_t name = table_offset(bytes, "name");
    for (uint32_t i = 0; i < get16(bytes, name + 2); ++i) {
      // The name table has a six-byte header and records of twelve bytes, each starting with its
      // platform. The text stays untouched, so in the last case the Windows text is read under the
      // Unicode platform; both store two-byte characters.
      const uint32_t at = name + 6 + 12 * i;
      set16(&bytes, at, get16(bytes, at) == 1 ? c.macintosh_to : c.windows_to);
    }
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    ASSERT_TRUE(font) << err;
    EXPECT_EQ(font->metrics().postscript_name, "DejaVuSansMono");
  }
}

TEST(TrueTypeFontTest, ByteSpansReadNothingOutsideTheirBytes) {
  const char bytes[] = {'\x12', '\x34', '\x56'};
  const ByteSpan span(bytes, sizeof bytes);
  EXPECT_EQ(span.u16(1), 0x3456u);
  // A read that is only partly inside gives 0 and no partial value: u16(2) has one byte of its
  // two, and u32(0) three of its four.
  EXPECT_EQ(span.u16(2), 0u);
  EXPECT_EQ(span.u32(0), 0u);
  // A part that does not fit whole comes back empty and is not shortened: sub(2, 2) has one byte
  // left but yields none. sub(4, 0) asks for nothing, yet starts beyond the end.
  for (const ByteSpan& empty : {ByteSpan(), span.sub(2, 2), span.sub(4, 0)}) {
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(empty.has(0, 1));
    EXPECT_EQ(empty.u8(0), 0u);
  }
  EXPECT_EQ(span.sub(1, 2).u16(0), 0x3456u);
}

TEST(TrueTypeFontTest, PostScriptNameIsMadeSafeForAPdfName) {
  std::string bytes = dejavu_bytes();
  const uint32_t name = table_offset(bytes, "name");
  const uint32_t storage = name + get16(bytes, name + 4);
  // Every record of name 6 (two here: Macintosh, Windows) rewritten.
  for (uint32_t i = 0; i < get16(bytes, name + 2); ++i) {
    const uint32_t at = name + 6 + 12 * i;
    if (get16(bytes, at + 6) != 6) continue;
    const uint32_t text = storage + get16(bytes, at + 10);
    // Windows names have two bytes a character and Macintosh names one. The record's length is in
    // bytes, so the loop below halves it for the wide ones.
    const bool wide = get16(bytes, at) == 3;
    // The literal is split before "f" because a hex escape takes every hex digit that follows; in
    // one piece the end would read as the single character 0x1F.
    const char kRaw[] =
        "(a)b/c#d%e\x01"
        "f";
    for (uint32_t k = 0; k < get16(bytes, at + 8) / (wide ? 2 : 1); ++k) {
      // Spaces fill the rest of the old name, so the record's length stays right. They have to
      // vanish from the result as well, like the brackets, the slash, the number sign, the percent
      // sign and the control character.
      const char c = k < sizeof kRaw - 1 ? kRaw[k] : ' ';
      if (wide) {
        set16(&bytes, text + 2 * k, static_cast<unsigned char>(c));
      } else {
        bytes[text + k] = c;
      }
    }
  }
  std::string err;
  std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
  ASSERT_TRUE(font) << err;
  EXPECT_EQ(font->metrics().postscript_name, "abcdef");
}

// The subset's tables by tag, as this test reads them.
std::set<std::string> table_tags(const std::string& font) {
  std::set<std::string> tags;
  for (uint32_t i = 0; i < get16(font, 4); ++i) {
    tags.insert(font.substr(12 + 16 * i, 4));
  }
  return tags;
}

// Checks that `sub` has glyphs 0 to `count` - 1, keeps exactly `kept` of
// them with the outline of `font` (padded to four bytes), has sound
// checksums, and reads back as a font that maps exactly the characters of
// the glyphs kept, as `font` maps them.
void expect_subset(const std::string& font, const std::string& sub,
                   const std::set<uint16_t>& kept, size_t count) {
  EXPECT_EQ(table_tags(sub),
            (std::set<std::string>{"OS/2", "cmap", "cvt ", "fpgm", "glyf",
                                   "head", "hhea", "hmtx", "loca", "maxp",
                                   "name", "post", "prep"}));
  std::string err;
  std::optional<TrueTypeFont> whole = TrueTypeFont::parse(font, &err);
  std::optional<TrueTypeFont> part = TrueTypeFont::parse(sub, &err);
  // Both optionals are dereferenced from here on, so the helper must stop if either font fails to
  // parse.
  ASSERT_TRUE(whole && part) << err;
  EXPECT_EQ(part->glyph_count(), count);
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const uint16_t g = whole->glyph_for(c);
    // Glyph ids do not change in a subset: a character keeps its id when the glyph was kept and
    // otherwise gives 0, even though the emptied glyph still has its place.
    ASSERT_EQ(part->glyph_for(c), kept.count(g) != 0 ? g : 0)
        << static_cast<uint32_t>(c);
  }
  const FontMetrics &a = whole->metrics(), &b = part->metrics();
  EXPECT_EQ(b.postscript_name, a.postscript_name);
  EXPECT_EQ(b.fixed_pitch, a.fixed_pitch);
  EXPECT_EQ(b.italic_angle, a.italic_angle);
  EXPECT_EQ(b.weight_class, a.weight_class);
  EXPECT_EQ(b.ascent, a.ascent);
  EXPECT_EQ(b.descent, a.descent);
  EXPECT_EQ(b.units_per_em, a.units_per_em);
  const std::vector<std::string> before = glyph_outlines(font);
  const std::vector<std::string> after = glyph_outlines(sub);
  ASSERT_EQ(after.size(), count);
  for (size_t g = 0; g < count; ++g) {
    SCOPED_TRACE(g);
    if (kept.count(static_cast<uint16_t>(g)) != 0) {
      // Comes before the subtraction below, which is unsigned and would wrap if the outline had
      // become shorter. Up to three bytes of padding may follow, all of them zero: 30 bytes may
      // become 32, but not 34.
      ASSERT_GE(after[g].size(), before[g].size());
      EXPECT_EQ(after[g].substr(0, before[g].size()), before[g]);
      EXPECT_LT(after[g].size() - before[g].size(), 4u);
      EXPECT_EQ(after[g].find_first_not_of('\0', before[g].size()),
                std::string::npos);
    } else {
      EXPECT_EQ(after[g], "");
    }
  }
  for (uint32_t i = 0; i < get16(sub, 4); ++i) {
    const size_t record = 12 + 16 * i;
    std::string bytes =
        sub.substr(get32(sub, record + 8), get32(sub, record + 12));
    // Byte 8 of head is the adjustment for the whole file, and the table's own checksum is taken
    // with that field at 0.
    if (sub.compare(record, 4, "head") == 0) set32(&bytes, 8, 0);
    EXPECT_EQ(get32(sub, record + 4), testing::font_checksum(bytes));
  }
  // The adjustment in head is chosen so that the whole file adds up to this constant, which
  // TrueType prescribes.
  EXPECT_EQ(testing::font_checksum(sub), 0xB1B0AFBA);
  for (uint32_t g = 0; g < count; ++g) {
    // Emptied glyphs are compared too: they lose their outline but not their advance.
    EXPECT_EQ(advance_in(sub, g), advance_in(font, g)) << g;
  }
}

TEST(TrueTypeFontTest, SubsetKeepsUsedOutlinesAndComponentsAndEmptiesOthers) {
  const TrueTypeFont& font = dejavu();
  std::vector<bool> used(font.glyph_count());
  // Glyph 0 is kept in every subset. The accent is in no character of the text and stays only
  // because e-acute is built from it.
  std::set<uint16_t> kept = {0, kGlyphE, kGlyphAcute};
  for (char32_t c : std::u32string(U"Hello, \u00e9")) {
    used[font.glyph_for(c)] = true;
    kept.insert(font.glyph_for(c));
  }
  const std::string sub = font.subset(used);
  // The highest glyph kept is 171, so the subset ends there with 172 glyphs; later ones are cut
  // off and not merely emptied.
  expect_subset(font.bytes(), sub, kept, kGlyphEAcute + 1);
  // Format 0 stores half of each offset in 16 bits and so reaches 65535 * 2 = 131070 bytes of
  // outlines, enough for these few glyphs.
  EXPECT_EQ(get16(sub, table_offset(sub, "head") + 50), 0u);  // short loca
  EXPECT_EQ(font.subset(used), sub);
  std::string err;
  // A newly parsed font must give the same bytes as the shared one, so nothing left from earlier
  // calls may show in a subset.
  EXPECT_EQ(TrueTypeFont::parse(font.bytes(), &err)->subset(used), sub);
  EXPECT_LT(sub.size(), font.bytes().size() / 10);
}

TEST(TrueTypeFontTest, SubsetOfEdgeSelections) {
  const TrueTypeFont& font = dejavu();
  const size_t all = font.glyph_count();
  std::set<uint16_t> every;
  for (size_t g = 0; g < all; ++g) every.insert(static_cast<uint16_t>(g));
  std::string no_subsetting = font.bytes();
  // This licence bit allows embedding but not subsetting. The font still parses, and subset must
  // then keep every glyph whatever is marked, as the last case checks with no marks at all.
  set_fs_type(&no_subsetting, 0x0100);
  std::string err;
  std::optional<TrueTypeFont> whole = TrueTypeFont::parse(no_subsetting, &err);
  ASSERT_TRUE(whole) << err;
  EXPECT_FALSE(whole->may_subset());

  struct Case {
    const char* what;
    // A reference, so both fonts have to outlive the table of cases; `whole` is therefore parsed
    // before it.
    const TrueTypeFont& font;
    std::vector<bool> used;
    std::set<uint16_t> kept;
    size_t count;
  };
  const Case cases[] = {
      {"nothing used: glyph 0 only", font, {}, {0}, 1},
      // The last glyph is a composite of glyph 2997.
      {"the last glyph",
       font,
       [&] {
         std::vector<bool> u(all);
         u.back() = true;
         return u;
       }(),
       {0, 2997, static_cast<uint16_t>(all - 1)},
       all},
      {"more marks than glyphs", font, std::vector<bool>(all + 500, true),
       every, all},
      // Fewer marks than glyphs, a whole number of 64-bit words of them:
      // none past the last is read.
      {"192 marks, none set", font, std::vector<bool>(192), {0}, 1},
      {"a licence without subsetting", *whole, {}, every, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sub = c.font.subset(c.used);
    expect_subset(font.bytes(), sub, c.kept, c.count);
    // All outlines take more than short offsets reach.
    EXPECT_EQ(get16(sub, table_offset(sub, "head") + 50),
              c.kept.size() == all ? 1u : 0u);
  }
}

// A file that never ends.
class EndlessInput : public InputFile {
 public:
  // Fills the buffer each time and never reports an end or an error, so loading can stop only
  // through the loader's own size limit.
  bool read(char* buf, size_t cap, size_t* got, std::string*) override {
    std::memset(buf, 0, cap);
    *got = cap;
    return true;
  }
  FileFacts facts() const override { return {FileKind::kCharDevice, {}}; }
};

// Gives the endless file for every path, so the test needs no real device.
class EndlessFileSystem : public testing::MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string&, OpenMode,
                                  std::string*) override {
    return std::make_unique<EndlessInput>();
  }
};

TEST(TrueTypeFontTest, LoadFontFileNamesTheFileInEachError) {
  testing::MemoryFileSystem fs;
  std::string restricted = dejavu_bytes();
  set_fs_type(&restricted, 0x0002);
  fs.add("restricted.ttf", restricted);
  fs.add("short.ttf", "not a font");
  fs.add("good.ttf", dejavu_bytes());
  fs.files["folder"].kind = FileKind::kDirectory;
  fs.add("failing.ttf", dejavu_bytes());
  // The contents are a good font, so the refusal can come only from the read error; the part read
  // before it must not be parsed as a font.
  fs.files["failing.ttf"].fail_after = 100;
  struct Case {
    const char* path;
    const char* message;  // nullptr: loads
  };
  const Case cases[] = {
      {"good.ttf", nullptr},
      {"missing.ttf", "missing.ttf: No such file or directory"},
      {"folder", "folder: is a directory, not a font file"},
      {"failing.ttf", "failing.ttf: Input/output error"},
      {"short.ttf", "short.ttf: not a TrueType font file (too short)"},
      {"restricted.ttf",
       "restricted.ttf: the font's licence forbids embedding it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string err;
    std::optional<TrueTypeFont> font = load_font_file(fs, c.path, &err);
    if (c.message == nullptr) {
      ASSERT_TRUE(font) << err;
      EXPECT_EQ(font->bytes(), dejavu_bytes());
    } else {
      EXPECT_FALSE(font);
      // Compares only the beginning, so the message must start with the file's name but may go on
      // with further detail.
      EXPECT_EQ(err.substr(0, std::strlen(c.message)), c.message);
    }
  }
  EndlessFileSystem endless;
  std::string err;
  EXPECT_FALSE(load_font_file(endless, "/dev/zero", &err));
  EXPECT_EQ(err, "/dev/zero: too large for a font file (over 128 MiB)");
}

}  // namespace
}  // namespace vellix

namespace vellix {
namespace {

// Returns an empty string when the file cannot be opened, so callers assert that they got some
// bytes before using them.
std::string system_font_bytes(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[65536];
  // fread may return less than a full buffer, so only n bytes are appended; 0 ends the loop.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

TEST(TrueTypeFontTest, CollectionsAreReadByFace) {
  const std::string bytes =
      system_font_bytes("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  ASSERT_FALSE(bytes.empty());
  struct Case {
    int face;
    const char* name;  // the PostScript name, or the message
  };
  const std::vector<Case> cases = {
      {0, "WenQuanYiMicroHei"},
      {1, "WenQuanYiMicroHeiMono"},
      {2, "the font collection has no face 2"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto font = TrueTypeFont::parse(bytes, &err, c.face);
    // Faces count from 0 and this collection has two, so 2 is the first that must be refused, with
    // exactly the given message.
    if (c.face < 2) {
      ASSERT_TRUE(font) << err;
      EXPECT_EQ(font->metrics().postscript_name, c.name);
      EXPECT_NE(font->glyph_for(U'\u4e2d'), 0);
    } else {
      EXPECT_FALSE(font);
      EXPECT_EQ(err, c.name);
    }
  }
}

TEST(TrueTypeFontTest, PostScriptOutlinesAreReadAndDamagedOnesRefused) {
  // Nimbus Mono PS (fonts-urw-base35, with Ghostscript): name-keyed CFF.
  const std::string whole = system_font_bytes(
      "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf");
  ASSERT_FALSE(whole.empty());
  // Looked up once in the unedited bytes. The edits work on copies of the same layout, so the
  // offset and the record position hold for each of them.
  const auto cff = find_table(whole, "CFF ");
  ASSERT_TRUE(cff);
  struct Case {
    const char* what;
    std::function<void(std::string*)> edit;
    const char* message;  // nullptr: parses
  };
  const std::vector<Case> cases = {
      {"as it is", [](std::string*) {}, nullptr},
      {"a CFF2 header", [&](std::string* f) { (*f)[cff->offset] = 2; },
       "variable font (CFF2 outlines)"},
      {"cut short", [&](std::string* f) { set32(f, cff->record + 12, 40); },
       "damaged font (CFF table"},
      {"no fonts in its name INDEX",
       [&](std::string* f) {
         // The header is four bytes; the name INDEX count follows.
         set16(f, cff->offset + 4, 0);
       },
       "damaged font (CFF table: names)"},
      {"a variable font's table",
       [](std::string* f) { rename_table(f, "CFF ", "CFF2"); },
       "variable font with PostScript outlines (CFF2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = whole;
    c.edit(&bytes);
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    if (c.message != nullptr) {
      EXPECT_FALSE(font);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      continue;
    }
    ASSERT_TRUE(font) << err;
    EXPECT_TRUE(font->has_cff_outlines());
    const uint16_t a = font->glyph_for('A');
    EXPECT_NE(a, 0);
    EXPECT_TRUE(font->has_outline(a));
    std::vector<bool> used(font->glyph_count());
    used[a] = true;
    // A CFF font, CID-keyed: its header, then one name.
    const std::string sub = font->subset(used);
    // This subset is a bare CFF table without a table directory, so expect_subset cannot read it.
    // The size is checked before the first byte, which is the CFF major version, 1.
    ASSERT_GE(sub.size(), 4u);
    EXPECT_EQ(sub[0], 1);
    EXPECT_LT(sub.size(), whole.size() / 4);
  }
}

}  // namespace
}  // namespace vellix
