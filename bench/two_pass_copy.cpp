// The floor the listing is measured against: the system work of a listing
// in two passes and nothing else. It reads the file twice in 128 KiB blocks,
// as the listing does (one pass counts, the other prints), and during the
// second pass writes the listing's own number of bytes in 512-byte blocks,
// spread over the file as the listing's output is.
//   two_pass_copy FILE BYTES
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "floor_output.h"

namespace {

using floor_output::kWriteBlock;
using floor_output::write_all;

constexpr size_t kReadBlock = 128 * 1024;

// Reads the whole file once; returns its size, or -1 on a failure.
int64_t read_through(const char* name, std::vector<char>& buf) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return -1;
  int64_t total = 0;
  ssize_t n = 0;
  while ((n = read(fd, buf.data(), buf.size())) > 0) total += n;
  close(fd);
  return n < 0 ? -1 : total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int64_t want = std::strtoll(argv[2], nullptr, 10);
  std::vector<char> buf(kReadBlock);
  const int64_t size = read_through(argv[1], buf);
  if (size < 0 || want < 0) return 1;

  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  // The bytes written come from the block just read; a block shorter than
  // one write is padded from a block of its own.
  std::array<char, kWriteBlock> pad{};
  int64_t done = 0;
  int64_t written = 0;
  ssize_t n = 0;
  while ((n = read(fd, buf.data(), buf.size())) > 0) {
    done += n;
    // Output due so far, in proportion to the input read.
    const int64_t due = floor_output::bytes_due(want, done, size);
    const auto whole = static_cast<size_t>(n) / kWriteBlock;
    for (size_t i = 0; written + static_cast<int64_t>(kWriteBlock) <= due;
         ++i) {
      const char* from =
          whole > 0 ? buf.data() + (i % whole) * kWriteBlock : pad.data();
      if (!write_all(from, kWriteBlock)) return 1;
      written += static_cast<int64_t>(kWriteBlock);
    }
  }
  close(fd);
  if (n < 0) return 1;
  // The rest, the last block short as the listing's is.
  return floor_output::write_rest(buf.data(), written, want) ? 0 : 1;
}
