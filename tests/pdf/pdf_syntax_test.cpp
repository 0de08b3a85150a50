#include "pdf/pdf_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vellix {
namespace {

// The PDF's numbers are rounded as std::llround rounds them, so that its
// bytes stay as they were: halves away from zero, the doubles on either
// side of a half, the whole numbers past 2^52 and at the ends of the range.
TEST(PdfSyntaxTest, RoundingToWholeAgreesWithLlround) {
  std::vector<double> values = {0,
                                0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                0.49,
                                -0.49,
                                1e15 + 0.5,
                                4503599627370497.0,
                                -4503599627370497.0,
                                9.2e18,
                                -9.2e18,
                                123456.5,
                                -98765.5};
  const size_t halves = values.size();
  for (size_t i = 0; i < halves; ++i) {
    values.push_back(std::nextafter(values[i], 1e300));
    values.push_back(std::nextafter(values[i], -1e300));
  }
  for (double value : values) {
    EXPECT_EQ(round_to_whole(value), std::llround(value)) << value;
  }
  // Past the range, as x86-64's llround gives.
  const long long smallest = std::numeric_limits<long long>::min();
  EXPECT_EQ(round_to_whole(1e19), smallest);
  EXPECT_EQ(round_to_whole(-1e19), smallest);
  EXPECT_EQ(round_to_whole(std::nan("")), smallest);
}

TEST(PdfSyntaxTest, RealsAreRoundedToHundredthsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {10, "10"},
      {0.5, "0.5"},
      {0.25, "0.25"},
      {0.1, "0.1"},
      {595.2755, "595.28"},
      {841.889, "841.89"},
      {0.999, "1"},
      {2.004, "2"},
      // Halves of a hundredth go away from zero, whatever the sign.
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {-36.5, "-36.5"},
      // What rounds to zero has no sign.
      {-0.004, "0"},
      {1e-9, "0"},
      {-1e-9, "0"},
      {123456789.01, "123456789.01"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_real(&out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  std::string out;
  append_reals(&out, {36, 808.29, -0.5});
  EXPECT_EQ(out, "36 808.29 -0.5");
}

}  // namespace
}  // namespace vellix
