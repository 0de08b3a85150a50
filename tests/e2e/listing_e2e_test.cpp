// End-to-end checks of the listing: the built binary on small fixtures,
// exact bytes of standard output and standard error, and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace vellix::e2e {
namespace {

std::string pad(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

const std::string kTitle =
    "\r\n\r\n" + std::string(23, ' ') + "Table of Contents\r\n\r\n";

std::string contents(const std::string& name, long page) {
  return pad(name, 40) + " ..... " + pad(std::to_string(page), 3) + "\r\n";
}

std::string header(const std::string& name, long page) {
  return "\f" + pad(name, 50) + "  Page - " + pad(std::to_string(page), 3) +
         "\r\n\r\n";
}

// Lines from..to of numbered_lines, CR LF ended.
std::string lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

int count_of(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos;
       p = hay.find(needle, p + 1))
    ++n;
  return n;
}

TEST(ListingE2E, NoArgumentsWritesUsageToStderr) {
  RunResult r = run_vellix({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string usage_tail =
      "Usage: Vellix [-n] fn1 fn2 fn3 ...\r\n\r\n"
      "   where: n = lines per page (default is 55)\r\n\r\n"
      "This program will print a list of files to stdout with:\r\n"
      "  - a Table of Contents\r\n"
      "  - page breaks\r\n"
      "  - page headers with file name and page numbers\r\n\r\n"
      "Example:\r\n\r\n"
      "VELLIX *.h *.c >lp1t:\r\n\r\n"
      "I use this for listing program source files.\r\n"
      " Also, try using the output of this program as input to\r\n"
      " a utility that prints 4-up pages on a LaserJet. The one I like\r\n"
      " to use is Quadly.\r\n";
  const std::string head = "\r\n\r\n\r\n\r\n\r\nVellix 1.0\r\n\r\n";
  ASSERT_GT(r.err.size(), head.size() + usage_tail.size());
  EXPECT_EQ(r.err.substr(0, head.size()), head);
  EXPECT_EQ(r.err.substr(r.err.size() - usage_tail.size()), usage_tail);
  // The maker's notice: three lines, the second and third indented by 18
  // blanks, the third followed by an empty line.
  std::string notice =
      r.err.substr(head.size(), r.err.size() - head.size() - usage_tail.size());
  std::vector<std::string> notice_lines;
  for (size_t p = 0; p < notice.size();) {
    size_t e = notice.find("\r\n", p);
    ASSERT_NE(e, std::string::npos);
    notice_lines.push_back(notice.substr(p, e - p));
    p = e + 2;
  }
  ASSERT_EQ(notice_lines.size(), 4u);
  EXPECT_NE(notice_lines[0][0], ' ');
  EXPECT_EQ(notice_lines[1].substr(0, 19),
            std::string(18, ' ') + notice_lines[1][18]);
  EXPECT_NE(notice_lines[1][18], ' ');
  EXPECT_EQ(notice_lines[2].substr(0, 18), std::string(18, ' '));
  EXPECT_EQ(notice_lines[3], "");
}

TEST(ListingE2E, NothingToList) {
  TempDir dir;
  dir.write("a.c", "x\n");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"-60"}, {"missing.c"}, {"-x", "-", "--5", "nope"}}) {
    RunResult r =
        run_vellix(args, {.cwd = dir.path(), .set_env = {{"PRT", "~E"}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No files found!!\r\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(ListingE2E, TwoFilesAtSixtyLines) {
  TempDir dir;
  dir.write("a.c", numbered_lines(130));
  dir.write("b.c", numbered_lines(10));
  RunResult r = run_vellix({"-60", "a.c", "b.c"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kTitle + contents("a.c", 1) + contents("b.c", 4) +
                       header("a.c", 1) + lines(1, 60) + header("a.c", 2) +
                       lines(61, 120) + header("a.c", 3) + lines(121, 130) +
                       header("b.c", 4) + lines(1, 10) + "\f");
}

TEST(ListingE2E, PageCountsAtTheBoundaries) {
  struct Case {
    std::vector<std::string> args;
    int lines;
    int pages;
  };
  const std::vector<Case> cases = {
      {{}, 55, 1},  {{}, 56, 2},      {{}, 110, 2},
      {{}, 111, 3}, {{"-56"}, 56, 1}, {{"-1"}, 5, 5},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("f", numbered_lines(c.lines));
    dir.write("g", "end\n");
    std::vector<std::string> args = c.args;
    args.push_back("f");
    args.push_back("g");
    RunResult r = run_vellix(args, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.out, "\f"), c.pages + 2) << c.lines;
    EXPECT_NE(r.out.find(contents("g", c.pages + 1)), std::string::npos)
        << c.lines;
    EXPECT_NE(r.out.find(header("f", c.pages)), std::string::npos) << c.lines;
    EXPECT_NE(r.out.find(header("g", c.pages + 1)), std::string::npos)
        << c.lines;
  }
}

TEST(ListingE2E, LongLinesSplitInto255ByteUnits) {
  TempDir dir;
  std::string a(600, 'a');
  std::string b(255, 'b');
  dir.write("f", a + "\n" + b + "\n");
  RunResult r = run_vellix({"-1", "f"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTitle + contents("f", 1) + header("f", 1) +
                       a.substr(0, 255) + header("f", 2) + a.substr(0, 255) +
                       header("f", 3) + a.substr(0, 90) + "\r\n" +
                       header("f", 4) + b + header("f", 5) + "\r\n" + "\f");
}

TEST(ListingE2E, CrLfAndCtrlZ) {
  TempDir dir;
  dir.write("dos", "one\r\ntwo\r\nthree\r\n\x1Aignored\r\nmore\r\n");
  dir.write("unix", "one\ntwo\nthree\n");
  dir.write("cr", "a\rb\r");
  RunResult r = run_vellix({"-2", "dos", "unix", "cr"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTitle + contents("dos", 1) + contents("unix", 3) +
                       contents("cr", 5) + header("dos", 1) + "one\r\ntwo\r\n" +
                       header("dos", 2) + "three\r\n" + header("unix", 3) +
                       "one\r\ntwo\r\n" + header("unix", 4) + "three\r\n" +
                       header("cr", 5) + "a\rb\r" + "\f");
}

TEST(ListingE2E, EmptyFileSharesTheNextFirstPageAndPrintsNothing) {
  TempDir dir;
  dir.write("empty", "");
  dir.write("b", "x");
  RunResult r = run_vellix({"empty", "b"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTitle + contents("empty", 1) + contents("b", 1) +
                       header("b", 1) + "x\f");
}

TEST(ListingE2E, LongNamesAndLargePageNumbers) {
  TempDir dir;
  std::string name(60, 'n');
  dir.write(name, "x\n");
  std::string big = numbered_lines(1200);
  dir.write("big", big);
  RunResult r = run_vellix({"-1", "big", name}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(contents("big", 1)), std::string::npos);
  EXPECT_NE(r.out.find(name + " ..... 1201\r\n"), std::string::npos);
  EXPECT_NE(r.out.find(header("big", 999)), std::string::npos);
  EXPECT_NE(r.out.find("\f" + pad("big", 50) + "  Page - 1000\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\f" + name + "  Page - 1201\r\n\r\nx\r\n\f"),
            std::string::npos);
}

TEST(ListingE2E, PrinterSetupString) {
  struct Case {
    const char* what;
    std::optional<std::string> prt;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"unset", std::nullopt, ""},
      {"empty", "", ""},
      {"tilde is escape", "~E",
       "\x1b"
       "E"},
      {"quotes dropped", "\"~E~(s16.66H\"",
       "\x1b"
       "E\x1b(s16.66H"},
      {"only a closing quote kept", "abc\"", "abc\""},
      {"only an opening quote dropped", "\"abc", "abc"},
      {"line feed goes out as CR LF", "a\nb", "a\r\nb"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("a", "x\n");
    RunOptions options{.cwd = dir.path()};
    if (c.prt) options.set_env["PRT"] = *c.prt;
    RunResult r = run_vellix({"a"}, options);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out,
              c.sent + kTitle + contents("a", 1) + header("a", 1) + "x\r\n\f")
        << c.what;
  }
}

TEST(ListingE2E, PrtNameIsExactAndCaseSensitive) {
  TempDir dir;
  dir.write("a", "x\n");
  RunResult r = run_vellix(
      {"a"}, {.cwd = dir.path(), .set_env = {{"prt", "~E"}, {"PRTX", "~E"}}});
  EXPECT_EQ(r.out, kTitle + contents("a", 1) + header("a", 1) + "x\r\n\f");
}

TEST(ListingE2E, DirectoryGetsPermissionDeniedAndRunGoesOn) {
  TempDir dir;
  dir.write("a", "x\n");
  RunResult mk = run_program("/bin/mkdir", {dir.path() + "/sub"});
  ASSERT_EQ(mk.status, 0);
  RunResult r = run_vellix({"sub", "a", "missing"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "sub: Permission denied\r\n");
  EXPECT_EQ(r.out, kTitle + contents("a", 1) + header("a", 1) + "x\r\n\f");
}

TEST(ListingE2E, DanglingSymlinkDoesNotExist) {
  TempDir dir;
  dir.write("a", "x\n");
  ASSERT_EQ(run_program("/bin/ln", {"-s", "nowhere", dir.path() + "/dangling"})
                .status,
            0);
  RunResult r = run_vellix({"dangling", "a"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(ListingE2E, OptionsInAnyOrder) {
  TempDir dir;
  dir.write("a", numbered_lines(80));
  dir.write("b", numbered_lines(3));
  // a is counted at 40 lines a page (2 pages), b at 60; both print at 60.
  RunResult r = run_vellix({"-40", "a", "-60", "b"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTitle + contents("a", 1) + contents("b", 3) +
                       header("a", 1) + lines(1, 60) + header("a", 2) +
                       lines(61, 80) + header("b", 3) + lines(1, 3) + "\f");
  // An option after the last file still sets the page length of the listing.
  RunResult late = run_vellix({"b", "-1"}, {.cwd = dir.path()});
  EXPECT_EQ(late.out, kTitle + contents("b", 1) + header("b", 1) +
                          "line 1\r\n" + header("b", 2) + "line 2\r\n" +
                          header("b", 3) + "line 3\r\n\f");
}

TEST(ListingE2E, PageLengthOutOfRangeIsRefusedAndIgnored) {
  TempDir dir;
  dir.write("a", numbered_lines(3));
  for (std::string bad :
       {"-0", "-32768", "-65596", "-123456789012345678901234567890"}) {
    RunResult r = run_vellix({"-2", bad, "a"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << bad;
    EXPECT_EQ(r.err,
              "Vellix: page length out of range (1 to 32767): " + bad + "\r\n");
    EXPECT_EQ(r.out, kTitle + contents("a", 1) + header("a", 1) + lines(1, 2) +
                         header("a", 2) + lines(3, 3) + "\f")
        << bad;
  }
}

TEST(ListingE2E, FortyThousandLinesMake728Pages) {
  TempDir dir;
  dir.write("big", numbered_lines(40000));
  dir.write("next", "x\n");
  RunResult r = run_vellix({"big", "next"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(contents("next", 729)), std::string::npos);
  EXPECT_NE(r.out.find(header("big", 728) + lines(39986, 40000) +
                       header("next", 729)),
            std::string::npos);
}

TEST(ListingE2E, MoreThan250Files) {
  TempDir dir;
  std::vector<std::string> args;
  for (int i = 0; i < 300; ++i) {
    std::string name = "f" + std::to_string(i);
    dir.write(name, name + "\n");
    args.push_back(name);
  }
  RunResult r = run_vellix(args, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(contents("f299", 300)), std::string::npos);
  EXPECT_NE(r.out.find(header("f299", 300) + "f299\r\n\f"), std::string::npos);
}

TEST(ListingE2E, NulBytesAreWrittenWhole) {
  TempDir dir;
  dir.write("bin", std::string("a\0b\nc\0", 6));
  RunResult r = run_vellix({"bin"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTitle + contents("bin", 1) + header("bin", 1) +
                       std::string("a\0b\r\nc\0", 7) + "\f");
}

TEST(ListingE2E, FileNamedTwiceIsListedTwice) {
  TempDir dir;
  dir.write("a", "x\n");
  RunResult r = run_vellix({"a", "a"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, kTitle + contents("a", 1) + contents("a", 2) +
                       header("a", 1) + "x\r\n" + header("a", 2) + "x\r\n\f");
}

TEST(ListingE2E, PipeOnStandardInputIsListedWhole) {
  TempDir dir;
  RunResult r =
      run_vellix({"-2", "/dev/stdin"},
                 {.cwd = dir.path(), .stdin_bytes = numbered_lines(5)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kTitle + contents("/dev/stdin", 1) +
                       header("/dev/stdin", 1) + lines(1, 2) +
                       header("/dev/stdin", 2) + lines(3, 4) +
                       header("/dev/stdin", 3) + lines(5, 5) + "\f");
}

TEST(ListingE2E, WriteErrorOnStandardOutput) {
  TempDir dir;
  dir.write("a", numbered_lines(100));
  RunResult r =
      run_vellix({"a"}, {.cwd = dir.path(), .stdout_path = "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "Vellix: error writing standard output: No space left on device\r\n");
}

TEST(ListingE2E, OutputFileNamedAsInputIsRefused) {
  TempDir dir;
  dir.write("a", "x\n");
  dir.write("out.prn", "old listing\n");
  const std::string out = dir.path() + "/out.prn";
  RunResult r =
      run_vellix({"a", "out.prn"}, {.cwd = dir.path(), .stdout_path = out});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "out.prn: input file is output file\r\n");
  RunResult listing = run_program("/bin/cat", {out});
  EXPECT_EQ(listing.out,
            kTitle + contents("a", 1) + header("a", 1) + "x\r\n\f");
}

TEST(ListingE2E, NoArgvAtAllGivesUsage) {
  RunResult r = run_vellix({}, {.no_argv = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, 24), "\r\n\r\n\r\n\r\n\r\nVellix 1.0\r\n\r\n");
}

}  // namespace
}  // namespace vellix::e2e
