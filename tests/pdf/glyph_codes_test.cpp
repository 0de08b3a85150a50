/*
 * Checks how glyphs are given character codes of one to three bytes, and the two CMaps that
 * describe those codes. The first two tests look at the fixed sequence from code_at, which needs
 * no object; the others ask a GlyphCodes for glyph after glyph and compare the CMap text it then
 * writes. That text depends on the order of the requests, so changing the order of the code()
 * calls changes the expected strings too.
 */
#include "pdf/glyph_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vellix {
namespace {

// Writes just the first `size` bytes, two digits each, so codes of different lengths with equal
// values stay distinct: 0xE0 in three bytes gives "0000E0".
std::string hex(const GlyphCode& code) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t i = 0; i < code.size; ++i) {
    text += digits[code.bytes[i] >> 4];
    text += digits[code.bytes[i] & 0xF];
  }
  return text;
}

TEST(GlyphCodesTest, CodesGrowFromOneByteToThree) {
  struct Case {
    size_t n;  // the n-th code given
    const char* code;
  };
  const Case cases[] = {
      {0, "01"},
      {8, "09"},
      // The bytes a string escapes come last among the one-byte codes.
      {9, "0B"},
      {11, "0E"},
      {217, "DF"},
      {218, "0A"},
      {219, "0D"},
      {220, "28"},
      {221, "29"},
      {222, "5C"},
      {223, "E000"},
      {223 + 255, "E0FF"},
      {223 + 256, "E100"},
      {223 + 7935, "FEFF"},
      // Three bytes: the values that the shorter codes leave.
      {8159, "0000E0"},
      {8159 + 0xDFFF - 0xE0, "00DFFF"},
      {8159 + 0xE000 - 0xE0, "00FF00"},
      {65534, "00FFFF"},
  };
  // The indexes follow from the counts: 223 one-byte codes, then 31 * 256 = 7936 two-byte ones, so
  // three-byte codes start at 223 + 7936 = 8159.
  for (const Case& c : cases)
    EXPECT_EQ(hex(GlyphCodes::code_at(c.n)), c.code) << c.n;
}

TEST(GlyphCodesTest, EveryGlyphOfTheLargestFontHasACodeOfItsOwnValue) {
  // The first byte tells the length, and no two codes of any lengths have
  // the same value.
  std::set<unsigned> values;
  for (size_t n = 0; n < 65535; ++n) {
    const GlyphCode code = GlyphCodes::code_at(n);
    const unsigned first = code.bytes[0];
    // A first byte of 0xFF maps to size 0, which no code has, so such a code fails the check
    // below.
    const uint8_t size = first == 0     ? 3
                         : first < 0xE0 ? 1
                         : first < 0xFF ? 2
                                        : 0;
    ASSERT_EQ(code.size, size) << n;
    unsigned value = 0;
    // Bytes join high byte first, so the leading zero of a three-byte code adds nothing: 00DFFF
    // has the value 0xDFFF.
    for (uint8_t i = 0; i < code.size; ++i) value = value << 8 | code.bytes[i];
    ASSERT_LE(value, 0xFFFFu) << n;
    ASSERT_TRUE(values.insert(value).second) << n;
  }
}

TEST(GlyphCodesTest, GlyphsTakeCodesInTheOrderFirstAskedAndMapsListThem) {
  GlyphCodes codes(100);
  EXPECT_EQ(hex(codes.code(10)), "01");
  EXPECT_EQ(hex(codes.code(11)), "02");
  // Asking again for glyph 10 gives its first code and uses up none: glyph 12 still gets 03.
  EXPECT_EQ(hex(codes.code(10)), "01");
  EXPECT_EQ(hex(codes.code(12)), "03");
  EXPECT_EQ(hex(codes.code(0)), "04");
  EXPECT_EQ(hex(codes.code(40)), "05");
  ASSERT_EQ(codes.size(), 5u);
  EXPECT_EQ(codes.glyph_at(4), 40);

  const std::string head =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n";
  const std::string codespace =
      "3 begincodespacerange\n<01><DF>\n<E000><FEFF>\n<000000><00FFFF>\n"
      "endcodespacerange\n";
  const std::string tail =
      "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  // Codes and glyphs that both run on make one range.
  EXPECT_EQ(codes.encoding_cmap("T+Mono-Codes"),
            head +
                "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/"
                "Supplement 0>>def\n/CMapName/T+Mono-Codes def\n"
                "/CMapType 1 def\n" +
                codespace +
                "2 begincidchar\n<04> 0\n<05> 40\nendcidchar\n"
                "1 begincidrange\n<01><03> 10\nendcidrange\n" +
                tail);
  // The box, glyph 0, stands for no character.
  std::vector<char32_t> unicode(100, 0);
  unicode[10] = 'a';
  unicode[11] = 'b';
  // Above 0xFFFF, so the map shows a UTF-16 surrogate pair: 0x1F600 - 0x10000 = 0xF600, giving
  // D83D and DE00.
  unicode[12] = 0x1F600;
  unicode[40] = 0xE9;
  EXPECT_EQ(codes.to_unicode_cmap(unicode),
            head +
                "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement "
                "0>>def\n/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n" +
                codespace +
                "4 beginbfchar\n<01><0061>\n<02><0062>\n<03><D83DDE00>\n"
                "<05><00E9>\nendbfchar\n" +
                tail);
}

TEST(GlyphCodesTest, BlocksHoldAtMostAHundredEntries) {
  // Glyphs in falling order: no two make a range.
  GlyphCodes codes(300);
  for (int g = 250; g > 0; --g) codes.code(static_cast<uint16_t>(g));
  const std::string cmap = codes.encoding_cmap("x");
  EXPECT_NE(cmap.find("100 begincidchar\n<01> 250\n"), std::string::npos);
  // Differing first and last positions prove at least two full blocks; 250 entries split 100, 100,
  // 50.
  EXPECT_NE(cmap.find("100 begincidchar\n"), cmap.rfind("100 begincidchar\n"));
  EXPECT_NE(cmap.find("50 begincidchar\n"), std::string::npos);
  // Glyph 1 is asked for last, at n = 249, and 249 - 223 = 26 = 0x1A makes its code E01A.
  EXPECT_NE(cmap.find("<E01A> 1\nendcidchar\n"), std::string::npos);
  // The codespace lines can't match here, as "codespacerange" doesn't contain "cidrange".
  EXPECT_EQ(cmap.find("cidrange"), std::string::npos);
}

}  // namespace
}  // namespace vellix
