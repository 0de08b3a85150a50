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

// The glyphs to keep: those asked for, glyph 0, and every component of a
// kept composite glyph; all of them when the licence forbids subsetting.
std::vector<bool> glyphs_to_keep(const GlyphTable& glyphs,
                                 const std::vector<bool>& used,
                                 uint16_t glyph_count, bool may_subset) {
  std::vector<bool> keep(glyph_count, !may_subset);
  keep[0] = true;
  const size_t asked = std::min(used.size(), keep.size());
  for (size_t g = 0; g < asked; ++g) keep[g] = keep[g] || used[g];
  glyphs.close_over_components(&keep);
  return keep;
}

// The long metrics of the first `metrics` glyphs, then the left side
// bearings of those that share the last advance. An empty glyph's bearing
// is 0, so that the runs of glyphs left out compress to almost nothing.
std::string hmtx_of(ByteSpan hmtx, uint16_t long_metrics,
                    const std::vector<bool>& keep, size_t count,
                    uint16_t metrics) {
  std::string out;
  for (size_t g = 0; g < count; ++g) {
    if (g < metrics) put_u16(&out, hmtx.u16(4 * g));
    const size_t bearing =
        g < long_metrics ? 4 * g + 2
                         : 4 * size_t{long_metrics} + 2 * (g - long_metrics);
    put_u16(&out, keep[g] ? hmtx.u16(bearing) : 0);
  }
  return out;
}

// `table` with the 16-bit field at `offset` set to `value`.
std::string with_u16(ByteSpan table, size_t offset, uint16_t value) {
  std::string out = copy_of(table);
  set_u16(&out, offset, value);
  return out;
}

}  // namespace

std::string TrueTypeFont::subset(const std::vector<bool>& used, size_t boxes,
                                 std::vector<uint16_t>* box_ids) const {
  if (box_ids != nullptr) box_ids->clear();
  if (cff_outlines_) {
    return cff_.subset(may_subset_ ? used
                                   : std::vector<bool>(glyph_count_, true));
  }
  std::vector<bool> keep =
      glyphs_to_keep(glyphs_, used, glyph_count_, may_subset_);
  // The boxes take the lowest glyphs that nothing kept needs.
  std::vector<bool> as_box(keep.size(), false);
  const std::vector<bool> own = keep;  // the glyphs of their characters
  for (size_t g = 1;
       g < keep.size() && box_ids != nullptr && box_ids->size() < boxes; ++g) {
    if (keep[g]) continue;
    keep[g] = as_box[g] = true;
    box_ids->push_back(static_cast<uint16_t>(g));
  }
  // Glyphs past the last one kept are left out.
  size_t count = keep.size();
  while (!keep[count - 1]) --count;
  std::string glyf, loca;
  const bool long_offsets = glyphs_.subset(keep, as_box, count, &glyf, &loca);
  const auto metrics =
      static_cast<uint16_t>(std::min<size_t>(long_metrics_, count));

  std::vector<SfntTableData> tables;
  tables.push_back(
      {table_tag("head"), with_u16(*table("head"), field::kHeadIndexToLocFormat,
                                   long_offsets ? 1 : 0)});
  tables.push_back(
      {table_tag("hhea"),
       with_u16(*table("hhea"), field::kHheaNumberOfHMetrics, metrics)});
  tables.push_back(
      {table_tag("maxp"), with_u16(*table("maxp"), field::kMaxpNumGlyphs,
                                   static_cast<uint16_t>(count))});
  tables.push_back(
      {table_tag("hmtx"), hmtx_of(hmtx_, long_metrics_, own, count, metrics)});
  tables.push_back({table_tag("loca"), std::move(loca)});
  tables.push_back({table_tag("glyf"), std::move(glyf)});
  // The hinting programs, which the outlines' instructions may call.
  for (std::string_view tag : {"cvt ", "fpgm", "prep"}) {
    if (auto t = table(tag)) tables.push_back({table_tag(tag), copy_of(*t)});
  }
  // What makes the subset a whole font to any font reader: its characters,
  // names and style, and its licence's embedding permissions.
  tables.push_back({table_tag("cmap"), char_map_.table_for(own)});
  tables.push_back({table_tag("name"), names_of(table("name"))});
  tables.push_back({table_tag("post"), post_of(table("post"))});
  if (auto os2 = table("OS/2")) {
    tables.push_back({table_tag("OS/2"), copy_of(*os2)});
  }
  return write_sfnt(std::move(tables));
}

}  // namespace vellix
