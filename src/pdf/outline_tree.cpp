/*
 * Grows a tree one name at a time in a single table whose indices serve as links, node 0 being the
 * root. settle() then folds chains of lone folders, lists the remaining items depth first, and
 * counts and numbers them from that list. Folded nodes stay in the table but are unlinked, so
 * order_ tells which items exist. Names are added before settle(), as a folded title like
 * "usr/include/" no longer matches a single part.
 */
#include "pdf/outline_tree.h"

namespace vellix {

OutlineTree::OutlineTree() {
  nodes_.emplace_back();
  merged_.push_back(false);
}

size_t OutlineTree::append(size_t parent, std::string_view title,
                           uint32_t sheet, double left, bool folder) {
  const size_t n = nodes_.size();
  Node& node = nodes_.emplace_back();
  merged_.push_back(false);
  node.title = std::string(title);
  node.sheet = sheet;
  node.left = left;
  node.folder = folder;
  node.parent = parent;
  Node& p = nodes_[parent];
  if (p.last == kNone) {
    p.first = n;
  } else {
    nodes_[p.last].next = n;
    node.prev = p.last;
  }
  p.last = n;
  return n;
}

void OutlineTree::add(std::string_view name, uint32_t sheet, double left) {
  size_t at = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\");
    // A name that ends in a separator is a leaf as it stands.
    if (end == std::string_view::npos || end + 1 == name.size()) break;
    // The part keeps its separator: "/usr/a.h" gives "/", "usr/" and the leaf "a.h".
    const std::string_view part = name.substr(0, end + 1);
    name.remove_prefix(end + 1);
    const size_t last = nodes_[at].last;
    // Only the last child is compared, so "a/x", "b/y", "a/z" make two "a/" folders.
    if (last != kNone && nodes_[last].folder && nodes_[last].title == part) {
      at = last;
    } else {
      at = append(at, part, sheet, left, true);
    }
  }
  append(at, name, sheet, left, false);
}

void OutlineTree::settle(uint32_t base) {
  // A parent comes before its children in the table, so one pass merges
  // every chain of lone folders into its first.
  for (size_t n = 1; n < nodes_.size(); ++n) {
    if (merged_[n]) continue;
    Node& node = nodes_[n];
    while (node.folder && node.first != kNone && node.first == node.last &&
           nodes_[node.first].folder) {
      merged_[node.first] = true;
      const Node child = nodes_[node.first];
      node.title += child.title;
      node.first = child.first;
      node.last = child.last;
      // The descendant counts below climb by parent, so the adopted children must point here.
      for (size_t c = child.first; c != kNone; c = nodes_[c].next)
        nodes_[c].parent = n;
    }
  }
  // Depth first, without recursion: names can hold thousands of folders.
  order_.clear();
  std::vector<size_t> stack = {0};
  while (!stack.empty()) {
    const size_t n = stack.back();
    stack.pop_back();
    if (n != 0) order_.push_back(n);
    // Pushed last to first, so that the first child is popped first.
    for (size_t c = nodes_[n].last; c != kNone; c = nodes_[c].prev)
      stack.push_back(c);
  }
  for (Node& node : nodes_) node.descendants = 0;
  // Backwards, each node's count is complete before its parent adds it.
  for (size_t i = order_.size(); i-- > 0;) {
    const Node& node = nodes_[order_[i]];
    nodes_[node.parent].descendants += 1 + node.descendants;
  }
  for (size_t i = 0; i < order_.size(); ++i)
    nodes_[order_[i]].number = base + static_cast<uint32_t>(i);
}

}  // namespace vellix
