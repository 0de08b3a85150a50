// The default paper through libpaper, so that Vellix follows the same
// setting as the system's other printing tools.
#include <paper.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "host/posix_host.h"
#include "host/system_defaults.h"

namespace vellix {

namespace {

// A papersize file holds one name and perhaps a few comment lines.
constexpr uint64_t kMostPapersizeBytes = 64 * 1024;

// libpaper and its reading of one small file fit in far less; loading it
// with less room fails as a library that is missing would.
constexpr size_t kPaperRoom = size_t{1} << 20;

}  // namespace

// libpaper looks at PAPERSIZE, then the file named by PAPERCONF, then
// /etc/papersize; it answers nothing when no such file can be read. It
// reads the file to the first word, however long, with plain stdio, so
// that only a regular file of a papersize file's size may reach it.
bool ProcessDefaults::paper_name(std::optional<std::string>* name,
                                 std::string* err) const {
  name->reset();
  if (!env_.get("PAPERSIZE")) {
    const std::optional<std::string> named = env_.get("PAPERCONF");
    const std::string file = named.value_or("/etc/papersize");
    if (std::optional<std::string> unfit =
            unfit_setting_file(file, kMostPapersizeBytes)) {
      *err = "the papersize file '" + file + "'";
      if (named) *err += " (named by PAPERCONF)";
      *err += " " + *unfit + "; --paper=NAME overrides it";
      return false;
    }
  }
  if (!address_space_left(kPaperRoom)) throw std::bad_alloc();
  // Without the library the system's setting cannot be known; a guess
  // would give the wrong paper where the system says A4.
  if (std::optional<std::string> missing = paper_library_error()) {
    *err = "the system's paper cannot be read: " + *missing +
           "; --paper=NAME or PAPERSIZE names it";
    return false;
  }
  if (paperinit() != 0) return true;
  char* paper = systempapername();
  if (paper != nullptr) *name = std::string(paper);
  std::free(paper);
  paperdone();
  return true;
}

}  // namespace vellix
