#include <algorithm>
#include <memory>
#include <string>

#include "font/truetype_font.h"

namespace vellix {

namespace {

// Far above any real TrueType font (the largest hold some 30 MB), and low
// enough that a wrong file name cannot take the machine's memory.
constexpr size_t kMaxFontFileSize = size_t{128} << 20;

}  // namespace

std::optional<TrueTypeFont> load_font_file(FileSystem& fs,
                                           const std::string& path,
                                           std::string* err, int face) {
  std::string reason;
  auto failed = [&](const std::string& why) {
    *err = path;
    *err += ": ";
    *err += why;
    return std::nullopt;
  };
  std::unique_ptr<InputFile> in = fs.open(path, OpenMode::kNoWait, &reason);
  if (!in) return failed(reason);
  // Asked of the open file, before any read: a FIFO whose writer never
  // writes would hold the run, and a device or a file past the limit
  // would be read to the limit for nothing.
  const FileFacts facts = in->facts();
  if (facts.kind != FileKind::kRegular) {
    return failed(std::string("is ") + file_kind_name(facts.kind) +
                  ", not a font file");
  }
  if (facts.size > kMaxFontFileSize) {
    return failed("too large for a font file (over 128 MiB)");
  }
  // Each read stops at the limit, so that the buffer, whose capacity
  // doubles as it grows, never holds more than the limit; one more byte,
  // read aside, tells a font of exactly the limit from a larger file.
  std::string bytes;
  constexpr size_t kBlock = 1 << 16;
  while (true) {
    const size_t at = bytes.size();
    size_t got = 0;
    if (at == kMaxFontFileSize) {
      char extra = 0;
      if (!in->read(&extra, 1, &got, &reason)) return failed(reason);
      if (got == 0) break;
      return failed("too large for a font file (over 128 MiB)");
    }
    const size_t want = std::min(kBlock, kMaxFontFileSize - at);
    bytes.resize(at + want);
    if (!in->read(bytes.data() + at, want, &got, &reason)) {
      return failed(reason);
    }
    bytes.resize(at + got);
    if (got == 0) break;
  }
  std::optional<TrueTypeFont> font =
      TrueTypeFont::parse(std::move(bytes), &reason, face);
  if (!font) return failed(reason);
  return font;
}

}  // namespace vellix
