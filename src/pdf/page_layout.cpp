#include "pdf/page_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/cell_width.h"
#include "text/hex_digits.h"

namespace vellix {

namespace {

constexpr int kTabStop = 8;

// How many of the first bytes of p[0..n) are printable ASCII (0x20 to
// 0x7E), sixteen at a time.
size_t printable_ascii_run(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i above = _mm_set1_epi8(0x7F);
  // A bit for each of the sixteen bytes from `at` that is printable.
  auto printable_at = [&](size_t at) {
    // Bytes from 0x80 up are negative, so below the 0x1F they must pass.
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpgt_epi8(bytes, below), _mm_cmplt_epi8(bytes, above))));
  };
  for (; i + 16 <= n; i += 16) {
    const uint32_t printable = printable_at(i);
    if (printable != 0xFFFF)
      return i + static_cast<size_t>(__builtin_ctz(~printable));
  }
  if (i < n && n >= 16) {
    // The rest as the last sixteen bytes, those before it known printable:
    // a unit is a line, which seldom fills the blocks, and a byte at a
    // time over the rest took a tenth of line building's instructions.
    const uint32_t known = (1u << (16 - (n - i))) - 1;
    const uint32_t printable = printable_at(n - 16) | known;
    if (printable == 0xFFFF) return n;
    return n - 16 + static_cast<size_t>(__builtin_ctz(~printable));
  }
#endif
  while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
  return i;
}

// Sets out[0..n) to plain cells of the bytes p[0..n), printable ASCII:
// a plain cell's bits are its code (see cell_bits), so sixteen bytes
// widen to sixteen cells at a time.
void widen_to_cells(const char* p, size_t n, Cell* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    const __m128i words[4] = {
        _mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
        _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    std::memcpy(out + i, words, sizeof words);
  }
  if (i < n && n >= 16) {
    // The rest as the last sixteen, again where they overlap.
    widen_to_cells(p + n - 16, 16, out + n - 16);
    return;
  }
#endif
  for (; i < n; ++i) out[i] = Cell{static_cast<unsigned char>(p[i]), false};
}

constexpr int kContentsRows = 57;

void put_marker(std::vector<Cell>* cells, std::string_view text) {
  for (char c : text)
    cells->push_back(Cell{static_cast<unsigned char>(c), true});
}

}  // namespace

void to_cells(PageLine* line) {
  if (!line->as_text) return;
  line->cells.resize(line->text.size());
  widen_to_cells(line->text.data(), line->text.size(), line->cells.data());
  line->text.clear();
  line->as_text = false;
}

void append_cells(std::vector<Cell>* cells, std::string_view text) {
  const size_t at = cells->size();
  cells->resize(at + text.size());
  for (size_t i = 0; i < text.size(); ++i)
    (*cells)[at + i] = Cell{static_cast<unsigned char>(text[i]), false};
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
    lines_.back().text.reserve(128);
  } else {
    PageLine& line = lines_[size_];
    line.cells.clear();
    line.extras.clear();
    line.text.clear();
    line.as_text = false;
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
    if (line.as_text) {
      line.text.erase(0, cells);
    } else {
      line.cells.erase(line.cells.begin(),
                       line.cells.begin() + static_cast<ptrdiff_t>(cells));
    }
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
    line.as_text = true;
    line.continued = line_open_;
    line.number = number_;
    line_open_ = true;
    page_open_line_ = true;
  }
  return lines->back();
}

void LineBuilder::put_tab(PageLine* line) {
  const int64_t spaces = kTabStop - column_ % kTabStop;
  if (line->as_text) {
    line->text.append(static_cast<size_t>(spaces), ' ');
  } else {
    line->cells.insert(line->cells.end(), static_cast<size_t>(spaces), Cell{});
  }
  column_ += spaces;
  cells_ += static_cast<uint64_t>(spaces);
}

