// Small builders shared by the animation tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "animation/AnimKeys.h"

namespace dravik::test {

// A flat key of standard handles.
inline TAnimKey K(float time, float value) { return NewKey(time, value); }

inline TKeyData Track(std::string node, std::uint32_t keyType, std::initializer_list<TAnimKey> keys,
                      bool flag = false) {
  return {{std::move(node), flag, keyType}, keys};
}

inline TAnimClip Clip(std::string name, float duration, std::initializer_list<TKeyData> tracks) {
  TAnimClip c;
  c.Name = std::move(name);
  c.Duration = duration;
  c.Tracks = tracks;
  return c;
}

}  // namespace dravik::test
