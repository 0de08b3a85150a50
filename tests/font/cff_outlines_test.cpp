#include "font/cff_outlines.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "font/sfnt_file.h"
#include "font/test_fonts.h"
#include "font/truetype_font.h"

namespace vellix {
namespace {

using testing::find_table;
using testing::rename_table;
using testing::set16;
using testing::set32;

TEST(CffOutlinesTest, PostScriptOutlinesAreReadAndDamagedOnesRefused) {
  // Nimbus Mono PS (fonts-urw-base35, with Ghostscript): name-keyed CFF.
  const std::string whole = testing::read_whole_file(
      "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf");
  ASSERT_FALSE(whole.empty());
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
    ASSERT_GE(sub.size(), 4u);
    EXPECT_EQ(sub[0], 1);
    EXPECT_LT(sub.size(), whole.size() / 4);
  }
}

// An INDEX of `objects` with offsets of `size` bytes, the first one
// `first` (1 in a sound INDEX).
std::string index_of(const std::vector<std::string>& objects, int size,
                     uint32_t first = 1) {
  std::string out;
  out += static_cast<char>(objects.size() >> 8);
  out += static_cast<char>(objects.size());
  if (objects.empty()) return out;
  out += static_cast<char>(size);
  uint32_t offset = first;
  auto put = [&](uint32_t v) {
    for (int k = size - 1; k >= 0; --k) out += static_cast<char>(v >> (8 * k));
  };
  put(offset);
  for (const std::string& o : objects) put(offset += o.size());
  for (const std::string& o : objects) out += o;
  return out;
}

ByteSpan span_of(const std::string& s) { return ByteSpan(s.data(), s.size()); }

TEST(CffIndexTest, ReadsEachOffsetSizeAndRefusesWhatDoesNotFit) {
  const std::vector<std::string> objects = {"ab", "", "cde"};
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  std::string decreasing = index_of(objects, 1);
  decreasing[5] = 1;  // the third offset below the second
  std::string long_last = index_of(objects, 2);
  long_last[10] = 0x40;  // the end past the table
  const Case cases[] = {
      {"empty", index_of({}, 1), true},
      {"one-byte offsets", index_of(objects, 1), true},
      {"two-byte offsets", index_of(objects, 2), true},
      {"three-byte offsets", index_of(objects, 3), true},
      {"four-byte offsets", index_of(objects, 4), true},
      {"no offset size", index_of(objects, 1).replace(2, 1, 1, '\0'), false},
      // Sound but for the size, which no CFF table may use.
      {"five-byte offsets", std::string("\0\1\5\0\0\0\0\1\0\0\0\0\3ab", 15),
       false},
      {"an offset of 0", index_of(objects, 1, 0), false},
      {"decreasing offsets", decreasing, false},
      {"objects past the end", long_last, false},
      {"cut in its offsets", index_of(objects, 4).substr(0, 8), false},
      {"a count alone", std::string("\0", 1), false},
      {"empty after the others", index_of({}, 1), true},
  };
  // One INDEX read over and over: each read forgets the one before.
  CffIndex index;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some bytes before and after, as in a table.
    const std::string table = "xyz" + c.bytes + "tail";
    size_t end = 0;
    ASSERT_EQ(index.read(span_of(table), 3, &end), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(end, 3 + c.bytes.size());
    const size_t count = c.bytes.size() == 2 ? 0 : objects.size();
    ASSERT_EQ(index.count(), count);
    for (size_t i = 0; i < count; ++i) {
      const ByteSpan o = index.at(i);
      EXPECT_EQ(std::string(o.data(), o.size()), objects[i]);
    }
    EXPECT_EQ(index.at(count).size(), 0u);
  }
}

// The CFF table of face 0 of a font file.
std::string cff_table_of(const std::string& file) {
  SfntDirectory dir;
  std::string err;
  EXPECT_TRUE(read_sfnt_directory(span_of(file), &dir, &err)) << err;
  const std::optional<ByteSpan> cff =
      dir.find(span_of(file), table_tag("CFF "));
  EXPECT_TRUE(cff);
  return cff ? std::string(cff->data(), cff->size()) : std::string();
}

TEST(CffOutlinesTest, ASubsetReadsBackWithItsGlyphsInOrder) {
  struct Case {
    const char* path;
    std::u32string text;
  };
  const Case cases[] = {
      // CID-keyed, with font DICTs and local subroutines.
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
       U"\u4e2d\u6587 \ud55c\uad6d\uc5b4 A"},
      // Name-keyed: the subset makes it CID-keyed.
      {"/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",
       U"Hello, {World}!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string file = testing::read_whole_file(c.path);
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(file, &err);
    ASSERT_TRUE(font) << err;
    const std::string table = cff_table_of(file);
    CffOutlines cff;
    ASSERT_TRUE(cff.read(span_of(table), font->glyph_count(), &err)) << err;
    std::vector<bool> keep(font->glyph_count());
    std::set<uint16_t> kept = {0};
    for (char32_t ch : c.text) {
      keep[font->glyph_for(ch)] = true;
      kept.insert(font->glyph_for(ch));
      // A space draws nothing; every other character something, also
      // when its charstring is a call of a subroutine and little else.
      EXPECT_EQ(cff.draws(font->glyph_for(ch)), ch != U' ') << uint32_t{ch};
    }
    const std::string sub = cff.subset(keep);
    EXPECT_EQ(cff.subset(keep), sub);
    EXPECT_LT(sub.size(), table.size() / 8);
    // The subset's charstrings are the kept glyphs, and it reads as a CFF
    // table.
    CffOutlines part;
    ASSERT_TRUE(
        part.read(span_of(sub), static_cast<uint16_t>(kept.size()), &err))
        << err;
    uint16_t i = 0;
    for (uint16_t g : kept) EXPECT_EQ(part.draws(i++), cff.draws(g)) << g;
  }
}

}  // namespace
}  // namespace vellix
