// A plain reader and editor of a font file's tables for the font tests:
// finds a table, reads and overwrites big-endian numbers, and cuts the
// glyf table into outlines by loca, written apart from the font reader so
// that it can check it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::testing {

/// The big-endian 16-bit number at `at` of `bytes`.
inline uint32_t get16(const std::string& bytes, size_t at) {
  return uint32_t{static_cast<unsigned char>(bytes.at(at))} << 8 |
         static_cast<unsigned char>(bytes.at(at + 1));
}

/// The big-endian 32-bit number at `at` of `bytes`.
inline uint32_t get32(const std::string& bytes, size_t at) {
  return get16(bytes, at) << 16 | get16(bytes, at + 2);
}

/// Overwrites the 16-bit number at `at` of `bytes`.
inline void set16(std::string* bytes, size_t at, uint32_t value) {
  bytes->at(at) = static_cast<char>(value >> 8);
  bytes->at(at + 1) = static_cast<char>(value);
}

/// Overwrites the 32-bit number at `at` of `bytes`.
inline void set32(std::string* bytes, size_t at, uint32_t value) {
  set16(bytes, at, value >> 16);
  set16(bytes, at + 2, value & 0xFFFF);
}

/// Where a table's directory record and its bytes are.
struct TableAt {
  size_t record = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

/// The table tagged `tag` of a single font file, if it has one.
inline std::optional<TableAt> find_table(const std::string& font,
                                         std::string_view tag) {
  const uint32_t count = get16(font, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = 12 + 16 * size_t{i};
    if (font.compare(record, 4, tag) == 0) {
      return TableAt{record, get32(font, record + 8), get32(font, record + 12)};
    }
  }
  return std::nullopt;
}

/// The outline bytes of every glyph of `font`, as loca cuts glyf.
inline std::vector<std::string> glyph_outlines(const std::string& font) {
  const TableAt head = *find_table(font, "head");
  const TableAt loca = *find_table(font, "loca");
  const TableAt glyf = *find_table(font, "glyf");
  const uint32_t glyphs = get16(font, find_table(font, "maxp")->offset + 4);
  const bool long_offsets = get16(font, head.offset + 50) == 1;
  auto offset = [&](uint32_t g) {
    return long_offsets ? get32(font, loca.offset + 4 * g)
                        : 2 * get16(font, loca.offset + 2 * g);
  };
  std::vector<std::string> outlines;
  for (uint32_t g = 0; g < glyphs; ++g) {
    outlines.push_back(
        font.substr(glyf.offset + offset(g), offset(g + 1) - offset(g)));
  }
  return outlines;
}

/// The sum of `bytes` as big-endian 32-bit numbers, the last padded.
inline uint32_t font_checksum(std::string bytes) {
  bytes.append((4 - bytes.size() % 4) % 4, '\0');
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) sum += get32(bytes, i);
  return sum;
}

}  // namespace vellix::testing
