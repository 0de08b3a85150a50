#include "command/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/memory_host.h"
#include "support/page_length_walk.h"
#include "support/reference_listing.h"
#include "support/run_main.h"
#include "support/usage_text.h"

namespace vellix {
namespace {

using testing::MemoryHost;

std::string lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "l" + std::to_string(i) + "\n";
  return s;
}

using testing::reference_file_pages;
using testing::reference_listing;
using testing::reference_listing_at;

using testing::run_main;

// Each option stands before a file of 100 lines: the page length it leaves
// in force shows in the listing, a refusal on standard error.
TEST(DriverTest, PageOption) {
  struct Case {
    std::vector<std::string> args;
    int64_t lines_per_page;
    std::string message;
  };
  const std::string refused = "Vellix: page length out of range (1 to 32767): ";
  const std::vector<Case> cases = {
      {{"-60"}, 60, ""},
      {{"-60x"}, 60, ""},
      {{"-1"}, 1, ""},
      {{"-0060"}, 60, ""},
      {{"-32767"}, 32767, ""},
      {{"-x"}, 55, ""},
      {{"-"}, 55, ""},
      {{"--5"}, 55, ""},
      {{"-0"}, 55, refused + "-0\r\n"},
      {{"-32768"}, 55, refused + "-32768\r\n"},
      {{"-65596"}, 55, refused + "-65596\r\n"},
      {{"-99999999999999999999999999"},
       55,
       refused + "-99999999999999999999999999\r\n"},
      // A refused option keeps the page length in force.
      {{"-20", "-0"}, 20, refused + "-0\r\n"},
  };
  for (const auto& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    MemoryHost h;
    h.fs.add("a", lines(100));
    std::vector<std::string> args = c.args;
    args.push_back("a");
    EXPECT_EQ(run_main(h, args), 0) << what;
    EXPECT_EQ(h.out.bytes,
              reference_listing_at({{"a", lines(100)}}, c.lines_per_page))
        << what;
    EXPECT_EQ(h.err.bytes, c.message) << what;
  }
}

// A name a directory search found is the entry found, in both passes; a
// typed one means what the system makes of it (on Windows "t.c." is "t.c",
// "aux.c" the device): the system tells them apart only by how it is asked.
TEST(DriverTest, AFoundNameIsTheEntryFoundAndATypedOneAsTheSystemMeansIt) {
  struct Case {
    bool found;
    std::string out;
  };
  const Case cases[] = {
      {true, reference_listing({{"t.c.", "dot\n"}, {"s.c ", "blank\n"}}, 55)},
      // Typed, "s.c " is "s.c", which does not exist: passed over silently.
      {false, reference_listing({{"t.c.", "plain\n"}}, 55)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    MemoryHost h;
    h.fs.add("t.c", "plain\n");
    h.fs.add("t.c.", "dot\n");
    h.fs.add("s.c ", "blank\n");
    h.fs.typed_meaning = {{"t.c.", "t.c"}, {"s.c ", "s.c"}};
    const ArgumentList args = {
        {"vellix", false}, {"t.c.", c.found}, {"s.c ", c.found}};
    EXPECT_EQ(vellix_main(args, h.host), 0);
    EXPECT_EQ(h.out.bytes, c.out);
    EXPECT_EQ(h.err.bytes, "");
    const NameForm form = c.found ? NameForm::kFound : NameForm::kTyped;
    EXPECT_EQ(h.fs.open_forms, std::vector<NameForm>(c.found ? 4 : 3, form));
  }
}

TEST(DriverTest, NoArgumentsWritesUsage) {
  MemoryHost h;
  EXPECT_EQ(run_main(h, {}), 1);
  EXPECT_EQ(h.err.bytes, testing::kUsageText);
  EXPECT_EQ(h.out.bytes, "");
}

TEST(DriverTest, NothingToListSaysNoFilesFound) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-60"}, {"missing"}, {"-x", "missing", "-"}}) {
    MemoryHost h;
    h.env.vars["PRT"] = "~E";
    EXPECT_EQ(run_main(h, args), 1);
    EXPECT_EQ(h.err.bytes, "No files found!!\r\n");
    EXPECT_EQ(h.out.bytes, "");
  }
}

