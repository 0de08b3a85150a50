#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/usage_text.h"

namespace vellix::e2e {
namespace {

// The help opens with the usage text that a run without arguments writes
// to standard error, then lists every option.
TEST(LongOptionsE2E, HelpWritesTheUsageTextAndTheOptionsToStandardOutput) {
  RunResult usage = run_vellix({});
  RunResult help = run_vellix({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.substr(0, usage.err.size()), usage.err);
  EXPECT_EQ(usage.err, testing::kUsageText);
  EXPECT_EQ(help.out, testing::kHelpText);
}

TEST(LongOptionsE2E, VersionWritesOneLine) {
  RunResult r = run_vellix({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, testing::kVersionLine);
  EXPECT_EQ(r.err, "");
}

TEST(LongOptionsE2E, EitherWordAnywhereMeansNothingElseIsDone) {
  TempDir dir;
  dir.write("a.txt", numbered_lines(3));
  std::filesystem::create_directory(dir.path() + "/sub");
  const std::string help = run_vellix({"--help"}).out;
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The first of the two words decides when both are given. The lengths out of range, the folder
  // and the missing name must cause no message, since standard error has to stay empty.
  const std::vector<Case> cases = {
      {{"a.txt", "--version"}, testing::kVersionLine},
      {{"-0", "sub", "missing", "--version", "a.txt"}, testing::kVersionLine},
      {{"--version", "--help"}, testing::kVersionLine},
      {{"--help", "--version"}, help},
      {{"a.txt", "-99999", "--help"}, help},
  };
  for (const auto& c : cases) {
    RunOptions options{.cwd = dir.path()};
    // With PRT set, a setup string sent before the answer would show up in the output.
    options.set_env["PRT"] = "~E";
    RunResult r = run_vellix(c.args, options);
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err, "") << what;
  }
}

TEST(LongOptionsE2E, OtherWordsWithDashesAreIgnoredAsBefore) {
  TempDir dir;
  dir.write("a.txt", numbered_lines(60));
  RunOptions options{.cwd = dir.path()};
  RunResult plain = run_vellix({"a.txt"}, options);
  ASSERT_EQ(plain.status, 0);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--5", "a.txt"},
           {"--x", "-", "--", "a.txt", "-x", "-h", "--a4", "-pdfxyz",
            "--he"}}) {
    RunResult r = run_vellix(args, options);
    std::string what = ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out, plain.out) << what;
    EXPECT_EQ(r.err, "") << what;
  }
}

// A word a letter or two from an option is named with the option meant,
// and otherwise ignored as before: the same listing, or the same "No files
// found!!", and the same status.
TEST(LongOptionsE2E, NearMissIsNamedAndIgnored) {
  TempDir dir;
  dir.write("a.txt", numbered_lines(60));
  RunOptions options{.cwd = dir.path()};
  const RunResult plain = run_vellix({"-30", "a.txt"}, options);
  ASSERT_EQ(plain.status, 0);
  auto note = [](const std::string& word, const std::string& option) {
    return "Vellix: unknown option " + word + " ignored (did you mean " +
           option + "?)\r\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--pfd", "-30", "a.txt"}, note("--pfd", "--pdf")},
      {{"-30", "a.txt", "--line-number"},
       note("--line-number", "--line-numbers")},
      {{"--PDF", "-30", "--Version", "a.txt", "-help"},
       note("--PDF", "--pdf") + note("--Version", "--version") +
           note("-help", "--help")},
      {{"--pdf=yes", "--helpx", "-30", "a.txt"},
       note("--pdf=yes", "--pdf") + note("--helpx", "--help")},
      {{"--papr=a4", "-30", "a.txt", "--fonts=x.ttf"},
       note("--papr=a4", "--paper=NAME") +
           note("--fonts=x.ttf", "--font=FILE")},
      // The word's control bytes are shown, not sent to the terminal.
      {{"--pd\x1b", "-30", "a.txt"}, note("--pd^[", "--pdf")},
  };
  for (const Case& c : cases) {
    RunResult r = run_vellix(c.args, options);
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out, plain.out) << what;
    EXPECT_EQ(r.err, c.err) << what;
  }
  RunResult none = run_vellix({"--verbos", "missing.txt"}, options);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, note("--verbos", "--verbose") + "No files found!!\r\n");
}

