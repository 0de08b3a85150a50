#include "listing/listing_pass.h"

#include <memory>
#include <optional>
#include <string>

#include "listing/listing_output.h"
#include "listing/paging.h"
#include "listing/text_reader.h"

namespace vellix {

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
  std::unique_ptr<InputFile> in = std::move(entry.copy);
  if (!in) {
    std::string err;
    in = fs.open(entry.name, &err);
    if (!in) {
      diag.file_error(entry.name, err);
      return;
    }
  }
  TextReader reader(*in);
  out.begin_file(index, entry);
  write_pages(reader, entry, listing, out);
  out.end_file();
  if (reader.failed() && !entry.read_error_reported)
    diag.file_error(entry.name, reader.error());
}

void print_listing(ListingWriter& out, Listing& listing, FileSystem& fs,
                   const Environment& env, Diagnostics& diag) {
  print_contents(out, listing, env);
  for (size_t i = 0; i < listing.file_table.size() && !out.failed(); ++i) {
    print_file_pages(out, listing, i, fs, diag);
  }
}

}  // namespace vellix
