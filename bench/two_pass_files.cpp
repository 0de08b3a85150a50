// The floor for a listing of many files: the same system calls as the
// listing makes for them, in two passes, and no formatting. Each pass opens
// every file, asks its size, reads it in 128 KiB blocks until that size is
// reached (or a read returns nothing) and closes it; during the second pass
// the listing's own number of bytes is written in 512-byte blocks, spread
// over the files in proportion to the bytes read, as the listing's output
// is. With `--folder` in place of the names it takes every name of the
// current folder that does not begin with ".", read with one directory
// search and sorted by byte value, as the listing expands the pattern `*`.
//   two_pass_files BYTES FILE...
//   two_pass_files BYTES --folder
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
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

// The names of the current folder that do not begin with ".", sorted.
std::vector<std::string> folder_names() {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int64_t want = std::strtoll(argv[1], nullptr, 10);
  if (want < 0) return 1;
  std::vector<std::string> found;
  std::vector<const char*> names(argv + 2, argv + argc);
  if (argc == 3 && std::strcmp(argv[2], "--folder") == 0) {
    found = folder_names();
    names.clear();
    for (const std::string& name : found) names.push_back(name.c_str());
  }
  std::vector<char> buf(kReadBlock);
  int64_t size = 0;
  for (const char* name : names) {
    const int64_t n = read_file(name, buf);
    if (n < 0) return 1;
    size += n;
  }

  std::array<char, kWriteBlock> block{};
  int64_t done = 0;
  int64_t written = 0;
  for (const char* name : names) {
    const int64_t n = read_file(name, buf);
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
