// Fuzz target of scene building from container bytes: loads the input as a container file, checks
// it for damaged geometry as an open does and, for the root and a bounded number of containers
// (FuzzDocument.h), walks the class tree from the container and builds its scene as selecting it
// does. Every node of the scene then goes through what the 3D view computes before it draws: the
// pose of the scene at the clip the build chose (transforms, skinning), the arrays its faces read,
// which must fit them, and its index list.
//
// Seeds: an empty document, and the sample document read in every edition.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzScene.h"
#include "FuzzTarget.h"
#include "animation/AnimationState.h"
#include "animation/ScenePose.h"
#include "scene/GeometryDamage.h"
#include "scene/NodeDrawData.h"

using namespace dravik;

// As for the container reader (ZypFuzz.cpp), with a scene besides: what the build counts against
// its budget (kFuzzSceneBytes) and what it does not count, the nodes' names and the room their
// arrays grow into.
const fuzz::THeapBound fuzz::kHeapBound{512, std::size_t{160} << 20};

namespace {

// Scene building leaves out of a node's drawing whatever its faces would read past.
void Draw(TMesh& node) {
  const TFaceDrawData faces = FaceDrawData(node.Faces);
  if (DrawsFaces(node) && !FacesFitSources(faces.Corners, ChooseFaceSources(node)))
    fuzz::Broken("the faces of a built node read past its arrays");
  for (const auto& child : node.Children)
    if (child) Draw(*child);
}

}  // namespace

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TAnimationState animation;
  TZyp doc;
  if (!LoadInput(doc, input)) return;
  // What the open says of damaged geometry, before the trees fill the containers' links.
  FindGeometryDamage(doc);
  TSceneRoot scene(&doc.Containers);
  const std::vector<std::int32_t> starts = StartIds(doc, input);
  for (std::int32_t id : starts) {
    TContainer* container = doc.Containers[id];
    if (!container) continue;
    BuildClassTree(doc, container, RunClassTree(), WalkOptions(starts.size()));
    BuildScene(doc, scene, *container, &animation);
    if (TMesh* root = scene.Mesh()) {
      EvaluateScenePose(*root, {animation.CurrentClip(), animation.BaseClip(), 0.5f}, {});
      Draw(*root);
    }
  }
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() { return ContainerFileSeeds(); }
