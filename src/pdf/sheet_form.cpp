#include "pdf/sheet_form.h"

#include <utility>

#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

// The hairline between two halves: drawn at half a point, the thinnest
// that every renderer shows on screen, in the grey of the line numbers.
constexpr double kDividerWidth = 0.5;
constexpr double kDividerGrey = 0.6;
// Its ends, in from the sheet's top and bottom edges (a quarter inch,
// inside the half-inch margins of the pages).
constexpr double kDividerInset = 18;

}  // namespace

SheetForm::SheetForm(PaperSize paper, bool landscape, bool two_up, bool duplex)
    : sheet_(paper), slots_(two_up ? 2 : 1), duplex_(duplex) {
  if ((landscape || two_up) && sheet_.width < sheet_.height)
    std::swap(sheet_.width, sheet_.height);
}

PaperSize SheetForm::page() const {
  return {sheet_.width / slots_, sheet_.height};
}

double SheetForm::slot_left(uint32_t slot) const {
  return sheet_.width / slots_ * slot;
}

uint32_t SheetForm::blanks_before_file(uint64_t next) const {
  if (!duplex_) return 0;
  const uint64_t sheet = next / slots_;
  // Sheets are counted from a front: the odd ones are backs.
  if (sheet % 2 == 0) return 0;
  return static_cast<uint32_t>((sheet + 1) * slots_ - next);
}

uint32_t SheetForm::blanks_to_end(uint64_t used) const {
  const uint64_t per_leaf = duplex_ ? 2ull * slots_ : slots_;
  const uint64_t over = used % per_leaf;
  return over == 0 ? 0 : static_cast<uint32_t>(per_leaf - over);
}

std::string SheetForm::divider() const {
  if (slots_ < 2) return {};
  std::string out = "q ";
  append_real(&out, kDividerGrey);
  out.append(" G ");
  append_real(&out, kDividerWidth);
  out.append(" w ");
  const double x = slot_left(1);
  append_reals(&out, {x, kDividerInset});
  out.append(" m ");
  append_reals(&out, {x, sheet_.height - kDividerInset});
  out.append(" l S Q\n");
  return out;
}

}  // namespace vellix
