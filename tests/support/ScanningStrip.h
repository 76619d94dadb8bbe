// The triangle-strip builder's greedy rule in its plainest form, for tests that hold the indexed
// builder to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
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

// An n by n grid of squares, two faces each in their winding (or only the first of each, so that
// no two faces share an edge), its vertices numbered from `first` on.
inline AFace Grid(int n, int first = 0, bool bothHalves = true) {
  AFace faces;
  const auto at = [&](int x, int y) { return static_cast<std::uint16_t>(first + y * (n + 1) + x); };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      faces.push_back({at(x, y), at(x + 1, y), at(x, y + 1), 0});
      if (bothHalves) faces.push_back({at(x, y + 1), at(x + 1, y), at(x + 1, y + 1), 0});
    }
  return faces;
}

inline AFace Shuffled(AFace faces, std::uint32_t seed) {
  std::shuffle(faces.begin(), faces.end(), std::mt19937(seed));
  return faces;
}

}  // namespace dravik::test
