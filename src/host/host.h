// The narrow interface between the program's logic and the system: files
// and the facts about them, output streams and the environment. The host
// reports facts; what to do with them is decided above it, in portable
// code. POSIX code lives in posix_*.cpp, Windows code in win32_*.cpp; tests
// use the in-memory versions in tests/support.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

/// File-system operations the listing needs.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// False only when nothing of that name exists; true for a file, a
  /// directory, a FIFO, and for a name the system cannot answer for (one
  /// behind a folder that may not be searched), whose open then says why.
  virtual bool exists(const std::string& name) = 0;
  /// Opens an existing file or directory read-only; null with `*err` set
  /// to the reason.
  virtual std::unique_ptr<InputFile> open(const std::string& name,
                                          OpenMode mode, std::string* err) = 0;
  /// Closes `file`, which this file system opened; it may keep the object
  /// for its next open, so that a run over many files takes one from the
  /// heap once rather than once a file.
  virtual void close(std::unique_ptr<InputFile> file) { file.reset(); }
  /// Makes an empty temporary file in the system's folder for them and sets
  /// `*folder` to that folder; null with `*folder` and `*err` set to the
  /// folder and the reason when none can be made.
  virtual std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                                   std::string* err) = 0;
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

class Environment {
 public:
  virtual ~Environment() = default;
  /// The value of the variable named exactly `name`, if it is set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

/// One face of an installed font file (a collection holds several).
struct FontFace {
  std::string path;
  int index = 0;  ///< the face in a collection, 0 for a single font
};

/// The installed fonts that may draw a character the main font lacks, in
/// the order the system prefers them for it.
class FallbackFonts {
 public:
  virtual ~FallbackFonts() = default;
  /// Number of faces.
  virtual size_t count() const = 0;
  /// Face `i`, from 0 to count() - 1.
  virtual const FontFace& face(size_t i) const = 0;
  /// False when the system knows that face `i` lacks `c` (its character
  /// set, as fontconfig reads it); true when it has it or cannot tell.
  virtual bool may_have(size_t i, char32_t c) const = 0;
};

/// What the system supplies besides files and the environment: the
/// defaults a PDF listing falls back on, and the time.
class SystemDefaults {
 public:
  virtual ~SystemDefaults() = default;
  /// Sets `*file` to the system's monospaced TrueType font file, or to
  /// nothing when it has none; false with `*err` when the system's font
  /// setting cannot be read safely.
  virtual bool font_file(std::optional<std::string>* file,
                         std::string* err) const = 0;
  /// Sets `*name` to the system's default paper name as the system spells
  /// it, or to nothing; false with `*err` when the setting cannot be read
  /// safely.
  virtual bool paper_name(std::optional<std::string>* name,
                          std::string* err) const = 0;
  /// The fonts to draw with where `main_font` lacks a character; none when
  /// the system has no such list, or when its font setting cannot be read
  /// safely, and then `*refused` says why.
  virtual std::unique_ptr<FallbackFonts> fallback_fonts(
      const std::string& main_font, std::string* refused) const {
    (void)main_font;
    (void)refused;
    return nullptr;
  }
  /// The present time, in seconds since 1970 (UTC).
  virtual int64_t now_seconds() const = 0;
  /// The processor cores this process may run on (its affinity), at least 1.
  virtual unsigned usable_cores() const = 0;
};

/// The running system's defaults: on POSIX systems the first font of
/// fontconfig's "monospace" that is TrueType and that fontconfig measures
/// as monospaced, on Windows Consolas else Courier New from the Windows
/// fonts folder; the paper of libpaper (PAPERSIZE, PAPERCONF,
/// /etc/papersize) on POSIX, of the user's locale ("a4" or "letter") on
/// Windows; the system clock. On POSIX, a FONTCONFIG_FILE that is not a
/// regular file, or a papersize file that is not a regular file of at most
/// 64 KiB, is refused with where its name came from before the library
/// reads it: it could make the library wait for ever or run out of memory.
/// On POSIX, where an address-space limit leaves fontconfig or libpaper too
/// little room to run in, the call throws std::bad_alloc; when libpaper
/// cannot be loaded, the system's paper cannot be read, and the loader's
/// reason says why.
class ProcessDefaults final : public SystemDefaults {
 public:
  bool font_file(std::optional<std::string>* file,
                 std::string* err) const override;
  bool paper_name(std::optional<std::string>* name,
                  std::string* err) const override;
  /// On POSIX systems the outline fonts in the order fontconfig sorts them
  /// for the main font's family; on Windows a fixed list from the fonts
  /// folder (see win32_fonts.cpp). Asking costs time (fontconfig reads its
  /// cache), so it is asked only when a character needs it.
  std::unique_ptr<FallbackFonts> fallback_fonts(
      const std::string& main_font, std::string* refused) const override;
  int64_t now_seconds() const override;
  unsigned usable_cores() const override;
};

/// How file names, UTF-8 inside the program on every system, meet a
/// system that keeps text in a code page of its own.
class SystemText {
 public:
  virtual ~SystemText() = default;
  /// `name` as the byte listing prints it, for a printer set to the
  /// system's code page: on Windows in the ANSI code page, a character
  /// that it lacks written as `?`; elsewhere `name` itself. The result
  /// is `name` or a view of `*scratch`.
  virtual std::string_view listing_name(std::string_view name,
                                        std::string* scratch) const = 0;
  /// False when the system's name holds what UTF-8 cannot carry (on
  /// Windows half of a surrogate pair, which the program keeps in the
  /// generalized form that still opens the file), so that every place
  /// that shows it shows a stand-in there.
  virtual bool shown_in_full(std::string_view name) const = 0;
};

/// Names whose bytes are the system's own (POSIX): shown as they are.
class UnchangedNames final : public SystemText {
 public:
  std::string_view listing_name(std::string_view name,
                                std::string*) const override {
    return name;
  }
  bool shown_in_full(std::string_view) const override { return true; }
};

/// The one set of unchanged names every user of them can share.
inline const UnchangedNames kUnchangedNames;

/// Everything of the host that one run of the listing uses.
struct Host {
  FileSystem& fs;
  OutputSink& out;
  OutputSink& err;
  const Environment& env;
  const SystemDefaults& system;
  // Given a default so that a host made without it keeps every name as it
  // stands, as a POSIX one does.
  const SystemText& text = kUnchangedNames;
};

/// The running process's own host: its files, its standard output and
/// error, its environment and its system's defaults and text.
class ProcessHost {
 public:
  ProcessHost();
  ~ProcessHost();
  ProcessHost(const ProcessHost&) = delete;
  ProcessHost& operator=(const ProcessHost&) = delete;
  Host& host() { return host_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  Host host_;
};

/// A directory search that reports one name at a time.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  /// With a pattern, starts a new search and gives its first name; without
  /// one, gives the next name of the running search. Gives nothing when the
  /// search fails or has no more names; throws std::bad_alloc when the
  /// system lacks the memory to start it, as the start-up's other steps do.
  virtual std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) = 0;
  /// True when `name`, taken literally, names an existing directory entry
  /// (a dangling symbolic link included).
  virtual bool names_entry(std::string_view name) = 0;
};

