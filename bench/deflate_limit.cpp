// The part of a PDF's making that zlib alone sets: inflates every
// compressed stream of a PDF and then times compressing each again at the
// given level, one reset of one compressor a stream, as the PDF writer does.
// Prints the processor time of the compressing alone, in seconds, then the
// number of streams and their bytes before and after.
//   deflate_limit FILE.pdf [LEVEL]
#include <time.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double processor_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The stream's data inflated from `at`, or false when no zlib stream
// starts there.
bool inflate_at(const std::string& pdf, size_t at, std::string* out) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + at));
  z.avail_in = static_cast<uInt>(pdf.size() - at);
  out->clear();
  char buf[1 << 16];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out->append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Every stream of the PDF that holds zlib data, inflated.
std::vector<std::string> streams_of(const std::string& pdf) {
  std::vector<std::string> streams;
  static const char kKeyword[] = "stream";
  for (size_t at = pdf.find(kKeyword); at != std::string::npos;
       at = pdf.find(kKeyword, at + 1)) {
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
    size_t data = at + sizeof kKeyword - 1;
    if (data < pdf.size() && pdf[data] == '\r') ++data;
    if (data >= pdf.size() || pdf[data] != '\n') continue;
    std::string plain;
    if (inflate_at(pdf, data + 1, &plain)) streams.push_back(std::move(plain));
  }
  return streams;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: deflate_limit FILE.pdf [LEVEL]\n");
    return 2;
  }
  const int level = argc > 2 ? std::atoi(argv[2]) : 1;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string pdf{std::istreambuf_iterator<char>(in),
                        std::istreambuf_iterator<char>()};
  const std::vector<std::string> streams = streams_of(pdf);
  if (streams.empty()) {
    std::fprintf(stderr, "deflate_limit: no compressed stream in %s\n",
                 argv[1]);
    return 1;
  }
  size_t largest = 0;
  for (const std::string& s : streams) largest = std::max(largest, s.size());

  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (deflateInit(&z, level) != Z_OK) return 1;
  std::vector<Bytef> out(deflateBound(&z, static_cast<uLong>(largest)));
  size_t plain_bytes = 0;
  size_t packed_bytes = 0;
  const double start = processor_seconds();
  for (const std::string& s : streams) {
    if (deflateReset(&z) != Z_OK) return 1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return 1;
    plain_bytes += s.size();
    packed_bytes += z.total_out;
  }
  const double elapsed = processor_seconds() - start;
  deflateEnd(&z);
  std::printf("%.6f %zu %zu %zu\n", elapsed, streams.size(), plain_bytes,
              packed_bytes);
  return 0;
}
