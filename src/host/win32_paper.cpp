// The default paper from the user's locale, as Windows' own programs take
// it.
#include <windows.h>

#include "host/system_defaults.h"

namespace vellix {

// LOCALE_IPAPERSIZE gives a code: 1 is Letter, 9 is A4. Any other (legal,
// A3) is a paper this program does not lay out for, so it names none and
// the listing falls back to Letter.
bool ProcessDefaults::paper_name(std::optional<std::string>* name,
                                 std::string*) const {
  name->reset();
  DWORD code = 0;
  int got = GetLocaleInfoEx(
      LOCALE_NAME_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
      reinterpret_cast<LPWSTR>(&code), sizeof(code) / sizeof(WCHAR));
  if (got == 0) return true;
  if (code == 9) *name = "a4";
  if (code == 1) *name = "letter";
  return true;
}

}  // namespace vellix
