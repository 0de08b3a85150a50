// The command's main routine: walks the arguments and runs the listing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "listing/diagnostics.h"
#include "listing/file_table.h"

namespace vellix {

/// Handles one argument that begins with "-": a page length from 1 to 32767
/// sets `lines_per_page`; other digits are refused with a message; anything
/// else is ignored.
void apply_page_option(Listing& listing, std::string_view arg,
                       Diagnostics& diag);

/// Runs the command over `argv` (argv[0] is the program name) and returns
/// the exit status: 0 after a listing, "--help" or "--version", 1 otherwise
/// (also after a listing that lacks part of an input whose copy failed).
/// `from_expansion` marks the entries that are names found for a pattern.
int vellix_main(const std::vector<std::string>& argv, Host& host,
                const std::vector<bool>& from_expansion = {});

}  // namespace vellix
