// Runs the built vellix binary and captures its output exactly.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellix::e2e {

/// How to start the binary.
struct RunOptions {
  std::string cwd;                             ///< empty: the test's own
  std::map<std::string, std::string> set_env;  ///< added to a clean environment
  std::optional<std::string> stdin_bytes;      ///< fed through a pipe
  std::string stdout_path;  ///< when set, standard output goes to this file
  bool close_stdout = false;
  bool close_stderr = false;
  bool no_argv = false;  ///< start with argc 0 (argv holds only NULL)
  std::vector<std::string> preload;  ///< LD_PRELOAD libraries
};

/// What the run produced.
struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  ///< exit status, or 128 + signal
};

/// Runs `binary` with `args` (not including argv[0]).
RunResult run_program(const std::string& binary,
                      const std::vector<std::string>& args,
                      const RunOptions& options = {});

/// Runs the vellix binary under test.
RunResult run_vellix(const std::vector<std::string>& args,
                     const RunOptions& options = {});

/// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// Writes `bytes` to the file `name` inside the directory; returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

/// `n` lines "line 1\n", "line 2\n", ...
std::string numbered_lines(int n);

}  // namespace vellix::e2e
