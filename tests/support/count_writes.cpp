// Preloaded into the vellix binary by a test: counts the write calls made
// to standard output and, at exit, writes the count in decimal to the file
// named by the environment variable VELLIX_COUNT_WRITES_TO. Every call
// still goes to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

long long stdout_writes = 0;

WriteFn real_write() {
  static WriteFn fn = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  return fn;
}

__attribute__((destructor)) void report() {
  const char* path = std::getenv("VELLIX_COUNT_WRITES_TO");
  if (path == nullptr || *path == '\0') return;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%lld\n", stdout_writes);
  if (n > 0) real_write()(fd, text, static_cast<size_t>(n));
  ::close(fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  if (fd == 1) ++stdout_writes;
  return real_write()(fd, data, n);
}
