#include "listing/paging.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "listing/listing_output.h"
#include "listing/text_reader.h"
#include "listing/text_stream.h"
#include "support/memory_host.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::LineEnds;
using testing::MemoryHost;
using testing::reference_file_pages;
using testing::source_text;

// The pages of a file "f" holding `bytes`, numbered from `first_page`, as
// the byte listing writes them; reads return at most `chunk` bytes.
std::string listed(MemoryHost& h, const std::string& bytes, int64_t per_page,
                   int64_t first_page, size_t chunk = 0) {
  h.fs.add("f", bytes);
  h.fs.files["f"].chunk = chunk;
  std::string err;
  std::unique_ptr<InputFile> in = h.fs.open("f", OpenMode::kNoWait, &err);
  EXPECT_TRUE(in) << err;
  if (!in) return "";
  TextReader reader(*in);
  FileEntry entry;
  const std::string name = "f";
  entry.argument = &name;
  entry.first_page = first_page;
  TextStream out(h.out, StreamMode::kBlocks);
  ByteListingWriter writer(out, "");
  write_pages(reader, entry, per_page, writer);
  EXPECT_TRUE(out.flush());
  return h.out.bytes;
}

std::string header(int64_t page) {
  return testing::reference_page_header("f", page);
}

// Ordinary source lines of 0 to 254 bytes, with some longer ones, CR LF
// and LF, read in reads of many sizes: pages break where the plain rules
// say, never at a false 255-byte boundary inside a short line.
TEST(PagingTest, SourceLinesPagedAsTheRulesSay) {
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
TEST(PagingTest, LongLinesAcrossReadsCutAt255) {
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

// Small files whose pages are easily written out: the page breaks, a
// header for every page and none for an empty file, every unit as it is.
TEST(PagingTest, PagesOfSmallFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    int64_t per_page;
    int64_t first_page;
    std::string pages;
  };
  const std::string a(255, 'a');
  const std::vector<Case> cases = {
      {"pages of a file", "1\n2\n3\n", 2, 5,
       header(5) + "1\r\n2\r\n" + header(6) + "3\r\n"},
      {"an empty file writes nothing", "", 55, 1, ""},
      {"a page break inside a long line", a + "b\n", 1, 1,
       header(1) + a + header(2) + "b\r\n"},
      {"a unit with a NUL written whole", std::string("a\0b\n", 4), 55, 1,
       header(1) + std::string("a\0b\r\n", 5)},
      {"a percent sign, and a last line without LF", "100%d\n%s", 55, 1,
       header(1) + "100%d\r\n%s"},
  };
  for (const Case& c : cases) {
    MemoryHost h;
    EXPECT_EQ(listed(h, c.bytes, c.per_page, c.first_page), c.pages) << c.what;
  }
}

}  // namespace
}  // namespace vellix
