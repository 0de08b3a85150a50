/*
 * Turns the bytes of a font file into a checked TrueTypeFont and answers questions about its
 * glyphs. parse() takes ownership of the bytes, then read_tables() finds the tables, refuses
 * damaged or licence-restricted fonts and fills in the metrics. Outlines come either from glyf and
 * loca or from a CFF table, and one flag set early steers which reader is used. The width and
 * outline queries lean on the limits checked at load, so they hold only for a font that parse()
 * returned.
 */
#include "font/truetype_font.h"

#include <cstdlib>
#include <utility>

#include "font/name_table.h"
#include "font/table_fields.h"

namespace vellix {

namespace {

constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr size_t kMaxNameLength = 63;
constexpr uint16_t kPostScriptNameId = 6;
constexpr uint16_t kPlatformUnicode = 0;
constexpr uint16_t kPlatformMacintosh = 1;
constexpr uint16_t kPlatformWindows = 3;

// OS/2 fsType: the licence's embedding permissions.
constexpr uint16_t kRestrictedLicence = 0x0002;
constexpr uint16_t kLessRestrictive = 0x000C;  // preview & print, editable
constexpr uint16_t kNoSubsetting = 0x0100;
constexpr uint16_t kBitmapOnly = 0x0200;

// Returns false in every case, so that a check can set its message and leave in one statement.
bool fail(std::string* err, std::string message) {
  *err = std::move(message);
  return false;
}

// A PostScript name as it may stand in a PDF name: printable ASCII without
// the characters that end a name or start an escape.
std::string pdf_safe_name(const std::string& raw) {
  // Unfit characters are dropped, not escaped, and what is left is cut at 63: "My Font(1)" becomes
  // "MyFont1". A name with nothing left still gets a label.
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
  std::string best;
  int best_rank = 0;
  for (const NameRecord& r : name_records(name)) {
    if (r.name_id != kPostScriptNameId || r.text.size() == 0) continue;
    const bool wide =
        r.platform == kPlatformWindows || r.platform == kPlatformUnicode;
    const int rank = r.platform == kPlatformWindows                          ? 3
                     : (r.platform == kPlatformMacintosh && r.encoding == 0) ? 2
                     : r.platform == kPlatformUnicode                        ? 1
                                                      : 0;
    // Only a higher rank replaces the name, so among records of equal rank the first wins, and a
    // record of rank 0 is never taken.
    if (rank <= best_rank) continue;
    std::string s;
    for (size_t k = 0; k < r.text.size(); k += wide ? 2 : 1) {
      const uint16_t c = wide ? r.text.u16(k) : r.text.u8(k);
      // Only ASCII is kept; in a wide record each 16-bit unit is judged by itself, so both halves
      // of a surrogate pair are dropped.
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
  // Must come first, since table() searches the directory that this fills.
  if (!read_sfnt_directory(file_, &directory_, err, face)) return false;
  // glyf wins when a file has both. A file with neither takes the glyf path and is refused below
  // for the table it lacks.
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
  if (head.size() < field::kHeadSize ||
      head.u32(field::kHeadMagicNumber) != kHeadMagic ||
      head.u16(field::kHeadUnitsPerEm) < 16 ||
      head.u16(field::kHeadUnitsPerEm) > 16384 ||
      head.u16(field::kHeadIndexToLocFormat) > 1) {
    return fail(err, "damaged font (head table)");
  }
  // At least one glyph is required: subset() always keeps glyph 0, and advance_width() falls back
  // to it.
  if (maxp.size() < field::kMaxpSize || maxp.u16(field::kMaxpNumGlyphs) == 0) {
    return fail(err, "damaged font (maxp table)");
  }
  glyph_count_ = maxp.u16(field::kMaxpNumGlyphs);
  long_metrics_ = hhea.u16(field::kHheaNumberOfHMetrics);
  // advance_width() takes long_metrics_ - 1 as its last index, which a count of 0 would wrap round
  // to 65535.
  if (hhea.size() < field::kHheaSize || long_metrics_ == 0 ||
      long_metrics_ > glyph_count_) {
    return fail(err, "damaged font (hhea table)");
  }
  hmtx_ = *table("hmtx");
  // Four bytes for each long metric, an advance and a bearing, so every advance that
  // advance_width() can ask for lies inside the table.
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
    if (!glyphs_.read(*table("loca"), *table("glyf"),
                      head.u16(field::kHeadIndexToLocFormat) == 1, glyph_count_,
                      err))
      return false;
  }
  if (!char_map_.read(*table("cmap"), glyph_count_, err)) return false;

  FontMetrics& m = metrics_;
  m.units_per_em = head.u16(field::kHeadUnitsPerEm);
  m.x_min = head.s16(field::kHeadXMin);
  m.y_min = head.s16(field::kHeadXMin + 2);
  m.x_max = head.s16(field::kHeadXMin + 4);
  m.y_max = head.s16(field::kHeadXMin + 6);
  m.ascent = hhea.s16(field::kHheaAscender);
  m.descent = hhea.s16(field::kHheaDescender);
  // The descent is kept as zero or below, so a font that states 200 is read as -200.
  if (m.descent > 0) m.descent = static_cast<int16_t>(-m.descent);
  m.cap_height = 0;
  if (auto os2 = table("OS/2")) {
    if (os2->size() < field::kOs2Size)
      return fail(err, "damaged font (OS/2 table)");
    const uint16_t fs_type = os2->u16(field::kOs2FsType);
    // The restricted bit counts only when no milder permission stands beside it: 0x0002 is
    // refused, 0x0006 passes.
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
    // When this is false, subset() keeps every glyph, whatever was asked for.
    may_subset_ = (fs_type & kNoSubsetting) == 0;
    if (os2->u16(field::kOs2WeightClass) != 0) {
      m.weight_class = os2->u16(field::kOs2WeightClass);
    }
    // The size check above reaches only through fsType, so the cap height needs its own.
    if (os2->u16(field::kOs2Version) >= 2 &&
        os2->has(field::kOs2CapHeight, 2)) {
      m.cap_height = os2->s16(field::kOs2CapHeight);
    }
  }
  if (m.cap_height <= 0) {
    // Without a stated cap height, the top of the "H" gives it.
    const ByteSpan h = glyphs_.outline(glyph_for('H'));
    // Offset 8 of the outline header is its yMax. With CFF outlines glyphs_ was never read and
    // gives an empty outline, so the ascent stands in, as it does when the font has no "H".
    m.cap_height = h.size() != 0 && glyph_for('H') != 0 ? h.s16(8) : m.ascent;
  }
  if (auto post = table("post")) {
    if (post->size() < field::kPostSize)
      return fail(err, "damaged font (post table)");
    // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -786432, and divided by 65536
    // gives -12 degrees.
    m.italic_angle =
        static_cast<int32_t>(post->u32(field::kPostItalicAngle)) / 65536.0;
    m.fixed_pitch = post->u32(field::kPostIsFixedPitch) != 0;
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
  // The spans in file_, hmtx_ and the outline tables point into this string. Held through a shared
  // pointer, it stays at one address when the font is moved or copied, and lives as long as the
  // last copy.
  font.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  font.file_ = ByteSpan(font.bytes_->data(), font.bytes_->size());
  font.face_ = face;
  if (!font.read_tables(err, face)) return std::nullopt;
  return font;
}

uint16_t TrueTypeFont::advance_width(uint16_t glyph) const {
  if (glyph >= glyph_count_) glyph = 0;
  // Glyphs past the long metrics share the last advance: with 1 long metric, as a fixed-pitch font
  // may have, each glyph gets the advance of glyph 0.
  if (glyph >= long_metrics_) glyph = static_cast<uint16_t>(long_metrics_ - 1);
  return hmtx_.u16(size_t{glyph} * 4);
}

bool TrueTypeFont::has_outline(uint16_t glyph) const {
  if (glyph >= glyph_count_) return false;
  return cff_outlines_ ? cff_.draws(glyph) : glyphs_.draws(glyph);
}

// False for an empty glyph, one out of range, or any glyph of a font with CFF outlines, whose
// glyphs_ holds nothing; the outputs are then left untouched.
bool TrueTypeFont::outline_extent(uint16_t glyph, int16_t* x_min,
                                  int16_t* x_max) const {
  const ByteSpan o = glyphs_.outline(glyph);
  if (o.size() < 10) return false;
  *x_min = o.s16(2);
  *x_max = o.s16(6);
  return true;
}

bool TrueTypeFont::outline_height(uint16_t glyph, int16_t* y_min,
                                  int16_t* y_max) const {
  const ByteSpan o = glyphs_.outline(glyph);
  if (o.size() < 10) return false;
  *y_min = o.s16(4);
  *y_max = o.s16(8);
  return true;
}

}  // namespace vellix
