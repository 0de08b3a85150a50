#include "listing/listing_output.h"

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

std::string right_align(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out.append(text);
  return out;
}

std::string contents_line(std::string_view name, int64_t first_page) {
  std::string line = right_align(name, 40);
  line.append(" ..... ");
  line.append(right_align(std::to_string(first_page), 3));
  line.push_back('\n');
  return line;
}

std::string page_header(std::string_view name, int64_t page) {
  std::string header(1, '\f');
  header.append(right_align(name, 50));
  header.append("  Page - ");
  header.append(right_align(std::to_string(page), 3));
  header.append("\n\n");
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

void print_file_pages(TextStream& out, const Listing& listing, size_t index,
                      FileSystem& fs, Diagnostics& diag) {
  const FileEntry& entry = listing.file_table[index];
  std::unique_ptr<InputFile> opened;
  InputFile* in = entry.copy.get();
  if (in == nullptr) {
    std::string err;
    opened = fs.open(entry.name, &err);
    if (!opened) {
      diag.file_error(entry.name, err);
      return;
    }
    in = opened.get();
  }

  TextReader reader(*in);
  int64_t page_index = 0;
  int64_t on_page = 0;
  bool page_open = false;
  TextLine line;
  while (!out.failed() && reader.next(&line)) {
    if (!page_open || on_page == listing.lines_per_page) {
      out.print(page_header(entry.name, entry.first_page + page_index));
      ++page_index;
      on_page = 0;
      page_open = true;
    }
    out.print(line.view());
    ++on_page;
  }
  if (reader.failed()) diag.file_error(entry.name, reader.error());
}

}  // namespace vellix
