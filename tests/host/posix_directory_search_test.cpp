/*
 * Checks wildcard expansion on real directory entries, made in a temporary directory that is the
 * current one while a test runs. The expansion cases go through one helper, which passes an
 * argument vector and a fresh directory search to expand_received_arguments and returns the
 * resulting words, compared in exact order. The last three cases drive the search itself, which
 * holds state between calls: a pattern starts a search, and std::nullopt asks for the next name of
 * the same one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/received_arguments.h"
#include "cmdline/wildcard_match.h"
#include "host/posix_host.h"
#include "support/argument_lists.h"
#include "support/temp_dir.h"

namespace vellix {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs each test inside a fresh directory, so that patterns without a
// directory part search it.
class PosixExpansion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory has to be saved before the change, since TearDown returns to it. The
    // current directory belongs to the whole process, so tests of this fixture cannot share a
    // process in parallel.
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(old_cwd_); }

  // The temporary stream closes at the end of the statement, so the one-byte file is complete
  // before a search starts.
  static void touch(const std::string& name) { std::ofstream(name).put('x'); }

  // The arguments after word 0 for the words `args`.
  static Strings expand(const Strings& args) {
    // The vector borrows the strings' storage, so `args` must outlive the call. The closing null
    // is not counted: for one word argv has three elements and the count passed is 2.
    std::vector<const char*> argv{"vellix"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    PosixDirectorySearch search(wildcard_match);
    ArgumentList list = expand_received_arguments(
        static_cast<int>(argv.size() - 1), argv.data(), "", search);
    return testing::texts(list, 1);
  }

  testing::TempDir temp_;
  // Initialised from temp_, which must therefore stay declared above it.
  const fs::path dir_ = temp_.path();
  fs::path old_cwd_;
};

// In ASCII 'Z' is 0x5A, '_' 0x5F and 'a' 0x61, which gives the order expected here. Case counts
// too: `*.c` leaves out Z.C.
TEST_F(PosixExpansion, SortsByByteValue) {
  for (const char* name : {"a.c", "_A.C", "Z.C", "b.h"}) touch(name);
  EXPECT_EQ(expand({"*.c"}), (Strings{"a.c"}));
  EXPECT_EQ(expand({"*.C"}), (Strings{"Z.C", "_A.C"}));
  EXPECT_EQ(expand({"*.?"}), (Strings{"Z.C", "_A.C", "a.c", "b.h"}));
}

TEST_F(PosixExpansion, KeepsTheDirectoryPrefix) {
  fs::create_directory("src");
  for (const char* name : {"src/b.c", "src/a.c", "src/x.h"}) touch(name);
  EXPECT_EQ(expand({"src/*.c"}), (Strings{"src/a.c", "src/b.c"}));
  EXPECT_EQ(expand({"./src/?.c"}), (Strings{"./src/a.c", "./src/b.c"}));
  const std::string absolute = (dir_ / "src").string() + "/*.h";
  EXPECT_EQ(expand({absolute}), (Strings{(dir_ / "src/x.h").string()}));
}

TEST_F(PosixExpansion, KeepsWordOrder) {
  for (const char* name : {"a.c", "b.c"}) touch(name);
  // Sorting stays within one pattern's matches, and duplicates across words are kept, so b.c
  // appears both as typed and as a match.
  EXPECT_EQ(expand({"b.c", "*.c", "a.c"}),
            (Strings{"b.c", "a.c", "b.c", "a.c"}));
}

TEST_F(PosixExpansion, HiddenNamesNeedALeadingDot) {
  for (const char* name : {".hidden.c", "a.c"}) touch(name);
  EXPECT_EQ(expand({"*.c"}), (Strings{"a.c"}));
  EXPECT_EQ(expand({"?hidden.c"}), (Strings{"?hidden.c"}));
  EXPECT_EQ(expand({".*.c"}), (Strings{".hidden.c"}));
  // The directory's own `.` and `..` also fit this pattern but must not be reported.
  EXPECT_EQ(expand({".*"}), (Strings{".hidden.c"}));
}

TEST_F(PosixExpansion, ReportsMatchingSubdirectories) {
  touch("a.c");
  fs::create_directory("sub.c");
  EXPECT_EQ(expand({"*.c"}), (Strings{"a.c", "sub.c"}));
}

TEST_F(PosixExpansion, UnmatchedPatternsStayAsTyped) {
  fs::create_directory("src");
  touch("src/a.c");
  touch("a.c");
  const Strings unchanged[] = {
      {"*.x"},
      {"missing/*.c"},
      {"s*/a.c"},  // a wildcard in the directory part
      {"a.c/*"},   // a file where a directory should be
  };
  for (const Strings& words : unchanged) EXPECT_EQ(expand(words), words);
}

