// The structure of a PDF listing around its sheets, written once every
// listing sheet is out: the contents (laid out here, drawn by the caller),
// the bookmarks, the page labels, the page tree, the document's
// information and its catalogue. All of it is written from plain facts:
// the table's rows, the runs of sheets and the label ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/embedded_font.h"
#include "pdf/font_set.h"
#include "pdf/pdf_document.h"
#include "pdf/sheet_layout.h"

namespace vellix {

// The fixed objects, written at the end; the sheets and bookmarks follow
// them in the order of their numbers.
constexpr uint32_t kCatalog = 1;
constexpr uint32_t kPages = 2;
constexpr uint32_t kInfo = 3;
constexpr FontObjects kFont{4, 5, 6, 7, 8, 9};
constexpr uint32_t kOutlines = 10;
constexpr uint32_t kFixedObjects = 10;
/// A sheet is two objects, the page and its content stream.
constexpr uint32_t kObjectsPerSheet = 2;

/// Where a bookmark or a link leads: the top of a sheet's page object, at
/// the left edge of the half a page is on (0 for a whole sheet).
struct Destination {
  uint32_t sheet = 0;
  double left = 0;
};

/// A row of the table: the file's name, its first page number, and the
/// first sheet it printed on (0 for none) with the half of it.
struct TableRow {
  std::string name;
  int64_t first_page = 0;
  uint32_t first_sheet = 0;
  double first_left = 0;
  /// When the file last changed, for its headers' date.
  std::optional<int64_t> modified;
};

/// A run of listing slots (sheets, or with two pages a sheet halves)
/// whose labels count up from one range's start: first sheets of pages
/// `page`, `page` + 1, ..., or the later sheets `sheet`, `sheet` + 1, ...
/// of page `page`; or blanks.
struct LabelRange {
  uint32_t first = 0;  ///< the run's first listing slot, from 0
  int64_t page = 0;
  int64_t sheet = 1;  ///< of the page, from 1
  bool blank = false;
};

/// Adds listing slot `index` (from 0), sheet `sheet_of_page` (from 1) of
/// page `page`, to `ranges`: the last range goes on while the labels count
/// up by one.
void add_label(std::vector<LabelRange>* ranges, uint32_t index, int64_t page,
               int64_t sheet_of_page);
/// Adds listing slot `index`, a blank, to `ranges`.
void add_blank_label(std::vector<LabelRange>* ranges, uint32_t index);

/// What listing slot `slot` of `range`, which holds it, shows: sheet
/// `sheet` of page `page`, or a blank.
struct SlotLabel {
  int64_t page = 0;
  int64_t sheet = 1;
  bool blank = false;
};
SlotLabel slot_label(const LabelRange& range, uint32_t slot);

/// The page label of a sheet of two pages: both halves' ("3-4", "blank-6",
/// "7-7, sheet 2"), two sheets of one page as "7, sheets 2-3", a sheet of
/// two blanks "blank", and one whose right half holds nothing (`right`
/// null) its left half's ("5", "7, sheet 2").
std::string two_up_label(const SlotLabel& left, const SlotLabel* right);

/// Appends the destination "[sheet 0 R/XYZ left height null]": the top
/// of a sheet `height` points high, at the left edge of its half.
void append_destination(std::string* out, const Destination& to, double height);

/// Where each row's contents line leads: its first sheet, or for a file
/// that printed nothing that of the next file that printed something, or
/// past the last of them `last_listing`.
std::vector<Destination> link_targets(std::span<const TableRow> rows,
                                      const Destination& last_listing);

/// Lays out the contents, `title` centred above a line for each of `rows`,
/// at `columns` across and `sheet_rows` down, and hands `write_sheet` each
/// sheet in turn; a contents line's rows link to their table row.
void lay_out_contents(std::string_view title, std::span<const TableRow> rows,
                      size_t columns, int sheet_rows,
                      const std::function<void(const Sheet&)>& write_sheet);

/// Sheets written in a run of ordered objects, kObjectsPerSheet apart.
struct SheetRun {
  uint32_t first = 0;  ///< the first sheet's page object
  uint32_t count = 0;
};

/// What the document's structure is written from.
struct DocumentFacts {
  std::span<const TableRow> rows;
  std::span<const LabelRange> labels;
  SheetRun contents;
  /// Of the contents sheets, the blank ones at their end.
  uint32_t contents_blanks = 0;
  SheetRun listing;
  /// Pages a sheet (1, or 2 side by side), and the listing's slots.
  uint32_t slots = 1;
  uint32_t listing_slots = 0;
  double width = 0;   ///< sheet width in points, as printed
  double height = 0;  ///< sheet height in points
  /// The document's date, as pdf_date_text gives it.
  std::string_view date;
};

/// Writes the bookmarks, the page labels, the catalogue, the page tree
/// (with the resources of `fonts`) and the information to `doc`; the
/// fonts themselves follow, at the numbers the page tree names.
void write_document_structure(PdfDocument& doc, const FontSet& fonts,
                              const DocumentFacts& facts);

}  // namespace vellix
