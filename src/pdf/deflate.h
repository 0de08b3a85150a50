// Compression of PDF streams (FlateDecode) with zlib. The same input gives
// the same bytes on every build, so that PDFs are reproducible.
#pragma once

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

}  // namespace vellix
