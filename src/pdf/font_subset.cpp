#include <algorithm>
#include <string>
#include <vector>

#include "pdf/truetype_font.h"

namespace vellix {

namespace {

std::string copy_of(ByteSpan bytes) {
  return std::string(bytes.data(), bytes.size());
}

}  // namespace

std::string TrueTypeFont::subset(const std::vector<bool>& used) const {
  // The glyphs to keep: those asked for, glyph 0, and every component of a
  // kept composite glyph, however deep.
  std::vector<bool> keep(glyph_count_, !may_subset_);
  keep[0] = true;
  const size_t asked = std::min(used.size(), keep.size());
  for (size_t g = 0; g < asked; ++g) keep[g] = keep[g] || used[g];
  std::vector<uint16_t> pending;
  for (size_t g = 0; g < keep.size(); ++g) {
    if (keep[g]) pending.push_back(static_cast<uint16_t>(g));
  }
  std::vector<uint16_t> parts;
  while (!pending.empty()) {
    const uint16_t g = pending.back();
    pending.pop_back();
    parts.clear();
    glyphs_.components(g, &parts);
    for (uint16_t c : parts) {
      if (!keep[c]) {
        keep[c] = true;
        pending.push_back(c);
      }
    }
  }
  size_t count = keep.size();
  while (!keep[count - 1]) --count;

  // Outlines of kept glyphs, each on a four-byte boundary; the others
  // empty.
  std::string glyf;
  std::vector<uint32_t> offsets;
  offsets.reserve(count + 1);
  for (size_t g = 0; g < count; ++g) {
    offsets.push_back(static_cast<uint32_t>(glyf.size()));
    if (!keep[g]) continue;
    const ByteSpan outline = glyphs_.outline(static_cast<uint16_t>(g));
    glyf.append(outline.data(), outline.size());
    glyf.append((4 - glyf.size() % 4) % 4, '\0');
  }
  offsets.push_back(static_cast<uint32_t>(glyf.size()));
  const bool long_offsets = glyf.size() / 2 > 0xFFFF;
  std::string loca;
  for (uint32_t offset : offsets) {
    if (long_offsets) {
      put_u32(&loca, offset);
    } else {
      put_u16(&loca, static_cast<uint16_t>(offset / 2));
    }
  }

  // Metrics for the glyphs kept: the long metrics first, then the left
  // side bearings of the glyphs that share the last advance.
  const auto metrics =
      static_cast<uint16_t>(std::min<size_t>(long_metrics_, count));
  std::string hmtx;
  for (size_t g = 0; g < count; ++g) {
    if (g < metrics) {
      put_u16(&hmtx, hmtx_.u16(4 * g));
      put_u16(&hmtx, hmtx_.u16(4 * g + 2));
    } else {
      put_u16(&hmtx,
              hmtx_.u16(4 * size_t{long_metrics_} + 2 * (g - long_metrics_)));
    }
  }

  std::string head = copy_of(*table("head"));
  set_u16(&head, 50, long_offsets ? 1 : 0);
  std::string hhea = copy_of(*table("hhea"));
  set_u16(&hhea, 34, metrics);
  std::string maxp = copy_of(*table("maxp"));
  set_u16(&maxp, 4, static_cast<uint16_t>(count));

  std::vector<SfntTableData> tables;
  tables.push_back({table_tag("head"), std::move(head)});
  tables.push_back({table_tag("hhea"), std::move(hhea)});
  tables.push_back({table_tag("maxp"), std::move(maxp)});
  tables.push_back({table_tag("hmtx"), std::move(hmtx)});
  tables.push_back({table_tag("loca"), std::move(loca)});
  tables.push_back({table_tag("glyf"), std::move(glyf)});
  // The hinting programs, which the outlines' instructions may call.
  for (std::string_view tag : {"cvt ", "fpgm", "prep"}) {
    if (auto t = table(tag)) tables.push_back({table_tag(tag), copy_of(*t)});
  }
  return write_sfnt(std::move(tables));
}

}  // namespace vellix
