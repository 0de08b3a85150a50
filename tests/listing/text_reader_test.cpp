#include "listing/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_host.h"
#include "support/reference_listing.h"
#include "support/source_text.h"

namespace vellix {
namespace {

using testing::LineEnds;
using testing::MemoryFile;
using testing::MemoryInput;
using testing::reference_text;
using testing::reference_units;
using testing::source_text;

std::vector<std::string> units_of(const std::string& bytes, size_t chunk = 0,
                                  size_t block = TextReader::kDefaultBlock) {
  MemoryFile file;
  file.bytes = bytes;
  file.chunk = chunk;
  MemoryInput in(file);
  TextReader reader(in, block);
  std::vector<std::string> units;
  TextLine line;
  while (reader.next(&line)) units.emplace_back(line.view());
  EXPECT_FALSE(reader.failed());
  // Counting the units cuts them by the same rules.
  MemoryInput again(file);
  TextReader counter(again, block);
  EXPECT_EQ(counter.count_units(), static_cast<int64_t>(units.size()));
  EXPECT_FALSE(counter.failed());
  // Taken several at a time, as the listing takes a page's units, they are
  // the same units, however many are taken each time.
  for (int64_t at_most : {1, 2, 55, 1000}) {
    MemoryInput in_spans(file);
    TextReader spans(in_spans, block);
    std::vector<std::string> taken;
    TextSpan span;
    while (spans.next_units(&span)) {
      EXPECT_GT(span.size, 0u);
      const UnitsTaken took = span.for_each_unit(
          at_most,
          [&taken](std::string_view unit) { taken.emplace_back(unit); });
      EXPECT_GE(took.units, 1);
      EXPECT_LE(took.units, at_most);
      spans.take(took.bytes);
    }
    EXPECT_EQ(taken, units) << "taken " << at_most << " at a time";
  }
  return units;
}

struct UnitCase {
  const char* what;
  std::string input;
  std::vector<std::string> units;
};

TEST(TextReaderTest, CutsUnits) {
  const std::string a255(255, 'a');
  const std::string b600(600, 'b');
  const std::vector<UnitCase> cases = {
      {"empty file", "", {}},
      {"lines keep their LF", "one\ntwo\n", {"one\n", "two\n"}},
      {"last line without LF", "one\ntwo", {"one\n", "two"}},
      {"CR LF reads as LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"lone CR is ordinary", "a\rb\n", {"a\rb\n"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r\n"}},
      {"CR as last byte stays", "a\r", {"a\r"}},
      {"Ctrl-Z ends the text", "one\ntw\x1Ao\nthree\n", {"one\n", "tw"}},
      {"Ctrl-Z first gives nothing",
       "\x1A"
       "abc\n",
       {}},
      {"CR before Ctrl-Z is ordinary", "a\r\x1A\n", {"a\r"}},
      {"255 bytes then LF alone", a255 + "\n", {a255, "\n"}},
      {"600 bytes split 255 255 91",
       b600 + "\n",
       {std::string(255, 'b'), std::string(255, 'b'),
        std::string(90, 'b') + "\n"}},
      {"254 bytes and LF in one unit",
       std::string(254, 'c') + "\n",
       {std::string(254, 'c') + "\n"}},
      {"CR LF counts as one byte of a unit",
       std::string(254, 'd') + "\r\n",
       {std::string(254, 'd') + "\n"}},
      {"NUL bytes kept", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      // In blocks of 64, the last read (62 bytes and the CR) ends where
      // the buffer still holds the first read's LF.
      {"lone CR last after a full block",
       std::string(63, 'e') + "\n" + std::string(62, 'f') + "\r",
       {std::string(63, 'e') + "\n", std::string(62, 'f') + "\r"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(units_of(c.input), c.units) << c.what;
    // The same units whatever the size of each read and of each block.
    for (size_t chunk : {1, 2, 3, 7, 256}) {
      EXPECT_EQ(units_of(c.input, chunk), c.units)
          << c.what << " chunk " << chunk;
    }
    for (size_t block : {1, 2, 5, 64, 300}) {
      EXPECT_EQ(units_of(c.input, 0, block), c.units)
          << c.what << " block " << block;
    }
  }
}

TEST(TextReaderTest, CrLfAcrossReadsIsOneLf) {
  // The pair falls exactly on a read boundary.
  MemoryFile file;
  file.bytes = "abc\r\ndef\r\n";
  file.chunk = 4;
  MemoryInput in(file);
  TextReader reader(in, 4);
  TextLine line;
  std::vector<std::string> units;
  while (reader.next(&line)) units.emplace_back(line.view());
  EXPECT_EQ(units, (std::vector<std::string>{"abc\n", "def\n"}));
}

TEST(TextReaderTest, ReadErrorEndsTextAndIsReported) {
  MemoryFile file;
  file.bytes = "one\ntwo\nthree\n";
  file.fail_after = 6;
  MemoryInput in(file);
  TextReader reader(in, 4);
  TextLine line;
  std::vector<std::string> units;
  while (reader.next(&line)) units.emplace_back(line.view());
  EXPECT_EQ(units, (std::vector<std::string>{"one\n", "tw"}));
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.error(), "Input/output error");

  MemoryInput again(file);
  TextReader counter(again, 4);
  EXPECT_EQ(counter.count_units(), 2);
  EXPECT_TRUE(counter.failed());
  EXPECT_EQ(counter.error(), "Input/output error");
}

// Ordinary source lines, 0 to 254 bytes with some of 255 and more, in
// files read in blocks and reads of many sizes: every unit where the plain
// rules put it, and no line cut at a false 255-byte boundary.
TEST(TextReaderTest, SourceLinesCutAsTheRulesSay) {
  for (LineEnds ends : {LineEnds::kLf, LineEnds::kCrLf, LineEnds::kMixed}) {
    const std::string bytes = source_text(7, 400, ends);
    const std::vector<std::string> want =
        reference_units(reference_text(bytes));
    ASSERT_GT(want.size(), 400u);  // some lines make several units
    for (size_t block : {1, 16, 100, 255, 256, 511, 4096, 131072}) {
      for (size_t chunk : {0, 1, 13, 254, 257, 1000}) {
        EXPECT_EQ(units_of(bytes, chunk, block), want)
            << "ends " << static_cast<int>(ends) << " block " << block
            << " chunk " << chunk;
      }
    }
  }
}

// A line of 255 bytes or more that begins anywhere in a block and runs
// into the next one is cut after exactly 255 bytes, however the blocks
// fall.
TEST(TextReaderTest, LongLineAcrossABlockBoundaryCutAt255) {
  for (size_t length : {255, 256, 300, 509, 510, 511, 766}) {
    for (size_t block : {64, 200, 256, 1024}) {
      for (size_t before = 1; before < 2 * block; before += 37) {
        std::string bytes = std::string(before - 1, 'p') + "\n";
        for (size_t i = 0; i < length; ++i) bytes += char('a' + i % 26);
        bytes += "\r\nend\n";
        EXPECT_EQ(units_of(bytes, 0, block),
                  reference_units(reference_text(bytes)))
            << "length " << length << " block " << block << " at " << before;
      }
    }
  }
}

// Lines about one or two units long, after short lines that put their
// start at every place in sixteen bytes: each is cut, and counted, as the
// rules say.
TEST(TextReaderTest, LinesNearAUnitLongWhereverTheyStart) {
  for (size_t length : {239, 240, 241, 254, 255, 256, 257, 510, 511, 512}) {
    for (size_t before = 0; before < 48; ++before) {
      std::string bytes = std::string(before, 'p');
      if (before > 0) bytes.back() = '\n';
      bytes += std::string(length - 1, 'q') + "\nend\n";
      EXPECT_EQ(units_of(bytes, 0, 4096),
                reference_units(reference_text(bytes)))
          << "length " << length << " after " << before;
      bytes.resize(before + length - 1);  // the last line without its LF
      EXPECT_EQ(units_of(bytes, 0, 4096),
                reference_units(reference_text(bytes)))
          << "length " << length << " after " << before << " at the end";
    }
  }
}

// Text of short lines, where most LFs are counted without looking at each
// line, around lines of every kind of length, wherever they start: each
// long line still makes as many units as the rules say, and a line as long
// as a unit stays one.
TEST(TextReaderTest, LinesAmongShortOnesCountedAsCut) {
  std::string short_lines;
  for (int i = 0; i < 150; ++i) short_lines += i % 3 == 0 ? "\n" : "ab\n";
  for (size_t length : {1, 60, 127, 128, 129, 200, 255, 256, 300, 700}) {
    for (size_t before = 0; before < 140; before += 9) {
      std::string bytes(before, 'p');
      if (before > 0) bytes.back() = '\n';
      for (int i = 0; i < 3; ++i) {
        bytes += short_lines;
        for (size_t k = 0; k + 1 < length; ++k) bytes += char('a' + k % 26);
        bytes += i == 1 ? "\r\n" : "\n";
      }
      bytes += short_lines + "last";
      for (size_t block :
           {size_t{256}, size_t{1000}, TextReader::kDefaultBlock}) {
        EXPECT_EQ(units_of(bytes, 0, block),
                  reference_units(reference_text(bytes)))
            << "length " << length << " after " << before << " block " << block;
      }
    }
  }
}

// Readers made one after another in the same memory, as both passes make
// them file after file: each gives its own file's units, and nothing of the
// text of the one before, whatever lies behind its own text.
TEST(TextReaderTest, ReadersSharingABufferEachReadTheirOwnFile) {
  ReadBuffer buffer;
  const std::string files[] = {source_text(5, 300, LineEnds::kMixed),
                               "short\nlast line without LF",
                               std::string(600, 'x'),
                               "a\r",
                               "",
                               "\n\n\n",
                               std::string(40, 'y')};
  for (const std::string& bytes : files) {
    const std::vector<std::string> want =
        reference_units(reference_text(bytes));
    MemoryFile file;
    file.bytes = bytes;
    MemoryInput in(file);
    TextReader reader(in, buffer, 256);
    std::vector<std::string> units;
    TextLine line;
    while (reader.next(&line)) units.emplace_back(line.view());
    EXPECT_EQ(units, want) << bytes.substr(0, 20);
    MemoryInput again(file);
    TextReader counter(again, buffer, 256);
    EXPECT_EQ(counter.count_units(), static_cast<int64_t>(want.size()))
        << bytes.substr(0, 20);
  }
}

}  // namespace
}  // namespace vellix
