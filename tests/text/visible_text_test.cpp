#include "text/visible_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

TEST(VisibleTextTest, ControlsAndBadBytesShowAsMarksAndTheRestAsItIs) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain.txt", "plain.txt"},
      // C0 controls and DEL in caret form, the escape that would reach a
      // terminal among them.
      {"\x1b[31mred", "^[[31mred"},
      {std::string("a\0b\tc\nd\x7f", 8), "a^@b^Ic^Jd^?"},
      // C1 controls by number, in their two bytes of UTF-8.
      {"\xc2\x80\xc2\x85\xc2\x9b", "<U+0080><U+0085><U+009B>"},
      // Bytes that are not UTF-8, each on its own: a stray continuation, an
      // overlong form, a surrogate, past U+10FFFF, a sequence cut short.
      {"\x80", "<80>"},
      {"\xc0\xaf", "<C0><AF>"},
      {"\xed\xa0\x80", "<ED><A0><80>"},
      {"\xf4\x90\x80\x80", "<F4><90><80><80>"},
      {"end\xe2\x82", "end<E2><82>"},
      {"\xff\xfe", "<FF><FE>"},
      // Every length of well-formed UTF-8 comes out as it went in, at the
      // edges of each length.
      {"\xc2\xa0\xdf\xbf", "\xc2\xa0\xdf\xbf"},
      {"\xe0\xa0\x80\xe4\xb8\xad\xef\xbf\xbf",
       "\xe0\xa0\x80\xe4\xb8\xad\xef\xbf\xbf"},
      {"\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
       "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(visible_text(c.text), c.shown)
        << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace vellix
