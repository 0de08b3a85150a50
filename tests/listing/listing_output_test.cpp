#include "listing/listing_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"

namespace vellix {
namespace {

using testing::MemoryHost;

std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(ListingOutputTest, ContentsLineFormat) {
  struct Case {
    std::string name;
    int64_t page;
    std::string line;
  };
  const std::string name41(41, 'n');
  const std::vector<Case> cases = {
      {"a.c", 1, blanks(37) + "a.c ..... " + blanks(2) + "1\n"},
      {"a.c", 999, blanks(37) + "a.c ..... 999\n"},
      {"a.c", 1000, blanks(37) + "a.c ..... 1000\n"},
      {"a.c", 1234567, blanks(37) + "a.c ..... 1234567\n"},
      {std::string(40, 'm'), 4, std::string(40, 'm') + " .....   4\n"},
      {name41, 12, name41 + " .....  12\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(contents_line(c.name, c.page), c.line);
}

TEST(ListingOutputTest, PageHeaderFormat) {
  struct Case {
    std::string name;
    int64_t page;
    std::string header;
  };
  const std::string name51(51, 'n');
  const std::vector<Case> cases = {
      {"a.c", 2, "\f" + blanks(47) + "a.c  Page - " + blanks(2) + "2\n\n"},
      {"a.c", 10000, "\f" + blanks(47) + "a.c  Page - 10000\n\n"},
      {std::string(50, 'm'), 7,
       "\f" + std::string(50, 'm') + "  Page -   7\n\n"},
      {name51, 100, "\f" + name51 + "  Page - 100\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_header(c.name, c.page), c.header);
}

TEST(ListingOutputTest, PrinterSetupText) {
  struct Case {
    std::string value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"~E",
       "\x1b"
       "E"},
      {"\"~E~(s16.66H\"",
       "\x1b"
       "E\x1b(s16.66H"},
      {"\"abc", "abc"},
      {"abc\"", "abc\""},
      {"\"", ""},
      {"\"\"", ""},
      {"a\"b", "a\"b"},
      {"~~", "\x1b\x1b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printer_setup_text(c.value), c.text) << c.value;
}

TEST(ListingOutputTest, ContentsStartWithSetupAndTitle) {
  MemoryHost h;
  h.env.vars["PRT"] = "~E";
  Listing listing;
  listing.file_table.push_back({"a.c", 3, 1, nullptr});
  listing.file_table.push_back({"b.c", 1, 4, nullptr});
  TextStream out(h.out, StreamMode::kBlocks);
  print_contents(out, listing, h.env);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(h.out.bytes,
            "\x1b"
            "E\r\n\r\n" +
                blanks(23) + "Table of Contents\r\n\r\n" + blanks(37) +
                "a.c .....   1\r\n" + blanks(37) + "b.c .....   4\r\n");
}

TEST(ListingOutputTest, NoSetupWhenPrtUnset) {
  MemoryHost h;
  Listing listing;
  TextStream out(h.out, StreamMode::kBlocks);
  print_contents(out, listing, h.env);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(h.out.bytes, "\r\n\r\n" + blanks(23) + "Table of Contents\r\n\r\n");
}

std::string listed(MemoryHost& h, const std::string& bytes, int64_t per_page,
                   int64_t first_page) {
  h.fs.add("f", bytes);
  Listing listing;
  listing.lines_per_page = per_page;
  listing.file_table.push_back({"f", 0, first_page, nullptr});
  TextStream out(h.out, StreamMode::kBlocks);
  Diagnostics diag(h.err);
  print_file_pages(out, listing, 0, h.fs, diag);
  EXPECT_TRUE(out.flush());
  return h.out.bytes;
}

std::string header(int64_t page) {
  return "\f" + blanks(49) + "f  Page - " +
         right_align(std::to_string(page), 3) + "\r\n\r\n";
}

TEST(ListingOutputTest, PagesOfAFile) {
  MemoryHost h;
  EXPECT_EQ(listed(h, "1\n2\n3\n", 2, 5),
            header(5) + "1\r\n2\r\n" + header(6) + "3\r\n");
}

TEST(ListingOutputTest, EmptyFileWritesNothing) {
  MemoryHost h;
  EXPECT_EQ(listed(h, "", 55, 1), "");
}

TEST(ListingOutputTest, PageBreakInsideALongLine) {
  MemoryHost h;
  std::string a(255, 'a');
  EXPECT_EQ(listed(h, a + "b\n", 1, 1), header(1) + a + header(2) + "b\r\n");
}

TEST(ListingOutputTest, UnitWithNulWrittenWhole) {
  MemoryHost h;
  std::string text("a\0b\n", 4);
  EXPECT_EQ(listed(h, text, 55, 1), header(1) + std::string("a\0b\r\n", 5));
}

TEST(ListingOutputTest, PercentAndLastLineWithoutLf) {
  MemoryHost h;
  EXPECT_EQ(listed(h, "100%d\n%s", 55, 1), header(1) + "100%d\r\n%s");
}

TEST(ListingOutputTest, VanishedFileIsReported) {
  MemoryHost h;
  Listing listing;
  listing.file_table.push_back({"gone", 2, 1, nullptr});
  TextStream out(h.out, StreamMode::kBlocks);
  Diagnostics diag(h.err);
  print_file_pages(out, listing, 0, h.fs, diag);
  EXPECT_EQ(h.err.bytes, "gone: No such file or directory\r\n");
  EXPECT_EQ(h.out.bytes, "");
}

}  // namespace
}  // namespace vellix
