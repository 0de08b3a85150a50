#include "host/win32_text.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "text/utf8_encoder.h"

namespace vellix {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr size_t kLongestPath = 32767;
constexpr size_t kLongestPart = 255;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void append_utf16(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<wchar_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 | (c & 0x3FF)));
  }
}

// The character that starts at `*i`, which moves past it: a code point, a
// lone surrogate in the generalized form, or U+FFFD for one byte that is
// not UTF-8 (an overlong form or a stray continuation byte among them).
char32_t next_char(std::string_view s, size_t* i) {
  const auto lead = static_cast<unsigned char>(s[*i]);
  ++*i;
  if (lead < 0x80) return lead;
  size_t more = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    c = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    c = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    c = lead & 0x07;
    least = 0x10000;
  } else {
    return kReplacement;
  }
  if (s.size() - *i < more) return kReplacement;
  for (size_t k = 0; k < more; ++k) {
    const auto b = static_cast<unsigned char>(s[*i + k]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF) return kReplacement;
  *i += more;
  return c;
}

std::wstring to_wide(std::string_view utf8, bool keep_surrogates) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = next_char(utf8, &i);
    if (is_surrogate(c) && !keep_surrogates) c = kReplacement;
    append_utf16(out, c);
  }
  return out;
}

bool has_drive(const std::wstring& path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

// True when `path` begins with "\\\\?\\" or "\\\\.\\".
bool starts_device_path(const std::wstring& path) {
  return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
         (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// The full path of `wide` as the system resolves it, or nothing when it
// cannot.
std::optional<std::wstring> full_path(const std::wstring& wide) {
  wchar_t buf[2 * MAX_PATH];
  DWORD got = GetFullPathNameW(wide.c_str(), 2 * MAX_PATH, buf, nullptr);
  if (got == 0) return std::nullopt;
  if (got < 2 * MAX_PATH) return std::wstring(buf, got);
  std::wstring full(got, L'\0');
  got = GetFullPathNameW(wide.c_str(), got, full.data(), nullptr);
  if (got == 0 || got >= full.size()) return std::nullopt;
  full.resize(got);
  return full;
}

}  // namespace

std::string utf8_from_wide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    append_utf8(&out, c);
  }
  return out;
}

std::wstring wide_from_utf8(std::string_view utf8) {
  return to_wide(utf8, true);
}

std::wstring shown_wide(std::string_view utf8) { return to_wide(utf8, false); }

std::string shown_utf8(std::string_view utf8) {
  if (!holds_lone_surrogate(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const char32_t c = next_char(utf8, &i);
    if (is_surrogate(c)) {
      append_utf8(&out, kReplacement);
    } else {
      out.append(utf8.substr(start, i - start));
    }
  }
  return out;
}

bool holds_lone_surrogate(std::string_view utf8) {
  // The generalized form of U+D800 to U+DFFF is ED A0 80 to ED BF BF, and
  // no other character has a lead byte ED followed by A0 or more.
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (static_cast<unsigned char>(utf8[i]) == 0xED &&
        static_cast<unsigned char>(utf8[i + 1]) >= 0xA0 &&
        static_cast<unsigned char>(utf8[i + 1]) <= 0xBF) {
      return true;
    }
  }
  return false;
}

std::wstring system_path(std::string_view name) {
  std::wstring wide = wide_from_utf8(name);
  std::optional<std::wstring> full = full_path(wide);
  // Names that the plain form reaches stay as they are, so that the system
  // reads them exactly as it always has (devices such as NUL among them).
  if (!full || full->size() < MAX_PATH) return wide;
  // The full path has its "." and ".." parts resolved and every "/" made
  // "\", which the long form needs: it is taken literally.
  if (has_drive(*full)) return L"\\\\?\\" + *full;
  if (full->rfind(L"\\\\", 0) == 0 && !starts_device_path(*full)) {
    return L"\\\\?\\UNC\\" + full->substr(2);
  }
  return wide;
}

std::wstring exact_path(std::string_view name) {
  std::wstring wide = wide_from_utf8(name);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;  // taken literally already
  // The last part is what the search reported; the folder before it is
  // resolved as the system resolves a typed one ("." with none, the
  // drive's own folder after "a:").
  size_t last = wide.find_last_of(L"\\/");
  last = last == std::wstring::npos ? 0 : last + 1;
  if (last == 0 && wide.size() >= 2 && wide[1] == L':') last = 2;
  std::optional<std::wstring> folder =
      full_path(last == 0 ? std::wstring(L".") : wide.substr(0, last));
  if (!folder || folder->empty()) return system_path(name);
  if (folder->back() != L'\\') *folder += L'\\';
  std::wstring literal;
  if (folder->rfind(L"\\\\?\\", 0) == 0) {
    literal = *folder;
  } else if (folder->rfind(L"\\\\.\\", 0) == 0) {
    // A path after \\.\ loses its trailing dots and blanks as a plain one.
    literal = L"\\\\?\\" + folder->substr(4);
  } else if (has_drive(*folder)) {
    literal = L"\\\\?\\" + *folder;
  } else if (folder->rfind(L"\\\\", 0) == 0) {
    literal = L"\\\\?\\UNC\\" + folder->substr(2);
  } else {
    return system_path(name);
  }
  return literal + wide.substr(last);
}

bool path_too_long(const std::wstring& path) {
  if (path.size() > kLongestPath) return true;
  size_t part = 0;
  for (wchar_t c : path) {
    if (c == L'\\' || c == L'/') {
      part = 0;
    } else if (++part > kLongestPart) {
      return true;
    }
  }
  return false;
}

}  // namespace vellix
