/*
 * Checks which outlines the font parser accepts and when a glyph counts as drawing something. Both
 * tests edit the bytes of a known font in place, reaching a glyph by adding its loca entry to the
 * start of glyf, and parse the result. The first expects a message or acceptance for each edit;
 * the second changes only é and asks about its outline, which depends on the glyphs it is composed
 * of.
 */
#include "font/glyph_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "font/test_fonts.h"
#include "font/truetype_font.h"

namespace vellix {
namespace {

using testing::find_table;
using testing::get16;
using testing::get32;
using testing::kGlyphA;
using testing::kGlyphAcute;
using testing::kGlyphE;
using testing::kGlyphEAcute;
using testing::loca_entry_at;
using testing::set16;
using testing::set32;
using testing::table_offset;

TEST(GlyphTableTest, DamagedOutlinesAreRefused) {
  testing::expect_parse_results({
      {"more glyphs than loca has",
       [](std::string* f) { set16(f, table_offset(*f, "maxp") + 4, 0xFFFF); },
       "damaged font (loca table)"},
      {"loca decreasing",
       [](std::string* f) { set32(f, loca_entry_at(*f, 40), 0); },
       "damaged font (loca table)"},
      {"loca past glyf",
       [](std::string* f) {
         // Entry 3377 is the last of 3378, one more than the glyphs, and marks the end of glyph
         // 3376.
         set32(f, loca_entry_at(*f, 3377), find_table(*f, "glyf")->length + 4);
       },
       "damaged font (loca table)"},
      {"a glyph shorter than its header",
       [](std::string* f) {
         // Leaves "A" four bytes, where the glyph header alone takes ten.
         set32(f, loca_entry_at(*f, kGlyphA + 1),
               get32(*f, loca_entry_at(*f, kGlyphA)) + 4);
       },
       "damaged font (glyf table)"},
      {"a component past the last glyph",
       [](std::string* f) {
         const uint32_t at = table_offset(*f, "glyf") +
                             get32(*f, loca_entry_at(*f, kGlyphEAcute));
         // The first component record follows the ten-byte header: flags at 10, glyph index at 12.
         // The last valid index is 3376.
         set16(f, at + 12, 3377);
       },
       "damaged font (glyf table)"},
      {"a component past the last glyph, in the last glyph",
       [](std::string* f) {
         // Glyph 3376 is a composite of glyph 2997.
         const uint32_t at =
             table_offset(*f, "glyf") + get32(*f, loca_entry_at(*f, 3376));
         set16(f, at + 12, 3377);
       },
       "damaged font (glyf table)"},
      {"a simple glyph of no contours",
       [](std::string* f) {
         // What follows its header is no component record.
         const uint32_t at =
             table_offset(*f, "glyf") + get32(*f, loca_entry_at(*f, kGlyphA));
         set16(f, at, 0);
         set16(f, at + 10, 0);
         // Read as a component, this index would be out of range and the font refused.
         set16(f, at + 12, 0xFFFF);
       },
       nullptr},
      {"a component with a two-by-two transform, then another",
       [](std::string* f) {
         // "W", rewritten as a composite of "e" scaled by half and the
         // acute accent.
         const uint32_t at = table_offset(*f, "glyf") +
                             get32(*f, loca_entry_at(*f, kGlyphA + 22));
         // The header is -1 contours and four bounds. Flags 0x00A0 join 0x0080, a two-by-two
         // transform, with 0x0020, more components; the first record takes 14 bytes, so the
         // accent's must be found at byte 24.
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
         // Twelve bytes hold the header and the flags, but not the index that comes next.
         set32(f, loca_entry_at(*f, kGlyphEAcute + 1),
               get32(*f, loca_entry_at(*f, kGlyphEAcute)) + 12);
       },
       "damaged font (glyf table)"},
  });
}

TEST(GlyphTableTest, AGlyphDrawsWhenSomeContourIsInIt) {
  struct Case {
    const char* what;
    std::function<void(std::string*)> edit;
    bool draws;
  };
  // Where é, a composite of e and the acute accent, begins in glyf.
  auto eacute = [](const std::string& f) {
    return testing::table_offset(f, "glyf") +
           get32(f, loca_entry_at(f, kGlyphEAcute));
  };
  const Case cases[] = {
      {"as it is", [](std::string*) {}, true},
      {"its first part the space, the accent still drawn",
       [&](std::string* f) { set16(f, eacute(*f) + 12, 3); }, true},
      {"the space alone",
       [&](std::string* f) {
         const uint32_t at = eacute(*f);
         // Without clearing this bit the accent would still be reached and the glyph would draw.
         set16(f, at + 10, get16(*f, at + 10) & ~0x0020u);  // no more parts
         set16(f, at + 12, 3);
       },
       false},
      {"no contours", [&](std::string* f) { set16(f, eacute(*f), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = testing::dejavu_bytes();
    c.edit(&bytes);
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    ASSERT_TRUE(font) << err;
    EXPECT_EQ(font->has_outline(kGlyphEAcute), c.draws);
    EXPECT_TRUE(font->has_outline(kGlyphA));
    EXPECT_FALSE(font->has_outline(font->glyph_for(' ')));
    // Ids end at one less than the count, so this asks for a glyph past the last.
    EXPECT_FALSE(font->has_outline(font->glyph_count()));
  }
}

}  // namespace
}  // namespace vellix
