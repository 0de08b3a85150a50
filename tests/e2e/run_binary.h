// Runs the built vellix binary and captures its output exactly.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vellix::e2e {

/// The tests' temporary folder.
using testing::TempDir;

/// How to start the binary; tests fill it with designated initializers.
struct RunOptions {
  std::string cwd;                             ///< empty: the test's own
  std::map<std::string, std::string> set_env;  ///< added to a clean environment
  /// Left out of the environment, even when the tests' own has them (TMPDIR).
  std::vector<std::string> unset_env;
  std::optional<std::string> stdin_bytes;  ///< fed through a pipe
  long long stdin_repeat = 1;              ///< times `stdin_bytes` is fed over
  bool close_stdin = false;  ///< otherwise standard input is /dev/null
  std::string stdout_path;   ///< when set, standard output goes to this file
  bool close_stdout = false;
  /// Standard output's pipe is non-blocking, as some readers set theirs.
  bool stdout_nonblocking = false;
  /// Standard output is the far end of a pseudo-terminal in raw mode, so
  /// that the bytes read from it are exactly those written.
  bool stdout_terminal = false;
  /// Standard output is read from its pipe and thrown away, for listings
  /// too large to keep.
  bool discard_stdout = false;
  bool close_stderr = false;
  bool no_argv = false;  ///< start with argc 0 (argv holds only NULL)
  std::optional<std::string> argv0;  ///< otherwise the binary's path
  std::vector<std::string> preload;  ///< LD_PRELOAD libraries
  /// When set, files the run writes may grow to this many bytes at most
  /// (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write fails instead).
  std::optional<long long> file_size_limit;
  /// When set, the run may hold at most this many open files
  /// (RLIMIT_NOFILE, as `ulimit -n`).
  std::optional<long long> open_files_limit;
  /// When set, the run may map at most this many bytes of address space
  /// (RLIMIT_AS, as `ulimit -v`), its loading included.
  std::optional<long long> address_space_limit;
  /// When set, the run has this user and group id (the tests run as root).
  std::optional<unsigned> user_id;
  /// A run still going after this many seconds is killed (status 137).
  int timeout_seconds = 120;
};

/// What the run produced.
struct RunResult {
  std::string out;
  std::string err;
  int status = -1;         ///< exit status, or 128 + signal
  bool timed_out = false;  ///< killed for running past its timeout
  long max_rss_kb = 0;     ///< the run's peak resident memory
  size_t out_size = 0;     ///< bytes of standard output, also when discarded
};

/// A started run, to be ended by `finish`.
struct Child {
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  int in_fd = -1;
  std::string input;
  long long input_repeat = 1;
  bool discard_out = false;
  std::chrono::steady_clock::time_point deadline;
};

/// Starts `binary` with `args` (not including argv[0]) and returns at once.
Child start_program(const std::string& binary,
                    const std::vector<std::string>& args,
                    const RunOptions& options = {});

/// Feeds the run its input, collects its output and waits for its end.
RunResult finish(Child& child);

/// Runs `binary` with `args` (not including argv[0]).
RunResult run_program(const std::string& binary,
                      const std::vector<std::string>& args,
                      const RunOptions& options = {});

/// Runs the vellix binary under test.
RunResult run_vellix(const std::vector<std::string>& args,
                     const RunOptions& options = {});

#ifdef VELLIX_COUNT_WRITES_SHIM
/// The calls that wrote to a run's standard output, and their bytes.
struct WriteCount {
  long long calls = -1;
  long long bytes = -1;
};

/// Runs the vellix binary under test with the shim that counts its writes
/// to standard output, which keeps its count in a file in `dir`; `*count`
/// gets that count.
RunResult run_vellix_counting_writes(const std::vector<std::string>& args,
                                     RunOptions options, const TempDir& dir,
                                     WriteCount* count);
#endif

/// Opens the FIFO `path` for writing as soon as a reader has it open;
/// -1 when no reader came within `seconds`.
int open_fifo_writer(const std::string& path, int seconds);

/// `n` lines "line 1\n", "line 2\n", ...
std::string numbered_lines(int n);

}  // namespace vellix::e2e