/// The rule a directory search matches names by: true when `name` matches
/// `pattern`. The logic above the host owns it and hands it in.
using NameMatcher = bool (*)(std::string_view pattern, std::string_view name);

/// The system's directory search, for wildcard expansion: it matches every
/// entry with `match`, except where the system matches names itself
/// (Windows), which leaves `match` unused.
std::unique_ptr<DirectorySearch> make_directory_search(NameMatcher match);

/// Makes sure standard input, output and error are open, so that no file
/// the run opens takes their place.
void prepare_standard_streams();

/// Grows the main thread's stack now to the depth a run may reach, so that
/// no later call needs address space the heap may have taken by then: a
/// stack that cannot grow is a SIGSEGV, in whatever call reached the new
/// page (the unwinder carrying an out-of-memory exception, say). False when
/// the address space left cannot hold it.
bool reserve_stack();

/// The command line as one text where the system hands it over so
/// (Windows, where it is read as UTF-16 and given as UTF-8); nothing where
/// the shell has split it into words already.
std::optional<std::string> command_line_text();

/// The full path of the running program's file, or an empty string when
/// the system does not tell.
std::string program_file_path();

/// Writes each of `pieces` to standard error as it stands, in a write of
/// its own, then ends the process at once with `status`: nothing else is
/// written out and nothing is allocated, so it serves when memory is gone.
[[noreturn]] void write_and_exit_at_once(const std::string_view* pieces,
                                         size_t count, int status);

}  // namespace vellix
