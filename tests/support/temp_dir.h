// A temporary folder for tests, the same on Linux and on Windows: files
// written into it byte for byte, and everything removed at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/whole_file.h"

namespace vellix::testing {

/// A fresh folder under the system's temporary folder, removed with
/// everything in it on destruction.
class TempDir {
 public:
  TempDir() {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path dir = base / ("vellix-" + std::to_string(random()));
      std::error_code ec;
      if (fs::create_directory(dir, ec)) {
        path_ = dir.string();
        return;
      }
      if (ec) throw std::runtime_error("cannot make " + dir.string());
    }
    throw std::runtime_error("no fresh temporary folder");
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    // A read-only file (Windows) or a closed folder (a test that shut one)
    // must not keep its folder from going.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator
             it(path_, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      std::error_code entry_ec;
      if (!it->is_symlink(entry_ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                        entry_ec);
      }
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder's full path, without a trailing separator.
  const std::string& path() const { return path_; }
  /// The full path of `name` inside the folder.
  std::string at(const std::string& name) const {
    return path_ +
           static_cast<char>(std::filesystem::path::preferred_separator) + name;
  }
  /// Writes `bytes` to the file `name` inside the folder, exactly; returns
  /// its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string full = at(name);
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + full);
    return full;
  }
  /// The bytes of the file `name` inside the folder.
  std::string read(const std::string& name) const {
    return read_whole_file(at(name));
  }
  /// Makes the subfolder `name`; returns its path.
  std::string make_folder(const std::string& name) const {
    std::string full = at(name);
    std::filesystem::create_directory(full);
    return full;
  }

 private:
  std::string path_;
};

}  // namespace vellix::testing
