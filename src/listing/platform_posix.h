// The host interface on POSIX systems.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "listing/platform.h"

namespace vellix {

/// Files through open/read/close; existence through stat.
class PosixFileSystem : public FileSystem {
 public:
  /// `output_fd` is standard output: a regular file that is also named as
  /// an input is refused, since listing it would feed the output back in.
  explicit PosixFileSystem(int output_fd = -1);
  bool exists(const std::string& name) override;
  std::unique_ptr<InputFile> open(const std::string& name,
                                  std::string* err) override;
  /// An unlinked file in $TMPDIR (or /tmp); in memory if none can be made.
  std::unique_ptr<SpoolFile> make_spool(std::string* err) override;

 private:
  bool output_is_file_ = false;
  unsigned long long output_dev_ = 0;
  unsigned long long output_ino_ = 0;
};

/// Writes to a file descriptor.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd);
  bool write(const char* data, size_t n, std::string* err) override;
  bool is_char_device() const override { return char_device_; }

 private:
  int fd_;
  bool char_device_;
};

/// The process environment through getenv.
class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

/// Opens /dev/null read-only on any of descriptors 0, 1 and 2 that is
/// closed, so that no input file lands there. Writes to such a stream
/// still fail, as they would on the closed descriptor.
void guard_standard_descriptors();

}  // namespace vellix
