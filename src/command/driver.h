// The command's main routine: reads the run's options and runs the
// listing with the writer they ask for.
#pragma once

#include "cmdline/argument_list.h"
#include "host/host.h"

namespace vellix {

/// Runs the command over `args` (args[0] is the program name) and returns
/// the exit status: 0 after a listing, "--help" or "--version", 1 otherwise
/// (also after a listing that lacks part of an input whose copy failed).
int vellix_main(const ArgumentList& args, Host& host);

}  // namespace vellix
