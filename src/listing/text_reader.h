// Reads an input file in text form and cuts it into the units in which
// files are counted and printed. Both passes read through here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"
#include "listing/line_scan.h"

namespace vellix {

/// One unit of text: up to 255 bytes, ending after an LF, after its 255th
/// byte, or at the end of the file. Valid until the next read.
struct TextLine {
  const char* data = nullptr;
  size_t size = 0;
  std::string_view view() const { return {data, size}; }
};

/// Memory for a reader's blocks, kept from file to file: a run over many
/// small files then takes it from the heap once, not twice for each file.
class ReadBuffer {
 public:
  /// At least `size` bytes, their contents left as they are.
  char* get(size_t size) {
    if (size > size_) {
      data_ = std::make_unique_for_overwrite<char[]>(size);
      size_ = size;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
};

/// Reads an input file in text form: CR LF reads as LF (also across reads),
/// a lone CR is an ordinary byte, and the first Ctrl-Z ends the text. A read
/// error ends the text too; `failed()` then says so.
class TextReader {
 public:
  static constexpr size_t kMaxUnit = 255;
  static constexpr size_t kDefaultBlock = 128 * 1024;

  /// Reads `in` in blocks of up to `block` bytes.
  explicit TextReader(ByteSource& in, size_t block = kDefaultBlock);
  /// The same, in memory taken from `buffer`, which must outlive the reader
  /// and serve no other reader meanwhile.
  TextReader(ByteSource& in, ReadBuffer& buffer, size_t block = kDefaultBlock);

  /// Sets `*line` to the next unit; false at the end of the text. A unit is
  /// whole in memory even when it straddles two reads.
  bool next(TextLine* line) {
    // Most units are short: the LFs of the 64 bytes from where the text
    // went on are kept as bits, and each unit ends at the next of them,
    // with no new search, no length check (none lies 64 bytes on) and no
    // wait on the unit before.
    if (lfs_ == 0) find_lfs();
    if (lfs_ != 0) {
      const size_t lf = lfs_from_ + static_cast<size_t>(std::countr_zero(lfs_));
      lfs_ &= lfs_ - 1;
      line->data = buf_ + pos_;
      line->size = lf + 1 - pos_;
      pos_ = lf + 1;
      return true;
    }
    return next_long(line);
  }

  /// Reads the rest of the text and gives the number of units next() would
  /// have set, by the same rules, without handing out each.
  int64_t count_units();

  /// True when a read error ended the text early; `error()` gives the reason.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  // Zero bytes kept behind the text, so that a search for LFs can take
  // 64 bytes at a time up to its end.
  static constexpr size_t kPad = 64;

  // Sets lfs_ to the LFs of the 64 bytes from pos_.
  void find_lfs() {
    const char* p = buf_ + pos_;
    lfs_ = static_cast<uint64_t>(lf_mask16(p)) |
           static_cast<uint64_t>(lf_mask16(p + 16)) << 16 |
           static_cast<uint64_t>(lf_mask16(p + 32)) << 32 |
           static_cast<uint64_t>(lf_mask16(p + 48)) << 48;
    lfs_from_ = pos_;
  }
  // next() for a unit whose end no LF of the next 64 bytes gives.
  bool next_long(TextLine* line);
  bool refill();
  static size_t translate(char* p, size_t n);

  ByteSource& in_;
  size_t block_;
  ReadBuffer own_;  // the memory of a reader given none
  char* buf_;
  size_t pos_ = 0;    // next unread byte of translated text
  size_t end_ = 0;    // end of translated text in buf_, then kPad zero bytes
  uint64_t lfs_ = 0;  // bit i: an LF at lfs_from_ + i, not yet handed out
  size_t lfs_from_ = 0;
  // A CR ended the last read; whether it is half of a CR LF pair waits on
  // the next byte.
  bool held_cr_ = false;
  bool at_end_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace vellix
