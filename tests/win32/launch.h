// Starts a Windows program with an exact command-line text, so that no shell
// or wine quoting stands between a test and the program's start-up.
#pragma once

#include <map>
#include <string>

namespace vellix::win32_testing {

/// How to start the program.
struct LaunchOptions {
  std::string application;   ///< the program file; empty: the system finds
                             ///< it from the command line's first token
  std::string command_line;  ///< UTF-8, handed to CreateProcessW exactly
  /// When set, handed over in place of `command_line`: a text UTF-8 cannot
  /// carry (a lone surrogate).
  std::wstring wide_command_line;
  std::string folder;  ///< the current folder; empty: this one's
  std::map<std::string, std::string> set_env;  ///< added to this environment
  bool no_stdout = false;   ///< start it without a standard output handle
  std::string stdout_path;  ///< when set, standard output goes to this file
};

/// What the program produced.
struct LaunchResult {
  std::string out;
  std::string err;
  unsigned long status = 0;  ///< its exit code
  bool started = false;
  std::string error;  ///< why it did not start
};

/// Runs the program with standard input empty and standard output and
/// standard error each captured in a file, and waits for it to end: at
/// most 120 s, after which it is ended and `started` is false.
LaunchResult launch(const LaunchOptions& options);

/// Runs the program on this process's own standard handles and gives its
/// exit code, or -1 with `*error` set when it cannot be started.
long launch_inheriting(const LaunchOptions& options, std::string* error);

/// The folder that holds this test program (where the built programs are).
std::string program_folder();

}  // namespace vellix::win32_testing
