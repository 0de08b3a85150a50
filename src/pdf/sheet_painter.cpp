#include "pdf/sheet_painter.h"

#include <cstring>

#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

// Markers and hooks are drawn in a blue that prints as a mid grey.
constexpr const char* kMarkerFill = "0 0.35 0.75 rg\n";
constexpr const char* kMarkerStroke = "0 0.35 0.75 RG\n";
constexpr const char* kPlainFill = "0 g\n";

void append_point(std::string* out, double x, double y) {
  append_real(out, x);
  out->push_back(' ');
  append_real(out, y);
}

}  // namespace

void SheetPainter::append_glyph(char32_t code, std::string* run, bool* mapped,
                                uint16_t* glyph) {
  if (code < ascii_.size()) {
    AsciiGlyph& known = ascii_[code];
    if (known.size > 0 && known.size < 5) {
      run->append(known.bytes, known.size);
      *mapped = true;
      return;
    }
  }
  *glyph = font_.glyph(code, mapped);
  if (!*mapped) return;
  const size_t before = run->size();
  append_glyph_byte(run, static_cast<unsigned char>(*glyph >> 8));
  append_glyph_byte(run, static_cast<unsigned char>(*glyph & 0xFF));
  if (code < ascii_.size()) {
    AsciiGlyph& known = ascii_[code];
    known.size = static_cast<uint8_t>(run->size() - before);
    run->copy(known.bytes, known.size, before);
  }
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
  append_point(&out, kMargin, top + 0.2 * leading);
  out.append(" Td\n");

  bool marker_colour = false;
  std::string run;
  auto close_run = [&]() {
    if (run.empty()) return;
    out.push_back('(');
    out.append(run);
    out.append(")Tj\n");
    run.clear();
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
        const size_t at = run.size();
        run.resize(at + 4 * (row.count - i));
        char* p = run.data() + at;
        for (; i < row.count; ++i) {
          const Cell& d = row.cells[i];
          if (d.marker != marker_colour || !known_ascii(d.code)) break;
          std::memcpy(p, ascii_[d.code].bytes, 4);
          p += ascii_[d.code].size;
        }
        run.resize(static_cast<size_t>(p - run.data()));
        continue;
      }
      ++i;
      bool mapped = true;
      uint16_t glyph = 0;
      append_glyph(c.code, &run, &mapped, &glyph);
      if (mapped) continue;
      // A glyph that the ToUnicode map cannot turn back into this
      // character (a missing one's box, or a glyph shared with another
      // character) carries its text with it.
      close_run();
      out.append("/Span<</ActualText<FEFF");
      append_utf16_hex(&out, c.code);
      out.append(">>>BDC\n");
      append_glyph_byte(&run, static_cast<unsigned char>(glyph >> 8));
      append_glyph_byte(&run, static_cast<unsigned char>(glyph & 0xFF));
      close_run();
      out.append("EMC\n");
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
    append_point(&out, kMargin - 0.8 * cell, y + 0.6 * size);
    out.append(" m ");
    append_point(&out, kMargin - 0.8 * cell, y + 0.2 * size);
    out.append(" l ");
    append_point(&out, kMargin - 0.15 * cell, y + 0.2 * size);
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
