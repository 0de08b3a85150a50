// The host on POSIX systems. Linux is the system it is built and tested on;
// where it uses what only Linux has, the code says so and what it falls
// back to elsewhere.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host.h"

namespace vellix {

/// Files through open/read/close; existence through stat.
class PosixFileSystem : public FileSystem {
 public:
  bool exists(const std::string& name) override;
  std::unique_ptr<InputFile> open(const std::string& name,
                                  std::string* err) override;
  /// An unlinked file in $TMPDIR, else in /tmp; in memory if none can be
  /// made in either.
  std::unique_ptr<SpoolFile> make_spool(std::string* err) override;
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

/// The process environment through getenv.
class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

/// The facts about the open descriptor `fd`.
FileFacts descriptor_facts(int fd);

}  // namespace vellix
