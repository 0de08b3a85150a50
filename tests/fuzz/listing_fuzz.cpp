// The listing as a whole on in-memory files. The first three input bytes
// choose the page length (1 to 300), the number of files and which of them
// can be read only once; the rest is split evenly among the files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command/driver.h"
#include "fuzz/fuzz_check.h"
#include "support/memory_host.h"

namespace vellix::fuzz {
namespace {

const char* const kNames[] = {
    "a.c",
    "a-name-much-longer-than-the-fifty-columns-of-a-page-header.txt",
    "%s%d",
};

void add_files(testing::MemoryFileSystem& fs,
               const std::vector<std::string>& names,
               const std::vector<std::string>& bytes, unsigned once_only) {
  for (size_t i = 0; i < names.size(); ++i) {
    fs.add(names[i], bytes[i]);
    fs.files[names[i]].kind =
        (once_only & (1u << i)) == 0 ? FileKind::kRegular : FileKind::kPipe;
    fs.files[names[i]].chunk = 100 + 37 * i;
  }
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const auto lines_per_page =
      static_cast<long long>(1 + ((size_t{data[0]} << 8 | data[1]) % 300));
  const size_t file_count = 1 + data[2] % 3;
  const unsigned once_only = data[2] >> 2;
  const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::vector<std::string> names, bytes;
  for (size_t i = 0; i < file_count; ++i) {
    names.push_back(kNames[i]);
    bytes.push_back(rest.substr(
        i * rest.size() / file_count,
        (i + 1) * rest.size() / file_count - i * rest.size() / file_count));
  }

  // The whole command, written out in blocks and then after every print.
  ArgumentList args = {{"vellix", false},
                       {"-" + std::to_string(lines_per_page), false}};
  for (const std::string& name : names) args.push_back({name, false});
  std::string outputs[2];
  for (int device = 0; device < 2; ++device) {
    testing::MemoryHost run;
    add_files(run.fs, names, bytes, once_only);
    run.out.kind = device == 1 ? FileKind::kTerminal : FileKind::kRegular;
    check(vellix_main(args, run.host) == 0, "the run failed");
    check(run.err.bytes.empty(), "the run wrote to standard error");
    outputs[device] = run.out.bytes;
  }
  check(outputs[0] == outputs[1], "output depends on how it is written out");
  const std::string& out = outputs[0];

  std::vector<testing::ReferenceFile> files;
  for (size_t i = 0; i < file_count; ++i) {
    files.push_back({names[i], bytes[i], lines_per_page});
  }
  check(out == testing::reference_listing(files, lines_per_page),
        "output differs from the reference listing");
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
