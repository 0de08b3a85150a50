#include "listing/listing_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing_pass.h"
#include "listing/paging.h"
#include "support/memory_host.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::LineEnds;
using testing::MemoryHost;
using testing::reference_file_pages;
using testing::source_text;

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
  ByteListingWriter writer(out, printer_setup_from(h.env));
  writer.contents({kContentsTitle, contents_rows(listing)});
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
  ByteListingWriter writer(out, printer_setup_from(h.env));
  writer.contents({kContentsTitle, contents_rows(listing)});
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(h.out.bytes, "\r\n\r\n" + blanks(23) + "Table of Contents\r\n\r\n");
}

std::string listed(MemoryHost& h, const std::string& bytes, int64_t per_page,
                   int64_t first_page, size_t chunk = 0) {
  h.fs.add("f", bytes);
  h.fs.files["f"].chunk = chunk;
  Listing listing;
  listing.lines_per_page = per_page;
  listing.file_table.push_back({"f", 0, first_page, nullptr});
  TextStream out(h.out, StreamMode::kBlocks);
  ByteListingWriter writer(out, "");
  Diagnostics diag(h.err);
  print_file_pages(writer, listing, 0, h.fs, diag);
  EXPECT_TRUE(out.flush());
  return h.out.bytes;
}

std::string header(int64_t page) {
  return testing::reference_page_header("f", page);
}

// Ordinary source lines of 0 to 254 bytes, with some longer ones, CR LF
// and LF, read in reads of many sizes: pages break where the plain rules
// say, never at a false 255-byte boundary inside a short line.
TEST(ListingOutputTest, SourceLinesPagedAsTheRulesSay) {
  for (LineEnds ends : {LineEnds::kLf, LineEnds::kCrLf, LineEnds::kMixed}) {
    const std::string bytes = source_text(5, 600, ends);
    for (size_t chunk : {0, 1, 13, 255, 256, 4096}) {
      for (int64_t per_page : {1, 7, 55}) {
        MemoryHost h;
        EXPECT_EQ(listed(h, bytes, per_page, 3, chunk),
                  reference_file_pages("f", bytes, per_page, 3))
            << "ends " << static_cast<int>(ends) << " chunk " << chunk << " at "
            << per_page;
      }
    }
  }
}

// Long lines that straddle reads of several sizes: each cut after exactly
// 255 bytes, and a page may break between the pieces.
TEST(ListingOutputTest, LongLinesAcrossReadsCutAt255) {
  std::string bytes;
  for (size_t length : {255, 256, 254, 510, 511, 600, 17, 765}) {
    for (size_t i = 0; i < length; ++i) bytes += char('a' + i % 26);
    bytes += length % 2 ? "\n" : "\r\n";
  }
  for (size_t chunk : {0, 1, 64, 100, 250, 256, 1000}) {
    for (int64_t per_page : {1, 2, 3}) {
      MemoryHost h;
      EXPECT_EQ(listed(h, bytes, per_page, 1, chunk),
                reference_file_pages("f", bytes, per_page, 1))
          << "chunk " << chunk << " at " << per_page;
    }
  }
}

// Keeps every write made to it.
class RecordingSink : public OutputSink {
 public:
  explicit RecordingSink(FileKind kind) : kind_(kind) {}
  std::vector<std::string> writes;
  bool write(const char* data, size_t n, std::string*) override {
    writes.emplace_back(data, n);
    return true;
  }
  FileFacts facts() const override { return {kind_, {}}; }

 private:
  FileKind kind_;
};

std::vector<std::string> writes_of_listing(MemoryHost& h, FileKind kind,
                                           const std::string& bytes,
                                           int64_t per_page, size_t chunk) {
  h.fs.add("f", bytes);
  h.fs.files["f"].chunk = chunk;
  Listing listing;
  listing.lines_per_page = per_page;
  listing.file_table.push_back({"f", 0, 1, nullptr});
  RecordingSink sink(kind);
  TextStream out(sink, TextStream::mode_for(sink));
  ByteListingWriter writer(out, "");
  Diagnostics diag(h.err);
  print_file_pages(writer, listing, 0, h.fs, diag);
  EXPECT_TRUE(out.flush());
  return sink.writes;
}

// On a terminal or printer port each print is one write: a header, or a
// unit, whole even where the unit straddles two reads from the file.
TEST(ListingOutputTest, EachPrintIsOneWriteOnACharacterDevice) {
  const std::string bytes = source_text(9, 120, LineEnds::kMixed);
  const std::vector<std::string> prints =
      testing::reference_page_prints("f", bytes, 4, 1);
  for (FileKind kind : {FileKind::kTerminal, FileKind::kCharDevice}) {
    for (size_t chunk : {0, 1, 7, 100, 256}) {
      MemoryHost h;
      EXPECT_EQ(writes_of_listing(h, kind, bytes, 4, chunk), prints)
          << "chunk " << chunk;
    }
  }
}

