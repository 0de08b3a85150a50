#include "listing/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"
#include "support/reference_listing.h"

namespace vellix {
namespace {

using testing::StringSink;

TEST(TextStreamTest, LfBecomesCrLfOtherBytesUnchanged) {
  StringSink sink;
  TextStream out(sink, StreamMode::kBlocks);
  out.print("a\nb\r\f\x1b\n\n");
  out.print(std::string("\0x", 2));
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes, std::string("a\r\nb\r\f\x1b\r\n\r\n\0x", 13));
}

// Whole blocks go out when asked for, or once a batch of them is held, and
// the rest on flush.
TEST(TextStreamTest, BlocksOf512ThenTheRestOnFlush) {
  StringSink sink;
  TextStream out(sink, StreamMode::kBlocks);
  std::string text(1000, 'x');
  out.print(text);
  out.print(text);
  out.write_blocks();
  EXPECT_EQ(sink.writes, 3);  // 1536 of the 2000 bytes
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.writes, 4);
  EXPECT_EQ(sink.bytes, text + text);

  StringSink batched;
  TextStream held(batched, StreamMode::kBlocks);
  const std::string more(TextStream::kBatch + 1000, 'y');
  held.print(more);
  EXPECT_EQ(batched.writes,
            static_cast<int>(TextStream::kBatch / TextStream::kBufferSize));
  ASSERT_TRUE(held.flush());
  EXPECT_EQ(batched.writes, static_cast<int>(more.size() / 512 + 1));
  EXPECT_EQ(batched.bytes, more);
}

TEST(TextStreamTest, CrLfPairMayStraddleBlocks) {
  StringSink sink;
  TextStream out(sink, StreamMode::kBlocks);
  out.print(std::string(511, 'x') + "\n");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes, std::string(511, 'x') + "\r\n");
  EXPECT_EQ(sink.writes, 2);
}

TEST(TextStreamTest, CharacterDeviceWrittenAfterEveryPrint) {
  StringSink sink;
  sink.kind = FileKind::kTerminal;
  TextStream out(sink, TextStream::mode_for(sink));
  out.print("ab");
  EXPECT_EQ(sink.bytes, "ab");
  out.print("c\n");
  EXPECT_EQ(sink.bytes, "abc\r\n");
  EXPECT_EQ(sink.writes, 2);
}

TEST(TextStreamTest, ImmediateWritesEachPrintInOneWrite) {
  StringSink sink;
  TextStream err(sink, StreamMode::kImmediate);
  std::string long_line = std::string(700, 'n') + ": Permission denied\n";
  err.print(long_line);
  EXPECT_EQ(sink.writes, 1);
  EXPECT_EQ(sink.bytes, std::string(700, 'n') + ": Permission denied\r\n");
}

TEST(TextStreamTest, WriteErrorStopsTheStreamAndKeepsReason) {
  StringSink sink;
  sink.capacity = 600;
  TextStream out(sink, StreamMode::kBlocks);
  out.print(std::string(2000, 'x'));
  out.write_blocks();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), "No space left on device");
  EXPECT_EQ(sink.bytes.size(), 512u);
  int writes = sink.writes;
  out.print("more");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.writes, writes);  // nothing more tried after the failure
}

// A unit written after any amount of buffered text, so that it ends before,
// at or after the end of a block, with or without its LF: the same bytes
// as the text form of it, and whole blocks of 512.
TEST(TextStreamTest, UnitGoesOutAsCrLfTextAcrossBlockEnds) {
  for (size_t before : {0, 1, 250, 254, 255, 256, 257, 300, 509, 510, 511}) {
    for (size_t length : {0, 1, 2, 16, 17, 254, 255}) {
      for (bool lf : {false, true}) {
        std::string unit(length, 'u');
        if (lf && length > 0) unit.back() = '\n';
        StringSink sink;
        TextStream out(sink, StreamMode::kBlocks);
        out.print(std::string(before, 'b'));
        out.print_unit(unit);
        out.print_unit(unit);
        const std::string want =
            testing::crlf(std::string(before, 'b') + unit + unit);
        out.write_blocks();
        EXPECT_EQ(sink.writes, static_cast<int>(want.size() / 512));
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(sink.bytes, want) << before << " then " << length;
      }
    }
  }
}

