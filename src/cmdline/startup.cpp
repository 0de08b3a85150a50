#include "cmdline/startup.h"

#include <new>
#include <optional>

#include "cmdline/command_line_text.h"
#include "cmdline/out_of_memory.h"
#include "cmdline/path_rules.h"
#include "cmdline/received_arguments.h"
#include "host/host.h"
#include "listing/diagnostics.h"
#include "listing/driver.h"

namespace vellix {

int startup(int argc, char** argv) {
  return startup_running(argc, argv, vellix_main);
}

int startup_running(int argc, char** argv, MainRoutine routine) {
  prepare_standard_streams();
  ArgumentList args;
  try {
    std::unique_ptr<DirectorySearch> search = make_directory_search();
    // Where the system hands over one text, the command splits it by its
    // own rules; elsewhere the shell has split it into argv already.
    if (std::optional<std::string> text = command_line_text()) {
      args = arguments_from_command_line(*text, program_file_path(), *search);
    } else {
      args =
          expand_received_arguments(argc, argv, program_file_path(), *search);
    }
  } catch (const std::bad_alloc&) {
    exit_for_lack_of_memory();
  }
  ProcessHost process;
  return run_routine(routine, args, process.host());
}

int run_routine(MainRoutine routine, const ArgumentList& args, Host& host) {
  try {
    return routine(args.argv, host, args.from_expansion);
  } catch (const std::bad_alloc&) {
    // Past the start-up, memory runs short only for a huge file table; the
    // listing cannot be finished, so say so rather than abort.
    Diagnostics diag(host.err);
    diag.program_error("out of memory");
    return 1;
  }
}

}  // namespace vellix
