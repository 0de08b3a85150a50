// The listing pass over a file table in a test, written as the byte
// listing: one place that sets up the stream, the writer and the
// diagnostics.
#pragma once

#include <cstddef>

#include "listing/diagnostics.h"
#include "listing/file_table.h"
#include "listing/listing_output.h"
#include "listing/listing_pass.h"
#include "listing/text_stream.h"
#include "support/memory_host.h"

namespace vellix::testing {

/// Prints the pages of every row of `listing`, reading `h`'s files, to
/// `sink` in the mode its kind asks for, with no set-up string; messages go
/// to `h.err`. False when the output could not be written out.
inline bool print_rows(MemoryHost& h, Listing& listing, OutputSink& sink) {
  TextStream out(sink, TextStream::mode_for(sink));
  ByteListingWriter writer(out, "");
  Diagnostics diag(h.err);
  for (size_t i = 0; i < listing.file_table.size(); ++i) {
    print_file_pages(writer, listing, i, h.fs, diag);
  }
  return out.flush();
}

/// The same, to `h.out`.
inline bool print_rows(MemoryHost& h, Listing& listing) {
  return print_rows(h, listing, h.out);
}

}  // namespace vellix::testing
