// Files and output streams as the host hands them to the logic: what kind
// of file a name is, its identity, its bytes in order, and where output
// goes. The host reports facts; what to do with them is decided above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vellix {

enum class FileKind {
  kRegular,     ///< a file on disk
  kDirectory,   ///< a directory or folder
  kPipe,        ///< a pipe or FIFO
  kSocket,      ///< a socket
  kTerminal,    ///< a terminal or console
  kCharDevice,  ///< any other character device: a printer port, /dev/null
  kOther,       ///< a block device or anything else
};

/// How a message names a file of `kind`, the same in every message: "a
/// pipe or FIFO", since a descriptor's facts cannot tell one from the other
/// and Windows has pipes only.
constexpr const char* file_kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::kRegular:
      return "a regular file";
    case FileKind::kDirectory:
      return "a directory";
    case FileKind::kPipe:
      return "a pipe or FIFO";
    case FileKind::kSocket:
      return "a socket";
    case FileKind::kTerminal:
      return "a terminal";
    case FileKind::kCharDevice:
      return "a character device";
    case FileKind::kOther:
      break;
  }
  return "another kind of file";
}

/// What tells one open file from every other: two known identities are the
/// same file exactly when they are equal.
struct FileIdentity {
  bool known = false;
  uint64_t volume = 0;  ///< the device or volume the file lives on
  uint64_t index = 0;   ///< the file's number on it
  bool same_file(const FileIdentity& other) const {
    return known && other.known && volume == other.volume &&
           index == other.index;
  }
};

struct FileFacts {
  FileKind kind = FileKind::kOther;
  FileIdentity identity;
  /// A regular file's size in bytes when it was opened; 0 for any other
  /// kind, whose size says nothing.
  uint64_t size = 0;
  /// When its contents last changed, in seconds since 1970 (UTC); nothing
  /// when the system does not say.
  std::optional<int64_t> modified;
};

/// Bytes read in order, from the start.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `cap` bytes into `buf` and sets `*got` (0 at the end).
  /// Returns false and sets `*err` to the reason when the read fails.
  virtual bool read(char* buf, size_t cap, size_t* got, std::string* err) = 0;
  /// True when the reads so far reached the end, so that the next would
  /// give nothing; false when that is not known before asking.
  virtual bool at_end() const { return false; }
};

class InputFile : public ByteSource {
 public:
  virtual FileFacts facts() const = 0;
};

/// An anonymous temporary file, gone once it is closed: appended to, then
/// read from its start.
class TempFile : public ByteSource {
 public:
  /// Appends all `n` bytes; false with `*err` set to the reason when they
  /// cannot all be written (a part may have been).
  virtual bool append(const char* data, size_t n, std::string* err) = 0;
  /// Positions reading at the first byte; false with `*err` on failure.
  virtual bool rewind(std::string* err) = 0;
};

/// Whether opening a file may wait: opening a FIFO waits for a writer, a
/// serial line for its carrier.
enum class OpenMode {
  kMayWait,  ///< wait as the system does
  kNoWait,   ///< return at once; reading then waits as usual
};

/// How the system is to take a name.
enum class NameForm : uint8_t {
  /// As the user wrote it, with the meaning the system gives it: on Windows
  /// trailing dots and blanks are dropped, and CON, AUX or COM1 (with any
  /// extension) is the device.
  kTyped,
  /// With its last part exactly as a directory search reported it, so that
  /// it is the very entry found: on Windows `t.c.` is not `t.c`, nor
  /// `aux.c` the device. Elsewhere every name is taken so.
  kFound,
};

/// File-system operations the listing needs.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// False only when nothing of that name exists; true for a file, a
  /// directory, a FIFO, and for a name the system cannot answer for (one
  /// behind a folder that may not be searched), whose open then says why.
  virtual bool exists(const std::string& name,
                      NameForm form = NameForm::kTyped) = 0;
  /// Opens an existing file or directory read-only; null with `*err` set
  /// to the reason.
  virtual std::unique_ptr<InputFile> open(const std::string& name,
                                          OpenMode mode, std::string* err,
                                          NameForm form = NameForm::kTyped) = 0;
  /// Closes `file`, which this file system opened; it may keep the object
  /// for its next open, so that a run over many files takes one from the
  /// heap once rather than once a file.
  virtual void close(std::unique_ptr<InputFile> file) { file.reset(); }
  /// Makes an empty temporary file in the system's folder for them and sets
  /// `*folder` to that folder; null with `*folder` and `*err` set to the
  /// folder and the reason when none can be made.
  virtual std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                                   std::string* err) = 0;
  /// Standard input, to be read from where it stands; closing the result
  /// leaves standard input itself open. Null with `*err` set to the reason
  /// when it cannot be read.
  virtual std::unique_ptr<InputFile> open_standard_input(std::string* err) {
    *err = "standard input cannot be read here";
    return nullptr;
  }
};

/// Where an output stream's bytes go (a file descriptor on POSIX).
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  /// Writes all `n` bytes, waiting while the stream cannot take more; false
  /// with `*err` set to the reason on failure.
  virtual bool write(const char* data, size_t n, std::string* err) = 0;
  virtual FileFacts facts() const = 0;
};

}  // namespace vellix
