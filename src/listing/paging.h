// Page arithmetic, in one place for both passes: how many pages a file
// takes when it is counted, which page numbers the rows get, and where the
// listing pass starts each new page.
#pragma once

#include <cstdint>

#include "listing/file_table.h"
#include "listing/listing_writer.h"
#include "listing/text_reader.h"

namespace vellix {

int64_t pages_for(int64_t units, int64_t lines_per_page);

/// Gives every row its first page number, page 1 for the first row.
void assign_first_pages(Listing& listing);

/// Writes every unit `reader` gives as pages of `entry`, `lines_per_page`
/// units a page: a header opens each page, numbered on from the row's first
/// page. Stops early once `out` has failed. The reader hands out the units
/// it has in memory, and the writer takes as many as the page has room for.
/// A template over the writer, so that the byte listing's calls are made in
/// the loop itself, not through the table of virtual functions.
template <class Writer>
void write_pages(TextReader& reader, const FileEntry& entry,
                 int64_t lines_per_page, Writer& out) {
  int64_t page_index = 0;
  int64_t on_page = lines_per_page;  // no page is open yet
  TextSpan span;
  while (!out.failed() && reader.next_units(&span)) {
    if (on_page == lines_per_page) {
      out.page_header(PageFacts{entry.name(), entry.first_page + page_index});
      ++page_index;
      on_page = 0;
    }
    const UnitsTaken taken = out.units(span, lines_per_page - on_page);
    reader.take(taken.bytes);
    on_page += taken.units;
  }
}

}  // namespace vellix
