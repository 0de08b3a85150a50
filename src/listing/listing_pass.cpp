#include "listing/listing_pass.h"

#include <memory>
#include <optional>
#include <string>

#include "listing/listing_output.h"
#include "listing/paging.h"
#include "listing/spool.h"
#include "listing/text_reader.h"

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

void print_contents(ListingWriter& out, const Listing& listing,
                    const Environment& env) {
  std::optional<std::string> value = env.get("PRT");
  out.contents(value ? printer_setup_text(*value) : std::string(), listing);
}

void print_file_pages(ListingWriter& out, Listing& listing, size_t index,
                      FileSystem& fs, Diagnostics& diag) {
  if (out.failed()) return;
  FileEntry& entry = listing.file_table[index];
  // The copy of a once-only input is read here for the last time.
  std::unique_ptr<Spool> copy = std::move(entry.copy);
  std::unique_ptr<InputFile> file;
  if (!copy) {
    // A name counted as a file may be a FIFO by now: opening it must not
    // wait for a writer, and it is not read.
    std::string err;
    file = fs.open(entry.name, OpenMode::kNoWait, &err);
    if (!file) {
      diag.file_error(entry.name, err);
      return;
    }
    const FileKind now = file->facts().kind;
    if (now != entry.kind) {
      diag.file_error(entry.name, changed_kind_reason(now));
      return;
    }
  }
  TextReader reader(copy ? static_cast<ByteSource&>(*copy) : *file,
                    listing.read_buffer);
  out.begin_file(index, entry);
  write_pages(reader, entry, listing, out);
  out.end_file();
  if (!reader.failed()) return;
  if (copy) {
    diag.program_error(copy->read_back_message(entry.name, reader.error()));
    listing.input_cut_short = true;
  } else if (!entry.read_error_reported) {
    diag.file_error(entry.name, reader.error());
  }
}

void print_listing(ListingWriter& out, Listing& listing, FileSystem& fs,
                   const Environment& env, Diagnostics& diag) {
  print_contents(out, listing, env);
  for (size_t i = 0; i < listing.file_table.size() && !out.failed(); ++i) {
    print_file_pages(out, listing, i, fs, diag);
  }
}

}  // namespace vellix
