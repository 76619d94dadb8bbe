// The root of the scene tree of one document. The document itself knows nothing of scene nodes, so
// the window keeps one of these per document, bound to the document's container list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/ZypMeshLib.h"

namespace dravik {

class TSceneRoot {
 public:
  explicit TSceneRoot(TContainers* containers) : containers_(containers) {}
  TSceneRoot(const TSceneRoot&) = delete;
  TSceneRoot& operator=(const TSceneRoot&) = delete;

  TContainers* Containers() const { return containers_; }
  // The root node of the shown container; null while nothing is built.
  TMesh* Mesh() const { return mesh_.get(); }
  // The root slot that scene building fills.
  std::unique_ptr<TMesh>& Slot() { return mesh_; }

  // A new node bound to the document's container list.
  std::unique_ptr<TMesh> NewNode() const { return std::make_unique<TMesh>(containers_); }
  // Stores a node into a slot of this tree and returns it. The node the slot held leaves the tree
  // but stays alive until Clear: bone lists of other nodes may still point into it.
  TMesh* Put(std::unique_ptr<TMesh>& slot, std::unique_ptr<TMesh> node);
  // Frees the tree and every node replaced since the last Clear.
  void Clear();
  // Changes with every Put and Clear, so that what was worked out for the tree (the view's pose)
  // can tell the tree is no longer the one it was made for.
  std::uint64_t Version() const { return version_; }

 private:
  TContainers* containers_;
  std::unique_ptr<TMesh> mesh_;
  std::vector<std::unique_ptr<TMesh>> replaced_;
  std::uint64_t version_ = 0;
};

}  // namespace dravik
