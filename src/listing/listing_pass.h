// The listing pass: the contents, then every counted file read again and
// handed page by page to a ListingWriter.
#pragma once

#include <cstddef>

#include "host/host.h"
#include "listing/diagnostics.h"
#include "listing/file_table.h"
#include "listing/listing_writer.h"

namespace vellix {

/// Hands `out` the set-up string from "PRT" and the table of contents.
void print_contents(ListingWriter& out, const Listing& listing,
                    const Environment& env);

/// Reads the file of row `index` again (or the row's copy, which it takes)
/// and writes it in pages. Does nothing once `out` has failed. A file that
/// is no longer of the kind that was counted (a FIFO in place of a file) is
/// reported and not read; opening it does not wait.
void print_file_pages(ListingWriter& out, Listing& listing, size_t index,
                      FileSystem& fs, Diagnostics& diag);

/// The whole pass: the contents, then every row's pages, in table order.
void print_listing(ListingWriter& out, Listing& listing, FileSystem& fs,
                   const Environment& env, Diagnostics& diag);

}  // namespace vellix
