// Reads an input file in text form and cuts it into the units in which
// files are counted and printed. Both passes read through here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"
#include "text/byte_scan.h"

namespace vellix {

/// One unit of text: up to 255 bytes, ending after an LF, after its 255th
/// byte, or at the end of the file. Valid until the next read.
struct TextLine {
  const char* data = nullptr;
  size_t size = 0;
  std::string_view view() const { return {data, size}; }
};

/// How much of a TextSpan a writer took: its first `units` units, which
/// are its first `bytes` bytes.
struct UnitsTaken {
  size_t bytes = 0;
  int64_t units = 0;
};

/// Units that follow each other in the text, handed out together: they end
/// after each LF and at the end of the span (all of them end in LF but
/// maybe the last). Valid until the next read; TextReader::kReadableBehind
/// bytes behind its end may be read too (they belong to the reader).
struct TextSpan {
  const char* data = nullptr;
  size_t size = 0;
  // Where the LFs are: bit i of word j, counted from bit `skip` of word 0,
  // is set when data[64 * j + i] is an LF, as far as the span goes.
  const uint64_t* lf_bits = nullptr;
  unsigned skip = 0;

  std::string_view view() const { return {data, size}; }
  /// Bit i is set when data[64 * j + i] is an LF; bits past the end of the
  /// span are clear.
  uint64_t lfs(size_t j) const {
    uint64_t bits = lf_bits[j] >> skip;
    if (skip != 0) bits |= lf_bits[j + 1] << (64 - skip);
    const size_t left = size - 64 * j;
    if (left < 64) bits &= (uint64_t{1} << left) - 1;
    return bits;
  }
  /// Calls `f(std::string_view)` with each of the first `max_units` units
  /// in turn.
  template <class F>
  UnitsTaken for_each_unit(int64_t max_units, F&& f) const {
    const char* from = data;
    const char* const end = data + size;
    int64_t units = 0;
    for (size_t j = 0; 64 * j < size && units < max_units; ++j) {
      for (uint64_t bits = lfs(j); bits != 0 && units < max_units;
           bits &= bits - 1) {
        const char* next = data + 64 * j + std::countr_zero(bits) + 1;
        f(std::string_view(from, static_cast<size_t>(next - from)));
        from = next;
        ++units;
      }
    }
    if (from != end && units < max_units) {
      f(std::string_view(from, static_cast<size_t>(end - from)));
      from = end;
      ++units;
    }
    return {static_cast<size_t>(from - data), units};
  }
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
  static constexpr size_t kReadableBehind = 32;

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

  /// Sets `*span` to the units that come next, at least one; false at the
  /// end of the text. Nothing is taken until take() says how much: the
  /// same units next() would give one by one, but many short lines come in
  /// one piece.
  bool next_units(TextSpan* span);
  /// Takes the first `bytes` bytes of the span next_units() gave, the
  /// whole of some of its units.
  void take(size_t bytes) {
    pos_ += bytes;
    lfs_ = 0;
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
  static_assert(kReadableBehind <= kPad);
  // How much text next_units() looks at in one go: a few pages.
  static constexpr size_t kAhead = 4096;

  // Sets lfs_ to the LFs of the 64 bytes from pos_.
  void find_lfs() {
    lfs_ = lf_mask64(buf_ + pos_);
    lfs_from_ = pos_;
  }
  // Sets lines_end_ and lf_bits_ for the whole lines from pos_.
  void find_lines();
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
  // Up to here from pos_ the text is lines of at most a unit each, each
  // ended by its LF; only ahead of pos_ does it say anything.
  size_t lines_end_ = 0;
  // The LFs of the 64 bytes at bits_from_ + 64 * j, for the text up to
  // lines_end_ and the word after.
  size_t bits_from_ = 0;
  uint64_t lf_bits_[kAhead / 64 + 2];
  // A CR ended the last read; whether it is half of a CR LF pair waits on
  // the next byte.
  bool held_cr_ = false;
  bool at_end_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace vellix
