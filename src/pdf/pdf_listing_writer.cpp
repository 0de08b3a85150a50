#include "pdf/pdf_listing_writer.h"

#include "pdf/pdf_syntax.h"
#include "text/hex_digits.h"

namespace vellix {

namespace {

// A page up to this many sheets at the smallest size is held whole, so
// that its sheets can share one larger size.
constexpr uint64_t kHeldSheets = 8;

std::string code_point_text(char32_t code) {
  std::string digits;
  for (char32_t v = code; v != 0 || digits.size() < 4; v >>= 4)
    digits.insert(digits.begin(), kHexDigits[v & 0xF]);
  return "U+" + digits;
}

}  // namespace

PdfListingWriter::PdfListingWriter(OutputSink& out, PdfFonts fonts,
                                   const PdfSettings& settings,
                                   Diagnostics& diag)
    : output_(out),
      doc_(output_, kFixedObjects, settings.compression_level,
           settings.workers),
      fonts_(std::move(fonts)),
      settings_(settings),
      diag_(diag),
      geometry_{settings.form.page().width, settings.form.page().height,
                fonts_.main().cell_width() / 1000.0},
      painter_(fonts_, geometry_) {
  const auto rows = static_cast<uint64_t>(geometry_.rows_at(kSmallestSize));
  const auto columns =
      static_cast<uint64_t>(geometry_.columns_at(kSmallestSize));
  most_cells_ = kHeldSheets * rows * columns;
  most_lines_ = static_cast<size_t>(kHeldSheets * rows);
  builder_.set_tab_width(settings.tab_width);
}

void PdfListingWriter::contents(const ContentsFacts& contents) {
  title_ = contents.title;
  for (const ContentsRow& row : contents.rows) {
    rows_.push_back(
        TableRow{std::string(row.name), row.first_page, 0, 0, row.modified});
    report_missing_in_name(rows_.back().name);
  }
}

void PdfListingWriter::report_missing_in_name(const std::string& name) {
  // A name is drawn in every header of its file and in the contents; what
  // no font has in it is told once, before the files.
  MissingChars missing;
  const PageLine line = line_of_text(name);
  auto check = [&](char32_t code) {
    if (code < 0x80 || fonts_.has(code)) return;
    if (missing.count++ == 0) missing.first = code;
  };
  for (const Cell& c : line.cells) {
    if (!c.wide_tail) check(c.code);
  }
  for (const CellExtra& extra : line.extras) {
    if (extra.drawn) check(extra.code);
  }
  report_missing(name, "the name's ", missing);
}

void PdfListingWriter::report_missing(const std::string& name,
                                      const std::string& where,
                                      const MissingChars& missing) {
  if (missing.count == 0) return;
  say_fallback_refusal();
  std::string reason = where + code_point_text(missing.first) +
                       " is not in any font (drawn as a box";
  if (missing.count > 1)
    reason += "; " + std::to_string(missing.count) + " such characters in all";
  diag_.file_error(name, reason + ")");
}

void PdfListingWriter::say_fallback_refusal() {
  // The boxes that follow would otherwise seem to say that no installed
  // font has the character, when the system's fonts were never asked.
  const std::string& refusal = fonts_.fallback_refusal();
  if (refusal.empty() || refusal_said_) return;
  refusal_said_ = true;
  diag_.program_error(refusal +
                      "; no system font was asked for characters the "
                      "fonts given lack");
}

void PdfListingWriter::begin_file(size_t index) {
  current_ = index;
  file_date_ = index < rows_.size()
                   ? header_date_text(rows_[index].modified, settings_.clock)
                   : std::string();
  file_open_ = true;
  page_open_ = false;
  missing_ = MissingChars();
  builder_.start_file();
}

void PdfListingWriter::page_header(const PageFacts& page) {
  if (page_open_) builder_.hold_open_cluster(&page_lines_);
  finish_page();
  // A file's pages share its name and date: the name is decoded once, on
  // the first.
  if (page.name != heading_name_ || heading_date_ != file_date_) {
    heading_ = PageHeading(page.name, page.number, file_date_);
    heading_name_ = page.name;
    heading_date_ = file_date_;
  } else {
    heading_.renumber(page.number);
  }
  page_ = page.number;
  sheet_of_page_ = 0;
  page_lines_.clear();
  builder_.start_page();
  page_open_ = true;
  page_continued_ = false;
  next_look_cells_ = most_cells_;
  next_look_lines_ = most_lines_;
}

std::vector<Sheet> PdfListingWriter::lay_out_page(int tenths, int gutter) {
  const auto columns = static_cast<size_t>(geometry_.columns_at(tenths));
  // Once some of the page is out, what is left opens on a later sheet.
  first_header_ = heading_.on_sheet(page_continued_).rows(columns);
  later_header_ = heading_.on_sheet(true).rows(columns);
  const auto margin = static_cast<size_t>(gutter);
  const size_t text_columns = columns > margin ? columns - margin : 1;
  return lay_out_sheets(page_lines_.view(), text_columns,
                        geometry_.rows_at(tenths), first_header_,
                        later_header_);
}

void PdfListingWriter::finish_page() {
  if (!page_open_) return;
  page_open_ = false;
  const int gutter =
      settings_.line_numbers ? gutter_for(page_lines_.view()) : 0;
  // The rest of a page whose first sheets are out keeps their size.
  const int tenths =
      page_continued_
          ? kSmallestSize
          : fit_page(geometry_, heading_, page_lines_.view(), gutter).tenths;
  for (const Sheet& rows : lay_out_page(tenths, gutter))
    write_listing_sheet(rows, tenths, gutter);
}

void PdfListingWriter::write_full_sheets() {
  const int gutter =
      settings_.line_numbers ? gutter_for(page_lines_.view()) : 0;
  const std::vector<Sheet> sheets = lay_out_page(kSmallestSize, gutter);
  if (sheets.size() < 2) return;
  for (size_t i = 0; i + 1 < sheets.size(); ++i)
    write_listing_sheet(sheets[i], kSmallestSize, gutter);
  // The last sheet is not full: its text waits for the rest of the page.
  // Its first row of text begins a line, or the rest of a wrapped one.
  for (const SheetRow& row : sheets.back()) {
    if (row.kind != RowKind::kText) continue;
    page_lines_.drop_front(row.line_index, row.cell_index);
    break;
  }
  page_continued_ = true;
  // The next look comes when another few sheets' worth has been read.
  next_look_cells_ = builder_.cells() + most_cells_ / 2;
  next_look_lines_ = page_lines_.size() + most_lines_ / 2;
}

void PdfListingWriter::end_file() {
  builder_.end_file(&page_lines_);
  finish_page();
  file_open_ = false;
  if (missing_.count == 0 || current_ >= rows_.size()) return;
  report_missing(rows_[current_].name,
                 "line " + std::to_string(missing_.line) + ": ", missing_);
}

void PdfListingWriter::write_listing_sheet(const Sheet& rows, int tenths,
                                           int gutter) {
  const bool first_of_file =
      file_open_ && current_ < rows_.size() && rows_[current_].first_sheet == 0;
  // For a print on both sides, a file that would begin on a back begins
  // on the next front instead.
  if (first_of_file) {
    for (uint32_t n = settings_.form.blanks_before_file(listing_slots_); n > 0;
         --n)
      write_blank(SheetKind::kListing);
  }
  const uint32_t slot = listing_slots_;
  const Destination at = write_sheet(rows, tenths, gutter, SheetKind::kListing);
  ++sheet_of_page_;
  if (first_of_file) {
    rows_[current_].first_sheet = at.sheet;
    rows_[current_].first_left = at.left;
  }
  last_listing_ = at;
  add_label(&labels_, slot, page_, sheet_of_page_);
}

Destination PdfListingWriter::write_sheet(const Sheet& rows, int tenths,
                                          int gutter, SheetKind kind) {
  const bool contents = kind == SheetKind::kContents;
  std::vector<LinkArea> areas;
  painter_.paint(rows, tenths, gutter, &content_, contents ? &areas : nullptr,
                 &missing_);
  const Destination at = open_slot();
  for (const LinkArea& area : areas) append_link(area, at.left);
  if (settings_.form.slots() == 1) {
    open_content_ = std::move(content_);
  } else {
    // The page is drawn in its half: moved right by the half's left edge.
    open_content_.append("q 1 0 0 1 ");
    append_reals(&open_content_, {at.left, 0});
    open_content_.append(" cm\n").append(content_).append("Q\n");
  }
  open_drawn_ = true;
  end_slot(kind);
  return at;
}

Destination PdfListingWriter::open_slot() {
  if (open_filled_ == 0) {
    // Nothing else is numbered while a sheet is open, so the sheet takes
    // the next numbers when it is written.
    open_number_ = doc_.next_number();
    open_content_ = settings_.form.divider();
    open_links_.clear();
    open_drawn_ = false;
  }
  return Destination{open_number_, settings_.form.slot_left(open_filled_)};
}

void PdfListingWriter::end_slot(SheetKind kind) {
  ++open_filled_;
  ++(kind == SheetKind::kContents ? contents_slots_ : listing_slots_);
  if (open_filled_ == settings_.form.slots()) close_sheet(kind);
}

void PdfListingWriter::write_blank(SheetKind kind) {
  // A blank has no header, nothing drawn and its label alone.
  open_slot();
  if (kind == SheetKind::kListing) add_blank_label(&labels_, listing_slots_);
  end_slot(kind);
}

void PdfListingWriter::append_link(const LinkArea& area, double left) {
  const Destination& target = link_targets_[static_cast<size_t>(area.row)];
  if (target.sheet == 0) return;
  open_links_.append("<</Type/Annot/Subtype/Link/Border[0 0 0]/Rect[");
  append_reals(&open_links_,
               {area.x0 + left, area.y0, area.x1 + left, area.y1});
  open_links_.append("]/Dest");
  append_destination(&open_links_, target, geometry_.height);
  open_links_.append(">>");
}

void PdfListingWriter::close_sheet(SheetKind kind) {
  if (open_filled_ == 0) return;
  std::string dict = "<</Type/Page/Parent ";
  append_ref(&dict, kPages);
  dict.append("/Contents ");
  append_ref(&dict, open_number_ + 1);
  if (!open_links_.empty())
    dict.append("/Annots[").append(open_links_).append("]");
  dict.append(">>\n");
  doc_.object(open_number_, std::move(dict));
  doc_.stream_object(open_number_ + 1, "", std::move(open_content_));
  open_content_.clear();
  open_filled_ = 0;
  if (kind == SheetKind::kListing) {
    ++listing_sheets_;
  } else {
    ++contents_sheets_;
    if (!open_drawn_) ++contents_blanks_;
  }
}

void PdfListingWriter::write_contents() {
  const int tenths = contents_size(geometry_);
  const auto columns = static_cast<size_t>(geometry_.columns_at(tenths));
  contents_first_ = doc_.next_number();
  lay_out_contents(title_, rows_, columns, geometry_.rows_at(tenths),
                   [&](const Sheet& sheet) {
                     write_sheet(sheet, tenths, 0, SheetKind::kContents);
                   });
  // The contents fill their last sheet, and for a print on both sides end
  // on a back, so that the listing begins on a front.
  for (uint32_t n = settings_.form.blanks_to_end(contents_slots_); n > 0; --n)
    write_blank(SheetKind::kContents);
  close_sheet(SheetKind::kContents);
}

bool PdfListingWriter::finish(std::string* err) {
  finish_page();
  close_sheet(SheetKind::kListing);
  if (!doc_.failed()) {
    link_targets_ = link_targets(rows_, last_listing_);
    write_contents();
    DocumentFacts facts;
    facts.rows = rows_;
    facts.labels = labels_;
    facts.contents = SheetRun{contents_first_, contents_sheets_};
    facts.contents_blanks = contents_blanks_;
    facts.listing = SheetRun{kFixedObjects + 1, listing_sheets_};
    facts.slots = settings_.form.slots();
    facts.listing_slots = listing_slots_;
    facts.width = settings_.form.sheet().width;
    facts.height = settings_.form.sheet().height;
    facts.date = settings_.date;
    write_document_structure(doc_, fonts_, facts);
    fonts_.write(doc_, kFont);
  }
  return doc_.finish(kCatalog, kInfo, err);
}

}  // namespace vellix
