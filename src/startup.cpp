#include "startup.h"

#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cmdline/command_line_text.h"
#include "cmdline/received_arguments.h"
#include "cmdline/wildcard_match.h"
#include "listing/diagnostics.h"

namespace vellix {

namespace {

// The message when the arguments cannot be stored, as the separate writes
// to standard error that carry it, with their CR LF line ends.
constexpr std::string_view kOutOfMemoryWrites[] = {
    "\r\n",
    "run-time error ",
    "R6008\r\n- not enough space for arguments\r\n",
};
constexpr int kOutOfMemoryStatus = 255;

// Throws std::bad_alloc when memory runs out.
ArgumentList build_arguments(int argc, char** argv) {
  std::unique_ptr<DirectorySearch> search =
      make_directory_search(wildcard_match);
  // Where the system hands over one text, the command splits it by its own
  // rules; elsewhere the shell has split it into argv already.
  if (std::optional<std::string> text = command_line_text()) {
    return arguments_from_command_line(*text, program_file_path(), *search);
  }
  return expand_received_arguments(argc, argv, program_file_path(), *search);
}

// A name that the system holds but that cannot be shown whole (half of a
// surrogate pair, on Windows) is said once, here; the listing then goes on
// with it, and the file opens by it.
void report_names_not_shown(const ArgumentList& args, Host& host) {
  Diagnostics diag(host.err);
  for (size_t i = 1; i < args.size(); ++i) {
    if (!host.text.shown_in_full(args[i].text)) {
      diag.file_error(args[i].text, "name cannot be shown in full");
    }
  }
}

// When memory runs out past the start-up (a huge file table, a PDF's
// streams), the listing cannot be finished. The message is made of fixed
// bytes written at once: what would format it, or a Diagnostics with its
// buffer, needs memory or stack the run may no longer have.
constexpr std::string_view kRunOutOfMemoryWrites[] = {
    "Vellix: out of memory\r\n",
};
constexpr int kRunOutOfMemoryStatus = 1;

}  // namespace

int startup(int argc, char** argv, MainRoutine routine) {
  prepare_standard_streams();
  // Before anything is allocated, so that the heap cannot take the room.
  if (!reserve_stack()) {
    write_and_exit_at_once(kOutOfMemoryWrites, std::size(kOutOfMemoryWrites),
                           kOutOfMemoryStatus);
  }
  ArgumentList args;
  try {
    args = build_arguments(argc, argv);
  } catch (const std::bad_alloc&) {
    // Nothing more can be allocated: the message goes out as it stands and
    // the process ends at once.
    write_and_exit_at_once(kOutOfMemoryWrites, std::size(kOutOfMemoryWrites),
                           kOutOfMemoryStatus);
  }
  try {
    ProcessHost process;
    report_names_not_shown(args, process.host());
    return routine(args, process.host());
  } catch (const std::bad_alloc&) {
    write_and_exit_at_once(kRunOutOfMemoryWrites,
                           std::size(kRunOutOfMemoryWrites),
                           kRunOutOfMemoryStatus);
  }
}

}  // namespace vellix
