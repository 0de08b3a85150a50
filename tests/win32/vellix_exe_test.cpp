// vellix.exe end to end, started with exact command-line texts.
#include <gtest/gtest.h>

#include <string>

#include "support/reference_listing.h"
#include "support/temp_dir.h"
#include "support/usage_text.h"
#include "win32/launch.h"

namespace vellix {
namespace {

using testing::TempDir;
using win32_testing::launch;
using win32_testing::LaunchOptions;
using win32_testing::LaunchResult;
using win32_testing::program_folder;

LaunchResult run_vellix(const std::string& arguments, const std::string& folder,
                        std::map<std::string, std::string> set_env = {}) {
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix " + arguments;
  options.folder = folder;
  options.set_env = std::move(set_env);
  LaunchResult r = launch(options);
  EXPECT_TRUE(r.started) << r.error;
  return r;
}

std::string lines(const char* stem, int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += stem + std::to_string(i) + "\n";
  return s;
}

using testing::reference_listing_at;

TEST(VellixExe, OverviewExample) {
  TempDir dir;
  dir.write("A.C", lines("a.c line ", 1, 130));
  dir.write("B.C", lines("b.c line ", 1, 10));
  LaunchResult r = run_vellix("-60 *.c", dir.path());
  EXPECT_EQ(r.out, reference_listing_at({{"A.C", lines("a.c line ", 1, 130)},
                                         {"B.C", lines("b.c line ", 1, 10)}},
                                        60));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0u);
}

TEST(VellixExe, InputInTextFormAndFailures) {
  TempDir dir;
  dir.write("dos.txt",
            "one\r\ntwo\r\n\x1a"
            "after\r\n");
  dir.make_folder("sub");
  LaunchResult r = run_vellix("sub missing.txt dos.txt *.none", dir.path());
  EXPECT_EQ(r.out, reference_listing_at({{"dos.txt", "one\ntwo\n"}}, 55));
  EXPECT_EQ(r.err, "sub: Permission denied\r\n");
  EXPECT_EQ(r.status, 0u);

  LaunchResult none = run_vellix("*.none", dir.path());
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "No files found!!\r\n");
  EXPECT_EQ(none.status, 1u);
}

TEST(VellixExe, UsageWithoutArguments) {
  TempDir dir;
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix";
  options.folder = dir.path();
  LaunchResult r = launch(options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, testing::kUsageText);
  EXPECT_EQ(r.status, 1u);
}

TEST(VellixExe, PrinterSetUpFromTheVariableNamedExactlyPrt) {
  TempDir dir;
  dir.write("a.c", "x\n");
  LaunchResult upper = run_vellix("a.c", dir.path(), {{"PRT", "\"~E~&l1O\""}});
  EXPECT_EQ(upper.out,
            reference_listing_at({{"a.c", "x\n"}}, 55, "\"~E~&l1O\""));
  EXPECT_EQ(upper.out.substr(0, 7),
            "\x1b"
            "E\x1b&l1O");
  LaunchResult lower = run_vellix("a.c", dir.path(), {{"prt", "~E"}});
  EXPECT_EQ(lower.out, reference_listing_at({{"a.c", "x\n"}}, 55));
}

TEST(VellixExe, TheOutputFileIsNotListed) {
  TempDir dir;
  dir.write("a.c", "x\n");
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix *";
  options.folder = dir.path();
  options.stdout_path = dir.at("listing.prn");
  LaunchResult r = launch(options);
  EXPECT_EQ(r.err, "listing.prn: input file is output file\r\n");
  EXPECT_EQ(r.status, 0u);

  EXPECT_EQ(dir.read("listing.prn"),
            reference_listing_at({{"a.c", "x\n"}}, 55));
}

TEST(VellixExe, MissingStandardOutputIsReported) {
  TempDir dir;
  dir.write("a.c", "x\n");
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix a.c";
  options.folder = dir.path();
  options.no_stdout = true;
  LaunchResult r = launch(options);
  EXPECT_EQ(r.err,
            "Vellix: error writing standard output: Bad file descriptor\r\n");
  EXPECT_EQ(r.status, 1u);
}

}  // namespace
}  // namespace vellix
