// The running process as the system starts it: its environment, the code
// page its names meet, its standard streams, its command line, its own
// file and its end when memory is gone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellix {

class Environment {
 public:
  virtual ~Environment() = default;
  /// The value of the variable named exactly `name`, if it is set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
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
  /// True where a name reaches the system as text (Windows, through
  /// UTF-16), so that bytes that are not UTF-8 name no file; false where a
  /// name is the system's own bytes, whatever they are.
  virtual bool names_are_text() const { return false; }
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
