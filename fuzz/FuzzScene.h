// Scene building for the fuzz targets: the window as scene building sees it, without widgets, and
// the build of one container's scene.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "animation/AnimationState.h"
#include "document/ZypLib.h"
#include "exchange/ImagePreview.h"
#include "exchange/UVData.h"
#include "scene/SceneRoot.h"
#include "scenebuild/BuildMesh.h"
#include "scenebuild/TextureUpload.h"

namespace dravik::fuzz {

// A class tree whose selected node is the built container and a clip box, as the window has;
// images met are decoded for the image page as the window does.
class TFuzzMeshHost : public TWindowlessMeshHost {
 public:
  TFuzzMeshHost(const TZyp& doc, const TContainer* selected)
      : TWindowlessMeshHost(selected), doc_(doc) {}
  void ShowImage(TContainer& image) override { dravik::ShowImage(image, doc_.GetEdition(), true); }

 private:
  const TZyp& doc_;
};

// A build's byte budget, as the window's is (SceneByteBudget), but smaller: an input that
// references one shape from everywhere still ends in a fraction of a second.
inline constexpr std::size_t kFuzzSceneBytes = std::size_t{32} << 20;

// Builds the scene of a container into the root as selecting it in the class tree does, its clip
// library into `animation` when one is given; the textures it queues are dropped.
inline TMeshBuild BuildScene(TZyp& doc, TSceneRoot& root, TContainer& container,
                             TAnimationState* animation = nullptr) {
  TFuzzMeshHost host(doc, &container);
  TTextureUploads textures;
  return BuildMesh(doc, root, host, textures, container, animation, kFuzzSceneBytes);
}

// The folder the textures an imported model names are looked up in: one that does not exist, so
// that the import keeps every image and no input reads a file of the machine it runs on.
inline constexpr const char* kNoTextureFolder = "/nonexistent";

// Whether two lists of positions hold the same values, bit for bit.
inline bool SamePoints(const AVer& a, const AVer& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TVec3)) == 0);
}

// Whether two lists of faces name the same corners in the same order (their flags aside).
inline bool SameCorners(const AFace& a, const AFace& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].a != b[i].a || a[i].b != b[i].b || a[i].c != b[i].c) return false;
  return true;
}

}  // namespace dravik::fuzz
