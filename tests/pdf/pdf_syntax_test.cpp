#include "pdf/pdf_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace vellix {
namespace {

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
