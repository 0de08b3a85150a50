#include "listing/listing_output.h"

#include <charconv>

namespace vellix {

namespace {

constexpr char kEscape = 27;

void append_right_aligned(std::string* out, std::string_view text,
                          size_t width) {
  if (text.size() < width) out->append(width - text.size(), ' ');
  out->append(text);
}

void append_number(std::string* out, int64_t number, size_t width) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, number);
  append_right_aligned(
      out, std::string_view(digits, static_cast<size_t>(result.ptr - digits)),
      width);
}

void set_page_header(std::string* header, std::string_view name, int64_t page) {
  header->assign(1, '\f');
  append_right_aligned(header, name, 50);
  header->append("  Page - ");
  append_number(header, page, 3);
  header->append("\n\n");
}

}  // namespace

std::string printer_setup_text(std::string_view value) {
  std::string text(value);
  if (!text.empty() && text.front() == '"') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
  }
  for (char& c : text) {
    if (c == '~') c = kEscape;
  }
  return text;
}

std::string contents_line(std::string_view name, int64_t first_page) {
  std::string line;
  append_right_aligned(&line, name, 40);
  line.append(" ..... ");
  append_number(&line, first_page, 3);
  line.push_back('\n');
  return line;
}

std::string page_header(std::string_view name, int64_t page) {
  std::string header;
  set_page_header(&header, name, page);
  return header;
}

void ByteListingWriter::contents(std::string_view printer_setup,
                                 const Listing& listing) {
  if (!printer_setup.empty()) out_.print(printer_setup);
  std::string title = "\n\n";
  append_right_aligned(&title, "Table of Contents", 40);
  title.append("\n\n");
  out_.print(title);
  for (const FileEntry& entry : listing.file_table) {
    out_.print(contents_line(entry.name, entry.first_page));
  }
}

void ByteListingWriter::page_header(std::string_view name, int64_t page) {
  set_page_header(&header_, name, page);
  out_.print(header_);
}

bool ByteListingWriter::finish(std::string* err) {
  out_.print("\f");
  if (out_.flush()) return true;
  *err = out_.error();
  return false;
}

}  // namespace vellix
