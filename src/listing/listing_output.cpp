#include "listing/listing_output.h"

#include <charconv>
#include <memory>

#include "listing/text_reader.h"

namespace vellix {

namespace {
constexpr char kEscape = 27;
}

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

namespace {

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

}  // namespace

std::string right_align(std::string_view text, size_t width) {
  std::string out;
  append_right_aligned(&out, text, width);
  return out;
}

std::string contents_line(std::string_view name, int64_t first_page) {
  std::string line;
  append_right_aligned(&line, name, 40);
  line.append(" ..... ");
  append_number(&line, first_page, 3);
  line.push_back('\n');
  return line;
}

void set_page_header(std::string* header, std::string_view name, int64_t page) {
  header->assign(1, '\f');
  append_right_aligned(header, name, 50);
  header->append("  Page - ");
  append_number(header, page, 3);
  header->append("\n\n");
}

std::string page_header(std::string_view name, int64_t page) {
  std::string header;
  set_page_header(&header, name, page);
  return header;
}

void print_printer_setup(TextStream& out, const Environment& env) {
  std::optional<std::string> value = env.get("PRT");
  if (!value) return;
  std::string text = printer_setup_text(*value);
  if (!text.empty()) out.print(text);
}

void print_contents(TextStream& out, const Listing& listing,
                    const Environment& env) {
  print_printer_setup(out, env);
  std::string title = "\n\n";
  title.append(right_align("Table of Contents", 40)).append("\n\n");
  out.print(title);
  for (const FileEntry& entry : listing.file_table) {
    out.print(contents_line(entry.name, entry.first_page));
  }
}

void print_file_pages(TextStream& out, Listing& listing, size_t index,
                      FileSystem& fs, Diagnostics& diag) {
  FileEntry& entry = listing.file_table[index];
  // The copy of a once-only input is read here for the last time.
  std::unique_ptr<InputFile> in = std::move(entry.copy);
  if (!in) {
    std::string err;
    in = fs.open(entry.name, &err);
    if (!in) {
      diag.file_error(entry.name, err);
      return;
    }
  }

  const int64_t per_page = listing.lines_per_page;
  TextReader reader(*in);
  TextLine unit;
  std::string header;
  int64_t page_index = 0;
  int64_t on_page = 0;
  bool page_open = false;
  while (!out.failed() && reader.next(&unit)) {
    if (!page_open || on_page == per_page) {
      set_page_header(&header, entry.name, entry.first_page + page_index);
      out.print(header);
      ++page_index;
      on_page = 0;
      page_open = true;
    }
    out.print_unit(unit.view());
    ++on_page;
  }
  if (reader.failed() && !entry.read_error_reported)
    diag.file_error(entry.name, reader.error());
}

}  // namespace vellix
