/*
 * Checks what a parsed font reports about itself: its metrics, advance widths and PostScript name,
 * and the message when a table is missing or damaged or the licence refuses embedding. The
 * expected values belong to one known font, which is parsed once and shared. Tests that need
 * another font edit a copy of its bytes and parse that, so the shared one stays as it is. Edits
 * reach a table either through its directory record, for tag and length, or through its offset,
 * for the fields inside.
 */
#include "font/truetype_font.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "font/test_fonts.h"

namespace vellix {
namespace {

using testing::dejavu;
using testing::dejavu_bytes;
using testing::find_table;
using testing::get16;
using testing::rename_table;
using testing::set16;
using testing::set32;
using testing::set_fs_type;
using testing::table_offset;

TEST(TrueTypeFontTest, ReadsTheMetricsOfDejaVuSansMono) {
  const FontMetrics& m = dejavu().metrics();
  // Ids therefore run from 0 to 3376; the limits tried in the other tests follow from this count.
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

TEST(TrueTypeFontTest, AdvanceWidths) {
  // A monospaced font: one advance for every character, none for the
  // empty glyph 1 (.null); glyphs it does not have take glyph 0's.
  for (char32_t c = U' '; c <= U'~'; ++c) {
    EXPECT_EQ(dejavu().advance_width(dejavu().glyph_for(c)), 1233)
        << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(dejavu().advance_width(0), 1233);
  EXPECT_EQ(dejavu().advance_width(1), 0);
  // 3376 is the last glyph; the two ids tried after it are past the end.
  EXPECT_EQ(dejavu().advance_width(3376), 1233);
  EXPECT_EQ(dejavu().advance_width(3377), 1233);
  EXPECT_EQ(dejavu().advance_width(0xFFFF), 1233);
}

// Renaming changes only the tag in the table's record, so the bytes stay but a lookup by the old
// tag fails. For hhea, 3378 long metrics are one more than the glyphs, while 3377 passes that
// check and fails on hmtx, which is too short for 3377 entries of four bytes, 13508 in all. Among
// the licence cases 0x0002 alone restricts, yet 0x0006 is accepted, as it also has the print bit
// 0x0004; the bitmap bit 0x0200 refuses even beside the editable bit 0x0008.
TEST(TrueTypeFontTest, DamagedOrRefusedFontsGiveTheirMessage) {
  testing::expect_parse_results({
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
         // The loca format begins at offset 50, so a length of 50 cuts it off.
         set32(f, find_table(*f, "head")->record + 12, 50);
       },
       "damaged font (head table)"},
      {"no glyphs",
       [](std::string* f) { set16(f, table_offset(*f, "maxp") + 4, 0); },
       "damaged font (maxp table)"},
      {"more long metrics than glyphs",
       [](std::string* f) { set16(f, table_offset(*f, "hhea") + 34, 3378); },
       "damaged font (hhea table)"},
      {"no long metrics",
       [](std::string* f) { set16(f, table_offset(*f, "hhea") + 34, 0); },
       "damaged font (hhea table)"},
      {"hmtx shorter than its long metrics",
       [](std::string* f) { set16(f, table_offset(*f, "hhea") + 34, 3377); },
       "damaged font (hmtx table)"},
      {"restricted licence", [](std::string* f) { set_fs_type(f, 0x0002); },
       "licence forbids embedding"},
      {"restricted, bitmaps only",
       [](std::string* f) { set_fs_type(f, 0x0202); },
       "licence forbids embedding"},
      {"bitmaps only", [](std::string* f) { set_fs_type(f, 0x0208); },
       "licence forbids embedding"},
      {"installable", [](std::string* f) { set_fs_type(f, 0x0000); }, nullptr},
      // Bit 0 is reserved: it neither allows nor forbids anything.
      {"reserved bit 0", [](std::string* f) { set_fs_type(f, 0x0001); },
       nullptr},
      {"reserved bit 0 and restricted",
       [](std::string* f) { set_fs_type(f, 0x0003); },
       "licence forbids embedding"},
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
         // Twelve bytes end just before the fixed-pitch field at offset 12.
         set32(f, find_table(*f, "post")->record + 12, 12);
       },
       "damaged font (post table)"},
      {"no post or name",
       [](std::string* f) {
         // Both tables are optional, unlike cmap or loca, whose absence is an error.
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
  });
}

TEST(TrueTypeFontTest, PostScriptNameFromWhicheverPlatformNamesIt) {
  // DejaVu names itself for Macintosh (platform 1) and Windows (3); a
  // record moved to platform 7 is one no reader knows.
  struct Case {
    const char* what;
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
      const uint32_t at = name + 6 + 12 * i;
      // A record begins with its platform, and one that is not Macintosh is taken as Windows. The
      // texts can stay, since the Unicode platform stores UTF-16 as Windows does.
      set16(&bytes, at, get16(bytes, at) == 1 ? c.macintosh_to : c.windows_to);
    }
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    ASSERT_TRUE(font) << err;
    EXPECT_EQ(font->metrics().postscript_name, "DejaVuSansMono");
  }
}

TEST(TrueTypeFontTest, PostScriptNameIsMadeSafeForAPdfName) {
  std::string bytes = dejavu_bytes();
  const uint32_t name = table_offset(bytes, "name");
  // Text offsets in the records count from here, not from the start of the table.
  const uint32_t storage = name + get16(bytes, name + 4);
  // Every record of name 6 (two here: Macintosh, Windows) rewritten.
  for (uint32_t i = 0; i < get16(bytes, name + 2); ++i) {
    const uint32_t at = name + 6 + 12 * i;
    if (get16(bytes, at + 6) != 6) continue;
    const uint32_t text = storage + get16(bytes, at + 10);
    const bool wide = get16(bytes, at) == 3;
    // The literal is split because a hex escape takes in every hex digit after it, and "f" would
    // join \x01.
    const char kRaw[] =
        "(a)b/c#d%e\x01"
        "f";
    // The record's length is left alone, so the new text must fill it: the 14 characters of the
    // old name become these 12 and two spaces. Windows text has two bytes a character, hence the
    // halved count.
    for (uint32_t k = 0; k < get16(bytes, at + 8) / (wide ? 2 : 1); ++k) {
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
  // Brackets, slash, hash, percent, the control character and the padding spaces are all dropped.
  EXPECT_EQ(font->metrics().postscript_name, "abcdef");
}

}  // namespace
}  // namespace vellix
