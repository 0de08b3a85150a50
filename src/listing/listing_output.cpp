#include "listing/listing_output.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "listing/short_copy.h"

namespace vellix {

namespace {

constexpr char kEscape = 27;

// A contents line or a page header: `lead`, then `text` right-aligned in
// `width` columns, `middle`, `number` right-aligned in three columns, and
// `tail`. Made on the stack when it fits, as all but the longest names do:
// one is made for every file, and building a string piece by piece cost
// more than reading a small file.
class Row {
 public:
  Row(std::string_view lead, std::string_view text, size_t width,
      std::string_view middle, int64_t number, std::string_view tail) {
    constexpr size_t kNumberWidth = 3;
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    const auto number_size = static_cast<size_t>(result.ptr - digits);
    const size_t text_pad = text.size() < width ? width - text.size() : 0;
    const size_t number_pad =
        number_size < kNumberWidth ? kNumberWidth - number_size : 0;
    const size_t size = lead.size() + text_pad + text.size() + middle.size() +
                        number_pad + number_size + tail.size();
    char* out = small_;
    if (size > sizeof small_) {
      large_.assign(size, ' ');
      out = large_.data();
    } else {
      std::memset(small_, ' ', sizeof small_);
    }
    view_ = {out, size};
    auto put = [&out](const char* data, size_t n) {
      if (n > 0) copy_short(out, data, n);
      out += n;
    };
    put(lead.data(), lead.size());
    out += text_pad;
    put(text.data(), text.size());
    put(middle.data(), middle.size());
    out += number_pad;
    put(digits, number_size);
    put(tail.data(), tail.size());
  }
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;

  std::string_view view() const { return view_; }

 private:
  char small_[96];
  std::string large_;
  std::string_view view_;
};

// A row ends in `newline` ("\n", or "\r\n" for a row in the stream's form).
Row contents_row(std::string_view name, int64_t first_page,
                 std::string_view newline = "\n") {
  return Row("", name, 40, " ..... ", first_page, newline);
}

Row header_row(std::string_view name, int64_t page,
               std::string_view newline = "\n") {
  // The header's line end and the empty line after it.
  return Row("\f", name, 50, "  Page - ", page,
             newline == "\n" ? "\n\n" : "\r\n\r\n");
}

// A row is made in the stream's form, CR LF, when its name holds no LF, so
// that the stream copies it without searching it: of the 2,800 instructions
// a tiny file cost more than its floor, searching its contents row and its
// header row took 160 (10,000 files of three lines).
template <class MakeRow>
void print_row(TextStream& out, std::string_view name, int64_t number,
               MakeRow make_row) {
  if (name.find('\n') == std::string_view::npos) {
    out.print_as_is(make_row(name, number, "\r\n").view());
  } else {
    out.print(make_row(name, number, "\n").view());
  }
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

std::string printer_setup_from(const Environment& env) {
  std::optional<std::string> value = env.get("PRT");
  return value ? printer_setup_text(*value) : std::string();
}

std::string contents_line(std::string_view name, int64_t first_page) {
  return std::string(contents_row(name, first_page).view());
}

std::string page_header(std::string_view name, int64_t page) {
  return std::string(header_row(name, page).view());
}

void ByteListingWriter::contents(const ContentsFacts& contents) {
  if (!printer_setup_.empty()) out_.print(printer_setup_);
  // "\n\n%40s\n\n": the title right-aligned in 40 columns.
  constexpr size_t kTitleWidth = 40;
  std::string title = "\n\n";
  if (contents.title.size() < kTitleWidth)
    title.append(kTitleWidth - contents.title.size(), ' ');
  title.append(contents.title).append("\n\n");
  out_.print(title);
  for (const ContentsRow& row : contents.rows) {
    print_row(out_, names_.listing_name(row.name, &name_scratch_),
              row.first_page, contents_row);
  }
  // The first file's open may fail and be reported.
  out_.write_blocks();
}

void ByteListingWriter::page_header(const PageFacts& page) {
  print_row(out_, names_.listing_name(page.name, &name_scratch_), page.number,
            header_row);
}

bool ByteListingWriter::finish(std::string* err) {
  out_.print("\f");
  if (out_.flush()) return true;
  *err = out_.error();
  return false;
}

}  // namespace vellix
