/*
 * Checks that reading through CopyingInput gives the same text as the source alone while the bytes
 * also land in a spool. Each test wraps a MemoryInput and a spool, reads through the wrapper
 * first, and only then rewinds and examines the spool. The two kinds of failure stay apart: a
 * refused append leaves reading undisturbed and is asked for afterwards, while a source error
 * comes back from the read itself.
 */
#include "listing/copying_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory_spool.h"
#include "listing/text_reader.h"
#include "support/memory_host.h"
#include "support/read_input.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::MemoryFile;
using testing::MemoryInput;
using testing::reference_text;
using testing::reference_units;

std::vector<std::string> units_from(InputFile& in, size_t block) {
  TextReader reader(in, block);
  std::vector<std::string> units;
  // Reused for each unit, so its view is copied into a string before the next call.
  TextLine line;
  while (reader.next(&line)) units.emplace_back(line.view());
  return units;
}

std::string drained(SpoolFile& spool) {
  std::string err;
  EXPECT_TRUE(spool.rewind(&err));
  return testing::read_input(spool, 100);
}

// A spool that refuses to hold more than `room` bytes.
class SmallSpool : public MemorySpool {
 public:
  explicit SmallSpool(size_t room) : room_(room) {}
  bool append(const char* data, size_t n, std::string* err) override {
    if (held_ + n > room_) {
      *err = "No space left on device";
      return false;
    }
    // Counts accepted bytes only, so after a refusal a smaller piece may still fit.
    held_ += n;
    return MemorySpool::append(data, n, err);
  }

 private:
  size_t room_;
  size_t held_ = 0;
};

TEST(CopyingInputTest, CopyHoldsEveryByteReadAndReadsBackAsTheSameUnits) {
  MemoryFile file;
  file.bytes = testing::source_text(3, 200, testing::LineEnds::kMixed) + "\r";
  for (size_t chunk : {1, 2, 255, 4096}) {
    file.chunk = chunk;
    MemoryInput in(file);
    MemorySpool copy;
    CopyingInput copying(in, copy);
    std::vector<std::string> units = units_from(copying, 100);
    EXPECT_EQ(units, reference_units(reference_text(file.bytes)));
    EXPECT_FALSE(copying.copy_failed());
    EXPECT_EQ(drained(copy), file.bytes) << "chunk " << chunk;
    std::string err;
    // Draining left the spool at its end; without this the second reading would find nothing.
    ASSERT_TRUE(copy.rewind(&err));
    EXPECT_EQ(units_from(copy, 7), units) << "chunk " << chunk;
  }
}

TEST(CopyingInputTest, FailedCopyIsRememberedAndReadingGoesOn) {
  MemoryFile file;
  file.bytes = "one\ntwo\nthree\n";
  file.chunk = 4;
  MemoryInput in(file);
  // In pieces of four, "two\n" is refused (4 + 4 > 6), but the final "e\n" would fit (4 + 2 = 6),
  // so its absence shows that copying stopped.
  SmallSpool copy(6);
  CopyingInput copying(in, copy);
  EXPECT_EQ(units_from(copying, 4),
            (std::vector<std::string>{"one\n", "two\n", "three\n"}));
  EXPECT_TRUE(copying.copy_failed());
  EXPECT_EQ(copying.copy_error(), "No space left on device");
  EXPECT_EQ(drained(copy), "one\n");  // nothing appended after the failure
}

TEST(CopyingInputTest, ReadErrorPassesThroughAndCopyHoldsWhatCameBefore) {
  MemoryFile file;
  file.bytes = "one\ntwo\nthree\n";
  file.fail_after = 6;
  MemoryInput in(file);
  MemorySpool copy;
  CopyingInput copying(in, copy);
  char buf[64];
  size_t got = 0;
  std::string err;
  ASSERT_TRUE(copying.read(buf, sizeof buf, &got, &err));
  EXPECT_EQ(got, 6u);
  EXPECT_FALSE(copying.read(buf, sizeof buf, &got, &err));
  EXPECT_EQ(err, "Input/output error");
  // The source failed, not the spool, so the six bytes already copied remain good.
  EXPECT_FALSE(copying.copy_failed());
  EXPECT_EQ(drained(copy), "one\ntw");
}

}  // namespace
}  // namespace vellix
