// The reading order from FriBidi and the shapes from HarfBuzz, both
// opened when first asked (posix_shaping_libraries.cpp).
#include <fribidi.h>
#include <hb.h>

#include <map>
#include <utility>

#include "host/host.h"

namespace vellix {

namespace {

// A run of one script: HarfBuzz shapes one script at a time. Characters
// of every script (blanks, digits, punctuation) and marks join the run
// they stand in.
bool shared_script(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
         script == HB_SCRIPT_UNKNOWN;
}

class HarfBuzzShaping final : public TextShaping {
 public:
  HarfBuzzShaping() = default;
  HarfBuzzShaping(const HarfBuzzShaping&) = delete;
  HarfBuzzShaping& operator=(const HarfBuzzShaping&) = delete;
  ~HarfBuzzShaping() override {
    for (auto& [key, font] : fonts_) hb_font_destroy(font);
    if (buffer_ != nullptr) hb_buffer_destroy(buffer_);
  }

  bool bidi_levels(std::span<const char32_t> text,
                   std::vector<uint8_t>* levels) override {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    types_.resize(text.size());
    brackets_.resize(text.size());
    levels_.resize(text.size());
    fribidi_get_bidi_types(chars, n, types_.data());
    fribidi_get_bracket_types(chars, n, types_.data(), brackets_.data());
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    if (text.empty()) {
      levels->clear();
      return true;
    }
    if (fribidi_get_par_embedding_levels_ex(types_.data(), brackets_.data(), n,
                                            &direction, levels_.data()) == 0)
      return false;
    levels->assign(levels_.begin(), levels_.end());
    return true;
  }

  bool shape(const std::string& font_file, int face,
             std::span<const char32_t> text, bool rtl,
             std::vector<ShapedGlyph>* glyphs) override {
    glyphs->clear();
    hb_font_t* font = font_for(font_file, face);
    if (font == nullptr) return false;
    if (buffer_ == nullptr) buffer_ = hb_buffer_create();
    if (hb_buffer_allocation_successful(buffer_) == 0) return false;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    // The runs of one script, in logical order.
    std::vector<std::pair<size_t, hb_script_t>> runs;
    for (size_t i = 0; i < text.size(); ++i) {
      const hb_script_t script = hb_unicode_script(unicode, text[i]);
      if (runs.empty()) {
        runs.emplace_back(i, script);
      } else if (!shared_script(script) && script != runs.back().second) {
        if (shared_script(runs.back().second)) {
          runs.back().second = script;
        } else {
          runs.emplace_back(i, script);
        }
      }
    }
    // Right to left, the last run is drawn first.
    for (size_t k = 0; k < runs.size(); ++k) {
      const size_t r = rtl ? runs.size() - 1 - k : k;
      const size_t end = r + 1 < runs.size() ? runs[r + 1].first : text.size();
      shape_run(font, text, runs[r].first, end, runs[r].second, rtl, glyphs);
    }
    return true;
  }

 private:
  hb_font_t* font_for(const std::string& file, int face) {
    const auto key = std::make_pair(&file, face);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // The font's bytes outlive the engine (the font set owns both).
    hb_blob_t* blob =
        hb_blob_create(file.data(), static_cast<unsigned int>(file.size()),
                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned int>(face));
    hb_blob_destroy(blob);
    hb_font_t* font = hb_face != nullptr ? hb_font_create(hb_face) : nullptr;
    if (hb_face != nullptr) hb_face_destroy(hb_face);
    fonts_.emplace(key, font);
    return font;
  }

  void shape_run(hb_font_t* font, std::span<const char32_t> text, size_t begin,
                 size_t end, hb_script_t script, bool rtl,
                 std::vector<ShapedGlyph>* glyphs) {
    hb_buffer_clear_contents(buffer_);
    // The whole text goes in as context, so that a letter at a run's edge
    // joins as it does in the text.
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(text.data()),
                        static_cast<int>(text.size()),
                        static_cast<unsigned int>(begin),
                        static_cast<int>(end - begin));
    hb_buffer_set_direction(buffer_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, script);
    // Each mark keeps its own character as its cluster, so that the text
    // given back for its glyph is the mark's.
    hb_buffer_set_cluster_level(buffer_,
                                HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(font, buffer_, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    unsigned int positions_count = 0;
    const hb_glyph_position_t* positions =
        hb_buffer_get_glyph_positions(buffer_, &positions_count);
    if (positions_count < count) count = positions_count;
    for (unsigned int i = 0; i < count; ++i) {
      ShapedGlyph g;
      g.glyph = static_cast<uint16_t>(infos[i].codepoint);
      g.cluster = infos[i].cluster;
      g.advance = positions[i].x_advance;
      g.x_offset = positions[i].x_offset;
      g.y_offset = positions[i].y_offset;
      glyphs->push_back(g);
    }
  }

  std::map<std::pair<const std::string*, int>, hb_font_t*> fonts_;
  hb_buffer_t* buffer_ = nullptr;
  std::vector<FriBidiCharType> types_;
  std::vector<FriBidiBracketType> brackets_;
  std::vector<FriBidiLevel> levels_;
};

}  // namespace

std::unique_ptr<TextShaping> ProcessDefaults::text_shaping() const {
  return std::make_unique<HarfBuzzShaping>();
}

}  // namespace vellix
