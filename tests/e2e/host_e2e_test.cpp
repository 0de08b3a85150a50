// The built binary where it meets the system: folders it may not search,
// devices, its own output as input, terminals and non-blocking pipes.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_binary.h"
#include "support/open_files.h"
#include "support/reference_listing.h"
#include "support/whole_file.h"

namespace vellix::e2e {
namespace {

namespace fs = std::filesystem;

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
  for (const char* name : {"/ok.c", "/closed/f.c"}) {
    fs::permissions(dir.path() + name, fs::perms::owner_read |
                                           fs::perms::group_read |
                                           fs::perms::others_read);
  }
  // Last: once the folder may not be searched, not even its owner reaches
  // the file inside it (root alone would).
  fs::permissions(dir.path() + "/closed",
                  fs::perms::owner_read | fs::perms::owner_write);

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
  RunOptions options{.cwd = dir.path()};
  // As root every folder can be searched: run as a user who is not.
  if (geteuid() == 0) options.user_id = 65534;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    RunResult r = run_program(binary, c.args, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.status == 0
                         ? testing::reference_listing_at({{"ok.c", "ok\n"}}, 55)
                         : "");
  }
  fs::permissions(dir.path() + "/closed", fs::perms::owner_all);
}

#ifdef VELLIX_COUNT_WRITES_SHIM
// Runs vellix over `args` with standard output as `options` say and gives
// the number of writes it made there.
long long stdout_writes(const TempDir& dir,
                        const std::vector<std::string>& args,
                        const RunOptions& options) {
  WriteCount count;
  EXPECT_EQ(run_vellix_counting_writes(args, options, dir, &count).status, 0);
  return count.calls;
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
    // A device that is not a terminal, and a terminal.
    RunOptions to_null{.stdout_path = "/dev/null"};
    EXPECT_EQ(stdout_writes(dir, c.args, to_null), c.prints);
    RunOptions to_terminal{.stdout_terminal = true};
    EXPECT_EQ(stdout_writes(dir, c.args, to_terminal), c.prints);
  }
  // Into a regular file the same listing goes in 512-byte blocks.
  std::string out_path = dir.path() + "/out.prn";
  RunOptions to_file_options{.stdout_path = out_path};
  long long to_file = stdout_writes(dir, {big_path}, to_file_options);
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

  RunOptions options{.set_env = {{"TMPDIR", spool_dir}}};

  // An endless device is read for ever, but not into a spool on disk.
  RunOptions to_null = options;
  to_null.stdout_path = "/dev/null";
  Child zero = start_program(VELLIX_BINARY, {"/dev/zero"}, to_null);
  std::vector<std::string> links;
  for (int i = 0; i < 500; ++i) {
    links = testing::open_file_targets(zero.pid);
    if (std::find(links.begin(), links.end(), "/dev/zero") != links.end())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  links = testing::open_file_targets(zero.pid);
  kill(zero.pid, SIGKILL);
  finish(zero);
  EXPECT_NE(std::find(links.begin(), links.end(), "/dev/zero"), links.end());
  EXPECT_FALSE(any_under(links, spool_dir));
  EXPECT_TRUE(fs::is_empty(spool_dir));

  // A FIFO, in contrast, is copied into the spool while it is counted.
  Child reader = start_program(VELLIX_BINARY, {fifo}, options);
  int writer = open_fifo_writer(fifo, 10);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "piped\n", 6), 6);
  bool spooled = false;
  for (int i = 0; i < 500 && !spooled; ++i) {
    spooled = any_under(testing::open_file_targets(reader.pid), spool_dir);
    if (!spooled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(writer);
  RunResult r = finish(reader);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(spooled);
  EXPECT_EQ(r.out, testing::reference_listing_at({{fifo, "piped\n"}}, 55));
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
  // Standard input and output are both the terminal, which the shared
  // runner does not arrange.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    close(master);
    close(slave);
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {path, nullptr};
    execle(VELLIX_BINARY, VELLIX_BINARY, "/dev/stdin", nullptr, env);
    _exit(127);
  }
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
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

  RunOptions options{.stdout_nonblocking = true};
  Child child = start_program(VELLIX_BINARY, {path}, options);
  // A slow reader: the pipe fills up before anything is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RunResult r = finish(child);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), blocking.out.size());
  EXPECT_TRUE(r.out == blocking.out);
}

TEST(HostE2E, ReadErrorIsReportedOnce) {
  // Reading a process's memory at address 0 fails in every pass.
  RunResult r = run_vellix({"/proc/self/mem"});
  EXPECT_EQ(r.err, "/proc/self/mem: Input/output error\r\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace vellix::e2e
