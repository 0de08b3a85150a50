#include "listing/listing_pass.h"

#include <string>
#include <utility>

namespace vellix {

namespace {

std::string changed_kind_reason(FileKind now) {
  return std::string("changed since it was counted (now ") +
         file_kind_name(now) + ")";
}

}  // namespace

ContentsRows contents_rows(const Listing& listing) {
  return {listing.file_table.data(), sizeof(FileEntry),
          listing.file_table.size(), [](const void* row) {
            const auto& entry = *static_cast<const FileEntry*>(row);
            return ContentsRow{entry.name(), entry.first_page, entry.modified};
          }};
}

std::optional<ReopenedInput> reopen_row(Listing& listing, size_t index,
                                        FileSystem& fs, Diagnostics& diag) {
  FileEntry& entry = listing.file_table[index];
  // The copy of a once-only input is read here for the last time.
  ReopenedInput input;
  input.copy = std::move(entry.copy);
  if (input.copy) return input;
  // A name counted as a file may be a FIFO by now: opening it must not
  // wait for a writer, and it is not read.
  std::string err;
  input.file = fs.open(entry.name(), OpenMode::kNoWait, &err, entry.form);
  if (!input.file) {
    diag.file_error(entry.name(), err);
    return std::nullopt;
  }
  const FileKind now = input.file->facts().kind;
  if (now != entry.kind) {
    diag.file_error(entry.name(), changed_kind_reason(now));
    return std::nullopt;
  }
  return input;
}

void report_listing_read_error(Listing& listing, size_t index,
                               const ReopenedInput& input,
                               const std::string& error, Diagnostics& diag) {
  const FileEntry& entry = listing.file_table[index];
  if (input.copy) {
    diag.program_error(input.copy->read_back_message(entry.name(), error));
    listing.input_cut_short = true;
  } else if (!entry.read_error_reported) {
    diag.file_error(entry.name(), error);
  }
}

}  // namespace vellix
