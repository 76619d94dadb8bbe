// The pose of the shown scene for one frame, worked out before the frame and then only read, by
// the frame's passes and by the pick frames drawn until the next one: every node's world matrix
// as the current clip and the manipulator drag leave it, the texture offset and the child choice
// the clip gives each node, the skinning matrices of the skinned shapes' bones and the positions
// they skin to, and what the drag of the selected node leaves for the manipulator and for
// recording. World matrices are the modelview a node is drawn at: the frame keeps its whole
// camera in the projection, so the modelview holds only the node transforms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/Primitives.h"
#include "scene/SceneMath.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

class TAnimClip;
struct TNavigationState;

struct TNodePose {
  const TMesh* Node = nullptr;
  // One past the last entry of the node's subtree: where its next sibling's entry is.
  std::size_t End = 0;
  // Its parent's world matrix: where a bone's axes and a joint's line start.
  TMatrix ParentWorld = IdentityMatrix();
  // Where the node's markers, geometry and children stand: the parent's world matrix times the
  // node's local matrix, or the parent's alone when the node has no transform.
  TMatrix World = IdentityMatrix();
  std::array<float, 2> TexOffset{};
  std::int32_t ChildIndex = 0;  // the child a child selector shows
  std::int32_t Skin = -1;       // its entry of TScenePose::Skins, for a skinned shape
};

struct TSkinPose {
  // Per bone of the shape (weight-column order): the bone's world matrix times its bind matrix;
  // none for a missing bone.
  std::vector<std::optional<TMatrix>> Matrices;
  AVer Positions;  // the shape's vertices, skinned
};

struct TScenePose {
  // Depth first: a node's entry, then the subtree of each of its non-null children in order.
  std::vector<TNodePose> Nodes;
  std::vector<TSkinPose> Skins;
  // The manipulator's modelview, when the drag of the selected node placed it (a transform tool
  // is down or a rotate drag is under way).
  std::optional<TMatrix> GizmoMatrix;
  // The lines of a rotate drag (in world coordinates), drawn with the node they belong to.
  std::optional<TPrimitive> RotateLines;
  const TMesh* RotateLinesNode = nullptr;
  // The selected node's position, edited rotation or scale with the drag applied, while a
  // transform tool is down; the navigation state keeps it too (DragValue), for recording.
  std::optional<TVec3> DragValue;

  // The entry at a position when it is the node's; null when the tree has changed since.
  const TNodePose* At(std::size_t index, const TMesh& node) const {
    return index < Nodes.size() && Nodes[index].Node == &node ? &Nodes[index] : nullptr;
  }
};

// The clip a pose follows.
struct TPoseAnimation {
  const TAnimClip* Clip = nullptr;  // none: every node keeps its own transform
  const TAnimClip* Base = nullptr;  // added to every other clip
  float Time = 0;                   // seconds
};

// The manipulator drag a pose applies to the selected node.
struct TPoseDrag {
  // The selection and the drag (start point, point under the mouse, displacement, DragValue),
  // which the evaluation moves on as the frame did; none applies no drag.
  TNavigationState* State = nullptr;
  bool MoveToolDown = false, RotateToolDown = false, ScaleToolDown = false;
};

// The pose of the tree under `root`. While it follows a clip, each named node takes its tracks'
// values in place of its transform fields (EvaluateTracks), and a node whose container Id is the
// selection takes the drag on top of them (ApplyLiveDrag, at the frame projection of the state's
// camera; a view of no size has none and applies no drag) before its local matrix is made.
// Skinned shapes ("SS" with weights and a first bone) are skinned with their bones' world
// matrices of this pose; a bone outside the tree lends its stored BoneMatrix.
TScenePose EvaluateScenePose(const TMesh& root, const TPoseAnimation& animation,
                             const TPoseDrag& drag);

}  // namespace dravik
