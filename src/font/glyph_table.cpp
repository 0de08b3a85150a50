#include "font/glyph_table.h"

#include <algorithm>
#include <utility>

namespace vellix {

namespace {

constexpr size_t kGlyphHeaderSize = 10;
// Component flags of a composite glyph.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

// Reads the component record of a composite outline at `*at`: sets `*glyph`
// to its glyph and `*at` past the record; false when the record runs past
// the outline. `*more` says whether another record follows.
bool next_component(ByteSpan outline, size_t* at, uint16_t* glyph, bool* more) {
  if (!outline.has(*at, 4)) return false;
  const uint16_t flags = outline.u16(*at);
  *glyph = outline.u16(*at + 2);
  *at += 4 + ((flags & kArgsAreWords) != 0 ? 4 : 2);
  if ((flags & kHaveScale) != 0) {
    *at += 2;
  } else if ((flags & kHaveXYScale) != 0) {
    *at += 4;
  } else if ((flags & kHaveTwoByTwo) != 0) {
    *at += 8;
  }
  *more = (flags & kMoreComponents) != 0;
  return *at <= outline.size();
}

// Walks the component records of a composite outline, calling `found` with
// each component's glyph; false when a record runs past the outline.
template <typename Found>
bool walk_components(ByteSpan outline, Found found) {
  size_t at = kGlyphHeaderSize;
  uint16_t glyph = 0;
  bool more = true;
  while (more) {
    if (!next_component(outline, &at, &glyph, &more)) return false;
    found(glyph);
  }
  return true;
}

// Point flags of a simple glyph.
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// Whether a simple outline holds every byte its contour count, end points,
// instructions, flags and coordinates say it has. Font readers refuse to
// draw one that runs short, which would print its letter blank.
bool simple_outline_fits(ByteSpan outline) {
  const size_t contours = outline.u16(0);
  // No contour, nothing to draw: readers stop at the header.
  if (contours == 0) return true;
  size_t at = kGlyphHeaderSize + 2 * contours;
  if (!outline.has(at, 2)) return false;
  const size_t points = size_t{outline.u16(at - 2)} + 1;
  at += 2 + outline.u16(at);
  size_t coordinate_bytes = 0;
  for (size_t point = 0; point < points;) {
    if (!outline.has(at, 1)) return false;
    const uint8_t flags = outline.u8(at++);
    size_t times = 1;
    if ((flags & kRepeat) != 0) {
      if (!outline.has(at, 1)) return false;
      times += outline.u8(at++);
    }
    const size_t x = (flags & kXShort) != 0            ? 1
                     : (flags & kXSameOrPositive) != 0 ? 0
                                                       : 2;
    const size_t y = (flags & kYShort) != 0            ? 1
                     : (flags & kYSameOrPositive) != 0 ? 0
                                                       : 2;
    // A count that runs past the last point is left to the reader.
    times = std::min(times, points - point);
    coordinate_bytes += times * (x + y);
    point += times;
  }
  return outline.has(at, coordinate_bytes);
}

bool is_composite(ByteSpan outline) {
  return outline.size() >= kGlyphHeaderSize && outline.s16(0) < 0;
}

// Real fonts nest composites a few levels (DejaVu Sans Mono 4); font
// readers refuse a font whose composites loop or nest far deeper, and then
// print its letters blank, so such a font is refused here as damaged.
constexpr int kMaxComponentDepth = 16;

}  // namespace

// A depth-first walk of the component graph with an explicit stack, so
// that a chain of thousands of composites cannot overflow the call stack.
// Each step reads its records from the outline in place: a CJK font may
// hold tens of thousands of composites, and copying each one's parts out
// cost a fallback font a fifth of a short PDF's time to load.
bool GlyphTable::components_nest_soundly() const {
  constexpr int kUnknown = -1, kOnPath = -2;
  const size_t count = offsets_.size() - 1;
  std::vector<int> depth(count, kUnknown);
  struct Step {
    uint16_t glyph;
    ByteSpan outline;
    size_t at = kGlyphHeaderSize;  // the next record
    bool more = true;              // records left
    int deepest = -1;              // of the parts walked so far
  };
  std::vector<Step> path;
  // A simple glyph is a leaf, of depth 0, and takes no step.
  auto enter = [&](uint16_t g) {
    const ByteSpan o = outline(g);
    if (!is_composite(o)) {
      depth[g] = 0;
      return;
    }
    depth[g] = kOnPath;
    path.push_back({g, o});
  };
  for (size_t start = 0; start < count; ++start) {
    if (depth[start] != kUnknown) continue;
    enter(static_cast<uint16_t>(start));
    while (!path.empty()) {
      Step& step = path.back();
      if (step.more) {
        uint16_t part = 0;
        // read() has checked every record before this walk.
        if (!next_component(step.outline, &step.at, &part, &step.more))
          return false;
        if (depth[part] == kOnPath) return false;  // a loop
        if (depth[part] == kUnknown) {
          if (path.size() > kMaxComponentDepth) return false;
          enter(part);
          if (depth[part] == kOnPath) continue;
        }
        // A leaf pushed no step, so `step` still stands.
        step.deepest = std::max(step.deepest, depth[part]);
        continue;
      }
      const int own = step.deepest + 1;
      if (own > kMaxComponentDepth) return false;
      depth[step.glyph] = own;
      path.pop_back();
      if (!path.empty()) {
        path.back().deepest = std::max(path.back().deepest, own);
      }
    }
  }
  return true;
}

bool GlyphTable::read(ByteSpan loca, ByteSpan glyf, bool long_offsets,
                      uint16_t glyph_count, std::string* err) {
  glyf_ = glyf;
  offsets_.clear();
  const size_t entries = size_t{glyph_count} + 1;
  if (!loca.has(0, entries * (long_offsets ? 4 : 2))) {
    *err = "damaged font (loca table)";
    return false;
  }
  offsets_.reserve(entries);
  for (size_t i = 0; i < entries; ++i) {
    const uint32_t offset =
        long_offsets ? loca.u32(4 * i) : uint32_t{loca.u16(2 * i)} * 2;
    if ((!offsets_.empty() && offset < offsets_.back()) ||
        offset > glyf.size()) {
      offsets_.clear();
      *err = "damaged font (loca table)";
      return false;
    }
    offsets_.push_back(offset);
  }
  for (uint16_t g = 0; g < glyph_count; ++g) {
    const ByteSpan o = outline(g);
    if (o.size() == 0) continue;
    bool ok = o.size() >= kGlyphHeaderSize;
    if (ok && !is_composite(o)) ok = simple_outline_fits(o);
    if (ok && is_composite(o)) {
      bool known = true;
      ok = walk_components(
               o, [&](uint16_t c) { known = known && c < glyph_count; }) &&
           known;
    }
    if (!ok) {
      offsets_.clear();
      *err = "damaged font (glyf table)";
      return false;
    }
  }
  if (!components_nest_soundly()) {
    offsets_.clear();
    *err =
        "damaged font (glyf table: a composite glyph contains itself or "
        "nests too deep)";
    return false;
  }
  return true;
}

ByteSpan GlyphTable::outline(uint16_t glyph) const {
  if (size_t{glyph} + 1 >= offsets_.size()) return {};
  return glyf_.sub(offsets_[glyph], offsets_[glyph + 1] - offsets_[glyph]);
}

void GlyphTable::components(uint16_t glyph, std::vector<uint16_t>* out) const {
  const ByteSpan o = outline(glyph);
  if (!is_composite(o)) return;
  walk_components(o, [&](uint16_t c) { out->push_back(c); });
}

bool GlyphTable::draws(uint16_t glyph) const {
  const ByteSpan o = outline(glyph);
  if (o.size() < kGlyphHeaderSize || o.s16(0) == 0) return false;
  if (!is_composite(o)) return true;
  // The components nest soundly (read() checked it), so this ends.
  bool any = false;
  walk_components(o, [&](uint16_t c) { any = any || draws(c); });
  return any;
}

void GlyphTable::close_over_components(std::vector<bool>* keep) const {
  std::vector<uint16_t> pending;
  for (size_t g = 0; g < keep->size(); ++g) {
    if ((*keep)[g]) pending.push_back(static_cast<uint16_t>(g));
  }
  std::vector<uint16_t> parts;
  while (!pending.empty()) {
    const uint16_t g = pending.back();
    pending.pop_back();
    parts.clear();
    components(g, &parts);
    for (uint16_t c : parts) {
      if (!(*keep)[c]) {
        (*keep)[c] = true;
        pending.push_back(c);
      }
    }
  }
}

bool GlyphTable::subset(const std::vector<bool>& keep,
                        const std::vector<bool>& as_box, size_t count,
                        std::string* glyf, std::string* loca) const {
  // Each kept outline on a four-byte boundary.
  glyf->clear();
  std::vector<uint32_t> offsets;
  offsets.reserve(count + 1);
  for (size_t g = 0; g < count; ++g) {
    offsets.push_back(static_cast<uint32_t>(glyf->size()));
    if (!keep[g]) continue;
    const ByteSpan o = outline(as_box[g] ? 0 : static_cast<uint16_t>(g));
    glyf->append(o.data(), o.size());
    glyf->append((4 - glyf->size() % 4) % 4, '\0');
  }
  offsets.push_back(static_cast<uint32_t>(glyf->size()));
  const bool long_offsets = glyf->size() / 2 > 0xFFFF;
  loca->clear();
  for (uint32_t offset : offsets) {
    if (long_offsets) {
      put_u32(loca, offset);
    } else {
      put_u16(loca, static_cast<uint16_t>(offset / 2));
    }
  }
  return long_offsets;
}

}  // namespace vellix
