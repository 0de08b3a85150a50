// The built binary under an address-space limit (RLIMIT_AS, as `ulimit -v`)
// at every step from 4 MB to 40 MB: a run lists everything, or says it is
// out of memory and ends with status 1, or, while its arguments are stored,
// gives the start-up's message and status 255. Never a signal, never a
// listing cut short without a word. AddressSanitizer reserves terabytes of
// shadow memory at start, which no such limit admits, so its builds skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/whole_file.h"

namespace vellix::e2e {
namespace {

constexpr long long kKiB = 1024;
// Where the sweep starts: the command links its C++ run-time in and starts
// in 3.3 MB. Linked to the system's run-time (the Debian package) it loads
// libstdc++ and libm as well, and below 6.4 MB the loader, not the
// program, is what fails.
#ifdef VELLIX_RUNTIME_LINKED_IN
constexpr long long kLowestLimit = 4096 * kKiB;
#else
constexpr long long kLowestLimit = 7168 * kKiB;
#endif
constexpr long long kHighestLimit = 40960 * kKiB;

const std::string kArgumentsMessage =
    "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n";
const std::string kOutOfMemory = "Vellix: out of memory\r\n";

// How far apart the limits are: `fine` up to `fine_up_to`, where the
// endings change, and `coarse` above, where a run lists all and costs the
// most.
struct Steps {
  long long fine;
  long long fine_up_to;
  long long coarse;
};

// Runs `args` at every limit from the lowest to the highest, as `steps`
// space them, and checks each ending against the run without a limit,
// whose standard output (or the file `output`, when set) is what a whole
// listing is.
void sweep(const std::vector<std::string>& args, RunOptions options,
           Steps steps, const std::string& output = "") {
  options.timeout_seconds = 60;
  RunResult whole = run_vellix(args, options);
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_EQ(whole.err, "");
  const std::string listing =
      output.empty() ? whole.out : testing::read_whole_file(output);
  ASSERT_FALSE(listing.empty());
  int listed = 0;
  int out_of_memory = 0;
  int arguments = 0;
  for (long long limit = kLowestLimit; limit <= kHighestLimit;
       limit += limit < steps.fine_up_to ? steps.fine : steps.coarse) {
    options.address_space_limit = limit;
    RunResult r = run_vellix(args, options);
    const std::string what = "limit " + std::to_string(limit / kKiB) + " KiB";
    const std::string out =
        output.empty() ? r.out : testing::read_whole_file(output);
    if (r.status == 0) {
      EXPECT_EQ(r.err, "") << what;
      EXPECT_TRUE(out == listing) << what;
      ++listed;
    } else if (r.status == 1) {
      EXPECT_EQ(r.err, kOutOfMemory) << what;
      ++out_of_memory;
    } else {
      EXPECT_EQ(r.status, 255) << what << ": " << r.err;
      EXPECT_EQ(r.err, kArgumentsMessage) << what;
      EXPECT_EQ(out, "") << what;
      ++arguments;
    }
  }
  // The sweep reaches every ending: the limits are low enough to fail and
  // high enough to list.
  EXPECT_GT(listed, 0);
  EXPECT_GT(out_of_memory, 0);
}

class MemoryLimitE2E : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VELLIX_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory exceeds any such limit";
#endif
  }
};

// 20,000 names from a pattern the program expands itself, as the names
// from a shell's expansion: storing them, counting them and the listing
// each run out of memory at some limit.
TEST_F(MemoryLimitE2E, ManyNamesEndInAMessageAtEveryLimit) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/many");
  std::vector<std::string> typed;
  for (int i = 1; i <= 20000; ++i) {
    const std::string name = "many/f" + std::to_string(i) + "x";
    dir.write(name, "");
    typed.push_back(name);
  }
  // A run that lists them all takes 0.2 s: those are spaced widely.
  sweep({"many/*x"}, RunOptions{.cwd = dir.path()},
        {128 * kKiB, 12288 * kKiB, 2048 * kKiB});
  sweep(typed, RunOptions{.cwd = dir.path()},
        {512 * kKiB, 12288 * kKiB, 4096 * kKiB});
}

// A PDF loads fontconfig and libpaper and starts threads to compress its
// streams, each of which may find too little room.
TEST_F(MemoryLimitE2E, PdfEndsInAMessageAtEveryLimit) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 300; ++i) {
    text += "line " + std::to_string(i) + " of some text\n";
  }
  dir.write("a.c", text);
  dir.write("b.c", text + text);
  const std::string a4 = dir.write("papersize", "a4\n");
  RunOptions options{.cwd = dir.path(),
                     .set_env = {{"SOURCE_DATE_EPOCH", "0"}, {"PAPERCONF", a4}},
                     .stdout_path = dir.path() + "/out.pdf"};
  sweep({"--pdf", "a.c", "b.c"}, options,
        {64 * kKiB, 24576 * kKiB, 1024 * kKiB}, options.stdout_path);
}

}  // namespace
}  // namespace vellix::e2e
