#include "listing/listing_pass.h"

#include <string>
#include <utility>

namespace vellix {

namespace {

std::string changed_kind_reason(FileKind now) {
  const char* what = "another kind of file";
  switch (now) {
    case FileKind::kRegular:
      what = "a regular file";
      break;
    case FileKind::kDirectory:
      what = "a directory";
      break;
    case FileKind::kPipe:
      what = "a pipe or FIFO";
      break;
    case FileKind::kSocket:
      what = "a socket";
      break;
    case FileKind::kTerminal:
      what = "a terminal";
      break;
    case FileKind::kCharDevice:
      what = "a device";
      break;
    case FileKind::kOther:
      break;
  }
  return std::string("changed since it was counted (now ") + what + ")";
}

}  // namespace

std::vector<ContentsRow> contents_rows(const Listing& listing) {
  std::vector<ContentsRow> rows;
  rows.reserve(listing.file_table.size());
  for (const FileEntry& entry : listing.file_table)
    rows.push_back({entry.name, entry.first_page, entry.modified});
  return rows;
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
  input.file = fs.open(entry.name, OpenMode::kNoWait, &err);
  if (!input.file) {
    diag.file_error(entry.name, err);
    return std::nullopt;
  }
  const FileKind now = input.file->facts().kind;
  if (now != entry.kind) {
    diag.file_error(entry.name, changed_kind_reason(now));
    return std::nullopt;
  }
  return input;
}

void report_listing_read_error(Listing& listing, size_t index,
                               const ReopenedInput& input,
                               const std::string& error, Diagnostics& diag) {
  const FileEntry& entry = listing.file_table[index];
  if (input.copy) {
    diag.program_error(input.copy->read_back_message(entry.name, error));
    listing.input_cut_short = true;
  } else if (!entry.read_error_reported) {
    diag.file_error(entry.name, error);
  }
}

}  // namespace vellix
