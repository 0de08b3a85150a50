/*
 * Turns counts of seconds since 1970 into fixed-width date text by integer arithmetic alone. Both
 * text forms go through civil_time(), which does no range check, so each caller first brings its
 * moment within range: the PDF form clamps it, the minute form gives an empty string. The
 * document's date comes from SOURCE_DATE_EPOCH or the caller's present, and a header's date is
 * either capped and left in UTC or shifted to local time first.
 */
#include "pdf/pdf_date.h"

#include <algorithm>

namespace vellix {

namespace {

constexpr int64_t kLastSecond = 253402300799;   // 9999-12-31 23:59:59
constexpr int64_t kFirstSecond = -62167219200;  // 0000-01-01 00:00:00

// Fills from the right, so short values get leading zeros and digits beyond `width` are dropped.
// `value` must not be negative, as its remainders would give characters below '0'.
void append_digits(std::string* out, int64_t value, int width) {
  std::string digits(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out->append(digits);
}

struct CivilTime {
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Rounds towards minus infinity, so that moments before 1970 fall in the
// day they belong to.
int64_t floor_div(int64_t a, int64_t b) {
  // Division truncates towards zero, so -1 / 86400 is 0 with a remainder; taking one off gives day
  // -1, and in_day becomes 86399.
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// `seconds` from kFirstSecond to kLastSecond as a civil date and time.
CivilTime civil_time(int64_t seconds) {
  const int64_t days = floor_div(seconds, 86400);
  const int64_t in_day = seconds - days * 86400;
  // The civil date of a day count, after Howard Hinnant's algorithm: years
  // of 400 (146097 days) starting on 1 March.
  const int64_t z = days + 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  // For second 0, z is 719468, era 4 and doe 135080, which gives yoe 369, doy 306 and mp 10: 1
  // January 1970. January and February belong to the year begun the March before, hence the one
  // added to the year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = doy - (153 * mp + 2) / 5 + 1;
  t.month = mp < 10 ? mp + 3 : mp - 9;
  t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = in_day / 3600;
  t.minute = in_day / 60 % 60;
  t.second = in_day % 60;
  return t;
}

}  // namespace

std::string pdf_date_text(int64_t seconds) {
  // A moment before 1970 is shown as the first second of 1970.
  const CivilTime t = civil_time(std::clamp<int64_t>(seconds, 0, kLastSecond));
  std::string text = "D:";
  append_digits(&text, t.year, 4);
  append_digits(&text, t.month, 2);
  append_digits(&text, t.day, 2);
  append_digits(&text, t.hour, 2);
  append_digits(&text, t.minute, 2);
  append_digits(&text, t.second, 2);
  text.push_back('Z');
  return text;
}

bool read_source_date_epoch(const Environment& env,
                            std::optional<int64_t>* epoch, std::string* err) {
  std::optional<std::string> value = env.get("SOURCE_DATE_EPOCH");
  epoch->reset();
  if (!value) return true;
  int64_t seconds = 0;
  // Twelve digits are enough for kLastSecond and keep the sum below from overflowing; leading
  // zeros count towards them.
  bool ok = !value->empty() && value->size() <= 12;
  for (char c : *value) {
    if (c < '0' || c > '9') ok = false;
    if (ok) seconds = seconds * 10 + (c - '0');
  }
  if (!ok || seconds > kLastSecond) {
    *err = "SOURCE_DATE_EPOCH is not a number of seconds since 1970: " + *value;
    return false;
  }
  *epoch = seconds;
  return true;
}

std::optional<std::string> document_date(const Environment& env, int64_t now,
                                         std::string* err) {
  std::optional<int64_t> epoch;
  // A malformed variable is an error, with no falling back on `now`.
  if (!read_source_date_epoch(env, &epoch, err)) return std::nullopt;
  return pdf_date_text(epoch.value_or(now));
}

std::string minute_text(int64_t seconds) {
  if (seconds < kFirstSecond || seconds > kLastSecond) return {};
  const CivilTime t = civil_time(seconds);
  std::string text;
  append_digits(&text, t.year, 4);
  text.push_back('-');
  append_digits(&text, t.month, 2);
  text.push_back('-');
  append_digits(&text, t.day, 2);
  text.push_back(' ');
  append_digits(&text, t.hour, 2);
  text.push_back(':');
  append_digits(&text, t.minute, 2);
  return text;
}

std::string header_date_text(std::optional<int64_t> modified,
                             const HeaderClock& clock) {
  if (!modified) return {};
  if (clock.latest) return minute_text(std::min(*modified, *clock.latest));
  if (!clock.utc_offset) return {};
  const std::optional<int64_t> offset = clock.utc_offset(*modified);
  // An offset of more than a day is no zone's: the system's answer is
  // wrong, and so would the date be.
  if (!offset || *offset < -86400 || *offset > 86400) return {};
  // Checked before the addition, which could otherwise overflow; minute_text() checks the shifted
  // moment again, as the offset may carry it past either end.
  if (*modified > kLastSecond || *modified < kFirstSecond) return {};
  return minute_text(*modified + *offset);
}

}  // namespace vellix
