// Names in several scripts for the Windows tests, with the bytes the byte
// listing spells each with in the ANSI code pages the tests run in.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vellix::win32_testing {

/// A name as the file system holds it and as the byte listing spells it in
/// code pages 1252 (Western) and 932 (Japanese).
struct ScriptName {
  std::string utf8;
  std::string cp1252;
  std::string cp932;
};

/// In the order of their UTF-8 bytes, which is code-point order.
inline const ScriptName kScriptNames[] = {
    {"abc.c", "abc.c", "abc.c"},
    {"caf\xc3\xa9.c", "caf\xe9.c", "caf?.c"},
    {"\xd0\xb6\xd1\x83\xd0\xba.c", "???.c", "\x84\x77\x84\x85\x84\x7b.c"},
    {"\xe6\x97\xa5\xe6\x9c\xac.c", "??.c", "\x93\xfa\x96\x7b.c"},
    {"\xe8\xa1\xa8.c", "?.c", "\x95\x5c.c"},  // 0x5C, a backslash, trails
    {"\xf0\x9f\x98\x80.c", "?.c", "?.c"},     // a surrogate pair
};

/// The byte listing's spelling of `name` in this process's code page, which
/// vellix.exe shares; or nothing where the tests know no spelling for it.
inline std::optional<std::string> code_page_name(const ScriptName& name) {
  switch (GetACP()) {
    case 1252:
      return name.cp1252;
    case 932:
      return name.cp932;
    default:
      return std::nullopt;
  }
}

}  // namespace vellix::win32_testing
