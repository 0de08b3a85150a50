// Preloaded into the vellix binary by a test: malloc fails, as on a host
// out of memory, for every request larger than the byte count in the
// environment variable VELLIX_FAIL_MALLOC_ABOVE. Smaller requests, and all
// requests while the variable is unset, go to the C library as usual, so the
// loader and the C++ run-time start normally.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's own allocator.
extern "C" void* __libc_malloc(size_t size);

namespace {

// Set once, before main, by read_limit.
size_t fail_above = static_cast<size_t>(-1);

__attribute__((constructor)) void read_limit() {
  const char* value = std::getenv("VELLIX_FAIL_MALLOC_ABOVE");
  if (value != nullptr && *value != '\0') {
    fail_above = std::strtoull(value, nullptr, 10);
  }
}

}  // namespace

extern "C" void* malloc(size_t size) noexcept {
  if (size > fail_above) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
