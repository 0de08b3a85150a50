#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/posix_host.h"
#include "host/system_defaults.h"
#include "host/system_parts.h"

namespace vellix {

SystemParts make_system_parts() {
  SystemParts parts{std::make_unique<PosixEnvironment>(), nullptr,
                    std::make_unique<FdSink>(1), std::make_unique<FdSink>(2),
                    &kUnchangedNames};
  parts.fs = std::make_unique<PosixFileSystem>(*parts.env);
  return parts;
}

std::unique_ptr<DirectorySearch> make_directory_search(NameMatcher match) {
  return std::make_unique<PosixDirectorySearch>(match);
}

// A closed descriptor among 0, 1 and 2 is opened read-only on /dev/null:
// then no input or spool can land there, and writes to such a stream still
// fail, as they would on the closed descriptor.
void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Every descriptor below `fd` is open by now, so `fd` is the lowest
    // free one, which open takes. Where /dev/null cannot be opened, this
    // stream and those after it stay as they are.
    if (::open("/dev/null", O_RDONLY) < 0) return;
  }
}

namespace {

// The deepest a run reaches below the start-up is about 290 KiB (a PDF
// listing, measured as the stack's size at exit); the unwinder on its way
// to a handler needs a few KiB more.
constexpr size_t kStackReserve = 512 * 1024;

// The array's first byte is its lowest, the far end of the reserve, and
// the stack pointer is below it; writing it makes the kernel extend the
// stack's mapping over the whole array at once, a single page touched.
[[gnu::noinline]] void touch_stack_reserve() {
  char reserve[kStackReserve];
  volatile char* far_end = reserve;
  *far_end = 0;
}

}  // namespace

// Only an address-space limit can make the room lack; without one, as
// nearly always, this is a single system call.
bool address_space_left(size_t bytes) {
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) {
    return true;
  }
  void* room = ::mmap(nullptr, bytes, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  ::munmap(room, bytes);
  return true;
}

bool reserve_stack() {
  rlimit stack{};
  // Under a stack limit below the reserve the run keeps the stack it has;
  // growing past the limit would be the very fault this prevents.
  if (::getrlimit(RLIMIT_STACK, &stack) == 0 &&
      stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < 2 * kStackReserve) {
    return true;
  }
  // The stack's growth counts against the address-space limit as a mapping
  // does, but fails as a SIGSEGV: the room is asked for as a mapping first,
  // which fails as a result.
  if (!address_space_left(kStackReserve)) return false;
  touch_stack_reserve();
  return true;
}

std::optional<std::string> command_line_text() { return std::nullopt; }

std::optional<int64_t> ProcessDefaults::utc_offset_at(int64_t seconds) const {
  const auto moment = static_cast<time_t>(seconds);
  struct tm local {};
  // localtime_r reads the zone (TZ, else /etc/localtime) once a process.
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  return static_cast<int64_t>(local.tm_gmtoff);
}

unsigned ProcessDefaults::usable_cores() const {
  // The set grows until it holds every processor the system numbers.
  for (size_t cpus = 1024; cpus <= 1024 * 1024; cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    const int got = ::sched_getaffinity(0, size, set);
    const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got == 0) return count > 0 ? static_cast<unsigned>(count) : 1;
    if (errno != EINVAL) break;
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

// /proc/self/exe is Linux's; where it is missing the path is not known and
// the start-up goes on without it.
std::string program_file_path() {
  std::string path(256, '\0');
  while (true) {
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    // A result that fills the buffer may have been cut short.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void write_and_exit_at_once(const std::string_view* pieces, size_t count,
                            int status) {
  for (size_t i = 0; i < count; ++i) {
    const char* data = pieces[i].data();
    size_t left = pieces[i].size();
    while (left > 0) {
      ssize_t n = ::write(2, data, left);
      if (n <= 0) break;
      data += n;
      left -= static_cast<size_t>(n);
    }
  }
  ::_exit(status);
}

}  // namespace vellix
