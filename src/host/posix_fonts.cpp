#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/posix_host.h"
#include "host/system_defaults.h"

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
std::optional<std::string> config_file_named(const std::string& name,
                                             const Environment& env) {
  if (name[0] == '/') return name;
  if (name.rfind("~/", 0) == 0) {
    std::optional<std::string> home = env.get("HOME");
    if (!home) return std::nullopt;
    return *home + name.substr(1);
  }
  std::string folders;
  if (std::optional<std::string> path = env.get("FONTCONFIG_PATH")) {
    folders = *path + ":";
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

// Why FONTCONFIG_FILE must not reach fontconfig, or nothing when it may.
std::optional<std::string> config_file_refusal(const Environment& env) {
  std::optional<std::string> named = env.get("FONTCONFIG_FILE");
  if (!named || named->empty()) return std::nullopt;
  std::optional<std::string> file = config_file_named(*named, env);
  if (!file) return std::nullopt;  // none: fontconfig says so itself
  std::optional<std::string> unfit =
      unfit_setting_file(*file, kMostConfigBytes);
  if (!unfit) return std::nullopt;
  return "the fontconfig file '" + *file + "' (named by FONTCONFIG_FILE) " +
         *unfit;
}

// fontconfig loads with its libraries, reads its configuration and maps its
// caches in about 4 MiB (a PDF run starts at 3.9 MB of address space and
// has its font from 7.8 MB); its sorted list of every font takes more.
// Short of room it does not always fail cleanly (it died in
// FcConfigSubstituteWithPat), so it is not called without this much to
// spare.
constexpr size_t kFontconfigRoom = size_t{16} << 20;

// Throws std::bad_alloc when fontconfig cannot be given its room.
void make_room_for_fontconfig() {
  if (!address_space_left(kFontconfigRoom)) throw std::bad_alloc();
}

}  // namespace

// fontconfig reads its configuration and the cache of every installed font
// each time one is loaded: loading it again for the fallbacks took 6 ms of
// a 23 ms PDF of one CJK line. So the run loads it once, the first time a
// font is asked for, after its file is checked.
struct ProcessDefaults::FontConfig {
  FontConfig() = default;
  FontConfig(const FontConfig&) = delete;
  FontConfig& operator=(const FontConfig&) = delete;
  ~FontConfig() {
    if (config != nullptr) FcConfigDestroy(config);
  }

  std::optional<std::string> refused;  // why fontconfig was not loaded
  FcConfig* config = nullptr;          // none when refused or not loaded
};

ProcessDefaults::ProcessDefaults(const Environment& env) : env_(env) {}
ProcessDefaults::~ProcessDefaults() = default;

const ProcessDefaults::FontConfig& ProcessDefaults::font_config() const {
  if (!font_config_) {
    auto loaded = std::make_unique<FontConfig>();
    loaded->refused = config_file_refusal(env_);
    if (!loaded->refused) loaded->config = FcInitLoadConfigAndFonts();
    font_config_ = std::move(loaded);
  }
  return *font_config_;
}

bool ProcessDefaults::font_file(std::optional<std::string>* found,
                                std::string* err) const {
  found->reset();
  make_room_for_fontconfig();
  const FontConfig& fonts = font_config();
  if (fonts.refused) {
    *err = *fonts.refused + "; --font=FILE names a font without it";
    return false;
  }
  FcConfig* config = fonts.config;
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
  return true;
}

namespace {

// A font whose outlines a PDF can embed: TrueType (glyf) or OpenType with
// CFF outlines; Type 1 and bitmap formats are passed over.
bool has_embeddable_format(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
    return false;
  const auto* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

class FontconfigFallbacks final : public FallbackFonts {
 public:
  // Holds a reference of its own to `config`, whose fonts `sorted` lists.
  FontconfigFallbacks(FcConfig* config, FcFontSet* sorted)
      : config_(FcConfigReference(config)), sorted_(sorted) {
    for (int i = 0; sorted_ != nullptr && i < sorted_->nfont; ++i) {
      FcPattern* font = sorted_->fonts[i];
      FcChar8* file = nullptr;
      int index = 0;
      FcCharSet* chars = nullptr;
      if (!has_embeddable_format(font) ||
          FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
          FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch)
        continue;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
      // A variable font's named instances come as faces of their own, with
      // the index in the high 16 bits: the outlines are the default ones.
      faces_.push_back({reinterpret_cast<const char*>(file), index & 0xFFFF});
      chars_.push_back(chars);
    }
  }
  ~FontconfigFallbacks() override {
    if (sorted_ != nullptr) FcFontSetDestroy(sorted_);
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  size_t count() const override { return faces_.size(); }
  const FontFace& face(size_t i) const override { return faces_[i]; }
  bool may_have(size_t i, char32_t c) const override {
    return FcCharSetHasChar(chars_[i], c) == FcTrue;
  }

 private:
  FcConfig* config_;
  FcFontSet* sorted_;
  std::vector<FontFace> faces_;
  std::vector<FcCharSet*> chars_;  // owned by the patterns of sorted_
};

}  // namespace

std::unique_ptr<FallbackFonts> ProcessDefaults::fallback_fonts(
    const std::string& main_font, std::string* refused) const {
  // The main font may have come from --font=, with fontconfig not asked yet:
  // a configuration file that would make it wait or grow without end
  // leaves the run without fallback fonts, not hung.
  make_room_for_fontconfig();
  const FontConfig& fonts = font_config();
  if (fonts.refused) {
    *refused = *fonts.refused;
    return nullptr;
  }
  FcConfig* config = fonts.config;
  if (config == nullptr) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  // The main font's own families when fontconfig knows its file, so that
  // the fonts come in the order configured for it; then "monospace".
  if (FcFontSet* installed = FcConfigGetFonts(config, FcSetSystem)) {
    for (int i = 0; i < installed->nfont; ++i) {
      FcPattern* font = installed->fonts[i];
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
          main_font != reinterpret_cast<const char*>(file) ||
          (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch &&
           index != 0))
        continue;
      FcChar8* family = nullptr;
      for (int k = 0;
           FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch;
           ++k)
        FcPatternAddString(pattern, FC_FAMILY, family);
      break;
    }
  }
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>("monospace"));
  FcFontSet* sorted = nullptr;
  if (FcConfigSubstitute(config, pattern, FcMatchPattern) == FcTrue) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  }
  FcPatternDestroy(pattern);
  return std::make_unique<FontconfigFallbacks>(config, sorted);
}

}  // namespace vellix
