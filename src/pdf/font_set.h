// The fonts of one PDF: the main font, whose cell sets the grid, and the
// fallback fonts that draw what it lacks, each embedded as a subset of its
// own in the order the pages first use them (F1 the main font, then F2,
// F3 ...).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "font/font_fallback.h"
#include "pdf/embedded_font.h"
#include "pdf/pdf_document.h"

namespace vellix {

/// The main font and where to look for what it lacks.
struct PdfFonts {
  TrueTypeFont main;
  FontFallback fallback;
  /// The engines that order and shape rows; null draws every character in
  /// a cell of its own, in logical order.
  std::unique_ptr<TextShaping> shaping;
};

/// A glyph chosen for a character.
struct GlyphChoice {
  uint16_t font = 0;  ///< 0 for the main font, k for the k-th fallback used
  uint16_t glyph = 0;
  /// The ToUnicode map gives the character back for the glyph.
  bool mapped = false;
  /// Some font has the character; else the glyph is the main font's box.
  bool found = false;
};

/// Every font a document draws with.
class FontSet {
 public:
  explicit FontSet(PdfFonts fonts);

  /// The main font.
  EmbeddedFont& main() { return fonts_.front(); }
  /// Font `n` of a GlyphChoice.
  EmbeddedFont& font(uint16_t n) { return fonts_[n]; }
  /// Number of fonts used so far, the main font included.
  size_t size() const { return fonts_.size(); }
  /// The glyph that draws `c`, from the main font when it has it, else
  /// from the first fallback that does, else the main font's box; marks it
  /// used. Looked up once for each character of the Basic Multilingual
  /// Plane: once its glyph is used, the same answer holds for the rest of
  /// the document.
  GlyphChoice glyph(char32_t c);
  /// True when some font draws `c` (without marking anything used).
  bool has(char32_t c);
  /// The font that draws a cluster whole: the main font when it has every
  /// one of `drawn`, else the first fallback that has them all, else the
  /// font that draws the first; -1 when none has the first.
  int cluster_font(std::span<const char32_t> drawn);
  /// The font that draws the characters of one word that the main font
  /// lacks, `foreign` (in order), so that the word keeps one design: for
  /// narrow letters, the main font's proportional sibling where it has them all
  /// (DejaVu Sans beside DejaVu Sans Mono), else the first fallback that
  /// has them all where there are two or more; -1 for none, each then
  /// drawn by its own choice.
  int word_font(std::span<const char32_t> foreign, bool letters);
  /// As glyph(), for a character of a word: one that the main font lacks
  /// comes from font `word()` (of word_font()) where that has it. `word`
  /// is called only for such a character, and the choice it passes over
  /// is not marked used.
  template <typename WordFont>
  GlyphChoice glyph_in_word(char32_t c, WordFont word) {
    const KnownChoice* known = find_known(c);
    if (known != nullptr && known->choice.font == 0) return known->choice;
    if (known == nullptr && main().font().glyph_for(c) != 0) return glyph(c);
    const int font = word();
    if (known != nullptr && (font <= 0 || known->choice.font == font))
      return known->choice;
    if (font > 0 && covers(font, c))
      return glyph_from(static_cast<uint16_t>(font), c);
    return glyph(c);
  }
  /// The number of the first fallback that draws `c`, where the main font
  /// lacks it; else -1 (the main font has it, or no font has it). Marks
  /// nothing used.
  int own_fallback(char32_t c) {
    const KnownChoice* known = find_known(c);
    if (known != nullptr)
      return known->choice.font == 0 ? -1 : number_of_slot_[known->choice.font];
    return fonts_.front().font().glyph_for(c) != 0 ? -1 : fallback_of(c);
  }
  /// True when font `font` draws `c`.
  bool covers(int font, char32_t c) const {
    return fonts_[static_cast<size_t>(font)].font().glyph_for(c) != 0;
  }
  /// The glyph of `c` in font `font`, which covers it; marks it used.
  GlyphChoice glyph_from(uint16_t font, char32_t c);
  /// Marks glyph `glyph` of font `font` used to draw `c`, and says whether
  /// the ToUnicode map gives `c` back for it.
  bool use(uint16_t font, uint16_t glyph, char32_t c) {
    bool mapped = false;
    fonts_[font].use(glyph, c, &mapped);
    return mapped;
  }
  /// The engines that order and shape rows, or null.
  TextShaping* shaping() const { return shaping_.get(); }
  /// Why the system's fallback fonts were not asked for, empty when they
  /// were or were not needed.
  const std::string& fallback_refusal() const { return fallback_.refusal(); }
  /// Appends the font resources, "/F1 4 0 R/F2 ..." for the objects that
  /// write() gives them.
  void append_resources(std::string* out, const FontObjects& main_objects,
                        uint32_t first_fallback_object) const;
  /// Writes the main font at `main_objects` and the fallback fonts at the
  /// next objects in order from `doc`'s next number, which the caller
  /// passes to append_resources first.
  void write(PdfDocument& doc, const FontObjects& main_objects);

 private:
  int fallback_slot(char32_t c);
  int fallback_of(char32_t c);
  uint16_t slot_of(int fallback);
  GlyphChoice choose(char32_t c);

  // Choices made so far in the Basic Multilingual Plane, in pages of 256
  // characters made as their first character is drawn: a glyph's look-up
  // in the main font and then in a fallback took over 370 instructions, a
  // third of the painting of Chinese text.
  struct KnownChoice {
    GlyphChoice choice;
    bool known = false;
  };
  using KnownPage = std::array<KnownChoice, 256>;
  std::array<std::unique_ptr<KnownPage>, 256> known_;
  // The choice known for `c`, or null.
  const KnownChoice* find_known(char32_t c) const {
    if (c > 0xFFFF || known_[c >> 8] == nullptr) return nullptr;
    const KnownChoice& known = (*known_[c >> 8])[c & 0xFF];
    return known.known ? &known : nullptr;
  }

  FontFallback fallback_;
  // A deque, so that a font a caller holds stays where it is while a word
  // or a cluster brings in another fallback.
  std::deque<EmbeddedFont> fonts_;
  // Fallback font number to its place in fonts_.
  std::unordered_map<int, uint16_t> slots_;
  // The other way: fonts_'s place to its fallback font number.
  std::vector<int> number_of_slot_ = {-1};
  // Character to the number of the first fallback that draws it, or -1
  // for none.
  std::unordered_map<char32_t, int> chosen_;
  // The PostScript name of the main font's proportional sibling: its own
  // with "Mono" taken from its family's end; empty when it has none.
  std::string sibling_;
  // The sibling's number among the fallbacks, -1 for none.
  static constexpr int kUnknown = -2;
  int sibling_number_ = kUnknown;
  // Last, so that it goes before the fonts whose bytes it reads.
  std::unique_ptr<TextShaping> shaping_;
};

/// Objects each embedded font takes.
constexpr uint32_t kObjectsPerFont = 6;

}  // namespace vellix
