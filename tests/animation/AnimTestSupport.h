// Small builders shared by the animation tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "animation/AnimClips.h"
#include "animation/AnimKeys.h"
#include "animation/AnimTimer.h"

namespace dravik::test {

// A flat key of standard handles.
inline TAnimKey K(float time, float value) { return NewKey(time, value); }

inline TKeyData Track(std::string node, std::uint32_t keyType,
                      std::initializer_list<TAnimKey> keys, bool flag = false) {
  return {{std::move(node), flag, keyType}, keys};
}

inline TAnimClip Clip(std::string name, float duration, std::initializer_list<TKeyData> tracks) {
  TAnimClip c;
  c.Name = std::move(name);
  c.Duration = duration;
  c.Tracks = tracks;
  return c;
}

// Restores the animation globals a test changes.
struct AnimGlobalsScope {
  TAnimClip* current = CurrentClip;
  TAnimClip* base = BaseClip;
  float elapsed = AnimTimer.Elapsed;
  AnimGlobalsScope() = default;
  AnimGlobalsScope(const AnimGlobalsScope&) = delete;
  AnimGlobalsScope& operator=(const AnimGlobalsScope&) = delete;
  ~AnimGlobalsScope() {
    CurrentClip = current;
    BaseClip = base;
    AnimTimer.Elapsed = elapsed;
  }
};

}  // namespace dravik::test
