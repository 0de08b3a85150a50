#include "pdf/pdf_listing_writer.h"

#include "pdf/outline_tree.h"
#include "pdf/pdf_syntax.h"
#include "text/hex_digits.h"
#include "version.h"

namespace vellix {

namespace {

// The fixed objects, written at the end; the sheets and bookmarks follow
// them in the order of their numbers.
constexpr uint32_t kCatalog = 1;
constexpr uint32_t kPages = 2;
constexpr uint32_t kInfo = 3;
constexpr FontObjects kFont{4, 5, 6, 7, 8, 9};
constexpr uint32_t kOutlines = 10;
constexpr uint32_t kFixedObjects = 10;

constexpr const char* kCreator = "Vellix " VELLIX_VERSION;

// A sheet is two objects, the page and its content stream.
constexpr uint32_t kObjectsPerSheet = 2;

// A page up to this many sheets at the smallest size is held whole, so
// that its sheets can share one larger size.
constexpr uint64_t kHeldSheets = 8;

void append_destination(std::string* out, uint32_t sheet, double height) {
  out->append("[");
  append_ref(out, sheet);
  out->append("/XYZ 0 ");
  append_real(out, height);
  out->append(" null]");
}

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
      geometry_{settings.paper.width, settings.paper.height,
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
        TableRow{std::string(row.name), row.first_page, 0, row.modified});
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
  if (missing.count == 0) return;
  say_fallback_refusal();
  std::string reason = "the name's " + code_point_text(missing.first) +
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
  say_fallback_refusal();
  std::string reason = "line " + std::to_string(missing_.line) + ": " +
                       code_point_text(missing_.first) +
                       " is not in any font (drawn as a box";
  if (missing_.count > 1)
    reason += "; " + std::to_string(missing_.count) + " such characters in all";
  reason += ")";
  diag_.file_error(rows_[current_].name, reason);
}

void PdfListingWriter::write_listing_sheet(const Sheet& rows, int tenths,
                                           int gutter) {
  const uint32_t sheet = write_sheet(rows, tenths, gutter, SheetKind::kListing);
  ++sheet_of_page_;
  if (file_open_ && current_ < rows_.size() && rows_[current_].first_sheet == 0)
    rows_[current_].first_sheet = sheet;
  // A label range goes on while the labels count up by one.
  const uint32_t index = listing_sheets_ - 1;
  if (!labels_.empty()) {
    const LabelRange& last = labels_.back();
    const auto run = static_cast<int64_t>(index - last.first);
    const bool follows = sheet_of_page_ == 1
                             ? last.sheet == 1 && page_ == last.page + run
                             : last.sheet > 1 && page_ == last.page &&
                                   sheet_of_page_ == last.sheet + run;
    if (follows) return;
  }
  labels_.push_back(LabelRange{index, page_, sheet_of_page_});
}

uint32_t PdfListingWriter::write_sheet(const Sheet& rows, int tenths,
                                       int gutter, SheetKind kind) {
  const bool contents = kind == SheetKind::kContents;
  std::vector<LinkArea> areas;
  painter_.paint(rows, tenths, gutter, &content_, contents ? &areas : nullptr,
                 &missing_);
  const uint32_t page = doc_.next_number();
  std::string dict = "<</Type/Page/Parent ";
  append_ref(&dict, kPages);
  dict.append("/Contents ");
  append_ref(&dict, page + 1);
  if (!areas.empty()) {
    dict.append("/Annots[");
    for (const LinkArea& area : areas) {
      const uint32_t target = link_targets_[static_cast<size_t>(area.row)];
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
  if (!contents) {
    ++listing_sheets_;
    last_listing_sheet_ = page;
  }
  return page;
}

void PdfListingWriter::fill_link_targets() {
  // A file that printed nothing shares its first page number with the next
  // file that printed something; after the last of them, its number is
  // one past the listing's, and its line leads to the listing's end. One
  // pass from the end settles every row.
  link_targets_.assign(rows_.size(), 0);
  uint32_t next = last_listing_sheet_;
  for (size_t r = rows_.size(); r-- > 0;) {
    if (rows_[r].first_sheet != 0) next = rows_[r].first_sheet;
    link_targets_[r] = next;
  }
}

void PdfListingWriter::write_contents() {
  const int tenths = contents_size(geometry_);
  const auto columns = static_cast<size_t>(geometry_.columns_at(tenths));
  const int rows = geometry_.rows_at(tenths);
  contents_first_ = doc_.next_number();
  // The contents are laid out a sheet at a time, so that a long table
  // costs no more memory than a sheet; a wrapped line is not split between
  // two sheets unless it is longer than one.
  PageLines chunk;
  int64_t used = 0;
  auto write_chunk = [&]() {
    for (const Sheet& sheet : lay_out_sheets(chunk.view(), columns, rows)) {
      write_sheet(sheet, tenths, 0, SheetKind::kContents);
      ++contents_sheets_;
    }
    chunk.clear();
    used = 0;
  };
  auto add = [&](const std::vector<PageLine>& lines) {
    const auto needed = static_cast<int64_t>(lines.size());
    if (used > 0 && used + needed > rows) write_chunk();
    for (const PageLine& line : lines) chunk.add() = line;
    used += needed;
  };
  // Two empty rows, the title in the middle of the width, an empty row.
  std::vector<PageLine> title(4);
  title[2] = line_of_text(title_);
  const size_t title_columns = columns_of(title[2].cells);
  if (columns > title_columns)
    title[2].cells.insert(title[2].cells.begin(), (columns - title_columns) / 2,
                          Cell{});
  add(title);
  SplitLine entry;
  entry.dot_leaders = true;
  for (size_t r = 0; r < rows_.size(); ++r) {
    PageLine name = line_of_text(rows_[r].name);
    entry.left = std::move(name.cells);
    entry.left_extras = std::move(name.extras);
    entry.right.clear();
    append_cells(&entry.right, std::to_string(rows_[r].first_page));
    std::vector<PageLine> lines = entry.rows(columns);
    for (PageLine& line : lines) line.link = static_cast<int64_t>(r);
    add(lines);
  }
  write_chunk();
}

void PdfListingWriter::write_outline(int64_t* count) {
  OutlineTree tree;
  for (const TableRow& row : rows_) {
    if (row.first_sheet != 0) tree.add(row.name, row.first_sheet);
  }
  tree.settle(doc_.next_number());
  auto number_of = [&](size_t n) {
    return n == 0 ? kOutlines : tree.node(n).number;
  };
  // "/First" and "/Last" of an entry with entries below it.
  auto append_children = [&](std::string* text, size_t first, size_t last) {
    text->append("/First ");
    append_ref(text, number_of(first));
    text->append("/Last ");
    append_ref(text, number_of(last));
  };
  for (const size_t n : tree.order()) {
    const OutlineTree::Node& node = tree.node(n);
    std::string text = "<</Title";
    append_text_string(&text, node.title);
    text.append("/Parent ");
    append_ref(&text, number_of(node.parent));
    if (node.prev != OutlineTree::kNone) {
      text.append("/Prev ");
      append_ref(&text, number_of(node.prev));
    }
    if (node.next != OutlineTree::kNone) {
      text.append("/Next ");
      append_ref(&text, number_of(node.next));
    }
    if (node.first != OutlineTree::kNone) {
      append_children(&text, node.first, node.last);
      text.append("/Count ");
      append_int(&text, node.descendants);
    }
    text.append("/Dest");
    append_destination(&text, node.sheet, geometry_.height);
    text.append(">>\n");
    doc_.object(node.number, std::move(text));
  }
  const OutlineTree::Node& root = tree.root();
  *count = root.descendants;
  std::string text = "<</Type/Outlines/Count ";
  append_int(&text, root.descendants);
  if (root.first != OutlineTree::kNone)
    append_children(&text, root.first, root.last);
  text.append(">>\n");
  doc_.object(kOutlines, text);
}

uint32_t PdfListingWriter::write_page_labels() {
  // Contents sheets read "Contents" (numbered when there are several),
  // listing sheets their page's number, and a page's later sheets "N,
  // sheet 2", "N, sheet 3", ...
  const uint32_t number = doc_.next_number();
  doc_.begin_object(number);
  std::string text = "<</Nums[0<</P";
  append_text_string(&text, contents_sheets_ > 1 ? "Contents " : "Contents");
  text.append(contents_sheets_ > 1 ? "/S/D>>\n" : ">>\n");
  for (const LabelRange& range : labels_) {
    append_int(&text, contents_sheets_ + range.first);
    if (range.sheet == 1) {
      text.append("<</S/D/St ");
      append_int(&text, range.page);
    } else {
      text.append("<</P");
      append_text_string(&text, std::to_string(range.page) + ", sheet ");
      text.append("/S/D/St ");
      append_int(&text, range.sheet);
    }
    text.append(">>\n");
    if (text.size() >= 4096) {
      doc_.write(text);
      text.clear();
    }
  }
  text.append("]>>\n");
  doc_.write(text);
  doc_.end_object();
  return number;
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
  if (!rows_.empty()) title += rows_.front().name;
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
    fill_link_targets();
    write_contents();
    int64_t count = 0;
    write_outline(&count);
    const uint32_t labels = write_page_labels();

    std::string text = "<</Type/Catalog/Pages ";
    append_ref(&text, kPages);
    text.append("/Outlines ");
    append_ref(&text, kOutlines);
    text.append("/PageLabels ");
    append_ref(&text, labels);
    text.append(count > 0 ? "/PageMode/UseOutlines>>\n" : ">>\n");
    doc_.object(kCatalog, text);

    write_page_tree();
    write_info();
    fonts_.write(doc_, kFont);
  }
  return doc_.finish(kCatalog, kInfo, err);
}

}  // namespace vellix
