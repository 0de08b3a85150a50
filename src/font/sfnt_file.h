// The container of a TrueType font: its table directory, read with every
// record checked against the file, and the writing of a new font file
// from a set of tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_bytes.h"

namespace vellix {

/// Where one table lies in the file.
struct SfntTable {
  uint32_t tag = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

/// The tables of a font, each known to lie inside the file.
struct SfntDirectory {
  std::vector<SfntTable> tables;
  /// The bytes of the first table tagged `tag` in `file`, or nothing.
  std::optional<ByteSpan> find(ByteSpan file, uint32_t tag) const;
};

/// Reads the table directory of a TrueType font file, or of face `face`
/// (from 0) of a TrueType collection. False with `*err` set when the file
/// is not a TrueType or OpenType font, the collection has no such face or
/// the directory is damaged.
bool read_sfnt_directory(ByteSpan file, SfntDirectory* dir, std::string* err,
                         int face = 0);

/// The font checksum of `bytes`: their sum as big-endian 32-bit numbers,
/// the last one padded with zeros.
uint32_t sfnt_checksum(std::string_view bytes);

/// One table for `write_sfnt`.
struct SfntTableData {
  uint32_t tag = 0;
  std::string bytes;
};

/// A TrueType font file holding `tables` (at most one of each tag), in tag
/// order, each padded to four bytes, with their checksums and the head
/// table's checkSumAdjustment set.
std::string write_sfnt(std::vector<SfntTableData> tables);

}  // namespace vellix
