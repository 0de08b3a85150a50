// The floor for a listing of many files: the same system calls as the
// listing makes for them, in two passes, and no formatting. Each pass opens
// every file, asks its size, reads it in 128 KiB blocks until that size is
// reached (or a read returns nothing) and closes it; during the second pass
// the listing's own number of bytes is written in 512-byte blocks, spread
// over the files in proportion to the bytes read, as the listing's output
// is.
//   two_pass_files BYTES FILE...
#include <fcntl.h>
#include <sys/stat.h>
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

// Reads the file `name` whole; returns its size, or -1 on a failure.
int64_t read_file(const char* name, std::vector<char>& buf) {
  int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return -1;
  }
  int64_t total = 0;
  ssize_t n = 0;
  while ((n = read(fd, buf.data(), buf.size())) > 0) {
    total += n;
    if (static_cast<size_t>(n) < buf.size() && total == st.st_size) break;
  }
  close(fd);
  return n < 0 ? -1 : total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int64_t want = std::strtoll(argv[1], nullptr, 10);
  if (want < 0) return 1;
  std::vector<char> buf(kReadBlock);
  int64_t size = 0;
  for (int i = 2; i < argc; ++i) {
    const int64_t n = read_file(argv[i], buf);
    if (n < 0) return 1;
    size += n;
  }

  std::array<char, kWriteBlock> block{};
  int64_t done = 0;
  int64_t written = 0;
  for (int i = 2; i < argc; ++i) {
    const int64_t n = read_file(argv[i], buf);
    if (n < 0) return 1;
    done += n;
    // Output due so far, in proportion to the input read.
    const int64_t due = floor_output::bytes_due(want, done, size);
    for (; written + static_cast<int64_t>(kWriteBlock) <= due;
         written += static_cast<int64_t>(kWriteBlock)) {
      if (!write_all(block.data(), kWriteBlock)) return 1;
    }
  }
  // The rest, the last block short as the listing's is.
  return floor_output::write_rest(block.data(), written, want) ? 0 : 1;
}
