// The file table and the counting pass that fills it; the page arithmetic
// is in paging.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files.h"
#include "listing/diagnostics.h"
#include "listing/spool.h"
#include "listing/text_reader.h"

namespace vellix {

/// One counted file.
struct FileEntry {
  /// The name as it stood in the argument list: that entry itself, which
  /// outlives the table. Held by its address, not copied, a row stays small:
  /// over 10,000 names the copies and the larger rows were a third of the
  /// run's page faults.
  const std::string* argument = nullptr;
  const std::string& name() const { return *argument; }
  int64_t page_count = 0;
  int64_t first_page = 0;  ///< 0 until assign_first_pages
  /// The text of a once-only input (a pipe or FIFO), kept by the counting
  /// pass so that the listing pass prints what was counted; the listing
  /// pass takes it.
  std::unique_ptr<Spool> copy;
  /// True when the counting pass met a read error and reported it, so that
  /// the listing pass does not report it again.
  bool read_error_reported = false;
  /// The kind of file the counting pass read: the listing pass reads the
  /// name again only if it is still of this kind.
  FileKind kind = FileKind::kRegular;
  /// When the file last changed, as the system said when it was counted;
  /// for a once-only input, when the run began.
  std::optional<int64_t> modified;
  /// How the name is opened, both times.
  NameForm form = NameForm::kTyped;
};

/// The listing's state for one run.
struct Listing {
  static constexpr int64_t kDefaultLinesPerPage = 55;
  int64_t lines_per_page = kDefaultLinesPerPage;
  std::vector<FileEntry> file_table;
  /// True once an input's copy was cut short, so that the listing lacks
  /// part of it: the run then ends with a failing status.
  bool input_cut_short = false;
  /// When the run began, in seconds since 1970: the date of its once-only
  /// inputs, which have none of their own that means anything.
  int64_t started = 0;
  /// The memory both passes read every file in.
  ReadBuffer read_buffer;
};

/// Reads the file `name` once, counts its units and appends its row, using
/// the page length now in force. A file that cannot be opened gets the open
/// diagnostic and no row; a name that names nothing is skipped silently.
/// A once-only input is copied as it is read (see Spool). The row refers to
/// `name`, which must outlive the listing; a temporary name is refused.
/// The name is opened in `form`, the same in the listing pass.
void count_file_pages(Listing& listing, const std::string& name, FileSystem& fs,
                      Diagnostics& diag, NameForm form = NameForm::kTyped);
void count_file_pages(Listing& listing, std::string&& name, FileSystem& fs,
                      Diagnostics& diag,
                      NameForm form = NameForm::kTyped) = delete;

}  // namespace vellix
