// The names that "--files-from=" lists hold, read once through the host
// before anything is written, and set into the counting steps where each
// list's option stood.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "command/run_options.h"
#include "host/files.h"
#include "host/process.h"
#include "listing/diagnostics.h"

namespace vellix {

/// One name of a list, and where it stood: its line, or with NUL ends its
/// entry, counted from 1 with the empty ones.
struct ListedName {
  std::string text;
  uint64_t entry = 0;
};

/// Cuts a list's bytes into names, fed in pieces as they are read: at each
/// LF, a CR before it dropped, or with NUL ends at each NUL, bytes kept as
/// they are. An empty name is skipped; the last needs no end.
class NameListSplitter {
 public:
  explicit NameListSplitter(bool null_separated)
      : end_(null_separated ? '\0' : '\n') {}
  /// Appends to `*names` each name that `bytes` completes.
  void feed(std::string_view bytes, std::vector<ListedName>* names);
  /// Appends the name the last bytes began, if any.
  void finish(std::vector<ListedName>* names);

 private:
  void complete(std::vector<ListedName>* names);

  char end_;
  std::string pending_;
  uint64_t entry_ = 0;
};

/// The listed names, which the counting steps and the file table refer to:
/// they live as long as the listing.
struct NameLists {
  std::deque<std::string> names;
  /// What each list read from a pipe or a socket was: it is read up, and
  /// no input may be it.
  std::vector<FileFacts> read_up;
};

/// Reads every list of `options` through `fs` ("-" is standard input) and
/// replaces each list's step by steps for its names, held in `*lists`.
/// False with `*err` set to the message when a list cannot be opened or
/// read, is a folder, holds a NUL byte where lines end the names, or is
/// standard input named twice. Where `text` says names are text, a name
/// that is not UTF-8 is reported through `diag` and skipped.
bool read_name_lists(RunOptions& options, FileSystem& fs,
                     const SystemText& text, Diagnostics& diag,
                     NameLists* lists, std::string* err);

}  // namespace vellix
