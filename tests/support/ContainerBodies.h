// Bodies of a few container types, for tests that build documents of them by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/ZypFileBuilder.h"

namespace dravik::test {

// An XGroup: its transform reference, its child list, bounds, bound mode and name index.
inline Bytes Group(std::uint32_t name, std::vector<std::uint32_t> childs,
                   std::uint32_t transform = 0) {
  Bytes b{0, 0, 0};
  PutVar(b, transform);
  PutVar(b, static_cast<std::uint32_t>(childs.size()));
  for (auto c : childs) PutVar(b, c);
  for (float f : {0.f, 1.f, 0.f, 2.5f}) PutF32(b, f);
  PutI32(b, 0);
  PutVar(b, name);
  return b;
}

// An XIntResourceDetails: the value, then the name index.
inline Bytes IntResource(std::int32_t value, std::uint32_t name) {
  Bytes b{0, 0, 0};
  PutI32(b, value);
  PutVar(b, name);
  return b;
}

// An XStringResourceDetails: the value's string index, then the name index.
inline Bytes StringResource(std::uint32_t value, std::uint32_t name) {
  Bytes b{0, 0, 0};
  PutVar(b, value);
  PutVar(b, name);
  return b;
}

// One building site of a level, with its names as string indices.
struct Site {
  std::uint32_t name = 0;
  float x = 0, y = 0, z = 0;
  std::uint8_t victory = 0, type = 0;
  std::int8_t bonus = 0;
  std::uint32_t buildingName = 0;
  std::int32_t player = 0;
  float orientation = 0;
  std::uint8_t connections = 0;
};
struct LevelBody {
  Bytes bytes;
  std::size_t siteStart = 0, siteEnd = 0;
};

// An XBroltExportedData of edition QB: the level fields, one reference point, the building sites
// (their block's place is kept), one phantom sphere and box, and the scenery effects.
// `extraPositions` more site positions than sites are stored.
inline LevelBody Level(const std::vector<Site>& sites, std::vector<std::uint32_t> effects = {},
                       int extraPositions = 0) {
  LevelBody l;
  Bytes& b = l.bytes;
  b = {0, 0, 0};
  PutU8(b, 2);  // Epoch
  PutF32(b, 10);
  PutF32(b, 500.5f);
  PutU8(b, 1);  // FogType
  PutU8(b, 4);  // SkyBoxType
  for (float f : {1.f, 2.f, 3.f}) PutF32(b, f);
  PutU8(b, 1);  // WaterType
  PutF32(b, -5);
  // Reference points.
  PutVar(b, 1);
  PutVar(b, 1);
  PutVar(b, 1);
  for (float f : {4.f, 5.f, 6.f}) PutF32(b, f);
  PutVar(b, 1);
  for (float f : {0.f, 1.f, 0.f}) PutF32(b, f);
  // Sites.
  l.siteStart = b.size();
  const auto n = static_cast<std::uint32_t>(sites.size());
  PutVar(b, n);
  for (const Site& s : sites) PutVar(b, s.name);
  PutVar(b, n + static_cast<std::uint32_t>(extraPositions));
  for (const Site& s : sites)
    for (float f : {s.x, s.y, s.z}) PutF32(b, f);
  for (int i = 0; i < extraPositions; ++i)
    for (float f : {7.f, 8.f, 9.f}) PutF32(b, f);
  PutVar(b, n);
  for (const Site& s : sites) PutU8(b, s.victory);
  PutVar(b, n);
  for (const Site& s : sites) PutU8(b, s.type);
  PutVar(b, n);
  for (const Site& s : sites) PutU8(b, static_cast<std::uint8_t>(s.bonus));
  PutVar(b, n);
  for (const Site& s : sites) PutVar(b, s.buildingName);
  PutVar(b, n);
  for (const Site& s : sites) PutI32(b, s.player);
  PutVar(b, n);
  for (const Site& s : sites) PutF32(b, s.orientation);
  PutVar(b, n);
  for (const Site& s : sites) PutU8(b, s.connections);
  l.siteEnd = b.size();
  // Phantom shapes.
  PutVar(b, 1);
  PutVar(b, 5);
  PutVar(b, 1);
  PutVar(b, 6);
  PutVar(b, 1);
  for (float f : {1.f, 1.f, 1.f}) PutF32(b, f);
  PutVar(b, 1);
  for (float f : {2.f, 2.f, 2.f}) PutF32(b, f);
  PutVar(b, 1);
  PutF32(b, 0.5f);
  PutVar(b, 1);
  for (float f : {3.f, 3.f, 3.f}) PutF32(b, f);
  // Scenery effects.
  PutVar(b, static_cast<std::uint32_t>(effects.size()));
  for (auto id : effects) PutVar(b, id);
  return l;
}

}  // namespace dravik::test
