/*
 * Checks the byte form of the listing, from single formatted lines up to the writes that reach the
 * output. The first tests compare the text of contents lines, page headers and the printer set-up
 * string, where line ends are still a bare LF. The next ones send the same pieces through a
 * ByteListingWriter and a TextStream, which turns each LF into CR LF and must be flushed before
 * the result is compared. The last two print a whole file into a sink that records each write,
 * since the size of the writes depends on the kind of output.
 */
#include "listing/listing_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "listing/listing_pass.h"
#include "support/byte_listing_run.h"
#include "support/memory_host.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::LineEnds;
using testing::MemoryHost;
using testing::reference_file_pages;
using testing::source_text;

// Keeps the padding widths in the expected strings countable: 37 blanks and "a.c" make a field of
// 40.
std::string blanks(size_t n) { return std::string(n, ' '); }

// The name is set to the right in 40 columns and the page number in 3. Both widths are minimums: a
// name of 41 letters or a page number of 1000 is written whole and pushes the line wider.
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

// Here the name's field is 50 columns wide, 47 blanks and "a.c", and longer names are not cut. The
// header starts with a form feed and ends with an empty line.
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

// Each tilde becomes an escape byte, 0x1B. A quote at the start is dropped together with one at
// the end, if there is one; without a quote at the start, the others stay, as in abc".
TEST(ListingOutputTest, PrinterSetupText) {
  struct Case {
    std::string value;
    std::string text;
  };
  // The expected strings are split after \x1b because E is a hex digit and would otherwise be read
  // as part of the escape.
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

// The set-up string from PRT, with nothing added, then the title and a
// line for every row.
TEST(ListingOutputTest, ContentsOpenWithTheSetupStringAndTitle) {
  struct Case {
    std::optional<std::string> prt;
    std::vector<ContentsRow> rows;
    std::string out;
  };
  // 23 blanks and the 17 letters and spaces of the title end at column 40, the column where short
  // names end too.
  const std::string title =
      "\r\n\r\n" + blanks(23) + "Table of Contents\r\n\r\n";
  const std::string long_name(100, 'l');
  // In "new\nline.c" the LF counts as one of 10 characters, hence 30 blanks: the padding is
  // settled before the CR is added.
  const std::vector<Case> cases = {
      {"~E",
       {{"a.c", 1}, {"b.c", 4}},
       "\x1b"
       "E" +
           title + blanks(37) + "a.c .....   1\r\n" + blanks(37) +
           "b.c .....   4\r\n"},
      {std::nullopt, {}, title},
      // A name's own LF goes out as CR LF too; a long name's row is made
      // off the stack.
      {std::nullopt,
       {{"new\nline.c", 2}, {long_name, 3}},
       title + blanks(30) + "new\r\nline.c .....   2\r\n" +
           std::string(100, 'l') + " .....   3\r\n"},
  };
  for (const Case& c : cases) {
    MemoryHost h;
    // Without a value PRT stays unset, and the output then opens directly with the title.
    if (c.prt) h.env.vars["PRT"] = *c.prt;
    TextStream out(h.out, StreamMode::kBlocks);
    ByteListingWriter writer(out, printer_setup_from(h.env));
    writer.contents({kContentsTitle, c.rows});
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(h.out.bytes, c.out) << c.prt.value_or("(unset)");
  }
}

// A page header as the writer prints it, in CR LF form, whatever its name
// holds.
TEST(ListingOutputTest, PageHeadersInTextForm) {
  struct Case {
    std::string name;
    int64_t page;
    std::string out;
  };
  // The name with an LF is again measured before the CR goes in: 40 blanks and 10 characters fill
  // the 50 columns.
  const std::vector<Case> cases = {
      {"a.c", 2, "\f" + blanks(47) + "a.c  Page -   2\r\n\r\n"},
      {"new\nline.c", 30,
       "\f" + blanks(40) + "new\r\nline.c  Page -  30\r\n\r\n"},
      {std::string(100, 'l'), 4000,
       "\f" + std::string(100, 'l') + "  Page - 4000\r\n\r\n"},
  };
  for (const Case& c : cases) {
    MemoryHost h;
    TextStream out(h.out, StreamMode::kBlocks);
    ByteListingWriter writer(out, "");
    writer.page_header({c.name, c.page});
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(h.out.bytes, c.out) << c.name;
  }
}

// Keeps every write made to it.
class RecordingSink : public OutputSink {
 public:
  explicit RecordingSink(FileKind kind) : kind_(kind) {}
  // One entry for each call, so that tests can check where writes begin and end as well as their
  // bytes.
  std::vector<std::string> writes;
  // Copies the bytes, so an entry stays valid when the caller reuses its buffer. It always
  // succeeds and leaves the error text alone.
  bool write(const char* data, size_t n, std::string*) override {
    writes.emplace_back(data, n);
    return true;
  }
  // The kind given to the constructor is what the printing code learns about this output; it is
  // how the tests ask for whole prints or for blocks.
  FileFacts facts() const override { return {kind_, {}}; }

 private:
  FileKind kind_;
};

// Lists "f" into a recording sink and returns the writes in order. The row is made by hand,
// without a counting pass, and has no copy, so the text is read from the file itself, `chunk`
// limiting each read.
std::vector<std::string> writes_of_listing(MemoryHost& h, FileKind kind,
                                           const std::string& bytes,
                                           int64_t per_page, size_t chunk) {
  h.fs.add("f", bytes);
  h.fs.files["f"].chunk = chunk;
  Listing listing;
  listing.lines_per_page = per_page;
  const std::string f = "f";
  listing.file_table.push_back({&f, 0, 1, nullptr});
  RecordingSink sink(kind);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(testing::print_rows(h, listing, sink));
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
      // Comparing the lists, not the joined text, catches a print that was split or run together
      // with the next.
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
    // Makes sure at least two full blocks are checked below, as the last write is exempt from the
    // size check.
    ASSERT_GT(writes.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < writes.size(); ++i) {
      // The last write holds whatever was left at the flush and may be shorter than 512 bytes.
      if (i + 1 < writes.size()) {
        EXPECT_EQ(writes[i].size(), 512u) << i;
      }
      joined += writes[i];
    }
    // Block ends fall anywhere in the text, so only the joined writes can be compared with the
    // reference pages.
    EXPECT_EQ(joined, reference_file_pages("f", bytes, 55, 1));
  }
}

}  // namespace
}  // namespace vellix
