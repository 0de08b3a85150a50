// What the program writes of its version, as the tests expect it: the line
// of --version and the banner that opens the usage text, with CR LF ends.
#pragma once

#include "version.h"

namespace vellix::testing {

/// The one line that --version writes.
inline constexpr char kVersionLine[] = "Vellix " VELLIX_VERSION "\r\n";

/// The first lines of the usage text: five empty lines, the name and
/// version, an empty line.
inline constexpr char kUsageBanner[] =
    "\r\n\r\n\r\n\r\n\r\nVellix " VELLIX_VERSION "\r\n\r\n";

}  // namespace vellix::testing
