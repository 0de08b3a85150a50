#include "pdf/font_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/memory_host.h"
#include "support/whole_file.h"

namespace vellix {
namespace {

const char kDir[] = "/usr/share/fonts/truetype/";

// A system's fallback list of named faces, and how often it was asked.
struct ListedFallbacks final : FallbackFonts {
  std::vector<FontFace> faces;
  std::vector<bool> claims;  // what may_have answers for each
  size_t count() const override { return faces.size(); }
  const FontFace& face(size_t i) const override { return faces[i]; }
  bool may_have(size_t i, char32_t) const override { return claims[i]; }
};

struct CountingDefaults final : testing::FixedDefaults {
  std::vector<FontFace> faces;
  std::vector<bool> claims;
  mutable int asked = 0;
  mutable std::string asked_for;
  std::unique_ptr<FallbackFonts> fallback_fonts(const std::string& main_font,
                                                std::string*) const override {
    ++asked;
    asked_for = main_font;
    auto list = std::make_unique<ListedFallbacks>();
    list->faces = faces;
    list->claims = claims;
    return list;
  }
};

TrueTypeFont font_file(const std::string& name, int face = 0) {
  std::string err;
  auto font =
      TrueTypeFont::parse(testing::read_whole_file(kDir + name), &err, face);
  EXPECT_TRUE(font) << name << ": " << err;
  return *font;
}

TEST(FontSetTest, FallbacksComeInOrderAndOnlyWhenACharacterNeedsThem) {
  testing::MemoryFileSystem fs;
  fs.add("junk.ttf", "not a font");
  fs.add("sans.ttf",
         testing::read_whole_file(std::string(kDir) + "dejavu/DejaVuSans.ttf"));
  fs.add("cjk.ttc",
         testing::read_whole_file(std::string(kDir) + "wqy/wqy-microhei.ttc"));
  CountingDefaults system;
  // The unreadable font is passed over; the one that says it lacks every
  // character is never opened; the collection is read by its face.
  system.faces = {{"junk.ttf", 0}, {"sans.ttf", 0}, {"cjk.ttc", 1}};
  system.claims = {true, false, true};
  // A named font comes before the system's: Symbola has the emoji.
  std::vector<TrueTypeFont> named = {
      font_file("ancient-scripts/Symbola_hint.ttf")};
  FontSet fonts(
      PdfFonts{font_file("dejavu/DejaVuSansMono.ttf"),
               FontFallback(std::move(named), &fs, &system, "main.ttf")});

  for (char32_t c : {U'a', U'\u00e9', U'\u2500'}) {
    const GlyphChoice g = fonts.glyph(c);
    EXPECT_EQ(g.font, 0);
    EXPECT_TRUE(g.found && g.mapped);
  }
  EXPECT_EQ(system.asked, 0);
  EXPECT_EQ(fs.opens, 0);

  const GlyphChoice emoji = fonts.glyph(U'\U0001F600');
  EXPECT_EQ(emoji.font, 1);
  EXPECT_EQ(fonts.font(1).font().metrics().postscript_name, "Symbola");
  EXPECT_EQ(system.asked, 0);  // the named font had it

  const GlyphChoice cjk = fonts.glyph(U'\ud55c');  // Hangul
  EXPECT_EQ(cjk.font, 2);
  EXPECT_TRUE(cjk.found);
  EXPECT_EQ(fonts.font(2).font().metrics().postscript_name,
            "WenQuanYiMicroHeiMono");
  EXPECT_EQ(system.asked, 1);
  EXPECT_EQ(system.asked_for, "main.ttf");
  EXPECT_EQ(fs.opens, 2);  // junk.ttf and cjk.ttc, each once

  // Another character of the same font, and one that no font has.
  EXPECT_EQ(fonts.glyph(U'\uad6d').font, 2);
  const GlyphChoice none = fonts.glyph(U'\ue000');
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.font, 0);
  EXPECT_EQ(none.glyph, 0);
  EXPECT_EQ(system.asked, 1);
  EXPECT_EQ(fs.opens, 2);
  EXPECT_EQ(fonts.size(), 3u);
}

}  // namespace
}  // namespace vellix
