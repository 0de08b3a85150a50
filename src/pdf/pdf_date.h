// The dates a PDF shows: the document's own, which it records as its
// making (SOURCE_DATE_EPOCH when it is set, so that a build of the same
// input gives the same bytes, else the present), and each file's date in
// its pages' headers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/process.h"

namespace vellix {

/// `seconds` since 1970 (UTC) as a PDF date, "D:YYYYMMDDHHmmSSZ".
std::string pdf_date_text(int64_t seconds);

/// Reads SOURCE_DATE_EPOCH from `env` into `*epoch` (nothing when it is
/// not set). False with *err when it is not a count of seconds from 1970
/// to the end of the year 9999.
bool read_source_date_epoch(const Environment& env,
                            std::optional<int64_t>* epoch, std::string* err);

/// The document's date: SOURCE_DATE_EPOCH from `env` when set, else `now`.
/// Nothing with *err when the variable is not a date (as above).
std::optional<std::string> document_date(const Environment& env, int64_t now,
                                         std::string* err);

/// How the headers show a file's date.
struct HeaderClock {
  /// SOURCE_DATE_EPOCH: a later date is shown as it, and every date in
  /// UTC, so that the file stays the same from run to run.
  std::optional<int64_t> latest;
  /// Seconds east of UTC of local time at a moment (from the system, which
  /// honours TZ); nothing when the system cannot tell.
  std::function<std::optional<int64_t>(int64_t)> utc_offset;
};

/// `seconds` since 1970 as "YYYY-MM-DD HH:MM" (earlier moments too); empty
/// outside the years 0 to 9999.
std::string minute_text(int64_t seconds);

/// The date a header shows for a file modified at `modified`, as the
/// clock says: empty for a date that cannot be read or shown, rather than
/// a wrong one.
std::string header_date_text(std::optional<int64_t> modified,
                             const HeaderClock& clock);

}  // namespace vellix