// To a file or a pipe the listing goes out in blocks of 512 bytes, and the
// rest when the stream is flushed.
TEST(ListingOutputTest, BlocksOf512ToAFileOrPipe) {
  const std::string bytes = source_text(4, 300, LineEnds::kCrLf);
  for (FileKind kind : {FileKind::kRegular, FileKind::kPipe}) {
    MemoryHost h;
    std::vector<std::string> writes =
        writes_of_listing(h, kind, bytes, 55, 100);
    ASSERT_GT(writes.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < writes.size(); ++i) {
      if (i + 1 < writes.size()) {
        EXPECT_EQ(writes[i].size(), 512u) << i;
      }
      joined += writes[i];
    }
    EXPECT_EQ(joined, reference_file_pages("f", bytes, 55, 1));
  }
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
  ByteListingWriter writer(out, "");
  Diagnostics diag(h.err);
  print_file_pages(writer, listing, 0, h.fs, diag);
  EXPECT_EQ(h.err.bytes, "gone: No such file or directory\r\n");
  EXPECT_EQ(h.out.bytes, "");
}

// A name counted as one kind of file and of another when it is listed is
// reported and not read; opening it never waits (a FIFO would wait for a
// writer).
TEST(ListingOutputTest, FileOfAnotherKindNowIsReportedAndNotRead) {
  struct Case {
    FileKind counted;
    FileKind now;
    const char* what;
  };
  const Case cases[] = {
      {FileKind::kRegular, FileKind::kPipe, "a pipe or FIFO"},
      {FileKind::kRegular, FileKind::kSocket, "a socket"},
      {FileKind::kRegular, FileKind::kTerminal, "a terminal"},
      {FileKind::kRegular, FileKind::kCharDevice, "a device"},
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
    count_file_pages(listing, "a", h.fs, diag);
    assign_first_pages(listing);
    h.fs.files["a"].kind = c.now;
    TextStream out(h.out, StreamMode::kBlocks);
    ByteListingWriter writer(out, "");
    print_file_pages(writer, listing, 0, h.fs, diag);
    ASSERT_TRUE(out.flush());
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
TEST(ListingOutputTest, ReadErrorWhileListingIsReportedWithItsReason) {
  MemoryHost h;
  const std::string bytes = source_text(2, 100);
  h.fs.add("f", bytes);
  Diagnostics diag(h.err);
  Listing listing;
  listing.lines_per_page = 10;
  count_file_pages(listing, "f", h.fs, diag);
  assign_first_pages(listing);
  ASSERT_EQ(h.err.bytes, "");
  h.fs.files["f"].fail_after = 1000;
  TextStream out(h.out, StreamMode::kBlocks);
  ByteListingWriter writer(out, "");
  print_file_pages(writer, listing, 0, h.fs, diag);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(h.err.bytes, "f: Input/output error\r\n");
  EXPECT_EQ(h.out.bytes,
            reference_file_pages("f", bytes.substr(0, 1000), 10, 1));
}

// A read error that the counting pass reported is not reported again when
// the listing pass meets it too.
TEST(ListingOutputTest, ReadErrorMetInBothPassesIsReportedOnce) {
  MemoryHost h;
  h.fs.add("f", "one\ntwo\nthree\n");
  h.fs.files["f"].fail_after = 6;
  Diagnostics diag(h.err);
  Listing listing;
  count_file_pages(listing, "f", h.fs, diag);
  assign_first_pages(listing);
  TextStream out(h.out, StreamMode::kBlocks);
  ByteListingWriter writer(out, "");
  print_file_pages(writer, listing, 0, h.fs, diag);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(h.err.bytes, "f: Input/output error\r\n");
  EXPECT_EQ(h.out.bytes, header(1) + "one\r\ntw");
}

// A pipe is read once; its pages come from the copy the counting pass kept,
// which the listing pass then lets go.
TEST(ListingOutputTest, OnceOnlyInputListedFromItsCopy) {
  MemoryHost h;
  const std::string bytes = source_text(6, 80, LineEnds::kMixed);
  h.fs.add("pipe", bytes);
  h.fs.files["pipe"].kind = FileKind::kPipe;
  h.fs.files["pipe"].chunk = 50;
  Diagnostics diag(h.err);
  Listing listing;
  listing.lines_per_page = 20;
  count_file_pages(listing, "pipe", h.fs, diag);
  assign_first_pages(listing);
  TextStream out(h.out, StreamMode::kBlocks);
  ByteListingWriter writer(out, "");
  print_file_pages(writer, listing, 0, h.fs, diag);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(h.out.bytes, reference_file_pages("pipe", bytes, 20, 1));
  EXPECT_EQ(h.fs.opens, 1);
  EXPECT_TRUE(listing.file_table[0].copy == nullptr);
  EXPECT_EQ(h.err.bytes, "");
}

}  // namespace
}  // namespace vellix
