// The listing pass: the contents, then every counted file read again and
// handed page by page to a writer. The pass is a template over the
// writer's type; the part that picks the writer instantiates it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "listing/diagnostics.h"
#include "listing/file_table.h"
#include "listing/listing_writer.h"
#include "listing/paging.h"
#include "listing/spool.h"
#include "listing/text_reader.h"

namespace vellix {

inline constexpr std::string_view kContentsTitle = "Table of Contents";

/// The rows of the contents, read from the file table in place.
ContentsRows contents_rows(const Listing& listing);

/// What the listing pass reads a row from: the copy the counting pass kept
/// of a once-only input, or else the file opened again.
struct ReopenedInput {
  std::unique_ptr<Spool> copy;
  std::unique_ptr<InputFile> file;
  ByteSource& source() const {
    return copy ? static_cast<ByteSource&>(*copy) : *file;
  }
};

/// The input of row `index`, taking the row's copy; nothing, after the
/// file's diagnostic, when the file cannot be opened again or is no longer
/// of the kind that was counted (a FIFO in place of a file). Opening it
/// does not wait.
std::optional<ReopenedInput> reopen_row(Listing& listing, size_t index,
                                        FileSystem& fs, Diagnostics& diag);

/// Reports the read error `error` that ended the listing of row `index`
/// early: a copy that cannot be read back marks the listing cut short; a
/// file's error is reported unless the counting pass reported it already.
void report_listing_read_error(Listing& listing, size_t index,
                               const ReopenedInput& input,
                               const std::string& error, Diagnostics& diag);

/// Reads the file of row `index` again (or the row's copy, which it takes)
/// and writes it in pages. Does nothing once `out` has failed.
template <class Writer>
void print_file_pages(Writer& out, Listing& listing, size_t index,
                      FileSystem& fs, Diagnostics& diag) {
  if (out.failed()) return;
  std::optional<ReopenedInput> input = reopen_row(listing, index, fs, diag);
  if (!input) return;
  TextReader reader(input->source(), listing.read_buffer);
  out.begin_file(index);
  // Every file prints at the page length in force when the argument walk
  // ended, although each was counted at the length in force when it was
  // reached: `-40 a.c -60 b.c` counts a.c in pages of 40 and prints it in
  // pages of 60. The contents then promise a.c more pages than it prints,
  // and the numbering leaves a gap before b.c. This is the documented
  // behaviour (see the manual page), not an oversight to be "fixed".
  write_pages(reader, listing.file_table[index], listing.lines_per_page, out);
  out.end_file();
  if (reader.failed()) {
    report_listing_read_error(listing, index, *input, reader.error(), diag);
  }
  if (input->file) fs.close(std::move(input->file));
}

/// The whole pass: the contents, then every row's pages, in table order.
template <class Writer>
void print_listing(Writer& out, Listing& listing, FileSystem& fs,
                   Diagnostics& diag) {
  out.contents(ContentsFacts{kContentsTitle, contents_rows(listing)});
  for (size_t i = 0; i < listing.file_table.size() && !out.failed(); ++i) {
    print_file_pages(out, listing, i, fs, diag);
  }
}

}  // namespace vellix
