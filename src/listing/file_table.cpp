#include "listing/file_table.h"

#include <cstdint>
#include <optional>

#include "listing/copying_input.h"
#include "listing/input_policy.h"
#include "listing/paging.h"
#include "listing/text_reader.h"

namespace vellix {

void count_file_pages(Listing& listing, const std::string& name, FileSystem& fs,
                      Diagnostics& diag) {
  std::string err;
  std::unique_ptr<InputFile> in = fs.open(name, &err);
  if (!in) {
    // Only a name that names something is reported; asking after a failed
    // open, not before every one, saves a call per file.
    if (fs.exists(name)) diag.file_error(name, err);
    return;
  }
  std::unique_ptr<SpoolFile> copy;
  if (!can_be_read_twice(in->facts().kind)) {
    copy = fs.make_spool(&err);
    if (!copy) diag.file_error(name, err);
  }
  std::optional<CopyingInput> copying;
  if (copy) copying.emplace(*in, *copy);

  TextReader reader(copying ? *copying : *in);
  const int64_t units = reader.count_units();
  if (reader.failed()) diag.file_error(name, reader.error());
  if (copying && copying->copy_failed())
    diag.file_error(name, copying->copy_error());
  if (copy && !copy->rewind(&err)) diag.file_error(name, err);

  FileEntry entry;
  entry.name = name;
  entry.page_count = pages_for(units, listing.lines_per_page);
  entry.copy = std::move(copy);
  entry.read_error_reported = reader.failed();
  listing.file_table.push_back(std::move(entry));
}

}  // namespace vellix
