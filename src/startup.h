// The program's start-up: the wiring of the host, the command line and the
// command, from the process's first instruction to its exit status.
#pragma once

#include "cmdline/argument_list.h"
#include "host/host.h"

namespace vellix {

/// What the start-up runs over the argument list it has built.
using MainRoutine = int (*)(const ArgumentList& args, Host& host);

/// Prepares the standard streams, builds the argument list from what the
/// host hands over (`argv`, or on Windows the command-line text), runs
/// `routine` over it on the process's own host and returns its exit status.
/// Before the routine, says once of each argument the system cannot show
/// in full that it cannot.
/// When memory runs out while the list is built, or the stack cannot be
/// made ready, writes the run-time error message and ends the process with
/// status 255; when it runs out in `routine`, writes "Vellix: out of
/// memory" and ends the process with status 1. Either message is written
/// at once, without allocating.
int startup(int argc, char** argv, MainRoutine routine);

}  // namespace vellix
