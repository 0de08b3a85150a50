/*
 * Checks how an input that can be read once is kept for a second reading. A SpoolingReader hands
 * the input's bytes on to its caller and puts them into a Spool as they pass; the spool writes to
 * a temporary file and turns to memory, up to a limit, when the file can take no more. Afterwards
 * the spool is itself read as a source, so the input has to be read to its end, or to its error,
 * first.
 */
#include "listing/spool.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "listing/text_reader.h"
#include "support/memory_host.h"
#include "support/read_input.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::MemoryFile;
using testing::MemoryFileSystem;
using testing::MemoryInput;
using testing::reference_text;
using testing::reference_units;

std::vector<std::string> units_from(ByteSource& in, size_t block) {
  TextReader reader(in, block);
  // The units are copied into strings because the next call fills the same TextLine. The loop ends
  // on an error as well as at the end, so failed is asked afterwards.
  std::vector<std::string> units;
  TextLine line;
  while (reader.next(&line)) units.emplace_back(line.view());
  EXPECT_FALSE(reader.failed()) << reader.error();
  return units;
}

// Reads the copy back in reads of `cap` bytes.
std::string read_back(Spool& spool, size_t cap = 100) {
  std::string err;
  std::string bytes = testing::read_input(spool, cap, &err);
  EXPECT_EQ(err, "");
  return bytes;
}

// Copies `bytes`, read `chunk` bytes at a time, into a spool of `fs` that
// may keep `memory_limit` bytes in memory.
std::unique_ptr<Spool> copied(MemoryFileSystem& fs, const std::string& bytes,
                              size_t chunk, uint64_t memory_limit) {
  // The input lives only inside this function, so whatever the returned spool gives later comes
  // from what it kept.
  MemoryFile file;
  file.bytes = bytes;
  file.chunk = chunk;
  MemoryInput in(file);
  auto spool = std::make_unique<Spool>(fs, memory_limit);
  SpoolingReader spooling(in, *spool);
  // The units passed on are whole even when the copy is cut short.
  EXPECT_EQ(units_from(spooling, 64), reference_units(reference_text(bytes)));
  return spool;
}

TEST(SpoolTest, CopyReadsBackAsTheSameUnits) {
  MemoryFile file;
  // The added CR is the last byte of the input, so the reader has to settle it with no byte after
  // it.
  file.bytes = testing::source_text(3, 200, testing::LineEnds::kMixed) + "\r";
  for (size_t chunk : {1, 2, 255, 4096}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    file.chunk = chunk;
    MemoryFileSystem fs;
    MemoryInput in(file);
    Spool copy(fs);
    SpoolingReader spooling(in, copy);
    std::vector<std::string> units = units_from(spooling, 100);
    EXPECT_EQ(units, reference_units(reference_text(file.bytes)));
    EXPECT_FALSE(copy.cut_short());
    EXPECT_EQ(units_from(copy, 7), units);
  }
}

TEST(SpoolTest, WhatTheFileCannotKeepIsKeptInMemory) {
  // 1,000 bytes read 40 at a time; each case says what the temporary
  // folder and memory take, and which prefix of the input the copy keeps.
  const std::string bytes =
      testing::source_text(5, 1000, testing::LineEnds::kLf).substr(0, 1000);
  ASSERT_EQ(bytes.size(), 1000u);
  const std::string cut =
      "cannot keep a whole copy of pipe in /memory/tmp (No space left on "
      "device) or in memory; its listing is cut short";
  struct Case {
    const char* what;
    std::string make_error;
    std::optional<size_t> room;
    uint64_t memory_limit;
    size_t kept;  // bytes of the input the copy holds
    std::string message;
  };
  // In the case that keeps 130 bytes, the reads up to byte 80 are whole in the file and memory
  // adds its 50 from there. Where memory has no limit nothing is lost, so no message is due
  // although the file failed.
  const std::vector<Case> cases = {
      {"the file takes it all", "", std::nullopt, 0, 1000, ""},
      {"no file: all in memory", "No such file or directory", std::nullopt,
       Spool::kNoMemoryLimit, 1000, ""},
      {"a full folder: all in memory", "", 0, Spool::kNoMemoryLimit, 1000, ""},
      {"the file fills up: the rest in memory", "", 100, Spool::kNoMemoryLimit,
       1000, ""},
      // The read that did not fit (bytes 80 to 120) is kept from its start
      // in memory, although the file took 20 bytes of it.
      {"memory fills up too", "", 100, 50, 130, cut},
      {"no file and no memory", "No such file or directory", std::nullopt, 0, 0,
       "cannot keep a whole copy of pipe in /memory/tmp (No such file or "
       "directory) or in memory; its listing is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.temp.make_error = c.make_error;
    fs.temp.room = c.room;
    std::unique_ptr<Spool> spool = copied(fs, bytes, 40, c.memory_limit);
    EXPECT_EQ(spool->cut_short(), !c.message.empty());
    if (spool->cut_short()) {
      EXPECT_EQ(spool->cut_short_message("pipe"), c.message);
    }
    // Reads of 33 do not end at byte 80, where the file's part gives way to memory in the cases
    // with room for 100.
    for (size_t cap : {1, 33, 4096}) {
      SCOPED_TRACE("reads of " + std::to_string(cap));
      // Reading moves through a spool, so each read size gets one that is still at its first byte.
      std::unique_ptr<Spool> again = copied(fs, bytes, 40, c.memory_limit);
      EXPECT_EQ(read_back(*again, cap), bytes.substr(0, c.kept));
    }
  }
}

TEST(SpoolTest, FileThatCannotBeReadBackFailsWithAMessage) {
  MemoryFileSystem fs;
  fs.temp.read_error = "Input/output error";
  // A memory limit of 0 leaves the file as the only place for the copy; writing works, and the
  // error comes only on reading back.
  std::unique_ptr<Spool> spool = copied(fs, "one\ntwo\n", 0, 0);
  char buf[16];
  // Starts at 1 to show that a failed read sets it to 0.
  size_t got = 1;
  std::string err;
  EXPECT_FALSE(spool->read(buf, sizeof buf, &got, &err));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(err, "Input/output error");
  EXPECT_EQ(spool->read_back_message("pipe", err),
            "cannot read back the copy of pipe from /memory/tmp: "
            "Input/output error; its listing is cut short");
}

TEST(SpoolTest, ReadErrorPassesThroughAndCopyHoldsWhatCameBefore) {
  MemoryFile file;
  file.bytes = "one\ntwo\nthree\n";
  file.fail_after = 6;
  MemoryInput in(file);
  MemoryFileSystem fs;
  Spool copy(fs);
  SpoolingReader spooling(in, copy);
  char buf[64];
  size_t got = 0;
  std::string err;
  // The six bytes before the error arrive as a good read, and the error comes on the next call. It
  // is the input's error, so the copy does not count as cut short.
  ASSERT_TRUE(spooling.read(buf, sizeof buf, &got, &err));
  EXPECT_EQ(got, 6u);
  EXPECT_FALSE(spooling.read(buf, sizeof buf, &got, &err));
  EXPECT_EQ(err, "Input/output error");
  EXPECT_FALSE(copy.cut_short());
  EXPECT_EQ(read_back(copy), "one\ntw");
}

}  // namespace
}  // namespace vellix
