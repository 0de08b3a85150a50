#include "text/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vellix {
namespace {

TEST(VisibleTextTest, ControlsAndBadBytesBecomeMarksAndTheRestStays) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain.c", "plain.c"},
      {"a\x1b[31mb", "a^[[31mb"},
      {std::string("\0\x01\x1f\x7f", 4), "^@^A^_^?"},
      {"\xc2\x85\xc2\x9f", "<U+0085><U+009F>"},
      {"\xff\xc3", "<FF><C3>"},
      // Every length of UTF-8 at both ends, given back byte for byte.
      {"\xc2\xa0\xdf\xbf", "\xc2\xa0\xdf\xbf"},  // U+00A0, U+07FF
      {"\xe0\xa0\x80\xef\xbf\xbd", "\xe0\xa0\x80\xef\xbf\xbd"},  // U+0800
      {"\xef\xbf\xbf", "\xef\xbf\xbf"},                          // U+FFFF
      {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},                  // U+10000
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},                  // U+10FFFF
      {"\xe4\xb8\xad\xf0\x9f\x98\x80", "\xe4\xb8\xad\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visible_text(c.text), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace vellix
