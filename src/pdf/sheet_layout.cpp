#include "pdf/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pdf/name_wrap.h"

namespace vellix {

namespace {

constexpr int kContentsRows = 57;

}  // namespace

int SheetGeometry::columns_at(int tenths) const {
  const double cell = cell_em * tenths / 10.0;
  return static_cast<int>(std::floor((width - 2 * kMargin) / cell + 1e-9));
}

int SheetGeometry::rows_at(int tenths) const {
  const double leading = kLeading * tenths / 10.0;
  return static_cast<int>(std::floor((height - 2 * kMargin) / leading + 1e-9));
}

namespace {

// Calls `row(offset, count)` for each row of `cells`, one empty row for no
// cells, each row as long as `cut(rest, columns)` says.
template <typename Cut, typename F>
void cut_rows_by(std::span<const Cell> cells, size_t columns, Cut cut,
                 F&& row) {
  size_t at = 0;
  do {
    const size_t n = cut(cells.subspan(at), columns);
    row(at, n);
    at += n;
  } while (at < cells.size());
}

// Rows cut at `columns` columns.
template <typename F>
void cut_rows(std::span<const Cell> cells, size_t columns, F&& row) {
  cut_rows_by(
      cells, columns,
      [](std::span<const Cell> rest, size_t n) {
        return cells_within(rest, n);
      },
      row);
}

// Rows of a name, cut after its punctuation where it can.
template <typename F>
void cut_name_rows(std::span<const Cell> cells, size_t columns, F&& row) {
  cut_rows_by(
      cells, columns,
      [](std::span<const Cell> rest, size_t n) {
        return name_row_cells(rest, n);
      },
      row);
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

bool SplitLine::centre_fits(size_t columns, size_t* at) const {
  const size_t right_columns = columns_of(right);
  const size_t reserved = right_columns + least_gap();
  if (columns <= reserved) return false;
  const size_t tail = name_last_row_cells(left, columns - reserved);
  const size_t centre_columns = columns_of(centre);
  if (centre_columns > columns) return false;
  *at = (columns - centre_columns) / 2;
  return tail + centre_gap() <= *at &&
         *at + centre_columns + centre_gap() + right_columns <= columns;
}

std::vector<PageLine> SplitLine::rows(size_t columns) const {
  if (centre.empty()) return rows_with(columns, right);
  size_t at = 0;
  if (centre_fits(columns, &at)) {
    std::vector<PageLine> out = rows_with(columns, right);
    // The last row's filler is blanks where the centre goes.
    std::copy(centre.begin(), centre.end(),
              out.back().cells.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  }
  std::vector<Cell> joined = centre;
  joined.insert(joined.end(), centre_gap(), Cell{});
  joined.insert(joined.end(), right.begin(), right.end());
  return rows_with(columns, joined);
}

int64_t SplitLine::row_count(size_t columns) const {
  size_t at = 0;
  if (centre.empty() || centre_fits(columns, &at))
    return row_count_with(columns, columns_of(right));
  return row_count_with(columns,
                        columns_of(centre) + centre_gap() + columns_of(right));
}

std::vector<PageLine> SplitLine::rows_with(
    size_t columns, std::span<const Cell> right_part) const {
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
  const size_t right_columns = columns_of(right_part);
  const size_t reserved = right_columns + least_gap();
  if (columns <= reserved) {
    // Too narrow to keep a column for `right`: each part has rows of its
    // own.
    if (!left.empty())
      cut_name_rows(whole, columns,
                    [&](size_t at, size_t n) { add(whole.subspan(at, n)); });
    cut_rows(right_part, columns,
             [&](size_t at, size_t n) { add(right_part.subspan(at, n)); });
    return out;
  }
  std::span<const Cell> last;
  cut_name_rows(whole, columns - reserved, [&](size_t at, size_t n) {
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
  line.cells.insert(line.cells.end(), right_part.begin(), right_part.end());
  return out;
}

int64_t SplitLine::row_count_with(size_t columns, size_t right_columns) const {
  const size_t reserved = right_columns + least_gap();
  if (columns > reserved) return name_row_count(left, columns - reserved);
  return (left.empty() ? 0 : name_row_count(left, columns)) +
         static_cast<int64_t>(
             std::max<size_t>(1, (right_columns + columns - 1) / columns));
}

PageHeading::PageHeading(std::string_view name, int64_t page,
                         std::string_view date) {
  PageLine line = line_of_text(name);
  first_.left = std::move(line.cells);
  first_.left_extras = std::move(line.extras);
  append_cells(&first_.centre, date);
  later_.left = first_.left;
  later_.left_extras = first_.left_extras;
  later_.centre = first_.centre;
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
