#include "pdf/sheet_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "support/whole_file.h"

namespace vellix {
namespace {

constexpr char kFontPath[] = VELLIX_TEST_FONT;

// Everything a sheet's painting depends on, for one way of keeping lines.
struct Painting {
  std::vector<std::string> contents;  // each sheet's
  std::vector<std::string> rows;      // each row: kind, flags, count, cells
};

// Lays out `lines` at `columns` by `rows` behind a two-row header and
// paints every sheet with a gutter of `gutter`, in a painter of its own.
Painting paint_all(std::span<const PageLine> lines, size_t columns, int rows,
                   int gutter) {
  std::string err;
  std::optional<TrueTypeFont> font =
      TrueTypeFont::parse(testing::read_whole_file(kFontPath), &err);
  EXPECT_TRUE(font) << err;
  FontSet fonts(PdfFonts{std::move(*font), FontFallback()});
  const SheetGeometry geometry{612, 792, 0.6};
  SheetPainter painter(fonts, geometry);
  std::vector<PageLine> header(2);
  append_cells(&header[0].cells, "name.c");
  append_cells(&header[1].cells, "Page - 1");
  Painting out;
  for (const Sheet& sheet :
       lay_out_sheets(lines, columns, rows, header, header)) {
    std::string content;
    MissingChars missing;
    painter.paint(sheet, 70, gutter, &content, nullptr, &missing);
    out.contents.push_back(content);
    for (const SheetRow& row : sheet) {
      std::string cells;
      for (size_t i = 0; i < row.count; ++i) {
        const Cell c =
            row.text != nullptr
                ? Cell{static_cast<unsigned char>(row.text[i]), false}
                : row.cells[i];
        cells += std::to_string(cell_bits(c)) + ",";
      }
      out.rows.push_back(std::to_string(static_cast<int>(row.kind)) + " " +
                         std::to_string(row.continued) + " " +
                         std::to_string(row.number) + " " +
                         std::to_string(row.line_index) + ":" +
                         std::to_string(row.cell_index) + " " + cells);
    }
  }
  return out;
}

// Lines that are plain ASCII are kept as their bytes, the rest as cells; a
// line kept as text is cut, laid out and painted exactly as the same line
// made of cells.
TEST(SheetPainterTest, LinesKeptAsTextPaintAsTheirCells) {
  struct Case {
    std::string label;
    std::vector<std::string> units;
    size_t columns;
    size_t text_lines;  // kept as text
  };
  const std::string ten = "0123456789";
  const std::vector<Case> cases = {
      {"plain lines", {"int main() {\n", "  return 0;\n", "}\n"}, 40, 3},
      {"tabs", {"\tx = 1;\n", "a\tb\tc\n", "\t\t\n"}, 40, 3},
      {"empty lines", {"\n", "\n", "x\n", "\n"}, 40, 4},
      {"exactly the width", {ten + ten + "\n", ten + ten + "x\n"}, 20, 2},
      {"wrapped over rows", {ten + ten + ten + ten + ten + "\n"}, 7, 1},
      {"a tab across the width", {"abcdef\tgh\n"}, 7, 1},
      // A line stops being plain at its first other character, late or
      // early, and stays cells after it.
      {"wide late", {ten + "\xe4\xb8\xad" + ten + "\n", "plain\n"}, 11, 1},
      {"wide at the cut", {"abcd\xe4\xb8\xad\xe4\xb8\xad\n"}, 5, 0},
      {"marker",
       {"a\x01"
        "b\n",
        "\x7f\n", "x\xff\n"},
       40,
       0},
      {"accent", {"cafe\xcc\x81 ok\n"}, 40, 0},
      {"in units", {"abc", "def", "\tg", "\xc3", "\xa9h\n", "ij\n"}, 6, 1},
      {"unfinished", {"tail"}, 3, 1},
  };
  for (const Case& c : cases) {
    PageLines built;
    LineBuilder builder;
    builder.start_file();
    for (const std::string& unit : c.units) builder.add_unit(unit, &built);
    builder.end_file(&built);
    std::vector<PageLine> as_built(built.view().begin(), built.view().end());
    std::vector<PageLine> as_cells = as_built;
    size_t text_lines = 0;
    for (PageLine& line : as_cells) {
      if (line.as_text) ++text_lines;
      to_cells(&line);
      EXPECT_FALSE(line.as_text) << c.label;
    }
    EXPECT_EQ(text_lines, c.text_lines) << c.label;
    for (int gutter : {0, 5}) {
      const std::string what = c.label + ", gutter " + std::to_string(gutter);
      const Painting text = paint_all(as_built, c.columns, 8, gutter);
      const Painting cells = paint_all(as_cells, c.columns, 8, gutter);
      EXPECT_EQ(text.rows, cells.rows) << what;
      EXPECT_EQ(text.contents, cells.contents) << what;
    }
  }
}

TEST(SheetPainterTest, ALineKeptAsTextCutAtASheetKeepsItsRest) {
  PageLines lines;
  LineBuilder builder;
  builder.start_file();
  builder.add_unit("abcdefgh\n", &lines);
  ASSERT_TRUE(lines.view().front().as_text);
  lines.drop_front(0, 3);
  const PageLine& rest = lines.view().front();
  EXPECT_TRUE(rest.continued);
  EXPECT_EQ(rest.text, "defgh");
  EXPECT_EQ(rows_for(rest, 2), 3);
  EXPECT_EQ(rows_for(rest, 5), 1);
}

}  // namespace
}  // namespace vellix
