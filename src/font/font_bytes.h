// Big-endian reading and writing for font files. Every read is checked
// against the bytes it reads from and gives 0 beyond them, so no damaged
// offset can read past the end; callers check `has` first to tell a
// damaged font from a sound one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellix {

/// A read-only window on bytes that the caller keeps alive.
class ByteSpan {
 public:
  ByteSpan() = default;
  ByteSpan(const char* data, size_t size)
      : data_(reinterpret_cast<const unsigned char*>(data)), size_(size) {}

  /// Number of bytes in the window.
  size_t size() const { return size_; }
  /// First byte of the window.
  const char* data() const { return reinterpret_cast<const char*>(data_); }
  /// True when `count` bytes from `offset` lie inside the window.
  bool has(size_t offset, size_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  /// The `count` bytes from `offset`; an empty window when they do not fit.
  ByteSpan sub(size_t offset, size_t count) const {
    if (!has(offset, count)) return {};
    return ByteSpan(data() + offset, count);
  }
  /// The unsigned byte at `offset` (0 beyond the end).
  uint8_t u8(size_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
  /// The big-endian 16-bit number at `offset` (0 beyond the end).
  uint16_t u16(size_t offset) const {
    if (!has(offset, 2)) return 0;
    return static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]);
  }
  /// The big-endian signed 16-bit number at `offset` (0 beyond the end).
  int16_t s16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
  /// The big-endian 32-bit number at `offset` (0 beyond the end).
  uint32_t u32(size_t offset) const {
    if (!has(offset, 4)) return 0;
    return uint32_t{data_[offset]} << 24 | uint32_t{data_[offset + 1]} << 16 |
           uint32_t{data_[offset + 2]} << 8 | uint32_t{data_[offset + 3]};
  }

 private:
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
};

/// The four-character table tag `name` as the number a font stores.
constexpr uint32_t table_tag(std::string_view name) {
  uint32_t tag = 0;
  for (size_t i = 0; i < 4; ++i) {
    tag = tag << 8 | (i < name.size() ? static_cast<unsigned char>(name[i])
                                      : uint32_t{' '});
  }
  return tag;
}

/// Appends `value` as two big-endian bytes.
inline void put_u16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value >> 8));
  out->push_back(static_cast<char>(value & 0xFF));
}

/// Appends `value` as four big-endian bytes.
inline void put_u32(std::string* out, uint32_t value) {
  put_u16(out, static_cast<uint16_t>(value >> 16));
  put_u16(out, static_cast<uint16_t>(value & 0xFFFF));
}

/// Appends the fields that let a reader binary-search `count` entries of
/// `unit` bytes each (searchRange, entrySelector, rangeShift), as the table
/// directory and the cmap's format 4 both have them.
inline void put_search_fields(std::string* out, uint16_t count, size_t unit) {
  uint16_t selector = 0;
  while ((2u << selector) <= count) ++selector;
  const auto range = static_cast<uint16_t>((1u << selector) * unit);
  put_u16(out, range);
  put_u16(out, selector);
  put_u16(out, static_cast<uint16_t>(count * unit - range));
}

/// Overwrites the four bytes at `offset` (which must fit) with `value`.
inline void set_u32(std::string* out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    (*out)[offset + i] = static_cast<char>(value >> (24 - 8 * i));
  }
}

/// Overwrites the two bytes at `offset` (which must fit) with `value`.
inline void set_u16(std::string* out, size_t offset, uint16_t value) {
  (*out)[offset] = static_cast<char>(value >> 8);
  (*out)[offset + 1] = static_cast<char>(value & 0xFF);
}

}  // namespace vellix
