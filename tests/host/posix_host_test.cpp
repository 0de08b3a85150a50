// The POSIX host on the real system: files, folders, FIFOs, devices,
// pipes, sockets and pseudo-terminals.
#include "host/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/system_defaults.h"
#include "support/memory_host.h"
#include "support/open_files.h"
#include "support/read_input.h"
#include "support/temp_dir.h"

namespace vellix {
namespace {

namespace fs = std::filesystem;

class PosixHostTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    return temp_.write(name, bytes);
  }

  static std::string read_all(ByteSource& in, size_t cap) {
    std::string err;
    std::string bytes = testing::read_input(in, cap, &err);
    EXPECT_EQ(err, "");
    return bytes;
  }

  testing::TempDir temp_;
  const std::string dir_ = temp_.path();
  testing::MapEnvironment env_;
  PosixFileSystem fs_{env_};
};

TEST_F(PosixHostTest, ExistsIsFalseOnlyWhenNothingIsThere) {
  std::string file = write("a.c", "x");
  fs::create_directory(dir_ + "/sub");
  fs::create_symlink("loop", dir_ + "/loop");
  struct Case {
    std::string name;
    bool exists;
  };
  const Case cases[] = {
      {file, true},
      {dir_ + "/sub", true},
      {dir_ + "/missing", false},
      {file + "/below", false},  // not a directory
      // The system cannot say: the open is left to report why.
      {dir_ + "/loop", true},
      {dir_ + "/" + std::string(5000, 'n'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 80));
    EXPECT_EQ(fs_.exists(c.name), c.exists);
  }
  std::string err;
  EXPECT_EQ(fs_.open(dir_ + "/loop", OpenMode::kMayWait, &err), nullptr);
  EXPECT_EQ(err, "Too many levels of symbolic links");
  EXPECT_EQ(fs_.open(dir_ + "/missing", OpenMode::kMayWait, &err), nullptr);
  EXPECT_EQ(err, "No such file or directory");
}

