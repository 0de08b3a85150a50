// The narrow interface between the listing logic and the host: files,
// output streams and the environment. Real POSIX code lives in
// platform_posix.cpp; tests use the in-memory versions in tests/support.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vellix {

/// A byte source opened for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  /// Reads up to `cap` bytes into `buf` and sets `*got` (0 at the end).
  /// Returns false and sets `*err` to the reason when the read fails.
  virtual bool read(char* buf, size_t cap, size_t* got, std::string* err) = 0;
  /// True when opening the same name again gives the same bytes (a regular
  /// file); false for pipes, FIFOs and devices, which can be read only once.
  virtual bool rereadable() const = 0;
};

/// An anonymous scratch file that keeps a copy of a once-only input:
/// appended to while counting, then read back from its start.
class SpoolFile : public InputFile {
 public:
  /// Appends `n` bytes; false with `*err` when the copy cannot be kept.
  virtual bool append(const char* data, size_t n, std::string* err) = 0;
  /// Positions reading at the first byte; false with `*err` on failure.
  virtual bool rewind(std::string* err) = 0;
  bool rereadable() const override { return true; }
};

/// File-system operations the listing needs.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// True when anything of that name exists (a file, a directory, a FIFO).
  virtual bool exists(const std::string& name) = 0;
  /// Opens an existing file read-only; null with `*err` set to the reason
  /// ("Permission denied" for a directory).
  virtual std::unique_ptr<InputFile> open(const std::string& name,
                                          std::string* err) = 0;
  /// Makes an empty spool; null with `*err` when none can be made.
  virtual std::unique_ptr<SpoolFile> make_spool(std::string* err) = 0;
};

/// Where an output stream's bytes go (a file descriptor on POSIX).
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  /// Writes all `n` bytes; false with `*err` set to the reason on failure.
  virtual bool write(const char* data, size_t n, std::string* err) = 0;
  /// True for a terminal or printer port, which is written out after
  /// every print rather than in blocks.
  virtual bool is_char_device() const = 0;
};

/// Looks up environment variables.
class Environment {
 public:
  virtual ~Environment() = default;
  /// The value of the variable named exactly `name`, if it is set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

/// Everything of the host that one run of the listing uses.
struct Host {
  FileSystem& fs;
  OutputSink& out;
  OutputSink& err;
  const Environment& env;
};

}  // namespace vellix