// An option that takes a value, typed with a blank for its "=" or with no
// value at all, is refused before anything is read or written.
TEST(LongOptionsE2E, ValueOptionWithoutItsEqualsSignIsRefused) {
  TempDir dir;
  dir.write("a.txt", numbered_lines(3));
  dir.write("letter", numbered_lines(3));
  const std::string paper =
      "Vellix: --paper takes its value after '=': --paper=NAME\r\n";
  const std::string font =
      "Vellix: --font takes its value after '=': --font=FILE\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--pdf", "--paper", "letter", "a.txt"}, paper},
      {{"--paper", "letter", "a.txt"}, paper},
      {{"a.txt", "--pdf", "--paper"}, paper},
      {{"--pdf", "--font", "/usr/share/fonts/x.ttf", "a.txt"}, font},
      {{"a.txt", "--font"}, font},
      // The first refusal is the one said; a near miss beside it is not.
      {{"--font", "--pfd", "--paper", "a.txt"}, font},
  };
  for (const Case& c : cases) {
    RunOptions options{.cwd = dir.path()};
    options.set_env["PRT"] = "~E";
    RunResult r = run_vellix(c.args, options);
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err, c.err) << what;
  }
}

TEST(LongOptionsE2E, WriteErrorIsReportedWithStatus1) {
  struct Case {
    std::string arg;
    RunOptions options;
    std::string reason;
  };
  // With the descriptor closed there is nothing to write to, while /dev/full opens but refuses
  // every byte; the system's reason tells the two apart.
  RunOptions closed{.close_stdout = true};
  RunOptions full{.stdout_path = "/dev/full"};
  const std::vector<Case> cases = {
      {"--help", closed, "Bad file descriptor"},
      {"--version", closed, "Bad file descriptor"},
      {"--help", full, "No space left on device"},
      {"--version", full, "No space left on device"},
  };
  for (const auto& c : cases) {
    RunResult r = run_vellix({c.arg}, c.options);
    EXPECT_EQ(r.status, 1) << c.arg << " " << c.reason;
    EXPECT_EQ(r.err,
              "Vellix: error writing standard output: " + c.reason + "\r\n")
        << c.arg;
  }
}

// The sheet options belong to the PDF: without --pdf, or with a tab width
// it cannot use, the run says which option and writes nothing at all, even
// with a listing's worth of files and a terminal on standard output.
TEST(LongOptionsE2E, SheetOptionsRefusedWithoutPdfOrWithABadValue) {
  TempDir dir;
  dir.write("a.txt", numbered_lines(3));
  const std::string no_pdf = "; give --pdf with it\r\n";
  const std::string width =
      "Vellix: --tab-width= takes a number of columns "
      "from 1 to 16, not '";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--landscape", "a.txt"},
       "Vellix: --landscape is an option of the PDF listing" + no_pdf},
      {{"a.txt", "--2up"},
       "Vellix: --2up is an option of the PDF listing" + no_pdf},
      {{"--duplex", "--2up", "a.txt"},
       "Vellix: --duplex is an option of the PDF listing" + no_pdf},
      {{"--tab-width=4", "a.txt"},
       "Vellix: --tab-width is an option of the PDF listing" + no_pdf},
      {{"--pdf", "--tab-width=0", "a.txt"}, width + "0'\r\n"},
      {{"--pdf", "--tab-width=17", "a.txt"}, width + "17'\r\n"},
      {{"--tab-width=x", "--pdf", "a.txt"}, width + "x'\r\n"},
      {{"--pdf", "--tab-width=", "a.txt"}, width + "'\r\n"},
      {{"--pdf", "--tab-width=008", "a.txt"}, width + "008'\r\n"},
      {{"--pdf", "--tab-width=4\x1b[2J", "a.txt"}, width + "4^[[2J'\r\n"},
      // A bad value is named first, without --pdf too.
      {{"--2up", "--tab-width=99", "a.txt"}, width + "99'\r\n"},
  };
  for (const auto& c : cases) {
    for (bool terminal : {false, true}) {
      RunOptions options{.cwd = dir.path()};
      options.stdout_terminal = terminal;
      RunResult r = run_vellix(c.args, options);
      std::string what = ::testing::PrintToString(c.args);
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.out, "") << what;
      EXPECT_EQ(r.err, c.err) << what;
    }
  }
}

}  // namespace
}  // namespace vellix::e2e
