// The class tree of a fuzz run. The window keeps one tree for its whole run, each walk clearing it
// and keeping its first blocks; a tree made for every input spent most of a small input's time on
// those blocks.
#pragma once

#include "schema/SchemaWalk.h"

namespace dravik::fuzz {

inline TClassTree& RunClassTree() {
  static TClassTree tree;
  return tree;
}

}  // namespace dravik::fuzz
