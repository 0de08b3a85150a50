// The reading order and the shapes from Uniscribe (usp10), which both
// MinGW-w64 and Wine provide; DirectWrite's text analysis needs COM
// interfaces that MinGW-w64's headers give only in part. The font is the
// one the PDF embeds: its bytes are handed to GDI as a private font of the
// process and selected into a memory DC at one pixel a font unit, so that
// Uniscribe's advances and offsets are the font's own units.
#include <usp10.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/system_defaults.h"

namespace vellix {

namespace {

uint32_t read_u32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

uint16_t read_u16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) << 8 |
                               static_cast<unsigned char>(b[at + 1]));
}

// Where table `tag` of face `face` starts in `bytes`, and its length; 0
// when there is none. A collection's header lists its faces.
std::pair<size_t, size_t> find_table(const std::string& bytes, int face,
                                     uint32_t tag) {
  size_t start = 0;
  if (read_u32(bytes, 0) == 0x74746366) {  // 'ttcf'
    if (face < 0 || static_cast<uint32_t>(face) >= read_u32(bytes, 8))
      return {0, 0};
    start = read_u32(bytes, 12 + 4 * static_cast<size_t>(face));
  }
  const uint16_t tables = read_u16(bytes, start + 4);
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = start + 12 + 16 * i;
    if (read_u32(bytes, record) != tag) continue;
    const size_t at = read_u32(bytes, record + 8);
    const size_t length = read_u32(bytes, record + 12);
    if (at > bytes.size() || length > bytes.size() - at) return {0, 0};
    return {at, length};
  }
  return {0, 0};
}

// The face's family name as GDI matches it (name 1 of the Windows
// platform, US English first), empty when it has none that fits a
// LOGFONT.
std::wstring family_name(const std::string& bytes, int face) {
  const auto [at, length] = find_table(bytes, face, 0x6E616D65);  // 'name'
  if (length < 6) return {};
  const uint16_t count = read_u16(bytes, at + 2);
  const size_t strings = at + read_u16(bytes, at + 4);
  std::wstring best;
  for (size_t i = 0; i < count && at + 6 + 12 * (i + 1) <= at + length; ++i) {
    const size_t r = at + 6 + 12 * i;
    if (read_u16(bytes, r) != 3 || read_u16(bytes, r + 6) != 1) continue;
    const uint16_t encoding = read_u16(bytes, r + 2);
    if (encoding != 0 && encoding != 1) continue;
    const size_t size = read_u16(bytes, r + 8);
    const size_t from = strings + read_u16(bytes, r + 10);
    if (from + size > bytes.size() || size / 2 >= LF_FACESIZE) continue;
    std::wstring name;
    for (size_t k = 0; k + 1 < size; k += 2)
      name += static_cast<wchar_t>(read_u16(bytes, from + k));
    if (best.empty() || read_u16(bytes, r + 4) == 0x409) best = name;
  }
  return best;
}

// `text` in UTF-16, and for each code unit the index of its character.
void to_utf16(std::span<const char32_t> text, std::wstring* wide,
              std::vector<uint32_t>* index) {
  wide->clear();
  index->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    if (c >= 0x10000) {
      wide->push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide->push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      index->push_back(static_cast<uint32_t>(i));
    } else {
      wide->push_back(static_cast<wchar_t>(c));
    }
    index->push_back(static_cast<uint32_t>(i));
  }
}

// A font handed to GDI, as selected for shaping.
struct LoadedFont {
  HANDLE resource = nullptr;
  HFONT font = nullptr;
  SCRIPT_CACHE cache = nullptr;
  WORD default_glyph = 0;
  int em = 0;  ///< font units an em, which are its pixels
};

class UniscribeShaping final : public TextShaping {
 public:
  UniscribeShaping() : dc_(CreateCompatibleDC(nullptr)) {}
  UniscribeShaping(const UniscribeShaping&) = delete;
  UniscribeShaping& operator=(const UniscribeShaping&) = delete;
  ~UniscribeShaping() override {
    if (dc_ != nullptr) DeleteDC(dc_);
    for (auto& [key, f] : fonts_) {
      if (f.cache != nullptr) ScriptFreeCache(&f.cache);
      if (f.font != nullptr) DeleteObject(f.font);
      if (f.resource != nullptr) RemoveFontMemResourceEx(f.resource);
    }
  }

