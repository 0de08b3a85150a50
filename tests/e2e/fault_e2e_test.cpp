// The built binary under faults and unusual inputs: failing or closed
// standard streams, a reader that goes away, inputs that can be read only
// once, unreadable files, many files, huge and binary files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"
#include "support/whole_file.h"

namespace vellix::e2e {
namespace {

// A file's name and bytes.
using Named = std::pair<std::string, std::string>;

using testing::crlf;
using testing::read_whole_file;
using testing::reference_format;
using testing::reference_listing_at;
using testing::reference_page_header;

// Text lines with CR LF ends and one physical line longer than a unit.
std::string mixed_text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += "text line " + std::to_string(i);
    text += (i % 2 == 0) ? "\r\n" : "\n";
    if (i == lines / 2) text += std::string(600, 'x') + "\n";
  }
  return text;
}

// Runs `script` under bash in `dir`, with the binary's path as $0.
RunResult run_bash(const std::string& script, const std::string& dir) {
  RunOptions options{.cwd = dir};
  return run_program("/bin/bash", {"-c", script, VELLIX_BINARY}, options);
}

std::string write_error(const std::string& reason) {
  return "Vellix: error writing standard output: " + reason + "\r\n";
}

TEST(FaultE2E, FailingStandardOutputIsReportedOnce) {
  struct Case {
    const char* label;
    std::string stdout_path;
    bool close_stdout;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/full", "/dev/full", false, "No space left on device"},
      {"closed", "", true, "Bad file descriptor"},
  };
  TempDir dir;
  dir.write("small.txt", "one line\n");
  dir.write("big.txt", numbered_lines(20000));
  for (const Case& c : cases) {
    for (const char* file : {"small.txt", "big.txt"}) {
      SCOPED_TRACE(std::string(c.label) + " " + file);
      RunOptions options{.cwd = dir.path(),
                         .stdout_path = c.stdout_path,
                         .close_stdout = c.close_stdout};
      RunResult r = run_vellix({file}, options);
      EXPECT_EQ(r.err, write_error(c.reason));
      EXPECT_EQ(r.status, 1);
    }
  }
}

