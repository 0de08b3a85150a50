// The text of a PDF listing's sheets read back plainly, for unit tests that
// check what a writer drew without a PDF tool: every FlateDecode stream is
// inflated, the ToUnicode map read with its codespace, and each content
// stream's rows ("T*") cut into glyph codes and turned back into text
// through it (or through a span's ActualText), up to the end of the sheet's
// main text object. It reads the PDFs of one font that the listing writer
// makes, not PDFs at large.
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/reference_pdf_text.h"

namespace vellix::testing {

/// One content stream read back: its type size and its rows of text.
struct SheetText {
  std::string size;  ///< as written before "Tf"
  std::vector<std::string> rows;
};

/// `data` inflated, or empty when it does not inflate.
inline std::string inflated(const std::string& data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "";
  std::string out;
  char buf[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return result == Z_STREAM_END ? out : "";
}

/// Every stream of `pdf`, inflated, in the order they stand.
inline std::vector<std::string> pdf_streams(const std::string& pdf) {
  std::vector<std::string> streams;
  const std::string key = "/Filter/FlateDecode/Length ";
  for (size_t at = pdf.find(key); at != std::string::npos;
       at = pdf.find(key, at + 1)) {
    const size_t length =
        std::strtoull(pdf.c_str() + at + key.size(), nullptr, 10);
    const size_t data = pdf.find(">>\nstream\n", at) + 10;
    streams.push_back(inflated(pdf.substr(data, length)));
  }
  return streams;
}

/// The hex digits of `hex` as a number.
inline unsigned hex_value(const std::string& hex) {
  return static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
}

/// The bytes that the hex digits of `hex` spell.
inline std::string hex_bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(hex_value(hex.substr(i, 2))));
  return bytes;
}

/// The lines of `cmap` between "begin<op>" and "end<op>", in every block.
inline std::vector<std::string> cmap_lines(const std::string& cmap,
                                           const std::string& op) {
  std::vector<std::string> lines;
  const std::string begin = " begin" + op + "\n", end = "end" + op + "\n";
  for (size_t at = cmap.find(begin); at != std::string::npos;
       at = cmap.find(begin, at + 1)) {
    size_t line = at + begin.size();
    while (line < cmap.size() && cmap.compare(line, end.size(), end) != 0) {
      const size_t next = cmap.find('\n', line);
      if (next == std::string::npos) break;
      lines.push_back(cmap.substr(line, next - line));
      line = next + 1;
    }
  }
  return lines;
}

/// The hex strings "<...>" of a CMap line, without their brackets.
inline std::vector<std::string> hex_strings(const std::string& line) {
  std::vector<std::string> out;
  for (size_t at = line.find('<'); at != std::string::npos;
       at = line.find('<', at + 1)) {
    const size_t end = line.find('>', at);
    if (end == std::string::npos) break;
    out.push_back(line.substr(at + 1, end - at - 1));
  }
  return out;
}

/// A codespace range: its first and last code, as bytes.
struct CodeRange {
  std::string low, high;
};

/// The codespace of `cmap`.
inline std::vector<CodeRange> codespace_of(const std::string& cmap) {
  std::vector<CodeRange> ranges;
  for (const std::string& line : cmap_lines(cmap, "codespacerange")) {
    const std::vector<std::string> hex = hex_strings(line);
    if (hex.size() == 2)
      ranges.push_back(CodeRange{hex_bytes(hex[0]), hex_bytes(hex[1])});
  }
  return ranges;
}

/// `bytes` cut into codes as a reader does: a byte more at a time until the
/// code so far lies in a range of its length, each byte between the
/// range's. False when some bytes make no code.
inline bool split_codes(const std::string& bytes,
                        const std::vector<CodeRange>& ranges,
                        std::vector<std::string>* codes) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t length = 0;
    for (size_t n = 1; n <= 4 && at + n <= bytes.size() && length == 0; ++n) {
      for (const CodeRange& r : ranges) {
        if (r.low.size() != n) continue;
        bool inside = true;
        for (size_t i = 0; i < n; ++i) {
          const auto b = static_cast<unsigned char>(bytes[at + i]);
          inside = inside && b >= static_cast<unsigned char>(r.low[i]) &&
                   b <= static_cast<unsigned char>(r.high[i]);
        }
        if (inside) length = n;
      }
    }
    if (length == 0) return false;
    codes->push_back(bytes.substr(at, length));
    at += length;
  }
  return true;
}

