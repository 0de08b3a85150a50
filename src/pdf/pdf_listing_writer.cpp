#include "pdf/pdf_listing_writer.h"

#include "font/cell_width.h"
#include "pdf/pdf_syntax.h"
#include "version.h"

namespace vellix {

namespace {

// The fixed objects, written at the end; the sheets and bookmarks follow
// them in the order of their numbers.
constexpr uint32_t kCatalog = 1;
constexpr uint32_t kPages = 2;
constexpr uint32_t kInfo = 3;
constexpr FontObjects kFont{4, 5, 6, 7, 8};
constexpr uint32_t kOutlines = 9;
constexpr uint32_t kFixedObjects = 9;

constexpr const char* kCreator = "Vellix " VELLIX_VERSION;

// A sheet is two objects, the page and its content stream.
constexpr uint32_t kObjectsPerSheet = 2;

// `text` right-aligned in `width` columns, as a printer's listing sets the
// names and numbers of its headers and contents.
// `text` after as many blanks as make it `width` cells wide: a name in
// Chinese takes two cells a character, an accented letter one.
std::string right_aligned(std::string_view text, size_t width) {
  std::string out;
  const size_t cells = text_cells(text);
  if (cells < width) out.assign(width - cells, ' ');
  out.append(text);
  return out;
}

std::string page_number_text(int64_t number) {
  return right_aligned(std::to_string(number), 3);
}

// A sheet's header: the name in 50 columns and the page number.
std::string header_text(const PageFacts& page) {
  return right_aligned(page.name, 50) + "  Page - " +
         page_number_text(page.number);
}

// A contents line: the name in 40 columns, dots and the first page.
std::string contents_text(std::string_view name, int64_t first_page) {
  return right_aligned(name, 40) + " ..... " + page_number_text(first_page);
}

void append_destination(std::string* out, uint32_t sheet, double height) {
  out->append("[");
  append_ref(out, sheet);
  out->append("/XYZ 0 ");
  append_real(out, height);
  out->append(" null]");
}

std::string code_point_text(char32_t code) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = code; v != 0 || digits.size() < 4; v >>= 4)
    digits.insert(digits.begin(), kHex[v & 0xF]);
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
      geometry_{settings.paper.width, settings.paper.height,
                fonts_.main().cell_width() / 1000.0},
      painter_(fonts_, geometry_) {
  const auto rows = static_cast<uint64_t>(geometry_.rows_at(kSmallestSize));
  const auto columns =
      static_cast<uint64_t>(geometry_.columns_at(kSmallestSize));
  most_cells_ = 2 * rows * columns;
  most_lines_ = static_cast<size_t>(2 * rows);
}

void PdfListingWriter::contents(const ContentsFacts& contents) {
  title_ = contents.title;
  for (const ContentsRow& row : contents.rows) {
    rows_.emplace_back(row.name, row.first_page);
    report_missing_in_name(rows_.back().first);
  }
  first_sheet_.assign(rows_.size(), 0);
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
  if (missing.count == 0) return;
  std::string reason = "the name's " + code_point_text(missing.first) +
                       " is not in any font (drawn as a box";
  if (missing.count > 1)
    reason += "; " + std::to_string(missing.count) + " such characters in all";
  diag_.file_error(name, reason + ")");
}

void PdfListingWriter::begin_file(size_t index) {
  current_ = index;
  file_open_ = true;
  page_open_ = false;
  missing_ = MissingChars();
  builder_.start_file();
}

void PdfListingWriter::page_header(const PageFacts& page) {
  finish_page();
  std::string text = header_text(page);
  first_header_ = line_of_text(text);
  later_header_ = line_of_text(text + " (continued)");
  page_lines_.clear();
  builder_.start_page();
  page_open_ = true;
  page_continued_ = false;
  next_look_cells_ = most_cells_;
  next_look_lines_ = most_lines_;
}

void PdfListingWriter::record_first_sheet(uint32_t sheet) {
  if (file_open_ && current_ < first_sheet_.size() &&
      first_sheet_[current_] == 0)
    first_sheet_[current_] = sheet;
}

void PdfListingWriter::finish_page() {
  if (!page_open_) return;
  page_open_ = false;
  const int tenths =
      page_continued_
          ? kSmallestSize
          : fit_size(geometry_, first_header_.cells.size(), page_lines_.view());
  const auto sheets =
      lay_out_sheets(page_lines_.view(), geometry_.columns_at(tenths),
                     geometry_.rows_at(tenths), &first_header_, &later_header_);
  for (const std::vector<Row>& rows : sheets)
    record_first_sheet(write_sheet(rows, tenths, nullptr));
}

void PdfListingWriter::write_full_sheets() {
  const auto lines = page_lines_.view();
  const auto sheets = lay_out_sheets(lines, geometry_.columns_at(kSmallestSize),
                                     geometry_.rows_at(kSmallestSize),
                                     &first_header_, &later_header_);
  if (sheets.size() < 2) return;
  for (size_t i = 0; i + 1 < sheets.size(); ++i)
    record_first_sheet(write_sheet(sheets[i], kSmallestSize, nullptr));
  // The last sheet is not full: its text waits for the rest of the page.
  // Its first row of text (after the header and the empty row) begins a
  // line, or the rest of a wrapped one.
  const std::vector<Row>& last = sheets.back();
  size_t first_text = 0;
  while (first_text < last.size() && last[first_text].number == 0) ++first_text;
  size_t line = 0, cells = 0;
  if (first_text < last.size()) {
    const Cell* at = last[first_text].cells;
    while (line < lines.size() &&
           (at < lines[line].cells.data() ||
            at > lines[line].cells.data() + lines[line].cells.size()))
      ++line;
    if (line < lines.size())
      cells = static_cast<size_t>(at - lines[line].cells.data());
  }
  page_lines_.drop_front(line, cells);
  first_header_ = later_header_;
  page_continued_ = true;
  // The next look comes when another sheet's worth has been read.
  next_look_cells_ = builder_.cells() + most_cells_ / 2;
  next_look_lines_ = page_lines_.size() + most_lines_ / 2;
}

void PdfListingWriter::end_file() {
  builder_.end_file(&page_lines_);
  finish_page();
  file_open_ = false;
  if (missing_.count == 0 || current_ >= rows_.size()) return;
  std::string reason = "line " + std::to_string(missing_.line) + ": " +
                       code_point_text(missing_.first) +
                       " is not in any font (drawn as a box";
  if (missing_.count > 1)
    reason += "; " + std::to_string(missing_.count) + " such characters in all";
  reason += ")";
  diag_.file_error(rows_[current_].first, reason);
}

uint32_t PdfListingWriter::write_sheet(const std::vector<Row>& rows, int tenths,
                                       const std::vector<LinkArea>* links) {
  std::vector<LinkArea> areas;
  painter_.paint(rows, tenths, &content_, links != nullptr ? &areas : nullptr,
                 &missing_);
  const uint32_t page = doc_.next_number();
  std::string dict = "<</Type/Page/Parent ";
  append_ref(&dict, kPages);
  dict.append("/Contents ");
  append_ref(&dict, page + 1);
  if (!areas.empty()) {
    dict.append("/Annots[");
    for (const LinkArea& area : areas) {
      const uint32_t target = target_sheet(static_cast<size_t>(area.row));
      if (target == 0) continue;
      dict.append("<</Type/Annot/Subtype/Link/Border[0 0 0]/Rect[");
      append_reals(&dict, {area.x0, area.y0, area.x1, area.y1});
      dict.append("]/Dest");
      append_destination(&dict, target, geometry_.height);
      dict.append(">>");
    }
    dict.append("]");
  }
  dict.append(">>\n");
  doc_.object(page, std::move(dict));
  doc_.stream_object(page + 1, "", std::move(content_));
  if (links == nullptr) ++listing_sheets_;
  return page;
}

uint32_t PdfListingWriter::target_sheet(size_t row) const {
  // A file that printed nothing shares its first page number with the next
  // file that printed something.
  for (size_t r = row; r < first_sheet_.size(); ++r) {
    if (first_sheet_[r] != 0) return first_sheet_[r];
  }
  return 0;
}

void PdfListingWriter::write_contents() {
  const int tenths = contents_size(geometry_);
  const int columns = geometry_.columns_at(tenths);
  const int rows = geometry_.rows_at(tenths);
  contents_first_ = doc_.next_number();
  // The contents are laid out a sheet at a time, so that a long table
  // costs no more memory than a sheet; a wrapped line is not split between
  // two sheets unless it is longer than one.
  PageLines chunk;
  int64_t used = 0;
  const std::vector<LinkArea> with_links;
  auto write_chunk = [&]() {
    for (const std::vector<Row>& sheet :
         lay_out_sheets(chunk.view(), columns, rows)) {
      write_sheet(sheet, tenths, &with_links);
      ++contents_sheets_;
    }
    chunk.clear();
    used = 0;
  };
  auto add = [&](std::string_view text, int64_t link) {
    PageLine line = line_of_text(text);
    line.link = link;
    const int64_t needed = rows_for(line, columns);
    if (used > 0 && used + needed > rows) write_chunk();
    chunk.add() = std::move(line);
    used += needed;
  };
  // Two empty lines, the title in 40 columns, an empty line.
  add("", -1);
  add("", -1);
  add(right_aligned(title_, 40), -1);
  add("", -1);
  for (size_t r = 0; r < rows_.size(); ++r)
    add(contents_text(rows_[r].first, rows_[r].second),
        static_cast<int64_t>(r));
  write_chunk();
}

void PdfListingWriter::write_outline(uint32_t* first, uint32_t* last,
                                     int64_t* count) {
  std::vector<size_t> marked;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (first_sheet_[r] != 0) marked.push_back(r);
  }
  const uint32_t base = doc_.next_number();
  for (size_t i = 0; i < marked.size(); ++i) {
    const uint32_t item = base + static_cast<uint32_t>(i);
    std::string text = "<</Title";
    append_text_string(&text, rows_[marked[i]].first);
    text.append("/Parent ");
    append_ref(&text, kOutlines);
    if (i > 0) {
      text.append("/Prev ");
      append_ref(&text, item - 1);
    }
    if (i + 1 < marked.size()) {
      text.append("/Next ");
      append_ref(&text, item + 1);
    }
    text.append("/Dest");
    append_destination(&text, first_sheet_[marked[i]], geometry_.height);
    text.append(">>\n");
    doc_.object(item, std::move(text));
  }
  *count = static_cast<int64_t>(marked.size());
  *first = base;
  *last = base + static_cast<uint32_t>(marked.size()) - 1;
}

