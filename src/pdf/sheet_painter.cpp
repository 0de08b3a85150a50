#include "pdf/sheet_painter.h"

#include <algorithm>
#include <cstring>

#include "pdf/pdf_syntax.h"
#include "text/word_class.h"

namespace vellix {

namespace {

// Markers and hooks are drawn in a blue that prints as a mid grey; line
// numbers and the rule under the header in a grey that stays out of the
// way of the text.
constexpr const char* kMarkerFill = "0 0.35 0.75 rg\n";
constexpr const char* kMarkerStroke = "0 0.35 0.75 RG\n";
constexpr const char* kPlainFill = "0 g\n";
constexpr const char* kGreyFill = "0.45 g\n";
constexpr const char* kGreyStroke = "0.45 G\n";
// How far a glyph narrower than its cells moves in from their left edge
// at most, in thousandths of the type size.
constexpr int kMostLead = 50;
// The rule under a header, in points: a quarter point printed, but mutool
// and Ghostscript drew it as nothing on screen at usual zooms; half a
// point shows in every renderer.
constexpr double kRuleWidth = 0.5;
// What ends a string of glyphs and shows it, and what moves to the next
// row: once or more a row, so written with their lengths known.
constexpr std::string_view kShowRun = ")Tj\n";
constexpr std::string_view kNextRow = "T*\n";
constexpr char32_t kJoiner = 0x200D;

// A cell of the row, whichever form its line is kept in.
Cell cell_of(const SheetRow& row, size_t k) {
  return row.text != nullptr
             ? Cell{static_cast<unsigned char>(row.text[k]), false}
             : row.cells[k];
}

// The cells of a word on a row, and the font of its characters that the
// main font lacks (-1 for each its own).
struct RowWord {
  size_t begin = 0, end = 0;
  int font = -1;
};

// The word around cell `k` of `row`; `foreign` is room for its
// characters that the main font lacks.
RowWord word_around(const SheetRow& row, size_t k, FontSet& fonts,
                    std::u32string* foreign) {
  // A wide character's tail goes with its head.
  auto in_word = [&row](size_t at) {
    Cell c = cell_of(row, at);
    if (c.wide_tail && at > 0) c = cell_of(row, at - 1);
    return !c.wide_tail && !c.marker && word_class(c.code) != WordClass::kBreak;
  };
  RowWord word{k, k + 1};
  if (!in_word(k)) return word;
  while (word.begin > 0 && in_word(word.begin - 1)) --word.begin;
  foreign->clear();
  bool letters = true;  // narrow ones
  int first = -1;       // the first one's own fallback
  bool mixed = false;   // another has another
  size_t at = word.begin;
  for (; at < row.count; ++at) {
    const Cell c = cell_of(row, at);
    if (c.wide_tail) continue;  // its head was in the word
    const WordClass kind = word_class(c.code);
    if (c.marker || kind == WordClass::kBreak) break;
    const int own = fonts.own_fallback(c.code);
    if (own < 0) continue;
    foreign->push_back(c.code);
    letters &= kind == WordClass::kLetter &&
               !(at + 1 < row.count && cell_of(row, at + 1).wide_tail);
    if (first < 0) first = own;
    mixed |= own != first;
  }
  word.end = at;
  // Where every one already comes from one font and none is a letter
  // that the main font's sibling may draw, each keeps its own.
  if (mixed || letters) word.font = fonts.word_font(*foreign, letters);
  return word;
}

}  // namespace

void SheetPainter::remember_ascii(char32_t code, std::string_view bytes) {
  // The tail of a wide character has code 0 and is never a plain cell.
  if (code == 0 || code >= ascii_.size()) return;
  // A three-byte code with two escaped bytes, five in the string, does not
  // fit; its character, first drawn after thousands of others in the main
  // font, goes the longer way.
  if (bytes.size() > sizeof(AsciiGlyph::bytes)) bytes = {};
  AsciiGlyph& known = ascii_[code];
  known.size = static_cast<uint8_t>(bytes.size());
  bytes.copy(known.bytes, bytes.size());
}

void SheetPainter::append_shaped(std::string* content, const SheetRow& row,
                                 MissingChars* missing, TextState* state) {
  std::string& out = *content;
  shape_row(row, fonts_, fonts_.main().cell_width(), &shaped_);
  if (shaped_.missing > 0 && row.number > 0 && missing != nullptr) {
    if (missing->count == 0) {
      missing->first = shaped_.first_missing;
      missing->line = row.number;
    }
    missing->count += shaped_.missing;
  }
  const int cell_width = fonts_.main().cell_width();
  // Where the pen stands, in thousandths of the type size from the row's
  // start. A unit's first glyph is moved from there to its place; each
  // glyph then moves on, through the character spacing, to where the next
  // one stands and the last to the end of the unit's cells, so that a text
  // extractor sees each unit's glyphs cover its cells, without a gap or
  // an overlap at which it would see a blank or a new line.
  double pen = 0;
  double spacing = 0;  // the character spacing set, in points
  for (const RowUnit& unit : shaped_.units) {
    if (unit.first_glyph == unit.end_glyph) continue;
    if (unit.marker != state->marker_colour) {
      out.append(unit.marker ? kMarkerFill : kPlainFill);
      state->marker_colour = unit.marker;
    }
    if (unit.actual) {
      out.append("/Span<</ActualText<FEFF");
      for (char32_t c : unit.text) append_utf16_hex(&out, c);
      out.append(">>>BDC\n");
    }
    const double squeeze = unit.squeeze;
    if (squeeze != 1) {
      append_real(&out, 100.0 * squeeze);
      out.append(" Tz\n");
    }
    const double start =
        static_cast<double>(unit.first_cell) * cell_width + unit.lead * squeeze;
    const double end =
        static_cast<double>(unit.first_cell + unit.cells) * cell_width;
    auto target = [&](size_t k) {
      return k < unit.end_glyph ? start + shaped_.glyphs[k].x * squeeze : end;
    };
    for (size_t k = unit.first_glyph; k < unit.end_glyph; ++k) {
      const RowGlyph& g = shaped_.glyphs[k];
      if (g.font != state->font) {
        out.append("/F");
        append_int(&out, g.font + 1);
        out.push_back(' ');
        append_real(&out, state->size);
        out.append(" Tf\n");
        state->font = g.font;
      }
      // The move of a string's number and the spacing are both scaled by
      // the squeeze.
      // The glyph's width is the room to the next on its first use; any
      // other use makes up the difference in spacing.
      // (A glyph drawn left of the one before, as a vowel sign before its
      // consonant, has none.)
      const int width = fonts_.font(g.font).set_width(
          g.glyph, std::max(0, static_cast<int>(round_to_whole(
                                   (target(k + 1) - target(k)) / squeeze))));
      const double wanted =
          static_cast<double>(
              round_to_whole((target(k + 1) - target(k)) / squeeze - width)) *
          state->size / 1000.0;
      if (wanted != spacing) {
        append_real(&out, wanted);
        out.append(" Tc\n");
        spacing = wanted;
      }
      if (g.y != 0) {
        append_real(&out, g.y * state->size / 1000.0);
        out.append(" Ts\n");
      }
      const auto move =
          static_cast<int>(round_to_whole((target(k) - pen) / squeeze));
      out.push_back('[');
      if (move != 0) append_int(&out, -move);
      out.push_back('(');
      const GlyphCode code = fonts_.font(g.font).code_reading(
          g.glyph, std::u32string_view(shaped_.readings)
                       .substr(g.reading_begin, g.reading_size));
      for (uint8_t b = 0; b < code.size; ++b)
        append_glyph_byte(&out, code.bytes[b]);
      out.append(")]TJ\n");
      pen = target(k + 1);
      if (g.y != 0) out.append("0 Ts\n");
    }
    if (squeeze != 1) out.append("100 Tz\n");
    if (unit.actual) out.append("EMC\n");
  }
  // The rows after this one are drawn without spacing.
  if (spacing != 0) out.append("0 Tc\n");
}

// The string being shown on a row, "(" and glyph codes, open until ")Tj",
// and the text state it shares with the rows after.
class SheetPainter::TextRun {
 public:
  TextRun(std::string* out, const SheetRow& row, MissingChars* missing,
          FontSet& fonts, TextState* state, std::u32string* reading)
      : out(*out),
        row(row),
        reading(*reading),
        fonts_(fonts),
        state_(*state),
        missing_(missing) {}

