/*
 * Pins down a small wildcard language: `*` stands for any run of characters, the empty one
 * included, and `?` for exactly one, while brackets and backslashes are ordinary characters and
 * letter case counts. The pattern has to cover the whole name. A second test guards the running
 * time.
 */
#include "cmdline/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

namespace vellix {
namespace {

TEST(WildcardMatch, Table) {
  const struct {
    std::string pattern;
    std::string name;
    bool match;
  } cases[] = {
      {"*", "", true},
      {"*", "a.c", true},
      {"", "", true},
      {"", "a", false},
      {"*.c", "a.c", true},
      {"*.c", ".c", true},
      {"*.c", "a.cc", false},
      {"*.c", "a.C", false},
      {"A.C", "a.c", false},
      {"?.c", "a.c", true},
      {"?.c", ".c", false},
      {"?.c", "ab.c", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*a*", "bab", true},
      {"**", "x", true},
      {"*?", "", false},
      {"*?", "x", true},
      {"[ab].c", "[ab].c", true},
      {"[ab]*", "a.c", false},
      {"[ab]*", "[ab].c", true},
      {"a\\*", "a\\b", true},
      {"a\\*", "ab", false},
      {"\xe9*", "\xe9t\xe9", true},
      {"*.tar.gz", "x.tar.gz.tar.gz", true},
      {"*a*a*a*a*a*a*b",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match)
        << c.pattern << " vs " << c.name;
  }
}

TEST(WildcardMatch, LongNamesAgainstManyStars) {
  // Each star retries only itself, so this stays quick where naive
  // backtracking would try every way of placing fifty stars.
  std::string pattern;
  for (int i = 0; i < 50; ++i) pattern += "*a";
  pattern += "*b";
  // The first fifty stars are easily satisfied by 4000 a's, and the mismatch shows only at the
  // final b. One b added to the name makes the same pattern match.
  std::string name(4000, 'a');
  EXPECT_FALSE(wildcard_match(pattern, name));
  EXPECT_TRUE(wildcard_match(pattern, name + "b"));
}

}  // namespace
}  // namespace vellix
