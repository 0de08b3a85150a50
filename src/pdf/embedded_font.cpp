#include "pdf/embedded_font.h"

#include <string>
#include <string_view>

#include "pdf/deflate.h"
#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

// The cell of most monospaced fonts, in thousandths of the type size.
constexpr int kUsualCellWidth = 600;

// Font units scaled to the thousandths of the type size a PDF font
// descriptor speaks in.
int64_t scaled(int64_t units, uint16_t units_per_em) {
  return static_cast<int64_t>(
      round_to_whole(static_cast<double>(units) * 1000.0 / units_per_em));
}

// Six capital letters made from a list of glyph ids, so that the same
// list always has the same name: the glyphs of a subset, in order, or those
// of an encoding, in the order of their codes.
template <typename At>
std::string glyphs_tag(size_t count, At at) {
  uint32_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t g = at(i);
    const char id[2] = {static_cast<char>(g >> 8), static_cast<char>(g & 0xFF)};
    crc = crc32_of(std::string_view(id, sizeof id), crc);
  }
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag.push_back(static_cast<char>('A' + crc % 26));
    crc /= 26;
  }
  return tag;
}

}  // namespace

EmbeddedFont::EmbeddedFont(TrueTypeFont font, bool grid)
    : font_(std::move(font)),
      grid_(grid),
      used_(font_.glyph_count(), false),
      widths_(font_.glyph_count(), kNoWidth),
      unicode_(font_.glyph_count(), 0),
      codes_(font_.glyph_count()) {
  // A glyph that also draws another character (a no-break space drawn as a
  // space) stands for the ASCII one, which is by far the more common.
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const uint16_t g = font_.glyph_for(c);
    if (g != 0 && unicode_[g] == 0) unicode_[g] = c;
  }
  // The cell is as wide as a digit, which every monospaced font has; a
  // font that gives none gets the cell of most monospaced fonts.
  const uint16_t units = font_.metrics().units_per_em;
  const uint16_t advance = font_.advance_width(font_.glyph_for('0'));
  const auto width = static_cast<int>(scaled(advance, units));
  cell_width_ = width > 0 ? width : kUsualCellWidth;
  used_[0] = true;
}

int EmbeddedFont::advance(uint16_t glyph) const {
  if (grid_) return cell_width_;
  return static_cast<int>(
      scaled(font_.advance_width(glyph), font_.metrics().units_per_em));
}

int EmbeddedFont::middle(uint16_t glyph) const {
  int16_t x_min = 0, x_max = 0;
  if (!font_.outline_extent(glyph, &x_min, &x_max)) return advance(glyph) / 2;
  return static_cast<int>(
      scaled((int64_t{x_min} + x_max) / 2, font_.metrics().units_per_em));
}

int EmbeddedFont::pdf_width(uint16_t glyph) const {
  if (widths_[glyph] != kNoWidth) return widths_[glyph];
  return advance(glyph);
}

int EmbeddedFont::set_width(uint16_t glyph, int cells_width) {
  if (widths_[glyph] == kNoWidth && !(grid_ && cells_width == cell_width_))
    widths_[glyph] = cells_width;
  return pdf_width(glyph);
}

void EmbeddedFont::append_widths(std::string* text) const {
  // Runs of consecutive glyphs, each with the widths of its glyphs; in the
  // main font only those that are not one cell wide.
  auto listed = [&](size_t g) {
    return used_[g] && (!grid_ || (widths_[g] != kNoWidth && g != 0));
  };
  text->append("/W[");
  for (size_t g = 0; g < used_.size();) {
    if (!listed(g)) {
      ++g;
      continue;
    }
    append_int(text, static_cast<int64_t>(g));
    text->push_back('[');
    for (bool first = true; g < used_.size() && listed(g); ++g, first = false) {
      if (!first) text->push_back(' ');
      append_int(text, pdf_width(static_cast<uint16_t>(g)));
    }
    text->append("]");
  }
  text->append("]");
}

