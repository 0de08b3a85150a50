#include "listing/listing_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/paging.h"
#include "support/byte_listing_run.h"
#include "support/memory_host.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::LineEnds;
using testing::MemoryHost;
using testing::print_rows;
using testing::reference_file_pages;
using testing::source_text;

TEST(ListingPassTest, VanishedFileIsReported) {
  MemoryHost h;
  Listing listing;
  const std::string gone = "gone";
  listing.file_table.push_back({&gone, 2, 1, nullptr});
  EXPECT_TRUE(print_rows(h, listing));
  EXPECT_EQ(h.err.bytes, "gone: No such file or directory\r\n");
  EXPECT_EQ(h.out.bytes, "");
}

// A name counted as one kind of file and of another when it is listed is
// reported and not read; opening it never waits (a FIFO would wait for a
// writer).
TEST(ListingPassTest, FileOfAnotherKindNowIsReportedAndNotRead) {
  struct Case {
    FileKind counted;
    FileKind now;
    const char* what;
  };
  const Case cases[] = {
      {FileKind::kRegular, FileKind::kPipe, "a pipe or FIFO"},
      {FileKind::kRegular, FileKind::kSocket, "a socket"},
      {FileKind::kRegular, FileKind::kTerminal, "a terminal"},
      {FileKind::kRegular, FileKind::kCharDevice, "a character device"},
      {FileKind::kRegular, FileKind::kDirectory, "a directory"},
      {FileKind::kRegular, FileKind::kOther, "another kind of file"},
      {FileKind::kCharDevice, FileKind::kRegular, "a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost h;
    h.fs.add("a", source_text(3, 10));
    h.fs.files["a"].kind = c.counted;
    Diagnostics diag(h.err);
    Listing listing;
    const std::string a = "a";
    count_file_pages(listing, a, h.fs, diag);
    assign_first_pages(listing);
    h.fs.files["a"].kind = c.now;
    ASSERT_TRUE(print_rows(h, listing));
    EXPECT_EQ(h.err.bytes,
              std::string("a: changed since it was counted (now ") + c.what +
                  ")\r\n");
    EXPECT_EQ(h.out.bytes, "");
    EXPECT_EQ(h.fs.open_modes,
              (std::vector<OpenMode>{OpenMode::kMayWait, OpenMode::kNoWait}));
  }
}

// A file that reads well when counted and fails when listed: the failure
// is reported with its reason, and what was read before it is listed.
TEST(ListingPassTest, ReadErrorWhileListingIsReportedWithItsReason) {
  MemoryHost h;
  const std::string bytes = source_text(2, 100);
  h.fs.add("f", bytes);
  Diagnostics diag(h.err);
  Listing listing;
  listing.lines_per_page = 10;
  const std::string f = "f";
  count_file_pages(listing, f, h.fs, diag);
  assign_first_pages(listing);
  ASSERT_EQ(h.err.bytes, "");
  h.fs.files["f"].fail_after = 1000;
  ASSERT_TRUE(print_rows(h, listing));
  EXPECT_EQ(h.err.bytes, "f: Input/output error\r\n");
  EXPECT_EQ(h.out.bytes,
            reference_file_pages("f", bytes.substr(0, 1000), 10, 1));
}

// A read error that the counting pass reported is not reported again when
// the listing pass meets it too.
TEST(ListingPassTest, ReadErrorMetInBothPassesIsReportedOnce) {
  MemoryHost h;
  h.fs.add("f", "one\ntwo\nthree\n");
  h.fs.files["f"].fail_after = 6;
  Diagnostics diag(h.err);
  Listing listing;
  const std::string f = "f";
  count_file_pages(listing, f, h.fs, diag);
  assign_first_pages(listing);
  ASSERT_TRUE(print_rows(h, listing));
  EXPECT_EQ(h.err.bytes, "f: Input/output error\r\n");
  EXPECT_EQ(h.out.bytes, testing::reference_page_header("f", 1) + "one\r\ntw");
}

// A pipe is read once; its pages come from the copy the counting pass kept,
// which the listing pass then lets go.
TEST(ListingPassTest, OnceOnlyInputListedFromItsCopy) {
  MemoryHost h;
  const std::string bytes = source_text(6, 80, LineEnds::kMixed);
  h.fs.add("pipe", bytes);
  h.fs.files["pipe"].kind = FileKind::kPipe;
  h.fs.files["pipe"].chunk = 50;
  Diagnostics diag(h.err);
  Listing listing;
  listing.lines_per_page = 20;
  const std::string pipe = "pipe";
  count_file_pages(listing, pipe, h.fs, diag);
  assign_first_pages(listing);
  ASSERT_TRUE(print_rows(h, listing));
  EXPECT_EQ(h.out.bytes, reference_file_pages("pipe", bytes, 20, 1));
  EXPECT_EQ(h.fs.opens, 1);
  EXPECT_TRUE(listing.file_table[0].copy == nullptr);
  EXPECT_EQ(h.err.bytes, "");
}

}  // namespace
}  // namespace vellix
