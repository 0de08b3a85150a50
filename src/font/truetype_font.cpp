#include "font/truetype_font.h"

#include <cstdlib>
#include <utility>

namespace vellix {

namespace {

constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr size_t kHeadSize = 54;
constexpr size_t kHheaSize = 36;
constexpr size_t kMaxpSize = 6;
constexpr size_t kOs2Size = 10;   // through fsType
constexpr size_t kPostSize = 16;  // through isFixedPitch
constexpr size_t kMaxNameLength = 63;

// OS/2 fsType: the licence's embedding permissions.
constexpr uint16_t kRestrictedLicence = 0x0002;
constexpr uint16_t kLessRestrictive = 0x000C;  // preview & print, editable
constexpr uint16_t kNoSubsetting = 0x0100;
constexpr uint16_t kBitmapOnly = 0x0200;

bool fail(std::string* err, std::string message) {
  *err = std::move(message);
  return false;
}

// A PostScript name as it may stand in a PDF name: printable ASCII without
// the characters that end a name or start an escape.
std::string pdf_safe_name(const std::string& raw) {
  std::string name;
  for (char c : raw) {
    if (c < '!' || c > '~') continue;
    if (std::string_view("()<>[]{}/%#").find(c) != std::string_view::npos) {
      continue;
    }
    if (name.size() < kMaxNameLength) name += c;
  }
  return name.empty() ? "Unnamed" : name;
}

// The PostScript name (name ID 6) of the name table: the Windows record
// first, then the Macintosh one, then the Unicode platform's. Damaged
// records are passed over; the name only labels the font.
std::string postscript_name(ByteSpan name) {
  const uint16_t count = name.u16(2);
  const uint16_t storage = name.u16(4);
  if (!name.has(6, size_t{count} * 12)) return {};
  std::string best;
  int best_rank = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 6 + 12 * i;
    const uint16_t platform = name.u16(at), encoding = name.u16(at + 2);
    if (name.u16(at + 6) != 6) continue;
    const ByteSpan text =
        name.sub(size_t{storage} + name.u16(at + 10), name.u16(at + 8));
    if (text.size() == 0) continue;
    const bool wide = platform == 3 || platform == 0;
    const int rank = platform == 3                      ? 3
                     : (platform == 1 && encoding == 0) ? 2
                     : platform == 0                    ? 1
                                                        : 0;
    if (rank <= best_rank) continue;
    std::string s;
    for (size_t k = 0; k < text.size(); k += wide ? 2 : 1) {
      const uint16_t c = wide ? text.u16(k) : text.u8(k);
      if (c < 0x80) s += static_cast<char>(c);
    }
    best = s;
    best_rank = rank;
  }
  return best;
}

}  // namespace

std::optional<ByteSpan> TrueTypeFont::table(std::string_view tag) const {
  return directory_.find(file_, table_tag(tag));
}

