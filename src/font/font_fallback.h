// The fonts tried in turn for a character the main font lacks: the ones
// the user named after the main font, then the system's fallback fonts in
// the system's order. The system is asked for its list only when the
// first such character comes, and each of its fonts is read only when a
// character needs it, so that a listing in the main font's characters
// alone never opens another font.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font/truetype_font.h"
#include "host/files.h"
#include "host/system_defaults.h"

namespace vellix {

/// The fallback fonts of one document.
class FontFallback {
 public:
  /// No fallback fonts at all.
  FontFallback() = default;
  /// `named` first; then, unless `system` is null, the system's fallbacks
  /// for `main_font`, read through `fs`. Both must outlive this.
  FontFallback(std::vector<TrueTypeFont> named, FileSystem* fs,
               const SystemDefaults* system, std::string main_font);

  /// The number of the first font that draws `c` with an outline (any
  /// glyph, for a blank), or -1 when none does. A number stands for the same
  /// font all run long.
  int find(char32_t c);
  /// The number of the first font that draws every one of `chars` with an
  /// outline, or -1 when none does.
  int find_all(std::span<const char32_t> chars);
  /// The number of the first font whose PostScript name is
  /// `postscript_name`, or -1; of the system's, only those whose file is
  /// named for its family are looked at.
  int find_named(std::string_view postscript_name);
  /// True when font `n` draws every one of `chars` with an outline.
  bool draws_all(int n, std::span<const char32_t> chars) const;
  /// Font number `n`, as find() gave it.
  const TrueTypeFont& font(int n) const;
  /// Why the system's fallbacks could not be asked for, once find() has
  /// needed them; empty when they could.
  const std::string& refusal() const { return refusal_; }

 private:
  bool ask_system();
  const TrueTypeFont* system_font(size_t i);

  std::vector<TrueTypeFont> named_;
  FileSystem* fs_ = nullptr;
  const SystemDefaults* system_ = nullptr;
  std::string main_font_;
  bool asked_ = false;
  std::string refusal_;
  std::unique_ptr<FallbackFonts> system_fonts_;
  // The system's faces as they are read, each tried once; a face that
  // cannot be read, or lacks a character it claims, is not kept unless
  // find() gave it before (chosen_).
  std::vector<std::optional<TrueTypeFont>> loaded_;
  std::vector<bool> tried_;
  std::vector<bool> chosen_;
};

}  // namespace vellix
