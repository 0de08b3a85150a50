// The program's entry: turns what the host hands over into the argument
// list and runs the listing.
#pragma once

#include <string>
#include <vector>

#include "cmdline/expand_wildcards.h"
#include "host/host.h"

namespace vellix {

/// What the start-up runs over the argument list it has built.
using MainRoutine = int (*)(const std::vector<std::string>& argv, Host& host,
                            const std::vector<bool>& from_expansion);

/// Builds the argument list from what the host hands over (`argv`, or on
/// Windows the command-line text), runs the command and returns its exit
/// status.
int startup(int argc, char** argv);

/// As startup, but runs `routine` in place of the command, as a test of the
/// start-up does.
int startup_running(int argc, char** argv, MainRoutine routine);

/// Runs `routine` over `args`; a lack of memory on the way is reported on
/// the host's standard error and gives status 1.
int run_routine(MainRoutine routine, const ArgumentList& args, Host& host);

}  // namespace vellix
