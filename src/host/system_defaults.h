// What the system supplies a PDF listing besides files: its font, its
// fallback fonts, its paper, the time and the cores the run may use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/process.h"

namespace vellix {

/// One face of an installed font file (a collection holds several).
struct FontFace {
  std::string path;
  int index = 0;  ///< the face in a collection, 0 for a single font
};

/// The installed fonts that may draw a character the main font lacks, in
/// the order the system prefers them for it.
class FallbackFonts {
 public:
  virtual ~FallbackFonts() = default;
  /// Number of faces.
  virtual size_t count() const = 0;
  /// Face `i`, from 0 to count() - 1.
  virtual const FontFace& face(size_t i) const = 0;
  /// False when the system knows that face `i` lacks `c` (its character
  /// set, as fontconfig reads it); true when it has it or cannot tell.
  virtual bool may_have(size_t i, char32_t c) const = 0;
};

/// A glyph of a shaped run, in the font's units.
struct ShapedGlyph {
  uint16_t glyph = 0;
  /// The index in the run's text of the first character it draws.
  uint32_t cluster = 0;
  int32_t advance = 0;
  int32_t x_offset = 0;
  int32_t y_offset = 0;
};

/// The system's engines for the reading order of a row and the shapes of
/// its letters: HarfBuzz and FriBidi on POSIX systems, opened the first
/// time a row needs them; Uniscribe on Windows.
class TextShaping {
 public:
  virtual ~TextShaping() = default;
  /// Sets `*levels` to the embedding level of each character of `text`
  /// under the Unicode Bidirectional Algorithm, the paragraph left to
  /// right (odd levels right to left); false when the system has no such
  /// engine.
  virtual bool bidi_levels(std::span<const char32_t> text,
                           std::vector<uint8_t>* levels) = 0;
  /// Sets `*glyphs` to `text` shaped with the font `font_file` (face
  /// `face` of a collection) through its own layout tables, in the order
  /// drawn from the left, run by run of one script, right to left when
  /// `rtl`; false when the system has no such engine or the font cannot
  /// be read.
  virtual bool shape(const std::string& font_file, int face,
                     std::span<const char32_t> text, bool rtl,
                     std::vector<ShapedGlyph>* glyphs) = 0;
};

/// What the system supplies besides files and the environment: the
/// defaults a PDF listing falls back on, and the time.
class SystemDefaults {
 public:
  virtual ~SystemDefaults() = default;
  /// Sets `*file` to the system's monospaced TrueType font file, or to
  /// nothing when it has none; false with `*err` when the system's font
  /// setting cannot be read safely.
  virtual bool font_file(std::optional<std::string>* file,
                         std::string* err) const = 0;
  /// Sets `*name` to the system's default paper name as the system spells
  /// it, or to nothing; false with `*err` when the setting cannot be read
  /// safely.
  virtual bool paper_name(std::optional<std::string>* name,
                          std::string* err) const = 0;
  /// The fonts to draw with where `main_font` lacks a character; none when
  /// the system has no such list, or when its font setting cannot be read
  /// safely, and then `*refused` says why.
  virtual std::unique_ptr<FallbackFonts> fallback_fonts(
      const std::string& main_font, std::string* refused) const {
    (void)main_font;
    (void)refused;
    return nullptr;
  }
  /// The engines that order and shape text; none where the system has
  /// none, and then text is drawn a character a cell in logical order.
  virtual std::unique_ptr<TextShaping> text_shaping() const { return nullptr; }
  /// The present time, in seconds since 1970 (UTC).
  virtual int64_t now_seconds() const = 0;
  /// How far local time is ahead of UTC at `seconds` since 1970, in
  /// seconds, as the system's time zone (TZ) says; nothing when it cannot
  /// tell.
  virtual std::optional<int64_t> utc_offset_at(int64_t seconds) const {
    (void)seconds;
    return std::nullopt;
  }
  /// The processor cores this process may run on (its affinity), at least 1.
  virtual unsigned usable_cores() const = 0;
};

/// The running system's defaults: on POSIX systems the first font of
/// fontconfig's "monospace" that is TrueType and that fontconfig measures
/// as monospaced, on Windows Consolas else Courier New from the Windows
/// fonts folder; the paper of libpaper (PAPERSIZE, PAPERCONF,
/// /etc/papersize) on POSIX, of the user's locale ("a4" or "letter") on
/// Windows; the system clock. On POSIX, a FONTCONFIG_FILE that is not a
/// regular file, or a papersize file that is not a regular file of at most
/// 64 KiB, is refused with where its name came from before the library
/// reads it: it could make the library wait for ever or run out of memory.
/// The settings are those of `env`, the process's own environment outside
/// tests: the libraries read that one themselves, so that the checks made
/// before them see what they will. On POSIX, where an address-space limit
/// leaves fontconfig or libpaper too little room to run in, the call throws
/// std::bad_alloc; when libpaper cannot be loaded, the system's paper
/// cannot be read, and the loader's reason says why.
class ProcessDefaults final : public SystemDefaults {
 public:
  explicit ProcessDefaults(const Environment& env);
  ~ProcessDefaults() override;
  ProcessDefaults(const ProcessDefaults&) = delete;
  ProcessDefaults& operator=(const ProcessDefaults&) = delete;

  bool font_file(std::optional<std::string>* file,
                 std::string* err) const override;
  bool paper_name(std::optional<std::string>* name,
                  std::string* err) const override;
  /// On POSIX systems the outline fonts in the order fontconfig sorts them
  /// for the main font's family; on Windows a fixed list from the fonts
  /// folder (see win32_fonts.cpp). Asking costs time (fontconfig reads its
  /// cache), so it is asked only when a character needs it.
  std::unique_ptr<FallbackFonts> fallback_fonts(
      const std::string& main_font, std::string* refused) const override;
  /// HarfBuzz and FriBidi on POSIX systems; Uniscribe on Windows.
  std::unique_ptr<TextShaping> text_shaping() const override;
  int64_t now_seconds() const override;
  std::optional<int64_t> utc_offset_at(int64_t seconds) const override;
  unsigned usable_cores() const override;

 private:
  // The system's font configuration (fontconfig's, on POSIX), checked and
  // loaded the first time a font is asked for and kept for the run.
  struct FontConfig;
  const FontConfig& font_config() const;

  const Environment& env_;
  mutable std::unique_ptr<FontConfig> font_config_;
};

}  // namespace vellix
