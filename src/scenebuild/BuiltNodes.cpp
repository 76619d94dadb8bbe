#include "scenebuild/BuiltNodes.h"

#include <algorithm>

#include "scene/ZypMeshLib.h"

namespace dravik {

void TBuiltNodes::Made(TMesh& node, TMesh* replaced, bool slotInTree) {
  if (replaced && slotInTree) LeaveTree(*replaced);
  const std::uint64_t order = next_++;
  order_[&node] = order;
  byIndex_[node.Index].Entries.push_back({order, &node});
  if (!slotInTree) left_.insert(&node);
}

void TBuiltNodes::Reindexed(TMesh& node) {
  const auto made = order_.find(&node);
  if (made == order_.end()) return;
  // Among the entries still searched, in the order the nodes were made.
  TList& list = byIndex_[node.Index];
  const auto from = list.Entries.begin() + static_cast<std::ptrdiff_t>(list.Start);
  const auto at =
      std::upper_bound(from, list.Entries.end(), made->second,
                       [](std::uint64_t order, const TEntry& e) { return order < e.Order; });
  list.Entries.insert(at, {made->second, &node});
}

bool TBuiltNodes::Found(const TEntry& e, std::int32_t index) const {
  return e.Node->Index == index && InTree(*e.Node);
}

TMesh* TBuiltNodes::First(std::int32_t index, const TMesh* except) {
  const auto it = byIndex_.find(index);
  if (it == byIndex_.end()) return nullptr;
  TList& list = it->second;
  // A node that left the tree never comes back, and one that stands for another container now is
  // listed again under the same Id if it ever stands for this one again: both can go for good.
  while (list.Start < list.Entries.size() && !Found(list.Entries[list.Start], index)) ++list.Start;
  for (std::size_t i = list.Start; i < list.Entries.size(); ++i) {
    const TEntry& e = list.Entries[i];
    if (e.Node != except && Found(e, index)) return e.Node;
  }
  return nullptr;
}

void TBuiltNodes::LeaveTree(TMesh& node) {
  std::vector<TMesh*> stack{&node};
  while (!stack.empty()) {
    TMesh* n = stack.back();
    stack.pop_back();
    if (!left_.insert(n).second) continue;
    for (const auto& child : n->Children)
      if (child) stack.push_back(child.get());
  }
}

}  // namespace dravik
