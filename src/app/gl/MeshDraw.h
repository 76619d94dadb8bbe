// The drawing of the scene nodes: the node tree of the shown container drawn in the passes of a
// frame (opaque and transparent geometry, bones, pick quads, markers), each node under its
// animated transform, with its render state, textures, vertex colours and skinning.
//
// What a node's drawing decides without GL (its pass, blend and depth functions, the corner
// arrays, the skinned positions) comes from scene/NodeDrawData.h; this layer sets the GL state
// those give and submits the corners.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/gl/GLFrame.h"

namespace dravik {

class T3DView;
class TMesh;
class TSceneRoot;
struct TNodeAnimation;
struct TQBBuilds;
struct TNodeTransform;

// What node drawing keeps across frames.
struct TMeshDrawState {
  // A node's faces named a corner its arrays do not hold. From then on no node is drawn (the
  // grid, the sites, the manipulator and the corner axes still are), for the rest of the run.
  bool DrawFailed = false;
  // The texture of the last textured node drawn in this frame; nodes drawn in a row with the
  // same texture add their texture offsets up.
  std::int32_t LastBoundTexture = 0;
  // The node whose container is the selected one, as last drawn; null when none was drawn.
  TMesh* SelectedMesh = nullptr;
};

// The view's drawing of the nodes of a scene root. The view owns one and draws it unless another
// scene is set.
class TMeshDraw : public IScenePasses {
 public:
  explicit TMeshDraw(T3DView& view);

  // The scene drawn; null draws none. The root must outlive its use here. The selected node of
  // the scene drawn before is forgotten.
  void SetRoot(TSceneRoot* root) {
    root_ = root;
    state_.SelectedMesh = nullptr;
  }
  TSceneRoot* Root() const { return root_; }

  // The shown model has clips: while "Animation" or "AnimEditor" is down, nodes follow the
  // current clip at the animation clock's time.
  bool AnimPresent = false;
  // The time of the animation editor's slider while the editor shows it; none plays the clock.
  std::function<std::optional<float>()> SliderTime;
  // The marker icon of groups (16 x 16, blue, green, red, alpha, bottom row first); null draws
  // their names alone.
  const std::uint8_t* DummyIcon = nullptr;
  // The building sites drawn while "QB Build" is down: the document's; null draws none. The
  // record must outlive its use here.
  TQBBuilds* Sites = nullptr;

  TMeshDrawState& State() { return state_; }
  const TMeshDrawState& State() const { return state_; }

  bool HasRoot() const override;
  void DrawPass(int pass) override;
  int SiteCount() const override;
  TVec3D SitePosition(int index) const override;
  void DrawSite(int index, bool pick) override;
  void MarkSitesChanged() override;

 private:
  struct TFrame;
  bool Draw(TMesh& node, int pass, const TFrame& frame);
  bool DrawFaces(TMesh& node, const float texOffset[3], const TFrame& frame);
  void EvaluateDragged(TMesh& node, TNodeTransform& transform, TNodeAnimation& anim, int pass,
                       const TFrame& frame);

  T3DView& view_;
  TSceneRoot* root_ = nullptr;
  TMeshDrawState state_;
};

// The two-texture combiner: the unit-1 texture and the unit-0 texture mixed by the vertex colour's
// alpha, then multiplied by the vertex colour. SetupCombiner saves the texture and evaluator
// state first and leaves unit 1 active; RestoreCombiner puts back what it saved.
void SetupCombiner(TGL& gl);
void RestoreCombiner(TGL& gl);

// White corner brackets of a box, unlit.
void DrawBoxCorners(TGL& gl, const TMesh& node);

}  // namespace dravik
