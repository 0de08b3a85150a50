// The program's entry: turns what the host hands over into the argument
// list and runs the listing.
#pragma once

namespace vellix {

/// Builds the argument list from `argv`, runs the command and returns its
/// exit status.
int startup(int argc, char** argv);

}  // namespace vellix
