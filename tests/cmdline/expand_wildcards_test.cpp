#include "cmdline/expand_wildcards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/split_command_line.h"

namespace vellix {
namespace {

// Reports the same names, in the same order, for every pattern, and
// remembers the patterns it was asked for.
class FixedSearch : public DirectorySearch {
 public:
  explicit FixedSearch(std::vector<std::string> names)
      : names_(std::move(names)) {}

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override {
    if (pattern) {
      patterns.emplace_back(*pattern);
      next_ = 0;
    }
    if (next_ >= names_.size()) return std::nullopt;
    return names_[next_++];
  }

  std::vector<std::string> patterns;

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
};

using Strings = std::vector<std::string>;

// The arguments after word 0 for a command line typed as `text`.
Strings expand_typed(const std::string& text, DirectorySearch& search,
                     const PathRules& rules = kDosPathRules) {
  ArgumentList list =
      expand_wildcards(split_command_line("vellix", text), rules, search);
  EXPECT_FALSE(list.empty());
  EXPECT_EQ(list[0], "vellix");
  return Strings(list.begin() + 1, list.end());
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
      // The separator met first decides, even after a colon.
      {R"(ab:x\*.c)", {R"(ab:x\A.C)", R"(ab:x\B.C)"}, {R"(ab:x\*.c)"}},
      {"*.c *.h", {"A.C", "B.C", "A.C", "B.C"}, {"*.c", "*.h"}},
  };
  for (const auto& c : cases) {
    FixedSearch search({"B.C", "A.C"});
    EXPECT_EQ(expand_typed(c.typed, search), c.args) << c.typed;
    EXPECT_EQ(search.patterns, c.patterns) << c.typed;
  }
}

TEST(ExpandWildcards, PosixRulesSeparateOnlyAtSlash) {
  const struct {
    std::string word;
    Strings args;
  } cases[] = {
      {"src/*.c", {"src/A.C", "src/B.C"}}, {"/*.c", {"/A.C", "/B.C"}},
      {R"(src\*.c)", {"A.C", "B.C"}},      {"a:*.c", {"A.C", "B.C"}},
      {"ab:*.c", {"A.C", "B.C"}},
  };
  for (const auto& c : cases) {
    FixedSearch search({"B.C", "A.C"});
    ArgumentList list;
    expand_word(list, ArgWord{c.word, false}, kPosixPathRules, search);
    EXPECT_EQ(list, c.args) << c.word;
  }
}

TEST(ExpandWildcards, PatternWithoutMatchesStaysAsTyped) {
  const std::vector<Strings> reports = {{}, {".", ".."}};
  for (const Strings& names : reports) {
    FixedSearch search(names);
    EXPECT_EQ(expand_typed("x *.c y", search), (Strings{"x", "*.c", "y"}));
  }
}

TEST(ExpandWildcards, SkipsDotEntriesAmongMatches) {
  FixedSearch search({".", "B.C", "..", "A.C"});
  EXPECT_EQ(expand_typed(".*", search), (Strings{"A.C", "B.C"}));
}

TEST(ExpandWildcards, SortsMatchesByUnsignedBytes) {
  FixedSearch search({"a.c", "\xe9.c", "_A.C", "Z.C", "a.c1", "a"});
  EXPECT_EQ(expand_typed("*", search),
            (Strings{"Z.C", "_A.C", "a", "a.c", "a.c1", "\xe9.c"}));
}

TEST(ExpandWildcards, ExpandsWordZeroLikeAnyWord) {
  FixedSearch search({"B.C", "A.C"});
  EXPECT_EQ(expand_wildcards(split_command_line("v*.exe", "x"), kDosPathRules,
                             search),
            (ArgumentList{"A.C", "B.C", "x"}));
  EXPECT_EQ(expand_wildcards(split_command_line("\"v*.exe\"", "x"),
                             kDosPathRules, search),
            (ArgumentList{"\"v*.exe\"", "x"}));
}

TEST(ExpandWildcards, NoArgumentTextGivesWordZeroAlone) {
  FixedSearch search({"B.C", "A.C"});
  EXPECT_EQ(
      expand_wildcards(split_command_line("vellix", ""), kDosPathRules, search),
      (ArgumentList{"vellix"}));
}

TEST(SortMatches, SortsOnlyFromTheFirstEntry) {
  ArgumentList list{"z", "y", "c", "a", "b"};
  sort_matches(list, 2);
  EXPECT_EQ(list, (ArgumentList{"z", "y", "a", "b", "c"}));
}

}  // namespace
}  // namespace vellix