TEST(DriverTest, ListsFilesSkippingMissingNamesSilently) {
  MemoryHost h;
  h.fs.add("a.c", lines(130));
  h.fs.add("b.c", lines(10));
  EXPECT_EQ(run_main(h, {"-60", "a.c", "nothere", "b.c"}), 0);
  EXPECT_EQ(h.err.bytes, "");
  EXPECT_EQ(h.out.bytes, reference_listing_at(
                             {{"a.c", lines(130)}, {"b.c", lines(10)}}, 60));
}

TEST(DriverTest, EachFileIsCountedAtThePageLengthBeforeIt) {
  const testing::PageLengthWalk walk = testing::page_length_walk();
  for (const testing::PageLengthCase& c : walk.cases) {
    const std::string what = ::testing::PrintToString(c.args);
    MemoryHost h;
    for (const auto& [name, bytes] : walk.files) h.fs.add(name, bytes);
    EXPECT_EQ(run_main(h, c.args), 0) << what;
    EXPECT_EQ(h.err.bytes, "") << what;
    EXPECT_EQ(h.out.bytes, reference_listing(c.files, c.printed_at)) << what;
    for (const std::string& piece : c.holds) {
      EXPECT_NE(h.out.bytes.find(piece), std::string::npos) << what;
    }
    for (const std::string& piece : c.lacks) {
      EXPECT_EQ(h.out.bytes.find(piece), std::string::npos) << what;
    }
  }
}

TEST(DriverTest, DirectoryIsReportedAndRunGoesOn) {
  MemoryHost h;
  h.fs.files["src"].kind = FileKind::kDirectory;
  h.fs.add("a", "x\n");
  EXPECT_EQ(run_main(h, {"src", "a"}), 0);
  EXPECT_EQ(h.err.bytes, "src: Permission denied\r\n");
  EXPECT_EQ(h.out.bytes, reference_listing_at({{"a", "x\n"}}, 55));
}

TEST(DriverTest, OnlyUnopenableFilesSayNoFilesFound) {
  MemoryHost h;
  h.fs.files["src"].kind = FileKind::kDirectory;
  EXPECT_EQ(run_main(h, {"src"}), 1);
  EXPECT_EQ(h.err.bytes, "src: Permission denied\r\nNo files found!!\r\n");
  EXPECT_EQ(h.out.bytes, "");
}

TEST(DriverTest, OnceOnlyInputIsListedFromItsCopy) {
  // The copy is whole wherever it is kept; when it cannot be read back,
  // the input's pages are missing, the rest is listed and the run fails.
  const std::string whole =
      reference_listing_at({{"fifo", lines(3)}, {"b", lines(2)}}, 2);
  const std::string without_fifo = whole.substr(0, whole.find('\f')) +
                                   reference_file_pages("b", lines(2), 2, 3) +
                                   "\f";
  struct Case {
    const char* what;
    testing::MemoryTempFolder temp;
    int status;
    std::string err;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"in a temporary file", {}, 0, "", whole},
      {"in memory: no temporary file",
       {.make_error = "No such file or directory"},
       0,
       "",
       whole},
      {"in a file, then memory", {.room = 5}, 0, "", whole},
      {"not read back",
       {.read_error = "Input/output error"},
       1,
       "Vellix: cannot read back the copy of fifo from /memory/tmp: "
       "Input/output error; its listing is cut short\r\n",
       without_fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost h;
    h.fs.add("fifo", lines(3));
    h.fs.files["fifo"].kind = FileKind::kPipe;
    h.fs.files["fifo"].chunk = 4;
    h.fs.add("b", lines(2));
    h.fs.temp = c.temp;
    EXPECT_EQ(run_main(h, {"-2", "fifo", "b"}), c.status);
    EXPECT_EQ(h.err.bytes, c.err);
    EXPECT_EQ(h.out.bytes, c.out);
    EXPECT_EQ(h.fs.opens, 3);  // the FIFO once, b twice
  }
}

