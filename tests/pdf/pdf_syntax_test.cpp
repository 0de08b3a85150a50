#include "pdf/pdf_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vellix {
namespace {

// The PDF's numbers round as the C library's llround is specified to:
// halves away from zero, the doubles on either side of a half to the
// nearer whole, whole numbers past 2^52 as they are. MinGW-w64's llround
// gives 1 for the double just below 0.5, which would have made the
// Windows build's bytes differ; both builds now round alike.
TEST(PdfSyntaxTest, RoundingToWholeGoesToTheNearerHalvesAwayFromZero) {
  const double below_half = std::nextafter(0.5, 0.0);
  const double above_half = std::nextafter(0.5, 1.0);
  struct Case {
    double value;
    long long whole;
  };
  const Case cases[] = {
      {0, 0},
      {0.5, 1},
      {-0.5, -1},
      {1.5, 2},
      {-1.5, -2},
      {2.5, 3},
      {-2.5, -3},
      {0.49, 0},
      {-0.49, 0},
      {below_half, 0},
      {-below_half, 0},
      {above_half, 1},
      {-above_half, -1},
      {std::nextafter(2.5, 0.0), 2},
      {std::nextafter(-98765.5, 0.0), -98765},
      {123456.5, 123457},
      {1e15 + 0.5, 1000000000000001},
      {4503599627370497.0, 4503599627370497},
      {-4503599627370497.0, -4503599627370497},
      {9.2e18, 9200000000000000000},
      {-9.2e18, -9200000000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_to_whole(c.value), c.whole) << c.value;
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
