/*
 * Applies a manipulator drag to the selected node's transform copy and turns a finished drag into
 * keys. ApplyLiveDrag rebuilds the node's matrix chain in double precision with TDragMatrix:
 * position, then rotation, then, for a joint, joint orient and rot orient, then scale. It picks
 * the point under the mouse at the place in that chain where the active tool acts, and changes
 * Position, the edited rotation or Scale. EvaluateSelectedNode runs this between evaluating the
 * tracks and building the local matrix. RecordEdit later clears the drag flag, calls SetKey once
 * for each moved axis with the stored DragValue, and sorts the tracks.
 */
#include "animation/LiveDrag.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

#include "animation/KeyEditing.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// Colour of the rotate lines, which are drawn unlit.
constexpr TRGBA kYellow{1, 1, 0, 1};

// The current matrix of the drag, relative to the modelview of the call, as the GL calls it
// stands in for would leave it.
class TDragMatrix {
 public:
  const TMatrixD& Get() const { return m_; }
  void Load(const TMatrixD& m) { m_ = m; }
  void Translate(double x, double y, double z) { Mul(TranslationMatrixD(x, y, z)); }
  void Scale(double x, double y, double z) { Mul(ScalingMatrixD(x, y, z)); }
  void RotateZ(double radians) { Mul(RotationMatrixD(radians, 0, 0, 1)); }
  void RotateY(double radians) { Mul(RotationMatrixD(radians, 0, 1, 0)); }
  void RotateX(double radians) { Mul(RotationMatrixD(radians, 1, 0, 0)); }
  // About z first, then y, then x.
  void Rotate(const TVec3& a) {
    RotateZ(a.z);
    RotateY(a.y);
    RotateX(a.x);
  }

 private:
  // The new matrix is the right factor, so each call acts in the space left by the calls before
  // it. The order of the calls is therefore the order of the node's chain.
  void Mul(const TMatrixD& b) { m_ = GLProductD(m_, b); }
  TMatrixD m_ = IdentityMatrixD();
};

