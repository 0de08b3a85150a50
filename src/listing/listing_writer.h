// What the listing pass writes to: the byte listing for a printer, or
// another form of the same listing (a PDF). The counting, the numbering
// and the paging stay one; the pass hands every writer the same facts, and
// each writer makes its own text of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "listing/text_reader.h"

namespace vellix {

/// A row of the table of contents: a counted file's name as it stood in the
/// argument list, and the page it starts on.
struct ContentsRow {
  std::string_view name;
  int64_t first_page = 0;
  /// When the file last changed (seconds since 1970), if it is known.
  std::optional<int64_t> modified;
};

/// The table of contents: its title, and a row for every counted file, in
/// table order.
struct ContentsFacts {
  std::string_view title;
  std::span<const ContentsRow> rows;
};

/// A page of the current file: the file's name as it stood in the argument
/// list, and the page's number, counted on from the file's first page.
struct PageFacts {
  std::string_view name;
  int64_t number = 0;
};

/// Receives the listing in order: contents() once; then, for every row
/// whose file opens in the listing pass, begin_file(), and for each of its
/// pages page_header() followed by that page's units, then end_file(); and
/// finish() last. Once failed() is true the pass calls nothing more but
/// finish(). The pass is a template over the writer's type, so that a
/// final writer's calls for each unit are made directly.
class ListingWriter {
 public:
  virtual ~ListingWriter() = default;
  virtual void contents(const ContentsFacts& contents) = 0;
  /// The file of contents row `index` starts printing.
  virtual void begin_file(size_t index) = 0;
  virtual void page_header(const PageFacts& page) = 0;
  /// One unit of the current page, as the reader gave it.
  virtual void unit(std::string_view text) = 0;
  /// The first units of `span`, at most `max_units` (at least 1), on the
  /// current page; says how many it took. A writer that takes them
  /// together saves a call for each.
  virtual UnitsTaken units(const TextSpan& span, int64_t max_units) {
    return span.for_each_unit(max_units,
                              [this](std::string_view text) { unit(text); });
  }
  virtual void end_file() = 0;
  /// Ends the listing and writes out what is held. False with `*err` set to
  /// the reason when a write to the output failed.
  virtual bool finish(std::string* err) = 0;
  /// True once a write has failed; nothing more goes out.
  virtual bool failed() const = 0;
};

}  // namespace vellix
