/*
 * Writes the mesh tree depth first with an explicit stack rather than recursion, so a deep tree
 * cannot overflow the call stack; each entry carries its node and depth, and the depth sets the
 * indent.
 */
#include "scene/MeshDump.h"

#include <utility>
#include <vector>

#include "document/Format.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

std::string DumpMeshTree(const TMesh& root) {
  std::string out;
  std::vector<std::pair<const TMesh*, int>> stack{{&root, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    // Indent before the null check, so an empty child entry still lines up under its parent.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (!node) {
      out += "(empty)\n";
      continue;
    }
    const TVec3& lo = node->BoundsMin;
    const TVec3& hi = node->BoundsMax;
    out += Format("%s \"%s\" #%d v=%d f=%d tex=%d box=(%.2f, %.2f, %.2f)..(%.2f, %.2f, %.2f)\n",
                  {node->Kind.empty() ? std::string("-") : node->Kind, node->Name, node->Index,
                   node->Vertices.size(), node->Faces.size(), node->Attr.Texture, lo.x, lo.y, lo.z,
                   hi.x, hi.y, hi.z});
    // Children are pushed in reverse so that the first child is popped first, which keeps them in
    // array order.
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      stack.emplace_back(it->get(), depth + 1);
  }
  return out;
}

}  // namespace dravik
