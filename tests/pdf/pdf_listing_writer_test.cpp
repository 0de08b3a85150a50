#include "pdf/pdf_listing_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_host.h"
#include "support/pdf_sheet_text.h"
#include "support/pdf_structure.h"
#include "support/whole_file.h"

namespace vellix {
namespace {

constexpr char kFontPath[] = VELLIX_TEST_FONT;

// The PDF of one file `name` whose single page holds `lines`, on Letter.
std::string pdf_of_one_page(const std::string& name,
                            const std::vector<std::string>& lines,
                            std::string* err_text) {
  std::string err;
  std::optional<TrueTypeFont> font =
      TrueTypeFont::parse(testing::read_whole_file(kFontPath), &err);
  EXPECT_TRUE(font) << err;
  if (!font) return "";
  testing::StringSink out, errors;
  Diagnostics diag(errors);
  PdfSettings settings;
  settings.form = SheetForm(*paper_named("letter"), false, false, false);
  settings.date = "D:20000101000000Z";
  PdfListingWriter writer(out, PdfFonts{std::move(*font), FontFallback()},
                          settings, diag);
  const ContentsRow rows[] = {{name, 1}};
  writer.contents(ContentsFacts{"Table of Contents", rows});
  writer.begin_file(0);
  writer.page_header(PageFacts{name, 1});
  for (const std::string& line : lines) writer.unit(line + "\n");
  writer.end_file();
  EXPECT_TRUE(writer.finish(&err)) << err;
  *err_text = errors.bytes;
  return out.bytes;
}

// Line i of a page whose lines straddle sheets: some wrap over three rows.
std::vector<std::string> varied_lines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const size_t width = i % 7 == 0 ? 400 : static_cast<size_t>(i % 50);
    lines.push_back(std::to_string(i) + ":" +
                    std::string(width, static_cast<char>('a' + i % 26)));
  }
  return lines;
}

TEST(PdfListingWriterTest, LongPagesGoOutASheetAtATimeWithNothingLost) {
  struct Case {
    int lines;
    bool varied;       // varied_lines, or lines of one character
    size_t sheets;     // of the page
    std::string size;  // of each of them
  };
  // 118 rows of text a sheet at 5 points (120 rows); a page of more than
  // eight sheets' worth of lines, 960, is not held, and goes out at 5
  // points as it is read. One held whole is set as large as leaves it on
  // as few sheets: 900 lines on 8 sheets of 113 at 5.2 points (115 rows).
  const std::vector<Case> cases = {
      {150, true, 2, "6"},
      {3000, true, 33, "5"},
      {900, false, 8, "5.2"},
      {1000, false, 9, "5"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines =
        c.varied ? varied_lines(c.lines)
                 : std::vector<std::string>(static_cast<size_t>(c.lines), "x");
    std::string err;
    const std::string pdf = pdf_of_one_page("f.c", lines, &err);
    EXPECT_EQ(err, "");
    std::string why;
    EXPECT_TRUE(testing::check_pdf_structure(pdf, &why)) << why;
    const std::vector<testing::SheetText> sheets =
        testing::pdf_sheet_texts(pdf);
    // The listing's sheets, then the contents.
    ASSERT_EQ(sheets.size(), c.sheets + 1) << c.lines;
    std::string text;
    for (size_t s = 0; s < c.sheets; ++s) {
      const testing::SheetText& sheet = sheets[s];
      EXPECT_EQ(sheet.size, c.size) << c.lines << ", sheet " << s;
      ASSERT_GE(sheet.rows.size(), 3u);
      const std::string page = s == 0 ? "Page - 1" : "Page - 1 (continued)";
      EXPECT_EQ(sheet.rows[0].substr(0, 3), "f.c");
      EXPECT_EQ(sheet.rows[0].substr(sheet.rows[0].size() - page.size()), page);
      EXPECT_EQ(sheet.rows[1], "");
      EXPECT_LE(sheet.rows.size(), 120u);
      for (size_t r = 2; r < sheet.rows.size(); ++r) text += sheet.rows[r];
    }
    std::string expected;
    for (const std::string& line : lines) expected += line;
    EXPECT_EQ(text.size(), expected.size()) << c.lines;
    EXPECT_TRUE(text == expected) << c.lines;
  }
}

}  // namespace
}  // namespace vellix