void LineBuilder::put(Decoded d, PageLines* lines) {
  PageLine& line = open_line(lines);
  if (!d.bad && d.value == '\t') {
    put_tab(&line);
    return;
  }
  to_cells(&line);
  std::vector<Cell>& cells = line.cells;
  const size_t before = cells.size();
  if (d.bad) {
    const char text[] = {'<', kHexDigits[d.value >> 4],
                         kHexDigits[d.value & 0xF], '>'};
    put_marker(&cells, std::string_view(text, sizeof text));
  } else if (d.value < 0x20 || d.value == 0x7F) {
    const char text[] = {'^', static_cast<char>(d.value ^ 0x40)};
    put_marker(&cells, std::string_view(text, sizeof text));
  } else if (d.value >= 0x80 && d.value <= 0x9F) {
    const char text[] = {'<',
                         'U',
                         '+',
                         '0',
                         '0',
                         kHexDigits[d.value >> 4],
                         kHexDigits[d.value & 0xF],
                         '>'};
    put_marker(&cells, std::string_view(text, sizeof text));
  } else {
    put_character(d.value, &line);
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
  PageLine* open = nullptr;  // the open line, until the lines change
  auto emit = [this, lines, &open](Decoded d) {
    put(d, lines);
    open = nullptr;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // A run of printable ASCII, most of any source text, goes straight in,
    // one cell a character, in one step rather than one push a character.
    if (!decoder_.pending()) {
      const size_t run = printable_ascii_run(p, static_cast<size_t>(end - p));
      if (run != 0) {
        if (open == nullptr) open = &open_line(lines);
        if (open->as_text) {
          open->text.append(p, run);
        } else {
          std::vector<Cell>& cells = open->cells;
          const size_t at = cells.size();
          cells.resize(at + run);
          widen_to_cells(p, run, cells.data() + at);
        }
        column_ += static_cast<int64_t>(run);
        cells_ += run;
        p += run;
        continue;
      }
    }
    const char c = *p++;
    if (c == '\n' && !line_feed_shown_) {
      open_line(lines);
      decoder_.flush(emit);
      line_open_ = false;
      page_open_line_ = false;
      open = nullptr;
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
  to_cells(&line);
  line.number = 0;
  return line;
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

// Calls `row(offset, count)` for each row of `cells` cut at `columns`
// columns, one empty row for no cells.
template <typename F>
void cut_rows(std::span<const Cell> cells, size_t columns, F&& row) {
  size_t at = 0;
  do {
    const size_t n = cells_within(cells.subspan(at), columns);
    row(at, n);
    at += n;
  } while (at < cells.size());
}

}  // namespace

int64_t rows_for(const PageLine& line, size_t columns) {
  if (!line.as_text) return rows_for(line.cells, columns);
  // Plain cells fill every row; a row has at least one.
  const size_t row = std::max<size_t>(columns, 1);
  return std::max<int64_t>(
      1, static_cast<int64_t>((line.text.size() + row - 1) / row));
}

int64_t rows_for(std::span<const Cell> cells, size_t columns) {
  // Most lines take one row: fitting a page counts every line's rows at
  // each size it tries.
  if (cells.size() <= columns) return 1;
  int64_t rows = 0;
  cut_rows(cells, columns, [&rows](size_t, size_t) { ++rows; });
  return rows;
}

std::vector<PageLine> SplitLine::rows(size_t columns) const {
  std::vector<PageLine> out;
  auto add = [&](std::span<const Cell> cells) -> PageLine& {
    PageLine& line = out.emplace_back();
    line.continued = out.size() > 1;
    // Every row is at most `columns` cells: room for them at once, not
    // growth as the filler and `right` are added.
    line.cells.reserve(columns);
    line.cells.assign(cells.begin(), cells.end());
    // A stretch of `left` keeps the extras of its cells.
    if (!left.empty() && cells.data() >= left.data() &&
        cells.data() < left.data() + left.size()) {
      const auto from = static_cast<size_t>(cells.data() - left.data());
      for (const CellExtra& extra : left_extras) {
        if (extra.cell < from || extra.cell >= from + cells.size()) continue;
        line.extras.push_back(extra);
        line.extras.back().cell -= static_cast<uint32_t>(from);
      }
    }
    return line;
  };
  const std::span<const Cell> whole(left);
  const size_t right_columns = columns_of(right);
  const size_t reserved = right_columns + least_gap();
  if (columns <= reserved) {
    // Too narrow to keep a column for `right`: each part has rows of its
    // own.
    if (!left.empty())
      cut_rows(whole, columns,
               [&](size_t at, size_t n) { add(whole.subspan(at, n)); });
    cut_rows(right, columns, [&](size_t at, size_t n) {
      add(std::span<const Cell>(right).subspan(at, n));
    });
    return out;
  }
  std::span<const Cell> last;
  cut_rows(whole, columns - reserved, [&](size_t at, size_t n) {
    if (at + n < whole.size()) {
      add(whole.subspan(at, n));
    } else {
      last = whole.subspan(at, n);
    }
  });
  PageLine& line = add(last);
  const size_t gap = columns - columns_of(last) - right_columns;
  if (dot_leaders) {
    line.cells.push_back(Cell{});
    line.cells.insert(line.cells.end(), gap - 2, Cell{'.', false});
    line.cells.push_back(Cell{});
  } else {
    line.cells.insert(line.cells.end(), gap, Cell{});
  }
  line.cells.insert(line.cells.end(), right.begin(), right.end());
  return out;
}

int64_t SplitLine::row_count(size_t columns) const {
  const size_t reserved = columns_of(right) + least_gap();
  if (columns > reserved) return rows_for(left, columns - reserved);
  return (left.empty() ? 0 : rows_for(left, columns)) +
         rows_for(right, columns);
}

PageHeading::PageHeading(std::string_view name, int64_t page) {
  PageLine line = line_of_text(name);
  first_.left = std::move(line.cells);
  first_.left_extras = std::move(line.extras);
  later_.left = first_.left;
  later_.left_extras = first_.left_extras;
  renumber(page);
}

void PageHeading::renumber(int64_t page) {
  const std::string number = "Page - " + std::to_string(page);
  first_.right.clear();
  later_.right.clear();
  append_cells(&first_.right, number);
  append_cells(&later_.right, number + " (continued)");
}

int gutter_for(std::span<const PageLine> lines) {
  int64_t largest = 0;
  for (const PageLine& line : lines) largest = std::max(largest, line.number);
  int digits = 1;
  for (int64_t n = largest; n >= 10; n /= 10) ++digits;
  return std::max(digits, 4) + 1;
}

namespace {

// Sheets that `lines` take at `tenths`, behind `heading`, with `gutter`
// columns left of the text; 0 when the text has no room.
int64_t sheets_at(const SheetGeometry& geometry, const PageHeading& heading,
                  std::span<const PageLine> lines, int gutter, int tenths) {
  const int columns = geometry.columns_at(tenths);
  const int rows = geometry.rows_at(tenths);
  if (columns - gutter < 1 || rows < 3) return 0;
  const auto text_columns = static_cast<size_t>(columns - gutter);
  // As lay_out_sheets deals them: the header rows, at most all but two,
  // and the empty row under them, then text.
  auto room = [&](bool later) {
    const int64_t header =
        heading.on_sheet(later).row_count(static_cast<size_t>(columns));
    return rows - std::min<int64_t>(header, rows - 2) - 1;
  };
  int64_t text_rows = 0;
  for (const PageLine& line : lines) text_rows += rows_for(line, text_columns);
  const int64_t first = room(false);
  if (text_rows <= first) return 1;
  const int64_t later = room(true);
  return 1 + (text_rows - first + later - 1) / later;
}

}  // namespace

PageFit fit_page(const SheetGeometry& geometry, const PageHeading& heading,
                 std::span<const PageLine> lines, int gutter) {
  PageFit fit;
  fit.sheets = std::max<int64_t>(
      1, sheets_at(geometry, heading, lines, gutter, kSmallestSize));
  const int least_columns =
      std::min(kTextColumns, geometry.columns_at(kSmallestSize) - gutter);
  // Sheets needed rise and columns fall as the size grows, so the largest
  // size that fits is found by halving.
  auto fits = [&](int tenths) {
    const int64_t sheets = sheets_at(geometry, heading, lines, gutter, tenths);
    return sheets > 0 && sheets <= fit.sheets &&
           geometry.columns_at(tenths) - gutter >= least_columns;
  };
  if (fits(kLargestSize)) {
    fit.tenths = kLargestSize;
    return fit;
  }
  int lo = kSmallestSize, hi = kLargestSize;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  fit.tenths = lo;
  return fit;
}

int contents_size(const SheetGeometry& geometry) {
  for (int tenths = kLargestSize; tenths > kSmallestSize; --tenths) {
    if (geometry.columns_at(tenths) >= kTextColumns &&
        geometry.rows_at(tenths) >= kContentsRows)
      return tenths;
  }
  return kSmallestSize;
}

std::vector<Sheet> lay_out_sheets(std::span<const PageLine> lines,
                                  size_t columns, int rows,
                                  std::span<const PageLine> first,
                                  std::span<const PageLine> later) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  std::vector<Sheet> sheets;
  auto new_sheet = [&]() {
    Sheet& sheet = sheets.emplace_back();
    sheet.reserve(static_cast<size_t>(rows));
    const std::span<const PageLine> header = sheets.size() == 1 ? first : later;
    if (header.empty()) return;
    // A header never takes the whole sheet: one row stays for the text.
    const size_t most = static_cast<size_t>(std::max(rows - 2, 0));
    for (size_t i = 0; i < header.size() && i < most; ++i) {
      SheetRow row;
      row.cells = header[i].cells.data();
      row.count = header[i].cells.size();
      row.kind = RowKind::kHeader;
      row.continued = header[i].continued;
      row.line = &header[i];
      sheet.push_back(row);
    }
    SheetRow rule;
    rule.kind = RowKind::kRule;
    sheet.push_back(rule);
  };
  new_sheet();
  for (size_t i = 0; i < lines.size(); ++i) {
    const PageLine& line = lines[i];
    auto add_row = [&](size_t at, size_t n) {
      if (sheets.back().size() >= static_cast<size_t>(rows)) new_sheet();
      SheetRow row;
      if (line.as_text) {
        row.text = line.text.data() + at;
      } else {
        row.cells = line.cells.data() + at;
      }
      row.count = n;
      row.continued = at > 0 || line.continued;
      row.link = line.link;
      row.number = line.number;
      row.line_index = i;
      row.cell_index = at;
      row.line = &line;
      sheets.back().push_back(row);
    };
    if (!line.as_text) {
      cut_rows(line.cells, columns, add_row);
      continue;
    }
    // Plain cells are cut at every `columns`, as cut_rows would.
    size_t at = 0;
    do {
      const size_t n = std::min(line.text.size() - at, columns);
      add_row(at, n);
      at += n;
    } while (at < line.text.size());
  }
  return sheets;
}

}  // namespace vellix
