#include "font/cff_outlines.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace vellix
