#include "pdf/sheet_painter.h"

#include <cstring>

#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

// Markers and hooks are drawn in a blue that prints as a mid grey.
constexpr const char* kMarkerFill = "0 0.35 0.75 rg\n";
constexpr const char* kMarkerStroke = "0 0.35 0.75 RG\n";
constexpr const char* kPlainFill = "0 g\n";

}  // namespace

void SheetPainter::remember_ascii(char32_t code, std::string_view bytes) {
  if (code >= ascii_.size()) return;
  AsciiGlyph& known = ascii_[code];
  // Five marks a character whose glyph cannot be shown plainly.
  known.size = static_cast<uint8_t>(bytes.empty() ? 5 : bytes.size());
  bytes.copy(known.bytes, bytes.size());
}

void SheetPainter::paint(const std::vector<Row>& rows, int tenths,
                         std::string* content, std::vector<LinkArea>* links,
                         MissingChars* missing) {
  const double size = tenths / 10.0;
  const double leading = kLeading * size;
  const double cell = geometry_.cell_em * size;
  const double top = geometry_.height - kMargin;
  // The first baseline lies 0.8 of a row below the top margin, which leaves
  // room above it for capitals and accents and below the last row for
  // descenders.
  auto baseline = [&](size_t r) {
    return top - 0.8 * leading - static_cast<double>(r) * leading;
  };

  std::string& out = *content;
  out.assign("BT\n/F1 ");
  append_real(&out, size);
  out.append(" Tf\n");
  append_real(&out, leading);
  out.append(" TL\n");
  append_reals(&out, {kMargin, top + 0.2 * leading});
  out.append(" Td\n");

  bool marker_colour = false;
  // The string being shown, "(" and glyph ids, open until ")Tj".
  bool in_run = false;
  auto open_run = [&]() {
    if (!in_run) out.push_back('(');
    in_run = true;
  };
  auto close_run = [&]() {
    if (in_run) out.append(")Tj\n");
    in_run = false;
  };
  auto append_id = [&](uint16_t glyph) {
    append_glyph_byte(&out, static_cast<unsigned char>(glyph >> 8));
    append_glyph_byte(&out, static_cast<unsigned char>(glyph & 0xFF));
  };
  for (const Row& row : rows) {
    out.append("T*\n");
    size_t i = 0;
    while (i < row.count) {
      const Cell& c = row.cells[i];
      if (c.marker != marker_colour) {
        close_run();
        out.append(c.marker ? kMarkerFill : kPlainFill);
        marker_colour = c.marker;
      }
      // A stretch of ASCII characters whose glyphs are known is copied
      // straight in: most of the text goes this way.
      if (known_ascii(c.code)) {
        open_run();
        const size_t at = out.size();
        out.resize(at + 4 * (row.count - i));
        char* p = out.data() + at;
        for (; i < row.count; ++i) {
          const Cell& d = row.cells[i];
          if (d.marker != marker_colour || !known_ascii(d.code)) break;
          std::memcpy(p, ascii_[d.code].bytes, 4);
          p += ascii_[d.code].size;
        }
        out.resize(static_cast<size_t>(p - out.data()));
        continue;
      }
      ++i;
      bool mapped = true;
      const uint16_t glyph = font_.glyph(c.code, &mapped);
      if (mapped) {
        open_run();
        const size_t at = out.size();
        append_id(glyph);
        remember_ascii(c.code, std::string_view(out).substr(at));
        continue;
      }
      // A glyph that the ToUnicode map cannot turn back into this
      // character (a missing one's box, or a glyph shared with another
      // character) carries its text with it.
      close_run();
      out.append("/Span<</ActualText<FEFF");
      append_utf16_hex(&out, c.code);
      out.append(">>>BDC\n");
      open_run();
      append_id(glyph);
      close_run();
      out.append("EMC\n");
      remember_ascii(c.code, {});
      if (glyph == 0 && row.number > 0 && missing != nullptr) {
        if (missing->count == 0) {
          missing->first = c.code;
          missing->line = row.number;
        }
        ++missing->count;
      }
    }
    close_run();
  }
  out.append("ET\n");
  if (marker_colour) out.append(kPlainFill);

  bool hooks = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].continued) continue;
    if (!hooks) {
      out.append("q\n");
      out.append(kMarkerStroke);
      append_real(&out, 0.08 * size);
      out.append(" w\n");
      hooks = true;
    }
    // A hook in the margin, like an arrow turning right into the row.
    const double y = baseline(r);
    append_reals(&out, {kMargin - 0.8 * cell, y + 0.6 * size});
    out.append(" m ");
    append_reals(&out, {kMargin - 0.8 * cell, y + 0.2 * size});
    out.append(" l ");
    append_reals(&out, {kMargin - 0.15 * cell, y + 0.2 * size});
    out.append(" l S\n");
  }
  if (hooks) out.append("Q\n");

  if (links == nullptr) return;
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row.link < 0) continue;
    const double y0 = baseline(r) - 0.2 * leading;
    const double x1 =
        kMargin + static_cast<double>(row.count > 0 ? row.count : 1) * cell;
    // The rows of one wrapped contents line make one area.
    if (!links->empty() && links->back().row == row.link && r > 0 &&
        rows[r - 1].link == row.link) {
      links->back().y0 = y0;
      if (x1 > links->back().x1) links->back().x1 = x1;
      continue;
    }
    links->push_back(LinkArea{kMargin, y0, x1, y0 + leading, row.link});
  }
}

}  // namespace vellix
