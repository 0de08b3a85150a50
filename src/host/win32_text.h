// Text between the program, UTF-8 inside, and the wide (UTF-16) calls of
// Windows. A Windows name may hold half a surrogate pair, which UTF-8
// cannot carry: here it is kept as the three bytes UTF-8 would give that
// code unit alone (the "generalized" UTF-8 of such names), so that every
// name the system reports converts back to the very same UTF-16 and opens
// the same file.
#pragma once

#include <string>
#include <string_view>

namespace vellix {

/// `wide` in UTF-8, a lone surrogate in the generalized form.
std::string utf8_from_wide(std::wstring_view wide);

/// The UTF-16 that `utf8` stands for, generalized forms back to their lone
/// surrogates; a byte that is not UTF-8 gives U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);

/// As wide_from_utf8, but with U+FFFD for every lone surrogate: the text a
/// person is shown.
std::wstring shown_wide(std::string_view utf8);

/// `utf8` with U+FFFD in place of every generalized lone surrogate, so that
/// it is UTF-8 in the strict sense.
std::string shown_utf8(std::string_view utf8);

/// True when `utf8` holds a generalized lone surrogate.
bool holds_lone_surrogate(std::string_view utf8);

/// `name` in the wide form the file calls take: UTF-16, and when its full
/// path is too long for the plain form (MAX_PATH characters or more), the
/// `\\?\` form of the full path, which reaches 32,767 characters.
std::wstring system_path(std::string_view name);

/// `name`, which a directory search found, in the `\\?\` form of its full
/// path, its last part exactly as given: the plain form drops trailing dots
/// and blanks from it and takes CON, AUX or COM1 (with any extension) for a
/// device, so that `t.c.` would open `t.c`. Its folder part is resolved as
/// a typed one is.
std::wstring exact_path(std::string_view name);

/// True when no call can reach `path` (the system_path of a name): it is
/// longer than 32,767 characters, or one of its parts is longer than the
/// 255 characters a file system allows.
bool path_too_long(const std::wstring& path);

}  // namespace vellix
