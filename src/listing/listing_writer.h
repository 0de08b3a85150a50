// What the listing pass writes to: the byte listing for a printer, or
// another form of the same listing (a PDF). The counting, the numbering
// and the paging stay one; only the writing differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/file_table.h"
#include "listing/text_reader.h"

namespace vellix {

/// Receives the listing in order: contents() once; then, for every row
/// whose file opens in the listing pass, begin_file(), and for each of its
/// pages page_header() followed by that page's units, then end_file(); and
/// finish() last. Once failed() is true the pass calls nothing more but
/// finish().
class ListingWriter {
 public:
  virtual ~ListingWriter() = default;
  /// The printer set-up string (edited; empty when "PRT" is unset) and the
  /// table of contents, every row numbered.
  virtual void contents(std::string_view printer_setup,
                        const Listing& listing) = 0;
  /// The file of row `index` starts printing.
  virtual void begin_file(size_t index, const FileEntry& entry) = 0;
  /// A new page of the current file, numbered `page`.
  virtual void page_header(std::string_view name, int64_t page) = 0;
  /// One unit of the current page, as the reader gave it.
  virtual void unit(std::string_view text) = 0;
  /// The first units of `span`, at most `max_units` (at least 1), on the
  /// current page; says how many it took. A writer that takes them
  /// together saves a call for each.
  virtual UnitsTaken units(const TextSpan& span, int64_t max_units) {
    return span.for_each_unit(max_units,
                              [this](std::string_view text) { unit(text); });
  }
  /// The current file is done.
  virtual void end_file() = 0;
  /// Ends the listing and writes out what is held. False with `*err` set to
  /// the reason when a write to the output failed.
  virtual bool finish(std::string* err) = 0;
  /// True once a write has failed; nothing more goes out.
  virtual bool failed() const = 0;
};

}  // namespace vellix
