/*
 * Runs the built binary on wildcard patterns and checks its listing, diagnostics and exit status
 * together. Most tests fill a fresh TempDir and run with it as working directory, so relative
 * patterns see just the files written there. Expected listings come from the reference listing or
 * from a second run given plain names. The tests at the end need the malloc shim and cover
 * argument lists too large to store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"
#include "support/usage_text.h"

namespace vellix::e2e {
namespace {

// B.C is written first, so creation order cannot pass for name order. At 60 lines a page, A.C's
// 130 lines fill three pages (60, 60, 10) and B.C starts on page 4.
TEST(CmdlineE2E, ListsThePatternsMatchesInOrder) {
  TempDir dir;
  dir.write("B.C", numbered_lines(10));
  dir.write("A.C", numbered_lines(130));
  RunResult r = run_vellix({"-60", "*.C"}, {.cwd = dir.path()});

  const std::string expected = testing::reference_listing_at(
      {{"A.C", numbered_lines(130)}, {"B.C", numbered_lines(10)}}, 60);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(CmdlineE2E, PatternsGiveTheSameListingAsTheNames) {
  TempDir dir;
  mkdir((dir.path() + "/src").c_str(), 0755);
  dir.write("src/b.c", numbered_lines(3));
  dir.write("src/a.c", numbered_lines(2));
  dir.write("src/a.h", numbered_lines(1));
  const struct {
    std::vector<std::string> patterns;
    std::vector<std::string> names;
  } cases[] = {
      {{"src/*.c"}, {"src/a.c", "src/b.c"}},
      {{"src/b.c", "src/?.*"}, {"src/b.c", "src/a.c", "src/a.h", "src/b.c"}},
      {{"src/*.c", "nothing*", "src/*.h"}, {"src/a.c", "src/b.c", "src/a.h"}},
  };
  for (const auto& c : cases) {
    RunResult by_pattern = run_vellix(c.patterns, {.cwd = dir.path()});
    RunResult by_name = run_vellix(c.names, {.cwd = dir.path()});
    EXPECT_EQ(by_pattern.out, by_name.out) << c.patterns[0];
    EXPECT_EQ(by_pattern.err, "") << c.patterns[0];
    EXPECT_EQ(by_pattern.status, 0) << c.patterns[0];
  }
}

TEST(CmdlineE2E, UnmatchedPatternAloneFindsNoFiles) {
  TempDir dir;
  dir.write("a.c", "x\n");
  RunResult r = run_vellix({"*.x"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No files found!!\r\n");
  EXPECT_EQ(r.status, 1);
}

TEST(CmdlineE2E, MatchingSubdirectoryCannotBeOpened) {
  TempDir dir;
  dir.write("a.c", numbered_lines(3));
  mkdir((dir.path() + "/sub.c").c_str(), 0755);
  RunResult r = run_vellix({"*.c"}, {.cwd = dir.path()});
  // The directory matches the pattern but adds nothing to the listing; since a.c is listed, the
  // status stays 0.
  EXPECT_EQ(r.out, run_vellix({"a.c"}, {.cwd = dir.path()}).out);
  EXPECT_EQ(r.err, "sub.c: Permission denied\r\n");
  EXPECT_EQ(r.status, 0);
}

TEST(CmdlineE2E, NoArgumentVectorGivesUsage) {
  RunOptions no_argv{.no_argv = true};
  RunResult r = run_vellix({}, no_argv);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, testing::kUsageText);
  EXPECT_EQ(r.err, run_vellix({}).err);
  EXPECT_EQ(r.status, 1);
}

#ifdef VELLIX_FAIL_MALLOC_SHIM
// Every malloc above 100,000 bytes fails; the loader and the C++ run-time
// ask for less.
RunOptions short_of_memory(const std::string& cwd = "") {
  RunOptions options{.cwd = cwd,
                     .set_env = {{"VELLIX_FAIL_MALLOC_ABOVE", "100000"}},
                     .preload = {VELLIX_FAIL_MALLOC_SHIM}};
  return options;
}

constexpr char kOutOfMemory[] =
    "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n";

// Control for the two tests below: small requests still succeed under the limit, so their status
// 255 comes from the size of the request.
TEST(CmdlineE2E, RunsNormallyWithTheShimArmed) {
  RunResult r = run_vellix({"missing"}, short_of_memory());
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No files found!!\r\n");
  EXPECT_EQ(r.status, 1);
}

TEST(CmdlineE2E, ArgumentTooLargeToStore) {
  TempDir dir;
  dir.write("a.c", "x\n");
  // 120,000 bytes exceed the shim's limit yet stay under Linux's 131,072-byte cap on one argument,
  // so the program still starts. Even the valid a.c is not listed.
  RunResult r = run_vellix({"a.c", std::string(120000, 'a')},
                           short_of_memory(dir.path()));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kOutOfMemory);
  EXPECT_EQ(r.status, 255);
}

TEST(CmdlineE2E, TooManyMatchesToStore) {
  TempDir dir;
  // 4,000 names need an argument list of more than 100,000 bytes.
  for (int i = 0; i < 4000; ++i) dir.write(std::to_string(i) + ".f", "");
  RunResult r = run_vellix({"*.f"}, short_of_memory(dir.path()));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kOutOfMemory);
  EXPECT_EQ(r.status, 255);
}
#endif

}  // namespace
}  // namespace vellix::e2e
