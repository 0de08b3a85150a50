// How the listing reaches standard output: a file, a pipe or a terminal,
// with exact bytes, exit status and the number of writes it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"
#include "support/whole_file.h"

namespace vellix::e2e {
namespace {

using testing::read_whole_file;
using testing::reference_listing_at;
using testing::reference_prints;
using testing::source_like_lines;

size_t listing_size(const std::string& name, const std::string& text) {
  return reference_listing_at({{name, text}}, 55).size();
}

// Source-like text whose listing under `name` at 55 lines a page is
// exactly `size` bytes: source lines while they fit, then lines of filler,
// then a last line, with or without its LF, that makes up the rest.
std::string text_for_listing_size(const std::string& name, size_t size) {
  std::string text;
  const std::string lines = source_like_lines(static_cast<int>(size / 40), 7);
  for (size_t pos = 0, end; (end = lines.find('\n', pos)) != std::string::npos;
       pos = end + 1) {
    std::string longer = text + lines.substr(pos, end + 1 - pos);
    if (listing_size(name, longer) > size) break;
    text = std::move(longer);
  }
  while (listing_size(name, text) <= size) {
    for (size_t n = 0; n < 250; ++n) {
      for (const char* end : {"\n", ""}) {
        std::string candidate = text + std::string(n, 'x') + end;
        if (listing_size(name, candidate) == size) return candidate;
      }
    }
    text += std::string(100, 'y') + "\n";
  }
  ADD_FAILURE() << "no text gives a listing of " << size << " bytes";
  return text;
}

TEST(OutputE2E, ListingOfEverySizeEndsCleanly) {
  // The last block of a listing of 512 k + 1 bytes is a single byte.
  TempDir dir;
  for (size_t size : {size_t{513}, size_t{512} * 37 + 1, size_t{512} * 37,
                      size_t{512} * 37 + 511, size_t{512} * 200 + 1}) {
    SCOPED_TRACE(size);
    std::string text = text_for_listing_size("f.c", size);
    dir.write("f.c", text);
    std::string expected = reference_listing_at({{"f.c", text}}, 55);
    ASSERT_EQ(expected.size(), size);

    RunOptions to_file{.cwd = dir.path(), .stdout_path = dir.path() + "/out"};
    RunResult r = run_vellix({"f.c"}, to_file);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_whole_file(to_file.stdout_path), expected);

    RunResult piped = run_vellix({"f.c"}, {.cwd = dir.path()});
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, expected);
  }
}

TEST(OutputE2E, TerminalGetsTheListingExactly) {
  // On a terminal every print goes out at once, down to the closing form
  // feed, a write of one byte.
  TempDir dir;
  const std::string a = source_like_lines(130, 21), b = source_like_lines(7);
  dir.write("a.c", a);
  dir.write("b.c", b);
  RunOptions options{
      .cwd = dir.path(), .set_env = {{"PRT", "~E"}}, .stdout_terminal = true};
  RunResult r = run_vellix({"-60", "a.c", "b.c"}, options);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, reference_listing_at({{"a.c", a}, {"b.c", b}}, 60, "~E"));
  EXPECT_FALSE(r.timed_out);
}

#ifdef VELLIX_COUNT_WRITES_SHIM
// Runs vellix in `dir` and counts its writes to standard output.
WriteCount count_writes(const TempDir& dir,
                        const std::vector<std::string>& args,
                        RunOptions options, RunResult* result) {
  options.cwd = dir.path();
  WriteCount count;
  *result = run_vellix_counting_writes(args, options, dir, &count);
  return count;
}

TEST(OutputE2E, FilesAndPipesGetBlocksATerminalOneWritePerPrint) {
  TempDir dir;
  const std::string a = source_like_lines(300, 31), b = numbered_lines(70);
  dir.write("a.c", a);
  dir.write("b.c", b);
  const std::vector<std::string> args = {"a.c", "b.c"};
  const std::vector<std::string> prints =
      reference_prints({{"a.c", a, 55}, {"b.c", b, 55}}, 55);
  const std::string expected =
      reference_listing_at({{"a.c", a}, {"b.c", b}}, 55);
  const auto size = static_cast<long long>(expected.size());
  ASSERT_GT(size, 512 * 50);

  {
    SCOPED_TRACE("regular file");
    RunResult r;
    WriteCount n =
        count_writes(dir, args, {.stdout_path = dir.path() + "/out.prn"}, &r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_whole_file(dir.path() + "/out.prn"), expected);
    EXPECT_EQ(n.bytes, size);
    EXPECT_GE(n.calls, 1);
    EXPECT_LE(n.calls, (size + 511) / 512);
  }
  {
    SCOPED_TRACE("pipe");
    RunResult r;
    WriteCount n = count_writes(dir, args, {}, &r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(n.bytes, size);
    EXPECT_GE(n.calls, 1);
    EXPECT_LE(n.calls, (size + 511) / 512);
  }
  {
    SCOPED_TRACE("terminal");
    RunResult r;
    WriteCount n = count_writes(dir, args, {.stdout_terminal = true}, &r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(n.bytes, size);
    EXPECT_EQ(n.calls, static_cast<long long>(prints.size()));
  }
}
#endif

}  // namespace
}  // namespace vellix::e2e
