#include "pdf/document_structure.h"

#include "pdf/outline_tree.h"
#include "pdf/pdf_syntax.h"
#include "version.h"

namespace vellix {

namespace {

constexpr const char* kCreator = "Vellix " VELLIX_VERSION;

// Writes the bookmarks; gives how many entries the outline shows.
int64_t write_outline(PdfDocument& doc, const DocumentFacts& facts) {
  OutlineTree tree;
  for (const TableRow& row : facts.rows) {
    if (row.first_sheet != 0) tree.add(row.name, row.first_sheet);
  }
  tree.settle(doc.next_number());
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
    append_destination(&text, node.sheet, facts.height);
    text.append(">>\n");
    doc.object(node.number, std::move(text));
  }
  const OutlineTree::Node& root = tree.root();
  std::string text = "<</Type/Outlines/Count ";
  append_int(&text, root.descendants);
  if (root.first != OutlineTree::kNone)
    append_children(&text, root.first, root.last);
  text.append(">>\n");
  doc.object(kOutlines, text);
  return root.descendants;
}

// Writes the page labels; gives their object's number.
uint32_t write_page_labels(PdfDocument& doc, const DocumentFacts& facts) {
  // Contents sheets read "Contents" (numbered when there are several),
  // listing sheets their page's number, and a page's later sheets "N,
  // sheet 2", "N, sheet 3", ...
  const uint32_t contents_sheets = facts.contents.count;
  const uint32_t number = doc.next_number();
  doc.begin_object(number);
  std::string text = "<</Nums[0<</P";
  append_text_string(&text, contents_sheets > 1 ? "Contents " : "Contents");
  text.append(contents_sheets > 1 ? "/S/D>>\n" : ">>\n");
  for (const LabelRange& range : facts.labels) {
    append_int(&text, contents_sheets + range.first);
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
      doc.write(text);
      text.clear();
    }
  }
  text.append("]>>\n");
  doc.write(text);
  doc.end_object();
  return number;
}

void write_catalog(PdfDocument& doc, uint32_t labels, int64_t outline_count) {
  std::string text = "<</Type/Catalog/Pages ";
  append_ref(&text, kPages);
  text.append("/Outlines ");
  append_ref(&text, kOutlines);
  text.append("/PageLabels ");
  append_ref(&text, labels);
  text.append(outline_count > 0 ? "/PageMode/UseOutlines>>\n" : ">>\n");
  doc.object(kCatalog, text);
}

void write_page_tree(PdfDocument& doc, const FontSet& fonts,
                     const DocumentFacts& facts) {
  std::string text = "<</Type/Pages/Count ";
  append_int(&text, facts.contents.count + facts.listing.count);
  text.append("/MediaBox[0 0 ");
  append_reals(&text, {facts.width, facts.height});
  text.append("]/Resources<</Font<<");
  // The fallback fonts are written after the page tree, each at the next
  // numbers in order.
  fonts.append_resources(&text, kFont, doc.next_number());
  text.append(">>/ProcSet[/PDF/Text]>>/Kids[");
  doc.begin_object(kPages);
  // The list can be long: it goes out piece by piece.
  auto add_kids = [&](const SheetRun& run) {
    for (uint32_t i = 0; i < run.count; ++i) {
      append_ref(&text, run.first + kObjectsPerSheet * i);
      text.push_back(i % 10 == 9 ? '\n' : ' ');
      if (text.size() >= 4096) {
        doc.write(text);
        text.clear();
      }
    }
  };
  add_kids(facts.contents);
  add_kids(facts.listing);
  text.append("]>>\n");
  doc.write(text);
  doc.end_object();
}

