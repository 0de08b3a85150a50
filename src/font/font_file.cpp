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
  if (in->facts().kind == FileKind::kDirectory) {
    return failed("is a directory, not a font file");
  }
  std::string bytes;
  constexpr size_t kBlock = 1 << 16;
  while (true) {
    const size_t at = bytes.size();
    bytes.resize(at + kBlock);
    size_t got = 0;
    if (!in->read(bytes.data() + at, kBlock, &got, &reason)) {
      return failed(reason);
    }
    bytes.resize(at + got);
    if (got == 0) break;
    if (bytes.size() > kMaxFontFileSize) {
      return failed("too large for a font file (over 128 MiB)");
    }
  }
  std::optional<TrueTypeFont> font =
      TrueTypeFont::parse(std::move(bytes), &reason, face);
  if (!font) return failed(reason);
  return font;
}

}  // namespace vellix
