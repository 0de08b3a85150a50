// Everything the listing writes to standard output: the printer set-up
// string, the table of contents and the pages of every file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "listing/diagnostics.h"
#include "listing/file_table.h"
#include "listing/text_stream.h"

namespace vellix {

/// The printer set-up string made from the value of "PRT": one leading
/// double quote dropped, then one trailing one, and each "~" made ESC.
std::string printer_setup_text(std::string_view value);

/// `text` right-aligned in a field of `width` columns (never cut).
std::string right_align(std::string_view text, size_t width);

/// The contents line of a file starting on `first_page`.
std::string contents_line(std::string_view name, int64_t first_page);

/// The header that opens page `page` of the file `name`.
std::string page_header(std::string_view name, int64_t page);
/// Sets `*header` to page_header(name, page), reusing its storage.
void set_page_header(std::string* header, std::string_view name, int64_t page);

/// Writes the set-up string from "PRT", if it is set.
void print_printer_setup(TextStream& out, const Environment& env);

/// Writes the set-up string, the contents title and one line per row.
void print_contents(TextStream& out, const Listing& listing,
                    const Environment& env);

/// Reads the file of row `index` again (or the row's copy, which it takes)
/// and writes it in pages. Stops early when standard output has failed.
void print_file_pages(TextStream& out, Listing& listing, size_t index,
                      FileSystem& fs, Diagnostics& diag);

}  // namespace vellix
