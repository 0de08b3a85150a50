// Reads a byte source of the host interface to its end, for tests of
// what a file, a spool or a copy gives back.
#pragma once

#include <cstddef>
#include <string>

#include "host/files.h"

namespace vellix::testing {

/// The bytes `in` gives, read `cap` bytes at a time until a read gives
/// nothing or fails; a failure's reason goes to `*err` when given.
inline std::string read_input(ByteSource& in, size_t cap,
                              std::string* err = nullptr) {
  std::string bytes;
  std::string buf(cap, '\0');
  std::string reason;
  size_t got = 0;
  while (in.read(buf.data(), cap, &got, &reason) && got > 0) {
    bytes.append(buf, 0, got);
  }
  if (err != nullptr) *err = reason;
  return bytes;
}

}  // namespace vellix::testing
