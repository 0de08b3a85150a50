// End-to-end checks of the listing: the built binary on small fixtures,
// exact bytes of standard output and standard error, and the exit status.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_binary.h"
#include "support/page_length_walk.h"
#include "support/reference_listing.h"
#include "support/usage_text.h"

namespace vellix::e2e {
namespace {

using testing::reference_listing;
using testing::reference_listing_at;
using testing::source_like_lines;

// The text is checked in parts first, so that a failure names the head, the tail or the notice,
// and then as a whole against kUsageText.
TEST(ListingE2E, NoArgumentsWritesUsageToStderr) {
  RunResult r = run_vellix({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string& usage_tail = testing::kUsageTail;
  const std::string& head = testing::kUsageHead;
  // Stops the test before the substr calls below: on a shorter text the unsigned subtractions
  // would wrap round. Being strictly greater, it also leaves at least one byte for the notice.
  ASSERT_GT(r.err.size(), head.size() + usage_tail.size());
  EXPECT_EQ(r.err.substr(0, head.size()), head);
  EXPECT_EQ(r.err.substr(r.err.size() - usage_tail.size()), usage_tail);
  // The maker's notice: three lines, the second and third indented by 18
  // blanks, the third followed by an empty line.
  std::string notice =
      r.err.substr(head.size(), r.err.size() - head.size() - usage_tail.size());
  std::vector<std::string> notice_lines;
  // Cuts the notice at each CR LF. The loop ends cleanly only if the last line is closed by CR LF
  // too; loose text at the end fails the assertion. An empty line becomes an empty string, which
  // is how the fourth entry arises.
  for (size_t p = 0; p < notice.size();) {
    size_t e = notice.find("\r\n", p);
    ASSERT_NE(e, std::string::npos);
    notice_lines.push_back(notice.substr(p, e - p));
    p = e + 2;
  }
  // Has to be an ASSERT, since the checks below index the entries directly.
  ASSERT_EQ(notice_lines.size(), 4u);
  EXPECT_NE(notice_lines[0][0], ' ');
  // The nineteenth character is compared with itself, so this pins the 18 blanks alone. The next
  // check, that this character is no blank, makes the indent exactly 18.
  EXPECT_EQ(notice_lines[1].substr(0, 19),
            std::string(18, ' ') + notice_lines[1][18]);
  EXPECT_NE(notice_lines[1][18], ' ');
  EXPECT_EQ(notice_lines[2].substr(0, 18), std::string(18, ' '));
  EXPECT_EQ(notice_lines[3], "");
  EXPECT_EQ(r.err, testing::kUsageText);
}

// Three ways to end up without a file: a page length alone, a missing name, and option-like words
// with a missing name. The folder does hold a.c, but no case names it.
TEST(ListingE2E, NothingToList) {
  TempDir dir;
  dir.write("a.c", "x\n");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"-60"}, {"missing.c"}, {"-x", "-", "--5", "nope"}}) {
    // PRT is set so that the empty output also shows that the setup string is not sent to the
    // printer when there is nothing to list.
    RunResult r =
        run_vellix(args, {.cwd = dir.path(), .set_env = {{"PRT", "~E"}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No files found!!\r\n");
    EXPECT_EQ(r.out, "");
  }
}

// At 60 lines a page, the 130 lines of a.c take three pages (60, 60 and 10), so b.c starts on page
// 4.
TEST(ListingE2E, TwoFilesAtSixtyLines) {
  TempDir dir;
  dir.write("a.c", numbered_lines(130));
  dir.write("b.c", numbered_lines(10));
  RunResult r = run_vellix({"-60", "a.c", "b.c"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, reference_listing_at({{"a.c", numbered_lines(130)},
                                         {"b.c", numbered_lines(10)}},
                                        60));
  // The first contents line and header, as the format's own example gives
  // them.
  EXPECT_NE(r.out.find(std::string(37, ' ') + "a.c .....   1\r\n"),
            std::string::npos);
  // The header sets the name right-aligned in 50 columns, here 47 blanks and 3 letters, where the
  // contents line above uses 40. The form feed in front ties the match to the top of a page.
  EXPECT_NE(r.out.find("\f" + std::string(47, ' ') + "a.c  Page -   2\r\n\r\n"),
            std::string::npos);
}

// The file g is there to make the length of f visible: its contents line gives the page after f's
// last. With 55 lines f fills page 1 and g starts on 2; one line more moves g to 3.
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
    // Lines of source-like lengths, so that a unit is never a short line.
    const std::string f = source_like_lines(c.lines, c.lines);
    dir.write("f", f);
    dir.write("g", "end\n");
    std::vector<std::string> args = c.args;
    args.push_back("f");
    args.push_back("g");
    RunResult r = run_vellix(args, {.cwd = dir.path()});
    // The length the reference needs is taken from the option itself, "-56" giving 56, and is the
    // default of 55 when the case has no option.
    const long long per_page =
        c.args.empty() ? 55 : std::stoll(c.args[0].substr(1));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, reference_listing_at({{"f", f}, {"g", "end\n"}}, per_page))
        << c.lines;
    // The reference agrees with the page counts the format gives.
    EXPECT_NE(r.out.find(testing::reference_format("%40s ..... %3lld\r\n", "g",
                                                   c.pages + 1)),
              std::string::npos)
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
  // 600 bytes and the LF make units of 255, 255 and 91; 255 bytes and the
  // LF make 255 and the LF alone.
  EXPECT_EQ(r.out, reference_listing_at({{"f", a + "\n" + b + "\n"}}, 1));
  // At one unit a page, the fifth page holds the LF left over from the 255-byte line: the header's
  // two CR LFs, one more for that unit, then the form feed.
  EXPECT_NE(r.out.find("Page -   5\r\n\r\n\r\n\f"), std::string::npos);
}

// In the DOS file everything from the Ctrl-Z byte on is dropped, including the complete line
// "more" after it.
TEST(ListingE2E, CrLfAndCtrlZ) {
  TempDir dir;
  // The escape \x1A ends where it should because the "i" that follows is no hexadecimal digit.
  dir.write("dos", "one\r\ntwo\r\nthree\r\n\x1Aignored\r\nmore\r\n");
  dir.write("unix", "one\ntwo\nthree\n");
  dir.write("cr", "a\rb\r");
  RunResult r = run_vellix({"-2", "dos", "unix", "cr"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  // The DOS file reads as the Unix one; a lone CR is an ordinary byte.
  EXPECT_EQ(r.out, reference_listing_at({{"dos", "one\ntwo\nthree\n"},
                                         {"unix", "one\ntwo\nthree\n"},
                                         {"cr", "a\rb\r"}},
                                        2));
}

// An empty file takes up no page, so b still starts on page 1. It keeps its place in the contents,
// as the reference is given both files.
TEST(ListingE2E, EmptyFileSharesTheNextFirstPageAndPrintsNothing) {
  TempDir dir;
  dir.write("empty", "");
  dir.write("b", "x");
  RunResult r = run_vellix({"empty", "b"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, reference_listing_at({{"empty", ""}, {"b", "x"}}, 55));
  EXPECT_NE(r.out.find("b .....   1\r\n\f"), std::string::npos);
}

// The field widths are minimums. A name of 60 characters overflows both the 40 columns of the
// contents and the 50 of the header and must be neither cut nor padded, and page numbers grow past
// three digits.
TEST(ListingE2E, LongNamesAndLargePageNumbers) {
  TempDir dir;
  std::string name(60, 'n');
  dir.write(name, "x\n");
  std::string big = numbered_lines(1200);
  dir.write("big", big);
  RunResult r = run_vellix({"-1", "big", name}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  // A plain truth check, as EXPECT_EQ would print both listings, over a thousand pages each, on a
  // mismatch.
  EXPECT_TRUE(r.out == reference_listing_at({{"big", big}, {name, "x\n"}}, 1));
  // At one line a page, big takes pages 1 to 1200, which puts the next file on 1201.
  EXPECT_NE(r.out.find(name + " ..... 1201\r\n"), std::string::npos);
  EXPECT_NE(
      r.out.find("\f" + std::string(47, ' ') + "big  Page - 1000\r\n\r\n"),
      std::string::npos);
  EXPECT_NE(r.out.find("\f" + name + "  Page - 1201\r\n\r\nx\r\n\f"),
            std::string::npos);
}

// The optional keeps an unset PRT apart from an empty one; both must send nothing but the line
// end.
TEST(ListingE2E, PrinterSetupString) {
  struct Case {
    const char* what;
    std::optional<std::string> prt;
    std::string sent;
  };
  // An opening quote is dropped whether or not a closing one follows, but a closing quote goes
  // only together with an opening one. The literals are split after \x1b where an E follows,
  // because E is a hexadecimal digit and would be read as part of the escape.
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
    EXPECT_EQ(r.out, reference_listing_at({{"a", "x\n"}}, 55, c.prt)) << c.what;
    // Checks the start of the output against bytes written out by hand, independently of what the
    // reference makes of PRT. The 2 added to the length covers the CR LF after the string.
    EXPECT_EQ(r.out.substr(0, c.sent.size() + 2), c.sent + "\r\n") << c.what;
  }
}

// The names differ from PRT in case or by a further letter, so the expected listing is the one
// without a setup string.
TEST(ListingE2E, PrtNameIsExactAndCaseSensitive) {
  TempDir dir;
  dir.write("a", "x\n");
  RunResult r = run_vellix(
      {"a"}, {.cwd = dir.path(), .set_env = {{"prt", "~E"}, {"PRTX", "~E"}}});
  EXPECT_EQ(r.out, reference_listing_at({{"a", "x\n"}}, 55));
}

// The directory exists and is therefore reported, while the missing name stays silent. The status
// is 0 because one file was listed.
TEST(ListingE2E, DirectoryGetsPermissionDeniedAndRunGoesOn) {
  TempDir dir;
  dir.write("a", "x\n");
  RunResult mk = run_program("/bin/mkdir", {dir.path() + "/sub"});
  ASSERT_EQ(mk.status, 0);
  RunResult r = run_vellix({"sub", "a", "missing"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "sub: Permission denied\r\n");
  EXPECT_EQ(r.out, reference_listing_at({{"a", "x\n"}}, 55));
}

// The link itself is there but its target is not, and it is passed over in silence like any
// missing name.
TEST(ListingE2E, DanglingSymlinkDoesNotExist) {
  TempDir dir;
  dir.write("a", "x\n");
  ASSERT_EQ(run_program("/bin/ln", {"-s", "nowhere", dir.path() + "/dangling"})
                .status,
            0);
  RunResult r = run_vellix({"dangling", "a"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, reference_listing_at({{"a", "x\n"}}, 55));
}

TEST(ListingE2E, EachFileIsCountedAtThePageLengthBeforeIt) {
  const testing::PageLengthWalk walk = testing::page_length_walk();
  TempDir dir;
  for (const auto& [name, bytes] : walk.files) dir.write(name, bytes);
  // The cases share one folder, as a run only reads the files. Each output is compared with the
  // whole reference and then searched for pieces it must hold or must lack, which do not depend on
  // the reference.
  for (const testing::PageLengthCase& c : walk.cases) {
    RunResult r = run_vellix(c.args, {.cwd = dir.path()});
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.err, "") << what;
    EXPECT_EQ(r.out, reference_listing(c.files, c.printed_at)) << what;
    for (const std::string& piece : c.holds) {
      EXPECT_NE(r.out.find(piece), std::string::npos) << what;
    }
    for (const std::string& piece : c.lacks) {
      EXPECT_EQ(r.out.find(piece), std::string::npos) << what;
    }
  }
}

TEST(ListingE2E, PageLengthOutOfRangeIsRefusedAndIgnored) {
  TempDir dir;
  dir.write("a", numbered_lines(3));
  // The word as typed, and as the message shows it: a control byte would
  // reach the terminal.
  const std::pair<std::string, std::string> cases[] = {
      {"-0", "-0"},
      {"-32768", "-32768"},
      {"-65596", "-65596"},
      {"-123456789012345678901234567890", "-123456789012345678901234567890"},
      {"-0\x1b[2J", "-0^[[2J"},
  };
  // The -2 in front shows what a refused length leaves in force: the three lines still come out at
  // two a page. Of the values, 0 and 32768 lie just outside the range, 65596 would pass as 60 if
  // cut to 16 bits (65536 + 60), and the 30-digit number overflows 64 bits.
  for (const auto& [bad, shown] : cases) {
    RunResult r = run_vellix({"-2", bad, "a"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << bad;
    EXPECT_EQ(r.err, "Vellix: page length out of range (1 to 32767): " + shown +
                         "\r\n");
    EXPECT_EQ(r.out, reference_listing_at({{"a", numbered_lines(3)}}, 2))
        << bad;
  }
}

// 727 full pages of 55 hold 39985 lines and the last 15 need one more, so the next file starts on
// 729. The line count is also beyond what a signed 16-bit number can hold.
TEST(ListingE2E, FortyThousandLinesMake728Pages) {
  TempDir dir;
  dir.write("big", numbered_lines(40000));
  dir.write("next", "x\n");
  RunResult r = run_vellix({"big", "next"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out ==
              reference_listing_at(
                  {{"big", numbered_lines(40000)}, {"next", "x\n"}}, 55));
  EXPECT_NE(r.out.find("next ..... 729\r\n"), std::string::npos);
}

// Each file has one line and so a page of its own, which makes the contents run from page 1 to 300
// in the order of the arguments.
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
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : args) files.emplace_back(name, name + "\n");
  EXPECT_EQ(r.out, reference_listing_at(files, 55));
}

TEST(ListingE2E, NulBytesAreWrittenWhole) {
  TempDir dir;
  // The length is passed explicitly, since a string built from the bare literal would end at the
  // first NUL.
  dir.write("bin", std::string("a\0b\nc\0", 6));
  RunResult r = run_vellix({"bin"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            reference_listing_at({{"bin", std::string("a\0b\nc\0", 6)}}, 55));
  // The 8 bytes are a, NUL, b, CR, LF, c, NUL and the form feed: a last line without an LF gets no
  // line end added.
  EXPECT_NE(r.out.find(std::string("a\0b\r\nc\0\f", 8)), std::string::npos);
}

// A name given twice is not merged: the second copy has its own contents line and starts on page
// 2.
TEST(ListingE2E, FileNamedTwiceIsListedTwice) {
  TempDir dir;
  dir.write("a", "x\n");
  RunResult r = run_vellix({"a", "a"}, {.cwd = dir.path()});
  EXPECT_EQ(r.out, reference_listing_at({{"a", "x\n"}, {"a", "x\n"}}, 55));
}

// The contents, with their page numbers, come before the text, yet a pipe can be read just once.
// The five lines must nevertheless be both counted and printed, here on three pages.
TEST(ListingE2E, PipeOnStandardInputIsListedWhole) {
  TempDir dir;
  RunResult r =
      run_vellix({"-2", "/dev/stdin"},
                 {.cwd = dir.path(), .stdin_bytes = numbered_lines(5)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            reference_listing_at({{"/dev/stdin", numbered_lines(5)}}, 2));
}

TEST(ListingE2E, WriteErrorOnStandardOutput) {
  TempDir dir;
  dir.write("a", numbered_lines(100));
  // Every write to /dev/full fails with "no space left", which gives a write error without filling
  // a disk.
  RunResult r =
      run_vellix({"a"}, {.cwd = dir.path(), .stdout_path = "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "Vellix: error writing standard output: No space left on device\r\n");
}

// The input is named by a relative path and the output opened by an absolute one, so comparing the
// names as text would not find that they are the same file.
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
  // The file must hold the new listing of a and nothing else, with no trace of its old text or of
  // an entry for out.prn.
  EXPECT_EQ(listing.out, reference_listing_at({{"a", "x\n"}}, 55));
}

// Here even the program's own name is absent from argv, unlike in the run with an empty argument
// list, and the usage text must come out the same.
TEST(ListingE2E, NoArgvAtAllGivesUsage) {
  RunResult r = run_vellix({}, {.no_argv = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, testing::kUsageText);
}

}  // namespace
}  // namespace vellix::e2e
