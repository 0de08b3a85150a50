#include "text/utf8_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellix {
namespace {

std::vector<Decoded> fed(Utf8Decoder& decoder, const unsigned char* bytes,
                         size_t n) {
  std::vector<Decoded> out;
  for (size_t i = 0; i < n; ++i)
    decoder.feed(bytes[i], [&](Decoded d) { out.push_back(d); });
  return out;
}

// The three bytes taken at once are the character the decoder gives for
// them one by one, for every lead byte and every pair after it.
TEST(Utf8DecoderTest, WholeThreeBytesAreWhatFeedingThemGives) {
  int taken = 0;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      for (unsigned third = 0; third <= 0xFF; ++third) {
        const unsigned char bytes[3] = {static_cast<unsigned char>(lead),
                                        static_cast<unsigned char>(second),
                                        static_cast<unsigned char>(third)};
        Utf8Decoder decoder;
        const char32_t whole =
            decoder.whole_three_bytes(reinterpret_cast<const char*>(bytes), 3);
        if (whole == 0) continue;
        ++taken;
        const std::vector<Decoded> out = fed(decoder, bytes, 3);
        ASSERT_EQ(out.size(), 1u) << std::hex << lead << ' ' << second;
        EXPECT_FALSE(out[0].bad);
        EXPECT_EQ(out[0].value, whole) << std::hex << lead << ' ' << second;
        EXPECT_FALSE(decoder.pending());
      }
    }
  }
  // E1-EC and EE-EF, with any continuation bytes after them.
  EXPECT_EQ(taken, 14 * 64 * 64);
}

TEST(Utf8DecoderTest, NothingIsTakenWhileASequenceIsPendingOrCut) {
  const char ideograph[] = "\xE4\xB8\xAD";
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.whole_three_bytes(ideograph, 3), U'\u4E2D');
  EXPECT_EQ(decoder.whole_three_bytes(ideograph, 2), 0u);
  decoder.feed(0xE4, [](Decoded) {});
  EXPECT_EQ(decoder.whole_three_bytes(ideograph, 3), 0u);
}

}  // namespace
}  // namespace vellix
