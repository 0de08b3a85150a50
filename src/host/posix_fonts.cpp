#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/posix_host.h"

namespace vellix {

namespace {

// A font that can be embedded as TrueType: FreeType names the format of a
// glyf font "TrueType" and that of an OpenType font with CFF outlines
// "CFF". A collection counts through its first face only.
bool is_truetype_file(FcPattern* font) {
  FcChar8* format = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
      std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0) {
    return false;
  }
  return FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch ||
         index == 0;
}

// Only a monospaced font keeps the listing's columns, and fontconfig's
// "monospace" can offer a proportional one where its configuration could
// not be read (too few descriptors). fontconfig measures the advances
// itself: one for all glyphs is "mono" (or "charcell").
bool is_monospaced(FcPattern* font) {
  int spacing = 0;
  return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch &&
         (spacing == FC_MONO || spacing == FC_CHARCELL);
}

// fontconfig reads its configuration file to the end with no limit: from
// /dev/zero it grows without end, from a FIFO it waits for a writer.
constexpr uint64_t kMostConfigBytes = uint64_t{64} << 20;

// The file fontconfig takes for FONTCONFIG_FILE: an absolute name as it
// is, "~/" in the home folder, any other name in the first folder of
// FONTCONFIG_PATH, then of its own configuration folder, that has it.
// (Asking fontconfig would make it read the file.)
std::optional<std::string> config_file_named(const std::string& name) {
  if (name[0] == '/') return name;
  if (name.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    return std::string(home) + name.substr(1);
  }
  std::string folders;
  if (const char* path = std::getenv("FONTCONFIG_PATH")) {
    folders = std::string(path) + ":";
  }
  folders += "/etc/fonts";
  for (size_t from = 0; from <= folders.size();) {
    size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    const std::string file = folders.substr(from, to - from) + "/" + name;
    if (::access(file.c_str(), R_OK) == 0) return file;
    from = to + 1;
  }
  return std::nullopt;
}

bool config_file_fit(std::string* err) {
  const char* named = std::getenv("FONTCONFIG_FILE");
  if (named == nullptr || *named == '\0') return true;
  std::optional<std::string> file = config_file_named(named);
  if (!file) return true;  // none: fontconfig says so itself
  if (std::optional<std::string> unfit =
          unfit_setting_file(*file, kMostConfigBytes)) {
    *err = "the fontconfig file '" + *file + "' (named by FONTCONFIG_FILE) " +
           *unfit + "; --font=FILE names a font without it";
    return false;
  }
  return true;
}

}  // namespace

bool ProcessDefaults::font_file(std::optional<std::string>* found,
                                std::string* err) const {
  found->reset();
  if (!config_file_fit(err)) return false;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return true;
  std::optional<std::string>& file = *found;
  FcPattern* pattern =
      FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  if (pattern != nullptr &&
      FcConfigSubstitute(config, pattern, FcMatchPattern) == FcTrue) {
    FcDefaultSubstitute(pattern);
    // The fonts in the order fontconfig prefers them for "monospace"; the
    // first one that is TrueType and monospaced, so that the best match
    // being, say, a CFF font does not leave the run without one.
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !file; ++i) {
      FcPattern* font = FcFontRenderPrepare(config, pattern, fonts->fonts[i]);
      FcChar8* name = nullptr;
      // The font's own spacing, not one the pattern lends it.
      if (font != nullptr && is_truetype_file(font) &&
          is_monospaced(fonts->fonts[i]) &&
          FcPatternGetString(font, FC_FILE, 0, &name) == FcResultMatch) {
        file = reinterpret_cast<const char*>(name);
      }
      if (font != nullptr) FcPatternDestroy(font);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
  }
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return true;
}

}  // namespace vellix
