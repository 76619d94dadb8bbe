/*
 * Builds one frame's pose of a scene tree. TPoseBuilder walks the tree depth first and appends one
 * entry per node in visit order, each holding the node's world matrix: its animated local matrix
 * applied after the parent's world matrix. When a drag view exists, the selected node goes through
 * EvaluateSelectedNode instead of EvaluateNode, and its manipulator matrix, rotate lines and
 * dragged value are copied into the pose. After the walk, the skinned nodes get bone matrices and
 * vertex positions from the posed bones.
 */
#include "animation/ScenePose.h"

#include <unordered_map>
#include <utility>

#include "animation/Interpolation.h"
#include "animation/LiveDrag.h"
#include "scene/NodeDrawData.h"
#include "scene/ViewMaths.h"
#include "scene/ViewNavigation.h"

namespace dravik {

namespace {

class TPoseBuilder {
 public:
  TPoseBuilder(const TPoseAnimation& animation, const TPoseDrag& drag)
      : animation_(animation), drag_(drag) {
    // Without a clip or a navigation state no view is made, and no node counts as dragged.
    if (!animation_.Clip || !drag_.State) return;
    const TNavigationState& state = *drag_.State;
    // The camera is the frame's to change (its yaw wraps once a frame): a copy places the drag.
    TViewCamera camera = state.ViewCamera;
    if (const auto frame = FrameProjection(camera, state.ViewWidth, state.ViewHeight)) {
      TLiveDragView view;
      view.Projection = frame->Projection;
      view.Viewport = frame->Viewport;
      view.MoveToolDown = drag_.MoveToolDown;
      view.RotateToolDown = drag_.RotateToolDown;
      view.ScaleToolDown = drag_.ScaleToolDown;
      view_ = view;
    }
  }

  TScenePose Build(const TMesh& root) {
    Visit(root, IdentityMatrix());
    Skin();
    return std::move(pose_);
  }

 private:
  bool Dragged(const TMesh& node) const {
    // A node whose Index is 0 never counts as dragged, even when SelectedId is 0.
    return view_ && node.Index != 0 && node.Index == drag_.State->SelectedId;
  }

  void Visit(const TMesh& node, const TMatrix& parentWorld) {
    const std::size_t at = pose_.Nodes.size();
    pose_.Nodes.emplace_back();
    TNodeAnimation anim;
    // Without a clip the entry keeps the node's own local matrix and zero texture offset.
    anim.LocalMatrix = node.LocalMatrix;
    if (animation_.Clip) Animate(node, parentWorld, anim);

    TNodePose& p = pose_.Nodes[at];
    p.Node = &node;
    p.ParentWorld = parentWorld;
    // A node with TransformKind 0 takes its parent's world matrix unchanged and ignores its local
    // matrix.
    p.World = node.TransformKind != 0 ? GLProduct(parentWorld, anim.LocalMatrix) : parentWorld;
    p.TexOffset = {anim.TexOffset[0], anim.TexOffset[1]};
    p.ChildIndex = anim.ChildIndex;
    // Skinning waits until the whole tree is posed, since bones may come after the skinned node.
    if (UsesSkinning(node)) skinned_.push_back(at);

    // The entry moves as the list grows: the world matrix is taken first.
    const TMatrix world = p.World;
    for (const auto& child : node.Children)
      if (child) Visit(*child, world);
    // The node's subtree occupies entries at through End - 1.
    pose_.Nodes[at].End = pose_.Nodes.size();
  }

  void Animate(const TMesh& node, const TMatrix& parentWorld, TNodeAnimation& anim) {
    TNodeTransform transform = TNodeTransform::Of(node);
    // Nodes of kind "BG" are treated as joints.
    const bool joint = node.Kind == "BG";
    const TAnimClip* clip = animation_.Clip;
    if (!Dragged(node)) {
      EvaluateNode(clip, animation_.Base, animation_.Time, node.Name, transform, anim, joint);
      return;
    }
    TLiveDragResult result =
        EvaluateSelectedNode(clip, animation_.Base, animation_.Time, node.Name, transform, anim,
                             joint, ToMatrixD(parentWorld), *view_, *drag_.State);
    if (result.GizmoMatrix) pose_.GizmoMatrix = result.GizmoMatrix;
    if (result.RotateLines) {
      // The lines came relative to the parent's world matrix; this product places them in the
      // scene.
      result.RotateLines->Transform = GLProduct(parentWorld, result.RotateLines->Transform);
      pose_.RotateLines = std::move(result.RotateLines);
      pose_.RotateLinesNode = &node;
    }
    // A node without a name takes no drag.
    if (!node.Name.empty() &&
        (view_->MoveToolDown || view_->RotateToolDown || view_->ScaleToolDown))
      pose_.DragValue = drag_.State->DragValue;
  }

  void Skin() {
    if (skinned_.empty()) return;
    std::unordered_map<const TMesh*, std::size_t> entries;
    entries.reserve(pose_.Nodes.size());
    for (std::size_t i = 0; i < pose_.Nodes.size(); ++i) entries.emplace(pose_.Nodes[i].Node, i);
    const auto boneWorld = [&](const TMesh& bone) {
      const auto found = entries.find(&bone);
      // A bone that is not in the walked tree keeps its stored BoneMatrix.
      return found != entries.end() ? pose_.Nodes[found->second].World : bone.BoneMatrix;
    };
    for (const std::size_t at : skinned_) {
      const TMesh& node = *pose_.Nodes[at].Node;
      TSkinPose skin;
      skin.Matrices = SkinMatrices(node, boneWorld);
      SkinVertices(node, skin.Matrices, skin.Positions);
      // The entry holds the index of its skin in Skins.
      pose_.Nodes[at].Skin = static_cast<std::int32_t>(pose_.Skins.size());
      pose_.Skins.push_back(std::move(skin));
    }
  }

  const TPoseAnimation& animation_;
  const TPoseDrag& drag_;
  std::optional<TLiveDragView> view_;  // set when the drag applies
  TScenePose pose_;
  std::vector<std::size_t> skinned_;
};

}  // namespace

TScenePose EvaluateScenePose(const TMesh& root, const TPoseAnimation& animation,
                             const TPoseDrag& drag) {
  return TPoseBuilder(animation, drag).Build(root);
}

}  // namespace dravik
