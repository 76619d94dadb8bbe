/*
 * Implements the scene node's own operations: freeing its owned child tree, finding a node by name
 * or container Id, keeping its bounding box, computing world bounds, and looking up containers by
 * Id in the node's list. The destructor, the searches and GetWorldBounds all walk Children with an
 * explicit stack instead of recursing. A node's box lives in BoundsMin and BoundsMax; ResetBounds
 * empties it before AddBoundsPoint grows it.
 */
#include "scene/ZypMeshLib.h"

#include <bit>
#include <utility>

#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "schema/SchemaWalk.h"

namespace dravik {

// Fixes the exact bit pattern of the empty-box limit, so any change to the literal or to how it
// rounds fails the build.
static_assert(std::bit_cast<std::uint32_t>(kEmptyBoundsLimit) == 0x7F7FC99Eu);

TMesh::TMesh(TContainers* containers) : Containers(containers) {}

TMesh::~TMesh() {
  // Iteratively, so that a deep tree cannot exhaust the stack: every node handed to `pending` has
  // its children taken out before it is destroyed.
  std::vector<std::unique_ptr<TMesh>> pending;
  for (auto& child : Children)
    if (child) pending.push_back(std::move(child));
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<TMesh> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Children)
      if (child) pending.push_back(std::move(child));
    node->Children.clear();
  }
  Bones.clear();
}

namespace {

// Depth first, a node before its children, children in array order; null children skipped.
template <typename Node, typename Pred>
Node* FindFirst(Node* root, Pred pred) {
  std::vector<Node*> stack{root};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    if (pred(*node)) return node;
    // Children are pushed last to first so the first child is popped first, which gives the array
    // order the searches promise.
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      if (*it) stack.push_back(it->get());
  }
  return nullptr;
}

}  // namespace

TMesh* TMesh::FindByName(std::string_view name) {
  return FindFirst(this, [&](const TMesh& n) { return n.Name == name; });
}
const TMesh* TMesh::FindByName(std::string_view name) const {
  return FindFirst(this, [&](const TMesh& n) { return n.Name == name; });
}
TMesh* TMesh::FindByIndex(std::int32_t index) {
  return FindFirst(this, [&](const TMesh& n) { return n.Index == index; });
}
const TMesh* TMesh::FindByIndex(std::int32_t index) const {
  return FindFirst(this, [&](const TMesh& n) { return n.Index == index; });
}

void TMesh::ResetBounds() {
  // The box starts inverted on every axis, with min above max, so it holds nothing until points
  // are added.
  BoundsMin = {kEmptyBoundsLimit, kEmptyBoundsLimit, kEmptyBoundsLimit};
  BoundsMax = {-kEmptyBoundsLimit, -kEmptyBoundsLimit, -kEmptyBoundsLimit};
}

void TMesh::AddBoundsPoint(const TVec3& p) { GrowBox(BoundsMin, BoundsMax, p); }

void TMesh::GetWorldBounds(TVec3& boxMin, TVec3& boxMax, const TMatrix& modelview) const {
  struct Item {
    const TMesh* node;
    TMatrix above;
  };
  // Each stack item carries the product of every matrix above its node, so the children are pushed
  // with their parent's combined matrix.
  std::vector<Item> stack{{this, modelview}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const TMesh& n = *item.node;
    // The local matrix applies whatever the transform kind says.
    const TMatrix m = GLProduct(item.above, n.LocalMatrix);
    // All-zero bounds mark a node without a box of its own; its corners are skipped but its
    // children are still pushed.
    const TVec3 zero{};
    if (!(n.BoundsMin == zero && n.BoundsMax == zero)) {
      GrowBox(boxMin, boxMax, TransformPoint(m, n.BoundsMin));
      GrowBox(boxMin, boxMax, TransformPoint(m, n.BoundsMax));
    }
    for (auto it = n.Children.rbegin(); it != n.Children.rend(); ++it)
      if (*it) stack.push_back({it->get(), m});
  }
}

const TContainer* ContainerAt(const TContainers* list, std::int32_t index) {
  // Id 0 never names a container here, and Ids at or past Count() give null before Get is called.
  if (!list || index <= 0 || index >= list->Count()) return nullptr;
  return list->Get(index);
}

const TContainer* ImageAt(const TContainers* list, std::int32_t index) {
  const TContainer* c = ContainerAt(list, index);
  // A container of any other type gives null, so callers treat a non-image Id the same as a
  // missing one.
  return c && c->Type == XTypes::XImage ? c : nullptr;
}

TContainer* ImageAt(TContainers* list, std::int32_t index) {
  // The non-const overload reuses the const one's checks and only casts the result back.
  return const_cast<TContainer*>(ImageAt(static_cast<const TContainers*>(list), index));
}

const TContainer* TMesh::ContainerAt(std::int32_t index) const {
  return dravik::ContainerAt(Containers, index);
}

std::string TMesh::Caption() const {
  // A node built from a container shows that container's caption; otherwise it falls back to its
  // Name in quotes, as in "dummy" for a default node.
  const TContainer* c = ContainerAt(Index);
  return c ? ContainerCaption(*c) : Format("\"%s\"", {Name});
}

}  // namespace dravik
