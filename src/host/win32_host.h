// The host interface on Windows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/directory_search.h"
#include "host/files.h"
#include "host/process.h"

namespace vellix {

/// Files through CreateFileW/ReadFile, opened read-only in binary form and
/// shared with every other reader and writer; existence through
/// GetFileAttributesW. Names are UTF-8, in the long form where their full
/// path needs it (win32_text.h).
class Win32FileSystem : public FileSystem {
 public:
  /// A found name through the `\\?\` form of its full path (exact_path).
  bool exists(const std::string& name,
              NameForm form = NameForm::kTyped) override;
  /// Never waits, in either mode: opening a file or pipe here does not. A
  /// found name is opened as exists takes it.
  std::unique_ptr<InputFile> open(const std::string& name, OpenMode mode,
                                  std::string* err,
                                  NameForm form = NameForm::kTyped) override;
  /// A temporary file in the folder GetTempPathW names, deleted when
  /// closed.
  std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                           std::string* err) override;
  /// A duplicate of the standard input handle.
  std::unique_ptr<InputFile> open_standard_input(std::string* err) override;
};

enum class StandardHandle { kOutput, kError };

/// Writes raw bytes to a standard handle with WriteFile, so nothing is
/// translated on the way.
class HandleSink : public OutputSink {
 public:
  explicit HandleSink(StandardHandle which);
  bool write(const char* data, size_t n, std::string* err) override;
  FileFacts facts() const override { return facts_; }

 private:
  void* handle_;
  FileFacts facts_;
};

/// Standard error: text for people. On a console through its wide output,
/// so that every character shows; redirected as UTF-8. Either way a lone
/// surrogate of a name shows as U+FFFD.
class MessageSink : public OutputSink {
 public:
  MessageSink();
  bool write(const char* data, size_t n, std::string* err) override;
  FileFacts facts() const override { return raw_.facts(); }

 private:
  void* console_;  // the handle raw_ has, for WriteConsoleW
  HandleSink raw_;
};

/// Names for the byte listing in the ANSI code page (GetACP), without
/// best-fit look-alikes; a lone surrogate is a name not shown in full.
class Win32Names final : public SystemText {
 public:
  std::string_view listing_name(std::string_view name,
                                std::string* scratch) const override;
  bool shown_in_full(std::string_view name) const override;
  bool names_are_text() const override { return true; }
};

/// The facts about an open handle: GetFileType's answer, a character
/// device being a terminal when it is a console; the identity where the
/// system gives one (disk files, and pipes where it can).
FileFacts handle_facts(void* handle);

/// Hands the whole pattern to FindFirstFileW and goes on with FindNextFileW,
/// so matching is the system's own (case-insensitive). Entries with the
/// hidden or system attribute are not reported; names are given exactly as
/// the system reports them, in UTF-8.
class Win32DirectorySearch : public DirectorySearch {
 public:
  Win32DirectorySearch() = default;
  ~Win32DirectorySearch() override;
  Win32DirectorySearch(const Win32DirectorySearch&) = delete;
  Win32DirectorySearch& operator=(const Win32DirectorySearch&) = delete;

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override;
  /// Asks GetFileAttributesW.
  bool names_entry(std::string_view name) override;

 private:
  void close_search();

  void* handle_ = nullptr;
};

/// The process environment, looked up in the environment block by exact,
/// case-sensitive name (GetEnvironmentVariableA would ignore case). Values
/// are the ANSI code page's bytes: PRT is text for the printer, which reads
/// that code page.
class Win32Environment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

/// The reason text for a Windows error code: the standard C text for the
/// errors a user meets when opening files ("No such file or directory",
/// "Permission denied", "Too many open files", ...), the system's own
/// message for every other one.
std::string win32_reason(unsigned long code);

}  // namespace vellix
