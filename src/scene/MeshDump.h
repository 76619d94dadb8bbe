// The scene-node tree as text, one line a node, for the command-line dump and the tests.
#pragma once

#include <string>

namespace dravik {

class TMesh;

// One line a node, indented two spaces a level, children in array order:
//   KIND "Name" #Index v=VERTICES f=FACES tex=TEXTURE box=(x, y, z)..(x, y, z)
// with "-" for a node without kind and "(empty)" for an empty child entry.
std::string DumpMeshTree(const TMesh& root);

}  // namespace dravik
