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

// Walks the component records of a composite outline, calling `found` with
// each component's glyph; false when a record runs past the outline.
template <typename Found>
bool walk_components(ByteSpan outline, Found found) {
  size_t at = kGlyphHeaderSize;
  while (true) {
    if (!outline.has(at, 4)) return false;
    const uint16_t flags = outline.u16(at);
    found(outline.u16(at + 2));
    at += 4 + ((flags & kArgsAreWords) != 0 ? 4 : 2);
    if ((flags & kHaveScale) != 0) {
      at += 2;
    } else if ((flags & kHaveXYScale) != 0) {
      at += 4;
    } else if ((flags & kHaveTwoByTwo) != 0) {
      at += 8;
    }
    if (at > outline.size()) return false;
    if ((flags & kMoreComponents) == 0) return true;
  }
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
bool GlyphTable::components_nest_soundly() const {
  constexpr int kUnknown = -1, kOnPath = -2;
  const size_t count = offsets_.size() - 1;
  std::vector<int> depth(count, kUnknown);
  struct Step {
    uint16_t glyph;
    std::vector<uint16_t> parts;
    size_t next = 0;
    int deepest = -1;  // of the parts walked so far
  };
  std::vector<Step> path;
  auto enter = [&](uint16_t g) {
    depth[g] = kOnPath;
    Step step{g, {}};
    components(g, &step.parts);
    path.push_back(std::move(step));
  };
  for (size_t start = 0; start < count; ++start) {
    if (depth[start] != kUnknown) continue;
    enter(static_cast<uint16_t>(start));
    while (!path.empty()) {
      Step& step = path.back();
      if (step.next < step.parts.size()) {
        const uint16_t part = step.parts[step.next++];
        if (depth[part] == kOnPath) return false;  // a loop
        if (depth[part] == kUnknown) {
          if (path.size() > kMaxComponentDepth) return false;
          enter(part);
        } else {
          step.deepest = std::max(step.deepest, depth[part]);
        }
        continue;
      }
      const int own = step.parts.empty() ? 0 : step.deepest + 1;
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

}  // namespace vellix
