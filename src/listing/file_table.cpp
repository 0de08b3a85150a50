/*
 * Counts one input for the listing: opens it, runs its text through a TextReader and appends a row
 * with its page count. An input that can be read once only goes through a spool, which the row
 * then owns. A failed open leaves no row, but a read error still leaves one.
 */
#include "listing/file_table.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "listing/input_policy.h"
#include "listing/paging.h"
#include "listing/text_reader.h"

namespace vellix {

void count_file_pages(Listing& listing, const std::string& name, FileSystem& fs,
                      Diagnostics& diag, NameForm form) {
  std::string err;
  std::unique_ptr<InputFile> in = fs.open(name, OpenMode::kMayWait, &err, form);
  if (!in) {
    // Only a name that names something is reported; asking after a failed
    // open, not before every one, saves a call per file.
    if (fs.exists(name, form)) diag.file_error(name, err);
    return;
  }
  const FileFacts facts = in->facts();
  const FileKind kind = facts.kind;
  std::unique_ptr<Spool> copy;
  if (!can_be_read_twice(kind)) copy = std::make_unique<Spool>(fs);
  std::optional<SpoolingReader> spooling;
  if (copy) spooling.emplace(*in, *copy);

  TextReader reader(spooling ? static_cast<ByteSource&>(*spooling) : *in,
                    listing.read_buffer);
  const int64_t units = reader.count_units();
  if (reader.failed()) diag.file_error(name, reader.error());
  if (copy && copy->cut_short()) {
    diag.program_error(copy->cut_short_message(name));
    listing.input_cut_short = true;
  }

  FileEntry& entry = listing.file_table.emplace_back();
  entry.argument = &name;
  entry.page_count = pages_for(units, listing.lines_per_page);
  entry.kind = kind;
  // `copy` marks a once-only input here; the move into the row below empties it, so this test must
  // come first.
  entry.modified =
      copy ? std::optional<int64_t>(listing.started) : facts.modified;
  entry.form = form;
  entry.copy = std::move(copy);
  entry.read_error_reported = reader.failed();
  // The reader still refers to the input, so nothing may be read through it after this.
  fs.close(std::move(in));
}

}  // namespace vellix
