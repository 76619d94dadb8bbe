// The nodes one scene build has made, by the Id of the container each stands for, and whether
// each is still part of the tree. Building asks for the first node of the tree made from a
// container once for every group (a repeated group becomes a leaf) and once for every bone of a
// skinned shape; searching the whole tree each time made building a model of many groups take
// time in the square of its size.
//
// A build from an empty tree makes its nodes in the tree's depth-first order: a node goes into the
// slot being built (whatever the slot held leaves the tree, with all under it) or into a child
// slot of a node made before it, and the slots before it in that order are never built into
// again. So of the nodes made from a container, the first one still in the tree is the one a
// depth-first search of the tree would find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dravik {

class TMesh;

class TBuiltNodes {
 public:
  // A node was made into a slot that held `replaced` (null when it was empty); `slotInTree` tells
  // whether the slot is part of the tree (the root's slot, or a child slot of a node in the tree).
  // The node's Index is already set.
  void Made(TMesh& node, TMesh* replaced, bool slotInTree);
  // A node made earlier now stands for another container (its Index was set anew).
  void Reindexed(TMesh& node);
  // Whether a node made in this build is part of the tree.
  bool InTree(const TMesh& node) const { return !left_.contains(&node); }
  // The first node of the tree in depth-first order whose Index is `index`, other than `except`;
  // null when there is none.
  TMesh* First(std::int32_t index, const TMesh* except);

 private:
  struct TEntry {
    std::uint64_t Order = 0;  // when the node was made
    TMesh* Node = nullptr;
  };
  struct TList {
    std::size_t Start = 0;  // the entries before it can no longer be found
    std::vector<TEntry> Entries;
  };
  bool Found(const TEntry& e, std::int32_t index) const;
  void LeaveTree(TMesh& node);

  std::unordered_map<std::int32_t, TList> byIndex_;
  std::unordered_map<const TMesh*, std::uint64_t> order_;
  std::unordered_set<const TMesh*> left_;  // nodes no longer in the tree
  std::uint64_t next_ = 0;
};

}  // namespace dravik