TEST_F(PosixExpansion, OtherBytesMatchOnlyThemselves) {
  for (const char* name : {"[ab].c", "a.c", "b.c", "a\\b.c", "a:b.c"}) {
    touch(name);
  }
  // Read as a character set, the brackets would also bring in a.c and b.c.
  EXPECT_EQ(expand({"[ab]*"}), (Strings{"[ab].c"}));
  // The pattern is the three bytes a, backslash, star: the backslash does not escape the star,
  // which still matches the rest.
  EXPECT_EQ(expand({"a\\*"}), (Strings{"a\\b.c"}));
  EXPECT_EQ(expand({"a:*"}), (Strings{"a:b.c"}));
}

TEST_F(PosixExpansion, WordNamingAnEntryIsThatName) {
  for (const char* name : {"x*", "xyz", "a?"}) touch(name);
  // The link's target does not exist, so a check that followed the link would miss this entry.
  ASSERT_EQ(symlink("missing", "dangling*"), 0);
  // As the shell hands over `*`: each name once.
  EXPECT_EQ(expand({"a?", "dangling*", "x*", "xyz"}),
            (Strings{"a?", "dangling*", "x*", "xyz"}));
  // Neither word is an entry's name, so both expand, each giving xyz.
  EXPECT_EQ(expand({"x?z", "?yz"}), (Strings{"xyz", "xyz"}));
  EXPECT_EQ(expand({"x*/"}), (Strings{"x*/"}));
}

TEST_F(PosixExpansion, MatchesKeepTheFolderTheSearchRead) {
  fs::create_directory("d*");
  fs::create_directory("dx");
  for (const char* name : {"d*/x.c", "d*/y.h", "dx/z.c", "x.c"}) touch(name);
  EXPECT_EQ(expand({"d*/*.c"}), (Strings{"d*/x.c"}));
  EXPECT_EQ(expand({"d*/x.c"}), (Strings{"d*/x.c"}));
  EXPECT_EQ(expand({"./d*/?.*"}), (Strings{"./d*/x.c", "./d*/y.h"}));
  // The folder part is read literally: `d?` is no folder, so nothing.
  EXPECT_EQ(expand({"d?/*.c"}), (Strings{"d?/*.c"}));
}

TEST_F(PosixExpansion, NamesEntryTakesTheNameLiterally) {
  touch("a.c");
  fs::create_directory("sub");
  ASSERT_EQ(symlink("missing", "dangling"), 0);
  ASSERT_EQ(symlink("dangling", "chain"), 0);
  ASSERT_EQ(symlink(".", "here"), 0);
  PosixDirectorySearch search(wildcard_match);
  // A final slash demands a directory, hence sub/ but not a.c/. Links count as entries even when
  // their target is missing, and a link in the folder part is followed, as in here/a.c.
  const struct {
    std::string name;
    bool entry;
  } cases[] = {
      {"a.c", true},      {"sub", true},      {"sub/", true},
      {"dangling", true}, {"here", true},     {"here/a.c", true},
      {"missing", false}, {"a.c/", false},    {"a.?", false},
      {"", false},        {"sub/a.c", false}, {"chain", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search.names_entry(c.name), c.entry) << c.name;
  }
}

// The search matches by the rule it is handed, not one of its own; the
// folder part and hidden names stay the host's.
TEST_F(PosixExpansion, MatchesByTheMatcherItIsGiven) {
  fs::create_directory("src");
  for (const char* name : {"src/ab", "src/abc", "src/xy", "src/.h"}) {
    touch(name);
  }
  PosixDirectorySearch search(
      [](std::string_view pattern, std::string_view name) {
        // Only lengths are compared: `*?` has two bytes, so ab and xy match and abc does not. The
        // name .h also has two, but stays hidden because the pattern has no leading dot.
        return name.size() == pattern.size();
      });
  Strings names;
  for (auto name = search.next_directory_entry("src/*?"); name;
       name = search.next_directory_entry(std::nullopt)) {
    names.push_back(*name);
  }
  // Sorted here so that the test does not depend on the order in which the search gives names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"ab", "xy"}));
}

TEST_F(PosixExpansion, NewPatternRestartsTheSearch) {
  for (const char* name : {"a.c", "b.c"}) touch(name);
  PosixDirectorySearch search(wildcard_match);
  // Leaves the first search unfinished, with one of its two matches still to come. The next
  // pattern must drop that remainder, and the end, once reached, must be reported again on a
  // further call.
  ASSERT_TRUE(search.next_directory_entry("*.c"));
  std::optional<std::string> first = search.next_directory_entry("a*");
  EXPECT_EQ(first, "a.c");
  EXPECT_EQ(search.next_directory_entry(std::nullopt), std::nullopt);
  EXPECT_EQ(search.next_directory_entry(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vellix
