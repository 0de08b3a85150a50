#include "pdf/glyph_codes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

// Every code's value is a 16-bit number of its own, whatever its length:
// readers key the ToUnicode map by the value alone (poppler warns of one
// past 0xFFFF in a CID font's), and MuPDF keeps a CID's character only
// when the CID, as a value, lies in the codespace. The one-byte codes are
// <01> to <DF>, the two-byte ones <E000> to <FEFF>, and the three-byte ones
// <00xxxx> the values between and after them: <0000E0> to <00DFFF>, then
// <00FF00> to <00FFFF>. 65,535 codes in all, one for each glyph a font can
// have.
constexpr size_t kOneByteCodes = 0xDF;
constexpr size_t kTwoByteCodes = 0x1F * 0x100;
constexpr unsigned char kTwoByteFirst = 0xE0;
constexpr size_t kThreeByteLow = 0xE0;  // to 0xDFFF
constexpr size_t kThreeByteLowCount = 0xE000 - 0xE0;
constexpr size_t kThreeByteHigh = 0xFF00;  // to 0xFFFF

// The one-byte codes in the order they are given: the bytes that a string
// must escape, which take two bytes there, come last, so that the glyphs
// drawn first, most often the commonest, take one.
constexpr std::array<unsigned char, kOneByteCodes> one_byte_order() {
  std::array<unsigned char, kOneByteCodes> order{};
  size_t n = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t b = 1; b <= kOneByteCodes; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      if (glyph_byte_escaped(byte) == (pass == 1)) order[n++] = byte;
    }
  }
  return order;
}
constexpr std::array<unsigned char, kOneByteCodes> kOneByteOrder =
    one_byte_order();

// Mappings go at most 100 to a block, as the CMap format asks:
// "N begin<op>", the entries, "end<op>".
template <typename Entry>
void append_blocks(std::string* out, size_t count, std::string_view op,
                   Entry entry) {
  for (size_t at = 0; at < count; at += 100) {
    const size_t n = std::min<size_t>(100, count - at);
    append_int(out, static_cast<int64_t>(n));
    out->append(" begin").append(op).push_back('\n');
    for (size_t i = at; i < at + n; ++i) entry(i);
    out->append("end").append(op).push_back('\n');
  }
}

void append_code(std::string* out, const GlyphCode& code) {
  out->push_back('<');
  for (uint8_t i = 0; i < code.size; ++i) append_hex(out, code.bytes[i], 2);
  out->push_back('>');
}

// The head of a CMap over the codes, up to its mappings.
std::string cmap_head(std::string_view system_info, std::string_view name,
                      int type) {
  std::string cmap =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo";
  cmap.append(system_info).append("def\n/CMapName");
  append_name(&cmap, name);
  cmap.append(" def\n/CMapType ");
  append_int(&cmap, type);
  cmap.append(
      " def\n3 begincodespacerange\n<01><DF>\n<E000><FEFF>\n<000000><00FFFF>\n"
      "endcodespacerange\n");
  return cmap;
}

constexpr char kCmapTail[] =
    "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";

}  // namespace

GlyphCode GlyphCodes::code_at(size_t n) {
  GlyphCode code;
  if (n < kOneByteCodes) {
    code.size = 1;
    code.bytes[0] = kOneByteOrder[n];
    return code;
  }
  n -= kOneByteCodes;
  if (n < kTwoByteCodes) {
    code.size = 2;
    code.bytes[0] = static_cast<unsigned char>(kTwoByteFirst + n / 0x100);
    code.bytes[1] = static_cast<unsigned char>(n % 0x100);
    return code;
  }
  n -= kTwoByteCodes;
  const size_t value = n < kThreeByteLowCount
                           ? kThreeByteLow + n
                           : kThreeByteHigh + (n - kThreeByteLowCount);
  code.size = 3;
  code.bytes[1] = static_cast<unsigned char>(value >> 8);
  code.bytes[2] = static_cast<unsigned char>(value & 0xFF);
  return code;
}

