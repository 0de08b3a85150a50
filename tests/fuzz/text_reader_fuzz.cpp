// The unit reader, through which both passes read, against the reading
// rules, for any bytes, and its count of units against the units it gives. The
// first three input bytes choose a block size, a read size and a point where
// reading fails; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "listing/spool.h"
#include "listing/text_reader.h"
#include "support/memory_host.h"
#include "support/read_input.h"

namespace vellix::fuzz {
namespace {

struct ReadResult {
  std::vector<std::string> units;
  bool failed = false;
};

ReadResult read_units(ByteSource& in, size_t block, size_t input_size) {
  TextReader reader(in, block);
  ReadResult result;
  TextLine line;
  while (reader.next(&line)) {
    result.units.emplace_back(line.view());
    check(result.units.size() <= input_size, "more units than input bytes");
  }
  result.failed = reader.failed();
  return result;
}

// The units taken up to `at_most` at a time, as the listing takes a page's.
ReadResult take_units(const testing::MemoryFile& file, size_t block,
                      int64_t at_most) {
  testing::MemoryInput in(file);
  TextReader reader(in, block);
  ReadResult result;
  TextSpan span;
  while (reader.next_units(&span)) {
    check(span.size > 0, "an empty span");
    const UnitsTaken took = span.for_each_unit(
        at_most,
        [&result](std::string_view unit) { result.units.emplace_back(unit); });
    check(took.units >= 1 && took.units <= at_most,
          "a span gives no unit, or more than asked");
    check(took.bytes <= span.size, "more bytes taken than the span holds");
    reader.take(took.bytes);
    check(result.units.size() <= file.bytes.size(),
          "more units than input bytes");
  }
  result.failed = reader.failed();
  return result;
}

ReadResult read_file(const testing::MemoryFile& file, size_t block,
                     Spool* copy = nullptr) {
  testing::MemoryInput in(file);
  if (copy == nullptr) return read_units(in, block, file.bytes.size());
  SpoolingReader spooling(in, *copy);
  ReadResult result = read_units(spooling, block, file.bytes.size());
  check(!copy->cut_short(), "a copy was cut short");
  return result;
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const size_t block = 1 + ((size_t{data[0]} << 8 | data[1]) % 1024);
  const size_t chunk = data[2];  // 0: a read returns all it can
  testing::MemoryFile file;
  file.bytes.assign(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string text = reference_text(file.bytes);

  ReadResult base = read_file(file, TextReader::kDefaultBlock);
  check(!base.failed, "read failure reported without one");
  std::string joined;
  for (const std::string& unit : base.units) {
    check(!unit.empty(), "empty unit");
    check(unit.size() <= 255, "unit longer than 255 bytes");
    size_t lf = unit.find('\n');
    check(lf == std::string::npos || lf == unit.size() - 1, "LF inside a unit");
    joined += unit;
  }
  check(joined == text, "units joined differ from the text");
  check(base.units == reference_units(text), "units cut in the wrong places");

  testing::MemoryFile chunked = file;
  chunked.chunk = chunk;
  check(read_file(chunked, block).units == base.units,
        "block or read size changes the units");

  // Taken many at a time, they are the same units, and a read error ends
  // them in the same place.
  const int64_t at_most = 1 + data[2] % 70;
  check(take_units(chunked, block, at_most).units == base.units &&
            take_units(file, TextReader::kDefaultBlock, at_most).units ==
                base.units,
        "units taken together differ from units read one by one");

  // The copy kept for a once-only input: what was read, and it reads back
  // as the same units.
  // The temporary file fills up after a number of bytes the input picks,
  // and memory keeps the rest.
  testing::MemoryFileSystem fs;
  fs.temp.room = (size_t{data[1]} * 131) % (file.bytes.size() + 1);
  Spool spool(fs);
  check(read_file(chunked, block, &spool).units == base.units,
        "keeping a copy changes the units");
  std::string copied = testing::read_input(spool, 4096);
  check(file.bytes.compare(0, copied.size(), copied) == 0,
        "copy is not what was read");
  check(reference_text(copied) == text, "copy lacks part of the text");
  Spool again(fs);
  read_file(chunked, block, &again);
  check(read_units(again, block, copied.size()).units == base.units,
        "the copy reads back as other units");

  // A read error after `fail_at` bytes ends the text there.
  testing::MemoryFile failing = chunked;
  const size_t fail_at =
      (size_t{data[0]} * 257 + data[2]) % (file.bytes.size() + 1);
  failing.fail_after = fail_at;
  ReadResult cut = read_file(failing, block);
  const ReadResult cut_taken = take_units(failing, block, at_most);
  check(cut_taken.units == cut.units && cut_taken.failed == cut.failed,
        "a read error ends units taken together elsewhere");
  std::string head = file.bytes.substr(0, fail_at);
  check(cut.units == reference_units(reference_text(head)),
        "a read error does not end the text where it happens");
  check(cut.failed == (head.find('\x1A') == std::string::npos),
        "a read error is not reported, or reported without one");

  // Counting the units, as the counting pass does, gives as many as reading
  // them, and the same failure.
  for (const testing::MemoryFile* counted : {&chunked, &failing}) {
    testing::MemoryInput in(*counted);
    TextReader counter(in, block);
    const ReadResult read = read_file(*counted, block);
    check(counter.count_units() == static_cast<int64_t>(read.units.size()),
          "counting the units gives another number than reading them");
    check(counter.failed() == read.failed,
          "counting the units fails where reading them does not");
  }
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
