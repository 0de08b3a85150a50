// Standard error and the byte listing's names: where the program's UTF-8
// text meets the console's wide output and the ANSI code page.
#include <windows.h>

#include "host/win32_host.h"
#include "host/win32_text.h"

namespace vellix {

MessageSink::MessageSink()
    : console_(GetStdHandle(STD_ERROR_HANDLE)), raw_(StandardHandle::kError) {}

bool MessageSink::write(const char* data, size_t n, std::string* err) {
  const std::string_view text(data, n);
  if (raw_.facts().kind != FileKind::kTerminal) {
    const std::string shown = shown_utf8(text);
    return raw_.write(shown.data(), shown.size(), err);
  }
  // The console shows every character whatever its code page, given the
  // text as UTF-16.
  const std::wstring wide = shown_wide(text);
  const wchar_t* p = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD want = left > 16384 ? 16384 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteConsoleW(console_, p, want, &written, nullptr) || written == 0) {
      *err = win32_reason(GetLastError());
      return false;
    }
    p += written;
    left -= written;
  }
  return true;
}

std::string_view Win32Names::listing_name(std::string_view name,
                                          std::string* scratch) const {
  bool plain = true;
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      plain = false;
      break;
    }
  }
  // Every ANSI code page holds ASCII as it is.
  if (plain) return name;
  const UINT code_page = GetACP();
  // UTF-8 as the ANSI code page (a setting of newer systems) holds every
  // name but a lone surrogate.
  if (code_page == CP_UTF8) {
    *scratch = shown_utf8(name);
    return *scratch;
  }
  // No ANSI code page holds a character beyond U+FFFF, and the system
  // would give one '?' for each half of its surrogate pair: one stand-in
  // for it, which the code page lacks too.
  std::wstring wide;
  for (wchar_t c : shown_wide(name)) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;
    wide.push_back(c >= 0xD800 && c <= 0xDBFF ? wchar_t{0xFFFD} : c);
  }
  // Without best fit, a character the code page lacks is the default
  // character, '?', not a look-alike letter.
  const int wide_size = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                          wide_size, nullptr, 0, "?", nullptr);
  if (size <= 0) {
    scratch->assign(wide.size(), '?');
    return *scratch;
  }
  scratch->assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size,
                      scratch->data(), size, "?", nullptr);
  return *scratch;
}

bool Win32Names::shown_in_full(std::string_view name) const {
  return !holds_lone_surrogate(name);
}

}  // namespace vellix
