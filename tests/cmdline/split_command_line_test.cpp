#include "cmdline/split_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {

void PrintTo(const ArgWord& w, std::ostream* os) {
  *os << '[' << w.text << ']' << (w.quoted ? " quoted" : "");
}

namespace {

struct SplitCase {
  std::string text;
  std::vector<ArgWord> words;  // after word 0
};

TEST(SplitCommandLine, SplitsArgumentText) {
  const SplitCase cases[] = {
      {"a  b\tc", {{"a"}, {"b"}, {"c"}}},
      {R"("a b" c)", {{"a b", true}, {"c"}}},
      {R"(a"b c"d)", {{"ab cd", true}}},
      {R"("")", {{"", true}}},
      {R"("" x)", {{"", true}, {"x"}}},
      {R"("a""b")", {{"ab", true}}},
      {R"(a" "b)", {{"a b", true}}},
      {R"("abc)", {{"abc", true}}},
      {R"(a\b\\c)", {{R"(a\b\\c)"}}},
      {R"(ab\)", {{R"(ab\)"}}},
      {R"(a\"b)", {{R"(a"b)"}}},
      {R"(a\\"b c")", {{R"(a\b c)", true}}},
      {R"(a\\\"b)", {{R"(a\"b)"}}},
      {R"(a\\\\"b")", {{R"(a\\b)", true}}},
      {R"("a\"b")", {{R"(a"b)", true}}},
      {R"("a\\" b)", {{R"(a\)", true}, {"b"}}},
      {R"("a\b c")", {{R"(a\b c)", true}}},
      // Blanks around and between words give no empty words.
      {"  \t a \t ", {{"a"}}},
      {"", {}},
      {" \t ", {}},
      // A stretch may hold tabs; a backslash run at the end stays whole.
      {"\"a\tb\" c\\\\", {{"a\tb", true}, {"c\\\\"}}},
      // An escaped quote inside a stretch leaves it open.
      {R"("a\" b" c)", {{R"(a" b)", true}, {"c"}}},
      // A quote closing a stretch does not end the word.
      {R"("a"b c)", {{"ab", true}, {"c"}}},
  };
  for (const SplitCase& c : cases) {
    std::vector<ArgWord> expected{{"vellix"}};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(split_command_line("vellix", c.text), expected)
        << "text: " << c.text;
  }
}

TEST(SplitCommandLine, TakesTheNameAsItStands) {
  const struct {
    std::string name;
    ArgWord word0;
  } cases[] = {
      {"C:\\my tools\\vellix.exe", {"C:\\my tools\\vellix.exe", false}},
      {"\"C:\\my tools\\vellix.exe\"", {"\"C:\\my tools\\vellix.exe\"", true}},
      {"ve\"lix", {"ve\"lix", false}},
      {"", {"", false}},
  };
  for (const auto& c : cases) {
    std::vector<ArgWord> words = split_command_line(c.name, "x");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], c.word0) << c.name;
  }
}

TEST(SplitCommandLine, NulEndsTheText) {
  using namespace std::string_literals;
  EXPECT_EQ(split_command_line("v\0x"s, "\"a b\0c\" d"s),
            (std::vector<ArgWord>{{"v"}, {"a b", true}}));
}

}  // namespace
}  // namespace vellix
