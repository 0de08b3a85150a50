// The digits of hexadecimal numbers as PDF files and the listing's markers
// spell them: upper case.
#pragma once

namespace vellix {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace vellix
