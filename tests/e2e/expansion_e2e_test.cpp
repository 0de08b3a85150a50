// The wildcard expansion as the built binary does it on real files: names
// the shell already expanded, folders whose names hold wildcards, and names
// that look like long options.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"
#include "support/usage_text.h"

namespace vellix::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// In a folder holding `x*` and `xyz`, the shell turns `vellix *` into
// `vellix 'x*' xyz`: both are names, each listed once.
TEST(ExpansionE2E, NamesTheShellExpandedAreNotExpandedAgain) {
  TempDir dir;
  dir.write("x*", "star\n");
  dir.write("xyz", "plain\n");
  dir.write("a?", "question\n");
  dir.write("gx", "g\n");
  ASSERT_EQ(symlink("missing", (dir.path() + "/g*").c_str()), 0);
  const struct {
    std::vector<std::string> args;
    Files listed;
  } cases[] = {
      {{"x*", "xyz"}, {{"x*", "star\n"}, {"xyz", "plain\n"}}},
      {{"a?", "x*", "xyz"},
       {{"a?", "question\n"}, {"x*", "star\n"}, {"xyz", "plain\n"}}},
      // A word that names nothing is still a pattern.
      {{"x?z", "?*"},
       {{"xyz", "plain\n"},
        {"a?", "question\n"},
        {"gx", "g\n"},
        {"x*", "star\n"},
        {"xyz", "plain\n"}}},
      // A dangling link is an entry too: `vellix g*` gives `g*` and `gx`,
      // and `g*` is that link, which the walk skips as naming nothing.
      {{"g*", "gx"}, {{"gx", "g\n"}}},
  };
  for (const auto& c : cases) {
    RunResult r = run_vellix(c.args, {.cwd = dir.path()});
    EXPECT_EQ(r.out, testing::reference_listing_at(c.listed, 55)) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.status, 0) << c.args[0];
  }
}

// A folder literally named `d*` holds one x.c, and another lies beside it.
TEST(ExpansionE2E, MatchesNameTheFileTheSearchFound) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/d*").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir.path() + "/dx").c_str(), 0755), 0);
  dir.write("d*/x.c", "inside d*\n");
  dir.write("dx/x.c", "inside dx\n");
  dir.write("x.c", "beside\n");
  const struct {
    std::vector<std::string> args;
    Files listed;
  } cases[] = {
      {{"d*/*.c"}, {{"d*/x.c", "inside d*\n"}}},
      {{"d*/x.c"}, {{"d*/x.c", "inside d*\n"}}},
      {{"./d*/?.c", "*.c"}, {{"./d*/x.c", "inside d*\n"}, {"x.c", "beside\n"}}},
      {{"dx/*.c"}, {{"dx/x.c", "inside dx\n"}}},
  };
  for (const auto& c : cases) {
    RunResult r = run_vellix(c.args, {.cwd = dir.path()});
    EXPECT_EQ(r.out, testing::reference_listing_at(c.listed, 55)) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.status, 0) << c.args[0];
  }
  // The folder part is read as it stands: no folder is named `d?`.
  RunResult r = run_vellix({"d?/*.c"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No files found!!\r\n");
  EXPECT_EQ(r.status, 1);
}

TEST(ExpansionE2E, FoundNamesAreNeverLongOptions) {
  TempDir dir;
  dir.write("--help", "help file\n");
  dir.write("--version", "version file\n");
  dir.write("a.c", "int a;\n");
  TempDir empty;
  const std::string help = run_vellix({"--help"}, {.cwd = empty.path()}).out;
  ASSERT_EQ(help, testing::kHelpText);

  // The names `*` finds are "-" arguments like any other, and ignored.
  RunResult r = run_vellix({"*"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, testing::reference_listing_at({{"a.c", "int a;\n"}}, 55));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  r = run_vellix({"--*"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No files found!!\r\n");
  EXPECT_EQ(r.status, 1);

  // Typed by the user, they still answer.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } typed[] = {
      {{"*", "--help"}, help},
      {{"--version", "*"}, testing::kVersionLine},
  };
  for (const auto& c : typed) {
    r = run_vellix(c.args, {.cwd = dir.path()});
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.status, 0) << c.args[0];
  }
}

// A name that `*` finds and that reads as a page length, or as a refused
// one, sets nothing and is not listed: the files after it keep the page
// length the user typed.
TEST(ExpansionE2E, FoundNamesAreNeverPageLengths) {
  TempDir dir;
  dir.write("-2", "minus two\n");
  dir.write("-0", "minus nought\n");
  dir.write("a.c", numbered_lines(5));
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"*"}, {"-3", "*"}}) {
    const long long lines_per_page = args.size() == 1 ? 55 : 3;
    RunResult r = run_vellix(args, {.cwd = dir.path()});
    EXPECT_EQ(r.out, testing::reference_listing_at({{"a.c", numbered_lines(5)}},
                                                   lines_per_page))
        << args[0];
    EXPECT_EQ(r.err, "") << args[0];
    EXPECT_EQ(r.status, 0) << args[0];
  }
}

}  // namespace
}  // namespace vellix::e2e
