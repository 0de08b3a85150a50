// What the listing pass writes to: the byte listing for a printer, or
// another form of the same listing (a PDF). The counting, the numbering
// and the paging stay one; the pass hands every writer the same facts, and
// each writer makes its own text of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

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

/// The rows of the table of contents, read where they are kept: in an
/// array of rows, or in the file table itself, whose rows are read in
/// place. A copy of 10,000 of them was a tenth of such a run's page faults.
class ContentsRows {
 public:
  /// Reads the row of the table entry at `entry`.
  using Read = ContentsRow (*)(const void* entry);

  /// The rows of an array of them, such as a vector.
  template <std::ranges::contiguous_range Rows>
  requires std::is_same_v<std::ranges::range_value_t<Rows>, ContentsRow>
  ContentsRows(const Rows& rows)  // NOLINT(google-explicit-constructor)
      : first_(std::ranges::data(rows)),
        stride_(sizeof(ContentsRow)),
        count_(std::ranges::size(rows)),
        read_([](const void* row) {
          return *static_cast<const ContentsRow*>(row);
        }) {}
  /// The rows of `count` table entries `stride` bytes apart from `first`.
  ContentsRows(const void* first, size_t stride, size_t count, Read read)
      : first_(first), stride_(stride), count_(count), read_(read) {}

  class iterator {
   public:
    using value_type = ContentsRow;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const ContentsRows* rows, size_t i) : rows_(rows), i_(i) {}
    ContentsRow operator*() const { return (*rows_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++i_;
      return was;
    }
    bool operator==(const iterator& other) const { return i_ == other.i_; }

   private:
    const ContentsRows* rows_ = nullptr;
    size_t i_ = 0;
  };

  size_t size() const { return count_; }
  ContentsRow operator[](size_t i) const {
    return read_(static_cast<const char*>(first_) + i * stride_);
  }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  const void* first_;
  size_t stride_;
  size_t count_;
  Read read_;
};

/// The table of contents: its title, and a row for every counted file, in
/// table order.
struct ContentsFacts {
  std::string_view title;
  ContentsRows rows;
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