void EmbeddedFont::write(PdfDocument& doc, const FontObjects& objects) {
  const FontMetrics& m = font_.metrics();
  const uint16_t em = m.units_per_em;
  std::vector<uint16_t> kept;
  for (size_t g = 0; g < used_.size(); ++g) {
    if (used_[g]) kept.push_back(static_cast<uint16_t>(g));
  }
  // Each missing character's box has a glyph of its own in the main font,
  // which every box comes from (a box of the others keeps glyph 0): a
  // reader that takes the text by glyph (mutool) then reads each as its
  // own character, and not all as the last one's. Such a glyph takes the
  // cell's width, as the box does.
  std::vector<uint16_t> box_ids;
  const std::string file =
      font_.subset(used_, grid_ ? codes_.box_readings() : 0, &box_ids);
  std::string name;
  append_name(&name,
              glyphs_tag(kept.size(), [&](size_t i) { return kept[i]; }) + "+" +
                  m.postscript_name);

  std::string text = "<</Type/Font/Subtype/Type0/BaseFont";
  text.append(name).append("/Encoding ");
  append_ref(&text, objects.encoding);
  text.append("/DescendantFonts[");
  append_ref(&text, objects.cid_font);
  text.append("]/ToUnicode ");
  append_ref(&text, objects.to_unicode);
  text.append(">>\n");
  doc.object(objects.type0, text);

  const bool cff = font_.has_cff_outlines();
  text = cff ? "<</Type/Font/Subtype/CIDFontType0/BaseFont"
             : "<</Type/Font/Subtype/CIDFontType2/BaseFont";
  text.append(name).append("/CIDSystemInfo").append(kIdentitySystemInfo);
  text.append("/FontDescriptor ");
  append_ref(&text, objects.descriptor);
  if (grid_) {
    text.append("/DW ");
    append_int(&text, cell_width_);
    for (size_t g = 1; g < widths_.size(); ++g) {
      if (used_[g] && widths_[g] != kNoWidth) {
        append_widths(&text);
        break;
      }
    }
  } else {
    append_widths(&text);
  }
  // A CFF subset maps CIDs to its glyphs itself.
  text.append(cff ? ">>\n" : "/CIDToGIDMap/Identity>>\n");
  doc.object(objects.cid_font, text);

  // Flags: 32 (not symbolic), and 1 for a fixed-pitch font.
  text = "<</Type/FontDescriptor/FontName";
  text.append(name).append("/Flags ");
  append_int(&text, m.fixed_pitch ? 33 : 32);
  text.append("/FontBBox[");
  append_int(&text, scaled(m.x_min, em));
  text.push_back(' ');
  append_int(&text, scaled(m.y_min, em));
  text.push_back(' ');
  append_int(&text, scaled(m.x_max, em));
  text.push_back(' ');
  append_int(&text, scaled(m.y_max, em));
  text.append("]/ItalicAngle ");
  append_real(&text, m.italic_angle);
  text.append("/Ascent ");
  append_int(&text, scaled(m.ascent, em));
  text.append("/Descent ");
  append_int(&text, scaled(m.descent, em));
  text.append("/CapHeight ");
  append_int(&text, scaled(m.cap_height != 0 ? m.cap_height : m.ascent, em));
  // The stem width is not in a TrueType font; this estimate from the
  // weight is the one commonly used.
  text.append("/StemV ");
  append_int(&text, 10 + 220 * (m.weight_class - 50) / 900);
  text.append(cff ? "/FontFile3 " : "/FontFile2 ");
  append_ref(&text, objects.file);
  text.append(">>\n");
  doc.object(objects.descriptor, text);

  if (cff) {
    text = "/Subtype/CIDFontType0C";
  } else {
    text = "/Length1 ";
    append_int(&text, static_cast<int64_t>(file.size()));
  }
  doc.stream_object(objects.file, text, file);
  doc.stream_object(objects.to_unicode, "", codes_.to_unicode_cmap(unicode_));
  // The map's name tells it from the maps of other fonts and of other
  // documents, which a printer may keep as resources by their names.
  const std::string cmap_name =
      glyphs_tag(codes_.size(), [&](size_t i) { return codes_.glyph_at(i); }) +
      "+" + m.postscript_name + "-Codes";
  text = "/Type/CMap/CMapName";
  append_name(&text, cmap_name);
  text.append("/CIDSystemInfo").append(kIdentitySystemInfo);
  doc.stream_object(objects.encoding, text,
                    codes_.encoding_cmap(cmap_name, box_ids));
}

}  // namespace vellix
