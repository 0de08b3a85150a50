// The records of a font's name table: its copyright, family, style and
// PostScript names and the like, each for a platform and language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/font_bytes.h"

namespace vellix {

/// One name of the table, for one platform, encoding and language.
struct NameRecord {
  uint16_t platform = 0;
  uint16_t encoding = 0;
  uint16_t language = 0;
  uint16_t name_id = 0;
  ByteSpan text;  // as stored: UTF-16BE on platforms 0 and 3
};

/// The records of the name table `name`, in their order. A name only
/// labels the font, so a damaged record (its text outside the table, or
/// the record itself past the table's end) is passed over, not refused.
std::vector<NameRecord> name_records(ByteSpan name);

/// A name table (format 0) of `records`, in their order. Its offsets are
/// 16-bit: the records past what they can reach are left out.
std::string name_table_of(const std::vector<NameRecord>& records);

}  // namespace vellix
