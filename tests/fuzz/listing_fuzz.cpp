// The listing as a whole on in-memory files. The first three input bytes
// choose the page length (1 to 300), the number of files and which of them
// can be read only once; the rest is split evenly among the files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "listing/driver.h"
#include "listing/file_table.h"
#include "support/memory_host.h"

namespace vellix::fuzz {
namespace {

const char* const kNames[] = {
    "a.c",
    "a-name-much-longer-than-the-fifty-columns-of-a-page-header.txt",
    "%s%d",
};

std::string contents_line(const std::string& name, long long first_page) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%40s ..... %3lld\r\n", name.c_str(),
                first_page);
  return buf;
}

std::string page_header(const std::string& name, long long page) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "\f%50s  Page - %3lld\r\n\r\n", name.c_str(),
                page);
  return buf;
}

// Consumes `expected` at `*pos` of `out`, or fails with `what`.
void expect_at(const std::string& out, size_t* pos, const std::string& expected,
               const char* what) {
  check(out.compare(*pos, expected.size(), expected) == 0, what);
  *pos += expected.size();
}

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

  // The counting pass alone, to learn the page counts it gives.
  testing::MemoryHost counted;
  add_files(counted.fs, names, bytes, once_only);
  Listing listing;
  listing.lines_per_page = lines_per_page;
  Diagnostics diag(counted.err);
  for (const std::string& name : names) {
    count_file_pages(listing, name, counted.fs, diag);
  }
  check(listing.file_table.size() == file_count, "a file was not counted");

  // The whole command, written out in blocks and then after every print.
  std::vector<std::string> argv = {"vellix",
                                   "-" + std::to_string(lines_per_page)};
  argv.insert(argv.end(), names.begin(), names.end());
  std::string outputs[2];
  for (int device = 0; device < 2; ++device) {
    testing::MemoryHost run;
    add_files(run.fs, names, bytes, once_only);
    run.out.kind = device == 1 ? FileKind::kTerminal : FileKind::kRegular;
    check(vellix_main(argv, run.host) == 0, "the run failed");
    check(run.err.bytes.empty(), "the run wrote to standard error");
    outputs[device] = run.out.bytes;
  }
  check(outputs[0] == outputs[1], "output depends on how it is written out");
  const std::string& out = outputs[0];

  size_t pos = 0;
  expect_at(out, &pos,
            "\r\n\r\n                       Table of Contents\r\n\r\n",
            "contents title");
  std::vector<long long> first_pages;
  long long page = 1;
  for (size_t i = 0; i < file_count; ++i) {
    first_pages.push_back(page);
    page += listing.file_table[i].page_count;
    expect_at(out, &pos, contents_line(names[i], first_pages[i]),
              "contents line");
  }
  for (size_t i = 0; i < file_count; ++i) {
    std::vector<std::string> units = reference_units(reference_text(bytes[i]));
    long long headers = 0;
    for (size_t u = 0; u < units.size(); ++u) {
      if (u % static_cast<size_t>(lines_per_page) == 0) {
        // Pages are numbered on from the first page without gaps.
        expect_at(out, &pos, page_header(names[i], first_pages[i] + headers),
                  "page header");
        ++headers;
      }
      expect_at(out, &pos, crlf(units[u]), "unit text");
    }
    check(headers == listing.file_table[i].page_count,
          "headers differ from the counted pages");
  }
  expect_at(out, &pos, "\f", "closing form feed");
  check(pos == out.size(), "output beyond the closing form feed");
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
