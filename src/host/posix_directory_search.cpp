#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "host/posix_host.h"

namespace vellix {

PosixDirectorySearch::~PosixDirectorySearch() { close_directory(); }

void PosixDirectorySearch::close_directory() {
  if (dir_ != nullptr) closedir(dir_);
  dir_ = nullptr;
}

std::optional<std::string> PosixDirectorySearch::next_directory_entry(
    std::optional<std::string_view> pattern) {
  if (pattern) {
    close_directory();
    size_t slash = pattern->rfind('/');
    std::string directory = slash == std::string_view::npos
                                ? std::string(".")
                                : std::string(pattern->substr(0, slash + 1));
    last_part_ =
        slash == std::string_view::npos ? *pattern : pattern->substr(slash + 1);
    show_hidden_ = !last_part_.empty() && last_part_[0] == '.';
    dir_ = opendir(directory.c_str());
    // A search the system could not start for want of memory is no pattern
    // that matched nothing: the start-up reports it as memory run out.
    if (dir_ == nullptr && errno == ENOMEM) throw std::bad_alloc();
  }
  if (dir_ == nullptr) return std::nullopt;
  // readdir gives a null pointer both at the end and on an error; either
  // way the search is over.
  while (const dirent* entry = readdir(dir_)) {
    std::string_view name = entry->d_name;
    if (name[0] == '.' && !show_hidden_) continue;
    if (match_(last_part_, name)) return std::string(name);
  }
  close_directory();
  return std::nullopt;
}

bool PosixDirectorySearch::names_entry(std::string_view name) {
  struct stat info;
  return lstat(std::string(name).c_str(), &info) == 0;
}

}  // namespace vellix