TVec3 ToVec3(const TVec3D& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Any axis other than 0 or 1 reads z.
float Component(const TVec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The axes a restriction moves: x for X, XY, XZ and all; y for Y, XY, YZ and all; z for Z, YZ,
// XZ and all.
bool AxisMoves(int restrictAxis, int axis) {
  switch (axis) {
    case 0:
      return restrictAxis == AxisX || restrictAxis == AxisXY || restrictAxis == AxisXZ ||
             restrictAxis == AxisAll;
    case 1:
      return restrictAxis == AxisY || restrictAxis == AxisXY || restrictAxis == AxisYZ ||
             restrictAxis == AxisAll;
    case 2:
      return restrictAxis == AxisZ || restrictAxis == AxisYZ || restrictAxis == AxisXZ ||
             restrictAxis == AxisAll;
    default: return false;
  }
}

}  // namespace

TLiveDragResult ApplyLiveDrag(TNodeTransform& transform, bool isJoint, const TMatrixD& modelview,
                              const TLiveDragView& view, TNavigationState& state) {
  TLiveDragResult result;
  TDragMatrix current;
  // Turns a matrix relative to the parent into the modelview, with the parent's world matrix as
  // the left factor.
  auto world = [&](const TMatrixD& relative) { return GLProductD(modelview, relative); };
  // The point under the mouse on a manipulator axis or plane at a relative matrix; a ray that
  // meets nothing leaves the last point.
  auto pick = [&](int axisCode, const TMatrixD& relative) {
    PickManipulatorPoint(axisCode, state.ManipHitPoint, state.DragPoint.X, state.DragPoint.Y,
                         {world(relative), view.Projection, view.Viewport});
  };
  TVec3& p = transform.Position;
  TVec3& s = transform.Scale;
  // The drag writes straight into the transform copy through these references; the rotate drag
  // changes only this one rotation.
  TVec3& edited = isJoint ? transform.JointOrient : transform.Rotation;

  // The chain starts at the position the tracks gave, before this frame's move, so the axes are
  // picked where the undragged node stands.
  current.Translate(p.x, p.y, p.z);

  // Move.
  if (state.Moving) {
    pick(state.RestrictAxis, current.Get());
    if (state.MoveStarted) {
      state.MoveStarted = false;
      state.DragStart = state.ManipHitPoint;
    }
    // The offset is measured from the drag's start point, not from the last frame, because
    // Position is read anew each time the pose is built. Example: start (1, 0, 0) and hit (1.5, 0,
    // 0) give an offset of 0.5 in x, added once.
    state.DragOffset = state.ManipHitPoint - state.DragStart;
    current.Translate(state.DragOffset.x, state.DragOffset.y, state.DragOffset.z);
    p = AddVec(p, ToVec3(state.DragOffset));
  }
  if (view.MoveToolDown) {
    result.GizmoMatrix = ToMatrix(world(current.Get()));
    // The position with the move, which RecordEdit later keys.
    state.DragValue = p;
  }

  // Rotate: the base the edited rotation turns from.
  TMatrixD base = current.Get();
  current.Rotate(transform.Rotation);
  if (isJoint) {
    base = current.Get();
    current.Rotate(transform.JointOrient);
  }
  if (state.Rotating) {
    // The plane the restricted axis turns in, at the rotations applied before that axis's own.
    TDragMatrix at = current;
    int plane = -1;
    switch (state.RestrictAxis) {
      case AxisX: plane = AxisYZ; break;
      case AxisY:
        at.Load(base);
        at.RotateZ(edited.z);
        at.RotateY(edited.y);
        plane = AxisXZ;
        break;
      case AxisZ:
        at.Load(base);
        at.RotateZ(edited.z);
        plane = AxisXY;
        break;
      default: break;
    }
    // With no single axis restricted nothing is picked, and the hit point stays from before.
    if (plane >= 0) pick(plane, at.Get());
    if (state.RotateStarted) {
      state.RotateStarted = false;
      state.DragStart = state.ManipHitPoint;
    }
    TPrimitive lines;
    lines.Mode = TPrimitiveMode::Lines;
    lines.Color = kYellow;
    lines.Unlit = true;
    // Two segments in the frame of `at`: from its origin to the hit point, and from its origin to
    // the start point.
    lines.Vertices = {{}, ToVec3(state.ManipHitPoint), {}, ToVec3(state.DragStart)};
    lines.Transform = ToMatrix(at.Get());
    result.RotateLines = std::move(lines);

    const TVec3 hit = ToVec3(state.ManipHitPoint), start = ToVec3(state.DragStart);
    float degrees = 0;
    switch (state.RestrictAxis) {
      // Degrees from the current hit direction to the start direction, in the plane of the other
      // two axes, measured over the whole drag and not from the last frame.
      case AxisX: degrees = AngleDelta(hit.z, hit.y, start.z, start.y); break;
      case AxisY: degrees = AngleDelta(hit.x, hit.z, start.x, start.z); break;
      case AxisZ: degrees = AngleDelta(hit.y, hit.x, start.y, start.x); break;
      default: break;
    }
    // Degrees to radians, the unit the rotations are kept in: 90 gives about 1.5708.
    const float step = degrees * std::numbers::pi_v<float> / 180;
    switch (state.RestrictAxis) {
      case AxisX: edited.x += step; break;
      case AxisY: edited.y += step; break;
      case AxisZ: edited.z += step; break;
      default: break;
    }
    // The chain is rebuilt from the base with the turned rotation, so the manipulator and the
    // scale stage that follows both use the new angle.
    current.Load(base);
    current.Rotate(edited);
    result.GizmoMatrix = ToMatrix(world(current.Get()));
  }
  if (view.RotateToolDown) {
    result.GizmoMatrix = ToMatrix(world(current.Get()));
    state.DragValue = edited;
  }

  // Scale.
  if (isJoint) current.Rotate(transform.RotOrient);
  current.Scale(s.x, s.y, s.z);
  if (state.Scaling) {
    pick(state.RestrictAxis, current.Get());
    if (state.ScaleStarted) {
      state.ScaleStarted = false;
      state.DragStart = state.ManipHitPoint;
    }
    TVec3D& f = state.DragOffset;
    // Writes into state.DragOffset: the displacement plus one on each axis, clamped at zero.
    // Example: a displacement of (0.5, 0, -2) gives (1.5, 1, 0).
    f = state.ManipHitPoint - state.DragStart + TVec3D{1, 1, 1};
    f = {std::max(f.x, 0.0), std::max(f.y, 0.0), std::max(f.z, 0.0)};
    // With Shift held, a plane restriction uses the larger of its two factors on both axes.
    if (state.ShiftHeld) {
      // A plane scales evenly.
      switch (state.RestrictAxis) {
        case AxisXY: f.x = f.y = std::max(f.x, f.y); break;
        case AxisYZ: f.y = f.z = std::max(f.y, f.z); break;
        case AxisXZ: f.x = f.z = std::max(f.x, f.z); break;
        default: break;
      }
    }
    switch (state.RestrictAxis) {
      case AxisX: current.Scale(f.x, 1, 1); break;
      case AxisY: current.Scale(1, f.y, 1); break;
      case AxisZ: current.Scale(1, 1, f.z); break;
      case AxisXY: current.Scale(f.x, f.y, 1); break;
      case AxisYZ: current.Scale(1, f.y, f.z); break;
      case AxisXZ: current.Scale(f.x, 1, f.z); break;
      case AxisAll:
        // Uniform scaling takes the larger of the x and z factors; y's factor is dropped.
        f.x = f.y = f.z = std::max(f.x, f.z);
        current.Scale(f.x, f.x, f.x);
        break;
      default: break;
    }
    // Only the restricted axes multiply Scale. Example: s.x of 2 with a factor of 1.5 becomes 3.
    if (AxisMoves(state.RestrictAxis, 0)) s.x = static_cast<float>(s.x * f.x);
    if (AxisMoves(state.RestrictAxis, 1)) s.y = static_cast<float>(s.y * f.y);
    if (AxisMoves(state.RestrictAxis, 2)) s.z = static_cast<float>(s.z * f.z);
  }
  if (view.ScaleToolDown) {
    result.GizmoMatrix = ToMatrix(world(current.Get()));
    state.DragValue = s;
  }
  return result;
}

TLiveDragResult EvaluateSelectedNode(const TAnimClip* clip, const TAnimClip* base, float time,
                                     std::string_view nodeName, TNodeTransform& transform,
                                     TNodeAnimation& out, bool isJoint, const TMatrixD& modelview,
                                     const TLiveDragView& view, TNavigationState& state) {
  if (nodeName.empty() || !clip) return {};
  EvaluateTracks(*clip, base, nodeName, time, transform, out, isJoint);
  // The drag comes after the tracks so that it changes the animated values, and before the matrix
  // so that the node is drawn with the drag.
  TLiveDragResult result = ApplyLiveDrag(transform, isJoint, modelview, view, state);
  BuildLocalMatrix(transform, out, isJoint);
  return result;
}

// ---- Recording ----------------------------------------------------------------------------------

void TAnimClip::RecordEdit(TNavigationState& drag, TKeyEditContext& ctx) {
  // A tool's drag is recorded only when both its hover flag and its drag flag are set.
  const bool move = drag.MoveHover && drag.Moving;
  const bool rotate = drag.RotateHover && drag.Rotating;
  const bool scale = drag.ScaleHover && drag.Scaling;
  // Without a selected mesh nothing is recorded, and the drag flags stay set.
  if (!(move || rotate || scale) || !ctx.SelectedMesh) return;
  const TMesh& node = *ctx.SelectedMesh;
  const float time = ctx.Slider;

  // startValues are the node's own values; SetKey uses one as the time-0 key of a track it has to
  // create.
  auto record = [&](std::uint16_t kind, const TVec3& startValues) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!AxisMoves(drag.RestrictAxis, axis)) continue;
      const std::uint32_t keyType = MakeKeyType(kind, static_cast<std::uint32_t>(axis));
      // The last track of the channel, looked up now: a track added for an earlier axis may
      // have moved the list.
      TKeyData* track = nullptr;
      for (TKeyData& t : Tracks)
        if (t.TypeKey.NodeName == node.Name && t.TypeKey.KeyType == keyType) track = &t;
      SetKey(track, keyType, time, Component(startValues, axis), Component(drag.DragValue, axis),
             ctx);
    }
  };
  if (move) {
    // The flag is cleared before keying, so the same drag is not recorded twice.
    drag.Moving = false;
    record(kkPos, node.Position);
  }
  if (rotate) {
    drag.Rotating = false;
    // A joint is turned by its JointOrient (what the evaluation drives), as AddTrack seeds it.
    record(kkRotation, node.TransformKind == 3 ? node.JointOrient : node.Rotation);
  }
  if (scale) {
    drag.Scaling = false;
    record(kkScale, node.Scale);
  }
  // Puts any tracks that SetKey appended into channel order.
  SortTracks();
}

}  // namespace dravik
