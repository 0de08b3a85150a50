#include "e2e/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vellix::e2e {

namespace {

void drain(int out_fd, int err_fd, int in_fd, const std::string& input,
           RunResult* result) {
  size_t in_pos = 0;
  bool out_open = out_fd >= 0, err_open = err_fd >= 0, in_open = in_fd >= 0;
  if (in_open && input.empty()) {
    close(in_fd);
    in_open = false;
  }
  char buf[65536];
  while (out_open || err_open || in_open) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out_fd, POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err_fd, POLLIN, 0};
      err_i = n++;
    }
    if (in_open) {
      fds[n] = {in_fd, POLLOUT, 0};
      in_i = n++;
    }
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) continue;
    if (out_i >= 0 && fds[out_i].revents) {
      ssize_t r = read(out_fd, buf, sizeof buf);
      if (r > 0)
        result->out.append(buf, static_cast<size_t>(r));
      else {
        close(out_fd);
        out_open = false;
      }
    }
    if (err_i >= 0 && fds[err_i].revents) {
      ssize_t r = read(err_fd, buf, sizeof buf);
      if (r > 0)
        result->err.append(buf, static_cast<size_t>(r));
      else {
        close(err_fd);
        err_open = false;
      }
    }
    if (in_i >= 0 && fds[in_i].revents) {
      ssize_t w = write(in_fd, input.data() + in_pos, input.size() - in_pos);
      if (w > 0) in_pos += static_cast<size_t>(w);
      if (w <= 0 || in_pos == input.size()) {
        close(in_fd);
        in_open = false;
      }
    }
  }
}

}  // namespace

RunResult run_program(const std::string& binary,
                      const std::vector<std::string>& args,
                      const RunOptions& options) {
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, in_pipe[2] = {-1, -1};
  bool capture_out = options.stdout_path.empty() && !options.close_stdout;
  if (capture_out && pipe(out_pipe) != 0) throw std::runtime_error("pipe");
  if (!options.close_stderr && pipe(err_pipe) != 0)
    throw std::runtime_error("pipe");
  if (options.stdin_bytes && pipe(in_pipe) != 0)
    throw std::runtime_error("pipe");

  std::vector<std::string> env_strings;
  env_strings.push_back("PATH=/usr/bin:/bin");
  if (const char* tmp = std::getenv("TMPDIR"))
    env_strings.push_back(std::string("TMPDIR=") + tmp);
  if (!options.preload.empty()) {
    std::string list;
    for (const auto& lib : options.preload)
      list += (list.empty() ? "" : ":") + lib;
    env_strings.push_back("LD_PRELOAD=" + list);
  }
  for (const auto& [k, v] : options.set_env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  if (!options.no_argv) {
    for (auto& s : argv_strings) argv.push_back(s.data());
  }
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.stdin_bytes) {
      dup2(in_pipe[0], 0);
      close(in_pipe[0]);
      close(in_pipe[1]);
    } else {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      close(null_fd);
    }
    if (capture_out) {
      dup2(out_pipe[1], 1);
      close(out_pipe[0]);
      close(out_pipe[1]);
    } else if (!options.stdout_path.empty()) {
      int fd =
          open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
      close(fd);
    } else {
      close(1);
    }
    if (!options.close_stderr) {
      dup2(err_pipe[1], 2);
      close(err_pipe[0]);
      close(err_pipe[1]);
    } else {
      close(2);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (capture_out) close(out_pipe[1]);
  if (!options.close_stderr) close(err_pipe[1]);
  if (options.stdin_bytes) close(in_pipe[0]);

  RunResult result;
  drain(out_pipe[0], err_pipe[0], in_pipe[1], options.stdin_bytes.value_or(""),
        &result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.status = 128 + WTERMSIG(status);
  return result;
}

RunResult run_vellix(const std::vector<std::string>& args,
                     const RunOptions& options) {
  return run_program(VELLIX_BINARY, args, options);
}

TempDir::TempDir() {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / "vellix-e2e-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name,
                           const std::string& bytes) const {
  std::string full = path_ + "/" + name;
  std::ofstream f(full, std::ios::binary);
  f << bytes;
  return full;
}

std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

}  // namespace vellix::e2e