bool TrueTypeFont::read_tables(std::string* err, int face) {
  if (!read_sfnt_directory(file_, &directory_, err, face)) return false;
  cff_outlines_ = !table("glyf") && table("CFF ");
  if (!table("glyf") && table("CFF2")) {
    return fail(err,
                "a variable font with PostScript outlines (CFF2) cannot be "
                "embedded");
  }
  for (const char* tag : {"head", "hhea", "maxp", "hmtx", "cmap"}) {
    if (!table(tag)) {
      return fail(err, std::string("damaged font (no ") + tag + " table)");
    }
  }
  const ByteSpan head = *table("head"), hhea = *table("hhea"),
                 maxp = *table("maxp");
  if (head.size() < kHeadSize || head.u32(12) != kHeadMagic ||
      head.u16(18) < 16 || head.u16(18) > 16384 || head.u16(50) > 1) {
    return fail(err, "damaged font (head table)");
  }
  if (maxp.size() < kMaxpSize || maxp.u16(4) == 0) {
    return fail(err, "damaged font (maxp table)");
  }
  glyph_count_ = maxp.u16(4);
  long_metrics_ = hhea.u16(34);
  if (hhea.size() < kHheaSize || long_metrics_ == 0 ||
      long_metrics_ > glyph_count_) {
    return fail(err, "damaged font (hhea table)");
  }
  hmtx_ = *table("hmtx");
  if (!hmtx_.has(0, size_t{long_metrics_} * 4)) {
    return fail(err, "damaged font (hmtx table)");
  }
  if (cff_outlines_) {
    if (!cff_.read(*table("CFF "), glyph_count_, err)) return false;
  } else {
    for (const char* tag : {"loca", "glyf"}) {
      if (!table(tag)) {
        return fail(err, std::string("damaged font (no ") + tag + " table)");
      }
    }
    if (!glyphs_.read(*table("loca"), *table("glyf"), head.u16(50) == 1,
                      glyph_count_, err))
      return false;
  }
  if (!char_map_.read(*table("cmap"), glyph_count_, err)) return false;

  for (const char* tag : {"EBDT", "CBDT", "sbix"})
    has_bitmaps_ = has_bitmaps_ || table(tag).has_value();

  FontMetrics& m = metrics_;
  m.units_per_em = head.u16(18);
  m.x_min = head.s16(36);
  m.y_min = head.s16(38);
  m.x_max = head.s16(40);
  m.y_max = head.s16(42);
  m.ascent = hhea.s16(4);
  m.descent = hhea.s16(6);
  if (m.descent > 0) m.descent = static_cast<int16_t>(-m.descent);
  m.cap_height = 0;
  if (auto os2 = table("OS/2")) {
    if (os2->size() < kOs2Size) return fail(err, "damaged font (OS/2 table)");
    const uint16_t fs_type = os2->u16(8);
    if ((fs_type & kRestrictedLicence) != 0 &&
        (fs_type & kLessRestrictive) == 0) {
      return fail(err,
                  "the font's licence forbids embedding it (restricted "
                  "licence, OS/2 fsType)");
    }
    if ((fs_type & kBitmapOnly) != 0) {
      return fail(err,
                  "the font's licence forbids embedding its outlines "
                  "(bitmap embedding only, OS/2 fsType)");
    }
    may_subset_ = (fs_type & kNoSubsetting) == 0;
    if (os2->u16(4) != 0) m.weight_class = os2->u16(4);
    if (os2->u16(0) >= 2 && os2->has(88, 2)) m.cap_height = os2->s16(88);
  }
  if (m.cap_height <= 0) {
    // Without a stated cap height, the top of the "H" gives it.
    const ByteSpan h = glyphs_.outline(glyph_for('H'));
    m.cap_height = h.size() != 0 && glyph_for('H') != 0 ? h.s16(8) : m.ascent;
  }
  if (auto post = table("post")) {
    if (post->size() < kPostSize) return fail(err, "damaged font (post table)");
    m.italic_angle = static_cast<int32_t>(post->u32(4)) / 65536.0;
    m.fixed_pitch = post->u32(12) != 0;
  }
  if (auto name = table("name")) {
    m.postscript_name = pdf_safe_name(postscript_name(*name));
  } else {
    m.postscript_name = pdf_safe_name("");
  }
  return true;
}

std::optional<TrueTypeFont> TrueTypeFont::parse(std::string bytes,
                                                std::string* err, int face) {
  TrueTypeFont font;
  font.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  font.file_ = ByteSpan(font.bytes_->data(), font.bytes_->size());
  if (!font.read_tables(err, face)) return std::nullopt;
  return font;
}

uint16_t TrueTypeFont::advance_width(uint16_t glyph) const {
  if (glyph >= glyph_count_) glyph = 0;
  if (glyph >= long_metrics_) glyph = static_cast<uint16_t>(long_metrics_ - 1);
  return hmtx_.u16(size_t{glyph} * 4);
}

bool TrueTypeFont::has_outline(uint16_t glyph) const {
  if (!has_bitmaps_) return true;
  if (cff_outlines_) return !cff_.is_empty(glyph);
  return glyphs_.outline(glyph).size() != 0;
}

bool TrueTypeFont::outline_extent(uint16_t glyph, int16_t* x_min,
                                  int16_t* x_max) const {
  const ByteSpan o = glyphs_.outline(glyph);
  if (o.size() < 10) return false;
  *x_min = o.s16(2);
  *x_max = o.s16(6);
  return true;
}

}  // namespace vellix
