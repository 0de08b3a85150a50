/*
 * Chooses the font and glyph for characters, clusters and words, asking the main font first and
 * the fallbacks after it. Fallback numbers from fallback_ become places in fonts_ through
 * slot_of(), which adds a font when it is first asked for. Those places fix the /F names and the
 * object numbers, so append_resources() and write() must walk fonts_ in the same order, with no
 * font added between them.
 */
#include "pdf/font_set.h"

#include <memory>
#include <utility>

#include "pdf/pdf_syntax.h"
#include "text/cell_width.h"

namespace vellix {

FontSet::FontSet(PdfFonts fonts)
    : fallback_(std::move(fonts.fallback)), shaping_(std::move(fonts.shaping)) {
  // `name` and `family` look into fonts.main, so it may be moved into fonts_ only after the
  // sibling's name is made.
  const std::string& name = fonts.main.metrics().postscript_name;
  const size_t dash = std::min(name.find('-'), name.size());
  const std::string_view family = std::string_view(name).substr(0, dash);
  constexpr std::string_view kMono = "Mono";
  // "DejaVuSansMono-Bold" has its dash at 14, so the four characters from 10 go and
  // "DejaVuSans-Bold" is left. A family that is just "Mono" gives no sibling, as nothing would
  // remain of it.
  if (family.size() > kMono.size() && family.ends_with(kMono)) {
    sibling_ = name;
    sibling_.erase(dash - kMono.size(), kMono.size());
  }
  fonts_.emplace_back(std::move(fonts.main), true);
}

int FontSet::word_font(std::span<const char32_t> foreign, bool letters) {
  if (foreign.empty()) return -1;
  // The sibling's design is that of the main font's letters in their
  // cells: it is asked for narrow letters only (a Latin font's ideographs
  // would not match them anyway).
  for (size_t k = 0; k < foreign.size() && letters; ++k)
    letters = cell_kind(foreign[k]) != CellKind::kWide;
  if (letters && !sibling_.empty()) {
    // A result of -1 is kept too, so a missing sibling is searched for once only.
    if (sibling_number_ == kUnknown)
      sibling_number_ = fallback_.find_named(sibling_);
    if (sibling_number_ >= 0 && fallback_.draws_all(sibling_number_, foreign))
      return slot_of(sibling_number_);
  }
  if (foreign.size() < 2) return -1;
  // Where each character's own fallback is one font, that font is the
  // first to have them all.
  const int first = own_fallback(foreign.front());
  bool one_font = first >= 0;
  for (size_t k = 1; k < foreign.size() && one_font; ++k)
    one_font = own_fallback(foreign[k]) == first;
  if (one_font) return slot_of(first);
  const int n = fallback_.find_all(foreign);
  return n < 0 ? -1 : slot_of(n);
}

GlyphChoice FontSet::glyph_from(uint16_t font, char32_t c) {
  GlyphChoice choice;
  choice.font = font;
  choice.glyph = fonts_[font].glyph(c, &choice.mapped);
  choice.found = choice.glyph != 0;
  return choice;
}

int FontSet::fallback_of(char32_t c) {
  // The -1 stays where no fallback is found, so a failed search is not repeated either.
  auto [it, added] = chosen_.try_emplace(c, -1);
  if (added) it->second = fallback_.find(c);
  return it->second;
}

int FontSet::fallback_slot(char32_t c) {
  const int n = fallback_of(c);
  return n < 0 ? -1 : slot_of(n);
}

uint16_t FontSet::slot_of(int fallback) {
  auto [slot, fresh] =
      slots_.try_emplace(fallback, static_cast<uint16_t>(fonts_.size()));
  if (fresh) {
    fonts_.emplace_back(fallback_.font(fallback), false);
    number_of_slot_.push_back(fallback);
  }
  return slot->second;
}

int FontSet::cluster_font(std::span<const char32_t> drawn) {
  if (drawn.empty()) return 0;
  bool main_has_all = true;
  for (char32_t c : drawn) main_has_all &= main().font().glyph_for(c) != 0;
  if (main_has_all) return 0;
  if (drawn.size() > 1) {
    const int n = fallback_.find_all(drawn);
    if (n >= 0) return slot_of(n);
  }
  // No single font has the whole cluster: its first character decides.
  if (main().font().glyph_for(drawn.front()) != 0) return 0;
  return fallback_slot(drawn.front());
}

bool FontSet::has(char32_t c) {
  return main().font().glyph_for(c) != 0 || fallback_slot(c) >= 0;
}

GlyphChoice FontSet::glyph(char32_t c) {
  if (c > 0xFFFF) return choose(c);
  // U+4E2D is entry 0x2D of page 0x4E.
  std::unique_ptr<KnownPage>& page = known_[c >> 8];
  if (page == nullptr) page = std::make_unique<KnownPage>();
  KnownChoice& known = (*page)[c & 0xFF];
  if (!known.known) {
    known.choice = choose(c);
    known.known = true;
  }
  return known.choice;
}

GlyphChoice FontSet::choose(char32_t c) {
  GlyphChoice choice;
  // The main font's look-up serves as its glyph too: it is the one made
  // for nearly every character.
  const uint16_t main_glyph = main().font().glyph_for(c);
  // Where no fallback has the character either, main_glyph stays 0 and the main font's box is
  // used, with `found` false.
  const int slot = main_glyph == 0 ? fallback_slot(c) : -1;
  if (slot >= 0) {
    choice.font = static_cast<uint16_t>(slot);
    choice.glyph = fonts_[choice.font].glyph(c, &choice.mapped);
  } else {
    choice.glyph = main().use(main_glyph, c, &choice.mapped);
  }
  choice.found = choice.glyph != 0;
  return choice;
}

void FontSet::append_resources(std::string* out,
                               const FontObjects& main_objects,
                               uint32_t first_fallback_object) const {
  out->append("/F1 ");
  append_ref(out, main_objects.type0);
  for (size_t i = 1; i < fonts_.size(); ++i) {
    out->append("/F");
    append_int(out, static_cast<int64_t>(i + 1));
    out->push_back(' ');
    // With 20 as the first object, F2 is at 20 and F3 at 26.
    append_ref(out, first_fallback_object +
                        static_cast<uint32_t>(i - 1) * kObjectsPerFont);
  }
}

void FontSet::write(PdfDocument& doc, const FontObjects& main_objects) {
  // Each font must take exactly kObjectsPerFont numbers here, or the references already made by
  // append_resources() would miss.
  for (size_t i = 1; i < fonts_.size(); ++i) {
    const uint32_t n = doc.next_number();
    fonts_[i].write(doc, FontObjects{n, n + 1, n + 2, n + 3, n + 4, n + 5});
  }
  fonts_.front().write(doc, main_objects);
}

}  // namespace vellix