void write_info(PdfDocument& doc, const DocumentFacts& facts) {
  std::string title = "Listing of ";
  if (!facts.rows.empty()) title += facts.rows.front().name;
  if (facts.rows.size() == 2) title += " and 1 more file";
  if (facts.rows.size() > 2)
    title += " and " + std::to_string(facts.rows.size() - 1) + " more files";
  std::string text = "<</Title";
  append_text_string(&text, title);
  text.append("/Creator(").append(kCreator).append(")/Producer(");
  text.append(kCreator).append(")/CreationDate(").append(facts.date);
  text.append(")/ModDate(").append(facts.date).append(")>>\n");
  doc.object(kInfo, std::move(text));
}

}  // namespace

void add_label(std::vector<LabelRange>* ranges, uint32_t index, int64_t page,
               int64_t sheet_of_page) {
  if (!ranges->empty()) {
    const LabelRange& last = ranges->back();
    const auto run = static_cast<int64_t>(index - last.first);
    const bool follows = sheet_of_page == 1
                             ? last.sheet == 1 && page == last.page + run
                             : last.sheet > 1 && page == last.page &&
                                   sheet_of_page == last.sheet + run;
    if (follows) return;
  }
  ranges->push_back(LabelRange{index, page, sheet_of_page});
}

void append_destination(std::string* out, uint32_t sheet, double height) {
  out->append("[");
  append_ref(out, sheet);
  out->append("/XYZ 0 ");
  append_real(out, height);
  out->append(" null]");
}

std::vector<uint32_t> link_targets(std::span<const TableRow> rows,
                                   uint32_t last_listing_sheet) {
  // A file that printed nothing shares its first page number with the next
  // file that printed something; after the last of them, its number is
  // one past the listing's, and its line leads to the listing's end. One
  // pass from the end settles every row.
  std::vector<uint32_t> targets(rows.size(), 0);
  uint32_t next = last_listing_sheet;
  for (size_t r = rows.size(); r-- > 0;) {
    if (rows[r].first_sheet != 0) next = rows[r].first_sheet;
    targets[r] = next;
  }
  return targets;
}

void lay_out_contents(std::string_view title, std::span<const TableRow> rows,
                      size_t columns, int sheet_rows,
                      const std::function<void(const Sheet&)>& write_sheet) {
  // The contents are laid out a sheet at a time, so that a long table
  // costs no more memory than a sheet; a wrapped line is not split between
  // two sheets unless it is longer than one.
  PageLines chunk;
  int64_t used = 0;
  auto write_chunk = [&]() {
    for (const Sheet& sheet : lay_out_sheets(chunk.view(), columns, sheet_rows))
      write_sheet(sheet);
    chunk.clear();
    used = 0;
  };
  auto add = [&](const std::vector<PageLine>& lines) {
    const auto needed = static_cast<int64_t>(lines.size());
    if (used > 0 && used + needed > sheet_rows) write_chunk();
    for (const PageLine& line : lines) chunk.add() = line;
    used += needed;
  };
  // Two empty rows, the title in the middle of the width, an empty row.
  std::vector<PageLine> heading(4);
  heading[2] = line_of_text(title);
  const size_t title_columns = columns_of(heading[2].cells);
  if (columns > title_columns)
    heading[2].cells.insert(heading[2].cells.begin(),
                            (columns - title_columns) / 2, Cell{});
  add(heading);
  SplitLine entry;
  entry.dot_leaders = true;
  for (size_t r = 0; r < rows.size(); ++r) {
    PageLine name = line_of_text(rows[r].name);
    entry.left = std::move(name.cells);
    entry.left_extras = std::move(name.extras);
    entry.right.clear();
    append_cells(&entry.right, std::to_string(rows[r].first_page));
    std::vector<PageLine> lines = entry.rows(columns);
    for (PageLine& line : lines) line.link = static_cast<int64_t>(r);
    add(lines);
  }
  write_chunk();
}

void write_document_structure(PdfDocument& doc, const FontSet& fonts,
                              const DocumentFacts& facts) {
  const int64_t outline_count = write_outline(doc, facts);
  const uint32_t labels = write_page_labels(doc, facts);
  write_catalog(doc, labels, outline_count);
  write_page_tree(doc, fonts, facts);
  write_info(doc, facts);
}

}  // namespace vellix
