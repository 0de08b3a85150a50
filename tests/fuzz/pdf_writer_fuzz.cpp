// The PDF listing as a whole on in-memory files: whatever the bytes and
// names, the PDF holds together (the table finds every object, every stream
// has its length and inflates, every string splits into glyph codes that
// the font's encoding maps) and nothing but a missing character is
// reported. The first input byte chooses the page length (1 to 128), the
// second the paper, line numbers, the sheets' form (turned, two pages a
// sheet, blanks for both sides) and the number of files; the next eight
// name the second file; the rest is split among the files.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "fuzz/fuzz_check.h"
#include "host/host.h"
#include "listing/listing_pass.h"
#include "listing/paging.h"
#include "pdf/paper.h"
#include "pdf/pdf_listing_writer.h"
#include "support/memory_host.h"
#include "support/pdf_sheet_text.h"
#include "support/pdf_structure.h"
#include "support/whole_file.h"

namespace vellix::fuzz {
namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

const TrueTypeFont* font() {
  static const std::optional<TrueTypeFont> loaded = [] {
    std::string err;
    std::string bytes = testing::read_whole_file(kFont);
    if (bytes.empty()) {
      std::optional<std::string> path;
      if (ProcessHost().host().system.font_file(&path, &err) && path)
        bytes = testing::read_whole_file(*path);
    }
    if (bytes.empty()) return std::optional<TrueTypeFont>();
    return TrueTypeFont::parse(std::move(bytes), &err);
  }();
  return loaded ? &*loaded : nullptr;
}

// Every FlateDecode stream of `pdf` inflates.
bool streams_inflate(const std::string& pdf) {
  for (size_t at = 0;
       (at = pdf.find("/Filter/FlateDecode/Length ", at)) != std::string::npos;
       ++at) {
    const size_t length = std::strtoull(pdf.c_str() + at + 27, nullptr, 10);
    const size_t data = pdf.find(">>\nstream\n", at) + 10;
    std::string out(1 << 20, '\0');
    uLongf out_size = out.size();
    const int result =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                   reinterpret_cast<const Bytef*>(pdf.data() + data), length);
    if (result != Z_OK && result != Z_BUF_ERROR) return false;
  }
  return true;
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  const TrueTypeFont* loaded = font();
  if (loaded == nullptr || size < 10) return;
  const int64_t lines_per_page = 1 + data[0] % 128;
  const size_t file_count = 1 + data[1] % 3;
  const bool letter = (data[1] & 0x80) != 0;
  const std::vector<std::string> names = {
      "a.c", "n" + std::string(reinterpret_cast<const char*>(data) + 2, 8),
      std::string(60, 'L') + "\xc3\xa9(\\)"};
  const std::string rest(reinterpret_cast<const char*>(data) + 10, size - 10);

  testing::MemoryHost run;
  Listing listing;
  listing.lines_per_page = lines_per_page;
  Diagnostics diag(run.err);
  for (size_t i = 0; i < file_count; ++i) {
    run.fs.add(names[i], rest.substr(i * rest.size() / file_count,
                                     (i + 1) * rest.size() / file_count -
                                         i * rest.size() / file_count));
    count_file_pages(listing, names[i], run.fs, diag);
  }
  check(listing.file_table.size() == file_count, "a file was not counted");
  assign_first_pages(listing);

  PdfSettings settings;
  settings.form =
      SheetForm(*paper_named(letter ? "letter" : "a4"), (data[1] & 0x20) != 0,
                (data[1] & 0x10) != 0, (data[1] & 0x08) != 0);
  settings.date = "D:20000101000000Z";
  settings.line_numbers = (data[1] & 0x40) != 0;
  // The system's engines order and shape the rows that need it, as in a
  // real run.
  PdfListingWriter writer(run.out,
                          PdfFonts{*loaded, FontFallback(),
                                   ProcessDefaults(run.env).text_shaping()},
                          settings, diag);
  print_listing(writer, listing, run.fs, diag);
  std::string err;
  check(writer.finish(&err), "the PDF was not written");
  std::string why;
  check(testing::check_pdf_structure(run.out.bytes, &why), why.c_str());
  check(streams_inflate(run.out.bytes), "a stream does not inflate");
  check(testing::unmapped_codes(run.out.bytes).empty(),
        "a string shows a code that the font's encoding does not map");
  // Each message is a file's name (its LFs written as CR LF), then what
  // it lacks, ending ")" and a line end; the name may hold those too.
  const std::string& err_text = run.err.bytes;
  for (size_t at = 0, end; at < err_text.size(); at = end + 3) {
    size_t named = 0;
    for (const std::string& name : names) {
      std::string shown;
      for (char c : name)
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
      if (err_text.compare(at, shown.size(), shown) == 0) {
        named = std::max(named, shown.size());
      }
    }
    end = err_text.find(")\r\n", at + named);
    check(end != std::string::npos &&
              err_text.substr(at, end - at)
                      .find(" is not in any font (drawn as a box") !=
                  std::string::npos,
          "an unexpected diagnostic");
  }
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
