/*
 * Drives the program from its argument list to its exit status, with files, environment, output
 * and error stream held in memory. The tests fill a MemoryHost, call run, and compare the status
 * and the exact bytes written; the page option is also tried by itself on a Listing. Expected
 * listings are put together from contents_line and page_header, so what is settled here is which
 * pages appear, in what order and with which numbers.
 */
#include "listing/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing_output.h"
#include "listing/usage_text.h"
#include "support/memory_host.h"
#include "support/reference_listing.h"

namespace vellix {
namespace {

using testing::MemoryHost;

std::string lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "l" + std::to_string(i) + "\n";
  return s;
}

using testing::crlf;

std::string title() {
  return crlf("\n\n" + right_align("Table of Contents", 40) + "\n\n");
}

// Puts the program's name at index 0, where vellix_main expects it, so callers give just what a
// user would type.
int run(MemoryHost& h, std::vector<std::string> args) {
  args.insert(args.begin(), "vellix");
  return vellix_main(args, h.host);
}

TEST(DriverTest, PageOption) {
  struct Case {
    std::string arg;
    int64_t lines_per_page;
    std::string message;
  };
  const std::string refused = "Vellix: page length out of range (1 to 32767): ";
  // Digits after the dash are read up to the first other character, so -60x is 60, and an argument
  // with no digit there leaves the default 55 without a message. A number outside 1 to 32767 is
  // refused: -65596 would come out as 60 if cut to 16 bits (65596 - 65536), and the long row of
  // nines does not fit in 64 bits.
  const std::vector<Case> cases = {
      {"-60", 60, ""},
      {"-60x", 60, ""},
      {"-1", 1, ""},
      {"-0060", 60, ""},
      {"-32767", 32767, ""},
      {"-x", 55, ""},
      {"-", 55, ""},
      {"--5", 55, ""},
      {"-0", 55, refused + "-0\r\n"},
      {"-32768", 55, refused + "-32768\r\n"},
      {"-65596", 55, refused + "-65596\r\n"},
      {"-99999999999999999999999999", 55,
       refused + "-99999999999999999999999999\r\n"},
  };
  for (const auto& c : cases) {
    MemoryHost h;
    Diagnostics diag(h.err);
    Listing listing;
    apply_page_option(listing, c.arg, diag);
    EXPECT_EQ(listing.lines_per_page, c.lines_per_page) << c.arg;
    EXPECT_EQ(h.err.bytes, c.message) << c.arg;
  }
}

TEST(DriverTest, RefusedOptionKeepsPageLengthInForce) {
  MemoryHost h;
  Diagnostics diag(h.err);
  Listing listing;
  apply_page_option(listing, "-20", diag);
  apply_page_option(listing, "-0", diag);
  EXPECT_EQ(listing.lines_per_page, 20);
}

TEST(DriverTest, NoArgumentsWritesUsage) {
  MemoryHost h;
  EXPECT_EQ(run(h, {}), 1);
  std::string usage;
  for (const char* const* p = usage_lines; *p != nullptr; ++p) usage += *p;
  EXPECT_EQ(h.err.bytes, crlf(usage));
  EXPECT_EQ(h.out.bytes, "");
  // rfind from position 0 can match only at the start. The opening is spelt out here because the
  // comparison above takes its text from usage_lines itself.
  EXPECT_EQ(h.err.bytes.rfind("\r\n\r\n\r\n\r\n\r\nVellix 1.0\r\n\r\n", 0), 0u);
}

TEST(DriverTest, NothingToListSaysNoFilesFound) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-60"}, {"missing"}, {"-x", "missing", "-"}}) {
    MemoryHost h;
    // PRT is set to show that no set-up string goes out when there is nothing to list.
    h.env.vars["PRT"] = "~E";
    EXPECT_EQ(run(h, args), 1);
    EXPECT_EQ(h.err.bytes, "No files found!!\r\n");
    EXPECT_EQ(h.out.bytes, "");
  }
}

TEST(DriverTest, ListsFilesSkippingMissingNamesSilently) {
  // 130 lines at 60 a page make pages of 60, 60 and 10, so b.c starts on page 4. One form feed
  // ends the listing after the last file.
  MemoryHost h;
  h.fs.add("a.c", lines(130));
  h.fs.add("b.c", lines(10));
  EXPECT_EQ(run(h, {"-60", "a.c", "nothere", "b.c"}), 0);
  EXPECT_EQ(h.err.bytes, "");
  std::string expected =
      title() + crlf(contents_line("a.c", 1)) + crlf(contents_line("b.c", 4));
  std::string a = lines(130);
  expected += crlf(page_header("a.c", 1) + a.substr(0, a.find("l61\n")));
  expected +=
      crlf(page_header("a.c", 2) +
           a.substr(a.find("l61\n"), a.find("l121\n") - a.find("l61\n")));
  expected += crlf(page_header("a.c", 3) + a.substr(a.find("l121\n")));
  expected += crlf(page_header("b.c", 4) + lines(10)) + "\f";
  EXPECT_EQ(h.out.bytes, expected);
}

