// Lays out one row of text as the PDF's painter does, with FONT as the
// main font and the system's engines, for the checks against hb-shape
// and fribidi.
//   shape_row FONT FACE TEXT   (TEXT in UTF-8, or @FILE for FILE's bytes:
//                               Windows hands a program's narrow arguments
//                               over in its code page)
// Prints three lines: the row's clusters in display order, each in logical
// order within itself; its units from the left, each as its glyphs
// "glyph@x,y" (thousandths of the type size from the unit's pen start)
// separated by blanks, the units by "|"; and the cells of each unit from
// the left, "first+count", separated by blanks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "host/host.h"
#include "pdf/font_set.h"
#include "pdf/shaped_row.h"
#include "text/grapheme_clusters.h"

namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: shape_row FONT FACE TEXT\n");
    return 2;
  }
  vellix::ProcessHost process;
  std::string err;
  std::optional<vellix::TrueTypeFont> font = vellix::load_font_file(
      process.host().fs, argv[1], &err, std::atoi(argv[2]));
  if (!font) {
    std::fprintf(stderr, "shape_row: %s\n", err.c_str());
    return 1;
  }
  vellix::FontSet fonts(vellix::PdfFonts{std::move(*font),
                                         vellix::FontFallback(),
                                         process.host().system.text_shaping()});
  std::string text = argv[3];
  if (text.starts_with("@")) {
    std::ifstream in(text.substr(1), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const vellix::PageLine line = vellix::line_of_text(text);
  vellix::SheetRow row;
  row.cells = line.cells.data();
  row.count = line.cells.size();
  row.line = &line;
  vellix::ShapedRow shaped;
  vellix::shape_row(row, fonts, fonts.main().cell_width(), &shaped);
  std::vector<vellix::RowUnit> units = shaped.units;
  std::stable_sort(units.begin(), units.end(),
                   [](const vellix::RowUnit& a, const vellix::RowUnit& b) {
                     return a.first_cell < b.first_cell;
                   });
  std::string order, glyphs, cells;
  for (const vellix::RowUnit& unit : units) {
    if (!cells.empty()) cells += " ";
    cells += std::to_string(unit.first_cell) + "+" + std::to_string(unit.cells);
    // The unit's clusters, right to left where it reads so.
    std::vector<std::string> clusters;
    vellix::ClusterBreaker breaker;
    for (char32_t c : unit.text) {
      if (breaker.starts_cluster(c)) clusters.emplace_back();
      clusters.back() += utf8(c);
    }
    if (unit.rtl) std::reverse(clusters.begin(), clusters.end());
    for (const std::string& cluster : clusters) order += cluster;
    if (unit.first_glyph == unit.end_glyph) continue;
    if (!glyphs.empty()) glyphs += "|";
    // In the order the engine drew them, which the painter writes in the
    // order of their characters.
    std::vector<vellix::RowGlyph> drawn(
        shaped.glyphs.begin() + static_cast<ptrdiff_t>(unit.first_glyph),
        shaped.glyphs.begin() + static_cast<ptrdiff_t>(unit.end_glyph));
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const vellix::RowGlyph& a, const vellix::RowGlyph& b) {
                       return a.drawn < b.drawn;
                     });
    for (size_t k = 0; k < drawn.size(); ++k) {
      const vellix::RowGlyph& g = drawn[k];
      if (k > 0) glyphs += " ";
      glyphs += std::to_string(g.glyph) + "@" + std::to_string(g.x) + "," +
                std::to_string(g.y);
    }
  }
  std::printf("%s\n%s\n%s\n", order.c_str(), glyphs.c_str(), cells.c_str());
  return 0;
}
