// A check of a PDF file's structure written plainly for the tests: the
// trailer's startxref finds the cross-reference table, every entry in use
// points at its own "N 0 obj", every object ends in "endobj", and every
// stream is as long as its /Length says.
#pragma once

#include <cstdlib>
#include <string>

namespace vellix::testing {

/// True when `pdf` holds together; otherwise false with `*why`.
inline bool check_pdf_structure(const std::string& pdf, std::string* why) {
  auto fail = [why](const std::string& reason) {
    *why = reason;
    return false;
  };
  if (pdf.rfind("%PDF-1.7\n", 0) != 0) return fail("no header");
  const std::string tail = "\n%%EOF\n";
  if (pdf.size() < tail.size() ||
      pdf.compare(pdf.size() - tail.size(), tail.size(), tail) != 0)
    return fail("no %%EOF at the end");
  const size_t start = pdf.rfind("startxref\n");
  if (start == std::string::npos) return fail("no startxref");
  const size_t xref = std::strtoull(pdf.c_str() + start + 10, nullptr, 10);
  if (pdf.compare(xref, 7, "xref\n0 ") != 0) return fail("startxref misses");
  char* end = nullptr;
  const size_t size = std::strtoull(pdf.c_str() + xref + 7, &end, 10);
  size_t at = static_cast<size_t>(end - pdf.c_str());
  if (pdf[at] != '\n') return fail("bad xref head");
  ++at;
  if (pdf.compare(at, 20, "0000000000 65535 f \n") != 0)
    return fail("bad entry 0");
  for (size_t n = 1; n < size; ++n) {
    const std::string entry = pdf.substr(at + 20 * n, 20);
    if (entry.size() != 20) return fail("table cut short");
    if (entry.compare(10, 10, " 00000 f \n") == 0) continue;
    if (entry.compare(10, 10, " 00000 n \n") != 0)
      return fail("bad entry " + std::to_string(n));
    const size_t offset = std::strtoull(entry.c_str(), nullptr, 10);
    const std::string head = std::to_string(n) + " 0 obj\n";
    if (offset >= xref || pdf.compare(offset, head.size(), head) != 0)
      return fail("entry " + std::to_string(n) + " misses its object");
    const size_t obj_end = pdf.find("endobj\n", offset);
    if (obj_end == std::string::npos || obj_end > xref)
      return fail("object " + std::to_string(n) + " has no endobj");
    const size_t stream = pdf.find(">>\nstream\n", offset);
    if (stream != std::string::npos && stream < obj_end) {
      const size_t length_at = pdf.rfind("/Length ", stream);
      if (length_at == std::string::npos || length_at < offset)
        return fail("stream " + std::to_string(n) + " has no /Length");
      const size_t length =
          std::strtoull(pdf.c_str() + length_at + 8, nullptr, 10);
      const size_t data = stream + 10;
      if (pdf.compare(data + length, 11, "\nendstream\n") != 0)
        return fail("stream " + std::to_string(n) + " has the wrong /Length");
    }
  }
  const size_t trailer = at + 20 * size;
  const std::string size_text =
      "trailer\n<</Size " + std::to_string(size) + "/";
  if (pdf.compare(trailer, size_text.size(), size_text) != 0)
    return fail("trailer does not follow the table with its /Size");
  return true;
}

}  // namespace vellix::testing
