// Preloaded into the vellix binary by a test: counts the calls that write
// to standard output (write and writev on descriptor 1) and the bytes they
// were asked to write, and at exit writes "CALLS BYTES\n" to the file named
// by the environment variable VELLIX_COUNT_WRITES_TO. The calls themselves
// go to the kernel unchanged.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// The counts of this process; only its one thread writes them.
long long calls = 0;
long long bytes = 0;

__attribute__((destructor)) void report() {
  const char* path = std::getenv("VELLIX_COUNT_WRITES_TO");
  if (path == nullptr || *path == '\0') return;
  char line[64];
  int n = std::snprintf(line, sizeof line, "%lld %lld\n", calls, bytes);
  long fd = syscall(SYS_openat, AT_FDCWD, path,
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, line, static_cast<size_t>(n));
  syscall(SYS_close, fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  if (fd == 1) {
    ++calls;
    bytes += static_cast<long long>(n);
  }
  return syscall(SYS_write, fd, data, n);
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int count) {
  if (fd == 1) {
    ++calls;
    for (int i = 0; i < count; ++i) {
      bytes += static_cast<long long>(parts[i].iov_len);
    }
  }
  return syscall(SYS_writev, fd, parts, count);
}
