/*
 * Turns a font file's table directory into a list of checked byte ranges, and builds a new font
 * file from loose tables. Reading finds where the directory starts, directly or through a
 * collection's list of faces, then tests the range of each record before storing it, so a later
 * lookup only has to cut that range out of the same file. Writing sorts the tables, lays out
 * directory and data in two passes that must agree on the padding, and last patches the head table
 * from a checksum of the finished file.
 */
#include "font/sfnt_file.h"

#include <algorithm>

#include "font/table_fields.h"

namespace vellix {

namespace {

constexpr uint32_t kTrueTypeVersion = 0x00010000;
constexpr uint32_t kAppleTrueType = table_tag("true");
constexpr uint32_t kCffVersion = table_tag("OTTO");
constexpr uint32_t kCollection = table_tag("ttcf");
constexpr size_t kOffsetTableSize = 12;
constexpr size_t kTableRecordSize = 16;
// Real fonts hold a few dozen tables; the format allows 65535, but each
// record costs memory here, so a directory claiming more is refused.
constexpr uint16_t kMaxTables = 512;

bool damaged(std::string* err) {
  *err = "damaged font (table directory)";
  return false;
}

}  // namespace

// `file` must be the span the directory was read from, since the ranges were checked against that
// one alone.
std::optional<ByteSpan> SfntDirectory::find(ByteSpan file, uint32_t tag) const {
  for (const SfntTable& t : tables) {
    if (t.tag == tag) return file.sub(t.offset, t.length);
  }
  return std::nullopt;
}

bool read_sfnt_directory(ByteSpan file, SfntDirectory* dir, std::string* err,
                         int face) {
  // Cleared first, so that a failed read leaves no tables of an earlier font behind.
  dir->tables.clear();
  if (!file.has(0, kOffsetTableSize)) {
    *err = "not a TrueType font file (too short)";
    return false;
  }
  size_t start = 0;
  uint32_t version = file.u32(0);
  if (version == kCollection) {
    // A collection: the face asked for. Table offsets count from the start
    // of the file, as in a single font.
    const size_t at = 12 + 4 * static_cast<size_t>(face);
    if (file.u32(8) == 0) return damaged(err);
    // Compared in 64 bits, so that a large unsigned face count does not turn negative. A negative
    // face is refused before `at`, which has wrapped by then, is used.
    if (face < 0 || face >= static_cast<int64_t>(file.u32(8))) {
      *err = "the font collection has no face " + std::to_string(face);
      return false;
    }
    // The offsets of the faces follow the 12-byte header, four bytes each: face 2 has its own at
    // byte 20.
    if (!file.has(at, 4)) return damaged(err);
    start = file.u32(at);
    if (!file.has(start, kOffsetTableSize)) return damaged(err);
    version = file.u32(start);
  }
  if (version != kTrueTypeVersion && version != kAppleTrueType &&
      version != kCffVersion) {
    *err = "not a TrueType font file";
    return false;
  }
  const uint16_t count = file.u16(start + 4);
  if (count == 0 || count > kMaxTables ||
      !file.has(start + kOffsetTableSize, size_t{count} * kTableRecordSize)) {
    return damaged(err);
  }
  dir->tables.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = start + kOffsetTableSize + i * kTableRecordSize;
    SfntTable t;
    t.tag = file.u32(at);
    t.offset = file.u32(at + 8);
    t.length = file.u32(at + 12);
    // One bad range refuses the whole font, even if nobody would ask for that table.
    if (!file.has(t.offset, t.length)) {
      *err = "damaged font (table past the end of the file)";
      dir->tables.clear();
      return false;
    }
    dir->tables.push_back(t);
  }
  return true;
}

uint32_t sfnt_checksum(std::string_view bytes) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4) {
    sum += uint32_t{static_cast<unsigned char>(bytes[i])} << 24 |
           uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 16 |
           uint32_t{static_cast<unsigned char>(bytes[i + 2])} << 8 |
           uint32_t{static_cast<unsigned char>(bytes[i + 3])};
  }
  // One to three bytes left over fill the last number from its high end: a single 0x01 adds
  // 0x01000000. With none left over this stays 0.
  uint32_t last = 0;
  for (int shift = 24; i < bytes.size(); ++i, shift -= 8) {
    last |= uint32_t{static_cast<unsigned char>(bytes[i])} << shift;
  }
  return sum + last;
}

std::string write_sfnt(std::vector<SfntTableData> tables) {
  std::sort(tables.begin(), tables.end(),
            [](const SfntTableData& a, const SfntTableData& b) {
              return a.tag < b.tag;
            });
  const auto count = static_cast<uint16_t>(tables.size());
  std::string out;
  put_u32(&out, kTrueTypeVersion);
  put_u16(&out, count);
  put_search_fields(&out, count, kTableRecordSize);
  // Data starts right after the directory: with two tables, at 12 + 2 * 16 = 44.
  size_t offset = kOffsetTableSize + kTableRecordSize * count;
  size_t head_at = 0;
  bool has_head = false;
  for (SfntTableData& t : tables) {
    if (t.tag == table_tag("head") &&
        t.bytes.size() >= field::kHeadCheckSumAdjustment + 4) {
      // checkSumAdjustment counts as 0 in sums
      set_u32(&t.bytes, field::kHeadCheckSumAdjustment, 0);
      head_at = offset;
      has_head = true;
    }
    put_u32(&out, t.tag);
    put_u32(&out, sfnt_checksum(t.bytes));
    put_u32(&out, static_cast<uint32_t>(offset));
    put_u32(&out, static_cast<uint32_t>(t.bytes.size()));
    // Rounded up to a multiple of four, so 5 bytes take 8. The padding appended below has to
    // match, or the offsets in the directory would be wrong.
    offset += (t.bytes.size() + 3) & ~size_t{3};
  }
  out.reserve(offset);
  for (const SfntTableData& t : tables) {
    out += t.bytes;
    out.append((4 - t.bytes.size() % 4) % 4, '\0');
  }
  // This comes last because the sum covers the whole file, with the adjustment itself still 0.
  if (has_head)
    set_u32(&out, head_at + field::kHeadCheckSumAdjustment,
            0xB1B0AFBA - sfnt_checksum(out));
  return out;
}

}  // namespace vellix
