#include "pdf/page_layout.h"

#include <algorithm>
#include <cmath>

#include "font/cell_width.h"

namespace vellix {

namespace {

constexpr int kTabStop = 8;
constexpr char kHex[] = "0123456789ABCDEF";
constexpr size_t kContentsColumns = 80;
constexpr int kContentsRows = 57;

void put_marker(std::vector<Cell>* cells, std::string_view text) {
  for (char c : text)
    cells->push_back(Cell{static_cast<unsigned char>(c), true});
}

}  // namespace

void append_cells(std::vector<Cell>* cells, std::string_view text) {
  for (char c : text)
    cells->push_back(Cell{static_cast<unsigned char>(c), false});
}

void LineBuilder::start_file() {
  decoder_ = Utf8Decoder();
  line_open_ = false;
  page_open_line_ = false;
  column_ = 0;
  number_ = 1;
}

PageLine& PageLines::add() {
  if (size_ == lines_.size()) {
    lines_.emplace_back();
    lines_.back().cells.reserve(128);
  } else {
    PageLine& line = lines_[size_];
    line.cells.clear();
    line.extras.clear();
    line.wide = false;
    line.continued = false;
    line.number = 0;
    line.link = -1;
  }
  return lines_[size_++];
}

void PageLines::drop_front(size_t lines, size_t cells) {
  std::rotate(lines_.begin(), lines_.begin() + static_cast<ptrdiff_t>(lines),
              lines_.begin() + static_cast<ptrdiff_t>(size_));
  size_ -= lines;
  if (cells > 0 && size_ > 0) {
    PageLine& line = lines_.front();
    line.cells.erase(line.cells.begin(),
                     line.cells.begin() + static_cast<ptrdiff_t>(cells));
    size_t kept = 0;
    for (const CellExtra& extra : line.extras) {
      if (extra.cell < cells) continue;
      line.extras[kept] = extra;
      line.extras[kept].cell -= static_cast<uint32_t>(cells);
      ++kept;
    }
    line.extras.resize(kept);
    line.continued = true;
  }
}

PageLine& LineBuilder::open_line(PageLines* lines) {
  if (!page_open_line_) {
    PageLine& line = lines->add();
    line.continued = line_open_;
    line.number = number_;
    line_open_ = true;
    page_open_line_ = true;
  }
  return lines->back();
}

void LineBuilder::put(Decoded d, PageLines* lines) {
  std::vector<Cell>& cells = open_line(lines).cells;
  const size_t before = cells.size();
  if (d.bad) {
    const char text[] = {'<', kHex[d.value >> 4], kHex[d.value & 0xF], '>'};
    put_marker(&cells, std::string_view(text, sizeof text));
  } else if (d.value == '\t') {
    const int64_t spaces = kTabStop - column_ % kTabStop;
    cells.insert(cells.end(), static_cast<size_t>(spaces), Cell{});
  } else if (d.value < 0x20 || d.value == 0x7F) {
    const char text[] = {'^', static_cast<char>(d.value ^ 0x40)};
    put_marker(&cells, std::string_view(text, sizeof text));
  } else if (d.value >= 0x80 && d.value <= 0x9F) {
    const char text[] = {
        '<', 'U', '+', '0', '0', kHex[d.value >> 4], kHex[d.value & 0xF], '>'};
    put_marker(&cells, std::string_view(text, sizeof text));
  } else {
    put_character(d.value, &open_line(lines));
  }
  column_ += static_cast<int64_t>(cells.size() - before);
  cells_ += cells.size() - before;
}

void LineBuilder::put_character(char32_t c, PageLine* line) {
  std::vector<Cell>& cells = line->cells;
  const CellKind kind = cell_kind(c);
  if (kind == CellKind::kOne) {
    cells.push_back(Cell{c, false});
    return;
  }
  if (kind == CellKind::kWide) {
    cells.push_back(Cell{c, false});
    Cell tail{0, false};
    tail.wide_tail = 1;
    cells.push_back(tail);
    line->wide = true;
    return;
  }
  if (cells.empty()) {
    // Nothing on the line to join: a combining mark stands on a cell of
    // its own, and an invisible character (a byte order mark) is dropped.
    if (kind == CellKind::kCombining) cells.push_back(Cell{c, false});
    return;
  }
  size_t base = cells.size() - 1;
  if (cells[base].wide_tail && base > 0) --base;
  cells[base].extras = 1;
  line->extras.push_back(
      CellExtra{static_cast<uint32_t>(base), c, kind == CellKind::kCombining});
}

void LineBuilder::add_unit(std::string_view text, PageLines* lines) {
  std::vector<Cell>* cells = nullptr;  // the open line's, until it changes
  auto emit = [this, lines, &cells](Decoded d) {
    put(d, lines);
    cells = nullptr;
  };
  for (char c : text) {
    // Printable ASCII, most of any source text, goes straight in.
    if (c >= 0x20 && c < 0x7F && !decoder_.pending()) {
      if (cells == nullptr) cells = &open_line(lines).cells;
      cells->push_back(Cell{static_cast<char32_t>(c), false});
      ++column_;
      ++cells_;
      continue;
    }
    if (c == '\n' && !line_feed_shown_) {
      open_line(lines);
      decoder_.flush(emit);
      line_open_ = false;
      page_open_line_ = false;
      cells = nullptr;
      column_ = 0;
      ++number_;
      continue;
    }
    decoder_.feed(static_cast<unsigned char>(c), emit);
  }
}

void LineBuilder::end_file(PageLines* lines) {
  if (decoder_.pending()) {
    decoder_.flush([this, lines](Decoded d) { put(d, lines); });
  }
}

PageLine line_of_text(std::string_view text) {
  PageLines lines;
  LineBuilder builder;
  builder.show_line_feeds();
  builder.add_unit(text, &lines);
  builder.end_file(&lines);
  if (lines.empty()) lines.add();
  PageLine line = lines.view().front();
  line.number = 0;
  return line;
}

size_t row_cells(const PageLine& line, size_t at, int columns) {
  const size_t n = line.cells.size();
  size_t count = std::min(static_cast<size_t>(columns), n - at);
  if (line.wide && count > 1 && at + count < n &&
      line.cells[at + count].wide_tail)
    --count;
  return count;
}

int64_t rows_for(const PageLine& line, int columns) {
  if (!line.wide) return rows_for(line.cells.size(), columns);
  int64_t rows = 0;
  for (size_t at = 0; at < line.cells.size() || at == 0;
       at += row_cells(line, at, columns)) {
    ++rows;
    if (line.cells.empty()) break;
  }
  return rows;
}

int SheetGeometry::columns_at(int tenths) const {
  const double cell = cell_em * tenths / 10.0;
  return static_cast<int>(std::floor((width - 2 * kMargin) / cell + 1e-9));
}

int SheetGeometry::rows_at(int tenths) const {
  const double leading = kLeading * tenths / 10.0;
  return static_cast<int>(std::floor((height - 2 * kMargin) / leading + 1e-9));
}

namespace {

int64_t rows_needed(size_t header_cells, std::span<const PageLine> lines,
                    int columns) {
  int64_t rows = rows_for(header_cells, columns) + 1;
  for (const PageLine& line : lines) rows += rows_for(line, columns);
  return rows;
}

}  // namespace

int fit_size(const SheetGeometry& geometry, size_t header_cells,
             std::span<const PageLine> lines) {
  // Rows available fall and rows needed rise as the size grows, so the
  // largest size that fits is found by halving.
  auto fits = [&](int tenths) {
    const int columns = geometry.columns_at(tenths);
    return columns > 0 && rows_needed(header_cells, lines, columns) <=
                              geometry.rows_at(tenths);
  };
  if (fits(kLargestSize)) return kLargestSize;
  if (!fits(kSmallestSize)) return kSmallestSize;
  int lo = kSmallestSize, hi = kLargestSize;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

int contents_size(const SheetGeometry& geometry) {
  for (int tenths = kLargestSize; tenths > kSmallestSize; --tenths) {
    if (geometry.columns_at(tenths) >= static_cast<int>(kContentsColumns) &&
        geometry.rows_at(tenths) >= kContentsRows)
      return tenths;
  }
  return kSmallestSize;
}

std::vector<std::vector<Row>> lay_out_sheets(std::span<const PageLine> lines,
                                             int columns, int rows,
                                             const PageLine* first_header,
                                             const PageLine* later_header) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  std::vector<std::vector<Row>> sheets;
  auto add_rows = [&](std::vector<Row>* sheet, const PageLine& line,
                      size_t limit) {
    const size_t n = line.cells.size();
    for (size_t at = 0; (at < n || at == 0) && sheet->size() < limit;
         at += row_cells(line, at, columns)) {
      Row row;
      row.cells = line.cells.data() + at;
      row.count = row_cells(line, at, columns);
      row.line = &line;
      row.continued = at > 0;
      row.link = line.link;
      sheet->push_back(row);
      if (n == 0) break;
    }
  };
  auto new_sheet = [&]() {
    sheets.emplace_back();
    std::vector<Row>& sheet = sheets.back();
    const PageLine* header = sheets.size() == 1 ? first_header : later_header;
    if (header != nullptr) {
      // A header never takes the whole sheet: one row stays for the text.
      add_rows(&sheet, *header, static_cast<size_t>(rows > 2 ? rows - 2 : 0));
      sheet.push_back(Row{});
    }
  };
  new_sheet();
  for (const PageLine& line : lines) {
    const size_t n = line.cells.size();
    for (size_t at = 0; at < n || at == 0; at += row_cells(line, at, columns)) {
      if (sheets.back().size() >= static_cast<size_t>(rows)) new_sheet();
      Row row;
      row.cells = line.cells.data() + at;
      row.count = row_cells(line, at, columns);
      row.line = &line;
      row.continued = at > 0 || line.continued;
      row.link = line.link;
      row.number = line.number;
      sheets.back().push_back(row);
      if (n == 0) break;
    }
  }
  return sheets;
}

}  // namespace vellix
