/*
 * Checks how inputs become rows of the listing's file table, using an in-memory host in place of
 * real files. count_file_pages reads an input and adds a row with its page count, its date, a mark
 * for a reported read error and, for a pipe, a copy of the bytes. assign_first_pages then numbers
 * the finished rows, so it has to run after the last file is counted. The rows point at the
 * caller's name strings, which is why the tests hold the names in named variables while the table
 * is in use.
 */
#include "listing/file_table.h"

#include <gtest/gtest.h>

#include <string>

#include "listing/input_policy.h"
#include "listing/paging.h"
#include "support/memory_host.h"
#include "support/read_input.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::LineEnds;
using testing::MemoryHost;
using testing::reference_text;
using testing::reference_units;
using testing::source_text;

// Each line takes two bytes and counts as one unit, so a byte offset into the result is twice the
// number of lines before it.
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "x\n";
  return s;
}

// One input and the page count it must give; a unit is a line or a 255-byte piece of a longer one.
struct CountCase {
  std::string bytes;
  int64_t lines_per_page;
  int64_t pages;
};

// Pages are units divided by lines_per_page, rounded up: 111 lines at 55 make 3 pages. 600 letters
// split into 255, 255 and 90 with the LF, so 3 units, while 255 letters leave the LF as a second
// unit. The byte 0x1A ends the text, so only "a" and "b" count in that case.
TEST(FileTableTest, PageCounts) {
  const std::vector<CountCase> cases = {
      {"", 55, 0},
      {lines(1), 55, 1},
      {lines(55), 55, 1},
      {lines(56), 55, 2},
      {lines(110), 55, 2},
      {lines(111), 55, 3},
      {lines(56), 56, 1},
      {lines(7), 1, 7},
      {"no line end", 55, 1},
      {std::string(600, 'a') + "\n", 1, 3},
      {std::string(255, 'a') + "\n", 1, 2},
      {"a\r\nb\r\nc\r\n", 1, 3},
      {"a\nb\x1A\nc\nd\n", 1, 2},
      {lines(40000), 55, 728},
      {lines(40000), 1, 40000},
  };
  for (const auto& c : cases) {
    // A new host and listing for each case, so that row 0 and the error text belong to this case
    // alone.
    MemoryHost h;
    Diagnostics diag(h.err);
    h.fs.add("f", c.bytes);
    Listing listing;
    listing.lines_per_page = c.lines_per_page;
    const std::string name = "f";
    count_file_pages(listing, name, h.fs, diag);
    ASSERT_EQ(listing.file_table.size(), 1u);
    EXPECT_EQ(listing.file_table[0].page_count, c.pages)
        << c.bytes.size() << " bytes at " << c.lines_per_page;
    // Even the empty file, with its zero pages, is counted without a message.
    EXPECT_EQ(h.err.bytes, "");
  }
}

// Ordinary source lines, most far shorter than 255 bytes and some longer,
// counted in reads of many sizes: as many pages as the plain rules give.
TEST(FileTableTest, SourceLinesCountedAsTheRulesSay) {
  for (LineEnds ends : {LineEnds::kLf, LineEnds::kCrLf, LineEnds::kMixed}) {
    const std::string bytes = source_text(11, 3000, ends);
    // The expected number comes from the reference helpers working on the whole text at once, so
    // it cannot depend on how the reads fall.
    const int64_t units =
        static_cast<int64_t>(reference_units(reference_text(bytes)).size());
    // Limits the bytes one read returns; 255 and 256 end reads at and just past the length where
    // long lines are cut.
    for (size_t chunk : {0, 1, 100, 255, 256, 4096}) {
      for (int64_t per_page : {1, 7, 55}) {
        MemoryHost h;
        Diagnostics diag(h.err);
        h.fs.add("f", bytes);
        h.fs.files["f"].chunk = chunk;
        Listing listing;
        listing.lines_per_page = per_page;
        const std::string name = "f";
        count_file_pages(listing, name, h.fs, diag);
        ASSERT_EQ(listing.file_table.size(), 1u);
        // Adding per_page - 1 rounds the division up: 56 units at 55 give 110 / 55 = 2 pages.
        EXPECT_EQ(listing.file_table[0].page_count,
                  (units + per_page - 1) / per_page)
            << "ends " << static_cast<int>(ends) << " chunk " << chunk << " at "
            << per_page;
      }
    }
  }
}

TEST(FileTableTest, FirstPagesRunOnAndEmptyFileSharesNext) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("a", lines(130));
  h.fs.add("empty", "");
  h.fs.add("b", lines(10));
  Listing listing;
  listing.lines_per_page = 60;
  // The rows refer to the names, as to the argument list's entries.
  const std::string names[] = {"a", "empty", "b", "a"};
  // The loop variable must be a reference: a copy would die at the end of each turn and leave its
  // row pointing at nothing.
  for (const std::string& name : names) {
    count_file_pages(listing, name, h.fs, diag);
  }
  assign_first_pages(listing);
  ASSERT_EQ(listing.file_table.size(), 4u);
  // At 60 lines a page, "a" fills 3 pages (130 lines), so the next row starts at 4. The empty file
  // uses no page and leaves 4 to "b", whose single page puts the second "a" at 5.
  EXPECT_EQ(listing.file_table[0].first_page, 1);
  EXPECT_EQ(listing.file_table[1].first_page, 4);
  EXPECT_EQ(listing.file_table[2].first_page, 4);
  EXPECT_EQ(listing.file_table[3].first_page, 5);
}

