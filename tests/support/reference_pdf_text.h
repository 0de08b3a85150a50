// The text of a PDF listing's sheets written out plainly, for tests that
// compare it with what a PDF text extractor reads back: every row of every
// sheet, with tabs expanded, what cannot be printed in its visible form and
// lines wrapped at a given width, names at the left and page numbers at the
// right. It models listings whose pages each fit on one sheet and whose
// contents fit on one. A wide character takes two cells (the second given
// as a blank, as a terminal shows it), a combining mark or an invisible
// character none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/reference_listing.h"

namespace vellix::testing {

/// UTF-8 of one code point.
inline std::string reference_utf8(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

/// The second cell of a wide character.
inline const std::string kReferenceTail("\0", 1);

/// How many cells `c` takes, for the characters the tests use: the wide
/// blocks (Hangul, CJK, fullwidth forms, emoji) two, combining marks and
/// the invisible joiners, spaces and selectors none.
inline int reference_cell_width(uint32_t c) {
  const uint32_t none[][2] = {{0x0300, 0x036F}, {0x20D0, 0x20FF},
                              {0x200B, 0x200F}, {0x2060, 0x2064},
                              {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}};
  const uint32_t two[][2] = {{0x1100, 0x115F},   {0x2E80, 0x303E},
                             {0x3041, 0x4DBF},   {0x4E00, 0xA4CF},
                             {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
                             {0xFF01, 0xFF60},   {0x1F300, 0x1F64F},
                             {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
  for (const auto& r : none)
    if (c >= r[0] && c <= r[1]) return 0;
  for (const auto& r : two)
    if (c >= r[0] && c <= r[1]) return 2;
  return 1;
}

/// The cells of `bytes` (a stretch of one physical line, without its LF)
/// as they are shown, each cell one string, starting at `*column` (for the
/// tab stops) and moving it on. A byte that does not start a well-formed
/// UTF-8 character shows as "<XX>", a control character as "^" and a
/// letter, a C1 control as "<U+00XX>".
inline std::vector<std::string> reference_cells(std::string_view bytes,
                                                long long* column) {
  static const char hex[] = "0123456789ABCDEF";
  std::vector<std::string> cells;
  auto add = [&](const std::string& cell) {
    cells.push_back(cell);
    ++*column;
  };
  auto add_all = [&](const std::string& text) {
    for (char c : text) add(std::string(1, c));
  };
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t len = b < 0x80                 ? 1
                 : b >= 0xC2 && b <= 0xDF ? 2
                 : b >= 0xE0 && b <= 0xEF ? 3
                 : b >= 0xF0 && b <= 0xF4 ? 4
                                          : 0;
    uint32_t c = len == 1   ? b
                 : len == 2 ? b & 0x1F
                 : len == 3 ? b & 0x0F
                            : b & 7;
    bool ok = len > 0 && i + len <= bytes.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto n = static_cast<unsigned char>(bytes[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = c << 6 | (n & 0x3F);
    }
    if (ok && ((len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
               (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
      ok = false;
    if (!ok) {
      add_all(std::string("<") + hex[b >> 4] + hex[b & 15] + ">");
      ++i;
      continue;
    }
    i += len;
    if (c == '\t') {
      do add(" ");
      while (*column % 8 != 0);
    } else if (c < 0x20 || c == 0x7F) {
      add_all(std::string("^") + static_cast<char>(c ^ 0x40));
    } else if (c >= 0x80 && c <= 0x9F) {
      add_all(std::string("<U+00") + hex[c >> 4] + hex[c & 15] + ">");
    } else if (reference_cell_width(c) == 0) {
      // On the cell before; a line's first combining mark stands alone, a
      // line's first invisible character is dropped.
      const bool mark = c < 0x2000 || (c >= 0x20D0 && c <= 0x20FF);
      if (!cells.empty() && cells.back() == kReferenceTail) {
        cells[cells.size() - 2] += reference_utf8(c);
      } else if (!cells.empty()) {
        cells.back() += reference_utf8(c);
      } else if (mark) {
        add(reference_utf8(c));
      }
    } else {
      add(reference_utf8(c));
      if (reference_cell_width(c) == 2) add(kReferenceTail);
    }
  }
  return cells;
}

/// `cells` cut into rows of at most `columns` cells (one empty row for
/// none), a wide character never cut in two.
inline std::vector<std::string> reference_rows(
    const std::vector<std::string>& cells, size_t columns) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < cells.size() || at == 0;) {
    size_t end = std::min(cells.size(), at + columns);
    if (end < cells.size() && end - at > 1 && cells[end] == kReferenceTail)
      --end;
    std::string row;
    for (size_t k = at; k < end; ++k)
      row += cells[k] == kReferenceTail ? " " : cells[k];
    rows.push_back(row);
    if (cells.empty()) break;
    at = end;
  }
  return rows;
}

/// The rows of a plain text line wrapped at `columns`.
inline std::vector<std::string> reference_text_rows(const std::string& text,
                                                    size_t columns) {
  long long column = 0;
  return reference_rows(reference_cells(text, &column), columns);
}

/// `cells` of a name in rows of at most `width` cells: each row that is
/// not the last ends after the last "/", "_", "-" or "." in its last third
/// where there is one, else where it is full (a wide character that would
/// be cut going on to the next row).
inline std::vector<std::vector<std::string>> reference_name_rows(
    const std::vector<std::string>& cells, size_t width) {
  std::vector<std::vector<std::string>> rows;
  size_t at = 0;
  while (cells.size() - at > width) {
    size_t end = at + width;
    if (end - at > 1 && cells[end] == kReferenceTail) --end;
    const size_t full = end - at;
    for (size_t n = full; n > 0 && n >= full - full / 3; --n) {
      const std::string& c = cells[at + n - 1];
      if (c == "/" || c == "_" || c == "-" || c == ".") {
        end = at + n;
        break;
      }
    }
    rows.emplace_back(cells.begin() + static_cast<long>(at),
                      cells.begin() + static_cast<long>(end));
    at = end;
  }
  rows.emplace_back(cells.begin() + static_cast<long>(at), cells.end());
  return rows;
}

/// Cells as the text of a row, a wide character's tail as a blank.
inline std::string reference_row_text(const std::vector<std::string>& cells) {
  std::string row;
  for (const std::string& c : cells) row += c == kReferenceTail ? " " : c;
  return row;
}

/// The rows of a line in two parts at `columns` across: `left`, a name,
/// from the first column, in rows (reference_name_rows) that never reach
/// into the last `right.size() + gap` columns, where `gap` is 2 blanks (or,
/// with `dots`, a blank, 3 dots and a blank); on the last row the rest of
/// `left`, then blanks (or a blank, dots and a blank) and `right` ending at
/// the last column. A `centre` (a header's date) stands in the middle of
/// the last row where it leaves 2 blanks either side, else before `right`
/// and 2 blanks, as part of it. A row after the first is not marked in any
/// way.
inline std::vector<std::string> reference_split_rows(
    const std::vector<std::string>& left, const std::string& right, bool dots,
    size_t columns, const std::string& centre = "") {
  const size_t reserved = right.size() + (dots ? 5 : 2);
  std::vector<std::string> rows;
  if (columns <= reserved) {
    if (!centre.empty())
      return reference_split_rows(left, centre + "  " + right, dots, columns);
    if (!left.empty()) {
      for (const auto& row : reference_name_rows(left, columns))
        rows.push_back(reference_row_text(row));
    }
    std::vector<std::string> right_cells;
    for (char c : right) right_cells.push_back(std::string(1, c));
    for (const std::string& row : reference_rows(right_cells, columns))
      rows.push_back(row);
    return rows;
  }
  const auto name_rows = reference_name_rows(left, columns - reserved);
  for (size_t r = 0; r + 1 < name_rows.size(); ++r)
    rows.push_back(reference_row_text(name_rows[r]));
  const size_t tail = name_rows.back().size();
  std::string last = reference_row_text(name_rows.back());
  const size_t gap = columns - tail - right.size();
  if (dots) {
    last += " " + std::string(gap - 2, '.') + " ";
  } else if (!centre.empty()) {
    const size_t at = (columns - centre.size()) / 2;
    if (tail + 2 > at || at + centre.size() + 2 + right.size() > columns)
      return reference_split_rows(left, centre + "  " + right, dots, columns);
    last += std::string(at - tail, ' ') + centre +
            std::string(columns - right.size() - at - centre.size(), ' ');
  } else {
    last += std::string(gap, ' ');
  }
  rows.push_back(last + right);
  return rows;
}

/// Every sheet of the PDF listing of `files` (all counted at
/// `lines_per_page`), each as its rows, with lines wrapped at `columns`;
/// every header shows `date` ("" for none).
inline std::vector<std::vector<std::string>> reference_pdf_sheets(
    const std::vector<std::pair<std::string, std::string>>& files,
    long long lines_per_page, size_t columns, const std::string& date) {
  std::vector<std::vector<std::string>> sheets;
  const std::string title = "Table of Contents";
  std::vector<std::string> contents = {
      "", "", std::string((columns - title.size()) / 2, ' ') + title, ""};
  long long next_page = 1;
  std::vector<long long> first_pages;
  std::vector<std::vector<std::string>> units;
  for (const auto& [name, bytes] : files) {
    units.push_back(reference_units(reference_text(bytes)));
    first_pages.push_back(next_page);
    next_page +=
        (static_cast<long long>(units.back().size()) + lines_per_page - 1) /
        lines_per_page;
  }
  auto name_cells = [](const std::string& name) {
    long long column = 0;
    return reference_cells(name, &column);
  };
  for (size_t f = 0; f < files.size(); ++f) {
    for (const std::string& row :
         reference_split_rows(name_cells(files[f].first),
                              std::to_string(first_pages[f]), true, columns))
      contents.push_back(row);
  }
  sheets.push_back(contents);

  for (size_t f = 0; f < files.size(); ++f) {
    long long column = 0;
    std::string open;  // bytes of the physical line so far on this page
    bool line_open = false;
    std::vector<std::string>* sheet = nullptr;
    auto end_stretch = [&]() {
      if (!line_open) return;
      for (const std::string& row :
           reference_rows(reference_cells(open, &column), columns))
        sheet->push_back(row);
      open.clear();
    };
    for (size_t u = 0; u < units[f].size(); ++u) {
      if (u % static_cast<size_t>(lines_per_page) == 0) {
        end_stretch();
        sheets.emplace_back();
        sheet = &sheets.back();
        const long long page =
            first_pages[f] + static_cast<long long>(u) / lines_per_page;
        for (const std::string& row : reference_split_rows(
                 name_cells(files[f].first), "Page - " + std::to_string(page),
                 false, columns, date))
          sheet->push_back(row);
        sheet->push_back("");
      }
      std::string unit = units[f][u];
      line_open = true;
      const bool ends = !unit.empty() && unit.back() == '\n';
      if (ends) unit.pop_back();
      open += unit;
      if (ends) {
        end_stretch();
        line_open = false;
        column = 0;
      }
    }
    end_stretch();
  }
  return sheets;
}

}  // namespace vellix::testing