void PdfListingWriter::write_page_tree() {
  std::string text = "<</Type/Pages/Count ";
  append_int(&text, contents_sheets_ + listing_sheets_);
  text.append("/MediaBox[0 0 ");
  append_reals(&text, {geometry_.width, geometry_.height});
  text.append("]/Resources<</Font<<");
  // The fallback fonts are written after the page tree, each at the next
  // numbers in order.
  fonts_.append_resources(&text, kFont, doc_.next_number());
  text.append(">>/ProcSet[/PDF/Text]>>/Kids[");
  doc_.begin_object(kPages);
  // The list can be long: it goes out piece by piece.
  auto add_kids = [&](uint32_t first, uint32_t sheets) {
    for (uint32_t i = 0; i < sheets; ++i) {
      append_ref(&text, first + kObjectsPerSheet * i);
      text.push_back(i % 10 == 9 ? '\n' : ' ');
      if (text.size() >= 4096) {
        doc_.write(text);
        text.clear();
      }
    }
  };
  add_kids(contents_first_, contents_sheets_);
  add_kids(kFixedObjects + 1, listing_sheets_);
  text.append("]>>\n");
  doc_.write(text);
  doc_.end_object();
}

void PdfListingWriter::write_info() {
  std::string title = "Listing of ";
  if (!rows_.empty()) title += rows_.front().first;
  if (rows_.size() == 2) title += " and 1 more file";
  if (rows_.size() > 2)
    title += " and " + std::to_string(rows_.size() - 1) + " more files";
  std::string text = "<</Title";
  append_text_string(&text, title);
  text.append("/Creator(").append(kCreator).append(")/Producer(");
  text.append(kCreator).append(")/CreationDate(").append(settings_.date);
  text.append(")/ModDate(").append(settings_.date).append(")>>\n");
  doc_.object(kInfo, std::move(text));
}

bool PdfListingWriter::finish(std::string* err) {
  finish_page();
  if (!doc_.failed()) {
    write_contents();
    uint32_t first = 0, last = 0;
    int64_t count = 0;
    write_outline(&first, &last, &count);
    std::string text = "<</Type/Outlines/Count ";
    append_int(&text, count);
    if (count > 0) {
      text.append("/First ");
      append_ref(&text, first);
      text.append("/Last ");
      append_ref(&text, last);
    }
    text.append(">>\n");
    doc_.object(kOutlines, text);

    text = "<</Type/Catalog/Pages ";
    append_ref(&text, kPages);
    text.append("/Outlines ");
    append_ref(&text, kOutlines);
    text.append(count > 0 ? "/PageMode/UseOutlines>>\n" : ">>\n");
    doc_.object(kCatalog, text);

    write_page_tree();
    write_info();
    fonts_.write(doc_, kFont);
  }
  return doc_.finish(kCatalog, kInfo, err);
}

}  // namespace vellix