GlyphCode GlyphCodes::code_reading(uint16_t glyph, std::u32string_view text) {
  if (text.empty()) return code(glyph);
  auto [it, added] =
      readings_.try_emplace({glyph, std::u32string(text)}, glyphs_.size());
  if (added) {
    glyphs_.push_back(glyph);
    texts_.resize(glyphs_.size());
    texts_.back() = text;
  }
  return code_at(it->second);
}

namespace {

bool is_box_reading(uint16_t glyph, const std::u32string* text) {
  return glyph == 0 && text != nullptr && !text->empty() &&
         text->front() != kReadsAsNothing;
}

}  // namespace

size_t GlyphCodes::box_readings() const {
  size_t n = 0;
  for (size_t k = 0; k < texts_.size(); ++k)
    n += is_box_reading(glyphs_[k], &texts_[k]) ? 1 : 0;
  return n;
}

std::string GlyphCodes::encoding_cmap(
    std::string_view name, const std::vector<uint16_t>& box_cids) const {
  // Each code's CID: its glyph's, but a box that reads as a character of
  // its own has a glyph of its own.
  std::vector<uint16_t> cids = glyphs_;
  size_t boxes = 0;
  for (size_t k = 0; k < texts_.size() && boxes < box_cids.size(); ++k) {
    if (is_box_reading(glyphs_[k], &texts_[k])) cids[k] = box_cids[boxes++];
  }
  // Codes that follow each other in their last byte, given to glyphs that
  // follow each other, make one range: a font's glyphs drawn in the order
  // of their ids (a table of characters) take a line of the map together.
  auto goes_on = [&](size_t n) {
    if (cids[n + 1] != cids[n] + 1) return false;
    const GlyphCode a = code_at(n), b = code_at(n + 1);
    const size_t last = a.size - 1u;
    return a.size == b.size && std::equal(a.bytes, a.bytes + last, b.bytes) &&
           b.bytes[last] == a.bytes[last] + 1;
  };
  std::vector<size_t> singles;
  std::vector<std::pair<size_t, size_t>> ranges;  // first and last code
  for (size_t n = 0; n < glyphs_.size();) {
    size_t end = n;
    while (end + 1 < glyphs_.size() && goes_on(end)) ++end;
    if (end == n) {
      singles.push_back(n);
    } else {
      ranges.emplace_back(n, end);
    }
    n = end + 1;
  }
  std::string cmap = cmap_head(kIdentitySystemInfo, name, 1);
  append_blocks(&cmap, singles.size(), "cidchar", [&](size_t i) {
    append_code(&cmap, code_at(singles[i]));
    cmap.push_back(' ');
    append_int(&cmap, cids[singles[i]]);
    cmap.push_back('\n');
  });
  append_blocks(&cmap, ranges.size(), "cidrange", [&](size_t i) {
    append_code(&cmap, code_at(ranges[i].first));
    append_code(&cmap, code_at(ranges[i].second));
    cmap.push_back(' ');
    append_int(&cmap, cids[ranges[i].first]);
    cmap.push_back('\n');
  });
  cmap.append(kCmapTail);
  return cmap;
}

std::string GlyphCodes::to_unicode_cmap(
    const std::vector<char32_t>& unicode) const {
  auto text_of = [this](size_t n) -> std::u32string_view {
    return n < texts_.size() ? std::u32string_view(texts_[n])
                             : std::u32string_view();
  };
  std::vector<size_t> mapped;
  for (size_t n = 0; n < glyphs_.size(); ++n) {
    const std::u32string_view text = text_of(n);
    if (!text.empty() && text.front() == kReadsAsNothing) continue;
    if (glyphs_[n] != 0 || !text.empty()) mapped.push_back(n);
  }
  std::string cmap =
      cmap_head("<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>",
                "Adobe-Identity-UCS", 2);
  append_blocks(&cmap, mapped.size(), "bfchar", [&](size_t i) {
    append_code(&cmap, code_at(mapped[i]));
    cmap.push_back('<');
    const std::u32string_view text = text_of(mapped[i]);
    if (text.empty()) {
      append_utf16_hex(&cmap, unicode[glyphs_[mapped[i]]]);
    } else {
      for (char32_t c : text) append_utf16_hex(&cmap, c);
    }
    cmap.append(">\n");
  });
  cmap.append(kCmapTail);
  return cmap;
}

}  // namespace vellix
