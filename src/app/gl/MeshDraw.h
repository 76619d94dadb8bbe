// The drawing of the scene nodes: the node tree of the shown container drawn in the passes of a
// frame (opaque and transparent geometry, bones, pick quads, markers), each node where the frame's
// pose puts it, with its render state, textures and vertex colours.
//
// The pose (animation/ScenePose.h) is worked out once before each frame, from the animation state
// and the manipulator drag; the passes and the pick frames drawn until the next frame only read
// it. What a node's drawing decides without GL (its pass, blend and depth functions, the corner
// arrays) comes from scene/NodeDrawData.h; this layer sets the GL state those give and submits the
// corners.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "animation/ScenePose.h"
#include "app/gl/GLFrame.h"
#include "scene/NodeDrawData.h"

namespace dravik {

class T3DView;
class TMesh;
class TSceneRoot;
struct TQBBuilds;

// What node drawing keeps across frames.
struct TMeshDrawState {
  // A node's faces named a corner its arrays do not hold. From then on no node is drawn (the
  // grid, the sites, the manipulator and the corner axes still are) until another document is
  // opened. Scene building leaves out of the drawing what does not fit a node's faces
  // (TMesh::LeftOut), so only arrays changed after the build get here.
  bool DrawFailed = false;
  // The texture of the last textured node drawn in this frame; nodes drawn in a row with the
  // same texture add their texture offsets up.
  std::int32_t LastBoundTexture = 0;
};

// The view's drawing of the nodes of a scene root. The view owns one and draws it unless another
// scene is set.
class TMeshDraw : public IScenePasses {
 public:
  explicit TMeshDraw(T3DView& view);

  // The scene drawn; null draws none. The root must outlive its use here.
  void SetRoot(TSceneRoot* root) {
    root_ = root;
    pose_.reset();
    KeepFaceData();
  }
  TSceneRoot* Root() const { return root_; }

  // The marker icon of groups (16 x 16, blue, green, red, alpha, bottom row first); null draws
  // their names alone.
  const std::uint8_t* DummyIcon = nullptr;
  // The building sites drawn while "QB Build" is down: the document's; null draws none. The
  // record must outlive its use here.
  TQBBuilds* Sites = nullptr;

  TMeshDrawState& State() { return state_; }
  const TMeshDrawState& State() const { return state_; }

  // The pose of the frame about to be drawn: while the shown model has clips and "Animation" or
  // "AnimEditor" is down the nodes follow the current clip at the frame's time, and the selected
  // node takes the manipulator drag; the manipulator's place goes to the view's state. Nothing
  // while no node is drawn.
  void EvaluatePose();
  // The pose the passes draw; none before the first evaluation of the scene.
  const TScenePose* Pose() const { return pose_ ? &*pose_ : nullptr; }

  bool HasRoot() const override;
  void DrawPass(int pass) override;
  int SiteCount() const override;
  TVec3D SitePosition(int index) const override;
  void DrawSite(int index, bool pick) override;
  void MarkSitesChanged() override;

 private:
  struct TFrame;
  // Whether the pose was made for the scene as it is now.
  bool PoseFits() const;
  bool Draw(TMesh& node, int pass, const TFrame& frame, std::size_t entry,
            const TMatrix& parentWorld);
  bool DrawFaces(TMesh& node, const TNodePose* pose, const std::array<float, 2>& texOffset,
                 const TFrame& frame);
  // The draw data of a node's faces, made the first time the node is drawn.
  const TFaceDrawData& FaceData(const TMesh& node);
  // The scene changed: its nodes' draw data goes, and lends its memory to the next scene's (what
  // the scene before that left unused is freed).
  void KeepFaceData();

  T3DView& view_;
  TSceneRoot* root_ = nullptr;
  TMeshDrawState state_;
  std::optional<TScenePose> pose_;
  const TMesh* poseRoot_ = nullptr;
  std::uint64_t poseVersion_ = 0;
  // Kept for the scene as it was when they were made: a scene built anew makes new nodes. The
  // index lists of a scene gone lend their memory to those of the next.
  std::unordered_map<const TMesh*, TFaceDrawData> faceData_;
  std::vector<std::vector<std::uint16_t>> spareIndices_;
  const TMesh* faceDataRoot_ = nullptr;
  std::uint64_t faceDataVersion_ = 0;
};

// The two-texture combiner: the unit-1 texture and the unit-0 texture mixed by the vertex colour's
// alpha, then multiplied by the vertex colour. SetupCombiner saves the texture and evaluator
// state first and leaves unit 1 active; RestoreCombiner puts back what it saved.
void SetupCombiner(TGL& gl);
void RestoreCombiner(TGL& gl);

// White corner brackets of a box, unlit.
void DrawBoxCorners(TGL& gl, const TMesh& node);

}  // namespace dravik
