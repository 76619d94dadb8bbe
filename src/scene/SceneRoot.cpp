/*
 * Owns the scene tree and recycles the memory of its nodes' arrays. Put keeps every node it
 * displaces in replaced_ rather than freeing it. Clear walks the tree and those displaced nodes,
 * parks each mesh-bearing node's arrays in spare_ under its container index, then frees the nodes.
 * NewNode hands parked arrays, emptied, to a fresh node of the same index, and ReleaseSpareArrays
 * drops whatever no node took. version_ rises on each Put and Clear.
 */
#include "scene/SceneRoot.h"

#include <utility>

namespace dravik {

namespace {

// Moves an array's memory into another, emptied.
template <typename T>
void TakeMemory(std::vector<T>& to, std::vector<T>& from) {
  // The assignment frees the old buffer of `to` and takes over the buffer of `from`; clear then
  // drops the elements but keeps that capacity.
  to = std::move(from);
  to.clear();
}

}  // namespace

std::unique_ptr<TMesh> TSceneRoot::NewNode(std::int32_t index) {
  auto node = std::make_unique<TMesh>(containers_);
  // spare_ is a multimap, so an index parked by several nodes yields one of its sets per call and
  // keeps the rest for later calls.
  const auto it = spare_.find(index);
  if (it == spare_.end()) return node;
  TNodeArrays& a = it->second;
  TakeMemory(node->Vertices, a.Vertices);
  TakeMemory(node->SkinnedVertices, a.SkinnedVertices);
  TakeMemory(node->Normals, a.Normals);
  TakeMemory(node->Faces, a.Faces);
  TakeMemory(node->Colors, a.Colors);
  TakeMemory(node->FColors, a.FColors);
  TakeMemory(node->TexCoords1, a.TexCoords1);
  TakeMemory(node->TexCoords2, a.TexCoords2);
  spare_.erase(it);
  return node;
}

TMesh* TSceneRoot::Put(std::unique_ptr<TMesh>& slot, std::unique_ptr<TMesh> node) {
  // The displaced node is only parked here, since other nodes may still point into its bone lists;
  // Clear frees it.
  if (slot) replaced_.push_back(std::move(slot));
  slot = std::move(node);
  ++version_;
  return slot.get();
}

void TSceneRoot::KeepArrays(TMesh& node) {
  // Most nodes (groups, transforms, bones) hold no arrays worth keeping.
  if (node.Vertices.capacity() == 0 && node.Faces.capacity() == 0) return;
  TNodeArrays a;
  a.Vertices = std::move(node.Vertices);
  a.SkinnedVertices = std::move(node.SkinnedVertices);
  a.Normals = std::move(node.Normals);
  a.Faces = std::move(node.Faces);
  a.Colors = std::move(node.Colors);
  a.FColors = std::move(node.FColors);
  a.TexCoords1 = std::move(node.TexCoords1);
  a.TexCoords2 = std::move(node.TexCoords2);
  spare_.emplace(node.Index, std::move(a));
}

void TSceneRoot::Clear() {
  // The root may be null when nothing is built; the check in the loop skips it.
  std::vector<TMesh*> nodes{mesh_.get()};
  for (const auto& node : replaced_) nodes.push_back(node.get());
  while (!nodes.empty()) {
    TMesh* node = nodes.back();
    nodes.pop_back();
    if (!node) continue;
    // Only the arrays move out, so the node's Children are still there to be pushed next.
    KeepArrays(*node);
    for (const auto& child : node->Children) nodes.push_back(child.get());
  }
  // Nodes are freed only after every reachable node has given up its arrays.
  mesh_.reset();
  replaced_.clear();
  ++version_;
}

void TSceneRoot::ReleaseSpareArrays() { spare_.clear(); }

}  // namespace dravik
