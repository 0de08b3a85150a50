#include "pdf/shaped_row.h"

#include <algorithm>
#include <span>
#include <utility>

#include "text/cell_width.h"
#include "text/complex_text.h"
#include "text/word_class.h"

namespace vellix {

namespace {

// The gap between two marks stacked by hand, in thousandths of the type
// size.
constexpr int kMarkGap = 50;

// How far a mark's outline reaches up and down, in thousandths of the
// type size from the baseline, as drawn.
struct MarkExtent {
  int low = 0, high = 0;
  bool mark = false;
};

// One cluster of the row, in logical order.
struct RowCluster {
  size_t cell = 0;  // its first cell, logical
  size_t cells = 0;
  size_t text_begin = 0;  // its characters in the row's text
  size_t text_end = 0;
  bool marker = false;
  uint8_t level = 0;
  int font = 0;
  size_t visual_cell = 0;
};

// The extras of cell `index` of `line`.
std::span<const CellExtra> extras_of(const PageLine* line, size_t index) {
  if (line == nullptr) return {};
  const std::vector<CellExtra>& extras = line->extras;
  const auto* first = std::lower_bound(
      extras.data(), extras.data() + extras.size(),
      static_cast<uint32_t>(index),
      [](const CellExtra& e, uint32_t v) { return e.cell < v; });
  const auto* end = first;
  while (end != extras.data() + extras.size() && end->cell == index) ++end;
  return {first, end};
}

// The row's clusters and their characters, in logical order; `drawn`
// holds the characters of each that are drawn (not joiners or
// selectors), for the choice of its font.
void gather(const SheetRow& row, std::vector<RowCluster>* clusters,
            std::u32string* text, std::u32string* drawn,
            std::vector<size_t>* drawn_ends) {
  for (size_t k = 0; k < row.count; ++k) {
    const Cell& c = row.cells[k];
    const bool joins = k > 0 && !clusters->empty() &&
                       (c.wide_tail || c.cluster_tail) && !c.marker;
    if (!joins) {
      RowCluster& cluster = clusters->emplace_back();
      cluster.cell = k;
      cluster.text_begin = text->size();
      cluster.marker = c.marker;
      drawn_ends->push_back(drawn->size());
    }
    RowCluster& cluster = clusters->back();
    ++cluster.cells;
    if (!c.wide_tail) {
      text->push_back(c.code);
      drawn->push_back(c.code);
      if (c.extras) {
        for (const CellExtra& e : extras_of(row.line, row.cell_index + k)) {
          text->push_back(e.code);
          if (e.drawn) drawn->push_back(e.code);
        }
      }
    }
    cluster.text_end = text->size();
    drawn_ends->back() = drawn->size();
  }
}

// Sets each cluster's level from its first character's, and its cells'
// place on the row once the clusters are reordered (rules L2 of the
// algorithm: from the highest level down to the lowest odd one, every
// stretch at that level or above is reversed).
void reorder(TextShaping* engine, const std::u32string& text,
             std::vector<RowCluster>* clusters) {
  bool directed = false;
  for (char32_t c : text) directed |= sets_direction(c);
  std::vector<uint8_t> levels;
  if (directed && engine != nullptr) {
    // A marker reads left to right whatever stands around it.
    std::u32string ordered = text;
    for (const RowCluster& cluster : *clusters) {
      if (!cluster.marker) continue;
      for (size_t i = cluster.text_begin; i < cluster.text_end; ++i)
        ordered[i] = U'A';
    }
    if (!engine->bidi_levels(ordered, &levels)) levels.clear();
  }
  uint8_t highest = 0;
  uint8_t lowest_odd = 255;
  for (RowCluster& cluster : *clusters) {
    cluster.level = levels.empty() || cluster.text_begin == cluster.text_end
                        ? 0
                        : levels[cluster.text_begin];
    highest = std::max(highest, cluster.level);
    if (cluster.level % 2 == 1)
      lowest_odd = std::min(lowest_odd, cluster.level);
  }
  std::vector<size_t> order(clusters->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (size_t i = 0; i < order.size();) {
      if ((*clusters)[order[i]].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && (*clusters)[order[j]].level >= level) ++j;
      std::reverse(order.begin() + static_cast<ptrdiff_t>(i),
                   order.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
  }
  size_t cell = 0;
  for (size_t i : order) {
    (*clusters)[i].visual_cell = cell;
    cell += (*clusters)[i].cells;
  }
}

// Thousandths of the type size from font units.
int thousandths(int32_t units, uint16_t units_per_em) {
  return static_cast<int>(int64_t{units} * 1000 /
                          std::max<int>(units_per_em, 1));
}

// Fits a unit's glyphs, `width` thousandths wide together, to its cells:
// narrowed when wider; when narrower, from the cells' left edge, so that
// the glyphs' boxes, which a text extractor reads, meet the next unit's
// in whichever order it reads them (a gap of a twentieth of the type size
// before a right-to-left letter made pdftotext see a blank).
void fit(RowUnit* unit, int width, int cell_width) {
  const int span = static_cast<int>(unit->cells) * cell_width;
  unit->lead = 0;
  if (width > span && width > 0)
    unit->squeeze = static_cast<double>(span) / width;
}

class RowShaper {
 public:
  RowShaper(const SheetRow& row, FontSet& fonts, int cell_width, ShapedRow* out)
      : row_(row), fonts_(fonts), cell_width_(cell_width), out_(*out) {}

  void run() {
    out_.units.clear();
    out_.glyphs.clear();
    out_.readings.clear();
    out_.missing = 0;
    std::u32string drawn;
    std::vector<size_t> drawn_ends;
    gather(row_, &clusters_, &text_, &drawn, &drawn_ends);
    reorder(fonts_.shaping(), text_, &clusters_);
    choose_fonts(drawn, drawn_ends);
    for (size_t i = 0; i < clusters_.size();) {
      size_t j = i + 1;
      if (!clusters_[i].marker) {
        while (j < clusters_.size() && !clusters_[j].marker &&
               clusters_[j].font == clusters_[i].font &&
               clusters_[j].level == clusters_[i].level)
          ++j;
      }
      if (clusters_[i].marker || clusters_[i].font < 0) {
        for (size_t k = i; k < j; ++k) one_glyph_a_character(clusters_[k]);
      } else {
        shape_run(i, j);
      }
      i = j;
    }
  }

 private:
  // Each cluster's font: the one that draws it whole, except that in a
  // word whose characters that the main font lacks one font has all of,
  // the clusters that need a fallback take that one where it draws them.
  void choose_fonts(std::u32string_view drawn,
                    const std::vector<size_t>& drawn_ends) {
    auto chars_of = [&](size_t i) {
      const size_t from = i == 0 ? 0 : drawn_ends[i - 1];
      return drawn.substr(from, drawn_ends[i] - from);
    };
    auto in_word = [&](size_t i) {
      const RowCluster& cluster = clusters_[i];
      return !cluster.marker && cluster.text_begin < cluster.text_end &&
             word_class(text_[cluster.text_begin]) != WordClass::kBreak;
    };
    const TrueTypeFont& main = fonts_.main().font();
    size_t word_begin = 0, word_end = 0;
    int word_font = -1;
    for (size_t i = 0; i < clusters_.size(); ++i) {
      RowCluster& cluster = clusters_[i];
      const std::u32string_view chars = chars_of(i);
      cluster.font = 0;
      if (cluster.marker || chars.empty()) continue;
      bool main_has_all = true;
      for (char32_t c : chars) main_has_all &= main.glyph_for(c) != 0;
      if (main_has_all) continue;
      if (in_word(i) && (i < word_begin || i >= word_end)) {
        word_begin = word_end = i;
        while (word_begin > 0 && in_word(word_begin - 1)) --word_begin;
        while (word_end < clusters_.size() && in_word(word_end)) ++word_end;
        foreign_.clear();
        bool letters = true;
        for (size_t k = word_begin; k < word_end; ++k) {
          for (char32_t c : chars_of(k)) {
            if (fonts_.own_fallback(c) < 0) continue;
            foreign_.push_back(c);
            letters &= word_class(c) == WordClass::kLetter;
          }
        }
        word_font = fonts_.word_font(foreign_, letters);
      }
      bool word_has_all = in_word(i) && word_font > 0;
      for (char32_t c : chars)
        word_has_all = word_has_all && fonts_.covers(word_font, c);
      cluster.font = word_has_all
                         ? word_font
                         : fonts_.cluster_font({chars.data(), chars.size()});
    }
  }

  void note_missing(char32_t c) {
    if (out_.missing++ == 0) out_.first_missing = c;
  }

  RowUnit& add_unit(const RowCluster& cluster) {
    RowUnit& unit = out_.units.emplace_back();
    unit.first_cell = cluster.visual_cell;
    unit.cells = cluster.cells;
    unit.marker = cluster.marker;
    unit.rtl = cluster.level % 2 == 1;
    unit.text =
        text_.substr(cluster.text_begin, cluster.text_end - cluster.text_begin);
    unit.first_glyph = unit.end_glyph = out_.glyphs.size();
    return unit;
  }

  // A marker, or a cluster that no font has: each character its glyph (a
  // box for one missing), side by side.
  void one_glyph_a_character(const RowCluster& cluster) {
    RowUnit& unit = add_unit(cluster);
    int width = 0;
    for (char32_t c : unit.text) {
      const GlyphChoice g = fonts_.glyph(c);
      if (!g.found) note_missing(c);
      unit.actual |= !g.mapped;
      RowGlyph& glyph =
          out_.glyphs.emplace_back(RowGlyph{g.font, g.glyph, width, 0});
      if (!g.mapped) {
        // A box, or a glyph shared with another character, reads back as
        // its own character through a code of its own.
        glyph.reading_begin = static_cast<uint32_t>(out_.readings.size());
        glyph.reading_size = 1;
        out_.readings.push_back(c);
      }
      width += fonts_.font(g.font).advance(g.glyph);
    }
    unit.end_glyph = out_.glyphs.size();
    fit(&unit, width, cell_width_);
  }

  // Clusters [begin, end): one font, one level.
  void shape_run(size_t begin, size_t end) {
    const auto font = static_cast<uint16_t>(clusters_[begin].font);
    const bool rtl = clusters_[begin].level % 2 == 1;
    const size_t first_char = clusters_[begin].text_begin;
    const size_t end_char = clusters_[end - 1].text_end;
    const std::u32string_view run =
        std::u32string_view(text_).substr(first_char, end_char - first_char);
    EmbeddedFont& embedded = fonts_.font(font);
    TextShaping* engine = fonts_.shaping();
    if (engine == nullptr ||
        !engine->shape(embedded.font().bytes(), embedded.font().face(),
                       {run.data(), run.size()}, rtl, &shaped_)) {
      for (size_t k = begin; k < end; ++k) one_glyph_a_character(clusters_[k]);
      return;
    }
    // The cluster of each character of the run.
    owner_.resize(run.size());
    for (size_t k = begin; k < end; ++k) {
      for (size_t c = clusters_[k].text_begin; c < clusters_[k].text_end; ++c)
        owner_[c - first_char] = k;
    }
    // A unit begins at each cluster that has glyphs of its own; one that
    // a ligature took into the one before has none.
    has_glyphs_.assign(end - begin, false);
    for (const ShapedGlyph& g : shaped_) {
      if (g.cluster < run.size()) has_glyphs_[owner_[g.cluster] - begin] = true;
    }
    has_glyphs_[0] = true;
    // Each unit's glyphs stand together in the engine's output, in the
    // order drawn: where each unit's first and last are, found in one pass
    // rather than one a unit (a long row's run made that quadratic).
    unit_of_.resize(end - begin);
    size_t units = 0;
    for (size_t k = begin; k < end; ++k) {
      if (has_glyphs_[k - begin] && k > begin) ++units;
      unit_of_[k - begin] = units;
    }
    spans_.assign(units + 1, {shaped_.size(), 0});
    for (size_t i = 0; i < shaped_.size(); ++i) {
      if (shaped_[i].cluster >= run.size()) continue;
      auto& span = spans_[unit_of_[owner_[shaped_[i].cluster] - begin]];
      span.first = std::min(span.first, i);
      span.second = std::max(span.second, i + 1);
    }
    const uint16_t em = embedded.font().metrics().units_per_em;
    for (size_t k = begin; k < end;) {
      size_t next = k + 1;
      while (next < end && !has_glyphs_[next - begin]) ++next;
      RowUnit& unit = add_unit(clusters_[k]);
      for (size_t m = k + 1; m < next; ++m) {
        unit.cells += clusters_[m].cells;
        unit.first_cell = std::min(unit.first_cell, clusters_[m].visual_cell);
      }
      unit.text =
          text_.substr(clusters_[k].text_begin,
                       clusters_[next - 1].text_end - clusters_[k].text_begin);
      int pen = 0;
      size_t glyphs = 0;
      mark_of_.clear();
      bool mapped = true;
      const auto [from, to] = spans_[unit_of_[k - begin]];
      for (size_t i = from; i < to; ++i) {
        const ShapedGlyph& g = shaped_[i];
        if (g.cluster >= run.size()) continue;
        const size_t owner = owner_[g.cluster];
        if (owner < k || owner >= next) continue;
        const char32_t c = run[g.cluster];
        if (g.glyph == 0) note_missing(c);
        const bool own = fonts_.use(font, g.glyph, c);
        mapped &= own;
        out_.glyphs.push_back(RowGlyph{font, g.glyph,
                                       pen + thousandths(g.x_offset, em),
                                       thousandths(g.y_offset, em)});
        out_.glyphs.back().cluster = g.cluster;
        out_.glyphs.back().drawn = static_cast<uint32_t>(i);
        out_.glyphs.back().own = own;
        mark_of_.push_back(cell_kind(c) == CellKind::kCombining);
        pen += thousandths(g.advance, em);
        ++glyphs;
      }
      unit.end_glyph = out_.glyphs.size();
      stack_marks(unit, embedded.font());
      give_readings(unit, run, clusters_[k].text_begin - first_char,
                    clusters_[next - 1].text_end - first_char);
      // A text extractor reads a unit of one character drawn by its own
      // glyph; any other it reads in the order and number of its glyphs
      // (a vowel sign drawn before its consonant, a ligature, marks), so
      // the text goes with them.
      unit.actual = !mapped || glyphs != 1 || unit.text.size() != 1;
      fit(&unit, pen, cell_width_);
      k = next;
    }
  }

  // Puts the unit's glyphs in the order of their characters, which is the
  // order a reader that takes the text from the glyphs alone (pdf.js,
  // mutool) reads them in, and gives each the characters from its own up
  // to the next glyph's: a ligature's or a conjunct's glyph reads as all
  // it draws, and a glyph whose own character its code does not give back
  // gets a code that does.
  void give_readings(const RowUnit& unit, std::u32string_view run, size_t begin,
                     size_t end) {
    auto first = out_.glyphs.begin() + static_cast<ptrdiff_t>(unit.first_glyph);
    auto last = out_.glyphs.begin() + static_cast<ptrdiff_t>(unit.end_glyph);
    std::stable_sort(first, last, [](const RowGlyph& a, const RowGlyph& b) {
      return a.cluster < b.cluster;
    });
    for (auto g = first; g != last; ++g) {
      if (g != first && (g - 1)->cluster == g->cluster) {
        // A second glyph of one character (Thai SARA AM as NIKHAHIT and
        // SARA AA) reads as nothing: the first gives the character.
        g->reading_begin = static_cast<uint32_t>(out_.readings.size());
        g->reading_size = 1;
        out_.readings.push_back(kReadsAsNothing);
        continue;
      }
      const size_t from = g == first ? begin : g->cluster;
      size_t to = end;
      for (auto h = g + 1; h != last; ++h) {
        if (h->cluster > g->cluster) {
          to = h->cluster;
          break;
        }
      }
      if (from >= to || to > run.size()) continue;
      const std::u32string_view chars = run.substr(from, to - from);
      if (g->own && chars.size() == 1 && chars[0] == run[g->cluster]) continue;
      g->reading_begin = static_cast<uint32_t>(out_.readings.size());
      g->reading_size = static_cast<uint32_t>(chars.size());
      out_.readings.append(chars);
    }
  }

  // Where a font has no rule to stack one mark on another, the second is
  // drawn over the first (their outlines overlap, at the same place); it
  // goes above the marks over the letter or below those under the
  // baseline, a twentieth of the type size from them.
  void stack_marks(const RowUnit& unit, const TrueTypeFont& font) {
    const uint16_t em = font.metrics().units_per_em;
    extents_.clear();
    for (size_t k = unit.first_glyph; k < unit.end_glyph; ++k) {
      RowGlyph& g = out_.glyphs[k];
      MarkExtent& e = extents_.emplace_back();
      int16_t y_min = 0, y_max = 0;
      e.mark = mark_of_[k - unit.first_glyph] &&
               font.outline_height(g.glyph, &y_min, &y_max);
      if (!e.mark) continue;
      e.low = thousandths(y_min, em) + g.y;
      e.high = thousandths(y_max, em) + g.y;
      int top = e.high, bottom = e.low;
      bool clash = false;
      for (size_t m = 0; m + 1 < extents_.size(); ++m) {
        const MarkExtent& before = extents_[m];
        if (!before.mark || out_.glyphs[unit.first_glyph + m].x != g.x)
          continue;
        clash |= before.low < e.high && e.low < before.high;
        top = std::max(top, before.high);
        bottom = std::min(bottom, before.low);
      }
      if (!clash) continue;
      const int move =
          e.low >= 0 ? top + kMarkGap - e.low : bottom - kMarkGap - e.high;
      g.y += move;
      e.low += move;
      e.high += move;
    }
  }

  const SheetRow& row_;
  FontSet& fonts_;
  int cell_width_;
  ShapedRow& out_;
  std::vector<RowCluster> clusters_;
  std::u32string text_;
  std::vector<ShapedGlyph> shaped_;
  std::u32string foreign_;  // a word's characters that the main font lacks
  std::vector<size_t> owner_;
  std::vector<bool> has_glyphs_;
  std::vector<size_t> unit_of_;                   // of the run's clusters
  std::vector<std::pair<size_t, size_t>> spans_;  // of the units' glyphs
  std::vector<bool> mark_of_;        // of the unit's glyphs: a combining mark's
  std::vector<MarkExtent> extents_;  // of the unit's glyphs
};

}  // namespace

bool row_needs_shaping(const SheetRow& row) {
  if (row.cells == nullptr) return false;
  for (size_t k = 0; k < row.count; ++k) {
    const Cell& c = row.cells[k];
    if (c.code < 0x300 && !c.extras) continue;
    if (needs_shaping(c.code)) return true;
    if (!c.extras) continue;
    for (const CellExtra& e : extras_of(row.line, row.cell_index + k)) {
      if (e.drawn || sets_direction(e.code)) return true;
    }
  }
  return false;
}

void shape_row(const SheetRow& row, FontSet& fonts, int cell_width,
               ShapedRow* out) {
  RowShaper(row, fonts, cell_width, out).run();
}

}  // namespace vellix
