// The two long options, "--help" and "--version", which answer on standard
// output and end the run before anything is listed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "listing/diagnostics.h"
#include "host/host.h"

namespace vellix {

/// A long option the command answers.
enum class LongOption { kHelp, kVersion };

/// The first of "--help" and "--version" among argv[1] onward, matched as
/// whole words; nothing when neither is there.
std::optional<LongOption> find_long_option(
    const std::vector<std::string>& argv);

/// Writes the answer to `option` to standard output and returns the exit
/// status: 0, or 1 after reporting a write error.
int answer_long_option(LongOption option, Host& host, Diagnostics& diag);

}  // namespace vellix