  bool bidi_levels(std::span<const char32_t> text,
                   std::vector<uint8_t>* levels) override {
    levels->assign(text.size(), 0);
    if (text.empty()) return true;
    // The paragraph left to right, its level 0.
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    if (!itemize(text, &control, &state)) return false;
    for (size_t k = 0; k < items_.size(); ++k) {
      const size_t end = k + 1 < items_.size()
                             ? static_cast<size_t>(items_[k + 1].iCharPos)
                             : wide_.size();
      for (size_t j = static_cast<size_t>(items_[k].iCharPos); j < end; ++j)
        (*levels)[index_[j]] = static_cast<uint8_t>(items_[k].a.s.uBidiLevel);
    }
    return true;
  }

  bool shape(const std::string& font_file, int face,
             std::span<const char32_t> text, bool rtl,
             std::vector<ShapedGlyph>* glyphs) override {
    glyphs->clear();
    LoadedFont* font = font_for(font_file, face);
    if (font == nullptr) return false;
    // Runs of one script only: the run's direction is the row's, already
    // resolved.
    if (!itemize(text, nullptr, nullptr)) return false;
    std::wstring wide = wide_;
    std::vector<uint32_t> index = index_;
    if (compose(font, &wide, &index)) {
      // The composed text's items.
      wide_ = wide;
      if (!itemize_wide(nullptr, nullptr)) return false;
    }
    const std::vector<SCRIPT_ITEM> items = items_;
    for (size_t n = 0; n < items.size(); ++n) {
      const size_t k = rtl ? items.size() - 1 - n : n;
      const auto begin = static_cast<size_t>(items[k].iCharPos);
      const size_t end = k + 1 < items.size()
                             ? static_cast<size_t>(items[k + 1].iCharPos)
                             : wide.size();
      SCRIPT_ANALYSIS analysis = items[k].a;
      analysis.fRTL = rtl ? 1 : 0;
      analysis.fLayoutRTL = analysis.fRTL;
      analysis.s.uBidiLevel = rtl ? 1 : 0;
      if (!shape_item(font, wide, index, begin, end, &analysis, glyphs))
        return false;
    }
    return true;
  }

 private:
  // Splits `text` into Uniscribe's items, by direction as well where
  // `control` and `state` are given.
  bool itemize(std::span<const char32_t> text, SCRIPT_CONTROL* control,
               SCRIPT_STATE* state) {
    to_utf16(text, &wide_, &index_);
    return itemize_wide(control, state);
  }

  bool itemize_wide(SCRIPT_CONTROL* control, SCRIPT_STATE* state) {
    items_.resize(wide_.size() + 2);
    for (;;) {
      int count = 0;
      const HRESULT r =
          ScriptItemize(wide_.data(), static_cast<int>(wide_.size()),
                        static_cast<int>(items_.size()) - 1, control, state,
                        items_.data(), &count);
      if (r == E_OUTOFMEMORY && items_.size() < 8 * wide_.size() + 16) {
        items_.resize(items_.size() * 2);
        continue;
      }
      if (FAILED(r) || count < 0) return false;
      items_.resize(static_cast<size_t>(count));
      return true;
    }
  }

