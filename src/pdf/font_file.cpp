#include <memory>
#include <string>

#include "pdf/truetype_font.h"

namespace vellix {

namespace {

// Far above any real TrueType font (the largest hold some 30 MB), and low
// enough that a wrong file name cannot take the machine's memory.
constexpr size_t kMaxFontFileSize = size_t{128} << 20;

}  // namespace

std::optional<TrueTypeFont> load_font_file(FileSystem& fs,
                                           const std::string& path,
                                           std::string* err) {
  std::string reason;
  std::unique_ptr<InputFile> in = fs.open(path, &reason);
  if (!in) {
    *err = path + ": " + reason;
    return std::nullopt;
  }
  if (in->facts().kind == FileKind::kDirectory) {
    *err = path + ": is a directory, not a font file";
    return std::nullopt;
  }
  std::string bytes;
  constexpr size_t kBlock = 1 << 16;
  while (true) {
    const size_t at = bytes.size();
    bytes.resize(at + kBlock);
    size_t got = 0;
    if (!in->read(bytes.data() + at, kBlock, &got, &reason)) {
      *err = path + ": " + reason;
      return std::nullopt;
    }
    bytes.resize(at + got);
    if (got == 0) break;
    if (bytes.size() > kMaxFontFileSize) {
      *err = path + ": too large for a font file (over 128 MiB)";
      return std::nullopt;
    }
  }
  std::optional<TrueTypeFont> font =
      TrueTypeFont::parse(std::move(bytes), &reason);
  if (!font) *err = path + ": " + reason;
  return font;
}

}  // namespace vellix
