#include "command/name_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/argument_lists.h"
#include "support/memory_host.h"

namespace vellix {
namespace {

// The names a list's bytes give, fed whole and fed a byte at a time: where
// the reads happen to cut the list changes nothing.
TEST(NameListSplitterTest, CutsAtLineEndsOrNuls) {
  struct Case {
    std::string bytes;
    bool null_separated;
    std::vector<std::string> names;
    std::vector<uint64_t> entries;
  };
  const Case cases[] = {
      {"a\nb\n", false, {"a", "b"}, {1, 2}},
      {"a\r\nb\r\n", false, {"a", "b"}, {1, 2}},
      {"a\r\r\nb\rc", false, {"a\r", "b\rc"}, {1, 2}},
      {"\n\na\n\r\n\nb", false, {"a", "b"}, {3, 6}},
      {"", false, {}, {}},
      {"\r\n", false, {}, {}},
      {std::string("a\0b\n\0\0c\r\n", 9),
       true,
       {"a", "b\n", "c\r\n"},
       {1, 2, 4}},
      {std::string("a\0b\0", 4), false, {std::string("a\0b\0", 4)}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    for (bool bytewise : {false, true}) {
      NameListSplitter splitter(c.null_separated);
      std::vector<ListedName> got;
      if (bytewise) {
        for (char b : c.bytes) splitter.feed(std::string_view(&b, 1), &got);
      } else {
        splitter.feed(c.bytes, &got);
      }
      splitter.finish(&got);
      std::vector<std::string> names;
      std::vector<uint64_t> entries;
      for (const ListedName& n : got) {
        names.push_back(n.text);
        entries.push_back(n.entry);
      }
      EXPECT_EQ(names, c.names);
      EXPECT_EQ(entries, c.entries);
    }
  }
}

// Names that reach the system as text (Windows).
struct TextNames final : SystemText {
  std::string_view listing_name(std::string_view name,
                                std::string*) const override {
    return name;
  }
  bool shown_in_full(std::string_view) const override { return true; }
  bool names_are_text() const override { return true; }
};

// Where names are text, a listed name that is not UTF-8 names no file: it
// is said and skipped, and the others keep their places among the steps.
// Where names are bytes, it is a name like any other.
TEST(NameListsTest, NamesNotUtf8AreSkippedWhereNamesAreText) {
  const std::string list =
      "a.c\n\xE9t\xE9.c\nb.c\n\xED\xA0\x80.c\n\xC3\xA9.c\n";
  for (bool text : {true, false}) {
    SCOPED_TRACE(text);
    testing::MemoryHost h;
    h.fs.add("list", list);
    const ArgumentList args =
        testing::typed_words({"vellix", "-9", "--files-from=list", "z.c"});
    RunOptions options = read_run_options(args);
    Diagnostics diag(h.err);
    NameLists lists;
    std::string err;
    TextNames text_names;
    const SystemText& names =
        text ? static_cast<const SystemText&>(text_names) : kUnchangedNames;
    ASSERT_TRUE(read_name_lists(options, h.fs, names, diag, &lists, &err));
    std::vector<std::string> steps;
    for (const InputStep& step : options.inputs) steps.push_back(step.text());
    if (text) {
      EXPECT_EQ(h.err.bytes,
                "Vellix: --files-from=list: line 2 is not UTF-8; that name is "
                "skipped\r\n"
                "Vellix: --files-from=list: line 4 is not UTF-8; that name is "
                "skipped\r\n");
      EXPECT_EQ(steps, (std::vector<std::string>{"-9", "a.c", "b.c",
                                                 "\xC3\xA9.c", "z.c"}));
    } else {
      EXPECT_EQ(h.err.bytes, "");
      EXPECT_EQ(steps, (std::vector<std::string>{"-9", "a.c", "\xE9t\xE9.c",
                                                 "b.c", "\xED\xA0\x80.c",
                                                 "\xC3\xA9.c", "z.c"}));
    }
  }
}

}  // namespace
}  // namespace vellix
