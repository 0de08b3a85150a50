// The floor the listing is measured against: read a file in 1 MiB blocks
// and write it to standard output in 512-byte blocks.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  std::vector<char> buf(1 << 20);
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) {
    for (ssize_t off = 0; off < n; off += 512) {
      ssize_t len = n - off < 512 ? n - off : 512;
      if (write(1, buf.data() + off, static_cast<size_t>(len)) != len) return 1;
    }
  }
  return n < 0 ? 1 : 0;
}
