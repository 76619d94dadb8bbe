// Bodies of a few container types, for tests that build documents of them by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "support/ZypFileBuilder.h"

namespace dravik::test {

// An XGroup: its transform reference, its child list, bounds, bound mode and name index.
inline Bytes Group(std::uint32_t name, std::vector<std::uint32_t> childs, std::uint32_t transform = 0) {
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

}  // namespace dravik::test