TEST(DriverTest, WriteErrorStopsTheRunWithStatus1) {
  MemoryHost h;
  h.fs.add("a", lines(5000));
  h.fs.add("b", lines(5000));
  h.out.capacity = 2048;
  EXPECT_EQ(run_main(h, {"a", "b"}), 1);
  EXPECT_EQ(
      h.err.bytes,
      "Vellix: error writing standard output: No space left on device\r\n");
  EXPECT_EQ(h.out.bytes.size(), 2048u);
  EXPECT_EQ(h.fs.opens, 3);  // two counts, then the listing stopped inside a
}

// Standard output's writes and standard error's in the order they were made.
struct WriteLog {
  std::vector<std::pair<char, std::string>> writes;  // 'o' or 'e', bytes
};

class LoggedSink : public OutputSink {
 public:
  LoggedSink(WriteLog& log, char stream) : log_(log), stream_(stream) {}
  bool write(const char* data, size_t n, std::string*) override {
    log_.writes.emplace_back(stream_, std::string(data, n));
    return true;
  }
  FileFacts facts() const override { return {FileKind::kRegular, {}}; }

 private:
  WriteLog& log_;
  char stream_;
};

// Opens each name once only: the second open, the listing pass's, fails as
// for a file removed after it was counted.
class OpensOnce : public FileSystem {
 public:
  explicit OpensOnce(testing::MemoryFileSystem& fs) : fs_(fs) {}
  bool exists(const std::string& name, NameForm form) override {
    return fs_.exists(name, form);
  }
  std::unique_ptr<InputFile> open(const std::string& name, OpenMode mode,
                                  std::string* err, NameForm form) override {
    if (name == "gone" && ++gone_opens_ == 2) {
      *err = "No such file or directory";
      return nullptr;
    }
    return fs_.open(name, mode, err, form);
  }
  std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                           std::string* err) override {
    return fs_.make_temp_file(folder, err);
  }

 private:
  testing::MemoryFileSystem& fs_;
  int gone_opens_ = 0;
};

// Blocks of standard output are held and written out in runs, but a
// diagnostic of the listing pass still comes after every whole block of the
// listing before it, and before the rest: where it comes when each block
// goes out as soon as it is full.
TEST(DriverTest, DiagnosticBetweenFilesFollowsTheBlocksBeforeIt) {
  MemoryHost h;
  h.fs.add("a", lines(3000));
  h.fs.add("gone", lines(10));
  h.fs.add("c", lines(3000));
  OpensOnce fs(h.fs);
  WriteLog log;
  LoggedSink out(log, 'o');
  LoggedSink err(log, 'e');
  Host host{fs, out, err, h.env, h.system};
  ASSERT_EQ(
      vellix_main(testing::typed_words({"vellix", "a", "gone", "c"}), host), 0);

  std::string listing;
  size_t blocks_before_diagnostic = 0;
  std::vector<std::string> diagnostics;
  for (const auto& [stream, bytes] : log.writes) {
    if (stream == 'e') {
      diagnostics.push_back(bytes);
      blocks_before_diagnostic = listing.size() / 512;
      continue;
    }
    // Every write but the last is one whole block.
    EXPECT_EQ(listing.size() % 512, 0u);
    listing += bytes;
  }
  ASSERT_EQ(diagnostics,
            std::vector<std::string>{"gone: No such file or directory\r\n"});
  // The listing as far as the end of a's pages, where c's begin: a has 55
  // pages, the one of gone is left out.
  const size_t end_of_a =
      listing.find(testing::reference_file_pages("c", lines(3000), 55, 57));
  ASSERT_NE(end_of_a, std::string::npos);
  EXPECT_EQ(blocks_before_diagnostic, end_of_a / 512);
}

TEST(DriverTest, ProgramNameIsNeverAFile) {
  MemoryHost h;
  h.fs.add("vellix", "x\n");
  EXPECT_EQ(run_main(h, {"-60"}), 1);
  EXPECT_EQ(h.err.bytes, "No files found!!\r\n");
}

}  // namespace
}  // namespace vellix
