#include "cmdline/expand_wildcards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cmdline/split_command_line.h"
#include "support/argument_lists.h"
#include "support/memory_directory.h"

namespace vellix {
namespace {

using testing::MemoryDirectory;
using testing::texts;
using Strings = std::vector<std::string>;

// The arguments after word 0 for a command line typed as `text`.
Strings expand_typed(const std::string& text, DirectorySearch& search,
                     const PathRules& rules = kDosPathRules) {
  ArgumentList list =
      expand_wildcards(split_command_line("vellix", text), rules, search);
  EXPECT_FALSE(list.empty());
  EXPECT_EQ(list[0], (Argument{"vellix", false}));
  return texts(list, 1);
}

TEST(ExpandWildcards, DosRules) {
  const struct {
    std::string typed;
    Strings args;
    Strings patterns;  // what the search was asked for
  } cases[] = {
      {"*.c", {"A.C", "B.C"}, {"*.c"}},
      {R"(src\*.c)", {R"(src\A.C)", R"(src\B.C)"}, {R"(src\*.c)"}},
      {"src/*.c", {"src/A.C", "src/B.C"}, {"src/*.c"}},
      {R"(\*.c)", {R"(\A.C)", R"(\B.C)"}, {R"(\*.c)"}},
      {"a:*.c", {"a:A.C", "a:B.C"}, {"a:*.c"}},
      {"ab:*.c", {"ab:*.c"}, {}},
      {":*.c", {":*.c"}, {}},
      {R"("*.c")", {"*.c"}, {}},
      {R"(x"y"*.c)", {"xy*.c"}, {}},
      {R"("my dir"\*.c)", {R"(my dir\*.c)"}, {}},
      {"?.c", {"A.C", "B.C"}, {"?.c"}},
      {"a.c", {"a.c"}, {}},
      // Words keep their order; only one pattern's matches are sorted.
      {"b.c *.c a.c", {"b.c", "A.C", "B.C", "a.c"}, {"*.c"}},
      // An escaped quote does not mark the word, so it is searched for.
      {R"(\"*.c)", {"A.C", "B.C"}, {"\"*.c"}},
      // A wildcard before the last separator: the whole word is searched
      // for, and the prefix is what stands before the wildcard (none).
      {R"(s*\a.c)", {"A.C", "B.C"}, {R"(s*\a.c)"}},
      {R"(d\s*\a.c)", {R"(d\A.C)", R"(d\B.C)"}, {R"(d\s*\a.c)"}},
      {"d*/*.c", {"A.C", "B.C"}, {"d*/*.c"}},
      // The separator met first decides, even after a colon.
      {R"(ab:x\*.c)", {R"(ab:x\A.C)", R"(ab:x\B.C)"}, {R"(ab:x\*.c)"}},
      {"*.c *.h", {"A.C", "B.C", "A.C", "B.C"}, {"*.c", "*.h"}},
      // The system's own prefixes are part of the path: their `?` is no
      // wildcard, and a pattern after them expands in its folder.
      {R"(\\?\Z:\src\a.c)", {R"(\\?\Z:\src\a.c)"}, {}},
      {R"(\\.\Z:\src\a.c)", {R"(\\.\Z:\src\a.c)"}, {}},
      {R"(\\?\Z:\src\*.c)",
       {R"(\\?\Z:\src\A.C)", R"(\\?\Z:\src\B.C)"},
       {R"(\\?\Z:\src\*.c)"}},
      {R"(\\.\Z:\src\?.c)",
       {R"(\\.\Z:\src\A.C)", R"(\\.\Z:\src\B.C)"},
       {R"(\\.\Z:\src\?.c)"}},
      {"//?/Z:/*.c", {"//?/Z:/A.C", "//?/Z:/B.C"}, {"//?/Z:/*.c"}},
      {R"(\\?\UNC\host\share\*)",
       {R"(\\?\UNC\host\share\A.C)", R"(\\?\UNC\host\share\B.C)"},
       {R"(\\?\UNC\host\share\*)"}},
      // Elsewhere in a word, `?` is a wildcard as ever.
      {R"(x\\?\*.c)", {R"(x\\A.C)", R"(x\\B.C)"}, {R"(x\\?\*.c)"}},
  };
  for (const auto& c : cases) {
    MemoryDirectory search({"B.C", "A.C"});
    EXPECT_EQ(expand_typed(c.typed, search), c.args) << c.typed;
    EXPECT_EQ(search.patterns, c.patterns) << c.typed;
  }
}

TEST(ExpandWildcards, PosixRulesKeepTheFolderTheSearchReads) {
  const struct {
    std::string word;
    Strings args;
  } cases[] = {
      {"src/*.c", {"src/A.C", "src/B.C"}},
      {"/*.c", {"/A.C", "/B.C"}},
      {R"(src\*.c)", {"A.C", "B.C"}},
      {"a:*.c", {"A.C", "B.C"}},
      {"ab:*.c", {"A.C", "B.C"}},
      // Every match keeps the word through its last slash, wildcards and
      // all: the search read that folder, so the name found lies in it.
      {"d*/*.c", {"d*/A.C", "d*/B.C"}},
      {"d*/x.c", {"d*/A.C", "d*/B.C"}},
      {"a/?/b*/*", {"a/?/b*/A.C", "a/?/b*/B.C"}},
  };
  for (const auto& c : cases) {
    MemoryDirectory search({"B.C", "A.C"});
    ArgumentList list;
    expand_word(list, ArgWord{c.word, false}, kPosixPathRules, search);
    EXPECT_EQ(texts(list), c.args) << c.word;
    EXPECT_EQ(search.patterns, Strings{c.word}) << c.word;
  }
}

TEST(ExpandWildcards, MarksOnlyTheNamesFound) {
  MemoryDirectory search({"B.C", "A.C"});
  ArgumentList list = expand_wildcards(
      split_command_line("vellix", R"(-60 *.c "*.h" ab:*.c --help)"),
      kDosPathRules, search);
  EXPECT_EQ(list, (ArgumentList{{"vellix", false},
                                {"-60", false},
                                {"A.C", true},
                                {"B.C", true},
                                {"*.h", false},
                                {"ab:*.c", false},
                                {"--help", false}}));

  MemoryDirectory empty({".", ".."});
  list = expand_wildcards(split_command_line("vellix", "*.c"), kDosPathRules,
                          empty);
  EXPECT_EQ(list, (ArgumentList{{"vellix", false}, {"*.c", false}}));
}

TEST(ExpandWildcards, PatternWithoutMatchesStaysAsTyped) {
  const std::vector<Strings> reports = {{}, {".", ".."}};
  for (const Strings& names : reports) {
    MemoryDirectory search(names);
    EXPECT_EQ(expand_typed("x *.c y", search), (Strings{"x", "*.c", "y"}));
  }
}

TEST(ExpandWildcards, SkipsDotEntriesAmongMatches) {
  MemoryDirectory search({".", "B.C", "..", "A.C"});
  EXPECT_EQ(expand_typed(".*", search), (Strings{"A.C", "B.C"}));
}

TEST(ExpandWildcards, SortsMatchesByUnsignedBytes) {
  MemoryDirectory search({"a.c", "\xe9.c", "_A.C", "Z.C", "a.c1", "a"});
  EXPECT_EQ(expand_typed("*", search),
            (Strings{"Z.C", "_A.C", "a", "a.c", "a.c1", "\xe9.c"}));
}

TEST(ExpandWildcards, ExpandsWordZeroLikeAnyWord) {
  MemoryDirectory search({"B.C", "A.C"});
  EXPECT_EQ(texts(expand_wildcards(split_command_line("v*.exe", "x"),
                                   kDosPathRules, search)),
            (Strings{"A.C", "B.C", "x"}));
  EXPECT_EQ(texts(expand_wildcards(split_command_line("\"v*.exe\"", "x"),
                                   kDosPathRules, search)),
            (Strings{"\"v*.exe\"", "x"}));
}

TEST(ExpandWildcards, NoArgumentTextGivesWordZeroAlone) {
  MemoryDirectory search({"B.C", "A.C"});
  EXPECT_EQ(texts(expand_wildcards(split_command_line("vellix", ""),
                                   kDosPathRules, search)),
            Strings{"vellix"});
}

// Each entry moves with its mark, whatever the marks are.
TEST(SortMatches, SortsOnlyFromTheFirstEntry) {
  ArgumentList list{
      {"z", false}, {"y", false}, {"c", true}, {"a", false}, {"b", true}};
  sort_matches(list, 2);
  EXPECT_EQ(
      list,
      (ArgumentList{
          {"z", false}, {"y", false}, {"a", false}, {"b", true}, {"c", true}}));
}

// The order is the bytes' as unsigned values, a text before any longer one
// it begins: names alike in their first eight bytes and not, bytes past
// 0x7F, names within names, the same name twice, each with its mark.
TEST(SortMatches, OrdersAsTheTextsCompare) {
  std::vector<std::string> names = {
      "e0000002.c", "e0000001.c", "e0000001",
      "e000000",    "e0000001.c", "\xc3\xa9t\xc3\xa9",
      "Z",          "z",          "",
      "abcdefgh",   "abcdefghi",  "abcdefgha",
      "abcdefg",    "\x80",       "\x7f",
      "a b",        "a",          "\xff\xff",
      "\xff",       "abcdefgh/x"};
  uint32_t seed = 7;
  for (int i = 0; i < 300; ++i) {
    std::string name;
    seed = seed * 1103515245 + 12345;
    const size_t length = seed >> 28;
    for (size_t k = 0; k < length; ++k) {
      seed = seed * 1103515245 + 12345;
      name.push_back("ab\x80\xff"[(seed >> 16) % 4]);
    }
    names.push_back(name);
  }
  ArgumentList list{{"first", false}};
  for (size_t i = 0; i < names.size(); ++i)
    list.push_back({names[i], i % 3 == 0});
  ArgumentList expected = list;
  std::stable_sort(expected.begin() + 1, expected.end(),
                   [](const Argument& a, const Argument& b) {
                     return std::lexicographical_compare(
                         a.text.begin(), a.text.end(), b.text.begin(),
                         b.text.end(), [](char x, char y) {
                           return static_cast<unsigned char>(x) <
                                  static_cast<unsigned char>(y);
                         });
                   });
  sort_matches(list, 1);
  // Equal texts may come in either order; their marks travel with them.
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].text, expected[i].text) << i;
  }
  std::multiset<std::pair<std::string, bool>> got, want;
  for (const Argument& a : list) got.insert({a.text, a.found});
  for (const Argument& a : expected) want.insert({a.text, a.found});
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vellix
