#include "listing/file_table.h"

#include "listing/input_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"

namespace vellix {
namespace {

using testing::MemoryHost;

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "x\n";
  return s;
}

struct CountCase {
  std::string bytes;
  int64_t lines_per_page;
  int64_t pages;
};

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
    MemoryHost h;
    Diagnostics diag(h.err);
    h.fs.add("f", c.bytes);
    Listing listing;
    listing.lines_per_page = c.lines_per_page;
    count_file_pages(listing, "f", h.fs, diag);
    ASSERT_EQ(listing.file_table.size(), 1u);
    EXPECT_EQ(listing.file_table[0].page_count, c.pages)
        << c.bytes.size() << " bytes at " << c.lines_per_page;
    EXPECT_EQ(h.err.bytes, "");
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
  for (const char* name : {"a", "empty", "b", "a"}) {
    count_file_pages(listing, name, h.fs, diag);
  }
  assign_first_pages(listing);
  ASSERT_EQ(listing.file_table.size(), 4u);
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
  for (int i = 0; i < 300; ++i) count_file_pages(listing, "f", h.fs, diag);
  assign_first_pages(listing);
  ASSERT_EQ(listing.file_table.size(), 300u);
  EXPECT_EQ(listing.file_table[299].first_page, 300);
}

TEST(FileTableTest, OpenFailureIsReportedAndAddsNoRow) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.files["dir"].kind = FileKind::kDirectory;
  h.fs.files["locked"].open_error = "Permission denied";
  ListingInputs inputs(h.fs, {});
  Listing listing;
  count_file_pages(listing, "dir", inputs, diag);
  count_file_pages(listing, "locked", inputs, diag);
  EXPECT_TRUE(listing.file_table.empty());
  EXPECT_EQ(h.err.bytes,
            "dir: Permission denied\r\nlocked: Permission denied\r\n");
}

TEST(FileTableTest, ReadErrorReportedAndCountStopsThere) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("f", lines(100));
  h.fs.files["f"].fail_after = 20;  // ten lines
  Listing listing;
  listing.lines_per_page = 1;
  count_file_pages(listing, "f", h.fs, diag);
  ASSERT_EQ(listing.file_table.size(), 1u);
  EXPECT_EQ(listing.file_table[0].page_count, 10);
  EXPECT_EQ(h.err.bytes, "f: Input/output error\r\n");
}

TEST(FileTableTest, OnceOnlyInputKeepsACopy) {
  MemoryHost h;
  Diagnostics diag(h.err);
  h.fs.add("fifo", lines(3));
  h.fs.files["fifo"].kind = FileKind::kPipe;
  h.fs.add("plain", lines(3));
  Listing listing;
  count_file_pages(listing, "fifo", h.fs, diag);
  count_file_pages(listing, "plain", h.fs, diag);
  EXPECT_TRUE(listing.file_table[0].copy != nullptr);
  EXPECT_TRUE(listing.file_table[1].copy == nullptr);
  EXPECT_EQ(h.fs.spools_made, 1);
}

}  // namespace
}  // namespace vellix
