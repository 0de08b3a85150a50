/*
 * Writes a count of seconds since 1970 as a PDF date in UTC. The count comes from
 * SOURCE_DATE_EPOCH when set, else from the caller's `now`. A malformed variable is an error, with
 * no fallback to `now`.
 */
#include "pdf/pdf_date.h"

namespace vellix {

namespace {

constexpr int64_t kLastSecond = 253402300799;  // 9999-12-31 23:59:59

// Fills from the right, so short values keep leading zeros; `value` must not be negative.
void append_digits(std::string* out, int64_t value, int width) {
  std::string digits(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out->append(digits);
}

}  // namespace

std::string pdf_date_text(int64_t seconds) {
  // Clamping keeps the divisions below non-negative and the year within four digits.
  if (seconds < 0) seconds = 0;
  if (seconds > kLastSecond) seconds = kLastSecond;
  const int64_t days = seconds / 86400;
  const int64_t in_day = seconds % 86400;
  // The civil date of a day count, after Howard Hinnant's algorithm: years
  // of 400 (146097 days) starting on 1 March.
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before: day 0 gives yoe 369, era 4, mp 10,
  // hence 1 January 1970.
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  std::string text = "D:";
  append_digits(&text, year, 4);
  append_digits(&text, month, 2);
  append_digits(&text, day, 2);
  append_digits(&text, in_day / 3600, 2);
  append_digits(&text, in_day / 60 % 60, 2);
  append_digits(&text, in_day % 60, 2);
  text.push_back('Z');
  return text;
}

std::optional<std::string> document_date(const Environment& env, int64_t now,
                                         std::string* err) {
  std::optional<std::string> value = env.get("SOURCE_DATE_EPOCH");
  if (!value) return pdf_date_text(now);
  int64_t seconds = 0;
  // Twelve digits cannot overflow int64_t, so the range check can wait until after the loop.
  bool ok = !value->empty() && value->size() <= 12;
  for (char c : *value) {
    if (c < '0' || c > '9') ok = false;
    if (ok) seconds = seconds * 10 + (c - '0');
  }
  if (!ok || seconds > kLastSecond) {
    *err = "SOURCE_DATE_EPOCH is not a number of seconds since 1970: " + *value;
    return std::nullopt;
  }
  return pdf_date_text(seconds);
}

}  // namespace vellix
