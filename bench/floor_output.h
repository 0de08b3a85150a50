// The output side of the benchmark floors: the listing's number of bytes,
// written in 512-byte blocks spread over the input as it is read, the last
// block short as the listing's is.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace floor_output {

constexpr size_t kWriteBlock = 512;

/// Writes all `len` bytes to standard output; false on a failure.
inline bool write_all(const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = write(1, data, len);
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

/// The output due once `done` of `size` input bytes are read, in
/// proportion to the `want` bytes of the whole output.
inline int64_t bytes_due(int64_t want, int64_t done, int64_t size) {
  if (size == 0) return want;
  return static_cast<int64_t>(static_cast<long double>(want) *
                              static_cast<long double>(done) /
                              static_cast<long double>(size));
}

/// Writes from `data` (at least a block long) what is left of `want` once
/// `written` bytes are out; false on a failure.
inline bool write_rest(const char* data, int64_t written, int64_t want) {
  while (written < want) {
    const auto len = static_cast<size_t>(
        want - written < static_cast<int64_t>(kWriteBlock) ? want - written
                                                           : kWriteBlock);
    if (!write_all(data, len)) return false;
    written += static_cast<int64_t>(len);
  }
  return true;
}

}  // namespace floor_output
