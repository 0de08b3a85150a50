#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "cmdline/command_line_text.h"
#include "cmdline/directory_search_win32.h"
#include "cmdline/out_of_memory.h"
#include "cmdline/program_file.h"
#include "cmdline/startup.h"
#include "listing/driver.h"
#include "host/win32_host.h"

namespace vellix {

int startup(int argc, char** argv) {
  return startup_running(argc, argv, vellix_main);
}

// The C run-time's own argc and argv are not used: the command splits and
// expands the command-line text by its own rules.
int startup_running(int, char**, MainRoutine routine) {
  std::vector<std::string> args;
  try {
    Win32DirectorySearch search;
    args = arguments_from_command_line(GetCommandLineA(), program_file_path(),
                                       search);
  } catch (const std::bad_alloc&) {
    exit_for_lack_of_memory();
  }
  Win32FileSystem fs;
  HandleSink out(StandardHandle::kOutput);
  HandleSink err(StandardHandle::kError);
  Win32Environment env;
  Host host{fs, out, err, env};
  return run_routine(routine, args, host);
}

}  // namespace vellix
