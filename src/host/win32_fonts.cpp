#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/system_defaults.h"
#include "host/win32_text.h"

namespace vellix {

namespace {

// The system's own Windows folder, which holds the shared Fonts folder
// even where each user has a private Windows folder of their own; with
// its closing backslash.
std::optional<std::wstring> fonts_folder() {
  wchar_t dir[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::wstring fonts(dir, n);
  if (fonts.back() != L'\\') fonts += L'\\';
  fonts += L"Fonts\\";
  return fonts;
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The fonts Windows itself installs for the scripts its console fonts
// lack, in the order they are tried: Japanese (with the common CJK
// ideographs), Chinese, Korean, the Indian scripts, Thai, Lao and Khmer,
// Hebrew, Arabic and the other scripts of Segoe UI, African scripts,
// symbols, and last the emoji, whose outlines serve where colour cannot.
constexpr const wchar_t* kFallbackFiles[] = {
    L"msgothic.ttc", L"simsun.ttc",   L"malgun.ttf",
    L"Nirmala.ttf",  L"leelawui.ttf", L"segoeui.ttf",
    L"ebrima.ttf",   L"seguisym.ttf", L"seguiemj.ttf",
};

class FolderFallbacks final : public FallbackFonts {
 public:
  explicit FolderFallbacks(std::vector<FontFace> faces)
      : faces_(std::move(faces)) {}
  size_t count() const override { return faces_.size(); }
  const FontFace& face(size_t i) const override { return faces_[i]; }
  // Windows keeps no character sets of its fonts where a program can read
  // them cheaply: the font itself is asked.
  bool may_have(size_t, char32_t) const override { return true; }

 private:
  std::vector<FontFace> faces_;
};

}  // namespace

// Windows has no configuration to load: the fonts folder is asked each time.
struct ProcessDefaults::FontConfig {};

ProcessDefaults::ProcessDefaults(const Environment& env) : env_(env) {}
ProcessDefaults::~ProcessDefaults() = default;

bool ProcessDefaults::font_file(std::optional<std::string>* file,
                                std::string*) const {
  file->reset();
  const std::optional<std::wstring> fonts = fonts_folder();
  if (!fonts) return true;
  for (const wchar_t* name : {L"consola.ttf", L"cour.ttf"}) {
    const std::wstring path = *fonts + name;
    if (is_file(path)) {
      *file = utf8_from_wide(path);
      return true;
    }
  }
  return true;
}

std::unique_ptr<FallbackFonts> ProcessDefaults::fallback_fonts(
    const std::string&, std::string*) const {
  const std::optional<std::wstring> fonts = fonts_folder();
  if (!fonts) return nullptr;
  std::vector<FontFace> faces;
  for (const wchar_t* name : kFallbackFiles) {
    const std::wstring path = *fonts + name;
    if (is_file(path)) faces.push_back({utf8_from_wide(path), 0});
  }
  return std::make_unique<FolderFallbacks>(std::move(faces));
}

}  // namespace vellix
