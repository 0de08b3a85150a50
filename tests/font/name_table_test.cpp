#include "font/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

ByteSpan span_of(const std::string& s) { return ByteSpan(s.data(), s.size()); }

NameRecord record(uint16_t platform, uint16_t name_id,
                  const std::string& text) {
  NameRecord r;
  r.platform = platform;
  r.encoding = platform == 3 ? 1 : 0;
  r.language = platform == 3 ? 0x409 : 0;
  r.name_id = name_id;
  r.text = span_of(text);
  return r;
}

TEST(NameTableTest, RecordsReadBackAsWrittenAndNoMore) {
  const std::string mac = "Mono-Regular", wide = std::string("\0M\0o", 4),
                    empty;
  const std::vector<NameRecord> written = {
      record(1, 6, mac), record(3, 6, wide), record(3, 1, wide),
      record(1, 0, empty)};
  const std::string table = name_table_of(written);
  const std::vector<NameRecord> read = name_records(span_of(table));
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].platform, written[i].platform);
    EXPECT_EQ(read[i].encoding, written[i].encoding);
    EXPECT_EQ(read[i].language, written[i].language);
    EXPECT_EQ(read[i].name_id, written[i].name_id);
    EXPECT_EQ(std::string(read[i].text.data(), read[i].text.size()),
              std::string(written[i].text.data(), written[i].text.size()));
  }
  // A count one short reads one record fewer, never the storage after the
  // records as one more.
  std::string fewer = table;
  fewer[3] = static_cast<char>(written.size() - 1);
  EXPECT_EQ(name_records(span_of(fewer)).size(), written.size() - 1);
  // A record whose text lies past the table is passed over.
  std::string outside = table;
  outside[6 + 10] = '\x7f';  // the first record's text offset, high byte
  const std::vector<NameRecord> rest = name_records(span_of(outside));
  ASSERT_EQ(rest.size(), written.size() - 1);
  EXPECT_EQ(rest[0].platform, 3);
}

}  // namespace
}  // namespace vellix
