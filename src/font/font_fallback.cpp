#include "font/font_fallback.h"

#include <utility>

namespace vellix {

namespace {

bool draws(const TrueTypeFont& font, char32_t c) {
  const uint16_t glyph = font.glyph_for(c);
  return glyph != 0 && font.has_outline(glyph);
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
  if (system_ == nullptr || fs_ == nullptr) return -1;
  if (!asked_) {
    asked_ = true;
    system_fonts_ = system_->fallback_fonts(main_font_, &refusal_);
    if (system_fonts_) {
      loaded_.resize(system_fonts_->count());
      tried_.assign(system_fonts_->count(), false);
    }
  }
  if (!system_fonts_) return -1;
  for (size_t i = 0; i < loaded_.size(); ++i) {
    if (!system_fonts_->may_have(i, c)) continue;
    const TrueTypeFont* font = system_font(i);
    if (font != nullptr && draws_all(*font))
      return static_cast<int>(named_.size() + i);
  }
  return -1;
}

const TrueTypeFont& FontFallback::font(int n) const {
  const auto i = static_cast<size_t>(n);
  if (i < named_.size()) return named_[i];
  return *loaded_[i - named_.size()];
}

}  // namespace vellix
