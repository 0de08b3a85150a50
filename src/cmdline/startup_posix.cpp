/*
 * Expands argv into the argument list, then runs the routine on a host built from the POSIX file
 * system, descriptors 1 and 2 and the environment.
 */
#include <new>
#include <string>
#include <vector>

#include "cmdline/directory_search_posix.h"
#include "cmdline/out_of_memory.h"
#include "cmdline/program_file.h"
#include "cmdline/received_arguments.h"
#include "cmdline/startup.h"
#include "listing/driver.h"
#include "host/posix_host.h"

namespace vellix {

int startup(int argc, char** argv) {
  return startup_running(argc, argv, vellix_main);
}

int startup_running(int argc, char** argv, MainRoutine routine) {
  guard_standard_descriptors();
  std::vector<std::string> args;
  try {
    // Lives only while patterns are expanded; it is gone before the routine runs.
    PosixDirectorySearch search;
    args = expand_received_arguments(argc, argv, program_file_path(), search);
  } catch (const std::bad_alloc&) {
    exit_for_lack_of_memory();
  }
  PosixFileSystem fs;
  FdSink out(1);
  FdSink err(2);
  PosixEnvironment env;
  Host host{fs, out, err, env};
  return run_routine(routine, args, host);
}

}  // namespace vellix
