// Preloaded into the vellix binary by a test: zlib cannot set up a
// compressor, as when memory runs out, where the environment variable
// VELLIX_DEFLATE_FAULT says:
//   workers  on every thread but the process's first, as a run under a
//            tight address-space limit meets it when the threads' own
//            arenas cannot be had;
//   all      on every thread.
// Everything else goes to zlib unchanged.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

enum class Fault { kNone, kWorkers, kAll };

// Set once, before main, by read_fault.
Fault fault = Fault::kNone;

__attribute__((constructor)) void read_fault() {
  const char* value = std::getenv("VELLIX_DEFLATE_FAULT");
  if (value == nullptr) return;
  if (std::strcmp(value, "workers") == 0) fault = Fault::kWorkers;
  if (std::strcmp(value, "all") == 0) fault = Fault::kAll;
}

bool on_first_thread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): zlib's own entry point.
extern "C" int deflateInit_(z_streamp strm, int level, const char* version,
                            int stream_size) {
  using Init = int (*)(z_streamp, int, const char*, int);
  static const auto real =
      reinterpret_cast<Init>(dlsym(RTLD_NEXT, "deflateInit_"));
  if (fault == Fault::kAll ||
      (fault == Fault::kWorkers && !on_first_thread())) {
    return Z_MEM_ERROR;
  }
  return real(strm, level, version, stream_size);
}
