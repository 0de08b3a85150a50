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
    if (row.first_sheet != 0)
      tree.add(row.name, row.first_sheet, row.first_left);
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
    append_destination(&text, Destination{node.sheet, node.left}, facts.height);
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

// Appends the label of sheet `index`, "/P" and `label`, to `text`.
void append_label(std::string* text, uint32_t index, std::string_view label) {
  append_int(text, index);
  text->append("<</P");
  append_text_string(text, label);
  text->append(">>\n");
}

// The labels of two-up listing sheets, each naming its two halves ("3-4").
void append_two_up_labels(std::string* text, const DocumentFacts& facts,
                          const std::function<void()>& write_out) {
  if (facts.labels.empty()) return;
  size_t range = 0;
  auto label_of = [&](uint32_t slot) {
    while (range + 1 < facts.labels.size() &&
           facts.labels[range + 1].first <= slot)
      ++range;
    return slot_label(facts.labels[range], slot);
  };
  for (uint32_t sheet = 0; sheet < facts.listing.count; ++sheet) {
    const uint32_t first = sheet * facts.slots;
    const SlotLabel left = label_of(first);
    SlotLabel right;
    const bool has_right = first + 1 < facts.listing_slots;
    if (has_right) right = label_of(first + 1);
    append_label(text, facts.contents.count + sheet,
                 two_up_label(left, has_right ? &right : nullptr));
    write_out();
  }
}

// Writes the page labels; gives their object's number.
uint32_t write_page_labels(PdfDocument& doc, const DocumentFacts& facts) {
  // Contents sheets read "Contents" (numbered when there are several),
  // listing sheets their page's number, and a page's later sheets "N,
  // sheet 2", "N, sheet 3", ...; a blank sheet "blank"; a sheet of two
  // pages both its halves' ("3-4").
  const uint32_t contents_sheets = facts.contents.count;
  const uint32_t drawn_contents = contents_sheets - facts.contents_blanks;
  const uint32_t number = doc.next_number();
  doc.begin_object(number);
  std::string text = "<</Nums[0<</P";
  append_text_string(&text, drawn_contents > 1 ? "Contents " : "Contents");
  text.append(drawn_contents > 1 ? "/S/D>>\n" : ">>\n");
  if (facts.contents_blanks > 0) append_label(&text, drawn_contents, "blank");
  auto write_out = [&]() {
    if (text.size() >= 4096) {
      doc.write(text);
      text.clear();
    }
  };
  if (facts.slots > 1) append_two_up_labels(&text, facts, write_out);
  for (const LabelRange& range :
       facts.slots > 1 ? std::span<const LabelRange>() : facts.labels) {
    if (range.blank) {
      append_label(&text, contents_sheets + range.first, "blank");
      write_out();
      continue;
    }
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
    write_out();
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
  if (!ranges->empty() && !ranges->back().blank) {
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

void add_blank_label(std::vector<LabelRange>* ranges, uint32_t index) {
  if (!ranges->empty() && ranges->back().blank) return;
  ranges->push_back(LabelRange{index, 0, 0, true});
}

SlotLabel slot_label(const LabelRange& range, uint32_t slot) {
  if (range.blank) return SlotLabel{0, 0, true};
  const auto run = static_cast<int64_t>(slot - range.first);
  if (range.sheet == 1) return SlotLabel{range.page + run, 1, false};
  return SlotLabel{range.page, range.sheet + run, false};
}

std::string two_up_label(const SlotLabel& left, const SlotLabel* right) {
  auto text = [](const SlotLabel& half) {
    if (half.blank) return std::string("blank");
    std::string label = std::to_string(half.page);
    if (half.sheet > 1) label += ", sheet " + std::to_string(half.sheet);
    return label;
  };
  if (right == nullptr || (left.blank && right->blank)) return text(left);
  if (!left.blank && !right->blank && left.page == right->page) {
    return std::to_string(left.page) + ", sheets " +
           std::to_string(left.sheet) + "-" + std::to_string(right->sheet);
  }
  return text(left) + "-" + text(*right);
}

void append_destination(std::string* out, const Destination& to,
                        double height) {
  out->append("[");
  append_ref(out, to.sheet);
  out->append("/XYZ ");
  append_reals(out, {to.left, height});
  out->append(" null]");
}

std::vector<Destination> link_targets(std::span<const TableRow> rows,
                                      const Destination& last_listing) {
  // A file that printed nothing shares its first page number with the next
  // file that printed something; after the last of them, its number is
  // one past the listing's, and its line leads to the listing's end. One
  // pass from the end settles every row.
  std::vector<Destination> targets(rows.size());
  Destination next = last_listing;
  for (size_t r = rows.size(); r-- > 0;) {
    if (rows[r].first_sheet != 0)
      next = Destination{rows[r].first_sheet, rows[r].first_left};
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
