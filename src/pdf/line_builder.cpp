#include "pdf/line_builder.h"

#include <algorithm>

#include "text/byte_scan.h"
#include "text/cell_width.h"
#include "text/visible_text.h"

namespace vellix {

namespace {

void put_marker(std::vector<Cell>* cells, std::string_view text) {
  for (char c : text)
    cells->push_back(Cell{static_cast<unsigned char>(c), true});
}

}  // namespace

void to_cells(PageLine* line) {
  if (!line->as_text) return;
  line->cells.resize(line->text.size());
  // A plain cell's bits are its code (cell_bits): the bytes widen to them.
  widen_bytes(line->text.data(), line->text.size(), line->cells.data());
  line->text.clear();
  line->as_text = false;
}

void append_cells(std::vector<Cell>* cells, std::string_view text) {
  const size_t at = cells->size();
  cells->resize(at + text.size());
  for (size_t i = 0; i < text.size(); ++i)
    (*cells)[at + i] = Cell{static_cast<unsigned char>(text[i]), false};
}

void LineBuilder::start_file() {
  decoder_ = Utf8Decoder();
  breaker_.reset();
  held_.clear();
  held_extras_.clear();
  line_open_ = false;
  page_open_line_ = false;
  column_ = 0;
  number_ = 1;
}

PageLine& PageLines::add() {
  if (size_ == lines_.size()) {
    lines_.emplace_back();
    lines_.back().text.reserve(128);
  } else {
    PageLine& line = lines_[size_];
    line.cells.clear();
    line.extras.clear();
    line.text.clear();
    line.as_text = false;
    line.continued = false;
    line.number = 0;
    line.link = -1;
  }
  return lines_[size_++];
}

void PageLines::drop_front(size_t lines, size_t cells) {
  std::rotate(lines_.begin(), lines_.begin() + static_cast<ptrdiff_t>(lines),
              lines_.begin() + static_cast<ptrdiff_t>(size_));
  size_ -= lines;
  if (cells > 0 && size_ > 0) {
    PageLine& line = lines_.front();
    if (line.as_text) {
      line.text.erase(0, cells);
    } else {
      line.cells.erase(line.cells.begin(),
                       line.cells.begin() + static_cast<ptrdiff_t>(cells));
    }
    size_t kept = 0;
    for (const CellExtra& extra : line.extras) {
      if (extra.cell < cells) continue;
      line.extras[kept] = extra;
      line.extras[kept].cell -= static_cast<uint32_t>(cells);
      ++kept;
    }
    line.extras.resize(kept);
    line.continued = true;
  }
}

PageLine& LineBuilder::open_line(PageLines* lines) {
  if (!page_open_line_) {
    PageLine& line = lines->add();
    line.as_text = true;
    line.continued = line_open_;
    line.number = number_;
    if (!held_.empty()) {
      line.as_text = false;
      line.cells.swap(held_);
      line.extras.swap(held_extras_);
      held_.clear();
      held_extras_.clear();
    }
    line_open_ = true;
    page_open_line_ = true;
  }
  return lines->back();
}

void LineBuilder::hold_open_cluster(PageLines* lines) {
  if (!page_open_line_ || lines->empty() || !breaker_.may_go_on()) return;
  PageLine& line = lines->back();
  if (line.as_text || line.cells.empty()) return;
  std::vector<Cell>& cells = line.cells;
  size_t start = cells.size() - 1;
  while (start > 0 && (cells[start].wide_tail || cells[start].cluster_tail))
    --start;
  held_.assign(cells.begin() + static_cast<ptrdiff_t>(start), cells.end());
  cells.resize(start);
  held_extras_.clear();
  size_t kept = 0;
  for (const CellExtra& extra : line.extras) {
    if (extra.cell >= start) {
      held_extras_.push_back(extra);
      held_extras_.back().cell -= static_cast<uint32_t>(start);
    } else {
      line.extras[kept++] = extra;
    }
  }
  line.extras.resize(kept);
  if (cells.empty()) lines->drop_back();
}

void LineBuilder::put_tab(PageLine* line) {
  const int64_t spaces = tab_width_ - column_ % tab_width_;
  if (line->as_text) {
    line->text.append(static_cast<size_t>(spaces), ' ');
  } else {
    line->cells.insert(line->cells.end(), static_cast<size_t>(spaces), Cell{});
  }
  column_ += spaces;
  cells_ += static_cast<uint64_t>(spaces);
}

void LineBuilder::put(Decoded d, PageLines* lines) {
  PageLine& line = open_line(lines);
  if (!d.bad && d.value == '\t') {
    breaker_.starts_cluster(ClusterKind::kControl);
    put_tab(&line);
    return;
  }
  to_cells(&line);
  std::vector<Cell>& cells = line.cells;
  const size_t before = cells.size();
  const Marker marker = marker_for(d);
  if (marker.size != 0) {
    put_marker(&cells, marker.view());
  } else {
    put_character(d.value, &line);
  }
  // A marker stands for itself: nothing joins it.
  if (cells.size() > before && cells.back().marker)
    breaker_.starts_cluster(ClusterKind::kControl);
  column_ += static_cast<int64_t>(cells.size() - before);
  cells_ += cells.size() - before;
}

void LineBuilder::put_character(char32_t c, PageLine* line) {
  std::vector<Cell>& cells = line->cells;
  const CellKind kind = cell_kind(c);
  // A character with cells of its own that goes on with the cluster before
  // (a spacing mark, a flag's second half, an emoji after a joiner) is
  // marked so, and a wrap or a cut never comes before it.
  Cell head{c, false};
  head.cluster_tail =
      !breaker_.starts_cluster(c) && !cells.empty() && !cells.back().marker;
  if (kind == CellKind::kOne) {
    cells.push_back(head);
    return;
  }
  if (kind == CellKind::kWide) {
    cells.push_back(head);
    Cell tail{0, false};
    tail.wide_tail = 1;
    cells.push_back(tail);
    return;
  }
  if (cells.empty()) {
    // Nothing on the line to join: a combining mark stands on a cell of
    // its own, and an invisible character (a byte order mark) is dropped.
    if (kind == CellKind::kCombining) cells.push_back(Cell{c, false});
    return;
  }
  size_t base = cells.size() - 1;
  if (cells[base].wide_tail && base > 0) --base;
  cells[base].extras = 1;
  line->extras.push_back(
      CellExtra{static_cast<uint32_t>(base), c, kind == CellKind::kCombining});
}

void LineBuilder::add_unit(std::string_view text, PageLines* lines) {
  PageLine* open = nullptr;  // the open line, until the lines change
  auto emit = [this, lines, &open](Decoded d) {
    put(d, lines);
    open = nullptr;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // A run of printable ASCII, most of any source text, goes straight in,
    // one cell a character, in one step rather than one push a character.
    // A byte from 0x80 up begins no run: it is not looked for.
    if (!decoder_.pending() && static_cast<unsigned char>(*p) < 0x80) {
      const size_t run = printable_ascii_run(p, static_cast<size_t>(end - p));
      if (run != 0) {
        if (open == nullptr) open = &open_line(lines);
        // Only a prepended mark (U+0600 ARABIC NUMBER SIGN) joins the
        // character after it, and it is not ASCII, so its line is cells.
        const bool joins =
            breaker_.plain_run() && !open->as_text && !open->cells.empty();
        if (open->as_text) {
          open->text.append(p, run);
        } else {
          std::vector<Cell>& cells = open->cells;
          const size_t at = cells.size();
          cells.resize(at + run);
          widen_bytes(p, run, cells.data() + at);
          cells[at].cluster_tail = joins;
        }
        column_ += static_cast<int64_t>(run);
        cells_ += run;
        p += run;
        continue;
      }
    }
    if (const char32_t whole =
            decoder_.whole_three_bytes(p, static_cast<size_t>(end - p))) {
      emit(Decoded{whole, false});
      p += 3;
      continue;
    }
    const char c = *p++;
    if (c == '\n' && !line_feed_shown_) {
      open_line(lines);
      decoder_.flush(emit);
      line_open_ = false;
      page_open_line_ = false;
      open = nullptr;
      column_ = 0;
      breaker_.reset();
      ++number_;
      continue;
    }
    decoder_.feed(static_cast<unsigned char>(c), emit);
  }
}

void LineBuilder::end_file(PageLines* lines) {
  if (decoder_.pending()) {
    decoder_.flush([this, lines](Decoded d) { put(d, lines); });
  }
}

PageLine line_of_text(std::string_view text) {
  PageLines lines;
  LineBuilder builder;
  builder.show_line_feeds();
  builder.add_unit(text, &lines);
  builder.end_file(&lines);
  if (lines.empty()) lines.add();
  PageLine line = lines.view().front();
  to_cells(&line);
  line.number = 0;
  return line;
}

}  // namespace vellix