  void open() {
    if (!open_) out.push_back('(');
    open_ = true;
  }
  void close() {
    if (open_) out.append(kShowRun);
    open_ = false;
  }
  // The fast path writes the "(" and the ")Tj" itself.
  void set_open(bool open) { open_ = open; }
  bool is_open() const { return open_; }

  void use_font(uint16_t font) {
    if (font == state_.font) return;
    close();
    out.append("/F");
    append_int(&out, font + 1);
    out.push_back(' ');
    append_real(&out, state_.size);
    out.append(" Tf\n");
    state_.font = font;
  }
  void use_colour(bool marker) {
    if (marker == state_.marker_colour) return;
    close();
    out.append(marker ? kMarkerFill : kPlainFill);
    state_.marker_colour = marker;
  }
  void append_code(uint16_t font, uint16_t glyph) {
    const GlyphCode code = fonts_.font(font).code_reading(glyph, reading);
    for (uint8_t k = 0; k < code.size; ++k)
      append_glyph_byte(&out, code.bytes[k]);
  }
  // Shows `glyph` moved by `before` and followed by `after`, in thousandths
  // of the type size (TJ's numbers move the other way).
  void show(uint16_t font, uint16_t glyph, int before, int after) {
    close();
    out.push_back('[');
    if (before != 0) append_int(&out, -before);
    out.push_back('(');
    append_code(font, glyph);
    out.push_back(')');
    if (after != 0) append_int(&out, -after);
    out.append("]TJ\n");
  }
  // Counts `code` as a character of the file that no font has.
  void note_missing(char32_t code) {
    if (row.number <= 0 || missing_ == nullptr) return;
    if (missing_->count == 0) {
      missing_->first = code;
      missing_->line = row.number;
    }
    ++missing_->count;
  }
  const TextState& state() const { return state_; }

