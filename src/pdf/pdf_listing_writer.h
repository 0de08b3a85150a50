// The listing as a PDF: the contents first (as many sheets as they need),
// then a sheet for every listing page, with the page's header and exactly
// its lines, set small enough to fit; a bookmark for every file, and every
// contents line a link to its file's first page. Sheets are written as the
// pages are made; what must wait for the end (the contents, which link to
// pages not yet made, the font subset, the page tree) is written last, and
// the page tree lists the contents sheets first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/diagnostics.h"
#include "listing/listing_writer.h"
#include "pdf/font_set.h"
#include "pdf/page_layout.h"
#include "pdf/paper.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_output.h"
#include "pdf/sheet_painter.h"

namespace vellix {

/// What a PDF listing is made with besides its text.
struct PdfSettings {
  PaperSize paper;
  /// The document's date, as pdf_date_text gives it.
  std::string date;
  /// zlib's compression level for the streams.
  int compression_level = 1;
  /// Threads that compress streams beside the one that lays out pages.
  unsigned workers = 0;
};

/// Writes the listing pass's contents, headers and units as a PDF.
class PdfListingWriter final : public ListingWriter {
 public:
  /// Writes to `out`; names the characters that no font has on `diag`.
  PdfListingWriter(OutputSink& out, PdfFonts fonts, const PdfSettings& settings,
                   Diagnostics& diag);

  void contents(const ContentsFacts& contents) override;
  void begin_file(size_t index) override;
  void page_header(const PageFacts& page) override;
  void unit(std::string_view text) override {
    builder_.add_unit(text, &page_lines_);
    if (builder_.cells() > next_look_cells_ ||
        page_lines_.size() > next_look_lines_)
      write_full_sheets();
  }
  void end_file() override;
  bool finish(std::string* err) override;
  bool failed() const override { return doc_.failed(); }

 private:
  void report_missing_in_name(const std::string& name);
  void finish_page();
  void write_full_sheets();
  void record_first_sheet(uint32_t sheet);
  uint32_t write_sheet(const std::vector<Row>& rows, int tenths,
                       const std::vector<LinkArea>* links);
  void write_contents();
  void write_outline(uint32_t* first, uint32_t* last, int64_t* count);
  void write_page_tree();
  void write_info();
  uint32_t target_sheet(size_t row) const;

  PdfOutput output_;
  PdfDocument doc_;
  FontSet fonts_;
  PdfSettings settings_;
  Diagnostics& diag_;
  SheetGeometry geometry_;
  SheetPainter painter_;

  // The contents: the title, the rows' names and first pages, and the
  // first sheet each file printed on (0 for none).
  std::string title_;
  std::vector<std::pair<std::string, int64_t>> rows_;
  std::vector<uint32_t> first_sheet_;
  size_t current_ = 0;
  bool file_open_ = false;
  bool page_open_ = false;
  MissingChars missing_;

  LineBuilder builder_;
  PageLine first_header_;
  PageLine later_header_;
  PageLines page_lines_;
  // A page with more than this can never fit on one sheet: its full sheets
  // go out at the smallest size while it is read, so that a long page
  // holds no more than a sheet or two in memory.
  uint64_t most_cells_ = 0;
  size_t most_lines_ = 0;
  uint64_t next_look_cells_ = 0;
  size_t next_look_lines_ = 0;
  bool page_continued_ = false;  // some of the page's sheets are out
  std::string content_;
  uint32_t listing_sheets_ = 0;
  uint32_t contents_first_ = 0;
  uint32_t contents_sheets_ = 0;
};

}  // namespace vellix
