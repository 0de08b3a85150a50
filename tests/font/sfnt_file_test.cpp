/*
 * Checks how the table directory at the head of a font file is read, both for a single font and
 * for a collection holding several. Damaged directories are made by editing a good font's header
 * or table records, and each must be refused with its message. A real collection then shows that
 * the face number picks the font.
 */
#include "font/sfnt_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "font/test_fonts.h"
#include "font/truetype_font.h"

namespace vellix {
namespace {

using testing::find_table;
using testing::get16;
using testing::get32;
using testing::set16;
using testing::set32;

// The font inside a TrueType collection of one.
std::string as_collection(const std::string& font) {
  std::string ttc = "ttcf";
  // Version 1.0, one font, and that font's offset, 16, which is the length of this header.
  ttc += std::string("\0\1\0\0\0\0\0\1\0\0\0\x10", 12);
  std::string inner = font;
  for (uint32_t i = 0; i < get16(inner, 4); ++i) {
    const size_t at = 12 + 16 * i + 8;
    // Table offsets count from the start of the whole file, so each must grow by the 16 bytes put
    // in front.
    set32(&inner, at, get32(inner, at) + 16);
  }
  return ttc + inner;
}

TEST(SfntFileTest, DamagedDirectoriesAreRefused) {
  testing::expect_parse_results({
      {"empty", [](std::string* f) { f->clear(); }, "too short"},
      {"cut inside the header", [](std::string* f) { f->resize(11); },
       "too short"},
      {"cut inside the table records", [](std::string* f) { f->resize(40); },
       "damaged font (table directory)"},
      {"cut in half", [](std::string* f) { f->resize(f->size() / 2); },
       "table past the end of the file"},
      {"a table offset past the end",
       [](std::string* f) {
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
         // The sum 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would seem to lie within the file.
         const size_t record = find_table(*f, "hmtx")->record;
         set32(f, record + 8, 0xFFFFFFF0);
         set32(f, record + 12, 0x20);
       },
       "table past the end of the file"},
      {"no tables", [](std::string* f) { set16(f, 4, 0); },
       "damaged font (table directory)"},
      {"65535 tables", [](std::string* f) { set16(f, 4, 0xFFFF); },
       "damaged font (table directory)"},
      {"not a font", [](std::string* f) { f->replace(0, 4, "wOFF"); },
       "not a TrueType font file"},
      {"a collection", [](std::string* f) { *f = as_collection(*f); }, nullptr},
      {"a collection of no fonts",
       [](std::string* f) {
         *f = as_collection(*f);
         // Bytes 8 to 11 hold the count of fonts.
         set32(f, 8, 0);
       },
       "damaged font (table directory)"},
      {"a collection's font past its end",
       [](std::string* f) {
         *f = as_collection(*f);
         // Adding the 12 bytes of a font header to this offset gives 4 in 32 bits.
         set32(f, 12, 0xFFFFFFF8);
       },
       "damaged font (table directory)"},
  });
}

TEST(SfntFileTest, CollectionsAreReadByFace) {
  const std::string bytes = testing::read_whole_file(
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  ASSERT_FALSE(bytes.empty());
  struct Case {
    int face;
    const char* name;  // the PostScript name, or the message
  };
  // The collection has faces 0 and 1, so 2 is the first that must fail.
  const std::vector<Case> cases = {
      {0, "WenQuanYiMicroHei"},
      {1, "WenQuanYiMicroHeiMono"},
      {2, "the font collection has no face 2"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto font = TrueTypeFont::parse(bytes, &err, c.face);
    if (c.face < 2) {
      ASSERT_TRUE(font) << err;
      EXPECT_EQ(font->metrics().postscript_name, c.name);
      // Glyph 0 stands for a character the face lacks.
      EXPECT_NE(font->glyph_for(U'\u4e2d'), 0);
    } else {
      EXPECT_FALSE(font);
      EXPECT_EQ(err, c.name);
    }
  }
}

}  // namespace
}  // namespace vellix