TEST(FaultE2E, OutputBeforeAWriteFailureIsKeptExactly) {
  TempDir dir;
  std::string text = numbered_lines(5000);
  dir.write("big.txt", text);
  std::string listing = reference_listing_at({{"big.txt", text}}, 55);
  const long long limit = 10000;
  ASSERT_GT(static_cast<long long>(listing.size()), limit);

  RunOptions options{.cwd = dir.path(),
                     .stdout_path = dir.path() + "/out.prn",
                     .file_size_limit = limit};
  RunResult r = run_vellix({"big.txt"}, options);
  EXPECT_EQ(r.err, write_error("File too large"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_whole_file(options.stdout_path),
            listing.substr(0, static_cast<size_t>(limit)));
}

TEST(FaultE2E, ClosedStandardErrorLeavesTheListingWhole) {
  TempDir dir;
  std::string a = numbered_lines(130), b = numbered_lines(10);
  dir.write("a.txt", a);
  dir.write("b.txt", b);
  std::filesystem::create_directory(dir.path() + "/subdir");
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  {
    SCOPED_TRACE("files");
    RunOptions options{.cwd = dir.path(), .close_stderr = true};
    // The directory's diagnostic cannot be written; the run goes on.
    RunResult r = run_vellix({"-60", "a.txt", "subdir", "b.txt"}, options);
    EXPECT_EQ(r.out, reference_listing_at({{"a.txt", a}, {"b.txt", b}}, 60));
    EXPECT_EQ(r.status, 0);
  }
  {
    // With standard input closed too, the FIFO would take descriptor 0 and
    // its copy descriptor 2, where the directory's diagnostic would land,
    // and be listed with the FIFO's text.
    SCOPED_TRACE("FIFO, standard input closed too");
    RunOptions options{
        .cwd = dir.path(), .close_stdin = true, .close_stderr = true};
    Child child = start_program(VELLIX_BINARY,
                                {"-60", "fifo", "subdir", "b.txt"}, options);
    int writer = open_fifo_writer(dir.path() + "/fifo", 30);
    ASSERT_GE(writer, 0) << "vellix never opened the FIFO";
    EXPECT_EQ(write(writer, a.data(), a.size()),
              static_cast<ssize_t>(a.size()));
    close(writer);
    RunResult r = finish(child);
    EXPECT_EQ(r.out, reference_listing_at({{"fifo", a}, {"b.txt", b}}, 60));
    EXPECT_EQ(r.status, 0);
  }
  {
    // The closed descriptor is opened on /dev/null at start-up, so
    // /dev/stderr names that, an empty file, as it would in a shell that
    // left standard error open there.
    SCOPED_TRACE("/dev/stderr");
    RunOptions options{.cwd = dir.path(), .close_stderr = true};
    RunResult r = run_vellix({"-60", "/dev/stderr", "b.txt"}, options);
    EXPECT_EQ(r.out,
              reference_listing_at({{"/dev/stderr", ""}, {"b.txt", b}}, 60));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(FaultE2E, ReaderClosingEarlyEndsTheRunPromptly) {
  struct Case {
    const char* label;
    const char* setup;
    std::string err;
  };
  // With the default SIGPIPE action the run is killed by the signal
  // (128 + 13); with SIGPIPE ignored the write fails with EPIPE instead.
  const Case cases[] = {
      {"default SIGPIPE", "", "141\n"},
      {"SIGPIPE ignored", "trap '' PIPE; ", write_error("Broken pipe") + "1\n"},
  };
  TempDir dir;
  std::string text = numbered_lines(300000);
  dir.write("big.txt", text);
  std::string listing = reference_listing_at({{"big.txt", text}}, 55);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A run that hangs is killed after 60 s and shows status 137.
    std::string script = std::string(c.setup) +
                         "timeout -s KILL 60 \"$0\" big.txt | head -c 10; "
                         "echo \"${PIPESTATUS[0]}\" >&2";
    RunResult r = run_bash(script, dir.path());
    EXPECT_EQ(r.out, listing.substr(0, 10));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(FaultE2E, OnceOnlyInputsAreListedWhole) {
  TempDir dir;
  std::string a = mixed_text(130), b = numbered_lines(10);
  dir.write("a.txt", a);
  dir.write("b.txt", b);
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);

  {
    SCOPED_TRACE("FIFO with a writer");
    RunResult r = run_bash(
        "timeout -s KILL 60 sh -c 'cat a.txt > fifo' & "
        "timeout -s KILL 60 \"$0\" -60 fifo b.txt; s=$?; wait; exit $s",
        dir.path());
    EXPECT_EQ(r.out, reference_listing_at({{"fifo", a}, {"b.txt", b}}, 60));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  {
    SCOPED_TRACE("/dev/stdin fed from a pipe");
    RunOptions options{.cwd = dir.path(), .stdin_bytes = a};
    RunResult r = run_vellix({"-60", "/dev/stdin", "b.txt"}, options);
    EXPECT_EQ(r.out,
              reference_listing_at({{"/dev/stdin", a}, {"b.txt", b}}, 60));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  {
    SCOPED_TRACE("process substitution");
    // The shell picks the /dev/fd name; the script reports it first.
    RunResult r = run_bash(
        "list() { printf '%s\\n' \"$1\" >&2; \"$0\" -60 \"$1\" b.txt; }; "
        "list <(cat a.txt)",
        dir.path());
    size_t end = r.err.find('\n');
    ASSERT_NE(end, std::string::npos) << r.err;
    std::string name = r.err.substr(0, end);
    EXPECT_EQ(name.rfind("/dev/fd/", 0), 0u) << name;
    EXPECT_EQ(r.out, reference_listing_at({{name, a}, {"b.txt", b}}, 60));
    EXPECT_EQ(r.err.substr(end + 1), "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(FaultE2E, FileThatBecameAFifoIsReportedAndNotWaitedFor) {
  // The FIFO "gate" holds the run in its counting pass until a.c, counted
  // as a file, has been replaced by a FIFO that no one ever writes to.
  TempDir dir;
  RunOptions options{.cwd = dir.path(), .timeout_seconds = 60};
  RunResult r = run_program(
      "/bin/bash",
      {"-c",
       "seq 60 > a.c; seq 5 > b.c; mkfifo gate; "
       "timeout -s KILL 20 \"$0\" -10 a.c b.c gate & "
       "exec 3>gate; rm a.c; mkfifo a.c; echo x >&3; exec 3>&-; wait $!",
       VELLIX_BINARY},
      options);
  std::string seq60, seq5;
  for (int i = 1; i <= 60; ++i) seq60 += std::to_string(i) + "\n";
  for (int i = 1; i <= 5; ++i) seq5 += std::to_string(i) + "\n";
  const std::string whole = testing::reference_listing_at(
      {{"a.c", seq60}, {"b.c", seq5}, {"gate", "x\n"}}, 10);
  // a.c's six pages stay reserved: b.c starts on page 7, gate on page 8.
  EXPECT_EQ(r.out, whole.substr(0, whole.find('\f')) +
                       testing::reference_file_pages("b.c", seq5, 10, 7) +
                       testing::reference_file_pages("gate", "x\n", 10, 8) +
                       "\f");
  EXPECT_EQ(r.err,
            "a.c: changed since it was counted (now a pipe or FIFO)\r\n");
  EXPECT_EQ(r.status, 0);
}

// Runs `args` as the unprivileged user "nobody" when the tests run as root,
// as the current user otherwise. Empty when no way to drop privileges works.
std::optional<RunResult> run_unprivileged(const std::string& binary,
                                          const std::vector<std::string>& args,
                                          const RunOptions& options) {
  if (geteuid() != 0) return run_program(binary, args, options);
  const std::vector<std::vector<std::string>> droppers = {
      {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
       "--clear-groups", "--"},
      {"/usr/sbin/runuser", "-u", "nobody", "--"},
      {"/sbin/runuser", "-u", "nobody", "--"},
  };
  for (const auto& dropper : droppers) {
    if (access(dropper[0].c_str(), X_OK) != 0) continue;
    std::vector<std::string> probe(dropper.begin() + 1, dropper.end());
    probe.push_back("/bin/sh");
    probe.push_back("-c");
    probe.push_back("test \"$(id -u)\" != 0");
    if (run_program(dropper[0], probe).status != 0) continue;
    std::vector<std::string> full(dropper.begin() + 1, dropper.end());
    full.push_back(binary);
    full.insert(full.end(), args.begin(), args.end());
    return run_program(dropper[0], full, options);
  }
  return std::nullopt;
}

TEST(FaultE2E, UnreadableFileIsReportedAndTheRunGoesOn) {
  TempDir dir;
  std::string a = numbered_lines(70), b = numbered_lines(3);
  dir.write("a.txt", a);
  dir.write("secret.txt", "hidden\n");
  dir.write("b.txt", b);
  // The unprivileged user needs to reach the directory and the binary.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  ASSERT_EQ(chmod((dir.path() + "/secret.txt").c_str(), 0), 0);
  std::string binary = dir.path() + "/vellix";
  std::filesystem::copy_file(VELLIX_BINARY, binary);
  std::filesystem::permissions(binary, std::filesystem::perms(0755));

  RunOptions options{.cwd = dir.path()};
  std::optional<RunResult> r =
      run_unprivileged(binary, {"a.txt", "secret.txt", "b.txt"}, options);
  if (!r) {
    GTEST_SKIP() << "running as root and neither setpriv nor runuser can "
                    "switch to the user nobody";
  }
  EXPECT_EQ(r->err, "secret.txt: Permission denied\r\n");
  EXPECT_EQ(r->out, reference_listing_at({{"a.txt", a}, {"b.txt", b}}, 55));
  EXPECT_EQ(r->status, 0);
}

// Ten thousand small files of 0 to 3 lines, named f00000.txt upward.
std::vector<Named> many_files(const TempDir& dir) {
  std::vector<Named> files;
  for (int i = 0; i < 10000; ++i) {
    // Room for any int: at -O1 (the sanitizer build) the compiler does not
    // see that i stays below 10000.
    char name[24];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    std::string text;
    for (int line = 0; line < i % 4; ++line) {
      text +=
          "file " + std::to_string(i) + " line " + std::to_string(line) + "\n";
    }
    dir.write(name, text);
    files.push_back({name, text});
  }
  return files;
}

TEST(FaultE2E, TenThousandFilesOnTheCommandLine) {
  TempDir dir;
  std::vector<Named> files = many_files(dir);
  std::vector<std::string> args = {"-2"};
  for (const Named& file : files) args.push_back(file.first);
  RunOptions options{.cwd = dir.path(), .stdout_path = dir.path() + "/out.prn"};
  RunResult r = run_vellix(args, options);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Compared as a whole without printing megabytes on a mismatch.
  EXPECT_TRUE(read_whole_file(options.stdout_path) ==
              reference_listing_at(files, 2));
}

// The pattern reaches the program unexpanded, as from a script, and the
// program's own expansion gives the names in byte order.
TEST(FaultE2E, TenThousandFilesByOnePattern) {
  TempDir dir;
  std::vector<Named> files = many_files(dir);
  RunOptions options{.cwd = dir.path(), .stdout_path = dir.path() + "/out.prn"};
  RunResult r = run_vellix({"-2", "f*.txt"}, options);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(read_whole_file(options.stdout_path) ==
              reference_listing_at(files, 2));
}

TEST(FaultE2E, MillionLineFile) {
  TempDir dir;
  std::string big = numbered_lines(1000000), small = numbered_lines(3);
  dir.write("big.txt", big);
  dir.write("small.txt", small);
  RunOptions options{.cwd = dir.path(), .stdout_path = dir.path() + "/out.prn"};
  RunResult r = run_vellix({"big.txt", "small.txt"}, options);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  std::string out = read_whole_file(options.stdout_path);

  // 1,000,000 units at 55 a page take 18,182 pages, so the next file
  // starts on page 18,183; the last page of big.txt holds 45 units.
  std::string contents =
      crlf(reference_format("%40s ..... %3lld\n", "small.txt", 18183));
  EXPECT_NE(out.find(contents), std::string::npos);
  std::string last_header = reference_page_header("big.txt", 18182);
  size_t at = out.find(last_header);
  ASSERT_NE(at, std::string::npos);
  std::string last_page;
  for (int line = 999956; line <= 1000000; ++line) {
    last_page += "line " + std::to_string(line) + "\r\n";
  }
  EXPECT_EQ(out.substr(at + last_header.size(), last_page.size() + 1),
            last_page + "\f");
  EXPECT_TRUE(out == reference_listing_at(
                         {{"big.txt", big}, {"small.txt", small}}, 55));
}

TEST(FaultE2E, BinaryInputComesBackByteForByte) {
  // Random bytes with NULs, CRs and form feeds but no LF and no Ctrl-Z:
  // nothing is translated or cut, so every byte must come back.
  std::mt19937 random(20261222);
  std::string bytes;
  while (bytes.size() < 100000) {
    char c = static_cast<char>(random() & 0xFF);
    if (c == '\n' || c == 0x1A) continue;
    bytes.push_back(c);
    if (bytes.size() % 97 == 0) bytes.push_back('\0');
  }
  TempDir dir;
  dir.write("random.bin", bytes);
  RunOptions options{.cwd = dir.path(), .stdout_path = dir.path() + "/out.prn"};
  RunResult r = run_vellix({"random.bin"}, options);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  std::string out = read_whole_file(options.stdout_path);
  EXPECT_TRUE(out == reference_listing_at({{"random.bin", bytes}}, 55));

  // Cut the headers out again, each found where the one before it ends:
  // what is left is the file itself and the closing form feed.
  std::string rest = out.substr(out.find('\f'));
  std::string joined;
  size_t pos = 0;
  for (long long page = 1;; ++page) {
    const std::string header = reference_page_header("random.bin", page);
    ASSERT_EQ(rest.compare(pos, header.size(), header), 0) << "page " << page;
    pos += header.size();
    size_t next = rest.find(reference_page_header("random.bin", page + 1), pos);
    if (next == std::string::npos) break;
    joined += rest.substr(pos, next - pos);
    pos = next;
  }
  EXPECT_TRUE(joined + rest.substr(pos) == bytes + "\f");
}

#ifdef VELLIX_FAIL_MALLOC_SHIM
TEST(FaultE2E, LackOfMemoryAfterStartUpIsReported) {
  // Every malloc above 100,000 bytes fails. The start-up stores the
  // program's name and 1,000 arguments, a few kilobytes; the counting pass
  // then asks for the memory it reads files in, 128 KiB, and runs out.
  TempDir dir;
  dir.write("a", "x\n");
  std::vector<std::string> args(1000, "a");
  RunOptions options{.cwd = dir.path(),
                     .set_env = {{"VELLIX_FAIL_MALLOC_ABOVE", "100000"}},
                     .preload = {VELLIX_FAIL_MALLOC_SHIM}};
  RunResult r = run_vellix(args, options);
  EXPECT_EQ(r.err, "Vellix: out of memory\r\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  // With that memory to be had the same run lists them all.
  options.set_env = {{"VELLIX_FAIL_MALLOC_ABOVE", "400000"}};
  RunResult enough = run_vellix(args, options);
  EXPECT_EQ(enough.err, "");
  EXPECT_EQ(enough.status, 0);
  EXPECT_EQ(enough.out,
            reference_listing_at(std::vector<Named>(1000, {"a", "x\n"}), 55));
}
#endif

TEST(FaultE2E, PatternsBeyondTheLimitOfOpenFiles) {
  // Each pattern reads the folder once; 1,100 of them under a limit of
  // 1,024 open files must not run out.
  TempDir dir;
  dir.write("f1", "one\n");
  const std::vector<std::string> patterns = {"f*", "?1", "*"};
  std::vector<std::string> args;
  for (int i = 0; i < 1100; ++i) args.push_back(patterns[i % 3]);
  RunOptions options{.cwd = dir.path(), .open_files_limit = 1024};
  RunResult r = run_vellix(args, options);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == reference_listing_at(
                           std::vector<Named>(1100, {"f1", "one\n"}), 55));
}

TEST(FaultE2E, ProgramInADeepFolder) {
  // The program finds its own path at start-up; paths of 256 bytes and
  // more do not fit a first guess.
  TempDir dir;
  dir.write("a.c", "x\n");
  for (size_t length : {255, 256, 257, 511, 512, 1000, 3000}) {
    SCOPED_TRACE(length);
    // Folders of 100 bytes, then a file name that makes up the length.
    std::string folder = dir.path() + "/" + std::to_string(length);
    while (folder.size() + 1 + 100 + 1 + 10 < length) {
      folder += "/" + std::string(100, 'd');
    }
    std::filesystem::create_directories(folder);
    ASSERT_LT(folder.size() + 2, length);
    std::string binary =
        folder + "/" + std::string(length - folder.size() - 1, 'v');
    ASSERT_EQ(binary.size(), length);
    std::filesystem::copy_file(VELLIX_BINARY, binary);
    std::filesystem::permissions(binary, std::filesystem::perms(0755));
    for (const char* argv0 : {"", "vellix"}) {
      RunOptions options{
          .cwd = dir.path(), .argv0 = argv0, .timeout_seconds = 10};
      RunResult r = run_program(binary, {"a.c"}, options);
      // One hang is enough to know; the rest would only wait as long.
      ASSERT_FALSE(r.timed_out) << "argv[0] \"" << argv0 << "\"";
      EXPECT_EQ(r.out, reference_listing_at({{"a.c", "x\n"}}, 55));
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
    }
    std::filesystem::remove(binary);
  }
}

}  // namespace
}  // namespace vellix::e2e
