// How listing pages sit on the sheets of paper: one a sheet, upright or
// turned a quarter, or two side by side on a turned sheet; and, for a
// double-sided print, the blanks that start every file on a front.
// A page's place on a sheet is a slot: a whole sheet, or one half of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/paper.h"

namespace vellix {

class SheetForm {
 public:
  SheetForm() = default;
  /// Sheets of `paper`, turned a quarter when `landscape` or `two_up` (two
  /// pages side by side are only ever set on a turned sheet).
  SheetForm(PaperSize paper, bool landscape, bool two_up, bool duplex);

  /// The sheet as printed, its width across.
  const PaperSize& sheet() const { return sheet_; }
  /// The area one listing page is laid out on: the sheet, or half of it.
  PaperSize page() const;
  /// Pages a sheet: 1, or 2 side by side.
  uint32_t slots() const { return slots_; }
  /// Where slot `slot` of a sheet begins, from the sheet's left edge.
  double slot_left(uint32_t slot) const;
  bool duplex() const { return duplex_; }

  /// The blank slots to put before a file whose first page would take
  /// slot `next` of its part of the document (the contents, or the
  /// listing after them, each begun on a front): with duplex as many as
  /// move it to the front of the next sheet when it would fall on a back,
  /// else none.
  uint32_t blanks_before_file(uint64_t next) const;
  /// The blank slots that end a part of `used` slots: those that fill its
  /// last sheet, and with duplex a blank back after a front.
  uint32_t blanks_to_end(uint64_t used) const;

  /// The drawing of the hairline between two halves, or nothing.
  std::string divider() const;

 private:
  PaperSize sheet_;
  uint32_t slots_ = 1;
  bool duplex_ = false;
};

}  // namespace vellix
