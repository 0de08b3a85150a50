/*
 * Turns a font's name table into records and records into a table, keeping their order.
 * name_records() leaves out what does not fit the window; name_table_of() gathers records and
 * strings apart and joins them last, so string offsets count from the end of the records.
 */
#include "font/name_table.h"

namespace vellix {

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kRecordSize = 12;

}  // namespace

std::vector<NameRecord> name_records(ByteSpan name) {
  const uint16_t count = name.u16(2);
  const uint16_t storage = name.u16(4);
  std::vector<NameRecord> records;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + kRecordSize * i;
    if (!name.has(at, kRecordSize)) break;
    const size_t offset = size_t{storage} + name.u16(at + 10);
    const uint16_t length = name.u16(at + 8);
    if (!name.has(offset, length)) continue;
    records.push_back({name.u16(at), name.u16(at + 2), name.u16(at + 4),
                       name.u16(at + 6), name.sub(offset, length)});
  }
  return records;
}

std::string name_table_of(const std::vector<NameRecord>& records) {
  // 65529 / 12 gives 5460 records, ending at byte 65526, so the storage offset still fits 16 bits.
  constexpr size_t kMostRecords = (0xFFFF - kHeaderSize) / kRecordSize;
  std::string out, strings;
  put_u16(&out, 0);  // format
  put_u16(&out, 0);  // count and storage offset, set below
  put_u16(&out, 0);
  size_t written = 0;
  for (const NameRecord& r : records) {
    if (written == kMostRecords || strings.size() + r.text.size() > 0xFFFF) {
      break;
    }
    put_u16(&out, r.platform);
    put_u16(&out, r.encoding);
    put_u16(&out, r.language);
    put_u16(&out, r.name_id);
    put_u16(&out, static_cast<uint16_t>(r.text.size()));
    put_u16(&out, static_cast<uint16_t>(strings.size()));
    strings.append(r.text.data(), r.text.size());
    ++written;
  }
  set_u16(&out, 2, static_cast<uint16_t>(written));
  // No strings are in `out` yet, so its size is the storage offset: 6 + 2 * 12 = 30 for two
  // records.
  set_u16(&out, 4, static_cast<uint16_t>(out.size()));
  return out + strings;
}

}  // namespace vellix
