#include "font/font_fallback.h"

#include <utility>

#include "text/cell_width.h"

namespace vellix {

namespace {

// Characters whose glyph rightly draws nothing: the spaces, the blank
// pattern and the fillers that stand for nothing, and those that take no
// cell (joiners, variation selectors).
bool may_be_blank(char32_t c) {
  switch (c) {
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x2800:  // braille pattern blank
    case 0x3000:
    case 0x115F:  // Hangul fillers
    case 0x1160:
    case 0x3164:
    case 0xFFA0:
      return true;
    default:
      return (c >= 0x2000 && c <= 0x200A) || cell_kind(c) == CellKind::kZero;
  }
}

// A font draws `c` when it maps it to a glyph whose outline draws, or to
// any glyph for a blank: an empty or broken glyph for an ideograph is a
// font that lacks it, so that the next font is asked.
bool draws(const TrueTypeFont& font, char32_t c) {
  const uint16_t glyph = font.glyph_for(c);
  return glyph != 0 && (font.has_outline(glyph) || may_be_blank(c));
}

}  // namespace

FontFallback::FontFallback(std::vector<TrueTypeFont> named, FileSystem* fs,
                           const SystemDefaults* system, std::string main_font)
    : named_(std::move(named)),
      fs_(fs),
      system_(system),
      main_font_(std::move(main_font)) {}

const TrueTypeFont* FontFallback::system_font(size_t i) {
  if (!tried_[i]) {
    tried_[i] = true;
    const FontFace& face = system_fonts_->face(i);
    std::string err;
    // A system font that cannot be used is passed over quietly: the user
    // did not ask for it, and the next font may serve.
    loaded_[i] = load_font_file(*fs_, face.path, &err, face.index);
  }
  return loaded_[i] ? &*loaded_[i] : nullptr;
}

bool FontFallback::ask_system() {
  if (system_ == nullptr || fs_ == nullptr) return false;
  if (!asked_) {
    asked_ = true;
    system_fonts_ = system_->fallback_fonts(main_font_, &refusal_);
    if (system_fonts_) {
      loaded_.resize(system_fonts_->count());
      tried_.assign(system_fonts_->count(), false);
      chosen_.assign(system_fonts_->count(), false);
    }
  }
  return system_fonts_ != nullptr;
}

int FontFallback::find_named(std::string_view postscript_name) {
  for (size_t i = 0; i < named_.size(); ++i) {
    if (named_[i].metrics().postscript_name == postscript_name)
      return static_cast<int>(i);
  }
  if (!ask_system()) return -1;
  // Only the faces whose file is named for the font's family are read:
  // reading every installed face for its name would take seconds.
  const std::string_view family =
      postscript_name.substr(0, postscript_name.find('-'));
  for (size_t i = 0; i < loaded_.size(); ++i) {
    const std::string& path = system_fonts_->face(i).path;
    const size_t slash = path.rfind('/');
    const std::string_view file = std::string_view(path).substr(
        slash == std::string::npos ? 0 : slash + 1);
    if (!file.starts_with(family)) continue;
    const TrueTypeFont* font = system_font(i);
    if (font == nullptr || font->metrics().postscript_name != postscript_name)
      continue;
    chosen_[i] = true;
    return static_cast<int>(named_.size() + i);
  }
  return -1;
}

bool FontFallback::draws_all(int n, std::span<const char32_t> chars) const {
  const TrueTypeFont& f = font(n);
  for (char32_t c : chars) {
    if (!draws(f, c)) return false;
  }
  return true;
}

int FontFallback::find(char32_t c) { return find_all({&c, 1}); }

int FontFallback::find_all(std::span<const char32_t> chars) {
  if (chars.empty()) return -1;
  auto draws_all = [chars](const TrueTypeFont& font) {
    for (char32_t c : chars) {
      if (!draws(font, c)) return false;
    }
    return true;
  };
  const char32_t c = chars.front();
  for (size_t i = 0; i < named_.size(); ++i) {
    if (draws_all(named_[i])) return static_cast<int>(i);
  }
  if (!ask_system()) return -1;
  for (size_t i = 0; i < loaded_.size(); ++i) {
    if (!system_fonts_->may_have(i, c)) continue;
    const TrueTypeFont* font = system_font(i);
    if (font == nullptr) continue;
    if (draws_all(*font)) {
      chosen_[i] = true;
      return static_cast<int>(named_.size() + i);
    }
    // A face that claims a character and cannot draw it is not trusted
    // again, and its bytes go at once: 5,000 such faces read in turn
    // would otherwise all stay in memory. One that draws the character
    // but not the rest of its cluster may serve another.
    if (!chosen_[i] && !draws(*font, c)) loaded_[i].reset();
  }
  return -1;
}

const TrueTypeFont& FontFallback::font(int n) const {
  const auto i = static_cast<size_t>(n);
  if (i < named_.size()) return named_[i];
  return *loaded_[i - named_.size()];
}

}  // namespace vellix
