// The date a PDF records as its making: SOURCE_DATE_EPOCH when it is set,
// so that a build of the same input gives the same bytes, else the present.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/process.h"

namespace vellix {

/// `seconds` since 1970 (UTC) as a PDF date, "D:YYYYMMDDHHmmSSZ".
std::string pdf_date_text(int64_t seconds);

/// The document's date: SOURCE_DATE_EPOCH from `env` when set, else `now`.
/// Nothing with *err when the variable is not a count of seconds from 1970
/// to the end of the year 9999.
std::optional<std::string> document_date(const Environment& env, int64_t now,
                                         std::string* err);

}  // namespace vellix
