// The triangle-strip builder's greedy rule in its plainest form, for tests that hold the indexed
// builder to it.
#pragma once

#include <cstdint>
#include <utility>

#include "scene/ZypMeshLib.h"

namespace dravik::test {

inline bool IsDegenerateFace(const TFace& f) { return f.a == f.b || f.b == f.c || f.c == f.a; }

// The greedy rule as a plain scan of the whole array at every step, the way the strip was first
// built: slow, but plainly right, so the indexed builder must give exactly its strip.
inline IFace ScanningStrip(AFace faces) {
  if (faces.empty()) return {};
  for (std::size_t i = 1; i < faces.size(); ++i)
    if (IsDegenerateFace(faces[i])) faces[i].flag = kFaceTaken;
  faces[0].flag = kFaceTaken;
  IFace strip{faces[0].a, faces[0].b, faces[0].c};
  for (bool left = true; left;) {
    const bool odd = strip.size() % 2 == 1;
    std::uint16_t a = strip[strip.size() - 2], b = strip[strip.size() - 1];
    if (odd) std::swap(a, b);
    std::uint16_t next = b;
    left = false;
    for (TFace& f : faces) {
      if (f.flag == kFaceTaken) continue;
      if (a != b) {
        left = true;
        const bool ab = f.a == a && f.b == b, bc = f.b == a && f.c == b, ca = f.c == a && f.a == b;
        if (!ab && !bc && !ca) continue;
        next = ab ? f.c : bc ? f.a : f.b;
        f.flag = kFaceTaken;
        break;
      }
      if (!left) next = f.a;
      left = true;
      if (f.a == a) {
        next = odd ? f.b : f.c;
      } else if (f.b == a) {
        next = odd ? f.c : f.a;
      } else if (f.c == a) {
        next = odd ? f.a : f.b;
      } else {
        continue;
      }
      break;
    }
    strip.push_back(next);
  }
  return strip;
}

}  // namespace dravik::test
