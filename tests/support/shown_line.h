// A line of cells written out as text, for tests of the line builder and
// the sheet layout: each run of markers in brackets, a wide character's
// tail as nothing, a combining mark after its cell, an invisible character
// after its cell as its number in braces.
#pragma once

#include <cstdio>
#include <string>

#include "pdf/line_builder.h"
#include "support/reference_pdf_text.h"

namespace vellix::testing {

inline std::string shown(const PageLine& line) {
  if (line.as_text) return line.text;  // plain cells, a byte each
  std::string text;
  bool marker = false;
  for (size_t i = 0; i < line.cells.size(); ++i) {
    const Cell& cell = line.cells[i];
    if (cell.marker != marker) text += cell.marker ? "[" : "]";
    marker = cell.marker;
    if (!cell.wide_tail) text += reference_utf8(cell.code);
    for (const CellExtra& extra : line.extras) {
      if (extra.cell != i) continue;
      char hex[16];
      std::snprintf(hex, sizeof hex, "{%04X}",
                    static_cast<unsigned>(extra.code));
      text += extra.drawn ? reference_utf8(extra.code) : hex;
    }
  }
  if (marker) text += "]";
  return text;
}

}  // namespace vellix::testing
