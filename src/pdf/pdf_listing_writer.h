// The listing as a PDF, page by page: the contents first (as many sheets
// as they need), then a sheet for every listing page, with the page's
// header and exactly its lines, set small enough to fit (a page too long
// for one sheet spread over as few as hold it). Sheets are written as the
// pages are made; what must wait for the end (the contents, which link to
// pages not yet made, the bookmarks, the page labels, the page tree, the
// font subset) is written last, from the facts gathered on the way
// (document_structure.h), and the page tree lists the contents sheets
// first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/diagnostics.h"
#include "listing/listing_writer.h"
#include "pdf/document_structure.h"
#include "pdf/font_set.h"
#include "pdf/paper.h"
#include "pdf/pdf_date.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_output.h"
#include "pdf/sheet_form.h"
#include "pdf/sheet_layout.h"
#include "pdf/sheet_painter.h"

namespace vellix {

/// What a PDF listing is made with besides its text.
struct PdfSettings {
  /// The paper, and how the pages sit on its sheets.
  SheetForm form;
  /// The document's date, as pdf_date_text gives it.
  std::string date;
  /// How the headers show each file's date.
  HeaderClock clock;
  /// Columns from one tab stop to the next.
  int tab_width = 8;
  /// zlib's compression level for the streams: its fastest. Measured on
  /// 62 MB of C headers, level 6 makes the PDF 12% smaller (34 MB against
  /// 39 MB) but takes half as long again, and compression is most of the
  /// work.
  int compression_level = 1;
  /// Threads that compress streams beside the one that lays out pages.
  unsigned workers = 0;
  /// Each line's number in a gutter left of its text.
  bool line_numbers = false;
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
  enum class SheetKind { kContents, kListing };

  void report_missing_in_name(const std::string& name);
  // Says what no font has of `missing`, found `where` ("line 7: ") in the
  // file `name`.
  void report_missing(const std::string& name, const std::string& where,
                      const MissingChars& missing);
  void say_fallback_refusal();
  void finish_page();
  void write_full_sheets();
  std::vector<Sheet> lay_out_page(int tenths, int gutter);
  void write_listing_sheet(const Sheet& rows, int tenths, int gutter);
  Destination write_sheet(const Sheet& rows, int tenths, int gutter,
                          SheetKind kind);
  Destination open_slot();
  void end_slot(SheetKind kind);
  void write_blank(SheetKind kind);
  void close_sheet(SheetKind kind);
  void append_link(const LinkArea& area, double left);
  void write_contents();

  PdfOutput output_;
  PdfDocument doc_;
  FontSet fonts_;
  PdfSettings settings_;
  Diagnostics& diag_;
  // The area a page is laid out on: the sheet, or half of it.
  SheetGeometry geometry_;
  SheetPainter painter_;

  std::string title_;
  std::vector<TableRow> rows_;
  // Where each row's contents line leads, once the listing is out.
  std::vector<Destination> link_targets_;
  size_t current_ = 0;
  bool file_open_ = false;
  bool page_open_ = false;
  MissingChars missing_;
  bool refusal_said_ = false;

  LineBuilder builder_;
  PageHeading heading_;
  std::string heading_name_;  // the name heading_ shows
  std::string heading_date_;  // and the date
  std::string file_date_;     // the current file's, as its headers show it
  int64_t page_ = 0;
  int64_t sheet_of_page_ = 0;  // sheets of the page written so far
  std::vector<PageLine> first_header_;
  std::vector<PageLine> later_header_;
  PageLines page_lines_;
  // A page with more than this is not held whole: its full sheets go out
  // at the smallest size while it is read, so that however long a page
  // is, no more than a few sheets of it are in memory.
  uint64_t most_cells_ = 0;
  size_t most_lines_ = 0;
  uint64_t next_look_cells_ = 0;
  size_t next_look_lines_ = 0;
  bool page_continued_ = false;  // some of the page's sheets are out
  std::string content_;
  // The sheet being filled, a page (or a blank) a slot: its page object,
  // its slots filled, its content and its links so far.
  uint32_t open_number_ = 0;
  uint32_t open_filled_ = 0;
  std::string open_content_;
  std::string open_links_;
  bool open_drawn_ = false;  // a page, not only blanks, is on it
  uint32_t listing_slots_ = 0;
  uint32_t contents_slots_ = 0;
  uint32_t contents_blanks_ = 0;  // blank sheets that end the contents
  uint32_t listing_sheets_ = 0;
  Destination last_listing_;
  std::vector<LabelRange> labels_;
  uint32_t contents_first_ = 0;
  uint32_t contents_sheets_ = 0;
};

}  // namespace vellix