TEST(DriverTest, OptionAfterFilesCountsEarlierWithOldLengthPrintsWithLast) {
  MemoryHost h;
  // 80 lines make two pages at either length (40 + 40 or 60 + 20), so the numbers still run on;
  // only the break moves, from before l41 to before l61.
  h.fs.add("a", lines(80));
  h.fs.add("b", lines(1));
  EXPECT_EQ(run(h, {"-40", "a", "-60", "b"}), 0);
  // a counted as 2 pages at 40, printed as 2 pages at 60; b starts on page 3.
  std::string a = lines(80);
  std::string expected =
      title() + crlf(contents_line("a", 1)) + crlf(contents_line("b", 3)) +
      crlf(page_header("a", 1) + a.substr(0, a.find("l61\n"))) +
      crlf(page_header("a", 2) + a.substr(a.find("l61\n"))) +
      crlf(page_header("b", 3) + "l1\n") + "\f";
  EXPECT_EQ(h.out.bytes, expected);
}

TEST(DriverTest, GapWhenLaterOptionShortensPages) {
  MemoryHost h;
  h.fs.add("a", lines(100));
  h.fs.add("b", lines(1));
  EXPECT_EQ(run(h, {"a", "-10", "b"}), 0);
  // a counted as 2 pages at 55 but printed in 10 pages of 10.
  EXPECT_NE(h.out.bytes.find(crlf(page_header("a", 10))), std::string::npos);
  // a prints a page 3 of its own, but the header holds the name, so only b's can match.
  EXPECT_NE(h.out.bytes.find(crlf(page_header("b", 3))), std::string::npos);
}

TEST(DriverTest, DirectoryIsReportedAndRunGoesOn) {
  MemoryHost h;
  h.fs.files["src"].kind = FileKind::kDirectory;
  h.fs.add("a", "x\n");
  EXPECT_EQ(run(h, {"src", "a"}), 0);
  EXPECT_EQ(h.err.bytes, "src: Permission denied\r\n");
  EXPECT_EQ(h.out.bytes, title() + crlf(contents_line("a", 1)) +
                             crlf(page_header("a", 1) + "x\n") + "\f");
}

TEST(DriverTest, OnlyUnopenableFilesSayNoFilesFound) {
  MemoryHost h;
  h.fs.files["src"].kind = FileKind::kDirectory;
  EXPECT_EQ(run(h, {"src"}), 1);
  EXPECT_EQ(h.err.bytes, "src: Permission denied\r\nNo files found!!\r\n");
  EXPECT_EQ(h.out.bytes, "");
}

TEST(DriverTest, OnceOnlyInputIsListedFromItsCopy) {
  MemoryHost h;
  h.fs.add("fifo", lines(3));
  h.fs.files["fifo"].kind = FileKind::kPipe;
  EXPECT_EQ(run(h, {"-2", "fifo"}), 0);
  EXPECT_EQ(h.out.bytes, title() + crlf(contents_line("fifo", 1)) +
                             crlf(page_header("fifo", 1) + "l1\nl2\n") +
                             crlf(page_header("fifo", 2) + "l3\n") + "\f");
  EXPECT_EQ(h.fs.opens, 1);
}

TEST(DriverTest, WriteErrorStopsTheRunWithStatus1) {
  MemoryHost h;
  h.fs.add("a", lines(5000));
  h.fs.add("b", lines(5000));
  // Either file alone is far bigger than this, so the output fills up while a is being listed.
  h.out.capacity = 2048;
  EXPECT_EQ(run(h, {"a", "b"}), 1);
  EXPECT_EQ(
      h.err.bytes,
      "Vellix: error writing standard output: No space left on device\r\n");
  EXPECT_EQ(h.out.bytes.size(), 2048u);
  EXPECT_EQ(h.fs.opens, 3);  // two counts, then the listing stopped inside a
}

TEST(DriverTest, ProgramNameIsNeverAFile) {
  MemoryHost h;
  // A file of that name exists, so taking the first argument as an input would list it and give
  // status 0.
  h.fs.add("vellix", "x\n");
  EXPECT_EQ(run(h, {"-60"}), 1);
  EXPECT_EQ(h.err.bytes, "No files found!!\r\n");
}

}  // namespace
}  // namespace vellix
