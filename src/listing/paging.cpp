#include "listing/paging.h"

#include <typeinfo>

#include "listing/listing_output.h"

namespace vellix {

int64_t pages_for(int64_t units, int64_t lines_per_page) {
  return (units + lines_per_page - 1) / lines_per_page;
}

void assign_first_pages(Listing& listing) {
  int64_t page = 1;
  for (FileEntry& entry : listing.file_table) {
    entry.first_page = page;
    page += entry.page_count;
  }
}

namespace {

// The page loop for a writer of type `Writer`. The reader hands out as many
// units as the page still has room for, in one piece where they allow it.
template <class Writer>
void write_pages_to(TextReader& reader, const FileEntry& entry,
                    int64_t per_page, Writer& out) {
  int64_t page_index = 0;
  int64_t on_page = per_page;  // no page is open yet
  TextSpan span;
  while (!out.failed() && reader.next_units(&span)) {
    if (on_page == per_page) {
      out.page_header(entry.name, entry.first_page + page_index);
      ++page_index;
      on_page = 0;
    }
    const UnitsTaken taken = out.units(span, per_page - on_page);
    reader.take(taken.bytes);
    on_page += taken.units;
  }
}

}  // namespace

void write_pages(TextReader& reader, const FileEntry& entry,
                 const Listing& listing, ListingWriter& out) {
  // Every file prints at the page length in force when the argument walk
  // ended, although each was counted at the length in force when it was
  // reached: `-40 a.c -60 b.c` counts a.c in pages of 40 and prints it in
  // pages of 60. The contents then promise a.c more pages than it prints,
  // and the numbering leaves a gap before b.c. This is the documented
  // behaviour (see the manual page), not an oversight to be "fixed".
  const int64_t per_page = listing.lines_per_page;
  // The byte listing is the writer of nearly every run. Called as what it
  // is, its calls for each unit are made in the loop itself, not through
  // the writer's table of virtual functions.
  if (typeid(out) == typeid(ByteListingWriter)) {
    write_pages_to(reader, entry, per_page,
                   static_cast<ByteListingWriter&>(out));
  } else {
    write_pages_to(reader, entry, per_page, out);
  }
}

}  // namespace vellix
