// A unit cube as another modelling program may write it: a 3DS file of one mesh without material
// and without texture coordinates, made with the project's own 3DS writer.
#pragma once

#include <cstdint>
#include <vector>

#include "models/File3ds.h"
#include "scene/ZypMeshLib.h"

namespace dravik::test {

// Its 8 corners lie at -0.5 and 0.5 on each axis; 12 faces, every one turned outwards.
inline std::vector<std::uint8_t> UntexturedCube3ds() {
  TMesh cube(nullptr);
  cube.Name = "cube";
  for (int i = 0; i < 8; ++i)
    cube.Vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  const std::uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    cube.Faces.push_back({q[0], q[1], q[2], 0});
    cube.Faces.push_back({q[0], q[2], q[3], 0});
  }
  return Encode3ds(cube).Bytes;
}

}  // namespace dravik::test