TEST(FileTableTest, TableGrowsPast250Rows) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("f", "x\n");
  Listing listing;
  const std::string name = "f";
  // Counting the same name again adds another row rather than reusing the first; with one page
  // each, the last of 300 rows starts at page 300.
  for (int i = 0; i < 300; ++i) count_file_pages(listing, name, h.fs, diag);
  assign_first_pages(listing);
  ASSERT_EQ(listing.file_table.size(), 300u);
  EXPECT_EQ(listing.file_table[299].first_page, 300);
}

TEST(FileTableTest, OpenFailureIsReportedAndAddsNoRow) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.files["dir"].kind = FileKind::kDirectory;
  h.fs.files["locked"].open_error = "Permission denied";
  // These opens go through ListingInputs, not straight to the file system as in the other tests.
  // The directory has no open_error set, yet its expected message is the same as the locked
  // file's.
  ListingInputs inputs(h.fs, {});
  Listing listing;
  const std::string dir = "dir";
  const std::string locked = "locked";
  count_file_pages(listing, dir, inputs, diag);
  count_file_pages(listing, locked, inputs, diag);
  EXPECT_TRUE(listing.file_table.empty());
  EXPECT_EQ(h.err.bytes,
            "dir: Permission denied\r\nlocked: Permission denied\r\n");
}

TEST(FileTableTest, ReadErrorReportedAndCountStopsThere) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("f", lines(100));
  // Two bytes a line, so 20 bytes are ten whole lines and, at one line a page, ten pages.
  h.fs.files["f"].fail_after = 20;  // ten lines
  Listing listing;
  listing.lines_per_page = 1;
  const std::string f = "f";
  const std::string g = "g";
  count_file_pages(listing, f, h.fs, diag);
  ASSERT_EQ(listing.file_table.size(), 1u);
  EXPECT_EQ(listing.file_table[0].page_count, 10);
  EXPECT_EQ(h.err.bytes, "f: Input/output error\r\n");
  // The row remembers it, so that the listing pass does not say it again.
  EXPECT_TRUE(listing.file_table[0].read_error_reported);
  h.fs.add("g", lines(3));
  count_file_pages(listing, g, h.fs, diag);
  // The mark belongs to the row: the failure of "f" must not carry over to a file counted later.
  EXPECT_FALSE(listing.file_table[1].read_error_reported);
}

TEST(FileTableTest, OnceOnlyInputKeepsACopy) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("fifo", lines(3));
  h.fs.files["fifo"].kind = FileKind::kPipe;
  h.fs.add("plain", lines(3));
  Listing listing;
  const std::string fifo = "fifo";
  const std::string plain = "plain";
  count_file_pages(listing, fifo, h.fs, diag);
  count_file_pages(listing, plain, h.fs, diag);
  ASSERT_TRUE(listing.file_table[0].copy != nullptr);
  EXPECT_TRUE(listing.file_table[1].copy == nullptr);
  // Only the pipe costs a temporary file; a plain file can be opened again for the listing.
  EXPECT_EQ(h.fs.temp_files_made, 1);
  // The copy holds the pipe's bytes, which the pipe itself no longer gives.
  EXPECT_EQ(testing::read_input(*listing.file_table[0].copy, 64), lines(3));
  EXPECT_EQ(h.err.bytes, "");
}

// A file's date is the system's fact about it; a once-only input's, which
// says nothing about its text, is when the run began.
TEST(FileTableTest, EachRowKeepsItsFilesDate) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("plain", lines(3));
  h.fs.files["plain"].modified = 1799006190;
  h.fs.add("undated", lines(3));
  h.fs.add("fifo", lines(3));
  h.fs.files["fifo"].kind = FileKind::kPipe;
  // Differs from the run's start, so the check on the last row shows which of the two was kept.
  h.fs.files["fifo"].modified = 5;
  Listing listing;
  listing.started = 1800000000;
  // The rows refer to the names, which outlive them.
  const std::string names[] = {"plain", "undated", "fifo"};
  for (const std::string& name : names)
    count_file_pages(listing, name, h.fs, diag);
  ASSERT_EQ(listing.file_table.size(), 3u);
  EXPECT_EQ(listing.file_table[0].modified, 1799006190);
  // A plain file without a date stays without one; the run's start stands in only for the
  // once-only input.
  EXPECT_EQ(listing.file_table[1].modified, std::nullopt);
  EXPECT_EQ(listing.file_table[2].modified, 1800000000);
}

}  // namespace
}  // namespace vellix
