// Page arithmetic, in one place for both passes: how many pages a file
// takes when it is counted, which page numbers the rows get, and where the
// listing pass starts each new page.
#pragma once

#include <cstdint>

#include "listing/file_table.h"
#include "listing/listing_writer.h"
#include "listing/text_reader.h"

namespace vellix {

/// Pages needed for `units` units at `lines_per_page` units a page.
int64_t pages_for(int64_t units, int64_t lines_per_page);

/// Gives every row its first page number, page 1 for the first row.
void assign_first_pages(Listing& listing);

/// Writes every unit `reader` gives as pages of `entry`, at the listing's
/// last page length: a header opens each page, numbered on from the row's
/// first page. Stops early once `out` has failed.
void write_pages(TextReader& reader, const FileEntry& entry,
                 const Listing& listing, ListingWriter& out);

}  // namespace vellix
