// Everything the PDF asks of zlib, in one place: the compression of its
// streams (FlateDecode), and the CRC-32 sums from which the document's
// identifier and the fonts' subset tags are made. The same input gives
// the same bytes on every build, so that PDFs are reproducible.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vellix {

/// A zlib compressor kept for many streams, so that each stream costs no
/// set-up.
class Deflater {
 public:
  /// `level` is zlib's, 1 (fastest) to 9 (smallest).
  explicit Deflater(int level);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  /// Sets `*out` to `in` compressed as one zlib stream. Throws
  /// std::bad_alloc when memory is lacking, as zlib says or as `*out`
  /// grows (a compressor whose set-up lacked memory tries it again first);
  /// false with `*err` for any other failure of zlib's, which its whole
  /// output room given at once leaves none.
  bool compress(std::string_view in, std::string* out, std::string* err);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The CRC-32 of the bytes summed in `crc` followed by `bytes`; from 0 for
/// the first.
uint32_t crc32_of(std::string_view bytes, uint32_t crc = 0);

/// The CRC-32 of two runs of bytes from each one's: `first`, then
/// `second` of `second_size` bytes.
uint32_t crc32_joined(uint32_t first, uint32_t second, uint64_t second_size);

}  // namespace vellix
