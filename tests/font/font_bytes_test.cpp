/*
 * Checks that big-endian reads from a byte span and its sub-spans give zero whenever they would
 * run past the bytes.
 */
#include "font/font_bytes.h"

#include <gtest/gtest.h>

namespace vellix {
namespace {

TEST(FontBytesTest, ByteSpansReadNothingOutsideTheirBytes) {
  const char bytes[] = {'\x12', '\x34', '\x56'};
  const ByteSpan span(bytes, sizeof bytes);
  EXPECT_EQ(span.u16(1), 0x3456u);
  EXPECT_EQ(span.u16(2), 0u);
  EXPECT_EQ(span.u32(0), 0u);
  // Offset 4 lies beyond the three bytes.
  for (const ByteSpan& empty : {ByteSpan(), span.sub(2, 2), span.sub(4, 0)}) {
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(empty.has(0, 1));
    EXPECT_EQ(empty.u8(0), 0u);
  }
  EXPECT_EQ(span.sub(1, 2).u16(0), 0x3456u);
}

}  // namespace
}  // namespace vellix
