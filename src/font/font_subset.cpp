#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "font/name_table.h"
#include "font/table_fields.h"
#include "font/truetype_font.h"

namespace vellix {

namespace {

constexpr uint16_t kLastNameKept = 6;  // the PostScript name

std::string copy_of(ByteSpan bytes) {
  return std::string(bytes.data(), bytes.size());
}

// The name table's records from the copyright notice to the PostScript
// name (IDs 0 to 6), in their order; the long ones after them (licence
// text, addresses) are left out.
std::string names_of(std::optional<ByteSpan> name) {
  std::vector<NameRecord> records;
  if (name) {
    for (const NameRecord& r : name_records(*name)) {
      if (r.name_id <= kLastNameKept) records.push_back(r);
    }
  }
  return name_table_of(records);
}

// A post table of format 3, which names no glyphs, with the italic angle,
// underline and fixed pitch of `post`.
std::string post_of(std::optional<ByteSpan> post) {
  std::string out;
  put_u32(&out, 0x00030000);
  for (size_t at = field::kPostItalicAngle; at < field::kPostSize; at += 4) {
    put_u32(&out, post ? post->u32(at) : 0);
  }
  out.append(16, '\0');  // memory use when downloaded: unknown
  return out;
}

}  // namespace

std::string TrueTypeFont::subset(const std::vector<bool>& used) const {
  if (cff_outlines_) {
    return cff_.subset(may_subset_ ? used
                                   : std::vector<bool>(glyph_count_, true));
  }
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

  // Metrics: the long metrics first, then the left side bearings of the
  // glyphs that share the last advance. An empty glyph's bearing is 0, so
  // that the runs of glyphs left out compress to almost nothing.
  const auto metrics =
      static_cast<uint16_t>(std::min<size_t>(long_metrics_, count));
  std::string hmtx;
  for (size_t g = 0; g < count; ++g) {
    if (g < metrics) put_u16(&hmtx, hmtx_.u16(4 * g));
    const size_t bearing =
        g < long_metrics_ ? 4 * g + 2
                          : 4 * size_t{long_metrics_} + 2 * (g - long_metrics_);
    put_u16(&hmtx, keep[g] ? hmtx_.u16(bearing) : 0);
  }

  std::string head = copy_of(*table("head"));
  set_u16(&head, field::kHeadIndexToLocFormat, long_offsets ? 1 : 0);
  std::string hhea = copy_of(*table("hhea"));
  set_u16(&hhea, field::kHheaNumberOfHMetrics, metrics);
  std::string maxp = copy_of(*table("maxp"));
  set_u16(&maxp, field::kMaxpNumGlyphs, static_cast<uint16_t>(count));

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
  // What makes the subset a whole font to any font reader: its characters,
  // names and style, and its licence's embedding permissions.
  tables.push_back({table_tag("cmap"), char_map_.table_for(keep)});
  tables.push_back({table_tag("name"), names_of(table("name"))});
  tables.push_back({table_tag("post"), post_of(table("post"))});
  if (auto os2 = table("OS/2")) {
    tables.push_back({table_tag("OS/2"), copy_of(*os2)});
  }
  return write_sfnt(std::move(tables));
}

}  // namespace vellix
