/*
 * Checks that a document's date is taken from SOURCE_DATE_EPOCH when that is set and from the time
 * passed in otherwise, and is written in UTC.
 */
#include "pdf/pdf_date.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vellix
