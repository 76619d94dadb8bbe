// The manipulator drag on the selected scene node: while a move, rotate or scale drag is under way
// the node is drawn at its dragged value (the evaluation of its tracks, then the drag, then its
// matrix), the manipulator stands where the node's edited transform puts it, and the dragged value
// is kept for TAnimClip::RecordEdit, which turns the finished drag into keys.
//
// The pose evaluation (ScenePose.h) calls EvaluateSelectedNode in place of EvaluateNode for the
// node whose container Id is the navigation's SelectedId, with its parent's world matrix and the
// frame's projection; the frame takes the result's GizmoMatrix, and draws the result's
// RotateLines with lighting and texturing off.
#pragma once

#include <optional>
#include <string_view>

#include "animation/Interpolation.h"
#include "scene/Primitives.h"
#include "scene/ViewMaths.h"
#include "scene/ViewNavigation.h"

namespace dravik {

class TAnimClip;

// What the drag reads of the frame besides the navigation state.
struct TLiveDragView {
  TMatrixD Projection = IdentityMatrixD();  // the frame's, where the camera lives
  TViewport Viewport;
  bool MoveToolDown = false, RotateToolDown = false, ScaleToolDown = false;
};

struct TLiveDragResult {
  // The modelview the manipulator stands at, while a transform tool is down.
  std::optional<TMatrix> GizmoMatrix;
  // During a rotate drag: yellow lines from the node's origin to the point under the mouse and to
  // where the drag started, at a Transform relative to the modelview of the call.
  std::optional<TPrimitive> RotateLines;
};

// Applies the drag of `state` to the transform copy of the selected node, whose parent's world
// matrix is `modelview`: a move adds the displacement to Position; a rotate adds the angle turned
// about the restricted axis to the edited rotation (JointOrient for a joint, else Rotation); a
// scale multiplies Scale by the factors of the restricted axes. The first frame of a drag takes
// its start point (clearing MoveStarted, RotateStarted or ScaleStarted); the point under the mouse
// is taken at state.DragPoint, and a ray that meets nothing keeps the last one. While a tool is
// down, state.DragValue becomes the position, edited rotation or scale with the drag.
TLiveDragResult ApplyLiveDrag(TNodeTransform& transform, bool isJoint, const TMatrixD& modelview,
                              const TLiveDragView& view, TNavigationState& state);

// EvaluateNode for the selected node: its tracks, the live drag, then its local matrix (the drag
// shows on the node only when a track names it; the manipulator follows the drag anyway). Nothing
// happens for an empty name or no clip.
TLiveDragResult EvaluateSelectedNode(const TAnimClip* clip, const TAnimClip* base, float time,
                                     std::string_view nodeName, TNodeTransform& transform,
                                     TNodeAnimation& out, bool isJoint, const TMatrixD& modelview,
                                     const TLiveDragView& view, TNavigationState& state);

}  // namespace dravik
