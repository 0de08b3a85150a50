#include "pdf/outline_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

// The settled tree as lines "number title sheet +descendants", indented
// two blanks a level.
std::string shown(const OutlineTree& tree) {
  std::string text;
  for (const size_t n : tree.order()) {
    const OutlineTree::Node& node = tree.node(n);
    size_t depth = 0;
    for (size_t p = node.parent; p != 0; p = tree.node(p).parent) ++depth;
    text += std::string(2 * depth, ' ') + std::to_string(node.number) + " " +
            node.title + " " + std::to_string(node.sheet) + " +" +
            std::to_string(node.descendants) + "\n";
  }
  return text;
}

TEST(OutlineTreeTest, NamesNestByFolderInTheirOwnOrder) {
  struct Case {
    std::vector<std::string> names;  // the i-th leads to sheet 10 + i
    std::string tree;
    int64_t items;
  };
  const std::vector<Case> cases = {
      {{"a.c", "b.c"}, "100 a.c 10 +0\n101 b.c 11 +0\n", 2},
      // Folders lead to their first file; a folder goes on only while its
      // names follow each other.
      {{"src/x/p.cpp", "src/x/q.cpp", "src/y/r.cpp", "top.c", "src/m.cpp"},
       "100 src/ 10 +5\n"
       "  101 x/ 10 +2\n"
       "    102 p.cpp 10 +0\n"
       "    103 q.cpp 11 +0\n"
       "  104 y/ 12 +1\n"
       "    105 r.cpp 12 +0\n"
       "106 top.c 13 +0\n"
       "107 src/ 14 +1\n"
       "  108 m.cpp 14 +0\n",
       9},
      // A folder holding only a folder is one item with it, however deep.
      {{"/usr/include/a.h", "/usr/include/b.h"},
       "100 /usr/include/ 10 +2\n  101 a.h 10 +0\n  102 b.h 11 +0\n",
       3},
      {{"/usr/include/a.h", "/usr/lib/b.h"},
       "100 /usr/ 10 +4\n"
       "  101 include/ 10 +1\n"
       "    102 a.h 10 +0\n"
       "  103 lib/ 11 +1\n"
       "    104 b.h 11 +0\n",
       5},
      // A backslash separates too; a name ending in one is a leaf.
      {{"dir\\f.c", "odd/"},
       "100 dir\\ 10 +1\n  101 f.c 10 +0\n102 odd/ 11 +0\n",
       3},
  };
  for (const Case& c : cases) {
    OutlineTree tree;
    for (size_t i = 0; i < c.names.size(); ++i)
      tree.add(c.names[i], static_cast<uint32_t>(10 + i));
    tree.settle(100);
    const std::string what = ::testing::PrintToString(c.names);
    EXPECT_EQ(shown(tree), c.tree) << what;
    EXPECT_EQ(tree.root().descendants, c.items) << what;
  }
}

TEST(OutlineTreeTest, DeepNamesNeedNoDeepCalls) {
  std::string name;
  for (int i = 0; i < 100000; ++i) name += i % 2 == 0 ? "a/" : "b/";
  OutlineTree tree;
  tree.add(name + "f.c", 1);
  tree.add(name + "g.c", 2);
  tree.settle(10);
  // The chain of lone folders is one item, holding the two files.
  ASSERT_EQ(tree.order().size(), 3u);
  EXPECT_EQ(tree.node(tree.order()[0]).title, name);
  EXPECT_EQ(tree.root().descendants, 3);
}

}  // namespace
}  // namespace vellix