// Text already in CR LF form goes out in the same bytes and the same writes
// as print() makes of it without its CRs, also where it fills the batch or
// runs past it.
TEST(TextStreamTest, TextInCrLfFormGoesOutAsPrintMakesIt) {
  const std::string row = "\f" + std::string(50, 'n') + "  Page -   7\r\n\r\n";
  const std::string plain = "\f" + std::string(50, 'n') + "  Page -   7\n\n";
  const size_t batch = TextStream::kBatch;
  for (StreamMode mode :
       {StreamMode::kBlocks, StreamMode::kEachPrint, StreamMode::kImmediate}) {
    for (size_t before : {size_t{0}, size_t{1}, batch - row.size() - 1,
                          batch - row.size(), batch - 1}) {
      StringSink as_is_sink;
      StringSink print_sink;
      TextStream as_is(as_is_sink, mode);
      TextStream printed(print_sink, mode);
      for (TextStream* out : {&as_is, &printed})
        out->print(std::string(before, 'b'));
      as_is.print_as_is(row);
      printed.print(plain);
      EXPECT_EQ(as_is_sink.writes, print_sink.writes) << before;
      as_is.write_blocks();
      printed.write_blocks();
      EXPECT_EQ(as_is_sink.writes, print_sink.writes) << before;
      ASSERT_TRUE(as_is.flush());
      ASSERT_TRUE(printed.flush());
      EXPECT_EQ(as_is_sink.writes, print_sink.writes) << before;
      EXPECT_EQ(as_is_sink.bytes, print_sink.bytes) << before;
    }
  }
}

TEST(TextStreamTest, UnitIsOnePrintOnACharacterDevice) {
  StringSink sink;
  sink.kind = FileKind::kCharDevice;
  TextStream out(sink, TextStream::mode_for(sink));
  out.print_unit(std::string(254, 'x') + "\n");
  EXPECT_EQ(sink.writes, 1);
  out.print_unit("tail");
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.bytes, std::string(254, 'x') + "\r\ntail");
}

TEST(TextStreamTest, NothingOfAUnitGoesOutAfterAWriteError) {
  StringSink sink;
  sink.capacity = 0;
  TextStream out(sink, StreamMode::kBlocks);
  out.print(std::string(600, 'x'));
  out.write_blocks();
  ASSERT_TRUE(out.failed());
  for (int i = 0; i < 10; ++i) out.print_unit("unit\n");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.writes, 1);
  EXPECT_EQ(sink.bytes, "");
}

}  // namespace
}  // namespace vellix

namespace vellix {
namespace {

// Prints `bytes` read as units through `out`, `at_most` units a print, as
// the listing prints a page's units; gives the number of units printed.
int64_t print_spans(TextStream& out, const std::string& bytes,
                    int64_t at_most) {
  testing::MemoryFile file;
  file.bytes = bytes;
  testing::MemoryInput in(file);
  TextReader reader(in, 300);
  int64_t units = 0;
  TextSpan span;
  while (reader.next_units(&span)) {
    const UnitsTaken took = out.print_units(span, at_most);
    EXPECT_GE(took.units, 1);
    EXPECT_LE(took.units, at_most);
    reader.take(took.bytes);
    units += took.units;
  }
  return units;
}

// Units taken many at a time, wherever the block ends fall: the same bytes
// as the text form of them, in whole blocks of 512; on a character device
// still one write for each unit.
TEST(TextStreamTest, UnitsTakenTogetherGoOutAsEachAlone) {
  std::string lines;
  for (size_t length : {1, 2, 15, 16, 17, 63, 64, 65, 200, 254, 255, 256, 600})
    lines += std::string(length - 1, 'l') + "\n";
  lines += std::string(40, '\n') + "last without LF";
  const std::vector<std::string> units =
      testing::reference_units(testing::reference_text(lines));
  for (size_t before : {0, 1, 100, 497, 510, 511}) {
    for (int64_t at_most : {1, 3, 55, 10000}) {
      StringSink sink;
      TextStream out(sink, StreamMode::kBlocks);
      out.print(std::string(before, 'b'));
      EXPECT_EQ(print_spans(out, lines, at_most),
                static_cast<int64_t>(units.size()));
      const std::string want = testing::crlf(std::string(before, 'b') + lines);
      out.write_blocks();
      EXPECT_EQ(sink.writes, static_cast<int>(want.size() / 512));
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes, want) << before << " then " << at_most;
    }
  }
  StringSink device;
  device.kind = FileKind::kCharDevice;
  TextStream out(device, TextStream::mode_for(device));
  print_spans(out, lines, 55);
  EXPECT_EQ(device.writes, static_cast<int>(units.size()));
  EXPECT_EQ(device.bytes, testing::crlf(lines));
}

}  // namespace
}  // namespace vellix