/// The literal strings of `content`, unescaped, in order.
inline std::vector<std::string> literal_strings(const std::string& content) {
  std::vector<std::string> strings;
  for (size_t at = content.find('('); at != std::string::npos;
       at = content.find('(', at)) {
    std::string bytes;
    for (++at; at < content.size() && content[at] != ')'; ++at) {
      char c = content[at];
      if (c == '\\' && at + 1 < content.size()) {
        c = content[++at];
        if (c == 'n') c = '\n';
        if (c == 'r') c = '\r';
      }
      bytes.push_back(c);
    }
    strings.push_back(bytes);
  }
  return strings;
}

/// The code-to-character map of `pdf`'s ToUnicode CMap and its codespace;
/// for PDFs of one font.
struct CodeText {
  std::vector<CodeRange> codespace;
  std::map<std::string, unsigned> unicode;  // by the code's bytes
};

inline CodeText code_text(const std::vector<std::string>& streams) {
  CodeText text;
  for (const std::string& s : streams) {
    if (s.find("/CMapName/Adobe-Identity-UCS") == std::string::npos) continue;
    text.codespace = codespace_of(s);
    for (const std::string& line : cmap_lines(s, "bfchar")) {
      const std::vector<std::string> hex = hex_strings(line);
      if (hex.size() == 2) text.unicode[hex_bytes(hex[0])] = hex_value(hex[1]);
    }
  }
  return text;
}

/// The glyph codes that the strings of `pdf`'s content streams show and
/// that its font's encoding CMap does not map to a CID (for PDFs of one
/// font), each once; "cut short" when the bytes of a string do not split
/// into codes of the codespace.
inline std::vector<std::string> unmapped_codes(const std::string& pdf) {
  const std::vector<std::string> streams = pdf_streams(pdf);
  std::vector<CodeRange> codespace;
  std::map<std::string, bool> mapped;
  for (const std::string& s : streams) {
    if (s.find("/CMapType 1 def") == std::string::npos) continue;
    codespace = codespace_of(s);
    for (const std::string& line : cmap_lines(s, "cidchar"))
      mapped[hex_bytes(hex_strings(line).at(0))] = true;
    for (const std::string& line : cmap_lines(s, "cidrange")) {
      // A range runs over the last byte of its codes.
      const std::vector<std::string> hex = hex_strings(line);
      std::string code = hex_bytes(hex.at(0));
      const auto first = static_cast<unsigned char>(code.back());
      const auto last = static_cast<unsigned char>(hex_bytes(hex.at(1)).back());
      for (unsigned b = first; b <= last; ++b) {
        code.back() = static_cast<char>(b);
        mapped[code] = true;
      }
    }
  }
  std::vector<std::string> unmapped;
  for (const std::string& s : streams) {
    if (s.rfind("BT\n", 0) != 0) continue;
    for (const std::string& bytes : literal_strings(s)) {
      std::vector<std::string> codes;
      if (!split_codes(bytes, codespace, &codes)) return {"cut short"};
      for (const std::string& code : codes) {
        if (mapped.emplace(code, false).second) unmapped.push_back(code);
      }
    }
  }
  return unmapped;
}

/// The content streams of `pdf` in the order they stand, read back.
inline std::vector<SheetText> pdf_sheet_texts(const std::string& pdf) {
  const std::vector<std::string> streams = pdf_streams(pdf);
  const CodeText codes = code_text(streams);
  std::vector<SheetText> sheets;
  for (const std::string& s : streams) {
    if (s.rfind("BT\n", 0) != 0) continue;
    SheetText& sheet = sheets.emplace_back();
    const size_t tf = s.find(" Tf\n");
    sheet.size = s.substr(7, tf - 7);  // after "BT\n/F1 "
    std::string actual;                // the text of a span, for its one string
    bool in_span = false;
    size_t at = 0;
    while (at < s.size()) {
      const size_t end = s.find('\n', at);
      const std::string line = s.substr(at, end - at);
      at = end == std::string::npos ? s.size() : end + 1;
      if (line == "ET") break;
      if (line == "T*") {
        sheet.rows.emplace_back();
      } else if (line.rfind("/Span<</ActualText<FEFF", 0) == 0) {
        actual = reference_utf8(hex_value(line.substr(23, 4)));
        in_span = true;
      } else if (line == "EMC") {
        in_span = false;
      } else if (line.size() >= 4 && line.front() == '(' &&
                 line.compare(line.size() - 3, 3, ")Tj") == 0) {
        if (in_span) {
          sheet.rows.back() += actual;
          continue;
        }
        std::vector<std::string> shown;
        if (!split_codes(literal_strings(line).at(0), codes.codespace,
                         &shown)) {
          sheet.rows.back() += "<cut short>";
          continue;
        }
        for (const std::string& code : shown) {
          const auto found = codes.unicode.find(code);
          sheet.rows.back() += found == codes.unicode.end()
                                   ? "<unmapped>"
                                   : reference_utf8(found->second);
        }
      }
    }
  }
  return sheets;
}

}  // namespace vellix::testing