  std::string& out;
  const SheetRow& row;
  // What the next glyph's code reads back as, where not its own character
  // (see append_with_text); empty for its own.
  std::u32string& reading;
  // A zero width joiner that ended the last cell's characters, which goes
  // with the next character's glyph: pdf.js drops a glyph whose text ends
  // in a joiner.
  bool carried_joiner = false;
  // The word last met, whose characters that the main font lacks come
  // from one font where one has them all.
  RowWord word;

 private:
  FontSet& fonts_;
  TextState& state_;
  MissingChars* missing_;
  bool open_ = false;
};

namespace {

// The extras of cell `index` of `line`, as [*first, *end).
void extras_of(const PageLine* line, size_t index, const CellExtra** first,
               const CellExtra** end) {
  const std::vector<CellExtra>& extras = line->extras;
  *first = std::lower_bound(
      extras.data(), extras.data() + extras.size(),
      static_cast<uint32_t>(index),
      [](const CellExtra& e, uint32_t v) { return e.cell < v; });
  *end = *first;
  while (*end != extras.data() + extras.size() && (*end)->cell == index) ++*end;
}

}  // namespace

void SheetPainter::append_text(std::string* content, const SheetRow& row,
                               MissingChars* missing, TextState* state) {
  if (fonts_.shaping() != nullptr && row_needs_shaping(row)) {
    append_shaped(content, row, missing, state);
    return;
  }
  reading_.clear();
  TextRun run(content, row, missing, fonts_, state, &reading_);
  size_t i = 0;
  while (i < row.count) {
    const Cell c = cell_of(row, i);
    run.use_colour(c.marker);
    // A stretch of ASCII characters whose glyphs are known is copied
    // straight in: most of the text goes this way.
    if (plain_ascii(c.code) && !c.extras && state->font == 0 &&
        !run.carried_joiner) {
      i = copy_ascii(run, i);
      continue;
    }
    i = append_cell(run, i);
  }
  run.close();
}

size_t SheetPainter::copy_ascii(TextRun& run, size_t i) const {
  std::string& out = run.out;
  const SheetRow& row = run.row;
  // Room for the stretch, with the "(" that opens a string and the ")Tj"
  // that closes it where the stretch ends the row, as it mostly does: a
  // row's appends one by one took a fifth of the painting.
  const size_t at = out.size();
  out.resize(at + 1 + 4 * (row.count - i) + kShowRun.size());
  // Locals, so that the stores into the content, which may alias anything,
  // do not make each step load them again.
  char* p = out.data() + at;
  if (!run.is_open()) *p++ = '(';
  const size_t count = row.count;
  const AsciiGlyph* const known = ascii_.data();
  // Copies glyphs while `key_of` names one that is known.
  auto copy_known = [&](auto key_of) {
    for (; i < count; ++i) {
      const uint32_t key = key_of(i);
      if (key >= kAsciiGlyphs || known[key].size == 0) break;
      std::memcpy(p, known[key].bytes, 4);
      p += known[key].size;
    }
  };
  if (row.text != nullptr) {
    // Printable ASCII, which the mask keeps as it is while telling the
    // compiler that the key is within the table.
    copy_known([text = row.text](size_t k) {
      return static_cast<uint32_t>(text[k] & 0x7F);
    });
  } else {
    // Below kAsciiGlyphs only for ASCII in the colour set, with no extras
    // and not a wide tail; the tail, code 0, has size 0 as has any glyph
    // not copied as bytes.
    const uint32_t colour = run.state().marker_colour ? kMarkerBit : 0;
    copy_known([cells = row.cells, colour](size_t k) {
      return cell_bits(cells[k]) ^ colour;
    });
  }
  run.set_open(i != count);
  if (i == count) {
    kShowRun.copy(p, kShowRun.size());
    p += kShowRun.size();
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return i;
}

size_t SheetPainter::append_cell(TextRun& run, size_t i) {
  const SheetRow& row = run.row;
  const int cell_width = fonts_.main().cell_width();
  const Cell c = cell_of(row, i);
  const size_t here = i;
  ++i;
  if (c.wide_tail) {
    // Only a row too narrow for a wide character starts with its tail.
    run.close();
    run.out.push_back('[');
    append_int(&run.out, -cell_width);
    run.out.append("]TJ\n");
    return i;
  }
  const bool wide = i < row.count && cell_of(row, i).wide_tail;
  if (wide) ++i;  // the tail is drawn with its head
  const int span = wide ? 2 * cell_width : cell_width;
  RowWord& word = run.word;
  const GlyphChoice g = fonts_.glyph_in_word(c.code, [&]() {
    if (here < word.begin || here >= word.end)
      word = word_around(row, here, fonts_, &foreign_);
    return word.font;
  });
  if (!g.found) run.note_missing(c.code);
  if (g.mapped && !c.extras && !run.carried_joiner) {
    if (g.font == 0 && !wide) {
      run.use_font(0);
      run.open();
      const size_t at = run.out.size();
      run.append_code(0, g.glyph);
      remember_ascii(c.code, std::string_view(run.out).substr(at));
      return i;
    }
    if (g.font != 0) {
      append_fitted(run, g, span);
      return i;
    }
  }
  remember_ascii(c.code, {});
  append_with_text(run, CellGlyph{c, row.cell_index + here, i, g, span, wide});
  return i;
}

void SheetPainter::append_fitted(TextRun& run, const GlyphChoice& g, int span) {
  // As fit(), without its text beside it: what it wrote before.
  run.use_font(g.font);
  run.close();
  auto [known, fresh] = fitted_.try_emplace(uint32_t{g.font} << 16 | g.glyph);
  FittedGlyph& fitted = known->second;
  if (fresh || fitted.span != span) {
    const size_t at = run.out.size();
    fit(run, g, span);
    fitted.span = span;
    fitted.bytes.assign(run.out, at);
  } else {
    run.out.append(fitted.bytes);
  }
}

void SheetPainter::append_with_text(TextRun& run, const CellGlyph& cell) {
  std::string& out = run.out;
  const SheetRow& row = run.row;
  const Cell& c = cell.cell;
  const GlyphChoice& g = cell.glyph;
  // A glyph that the ToUnicode map cannot turn back into this character (a
  // missing one's box, or a glyph shared with another character), and a
  // character with marks or invisible characters after it, carries its
  // text with it.
  const bool actual = !g.mapped || c.extras;
  const CellExtra* first_extra = nullptr;
  const CellExtra* end_extra = nullptr;
  if (c.extras && row.line != nullptr)
    extras_of(row.line, cell.index, &first_extra, &end_extra);
  // The glyph reads back as the cell's characters that are not drawn with
  // glyphs of their own: a box as its missing character, a letter with the
  // selectors after it, a joiner before it carried from the cell before; a
  // joiner that ends them goes on with the next cell's.
  const bool joiner_before = run.carried_joiner;
  run.carried_joiner = end_extra != first_extra && cell.next < row.count &&
                       (end_extra - 1)->code == kJoiner;
  const CellExtra* const end_text = end_extra - (run.carried_joiner ? 1 : 0);
  std::u32string& reading = run.reading;
  reading.clear();
  if (joiner_before) reading.push_back(kJoiner);
  reading.push_back(c.code);
  for (const CellExtra* e = first_extra; e != end_text; ++e) {
    if (!e->drawn) reading.push_back(e->code);
  }
  if (reading.size() == 1 && g.mapped) reading.clear();
  if (actual || joiner_before) {
    run.close();
    out.append("/Span<</ActualText<FEFF");
    if (joiner_before) append_utf16_hex(&out, kJoiner);
    append_utf16_hex(&out, c.code);
    for (const CellExtra* e = first_extra; e != end_text; ++e)
      append_utf16_hex(&out, e->code);
    out.append(">>>BDC\n");
  }
  if (g.font == 0 && !cell.wide) {
    run.use_font(0);
    run.open();
    run.append_code(0, g.glyph);
    run.close();
  } else {
    fit(run, g, cell.span);
  }
  reading.clear();
  append_marks(run, first_extra, end_extra, cell.span);
  if (actual || joiner_before) out.append("EMC\n");
}

void SheetPainter::append_marks(TextRun& run, const CellExtra* first,
                                const CellExtra* end, int span) {
  for (const CellExtra* e = first; e != end; ++e) {
    if (!e->drawn) continue;
    const GlyphChoice m = fonts_.glyph(e->code);
    if (!m.found) run.note_missing(e->code);
    run.use_font(m.font);
    // From the end of the cells back to where the mark's middle lies over
    // their middle, and on to their end again.
    const EmbeddedFont& font = fonts_.font(m.font);
    const int back = span / 2 + font.middle(m.glyph);
    run.show(m.font, m.glyph, -back, back - font.pdf_width(m.glyph));
  }
}

void SheetPainter::fit(TextRun& run, const GlyphChoice& g, int span) {
  run.use_font(g.font);
  EmbeddedFont& font = fonts_.font(g.font);
  const int advance = font.advance(g.glyph);
  // A squeezed glyph's width is its own advance, which the squeeze brings
  // to its cells: the width of its cells, squeezed too, left a gap after it
  // that pdftotext and pdf.js read as a blank (in the middle of a flag,
  // whose two letters are squeezed each to a cell).
  const bool squeezed = advance > span && advance > 0;
  const int width = font.set_width(g.glyph, squeezed ? advance : span);
  if (!squeezed) {
    // Centred, but never moved on by more than a text extractor takes for
    // the gap between two letters of a word (poppler sees a blank from a
    // tenth of the type size on).
    const int before = std::min((span - advance) / 2, kMostLead);
    run.show(g.font, g.glyph, before, span - before - width);
    return;
  }
  // Squeezed, numbers in the string shrink alike: what brings the glyph to
  // its cells is its own advance less its width.
  run.close();
  append_real(&run.out, 100.0 * span / advance);
  run.out.append(" Tz\n");
  run.show(g.font, g.glyph, 0, advance - width);
  run.out.append("100 Tz\n");
}

void SheetPainter::paint(const Sheet& rows, int tenths, int gutter,
                         std::string* content, std::vector<LinkArea>* links,
                         MissingChars* missing) {
  const double size = tenths / 10.0;
  const double leading = kLeading * size;
  const double cell = geometry_.cell_em * size;
  const double top = geometry_.height - kMargin;
  const double indent = gutter * cell;  // of the text from the margin
  // The first baseline lies 0.8 of a row below the top margin, which leaves
  // room above it for capitals and accents and below the last row for
  // descenders.
  auto baseline = [&](size_t r) {
    return top - 0.8 * leading - static_cast<double>(r) * leading;
  };
  auto left_of = [&](const SheetRow& row) {
    return row.kind == RowKind::kText ? kMargin + indent : kMargin;
  };

  std::string& out = *content;
  // Room for about as much as the last sheet took, so that the content
  // does not grow by doubling, copied at each step.
  out.clear();
  out.reserve(last_size_ + last_size_ / 8);
  out.assign("BT\n/F1 ");
  append_real(&out, size);
  out.append(" Tf\n");
  append_real(&out, leading);
  out.append(" TL\n");
  append_reals(&out, {kMargin, top + 0.2 * leading});
  out.append(" Td\n");

  TextState state;
  state.size = size;
  bool indented = false;
  for (const SheetRow& row : rows) {
    out.append(kNextRow);
    // Text rows follow the header: the line start moves once, on the row
    // before the first of them.
    if (row.kind == RowKind::kText && !indented && indent > 0) {
      append_reals(&out, {indent, 0});
      out.append(" Td\n");
      indented = true;
    }
    append_text(&out, row, missing, &state);
  }
  out.append("ET\n");
  if (state.marker_colour) out.append(kPlainFill);

  // The numbers are not part of the text: a reader copying the text or a
  // tool taking it out passes them over.
  bool numbers = false;
  std::vector<Cell> digit_cells;  // one number's, kept for its capacity
  for (size_t r = 0; r < rows.size() && gutter > 0; ++r) {
    const SheetRow& row = rows[r];
    if (row.kind != RowKind::kText || row.continued || row.number <= 0)
      continue;
    if (!numbers) {
      out.append("/Artifact BMC\n/Span<</ActualText()>>BDC\nBT\n/F1 ");
      append_real(&out, size);
      out.append(" Tf\n");
      out.append(kGreyFill);
      numbers = true;
    }
    const std::string digits = std::to_string(row.number);
    out.append("1 0 0 1 ");
    append_reals(
        &out, {kMargin + static_cast<double>(gutter - 1 -
                                             static_cast<int>(digits.size())) *
                             cell,
               baseline(r)});
    out.append(" Tm\n");
    digit_cells.clear();
    append_cells(&digit_cells, digits);
    SheetRow text;
    text.cells = digit_cells.data();
    text.count = digit_cells.size();
    TextState digits_state;
    digits_state.size = size;
    append_text(&out, text, nullptr, &digits_state);
  }
  if (numbers) out.append("ET\nEMC\nEMC\n0 g\n");

  bool strokes = false;
  auto begin_strokes = [&]() {
    if (!strokes) out.append("q\n");
    strokes = true;
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].kind != RowKind::kRule) continue;
    begin_strokes();
    out.append(kGreyStroke);
    append_real(&out, kRuleWidth);
    out.append(" w\n");
    const double y = baseline(r) + 0.3 * leading;
    append_reals(&out, {kMargin, y});
    out.append(" m ");
    append_reals(&out, {geometry_.width - kMargin, y});
    out.append(" l S\n");
  }
  bool hook_pen = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].continued) continue;
    begin_strokes();
    if (!hook_pen) {
      out.append(kMarkerStroke);
      append_real(&out, 0.08 * size);
      out.append(" w\n");
      hook_pen = true;
    }
    // A hook left of the row, like an arrow turning right into it.
    const double x = left_of(rows[r]);
    const double y = baseline(r);
    append_reals(&out, {x - 0.8 * cell, y + 0.6 * size});
    out.append(" m ");
    append_reals(&out, {x - 0.8 * cell, y + 0.2 * size});
    out.append(" l ");
    append_reals(&out, {x - 0.15 * cell, y + 0.2 * size});
    out.append(" l S\n");
  }
  if (strokes) out.append("Q\n");

  last_size_ = out.size();
  if (links == nullptr) return;
  for (size_t r = 0; r < rows.size(); ++r) {
    const SheetRow& row = rows[r];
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
