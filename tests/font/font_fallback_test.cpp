#include "font/font_fallback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "font/test_fonts.h"
#include "support/memory_host.h"

namespace vellix {
namespace {

constexpr char kWenQuanYi[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr char kDejaVuSans[] =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A system's fallback list of faces, and what it was asked.
struct Listed final : FallbackFonts {
  std::vector<FontFace> faces;
  std::vector<bool> claims;  // what may_have answers for each
  size_t count() const override { return faces.size(); }
  const FontFace& face(size_t i) const override { return faces[i]; }
  bool may_have(size_t i, char32_t) const override { return claims[i]; }
};

struct ListingDefaults final : testing::FixedDefaults {
  std::vector<FontFace> faces;
  std::vector<bool> claims;
  std::string refusal;  // non-empty: the list cannot be had
  mutable int asked = 0;
  std::unique_ptr<FallbackFonts> fallback_fonts(
      const std::string&, std::string* why) const override {
    ++asked;
    if (!refusal.empty()) {
      *why = refusal;
      return nullptr;
    }
    auto list = std::make_unique<Listed>();
    list->faces = faces;
    list->claims = claims;
    return list;
  }
};

TrueTypeFont parsed(const std::string& path, int face = 0) {
  std::string err;
  auto font = TrueTypeFont::parse(testing::read_whole_file(path), &err, face);
  EXPECT_TRUE(font) << path << ": " << err;
  return *font;
}

TEST(FontFallbackTest, NamedFontsFirstThenTheSystemsEachReadOnce) {
  testing::MemoryFileSystem fs;
  fs.add("junk.ttf", "not a font");
  fs.add("mono.ttf", testing::dejavu_bytes());
  fs.add("cjk.ttc", testing::read_whole_file(kWenQuanYi));
  ListingDefaults system;
  // The unreadable face and the missing one are passed over, each opened
  // once; the one that says it lacks the character is never opened.
  system.faces = {
      {"junk.ttf", 0}, {"gone.ttf", 0}, {"mono.ttf", 0}, {"cjk.ttc", 1}};
  system.claims = {true, true, false, true};
  FontFallback fallback({parsed(kDejaVuSans)}, &fs, &system, "main.ttf");

  EXPECT_EQ(fallback.find(U'\u263a'), 0);  // the named font has it
  EXPECT_EQ(system.asked, 0);
  EXPECT_EQ(fs.opens, 0);

  const int cjk = fallback.find(U'\u4e2d');
  EXPECT_EQ(cjk, 4);  // after the one named font, the system's fourth
  EXPECT_EQ(fallback.font(cjk).metrics().postscript_name,
            "WenQuanYiMicroHeiMono");
  EXPECT_EQ(system.asked, 1);
  EXPECT_EQ(fs.opens, 3);
  EXPECT_EQ(fallback.find(U'\u6587'), cjk);
  // Neither the named font nor any readable face has it.
  EXPECT_EQ(fallback.find(U'\U000E0100'), -1);
  EXPECT_EQ(system.asked, 1);
  EXPECT_EQ(fs.opens, 3);
  EXPECT_EQ(fallback.refusal(), "");
}

TEST(FontFallbackTest, WithoutTheSystemsListOnlyNamedFontsServe) {
  testing::MemoryFileSystem fs;
  ListingDefaults system;
  system.refusal = "fontconfig cannot be loaded";
  FontFallback fallback({parsed(kWenQuanYi)}, &fs, &system, "main.ttf");
  EXPECT_EQ(fallback.find(U'\u4e2d'), 0);
  EXPECT_EQ(fallback.refusal(), "");  // not asked yet
  EXPECT_EQ(fallback.find(U'\U0001F600'), -1);
  EXPECT_EQ(fallback.refusal(), "fontconfig cannot be loaded");
  EXPECT_EQ(fallback.find(U'\U0001F601'), -1);
  EXPECT_EQ(system.asked, 1);

  FontFallback none;
  EXPECT_EQ(none.find(U'\u4e2d'), -1);
  EXPECT_EQ(none.refusal(), "");
}

}  // namespace
}  // namespace vellix
