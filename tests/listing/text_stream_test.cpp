#include "listing/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"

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

TEST(TextStreamTest, BlocksOf512ThenTheRestOnFlush) {
  StringSink sink;
  TextStream out(sink, StreamMode::kBlocks);
  std::string text(1000, 'x');
  out.print(text);
  out.print(text);
  EXPECT_EQ(sink.writes, 3);  // 1536 of the 2000 bytes
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.writes, 4);
  EXPECT_EQ(sink.bytes, text + text);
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
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), "No space left on device");
  EXPECT_EQ(sink.bytes.size(), 512u);
  int writes = sink.writes;
  out.print("more");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.writes, writes);  // nothing more tried after the failure
}

}  // namespace
}  // namespace vellix
