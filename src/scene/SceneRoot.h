// The root of the scene tree of one document. The document itself knows nothing of scene nodes, so
// the window keeps one of these per document, bound to the document's container list.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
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

  // A new node bound to the document's container list, to be built from the container of an
  // Id. Its arrays come empty, with the memory of the arrays of a node the tree cleared last built
  // from the same container, when one is left: a model shown again, or a part of it, fills the
  // memory it had instead of taking fresh pages.
  std::unique_ptr<TMesh> NewNode(std::int32_t index = 0);
  // Stores a node into a slot of this tree and returns it. The node the slot held leaves the tree
  // but stays alive until Clear: bone lists of other nodes may still point into it.
  TMesh* Put(std::unique_ptr<TMesh>& slot, std::unique_ptr<TMesh> node);
  // Frees the tree and every node replaced since the last Clear. The memory of their arrays is
  // kept for the nodes made next (NewNode), until ReleaseSpareArrays: a window frees the scene
  // before it builds the next.
  void Clear();
  // Frees the memory kept by Clear that no node has taken: a build calls it when it is done.
  void ReleaseSpareArrays();
  // Changes with every Put and Clear, so that what was worked out for the tree (the view's pose)
  // can tell the tree is no longer the one it was made for.
  std::uint64_t Version() const { return version_; }

 private:
  // The arrays of one node, the large ones a build fills.
  struct TNodeArrays {
    AVer Vertices, SkinnedVertices, Normals;
    AFace Faces;
    AUColor Colors;
    AFColor FColors;
    ATCoord TexCoords1, TexCoords2;
  };
  void KeepArrays(TMesh& node);

  TContainers* containers_;
  std::unique_ptr<TMesh> mesh_;
  std::vector<std::unique_ptr<TMesh>> replaced_;
  std::unordered_multimap<std::int32_t, TNodeArrays> spare_;  // by the nodes' container Ids
  std::uint64_t version_ = 0;
};

}  // namespace dravik
