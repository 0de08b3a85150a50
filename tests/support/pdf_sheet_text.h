// The text of a PDF listing's sheets read back plainly, for unit tests that
// check what a writer drew without a PDF tool: every FlateDecode stream is
// inflated, the ToUnicode map read, and each content stream's rows ("T*")
// turned back into text through it (or through a span's ActualText), up to
// the end of the sheet's main text object. It reads the PDFs that the
// listing writer makes, not PDFs at large.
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

/// The content streams of `pdf` in the order they stand, read back.
inline std::vector<SheetText> pdf_sheet_texts(const std::string& pdf) {
  const std::vector<std::string> streams = pdf_streams(pdf);
  std::map<unsigned, unsigned> unicode;  // glyph to character
  for (const std::string& s : streams) {
    if (s.find("beginbfchar") == std::string::npos) continue;
    for (size_t at = s.find("\n<"); at != std::string::npos;
         at = s.find("\n<", at + 1)) {
      const size_t mid = s.find("><", at);
      const size_t end = s.find(">\n", mid);
      if (mid == std::string::npos || end == std::string::npos) break;
      unicode[hex_value(s.substr(at + 2, mid - at - 2))] =
          hex_value(s.substr(mid + 2, end - mid - 2));
    }
  }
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
        std::string bytes;
        for (size_t i = 1; i + 3 < line.size(); ++i) {
          char c = line[i];
          if (c == '\\') {
            c = line[++i];
            if (c == 'n') c = '\n';
            if (c == 'r') c = '\r';
          }
          bytes.push_back(c);
        }
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
          const unsigned glyph = static_cast<unsigned char>(bytes[i]) << 8 |
                                 static_cast<unsigned char>(bytes[i + 1]);
          sheet.rows.back() += reference_utf8(unicode[glyph]);
        }
      }
    }
  }
  return sheets;
}

}  // namespace vellix::testing