  LoadedFont* font_for(const std::string& bytes, int face) {
    const auto key = std::make_pair(&bytes, face);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, load(bytes, face)).first;
    LoadedFont& f = it->second;
    if (f.font == nullptr) return nullptr;
    SelectObject(dc_, f.font);
    return &f;
  }

  // The face's bytes as a private font, at one pixel a font unit. GDI
  // finds it by its family name, which an installed font may share: the
  // font it selects must be the very bytes given, or none is used.
  LoadedFont load(const std::string& bytes, int face) {
    LoadedFont f;
    const std::wstring family = family_name(bytes, face);
    const auto [head, head_size] = find_table(bytes, face, 0x68656164);
    const uint16_t em = head_size >= 20 ? read_u16(bytes, head + 18) : 0;
    if (dc_ == nullptr || family.empty() || em < 16 || bytes.size() > MAXDWORD)
      return f;
    DWORD installed = 0;
    f.resource = AddFontMemResourceEx(const_cast<char*>(bytes.data()),
                                      static_cast<DWORD>(bytes.size()), nullptr,
                                      &installed);
    if (f.resource == nullptr) return f;
    LOGFONTW logfont{};
    logfont.lfHeight = -static_cast<LONG>(em);
    logfont.lfWeight = FW_DONTCARE;
    logfont.lfCharSet = DEFAULT_CHARSET;
    logfont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    family.copy(logfont.lfFaceName, LF_FACESIZE - 1);
    f.font = CreateFontIndirectW(&logfont);
    if (f.font == nullptr) return f;
    SelectObject(dc_, f.font);
    DWORD size = GetFontData(dc_, 0x66637474, 0, nullptr, 0);  // 'ttcf'
    if (size == GDI_ERROR) size = GetFontData(dc_, 0, 0, nullptr, 0);
    SCRIPT_FONTPROPERTIES properties{};
    properties.cBytes = sizeof properties;
    if (size != bytes.size() ||
        FAILED(ScriptGetFontProperties(dc_, &f.cache, &properties))) {
      DeleteObject(f.font);
      f.font = nullptr;
      return f;
    }
    f.default_glyph = properties.wgDefault;
    f.em = em;
    return f;
  }

  // Shapes and places code units [begin, end) of `wide` as one item,
  // appending its glyphs in the order drawn from the left.
  bool shape_item(LoadedFont* font, const std::wstring& wide,
                  const std::vector<uint32_t>& index, size_t begin, size_t end,
                  SCRIPT_ANALYSIS* analysis, std::vector<ShapedGlyph>* out) {
    const int length = static_cast<int>(end - begin);
    if (length <= 0) return true;
    clusters_.resize(static_cast<size_t>(length));
    int count = 0;
    size_t room = static_cast<size_t>(length) * 3 / 2 + 16;
    for (;;) {
      glyph_ids_.resize(room);
      attributes_.resize(room);
      const HRESULT r =
          ScriptShape(dc_, &font->cache, wide.data() + begin, length,
                      static_cast<int>(room), analysis, glyph_ids_.data(),
                      clusters_.data(), attributes_.data(), &count);
      if (r == E_OUTOFMEMORY && room < 64 * static_cast<size_t>(length)) {
        room *= 2;
        continue;
      }
      if (r == USP_E_SCRIPT_NOT_IN_FONT && analysis->eScript != 0) {
        analysis->eScript =
            0;  // SCRIPT_UNDEFINED: the font's glyphs as they are
        continue;
      }
      if (FAILED(r) || count <= 0) return false;
      break;
    }
    const auto n = static_cast<size_t>(count);
    advances_.resize(n);
    offsets_.resize(n);
    ABC abc{};
    if (FAILED(ScriptPlace(dc_, &font->cache, glyph_ids_.data(), count,
                           attributes_.data(), analysis, advances_.data(),
                           offsets_.data(), &abc)))
      return false;
    if (lost_glyphs(font, wide, begin, length, n)) return false;
    first_char_.assign(n, index[begin]);
    first_unit_.assign(n, 0);
    assign_clusters(index, begin, static_cast<size_t>(length), n,
                    analysis->fRTL != 0);
    if (analysis->fRTL == 0) place_marks(*font, wide, begin, n);
    for (size_t g = 0; g < n; ++g) {
      ShapedGlyph s;
      s.glyph = glyph_ids_[g];
      s.cluster = first_char_[g];
      s.advance = advances_[g];
      s.x_offset = offsets_[g].du;
      s.y_offset = offsets_[g].dv;
      out->push_back(s);
    }
    return true;
  }

  // Uniscribe draws a letter and its marks, and the jamo of a Hangul
  // syllable, as they come, where HarfBuzz first composes them to the
  // font's glyph of the whole (Å, ơ, 다): so is done here, with the
  // system's canonical composition, where the font has every character
  // composed. Each composed character stands for the first of those it
  // replaces that is the same, else for the letter. True when anything
  // was composed.
  bool compose(LoadedFont* font, std::wstring* wide,
               std::vector<uint32_t>* index) {
    bool changed = false;
    std::wstring out;
    std::vector<uint32_t> out_index;
    for (size_t i = 0; i < wide->size();) {
      size_t end = i + 1;
      while (end < wide->size() && composes((*wide)[i], (*wide)[end])) ++end;
      // As many of the marks as the font has a composed glyph for.
      size_t take = end;
      while (take > i + 1 && !composed(font, wide->substr(i, take - i))) --take;
      if (take > i + 1) {
        std::vector<bool> used(take - i, false);
        for (size_t k = 0; k < composed_.size(); ++k) {
          size_t from = 0;
          for (size_t m = 1; m < take - i && k > 0; ++m) {
            if (!used[m] && (*wide)[i + m] == composed_[k]) {
              from = m;
              used[m] = true;
              break;
            }
          }
          out += composed_[k];
          out_index.push_back((*index)[i + from]);
        }
        changed = true;
      } else {
        take = i;
      }
      out.append(*wide, take, end - take);
      out_index.insert(out_index.end(),
                       index->begin() + static_cast<ptrdiff_t>(take),
                       index->begin() + static_cast<ptrdiff_t>(end));
      i = end;
    }
    if (changed) {
      *wide = std::move(out);
      *index = std::move(out_index);
    }
    return changed;
  }

  // True when `next` may compose with the letter `base` before it: a
  // combining diacritic of the Latin, Greek and Cyrillic letters, or the
  // vowel or final jamo of a Hangul syllable.
  static bool composes(wchar_t base, wchar_t next) {
    if (next >= 0x0300 && next < 0x0370) return true;
    if (next >= 0x1DC0 && next < 0x1E00) return true;
    if (next >= 0x20D0 && next < 0x2100) return true;
    return next >= 0x1160 && next < 0x1200 &&
           ((base >= 0x1100 && base < 0x1160) ||
            (base >= 0xAC00 && base < 0xD7A4));
  }

  // Sets composed_ to `chars` composed; true when that is shorter and the
  // font has a glyph for each of its characters.
  bool composed(LoadedFont* font, const std::wstring& chars) {
    composed_.resize(chars.size() + 8);
    const int n = NormalizeString(
        NormalizationC, chars.data(), static_cast<int>(chars.size()),
        composed_.data(), static_cast<int>(composed_.size()));
    if (n <= 0 || static_cast<size_t>(n) >= chars.size()) return false;
    composed_.resize(static_cast<size_t>(n));
    mapped_.resize(composed_.size());
    return ScriptGetCMap(dc_, &font->cache, composed_.data(), n, 0,
                         mapped_.data()) == S_OK;
  }

  // The ink box of glyph `glyph`, in font units, y up; false when it has
  // none.
  bool ink(WORD glyph, GLYPHMETRICS* metrics) {
    static constexpr MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    return GetGlyphOutlineW(dc_, glyph, GGO_METRICS | GGO_GLYPH_INDEX, metrics,
                            0, nullptr, &kIdentity) != GDI_ERROR &&
           metrics->gmBlackBoxX > 1;
  }

  // Wine's Uniscribe leaves a Latin, Greek or Cyrillic mark that the
  // font's anchors do not place at the pen after its letter. A mark drawn, as a
  // monospaced font draws it, with an advance of its own stands in its
  // own cell there, beside its letter: it goes back to its letter's
  // origin, where its outline was drawn to stand, and as HarfBuzz places
  // a mark without anchors, a mark above is raised clear of a taller
  // letter's top and a mark below lowered clear of a deeper letter's
  // bottom, by a sixteenth of the em. Marks attached to their letter
  // (horn, hook, cedilla, ogonek, overlays) stay where they were drawn.
  // Which marks clash with each other is the row's to sort out.
  void place_marks(const LoadedFont& font, const std::wstring& wide,
                   size_t begin, size_t n) {
    size_t base = n;
    int base_pen = 0, pen = 0;
    GLYPHMETRICS base_ink{};
    bool base_has_ink = false;
    for (size_t g = 0; g < n; ++g) {
      const int advance = advances_[g];
      const size_t unit = begin + first_unit_[g];
      const wchar_t c = unit < wide.size() ? wide[unit] : L'\0';
      WORD type = 0;
      const bool mark = GetStringTypeW(CT_CTYPE3, &c, 1, &type) != 0 &&
                        (type & C3_NONSPACING) != 0;
      if (!mark) {
        base = g;
        base_pen = pen;
        base_has_ink = ink(glyph_ids_[g], &base_ink);
        pen += advance;
        continue;
      }
      GLYPHMETRICS mark_ink{};
      if (base == n || !composes(L'a', c) || offsets_[g].du != 0 ||
          offsets_[g].dv != 0 || !base_has_ink ||
          !ink(glyph_ids_[g], &mark_ink) || mark_ink.gmCellIncX <= 0) {
        pen += advance;
        continue;
      }
      // The pen here is where the glyph now starts, earlier marks' advances
      // taken away.
      advances_[g] = 0;
      offsets_[g].du = base_pen - pen;
      if (attached(c)) continue;
      const int gap = font.em / 16;
      const int mark_top = mark_ink.gmptGlyphOrigin.y;
      const int mark_bottom = mark_top - static_cast<int>(mark_ink.gmBlackBoxY);
      const int base_top = base_ink.gmptGlyphOrigin.y;
      const int base_bottom = base_top - static_cast<int>(base_ink.gmBlackBoxY);
      if (mark_bottom > 0) {
        offsets_[g].dv = std::max(0, base_top + gap - mark_bottom);
      } else if (mark_top < 0) {
        offsets_[g].dv = std::min(0, base_bottom - gap - mark_top);
      }
    }
  }

  // The marks whose class joins them to a side of their letter.
  static bool attached(wchar_t c) {
    return c == 0x031B || c == 0x0321 || c == 0x0322 || c == 0x0327 ||
           c == 0x0328 || (c >= 0x0334 && c <= 0x0338);
  }

  // True when the engine drew the font's missing glyph where the font's
  // own map has a glyph for every character: a fault of the engine, and
  // the characters drawn one by one lose nothing.
  bool lost_glyphs(LoadedFont* font, const std::wstring& wide, size_t begin,
                   int length, size_t n) {
    bool missing = false;
    for (size_t g = 0; g < n; ++g)
      missing |= glyph_ids_[g] == font->default_glyph;
    if (!missing) return false;
    mapped_.resize(static_cast<size_t>(length));
    const HRESULT r = ScriptGetCMap(dc_, &font->cache, wide.data() + begin,
                                    length, 0, mapped_.data());
    return r == S_OK;
  }

  // Sets first_char_ to the character each glyph draws first, and
  // first_unit_ to its code unit. Uniscribe
  // gives the first glyph of each cluster; within a cluster of as many
  // glyphs as characters (a letter and its marks), each glyph is taken as
  // its own character's, as HarfBuzz gives them.
  void assign_clusters(const std::vector<uint32_t>& index, size_t begin,
                       size_t length, size_t n, bool rtl) {
    for (size_t c = 0; c < length;) {
      size_t next = c + 1;
      while (next < length && clusters_[next] == clusters_[c]) ++next;
      const auto first = static_cast<size_t>(clusters_[c]);
      // The cluster's glyphs: up to the next cluster's first, which lies
      // to the right in a left-to-right run and to the left in a
      // right-to-left one.
      size_t low = first, high = first + 1;
      if (rtl) {
        const size_t stop =
            next < length ? static_cast<size_t>(clusters_[next]) + 1 : 0;
        low = stop;
      } else {
        high = next < length ? static_cast<size_t>(clusters_[next]) : n;
      }
      if (low > high || high > n) {
        c = next;
        continue;
      }
      for (size_t g = low; g < high; ++g) {
        const size_t along = rtl ? high - 1 - g : g - low;
        first_unit_[g] = high - low == next - c ? c + along : c;
        first_char_[g] = index[begin + first_unit_[g]];
      }
      c = next;
    }
  }

  HDC dc_;
  std::map<std::pair<const std::string*, int>, LoadedFont> fonts_;
  std::wstring wide_;
  std::vector<uint32_t> index_;  // of wide_'s code units: their characters
  std::vector<SCRIPT_ITEM> items_;
  std::vector<WORD> glyph_ids_;
  std::vector<WORD> clusters_;
  std::vector<SCRIPT_VISATTR> attributes_;
  std::vector<int> advances_;
  std::vector<GOFFSET> offsets_;
  std::vector<WORD> mapped_;
  std::wstring composed_;
  std::vector<uint32_t> first_char_;
  std::vector<size_t> first_unit_;  // of each glyph, in its item
};

}  // namespace

std::unique_ptr<TextShaping> ProcessDefaults::text_shaping() const {
  return std::make_unique<UniscribeShaping>();
}

}  // namespace vellix
