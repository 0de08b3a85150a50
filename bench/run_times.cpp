// Runs a command a number of times, one after another, and prints the wall
// time and the processor time (user and system, every thread) of all the
// runs together, in seconds: "WALL PROCESSOR", on standard output or, with
// -o, in FILE. The command inherits the standard streams. posix_spawn
// starts each run, so that the timer's own cost per run is the system's
// least, not a shell's fork of itself; COMMAND is looked for on PATH.
//   run_times [-o FILE] COUNT COMMAND [ARGUMENT...]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const char* figures = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
    figures = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: run_times [-o FILE] COUNT COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  double processor = 0;
  const double start = now();
  for (long i = 0; i < count; ++i) {
    pid_t pid;
    if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
      std::perror(argv[2]);
      return 2;
    }
    int status;
    rusage use;
    if (wait4(pid, &status, 0, &use) != pid) return 2;
    processor += seconds(use.ru_utime) + seconds(use.ru_stime);
  }
  const double wall = now() - start;
  FILE* out = figures != nullptr ? std::fopen(figures, "w") : stdout;
  if (out == nullptr) {
    std::perror(figures);
    return 2;
  }
  std::fprintf(out, "%.6f %.6f\n", wall, processor);
  return std::fclose(out) == 0 ? 0 : 2;
}