TEST_F(PosixHostTest, OpenReportsWhatKindOfFileItIs) {
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer, so that opening the FIFO for reading does not wait.
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fs::create_directory(dir_ + "/sub");

  struct Case {
    std::string name;
    FileKind kind;
  };
  const Case cases[] = {
      {write("a.c", "x"), FileKind::kRegular},
      {dir_ + "/sub", FileKind::kDirectory},
      {fifo, FileKind::kPipe},
      {"/dev/null", FileKind::kCharDevice},
      {"/dev/zero", FileKind::kCharDevice},
      {"/proc/self/fd/" + std::to_string(slave), FileKind::kTerminal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto in = fs_.open(c.name, OpenMode::kMayWait, &err);
    ASSERT_NE(in, nullptr) << err;
    FileFacts facts = in->facts();
    EXPECT_EQ(facts.kind, c.kind);
    struct stat st;
    ASSERT_EQ(::stat(c.name.c_str(), &st), 0);
    EXPECT_TRUE(
        facts.identity.same_file({true, static_cast<uint64_t>(st.st_dev),
                                  static_cast<uint64_t>(st.st_ino)}));
  }
  ::close(writer);
  ::close(master);
  ::close(slave);
}

// The date a file's contents last changed, to the second, 1970 and 2100
// alike; a fraction of a second does not round up.
TEST_F(PosixHostTest, FactsGiveTheModificationTime) {
  const std::string name = write("dated.c", "x");
  for (const int64_t seconds :
       {int64_t{0}, int64_t{1799006190}, int64_t{4102444800}}) {
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {static_cast<time_t>(seconds), 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    std::string err;
    auto in = fs_.open(name, OpenMode::kMayWait, &err);
    ASSERT_NE(in, nullptr) << err;
    EXPECT_EQ(in->facts().modified, seconds);
  }
}

TEST_F(PosixHostTest, OpenWithoutWaitingReturnsAtOnceAndReadsStillWait) {
  // A FIFO that no one writes to: opening it for reading would wait.
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string err;
  auto in = fs_.open(fifo, OpenMode::kNoWait, &err);
  ASSERT_NE(in, nullptr) << err;
  EXPECT_EQ(in->facts().kind, FileKind::kPipe);
  // Once opened, a read waits for the bytes as usual rather than failing.
  int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::thread late([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(writer, "abc", 3), 3);
    ::close(writer);
  });
  EXPECT_EQ(read_all(*in, 16), "abc");
  late.join();
  // A regular file reads as it would.
  auto file = fs_.open(write("a.c", "x\n"), OpenMode::kNoWait, &err);
  ASSERT_NE(file, nullptr) << err;
  EXPECT_EQ(read_all(*file, 16), "x\n");
}

TEST_F(PosixHostTest, SinkReportsWhereStandardOutputGoes) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int null_fd = ::open("/dev/null", O_WRONLY);
  int file_fd = ::open(write("out.prn", "").c_str(), O_WRONLY);

  struct Case {
    int fd;
    FileKind kind;
  };
  const Case cases[] = {
      {pipe_fds[1], FileKind::kPipe}, {sockets[0], FileKind::kSocket},
      {slave, FileKind::kTerminal},   {null_fd, FileKind::kCharDevice},
      {file_fd, FileKind::kRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    FdSink sink(c.fd);
    EXPECT_EQ(sink.facts().kind, c.kind);
    if (c.kind == FileKind::kSocket) continue;  // sockets have no name
    // Opening the stream again by name gives the same file.
    std::string err;
    auto again = fs_.open("/proc/self/fd/" + std::to_string(c.fd),
                          OpenMode::kMayWait, &err);
    ASSERT_NE(again, nullptr) << err;
    EXPECT_TRUE(again->facts().identity.same_file(sink.facts().identity));
  }
  for (int fd : {pipe_fds[0], pipe_fds[1], sockets[0], sockets[1], master,
                 slave, null_fd, file_fd}) {
    ::close(fd);
  }
}

TEST_F(PosixHostTest, ReadsEveryByteInSmallReads) {
  std::string bytes("one\r\ntwo\n\x1a three\r\0end", 21);
  std::string err;
  auto in = fs_.open(write("a.c", bytes), OpenMode::kMayWait, &err);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(read_all(*in, 4), bytes);
  // A file whose size says nothing (0 under /proc) is read to its end.
  auto maps = fs_.open("/proc/self/maps", OpenMode::kMayWait, &err);
  ASSERT_NE(maps, nullptr) << err;
  EXPECT_GT(read_all(*maps, 64).size(), 256u);
}

// A regular file says it is at its end once a read reaches the size it had
// when it was opened, and not before; a FIFO never knows.
TEST_F(PosixHostTest, FileSaysWhenItsReadsReachedItsEnd) {
  std::string err;
  auto in = fs_.open(write("b.c", "0123456789"), OpenMode::kMayWait, &err);
  ASSERT_NE(in, nullptr) << err;
  char buf[16];
  size_t got = 0;
  ASSERT_TRUE(in->read(buf, 6, &got, &err));
  EXPECT_FALSE(in->at_end());
  ASSERT_TRUE(in->read(buf, sizeof buf, &got, &err));
  EXPECT_EQ(got, 4u);
  EXPECT_TRUE(in->at_end());

  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto pipe = fs_.open(fifo, OpenMode::kNoWait, &err);
  ASSERT_NE(pipe, nullptr) << err;
  EXPECT_FALSE(pipe->at_end());
}

// Closing through the file system closes the file at once, and what it
// keeps of it for the next open carries nothing over: each file opened
// after it reads from its own start, of its own kind, to its own end.
TEST_F(PosixHostTest, FilesOpenedAfterOneIsClosedStartAfresh) {
  std::string err;
  const std::string first = write("first.c", "0123456789");
  auto in = fs_.open(first, OpenMode::kMayWait, &err);
  ASSERT_NE(in, nullptr) << err;
  EXPECT_EQ(read_all(*in, 64), "0123456789");
  EXPECT_TRUE(in->at_end());
  fs_.close(std::move(in));
  for (const std::string& target : testing::open_file_targets())
    EXPECT_NE(target, first);

  in = fs_.open(write("second.c", "abc"), OpenMode::kMayWait, &err);
  ASSERT_NE(in, nullptr) << err;
  EXPECT_EQ(in->facts().kind, FileKind::kRegular);
  EXPECT_FALSE(in->at_end());
  EXPECT_EQ(read_all(*in, 2), "abc");
  fs_.close(std::move(in));

  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  in = fs_.open(fifo, OpenMode::kNoWait, &err);
  ASSERT_NE(in, nullptr) << err;
  EXPECT_EQ(in->facts().kind, FileKind::kPipe);
  EXPECT_FALSE(in->at_end());
}

// Two files open at once, closed in either order: each gives its
// descriptor back once, and the object the file system keeps for its next
// open holds none, so that its end closes no descriptor opened since.
TEST_F(PosixHostTest, ClosingGivesEachDescriptorBackOnce) {
  const std::string a = write("a.c", "a");
  const std::string b = write("b.c", "b");
  for (bool last_opened_first : {false, true}) {
    SCOPED_TRACE(last_opened_first);
    std::string err;
    auto fs = std::make_unique<PosixFileSystem>(env_);
    std::unique_ptr<InputFile> first = fs->open(a, OpenMode::kMayWait, &err);
    std::unique_ptr<InputFile> second = fs->open(b, OpenMode::kMayWait, &err);
    ASSERT_NE(first, nullptr) << err;
    ASSERT_NE(second, nullptr) << err;
    if (last_opened_first) fs->close(std::move(second));
    fs->close(std::move(first));
    if (!last_opened_first) fs->close(std::move(second));
    for (const std::string& target : testing::open_file_targets()) {
      EXPECT_NE(target, a);
      EXPECT_NE(target, b);
    }
    // These take the numbers the two files had.
    const int others[] = {::open("/dev/null", O_RDONLY | O_CLOEXEC),
                          ::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    fs.reset();
    for (int other : others) {
      EXPECT_NE(::fcntl(other, F_GETFD), -1) << "descriptor " << other;
      ::close(other);
    }
  }
}

TEST_F(PosixHostTest, FullNonBlockingOutputIsWaitedFor) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::fcntl(pipe_fds[1], F_SETFL, ::fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
  const std::string bytes(1 << 20, 'x');  // far more than a pipe holds
  std::string received;
  // The reader pauses a second before it takes anything; the writer waits
  // in poll meanwhile, using next to no processor time, rather than trying
  // again and again.
  const auto pause = std::chrono::milliseconds(1000);
  std::thread reader([&] {
    std::this_thread::sleep_for(pause);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) {
      received.append(buf, static_cast<size_t>(n));
    }
  });
  FdSink sink(pipe_fds[1]);
  std::string err;
  timespec start{}, end{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  EXPECT_TRUE(sink.write(bytes.data(), bytes.size(), &err)) << err;
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  const auto cpu = std::chrono::seconds(end.tv_sec - start.tv_sec) +
                   std::chrono::nanoseconds(end.tv_nsec - start.tv_nsec);
  EXPECT_LT(cpu, pause / 4)
      << std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count()
      << " ms of processor time";
  ::close(pipe_fds[1]);
  reader.join();
  ::close(pipe_fds[0]);
  EXPECT_EQ(received.size(), bytes.size());
}

TEST_F(PosixHostTest, TempFileGoesToTmpdirElseTmp) {
  struct Case {
    const char* tmpdir;  // null: unset
    std::string folder;
  };
  const Case cases[] = {
      {dir_.c_str(), dir_},
      {"/nonexistent-folder", "/tmp"},
      {"", "/tmp"},
      {nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir != nullptr ? c.tmpdir : "(unset)");
    env_.vars.erase("TMPDIR");
    if (c.tmpdir != nullptr) env_.vars["TMPDIR"] = c.tmpdir;
    std::string folder, err;
    auto temp = fs_.make_temp_file(&folder, &err);
    ASSERT_NE(temp, nullptr) << err;
    EXPECT_EQ(folder, c.folder);
    ASSERT_TRUE(temp->append("abc\n", 4, &err)) << err;
    ASSERT_TRUE(temp->rewind(&err)) << err;
    EXPECT_EQ(read_all(*temp, 2), "abc\n");
    // The scratch file is open in the folder but has no name there.
    bool found = false;
    for (const std::string& link : testing::open_file_targets()) {
      if (link.rfind(c.folder + "/", 0) == 0 &&
          link.find("(deleted)") != std::string::npos) {
        found = true;
      }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(fs::is_empty(dir_) || c.folder != dir_);
  }
}

// Runs `child` in a forked process whose standard error goes to a pipe;
// gives what it wrote there and its exit status.
std::pair<std::string, int> in_child(const std::function<void()>& child) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    child();
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string err;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
    err.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return {err,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// A file another process holds a lease on does not open without waiting:
// the system answers EWOULDBLOCK while it asks the holder to let go. That
// is the open's reason, given at once, not tried again and again.
TEST_F(PosixHostTest, AFileUnderALeaseIsReportedAtOnce) {
  const std::string file = write("leased.c", "x\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::signal(SIGIO, SIG_IGN);  // how the system asks the holder to let go
    const int fd = ::open(file.c_str(), O_RDONLY);
    const char taken =
        fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) == 1) ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char taken = 'n';
  const bool told = ::read(ready[0], &taken, 1) == 1;
  ::close(ready[0]);
  if (!told || taken != 'y') {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    GTEST_SKIP() << "no lease can be taken on " << file;
  }
  auto [err, status] = in_child([&] {
    ::alarm(10);  // ends the child that would try for ever
    std::string why;
    if (fs_.open(file, OpenMode::kNoWait, &why) != nullptr) why = "opened";
    std::fputs(why.c_str(), stderr);
  });
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, std::strerror(EWOULDBLOCK));
}

TEST(PosixProcessTest, WriteAndExitAtOnceWritesExactlyItsPieces) {
  // Only the first `count` pieces go out: an array may hold more. The
  // pieces on the heap, exactly `count` of them, let a sanitizer see a
  // read past the end.
  struct Case {
    std::vector<std::string_view> pieces;
    size_t count;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"one ", "two\n", "three"}, 2, "one two\n"},
      {{"one ", "two\n", "three"}, 3, "one two\nthree"},
      {{"", "x", ""}, 1, ""},
      {{"only"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto heap = std::make_unique<std::string_view[]>(c.count);
    std::copy_n(c.pieces.begin(), c.count, heap.get());
    const std::string_view* on_heap = heap.get();
    for (const std::string_view* pieces : {c.pieces.data(), on_heap}) {
      auto [err, status] =
          in_child([&] { write_and_exit_at_once(pieces, c.count, 42); });
      EXPECT_EQ(err, c.err);
      EXPECT_EQ(status, 42);
    }
  }
}

TEST(PosixProcessTest, ClosedStandardStreamsAreOpenedOnDevNull) {
  const std::vector<std::vector<int>> cases = {{0},    {1},    {2},
                                               {0, 2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    auto [err, status] = in_child([&] {
      for (int fd : closed) ::close(fd);
      prepare_standard_streams();
      // Each of the three is open, and those that were closed are
      // /dev/null, read-only; the exit status says which is wrong.
      struct stat null_st {};
      ::stat("/dev/null", &null_st);
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) ::_exit(10 + fd);
        bool was_closed =
            std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (was_closed && (st.st_rdev != null_st.st_rdev ||
                           (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY)) {
          ::_exit(20 + fd);
        }
      }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
  }
}

}  // namespace
}  // namespace vellix

namespace vellix {
namespace {

// The cores counted are those the process may run on: a thread held to one
// core (as `taskset -c 0` holds a whole run) counts one, and the count is
// never more than the system has.
TEST(PosixHostCoresTest, CountsTheCoresOfTheAffinityNotOfTheMachine) {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const testing::MapEnvironment env;
  const ProcessDefaults defaults(env);
  EXPECT_GE(defaults.usable_cores(), 1u);
  EXPECT_LE(defaults.usable_cores(), static_cast<unsigned>(online));
  unsigned on_one = 0;
  std::thread held([&on_one, &defaults] {
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
    int first = 0;
    while (!CPU_ISSET(first, &now)) ++first;
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    on_one = defaults.usable_cores();
  });
  held.join();
  EXPECT_EQ(on_one, 1u);
}

}  // namespace
}  // namespace vellix
