#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "font/test_fonts.h"
#include "font/truetype_font.h"

namespace vellix {
namespace {

using testing::dejavu;
using testing::find_table;
using testing::get16;
using testing::get32;
using testing::glyph_outlines;
using testing::kGlyphAcute;
using testing::kGlyphE;
using testing::kGlyphEAcute;
using testing::set16;
using testing::set32;
using testing::set_fs_type;
using testing::table_offset;

// The advance of `glyph` in `font`, read plainly from hhea and hmtx.
uint32_t advance_in(const std::string& font, uint32_t glyph) {
  const uint32_t metrics = get16(font, table_offset(font, "hhea") + 34);
  return get16(font,
               table_offset(font, "hmtx") + 4 * std::min(glyph, metrics - 1));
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
  ASSERT_TRUE(whole && part) << err;
  EXPECT_EQ(part->glyph_count(), count);
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const uint16_t g = whole->glyph_for(c);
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
    if (sub.compare(record, 4, "head") == 0) set32(&bytes, 8, 0);
    EXPECT_EQ(get32(sub, record + 4), testing::font_checksum(bytes));
  }
  EXPECT_EQ(testing::font_checksum(sub), 0xB1B0AFBA);
  for (uint32_t g = 0; g < count; ++g) {
    EXPECT_EQ(advance_in(sub, g), advance_in(font, g)) << g;
  }
}

TEST(FontSubsetTest, SubsetKeepsUsedOutlinesAndComponentsAndEmptiesOthers) {
  const TrueTypeFont& font = dejavu();
  std::vector<bool> used(font.glyph_count());
  std::set<uint16_t> kept = {0, kGlyphE, kGlyphAcute};
  for (char32_t c : std::u32string(U"Hello, \u00e9")) {
    used[font.glyph_for(c)] = true;
    kept.insert(font.glyph_for(c));
  }
  const std::string sub = font.subset(used);
  expect_subset(font.bytes(), sub, kept, kGlyphEAcute + 1);
  EXPECT_EQ(get16(sub, table_offset(sub, "head") + 50), 0u);  // short loca
  EXPECT_EQ(font.subset(used), sub);
  std::string err;
  EXPECT_EQ(TrueTypeFont::parse(font.bytes(), &err)->subset(used), sub);
  EXPECT_LT(sub.size(), font.bytes().size() / 10);
}

TEST(FontSubsetTest, SubsetOfEdgeSelections) {
  const TrueTypeFont& font = dejavu();
  const size_t all = font.glyph_count();
  std::set<uint16_t> every;
  for (size_t g = 0; g < all; ++g) every.insert(static_cast<uint16_t>(g));
  std::string no_subsetting = font.bytes();
  set_fs_type(&no_subsetting, 0x0100);
  std::string err;
  std::optional<TrueTypeFont> whole = TrueTypeFont::parse(no_subsetting, &err);
  ASSERT_TRUE(whole) << err;
  EXPECT_FALSE(whole->may_subset());

  struct Case {
    const char* what;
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

// The name IDs of the name table of `font`.
std::set<uint32_t> name_ids(const std::string& font) {
  const uint32_t name = table_offset(font, "name");
  std::set<uint32_t> ids;
  for (uint32_t i = 0; i < get16(font, name + 2); ++i)
    ids.insert(get16(font, name + 6 + 12 * i + 6));
  return ids;
}

TEST(FontSubsetTest, NamesUpToThePostScriptNameAndPostWithoutGlyphNames) {
  // DejaVu's licence (name 13) renamed its trademark (7), the first name
  // past the PostScript name.
  std::string whole = dejavu().bytes();
  const uint32_t name = table_offset(whole, "name");
  for (uint32_t i = 0; i < get16(whole, name + 2); ++i) {
    const uint32_t id_at = name + 6 + 12 * i + 6;
    if (get16(whole, id_at) == 13) set16(&whole, id_at, 7);
  }
  std::string err;
  const std::string sub = TrueTypeFont::parse(whole, &err)->subset({});
  std::set<uint32_t> kept;
  for (uint32_t id : name_ids(whole)) {
    if (id <= 6) kept.insert(id);
  }
  EXPECT_EQ(kept, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(name_ids(whole).count(7), 1u);
  EXPECT_EQ(name_ids(sub), kept);
  // Format 3, then the whole font's italic angle, underline and fixed
  // pitch, then four unknown memory figures.
  const testing::TableAt post = *find_table(sub, "post");
  const uint32_t from = table_offset(whole, "post");
  ASSERT_EQ(post.length, 32u);
  EXPECT_EQ(get32(sub, post.offset), 0x00030000u);
  EXPECT_EQ(sub.substr(post.offset + 4, 12), whole.substr(from + 4, 12));
  EXPECT_EQ(sub.substr(post.offset + 16, 16), std::string(16, '\0'));
}

}  // namespace
}  // namespace vellix
