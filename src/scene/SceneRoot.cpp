#include "scene/SceneRoot.h"

#include <utility>

namespace dravik {

TMesh* TSceneRoot::Put(std::unique_ptr<TMesh>& slot, std::unique_ptr<TMesh> node) {
  if (slot) replaced_.push_back(std::move(slot));
  slot = std::move(node);
  ++version_;
  return slot.get();
}

void TSceneRoot::Clear() {
  mesh_.reset();
  replaced_.clear();
  ++version_;
}

}  // namespace dravik
