#include "pdf/pdf_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/memory_host.h"

namespace vellix {
namespace {

TEST(PdfDateTest, SourceDateEpochOrThePresentAsAPdfDate) {
  struct Case {
    const char* value;  // SOURCE_DATE_EPOCH, or null for unset
    const char* date;   // or null when refused
  };
  // 951782400 falls on the leap day of 2000, while 4107542400 is 1 March 2100, the day after 28
  // February as 2100 has no leap day. 253402300799 is the last second of year 9999; one more would
  // need a fifth digit.
  const Case cases[] = {
      {nullptr, "D:20261224003000Z"},  // the present, here 1798072200
      {"0", "D:19700101000000Z"},
      {"1700000000", "D:20231114221320Z"},
      {"951782400", "D:20000229000000Z"},
      {"951868799", "D:20000229235959Z"},
      {"4107542400", "D:21000301000000Z"},
      {"253402300799", "D:99991231235959Z"},
      {"", nullptr},
      {"-1", nullptr},
      {"12abc", nullptr},
      {" 5", nullptr},
      {"253402300800", nullptr},
      {"99999999999999999999", nullptr},
  };
  for (const Case& c : cases) {
    testing::MapEnvironment env;
    if (c.value != nullptr) env.vars["SOURCE_DATE_EPOCH"] = c.value;
    std::string err;
    auto date = document_date(env, 1798072200, &err);
    const std::string what = c.value != nullptr ? c.value : "(unset)";
    // Refused cases all have a value, so building the message from it never reads null.
    if (c.date == nullptr) {
      EXPECT_FALSE(date) << what;
      EXPECT_EQ(err,
                "SOURCE_DATE_EPOCH is not a number of seconds since "
                "1970: " +
                    std::string(c.value))
          << what;
    } else {
      ASSERT_TRUE(date) << what << ": " << err;
      EXPECT_EQ(*date, c.date) << what;
    }
  }
}

TEST(PdfDateTest, HeaderDatesInLocalTimeOrClampedInUtc) {
  struct Case {
    std::optional<int64_t> modified;
    std::optional<int64_t> latest;  // SOURCE_DATE_EPOCH
    std::optional<int64_t> offset;  // the system's, east of UTC
    const char* shown;
  };
  const Case cases[] = {
      // 2027-01-03 19:56:30 UTC, in UTC, an hour east and 5 hours west.
      {1799006190, std::nullopt, 0, "2027-01-03 19:56"},
      {1799006190, std::nullopt, 3600, "2027-01-03 20:56"},
      {1799006190, std::nullopt, -5 * 3600, "2027-01-03 14:56"},
      // Half-hour zones, and a day's change across midnight.
      {1799006190, std::nullopt, 5 * 3600 + 1800, "2027-01-04 01:26"},
      // SOURCE_DATE_EPOCH later than the file: the file's date, in UTC
      // whatever the zone; earlier: its own.
      {1799006190, 1800000000, 3600, "2027-01-03 19:56"},
      {1799006190, 1700000000, 3600, "2023-11-14 22:13"},
      // 1970 and 2100 as they are, and a moment before 1970.
      {0, std::nullopt, 0, "1970-01-01 00:00"},
      {0, std::nullopt, -3600, "1969-12-31 23:00"},
      {4102444800, std::nullopt, 0, "2100-01-01 00:00"},
      {4107542400, std::nullopt, 0, "2100-03-01 00:00"},
      {-86400 * 365, std::nullopt, 0, "1969-01-01 00:00"},
      // Nothing rather than a wrong date.
      {std::nullopt, std::nullopt, 0, ""},
      {std::nullopt, 1700000000, 0, ""},
      {1799006190, std::nullopt, std::nullopt, ""},
      {1799006190, std::nullopt, 90000, ""},
      {253402300800, std::nullopt, 0, ""},
      {-62167219201, std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    HeaderClock clock;
    clock.latest = c.latest;
    clock.utc_offset = [&](int64_t) { return c.offset; };
    EXPECT_EQ(header_date_text(c.modified, clock), c.shown)
        << c.modified.value_or(-1) << " " << c.offset.value_or(-1);
  }
}

}  // namespace
}  // namespace vellix
