/*
 * Starts a program in a child process with a chosen environment, descriptors and limits, then
 * gathers its output, exit status and peak memory. `start_program` sets up the pipes, forks and
 * returns a `Child` holding this process's pipe ends, the pid and the deadline; `finish` hands
 * that to `drain` and then reaps the process. Both of those check the same deadline, and
 * `timed_out` keeps the second from killing again. Calling the two halves separately lets a test
 * act while the run is still going. The first start leaves SIGPIPE ignored in the calling process.
 */
#include "e2e/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace vellix::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Reads what is ready on `*fd` into `*into` (or only counts it when `into`
// is null); closes it at the end or on an error (a terminal's far end
// reads EIO once the run has closed it).
void read_ready(int* fd, std::string* into, size_t* count) {
  char buf[65536];
  ssize_t r = read(*fd, buf, sizeof buf);
  if (r > 0) {
    *count += static_cast<size_t>(r);
    if (into != nullptr) into->append(buf, static_cast<size_t>(r));
    return;
  }
  // An interrupted read leaves the descriptor open, so the next poll round tries again.
  if (r < 0 && errno == EINTR) return;
  close(*fd);
  *fd = -1;
}

void drain(Child& child, RunResult* result) {
  size_t in_pos = 0;
  long long in_rounds = 0;
  size_t err_size = 0;
  // An empty input or a repeat below 1 gives the run end of file at once; the loop below counts
  // finished rounds up from 0 and needs at least one to do.
  if (child.in_fd >= 0 && (child.input.empty() || child.input_repeat < 1)) {
    close(child.in_fd);
    child.in_fd = -1;
  }
  const Clock::time_point deadline = child.deadline;
  while (child.out_fd >= 0 || child.err_fd >= 0 || child.in_fd >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    // Slots in `fds` shift as descriptors close, so each keeps its index, with -1 for not polled.
    // With standard output closed, standard error gets slot 0 and the input slot 1.
    int out_i = -1, err_i = -1, in_i = -1;
    if (child.out_fd >= 0) {
      fds[n] = {child.out_fd, POLLIN, 0};
      out_i = static_cast<int>(n++);
    }
    if (child.err_fd >= 0) {
      fds[n] = {child.err_fd, POLLIN, 0};
      err_i = static_cast<int>(n++);
    }
    if (child.in_fd >= 0) {
      fds[n] = {child.in_fd, POLLOUT, 0};
      in_i = static_cast<int>(n++);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (!result->timed_out && left.count() <= 0) {
      // Killed, the run closes its ends; what it wrote is still read.
      kill(child.pid, SIGKILL);
      result->timed_out = true;
    }
    // After the kill, each further wait for leftover output is at most one second.
    int wait_ms = result->timed_out ? 1000 : static_cast<int>(left.count());
    int ready = poll(fds, n, wait_ms);
    // Neither case has events to handle. If the wait ran out, the next round finds no time left
    // and kills the run.
    if (ready < 0 || (ready == 0 && !result->timed_out)) continue;
    if (ready == 0) break;  // something outside the run holds a pipe open
    // Any event counts, not just POLLIN: a hangup may come alone, and only the read that follows
    // finds the end and closes the descriptor.
    if (out_i >= 0 && fds[out_i].revents != 0) {
      read_ready(&child.out_fd, child.discard_out ? nullptr : &result->out,
                 &result->out_size);
    }
    if (err_i >= 0 && fds[err_i].revents != 0) {
      read_ready(&child.err_fd, &result->err, &err_size);
    }
    if (in_i >= 0 && fds[in_i].revents != 0) {
      ssize_t w = write(child.in_fd, child.input.data() + in_pos,
                        child.input.size() - in_pos);
      if (w > 0) in_pos += static_cast<size_t>(w);
      // A whole copy has gone out, perhaps over several writes, so start over: 10 bytes with a
      // repeat of 3 make 30 bytes in all.
      if (in_pos == child.input.size()) {
        in_pos = 0;
        ++in_rounds;
      }
      // With SIGPIPE ignored, a run that stopped reading shows up here as EPIPE, which ends the
      // feeding without failing the test.
      if ((w < 0 && errno != EINTR && errno != EAGAIN) ||
          in_rounds == child.input_repeat) {
        close(child.in_fd);
        child.in_fd = -1;
      }
    }
  }
  for (int* fd : {&child.out_fd, &child.err_fd, &child.in_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// Called in the forked child, hence `_exit`: an exception or a normal exit would run the test
// process's own handlers there. The caller sees status 126.
void set_limit(int resource, long long value) {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(value);
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

// Points `fd` at `target`, or at /dev/null when `target` is negative and
// `keep_open`, or closes it.
void place(int fd, int target, bool keep_open, int null_flags) {
  if (target >= 0) {
    dup2(target, fd);
    return;
  }
  if (!keep_open) {
    close(fd);
    return;
  }
  int null_fd = open("/dev/null", null_flags);
  // `open` takes the lowest free number, which is `fd` itself if that was closed; closing it then
  // would undo the work.
  if (null_fd != fd) {
    dup2(null_fd, fd);
    close(null_fd);
  }
}

}  // namespace

Child start_program(const std::string& binary,
                    const std::vector<std::string>& args,
                    const RunOptions& options) {
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, in_pipe[2] = {-1, -1};
  int file_fd = -1;
  bool capture_out = options.stdout_path.empty() && !options.close_stdout;
  if (options.stdout_terminal) {
    termios raw{};
    // Without raw mode the terminal could change the output, such as turning "\n" into "\r\n".
    cfmakeraw(&raw);
    if (openpty(&out_pipe[0], &out_pipe[1], nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty");
  } else if (capture_out && pipe(out_pipe) != 0) {
    throw std::runtime_error("pipe");
  }
  // The flag belongs to the pipe, so the reader's setting reaches the run.
  if (options.stdout_nonblocking && out_pipe[1] >= 0) {
    fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
  }
  if (!options.stdout_path.empty()) {
    file_fd = open(options.stdout_path.c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file_fd < 0) throw std::runtime_error("open " + options.stdout_path);
  }
  if (!options.close_stderr && pipe(err_pipe) != 0)
    throw std::runtime_error("pipe");
  if (options.stdin_bytes && pipe(in_pipe) != 0)
    throw std::runtime_error("pipe");

  std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"}};
  if (const char* tmp = std::getenv("TMPDIR")) env["TMPDIR"] = tmp;
  if (!options.preload.empty()) {
    std::string list;
    for (const auto& lib : options.preload)
      list += (list.empty() ? "" : ":") + lib;
    env["LD_PRELOAD"] = list;
  }
  // Removal comes last, so a name in both options ends up unset, and `unset_env` can drop the
  // TMPDIR copied above. An LD_PRELOAD given here replaces the list built from `preload`.
  for (const auto& [k, v] : options.set_env) env[k] = v;
  for (const auto& k : options.unset_env) env.erase(k);
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers are taken only once `env_strings` is complete, as growing it could move the
  // strings they point into.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings{options.argv0.value_or(binary)};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  if (!options.no_argv) {
    for (auto& s : argv_strings) argv.push_back(s.data());
  }
  argv.push_back(nullptr);

  // A run that ends before taking all its input must not kill the tests.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // An ignored signal stays ignored across `execve`, so the default is put back for the program.
    // The SIGXFSZ setting below relies on the same rule to reach it.
    signal(SIGPIPE, SIG_DFL);
    if (options.file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);
      set_limit(RLIMIT_FSIZE, *options.file_size_limit);
    }
    // A relative `binary` is looked up from this new folder, but `stdout_path` was already opened
    // from the test's own.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    place(0, in_pipe[0], !options.close_stdin, O_RDONLY);
    place(1, file_fd >= 0 ? file_fd : out_pipe[1], false, O_WRONLY);
    place(2, err_pipe[1], false, O_WRONLY);
    // A leftover write end of its own input pipe would keep the run from ever seeing end of file.
    // Numbers up to 2 are the streams just placed, or -1 for unused.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1],
                   err_pipe[0], err_pipe[1], file_fd}) {
      if (fd > 2) close(fd);
    }
    // The group goes first, since a process that has given up root may no longer change it.
    if (options.user_id &&
        (setgid(*options.user_id) != 0 || setuid(*options.user_id) != 0)) {
      _exit(125);
    }
    // Last, so that nothing above runs short of descriptors.
    if (options.open_files_limit) {
      set_limit(RLIMIT_NOFILE, *options.open_files_limit);
    }
    if (options.address_space_limit) {
      set_limit(RLIMIT_AS, *options.address_space_limit);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While this process held the write ends, `drain` would never read an end of output.
  for (int fd : {out_pipe[1], err_pipe[1], in_pipe[0], file_fd}) {
    if (fd >= 0) close(fd);
  }
  Child child;
  child.pid = pid;
  child.out_fd = out_pipe[0];
  child.err_fd = err_pipe[0];
  child.in_fd = in_pipe[1];
  child.input = options.stdin_bytes.value_or("");
  child.input_repeat = options.stdin_repeat;
  child.discard_out = options.discard_stdout;
  child.deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
  return child;
}

// Call it once per child: output is read to its end before the process is reaped, and `pid` is -1
// afterwards.
RunResult finish(Child& child) {
  RunResult result;
  drain(child, &result);
  int status = 0;
  rusage usage{};
  while (true) {
    // WNOHANG with a 5 ms sleep, rather than a blocking wait, leaves room to check the deadline.
    pid_t done = wait4(child.pid, &status, WNOHANG, &usage);
    if (done == child.pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("wait4");
    // Its output is closed but the run goes on: it too has its timeout.
    if (!result.timed_out && Clock::now() >= child.deadline) {
      kill(child.pid, SIGKILL);
      result.timed_out = true;
    }
    usleep(5000);
  }
  // A run killed by SIGKILL, signal 9, gets 128 + 9 = 137.
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.status = 128 + WTERMSIG(status);
  result.max_rss_kb = usage.ru_maxrss;
  child.pid = -1;
  return result;
}

RunResult run_program(const std::string& binary,
                      const std::vector<std::string>& args,
                      const RunOptions& options) {
  Child child = start_program(binary, args, options);
  return finish(child);
}

RunResult run_vellix(const std::vector<std::string>& args,
                     const RunOptions& options) {
  return run_program(VELLIX_BINARY, args, options);
}

int open_fifo_writer(const std::string& path, int seconds) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    // Without a reader a non-blocking open fails with ENXIO; with one it
    // succeeds, and the descriptor is made blocking for the writes.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    // Other errors, such as a missing path, will not pass by waiting, so they fail at once.
    if (errno != ENXIO && errno != EINTR) return -1;
    usleep(2000);
  }
  return -1;
}

#ifdef VELLIX_COUNT_WRITES_SHIM
RunResult run_vellix_counting_writes(const std::vector<std::string>& args,
                                     RunOptions options, const TempDir& dir,
                                     WriteCount* count) {
  const std::string log = dir.at("writes.log");
  // A log from an earlier run in the same folder must not be taken for this one's.
  std::remove(log.c_str());
  options.preload.push_back(VELLIX_COUNT_WRITES_SHIM);
  options.set_env["VELLIX_COUNT_WRITES_TO"] = log;
  RunResult result = run_vellix(args, options);
  *count = WriteCount();
  // The log holds the calls, then the bytes; an empty one leaves both at -1.
  std::istringstream(testing::read_whole_file(log)) >> count->calls >>
      count->bytes;
  return result;
}
#endif

// Counts from 1, so an `n` of 0 or less gives an empty string.
std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

}  // namespace vellix::e2e
