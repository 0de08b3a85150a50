// Where the copy of a once-only input (a pipe or a FIFO) is kept while the
// file is counted and listed: in a hidden temporary file in TMPDIR, else in
// /tmp, never left behind; in memory only for what no temporary file
// takes; and a run whose copy fits nowhere fails and says why.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/open_files.h"
#include "support/reference_listing.h"

namespace vellix::e2e {
namespace {

using testing::reference_listing_at;
using testing::source_like_lines;

// The targets of the run's open descriptors that name deleted files,
// leaving out those this test process holds too: a run inherits whatever
// its parent had open (some harnesses pass a deleted file on).
std::vector<std::string> deleted_files_held(pid_t pid) {
  const std::vector<std::string> inherited = testing::open_file_targets();
  std::vector<std::string> held;
  for (const std::string& target : testing::open_file_targets(pid)) {
    const std::string mark = " (deleted)";
    if (target.size() > mark.size() &&
        target.compare(target.size() - mark.size(), mark.size(), mark) == 0 &&
        std::find(inherited.begin(), inherited.end(), target) ==
            inherited.end()) {
      held.push_back(target.substr(0, target.size() - mark.size()));
    }
  }
  return held;
}

// Waits until the FIFO's reader has taken everything written to it; false
// when the reader went away first.
bool wait_until_read(int fifo_writer) {
  for (int i = 0; i < 20000; ++i) {
    int unread = 0;
    if (ioctl(fifo_writer, FIONREAD, &unread) != 0) return false;
    if (unread == 0) return true;
    pollfd gone = {fifo_writer, 0, 0};
    if (poll(&gone, 1, 0) == 1 && (gone.revents & POLLERR) != 0) return false;
    usleep(500);
  }
  return false;
}

struct Spooled {
  std::vector<std::string> held;  ///< deleted files open while counting
  RunResult result;
};

// Runs vellix on a FIFO, writes `text` into it and, with the writer still
// open, so that the run is in the middle of counting, looks at the files
// it holds; then ends the input and the run.
Spooled run_on_fifo(const TempDir& dir, const std::string& text,
                    RunOptions options) {
  const std::string fifo = dir.path() + "/fifo";
  std::filesystem::remove(fifo);
  if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  options.cwd = dir.path();
  Child child = start_program(VELLIX_BINARY, {"-60", "fifo"}, options);
  Spooled spooled;
  int writer = open_fifo_writer(fifo, 30);
  if (writer >= 0) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t w = write(writer, text.data() + done, text.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    EXPECT_TRUE(wait_until_read(writer));
    spooled.held = deleted_files_held(child.pid);
    close(writer);
  } else {
    ADD_FAILURE() << "vellix never opened the FIFO";
  }
  spooled.result = finish(child);
  return spooled;
}

std::string canonical(const std::string& path) {
  return std::filesystem::canonical(path).string();
}

// True when `path` is a file directly inside `dir`.
bool inside(const std::string& path, const std::string& dir) {
  return std::filesystem::path(path).parent_path().string() == dir;
}

TEST(SpoolE2E, CopyIsAHiddenFileInTmpdirElseInTmp) {
  TempDir dir, tmpdir;
  const std::string text = source_like_lines(500, 41);
  const std::string expected = reference_listing_at({{"fifo", text}}, 60);
  const std::string slash_tmp = canonical("/tmp");
  struct Case {
    const char* what;
    std::optional<std::string> tmpdir;
    std::string where;
  };
  const std::vector<Case> cases = {
      {"TMPDIR set", tmpdir.path(), canonical(tmpdir.path())},
      {"TMPDIR unset", std::nullopt, slash_tmp},
      {"TMPDIR empty", "", slash_tmp},
      {"TMPDIR missing", tmpdir.path() + "/missing", slash_tmp},
      {"TMPDIR a file", dir.write("plain", "x"), slash_tmp},
      {"TMPDIR takes no files", "/proc", slash_tmp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    if (c.tmpdir) {
      options.set_env["TMPDIR"] = *c.tmpdir;
    } else {
      options.unset_env = {"TMPDIR"};
    }
    Spooled s = run_on_fifo(dir, text, options);
    ASSERT_EQ(s.held.size(), 1u) << ::testing::PrintToString(s.held);
    EXPECT_TRUE(inside(s.held[0], c.where)) << s.held[0];
    EXPECT_EQ(s.result.out, expected);
    EXPECT_EQ(s.result.err, "");
    EXPECT_EQ(s.result.status, 0);
  }
}

#ifdef VELLIX_TMPFILE_FAULTS_SHIM
TEST(SpoolE2E, NamedCopyIsRemovedAtOnceWhereNoAnonymousFileCanBeMade) {
  TempDir dir, tmpdir;
  const std::string text = source_like_lines(500, 42);
  RunOptions options{.set_env = {{"VELLIX_TMPFILE_FAULT", "no-anonymous"}},
                     .preload = {VELLIX_TMPFILE_FAULTS_SHIM}};
  options.set_env["TMPDIR"] = tmpdir.path();
  Spooled s = run_on_fifo(dir, text, options);
  // Held open, already deleted, inside TMPDIR; nothing left there.
  ASSERT_EQ(s.held.size(), 1u) << ::testing::PrintToString(s.held);
  EXPECT_TRUE(inside(s.held[0], canonical(tmpdir.path()))) << s.held[0];
  EXPECT_TRUE(std::filesystem::is_empty(tmpdir.path()));
  EXPECT_EQ(s.result.out, reference_listing_at({{"fifo", text}}, 60));
  EXPECT_EQ(s.result.err, "");
  EXPECT_EQ(s.result.status, 0);

  // The same for standard input fed from a pipe.
  RunOptions piped = options;
  piped.stdin_bytes = text;
  RunResult r = run_vellix({"/dev/stdin"}, piped);
  EXPECT_EQ(r.out, reference_listing_at({{"/dev/stdin", text}}, 55));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmpdir.path()));
}
#endif

TEST(SpoolE2E, WhatNoTemporaryFileTakesIsKeptInMemory) {
  // Far more than the temporary file may take, from standard input, then a
  // file: both listed whole.
  TempDir dir, tmpdir;
  const std::string text = source_like_lines(6000, 45);
  const std::string b = source_like_lines(70, 46);
  dir.write("b.c", b);
  const std::string expected =
      reference_listing_at({{"/dev/stdin", text}, {"b.c", b}}, 55);
  struct Case {
    const char* what;
    std::optional<long long> file_size_limit;
    std::string fault;  // for the shim; empty: none
  };
  std::vector<Case> cases = {
      // As `trap "" XFSZ; ulimit -f 100` leaves it.
      {"file size limit", 100 * 1024, ""},
  };
#ifdef VELLIX_TMPFILE_FAULTS_SHIM
  cases.push_back({"full temporary folder", std::nullopt, "write:ENOSPC"});
  cases.push_back({"file too large", std::nullopt, "write:EFBIG"});
  cases.push_back(
      {"folder that takes no writes", std::nullopt, "write:EINVAL"});
  cases.push_back({"no temporary file at all", std::nullopt, "none:EACCES"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options{.cwd = dir.path()};
    options.set_env["TMPDIR"] = tmpdir.path();
    options.stdin_bytes = text;
    options.file_size_limit = c.file_size_limit;
#ifdef VELLIX_TMPFILE_FAULTS_SHIM
    if (!c.fault.empty()) {
      options.preload = {VELLIX_TMPFILE_FAULTS_SHIM};
      options.set_env["VELLIX_TMPFILE_FAULT"] = c.fault;
    }
#endif
    RunResult r = run_vellix({"/dev/stdin", "b.c"}, options);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
  }
}

// Runs vellix over standard input and b.c in `dir` with a tmpfs of 64 kB
// mounted on dir/tiny for the run alone; nullopt with `why` when none can
// be mounted here. Root mounts it itself; any other user in a mount
// namespace of the run's own, inside a user namespace where it is root
// (unshare -r), which a chroot does not give.
std::optional<RunResult> run_over_tiny_tmpfs(const TempDir& dir,
                                             const RunOptions& options,
                                             std::string* why) {
  const std::string tiny = dir.path() + "/tiny";
  if (geteuid() == 0) {
    if (mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=64k") != 0) {
      *why = std::strerror(errno);
      return std::nullopt;
    }
    RunResult r = run_vellix({"/dev/stdin", "b.c"}, options);
    umount2(tiny.c_str(), MNT_DETACH);
    return r;
  }
  // The mount, then the listing; 77 when the mount is refused.
  const std::string mount_then_list =
      "/bin/mount -t tmpfs -o size=64k tmpfs tiny || exit 77; "
      "exec \"$0\" /dev/stdin b.c";
  RunResult r = run_program("/usr/bin/unshare",
                            {"--user", "--map-root-user", "--mount", "/bin/sh",
                             "-c", mount_then_list, VELLIX_BINARY},
                            options);
  if (r.status == 77 || r.err.starts_with("unshare: ")) {
    *why = r.err;
    return std::nullopt;
  }
  return r;
}

TEST(SpoolE2E, FullTmpfsAsTmpdirLosesNothing) {
  // A real file system of 64 kB, as a user meets a small or full TMPDIR.
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/tiny");
  std::string text;
  for (int i = 1; i <= 100000; ++i) text += std::to_string(i) + "\n";
  const std::string b = text;
  dir.write("b.c", b);
  RunOptions options{.cwd = dir.path()};
  options.set_env["TMPDIR"] = dir.path() + "/tiny";
  options.stdin_bytes = text;
  std::string why;
  std::optional<RunResult> r = run_over_tiny_tmpfs(dir, options, &why);
  if (!r) GTEST_SKIP() << "cannot mount a tmpfs here: " << why;
  EXPECT_EQ(r->err, "");
  EXPECT_EQ(r->status, 0);
  const std::string expected =
      reference_listing_at({{"/dev/stdin", text}, {"b.c", b}}, 55);
  EXPECT_EQ(r->out.size(), expected.size());
  EXPECT_TRUE(r->out == expected);
}

#if defined(VELLIX_TMPFILE_FAULTS_SHIM) && defined(VELLIX_FAIL_MALLOC_SHIM)
TEST(SpoolE2E, CopyThatFitsNowhereFailsTheRunAndSaysWhere) {
  // No temporary file takes the copy and memory gives none: standard
  // input is missing from the listing, the rest is whole, and the run
  // fails, naming the folder.
  TempDir dir, tmpdir;
  const std::string text = source_like_lines(3000, 47);
  const std::string b = source_like_lines(70, 48);
  dir.write("b.c", b);
  const std::string whole =
      reference_listing_at({{"/dev/stdin", text}, {"b.c", b}}, 55);
  const long long stdin_pages =
      (static_cast<long long>(
           testing::reference_units(testing::reference_text(text)).size()) +
       54) /
      55;
  const std::string expected =
      whole.substr(0, whole.find('\f')) +
      testing::reference_file_pages("b.c", b, 55, stdin_pages + 1) + "\f";
  struct Case {
    const char* what;
    std::string fault;
    std::optional<std::string> tmpdir;
    std::string folder_and_reason;
  };
  const std::vector<Case> cases = {
      {"full TMPDIR", "write:ENOSPC", tmpdir.path(),
       tmpdir.path() + " (No space left on device)"},
      {"no temporary file in /tmp", "none:EACCES", std::nullopt,
       "/tmp (Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options{
        .cwd = dir.path(),
        .preload = {VELLIX_TMPFILE_FAULTS_SHIM, VELLIX_FAIL_MALLOC_SHIM}};
    options.set_env["VELLIX_TMPFILE_FAULT"] = c.fault;
    // The reader's buffer fits; a block of memory for the copy does not.
    options.set_env["VELLIX_FAIL_MALLOC_ABOVE"] = "600000";
    if (c.tmpdir) {
      options.set_env["TMPDIR"] = *c.tmpdir;
    } else {
      options.unset_env = {"TMPDIR"};
    }
    options.stdin_bytes = text;
    RunResult r = run_vellix({"/dev/stdin", "b.c"}, options);
    EXPECT_EQ(r.err, "Vellix: cannot keep a whole copy of /dev/stdin in " +
                         c.folder_and_reason +
                         " or in memory; its listing is cut short\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected);
  }
}
#endif

TEST(SpoolE2E, PipeWithoutTmpdirIsListedWhole) {
  TempDir dir;
  const std::string text = source_like_lines(2000, 43);
  RunOptions options{.cwd = dir.path(), .unset_env = {"TMPDIR"}};
  options.stdin_bytes = text;
  RunResult r = run_vellix({"-60", "/dev/stdin"}, options);
  EXPECT_EQ(r.out, reference_listing_at({{"/dev/stdin", text}}, 60));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(SpoolE2E, LargePipeIsNotHeldInMemory) {
  // 100 MB through a pipe, its listing thrown away as it comes. Holding the
  // copy in memory would take more than 100 MB; the program itself needs a
  // few. The peak of a run counts what it shared with this process before
  // it started the binary, so the measure is the growth over a run on a
  // small pipe.
  const std::string block = source_like_lines(4000, 44);
  const long long rounds = 100'000'000 / static_cast<long long>(block.size());
  for (bool with_tmpdir : {true, false}) {
    SCOPED_TRACE(with_tmpdir ? "TMPDIR set" : "TMPDIR unset");
    TempDir dir;
    RunOptions options{.cwd = dir.path(), .discard_stdout = true};
    if (with_tmpdir) {
      options.set_env["TMPDIR"] = dir.path();
    } else {
      options.unset_env = {"TMPDIR"};
    }
    options.stdin_bytes = block;
    RunResult small = run_vellix({"/dev/stdin"}, options);
    options.stdin_repeat = rounds;
    RunResult large = run_vellix({"/dev/stdin"}, options);
    EXPECT_EQ(large.err, "");
    EXPECT_EQ(large.status, 0);
    EXPECT_GT(large.out_size, static_cast<size_t>(rounds) * block.size());
    EXPECT_LT(large.max_rss_kb - small.max_rss_kb, 32 * 1024)
        << small.max_rss_kb << " kB on a small pipe";
  }
}

}  // namespace
}  // namespace vellix::e2e
