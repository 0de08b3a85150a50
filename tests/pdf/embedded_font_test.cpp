#include "pdf/embedded_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "support/font_tables.h"
#include "support/memory_host.h"
#include "support/whole_file.h"

namespace vellix {
namespace {

using testing::find_table;
using testing::get16;
using testing::set16;

constexpr char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TrueTypeFont parsed(const std::string& bytes) {
  std::string err;
  std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
  EXPECT_TRUE(font) << err;
  return *font;
}

// Font units in thousandths of the type size, rounded as a PDF gives them.
int thousandths(int64_t units, int units_per_em) {
  return static_cast<int>(
      std::lround(static_cast<double>(units) * 1000 / units_per_em));
}

TEST(EmbeddedFontTest, TheCellIsADigitsWidthOrTheUsualSix) {
  const std::string mono = testing::read_whole_file(kMono);
  EXPECT_EQ(EmbeddedFont(parsed(mono)).cell_width(), 602);  // 1233 / 2048
  // Every advance made 0, the digit's among them: the usual cell of 600.
  std::string no_digit = mono;
  const uint32_t hmtx = find_table(no_digit, "hmtx")->offset;
  const uint32_t metrics =
      get16(no_digit, find_table(no_digit, "hhea")->offset + 34);
  for (uint32_t g = 0; g < metrics; ++g) set16(&no_digit, hmtx + 4 * g, 0);
  EXPECT_EQ(EmbeddedFont(parsed(no_digit)).cell_width(), 600);
}

TEST(EmbeddedFontTest, TheMainFontSetsACellAndAFallbackItsOwnAdvances) {
  const TrueTypeFont sans = parsed(testing::read_whole_file(kSans));
  EmbeddedFont grid(sans, true), own(sans, false);
  const int cell = grid.cell_width();
  for (char32_t c : {U'i', U'm', U'W', U'\u00e9'}) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    const uint16_t g = sans.glyph_for(c);
    EXPECT_EQ(grid.advance(g), cell);
    EXPECT_EQ(own.advance(g), thousandths(sans.advance_width(g), 2048));
  }
  EXPECT_LT(own.advance(sans.glyph_for('i')), own.advance(sans.glyph_for('m')));
}

TEST(EmbeddedFontTest, TheMiddleIsThatOfTheOutline) {
  // The combining acute of DejaVu Sans Mono lies left of its origin (it
  // takes no advance), so it is centred by its outline, not its advance.
  const std::string mono = testing::read_whole_file(kMono);
  const TrueTypeFont font = parsed(mono);
  EmbeddedFont embedded(font);
  const std::vector<std::string> outlines = testing::glyph_outlines(mono);
  for (char32_t c : {U'\u0301', U'A', U'l', U'_'}) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    const uint16_t g = font.glyph_for(c);
    const auto x_min = static_cast<int16_t>(get16(outlines[g], 2));
    const auto x_max = static_cast<int16_t>(get16(outlines[g], 6));
    EXPECT_EQ(embedded.middle(g), thousandths((x_min + x_max) / 2, 2048));
  }
  // Without an outline, the middle of the advance.
  EXPECT_EQ(embedded.middle(font.glyph_for(' ')), embedded.cell_width() / 2);
}

TEST(EmbeddedFontTest, AGlyphTakesTheWidthOfTheCellsItFirstStandsIn) {
  const TrueTypeFont sans = parsed(testing::read_whole_file(kSans));
  EmbeddedFont fallback(sans, false);
  const uint16_t w = sans.glyph_for('W');
  const int own = fallback.advance(w);
  // Two cells wide: the PDF's width is the cells', so that no text
  // extractor sees a gap after it ("中 文").
  EXPECT_EQ(fallback.set_width(w, 1204), 1204);
  EXPECT_EQ(fallback.pdf_width(w), 1204);
  EXPECT_EQ(fallback.set_width(w, 602), 1204);  // the first stays
  EXPECT_EQ(fallback.pdf_width(sans.glyph_for('i')),
            fallback.advance(sans.glyph_for('i')));
  EXPECT_NE(own, 1204);

  EmbeddedFont main(parsed(testing::read_whole_file(kMono)));
  EXPECT_EQ(main.set_width(36, main.cell_width()), main.cell_width());
  EXPECT_EQ(main.set_width(36, 2 * main.cell_width()), 2 * main.cell_width());
}

// The /W array of the font written as objects 1 to 6 of a document.
std::string widths_written(EmbeddedFont* font) {
  testing::StringSink sink;
  PdfOutput out(sink);
  PdfDocument doc(out, 6, 1, 0);
  font->write(doc, FontObjects{1, 2, 3, 4, 5, 6});
  std::string err;
  EXPECT_TRUE(doc.finish(1, 1, &err)) << err;
  const size_t at = sink.bytes.find("/W[");
  if (at == std::string::npos) return "";
  return sink.bytes.substr(at, sink.bytes.find("]]", at) + 2 - at);
}

TEST(EmbeddedFontTest, OnlyTheGlyphsUsedHaveTheirWidthsWritten) {
  // WenQuanYi's 30,000 glyphs: each one listed would make a short PDF ten
  // times larger.
  std::string err;
  EmbeddedFont cjk(*TrueTypeFont::parse(
                       testing::read_whole_file(
                           "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
                       &err),
                   false);
  bool mapped = false;
  const uint16_t zhong = cjk.glyph(U'\u4e2d', &mapped);
  const uint16_t wen = cjk.glyph(U'\u6587', &mapped);
  cjk.set_width(zhong, 1204);
  const std::string w = widths_written(&cjk);
  EXPECT_EQ(w, "/W[0[" + std::to_string(cjk.pdf_width(0)) + "]" +
                   std::to_string(std::min(zhong, wen)) + "[" +
                   std::to_string(cjk.pdf_width(std::min(zhong, wen))) + "]" +
                   std::to_string(std::max(zhong, wen)) + "[" +
                   std::to_string(cjk.pdf_width(std::max(zhong, wen))) + "]]");
  // The main font lists only glyphs not one cell wide.
  EmbeddedFont main(parsed(testing::read_whole_file(kMono)));
  main.glyph(U'A', &mapped);
  const uint16_t wide = main.glyph(U'B', &mapped);
  main.set_width(wide, 2 * main.cell_width());
  EXPECT_EQ(widths_written(&main), "/W[" + std::to_string(wide) + "[" +
                                       std::to_string(2 * main.cell_width()) +
                                       "]]");
}

}  // namespace
}  // namespace vellix
