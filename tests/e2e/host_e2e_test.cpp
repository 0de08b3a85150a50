// The built binary where it meets the system: folders it may not search,
// devices, its own output as input, terminals and non-blocking pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"

namespace vellix::e2e {
namespace {

namespace fs = std::filesystem;

// Starts `binary` with `args` and a small clean environment; `setup` runs
// in the child just before exec, to arrange its descriptors and rights.
pid_t spawn(const std::string& binary, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env,
            const std::function<void()>& setup) {
  std::vector<std::string> env_strings{"PATH=/usr/bin:/bin"};
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    setup();
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

std::string read_all(int fd) {
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

// Where the open descriptors of process `pid` lead.
std::vector<std::string> open_files_of(pid_t pid) {
  std::vector<std::string> links;
  std::error_code ec;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    links.push_back(fs::read_symlink(entry.path(), ec).string());
  }
  return links;
}

bool any_under(const std::vector<std::string>& links, const std::string& dir) {
  for (const std::string& link : links) {
    if (link.rfind(dir + "/", 0) == 0) return true;
  }
  return false;
}

TEST(HostE2E, NameBehindAFolderThatMayNotBeSearchedIsReported) {
  TempDir dir;
  // Everything the other user runs must be reachable by that user.
  fs::permissions(dir.path(), fs::perms::all & ~fs::perms::group_write &
                                  ~fs::perms::others_write);
  std::string binary = dir.path() + "/vellix";
  fs::copy_file(VELLIX_BINARY, binary);
  fs::permissions(binary, fs::perms::owner_all | fs::perms::group_exec |
                              fs::perms::others_exec | fs::perms::group_read |
                              fs::perms::others_read);
  dir.write("ok.c", "ok\n");
  fs::create_directory(dir.path() + "/closed");
  dir.write("closed/f.c", "hidden\n");
  fs::permissions(dir.path() + "/closed",
                  fs::perms::owner_read | fs::perms::owner_write);
  for (const char* name : {"/ok.c", "/closed/f.c"}) {
    fs::permissions(dir.path() + name, fs::perms::owner_read |
                                           fs::perms::group_read |
                                           fs::perms::others_read);
  }

  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const Case cases[] = {
      // A name that cannot be there (below a file) or is missing stays
      // silent; the one behind the closed folder is reported by its open.
      {{"closed/f.c", "ok.c/x", "missing.c", "ok.c"},
       "closed/f.c: Permission denied\r\n",
       0},
      {{"closed/f.c"},
       "closed/f.c: Permission denied\r\nNo files found!!\r\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    int out_pipe[2], err_pipe[2];
    ASSERT_EQ(pipe(out_pipe), 0);
    ASSERT_EQ(pipe(err_pipe), 0);
    pid_t pid = spawn(binary, c.args, {}, [&] {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
      close(out_pipe[0]);
      close(err_pipe[0]);
      // As root every folder can be searched: run as a user who is not.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(125);
      }
    });
    close(out_pipe[1]);
    close(err_pipe[1]);
    std::string out = read_all(out_pipe[0]);
    std::string err = read_all(err_pipe[0]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    EXPECT_EQ(wait_status(pid), c.status);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(out, c.status == 0
                       ? testing::reference_listing_at({{"ok.c", "ok\n"}}, 55)
                       : "");
  }
  fs::permissions(dir.path() + "/closed", fs::perms::owner_all);
}

#ifdef VELLIX_COUNT_WRITES_SHIM
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs vellix over `args` with standard output set up by `attach` (which
// runs in the child) and gives the number of writes it made there.
long long stdout_writes(
    const TempDir& dir, const std::vector<std::string>& args,
    const std::function<void()>& attach,
    const std::function<void()>& while_running = [] {}) {
  std::string count_file = dir.path() + "/writes";
  pid_t pid = spawn(VELLIX_BINARY, args,
                    {{"LD_PRELOAD", VELLIX_COUNT_WRITES_SHIM},
                     {"VELLIX_COUNT_WRITES_TO", count_file}},
                    attach);
  while_running();
  EXPECT_EQ(wait_status(pid), 0);
  return std::stoll(slurp(count_file));
}

TEST(HostE2E, EveryCharacterDeviceGetsOneWritePerPrint) {
  TempDir dir;
  // Three units at two a page: the title, one contents line, two headers,
  // three units and the closing form feed make eight prints.
  std::string small = dir.write("small.c", "one\ntwo\nthree\n");
  // Units of 100 bytes read in blocks of 128 KiB: some unit straddles two
  // reads and must still go out whole in one write. 2000 units at 55 a
  // page: 1 + 1 + 37 + 2000 + 1 prints.
  std::string big;
  for (int i = 0; i < 2000; ++i)
    big += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  std::string big_path = dir.write("big.c", big);

  struct Case {
    std::string name;
    std::vector<std::string> args;
    long long prints;
  };
  const Case cases[] = {
      {"small", {"-2", small}, 8},
      {"big", {big_path}, 2040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A device that is not a terminal.
    EXPECT_EQ(stdout_writes(dir, c.args,
                            [] {
                              int fd = open("/dev/null", O_WRONLY);
                              dup2(fd, 1);
                            }),
              c.prints);
    // A terminal, read on its other side while the listing is written.
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    long long writes = stdout_writes(
        dir, c.args,
        [&] {
          dup2(slave, 1);
          close(master);
        },
        [&] {
          close(slave);
          char buf[4096];
          while (read(master, buf, sizeof buf) > 0) {
          }
        });
    close(master);
    EXPECT_EQ(writes, c.prints);
  }
  // Into a regular file the same listing goes in 512-byte blocks.
  std::string out_path = dir.path() + "/out.prn";
  long long to_file = stdout_writes(dir, {big_path}, [&] {
    int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
  });
  EXPECT_EQ(to_file,
            (static_cast<long long>(fs::file_size(out_path)) + 511) / 512);
}
#endif

TEST(HostE2E, DeviceInputIsReadInEachPassAndNeverCopied) {
  TempDir dir;
  std::string spool_dir = dir.path() + "/tmp";
  fs::create_directory(spool_dir);
  std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // An endless device is read for ever, but not into a spool on disk.
  pid_t zero = spawn(VELLIX_BINARY, {"/dev/zero"}, {{"TMPDIR", spool_dir}}, [] {
    int fd = open("/dev/null", O_WRONLY);
    dup2(fd, 1);
  });
  std::vector<std::string> links;
  for (int i = 0; i < 500; ++i) {
    links = open_files_of(zero);
    if (std::find(links.begin(), links.end(), "/dev/zero") != links.end())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  links = open_files_of(zero);
  kill(zero, SIGKILL);
  wait_status(zero);
  EXPECT_NE(std::find(links.begin(), links.end(), "/dev/zero"), links.end());
  EXPECT_FALSE(any_under(links, spool_dir));
  EXPECT_TRUE(fs::is_empty(spool_dir));

  // A FIFO, in contrast, is copied into the spool while it is counted.
  int out_pipe[2];
  ASSERT_EQ(pipe(out_pipe), 0);
  pid_t reader = spawn(VELLIX_BINARY, {fifo}, {{"TMPDIR", spool_dir}}, [&] {
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
  });
  close(out_pipe[1]);
  int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "piped\n", 6), 6);
  bool spooled = false;
  for (int i = 0; i < 500 && !spooled; ++i) {
    spooled = any_under(open_files_of(reader), spool_dir);
    if (!spooled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(writer);
  std::string out = read_all(out_pipe[0]);
  close(out_pipe[0]);
  EXPECT_EQ(wait_status(reader), 0);
  EXPECT_TRUE(spooled);
  EXPECT_EQ(out, testing::reference_listing_at({{fifo, "piped\n"}}, 55));
}

TEST(HostE2E, StandardOutputsOwnPipeIsRefusedAsInput) {
  // Reading its own output or error pipe would never end.
  RunResult r = run_vellix({"/dev/stdout", "/dev/fd/1", "/dev/stderr"});
  EXPECT_EQ(r.err,
            "/dev/stdout: input file is output file\r\n"
            "/dev/fd/1: input file is output file\r\n"
            "/dev/stderr: input file is output file\r\n"
            "No files found!!\r\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
}

TEST(HostE2E, TerminalThatIsAlsoStandardOutputIsRead) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Lines as typed, with the terminal's echo, but its output unchanged:
  // the listing's CR LF would otherwise come out as CR CR LF.
  termios mode{};
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);
  pid_t pid = spawn(VELLIX_BINARY, {"/dev/stdin"}, {}, [&] {
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    close(master);
  });
  close(slave);
  const char typed[] = "typed line\n\x04";
  ASSERT_EQ(write(master, typed, sizeof typed - 1),
            static_cast<ssize_t>(sizeof typed - 1));
  std::string seen;
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) {
    seen.append(buf, static_cast<size_t>(n));
  }
  close(master);
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_NE(seen.find("/dev/stdin  Page -   1\r\n\r\ntyped line\r\n"),
            std::string::npos)
      << seen;
}

TEST(HostE2E, NonBlockingStandardOutputLosesNothing) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string path = dir.write("big.c", text);
  RunResult blocking = run_vellix({path});
  ASSERT_EQ(blocking.status, 0);

  int out_pipe[2];
  ASSERT_EQ(pipe(out_pipe), 0);
  // The flag belongs to the pipe, so the reader's setting reaches vellix.
  fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  pid_t pid = spawn(VELLIX_BINARY, {path}, {}, [&] {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
  });
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A slow reader: the pipe fills up before anything is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string out = read_all(out_pipe[0]);
  std::string err = read_all(err_pipe[0]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out.size(), blocking.out.size());
  EXPECT_TRUE(out == blocking.out);
}

TEST(HostE2E, ReadErrorIsReportedOnce) {
  // Reading a process's memory at address 0 fails in every pass.
  RunResult r = run_vellix({"/proc/self/mem"});
  EXPECT_EQ(r.err, "/proc/self/mem: Input/output error\r\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace vellix::e2e
