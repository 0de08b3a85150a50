#include <fontconfig/fontconfig.h>

#include <cstring>
#include <optional>
#include <string>

#include "host/host.h"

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

}  // namespace

std::optional<std::string> ProcessDefaults::font_file() const {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return std::nullopt;
  std::optional<std::string> file;
  FcPattern* pattern =
      FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  if (pattern != nullptr &&
      FcConfigSubstitute(config, pattern, FcMatchPattern) == FcTrue) {
    FcDefaultSubstitute(pattern);
    // The fonts in the order fontconfig prefers them for "monospace"; the
    // first one that is TrueType, so that the best match being, say, a CFF
    // font does not leave the run without one.
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !file; ++i) {
      FcPattern* font = FcFontRenderPrepare(config, pattern, fonts->fonts[i]);
      FcChar8* name = nullptr;
      if (font != nullptr && is_truetype_file(font) &&
          FcPatternGetString(font, FC_FILE, 0, &name) == FcResultMatch) {
        file = reinterpret_cast<const char*>(name);
      }
      if (font != nullptr) FcPatternDestroy(font);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
  }
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

}  // namespace vellix
