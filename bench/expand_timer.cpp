// Times the start-up's wildcard expansion alone: expands its arguments as
// the vellix start-up does, in the current directory, and prints how many
// entries resulted and how long it took.
#include <chrono>
#include <cstdio>

#include "cmdline/received_arguments.h"
#include "cmdline/wildcard_match.h"
#include "host/posix_host.h"

int main(int argc, char** argv) {
  auto start = std::chrono::steady_clock::now();
  vellix::PosixDirectorySearch search(vellix::wildcard_match);
  vellix::ArgumentList list =
      vellix::expand_received_arguments(argc, argv, "", search);
  auto elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%zu %.3f\n", list.size() - 1,
              std::chrono::duration<double, std::milli>(elapsed).count());
  return 0;
}
