// The bookmarks of a PDF listing as a tree: a folder for each folder part
// of the names, so that "src/listing/paging.cpp" is "paging.cpp" inside
// "listing/" inside "src/", and a leaf for each file. Names in one folder
// share it only while they follow each other, so that the bookmarks keep
// the listing's order; a folder that holds nothing but one other folder
// is one bookmark with it ("/usr/include/" rather than three).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vellix {

class OutlineTree {
 public:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();
  struct Node {
    std::string title;
    uint32_t sheet = 0;  ///< where the item leads: its first file's sheet
    double left = 0;     ///< and the left edge of the half it starts on
    bool folder = false;
    size_t parent = kNone;
    size_t first = kNone, last = kNone;  ///< children
    size_t next = kNone, prev = kNone;   ///< siblings
    /// Items below it, all of them shown (the folders are open).
    int64_t descendants = 0;
    /// Its object number, once settled.
    uint32_t number = 0;
  };

  OutlineTree();

  /// Adds the file `name` leading to `sheet`, at `left` points from its
  /// left edge; "/" and "\" end folders.
  void add(std::string_view name, uint32_t sheet, double left = 0);

  /// Merges each folder that holds only a folder with it, counts every
  /// node's descendants and numbers the items from `base` in the order
  /// they are to be written, parents before their children.
  void settle(uint32_t base);

  /// The outline itself, whose children are the top items.
  const Node& root() const { return nodes_[0]; }
  /// The index of each item, the root left out, in the order of their
  /// numbers; valid after settle().
  const std::vector<size_t>& order() const { return order_; }
  const Node& node(size_t n) const { return nodes_[n]; }

 private:
  size_t append(size_t parent, std::string_view title, uint32_t sheet,
                double left, bool folder);

  std::vector<Node> nodes_;
  std::vector<bool> merged_;  // into its parent, and no longer in the tree
  std::vector<size_t> order_;
};

}  // namespace vellix
