// The host on POSIX systems. Linux is the system it is built and tested on;
// where it uses what only Linux has, the code says so and what it falls
// back to elsewhere.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/directory_search.h"
#include "host/files.h"
#include "host/process.h"

namespace vellix {

class PosixInputFile;

/// Files through open/read/close; existence through stat.
class PosixFileSystem : public FileSystem {
 public:
  /// Takes TMPDIR from `env`.
  explicit PosixFileSystem(const Environment& env);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  /// Every name is taken as it stands, whatever its form.
  bool exists(const std::string& name,
              NameForm form = NameForm::kTyped) override;
  /// Without waiting: opened with O_NONBLOCK, which is then cleared on
  /// anything but a regular file.
  std::unique_ptr<InputFile> open(const std::string& name, OpenMode mode,
                                  std::string* err,
                                  NameForm form = NameForm::kTyped) override;
  void close(std::unique_ptr<InputFile> file) override;
  /// An unlinked file in $TMPDIR, else in /tmp.
  std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                           std::string* err) override;
  /// A duplicate of descriptor 0, read where standard input stands.
  std::unique_ptr<InputFile> open_standard_input(std::string* err) override;

 private:
  const Environment& env_;
  // A closed file's object, for the next open.
  std::unique_ptr<PosixInputFile> spare_;
  // The file open handed out last, which close may keep as the spare; it
  // is only compared, never followed, until close is given it back.
  PosixInputFile* lent_ = nullptr;
};

/// Writes to a file descriptor; waits (poll) when a non-blocking one is
/// full, so that nothing is lost.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd);
  bool write(const char* data, size_t n, std::string* err) override;
  FileFacts facts() const override { return facts_; }

 private:
  int fd_;
  FileFacts facts_;
};

/// Reads the directory part of a pattern (through its last `/`, taken
/// literally; none means the current directory) and reports every entry
/// whose name matches the last part by the matcher it was given. A name
/// beginning with "." matches only a last part that begins with "." too.
class PosixDirectorySearch : public DirectorySearch {
 public:
  explicit PosixDirectorySearch(NameMatcher match) : match_(match) {}
  ~PosixDirectorySearch() override;
  PosixDirectorySearch(const PosixDirectorySearch&) = delete;
  PosixDirectorySearch& operator=(const PosixDirectorySearch&) = delete;

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override;
  /// Asks lstat, so a symbolic link names an entry whatever it points to.
  bool names_entry(std::string_view name) override;

 private:
  void close_directory();

  NameMatcher match_;
  DIR* dir_ = nullptr;
  std::string last_part_;
  bool show_hidden_ = false;
};

/// Why the file `path` must not be handed to a library that reads it to
/// its end with no limit (libpaper, fontconfig): it is not a regular file
/// (a FIFO would make it wait, /dev/zero never ends), or it holds more
/// than `most_bytes`. Nothing when it is fit, and when it cannot be opened
/// at all, which the library reports or passes over itself. Asks without
/// waiting on a FIFO or a device.
std::optional<std::string> unfit_setting_file(const std::string& path,
                                              uint64_t most_bytes);

/// False when an address-space limit leaves less than `bytes` to map now.
/// A library that does not check every allocation of its own (fontconfig,
/// seen dying in FcConfigSubstituteWithPat) is called only with room to
/// spare, and its caller reports memory run out instead.
bool address_space_left(size_t bytes);

/// Why libpaper cannot serve: the loader's reason when libpaper.so.1 cannot
/// be loaded or lacks a function the host calls; nothing when it can.
std::optional<std::string> paper_library_error();

/// The process environment through getenv.
class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

}  // namespace vellix
