// The command's main routine: walks the arguments and runs the listing.
#pragma once

#include <string_view>

#include "cmdline/argument_list.h"
#include "host/host.h"
#include "listing/diagnostics.h"
#include "listing/file_table.h"

namespace vellix {

/// Handles one argument that begins with "-": a page length from 1 to 32767
/// sets `lines_per_page`; other digits are refused with a message; anything
/// else is ignored.
void apply_page_option(Listing& listing, std::string_view arg,
                       Diagnostics& diag);

/// Runs the command over `args` (args[0] is the program name) and returns
/// the exit status: 0 after a listing, "--help" or "--version", 1 otherwise
/// (also after a listing that lacks part of an input whose copy failed).
int vellix_main(const ArgumentList& args, Host& host);

}  // namespace vellix
