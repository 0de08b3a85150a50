// Reads a file whole, byte for byte, for tests that compare what a run
// wrote there.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace vellix::testing {

/// The bytes of the file at `path`; empty when it cannot be read.
inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vellix::testing
