/*
 * These tests drive a live drag of a node's transform copy through ApplyLiveDrag and
 * EvaluateSelectedNode, and record it into a clip with RecordEdit. A drag needs at least two
 * frames that share one TNavigationState. The frame with a Started flag set takes the drag's start
 * and clears the flag. Each later frame works out DragOffset and DragValue from DragPoint, moves
 * the copy and places the manipulator there. When TViewNavigator sees the mouse released, it hands
 * the state to its host's RecordDrag, which writes keys at the slider's time and clears Moving.
 */
#include "animation/LiveDrag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "animation/AnimTestSupport.h"
#include "animation/KeyEditing.h"
#include "scene/ZypMeshLib.h"

namespace dravik {
namespace {

// Screen points below are chosen against this size: (400, 300) is its centre, where the default
// frame shows the origin.
constexpr int kWidth = 800, kHeight = 600;

// The default camera's frame: the origin shows at the middle of the view.
TLiveDragView FrameView() {
  TViewCamera camera;
  const auto frame = FrameProjection(camera, kWidth, kHeight);
  // The projection and viewport are what turn a DragPoint into a ray for the drag.
  EXPECT_TRUE(frame.has_value());
  return {frame->Projection, frame->Viewport};
}

// Scales v by the reciprocal of its length, so the rotate test compares directions whatever
// distance the start and hit points lie from the axis.
TVec3D Normalized(const TVec3D& v) { return (1 / Length(v)) * v; }

// A node's transform copy as the drawing hands it over.
TNodeTransform At(TVec3 position) {
  TNodeTransform t;
  t.TransformKind = 2;
  t.Position = position;
  return t;
}

// Two frames of a drag: the first at `from` takes the start, the second at `to`.
TLiveDragResult TwoFrames(TNodeTransform& t, TNavigationState& s, const TLiveDragView& view,
                          TPickPoint from, TPickPoint to, bool isJoint = false) {
  // The first frame works on a throwaway copy, so only the second frame's result lands in t; s
  // carries the start from one call to the next.
  TNodeTransform first = t;
  s.DragPoint = from;
  ApplyLiveDrag(first, isJoint, IdentityMatrixD(), view, s);
  s.DragPoint = to;
  return ApplyLiveDrag(t, isJoint, IdentityMatrixD(), view, s);
}

TEST(LiveDrag, AMoveAlongXMovesTheNodeAlongXOnly) {
  TLiveDragView view = FrameView();
  view.MoveToolDown = true;
  TNavigationState s;
  s.Moving = s.MoveStarted = true;
  // The restriction keeps DragOffset's y and z at zero, although the mouse also moves 20 pixels
  // up.
  s.RestrictAxis = AxisX;
  TNodeTransform t = At({1, 2, 3});
  const TLiveDragResult r = TwoFrames(t, s, view, {400, 300}, {460, 280});
  EXPECT_FALSE(s.MoveStarted);
  EXPECT_NE(s.DragOffset.x, 0);
  EXPECT_EQ(s.DragOffset.y, 0);
  EXPECT_EQ(s.DragOffset.z, 0);
  // The node's new x is its old x plus the offset, compared after narrowing the double offset to
  // the float position.
  EXPECT_FLOAT_EQ(t.Position.x, static_cast<float>(1 + s.DragOffset.x));
  EXPECT_EQ(t.Position.y, 2);
  EXPECT_EQ(t.Position.z, 3);
  EXPECT_EQ(s.DragValue, t.Position);
  // The manipulator stands at the dragged position.
  ASSERT_TRUE(r.GizmoMatrix);
  // Elements 12 to 14 of the column-major matrix hold its translation.
  EXPECT_FLOAT_EQ((*r.GizmoMatrix)[12], t.Position.x);
  EXPECT_FLOAT_EQ((*r.GizmoMatrix)[13], 2);
  EXPECT_FLOAT_EQ((*r.GizmoMatrix)[14], 3);
  EXPECT_FALSE(r.RotateLines);

  // A ray that meets nothing keeps the last point: the node stays where it was dragged.
  const TNodeTransform dragged = t;
  // t is reset to its start, yet the node lands on the last dragged position, so the offset comes
  // from s and not from t.
  t = At({1, 2, 3});
  // A y this far outside the 600-pixel view gives the ray that meets nothing.
  s.DragPoint = {400, 100000};
  ApplyLiveDrag(t, false, IdentityMatrixD(), view, s);
  EXPECT_EQ(t.Position, dragged.Position);
}

TEST(LiveDrag, ARotateDragTurnsTheStartDirectionOntoTheMouse) {
  const struct {
    int axis;
    TVec3D unit;
  } cases[] = {{AxisX, {1, 0, 0}}, {AxisY, {0, 1, 0}}, {AxisZ, {0, 0, 1}}};
  for (const auto& c : cases) {
    // A joint turns JointOrient and a plain node turns Rotation; in each case the other one stays
    // zero.
    for (bool joint : {false, true}) {
      TLiveDragView view = FrameView();
      view.RotateToolDown = true;
      TNavigationState s;
      s.Rotating = s.RotateStarted = true;
      s.RestrictAxis = c.axis;
      TNodeTransform t = At({});
      // Both points lie off the origin's screen centre at (400, 300) and on different sides of it,
      // so the turn between them is nonzero.
      const TLiveDragResult r = TwoFrames(t, s, view, {430, 340}, {360, 320}, joint);
      EXPECT_FALSE(s.RotateStarted);
      const TVec3 turned = joint ? t.JointOrient : t.Rotation;
      const TVec3 still = joint ? t.Rotation : t.JointOrient;
      EXPECT_EQ(still, (TVec3{})) << c.axis;
      const double angle = c.axis == AxisX ? turned.x : c.axis == AxisY ? turned.y : turned.z;
      EXPECT_NE(angle, 0) << c.axis;
      EXPECT_EQ(turned.x != 0, c.axis == AxisX) << c.axis;
      EXPECT_EQ(turned.y != 0, c.axis == AxisY) << c.axis;
      EXPECT_EQ(turned.z != 0, c.axis == AxisZ) << c.axis;
      // Turning the start point by the angle about the axis points it at the point under the
      // mouse, both in the plane the axis turns.
      const TMatrixD turn = RotationMatrixD(angle, c.unit.x, c.unit.y, c.unit.z);
      // w is 0, so the start is turned as a direction and not moved.
      const TVec4D start = TransformD(turn, {s.DragStart.x, s.DragStart.y, s.DragStart.z, 0});
      const TVec3D a = Normalized({start[0], start[1], start[2]});
      const TVec3D b = Normalized(s.ManipHitPoint);
      EXPECT_NEAR(a.x, b.x, 1e-5) << c.axis;
      EXPECT_NEAR(a.y, b.y, 1e-5) << c.axis;
      EXPECT_NEAR(a.z, b.z, 1e-5) << c.axis;
      EXPECT_EQ(s.DragValue, turned);
      ASSERT_TRUE(r.RotateLines);
      EXPECT_EQ(r.RotateLines->Vertices.size(), 4u);
      EXPECT_EQ(r.RotateLines->Color, (TRGBA{1, 1, 0, 1}));
    }
  }
}

TEST(LiveDrag, AScaleDragMultipliesTheRestrictedAxes) {
  const struct {
    int axis;
    bool shift;
    bool x, y, z;  // the axes that scale
  } cases[] = {{AxisX, false, true, false, false}, {AxisY, false, false, true, false},
               {AxisZ, false, false, false, true}, {AxisXY, false, true, true, false},
               {AxisXZ, true, true, false, true},  {AxisAll, false, true, true, true}};
  for (const auto& c : cases) {
    TLiveDragView view = FrameView();
    view.ScaleToolDown = true;
    TNavigationState s;
    s.Scaling = s.ScaleStarted = true;
    s.ShiftHeld = c.shift;
    s.RestrictAxis = c.axis;
    TNodeTransform t = At({});
    t.Scale = {2, 3, 4};
    // The mouse moves 80 pixels right and 40 down from the centre.
    TwoFrames(t, s, view, {400, 300}, {480, 340});
    EXPECT_FALSE(s.ScaleStarted);
    const TVec3D f = s.DragOffset;  // the factors
    EXPECT_GE(f.x, 0);
    EXPECT_GE(f.y, 0);
    EXPECT_GE(f.z, 0);
    // An axis outside the restriction keeps its scale: with AxisX, y stays 3 and z stays 4 while x
    // becomes 2 times f.x.
    EXPECT_FLOAT_EQ(t.Scale.x, c.x ? static_cast<float>(2 * f.x) : 2) << c.axis;
    EXPECT_FLOAT_EQ(t.Scale.y, c.y ? static_cast<float>(3 * f.y) : 3) << c.axis;
    EXPECT_FLOAT_EQ(t.Scale.z, c.z ? static_cast<float>(4 * f.z) : 4) << c.axis;
    // Only the AxisXZ case holds Shift.
    if (c.shift) {
      EXPECT_EQ(f.x, f.z) << c.axis;  // a plane with Shift scales evenly
    }
    if (c.axis == AxisAll) {
      EXPECT_EQ(f.x, f.y);
      EXPECT_EQ(f.x, f.z);
    }
    EXPECT_EQ(s.DragValue, t.Scale);
  }
}

TEST(LiveDrag, ANodeNoTrackNamesKeepsItsMatrixWhileTheManipulatorFollows) {
  TAnimClip clip = test::Clip(
      "walk", 1, {test::Track("other", MakeKeyType(kkPos, 0), {test::K(0, 5), test::K(1, 6)})});
  TLiveDragView view = FrameView();
  view.MoveToolDown = true;
  TNavigationState s;
  s.Moving = s.MoveStarted = true;
  TNodeTransform first = At({1, 2, 3});
  TNodeAnimation out;
  out.LocalMatrix = MakeTransformMatrix({1, 2, 3}, {}, {1, 1, 1});
  s.DragPoint = {400, 300};
  // The first call, on a copy, takes the drag's start at the view's centre, at 0.5 s of the clip,
  // with no base clip.
  EvaluateSelectedNode(&clip, nullptr, 0.5f, "hip", first, out, false, IdentityMatrixD(), view, s);
  TNodeTransform t = At({1, 2, 3});
  s.DragPoint = {460, 300};
  const TLiveDragResult r =
      EvaluateSelectedNode(&clip, nullptr, 0.5f, "hip", t, out, false, IdentityMatrixD(), view, s);
  // No track names "hip", so the node is not animated and its matrix is left as set, while the
  // manipulator still follows the mouse 60 pixels right.
  EXPECT_FALSE(out.Animated);
  EXPECT_EQ(out.LocalMatrix, MakeTransformMatrix({1, 2, 3}, {}, {1, 1, 1}));
  ASSERT_TRUE(r.GizmoMatrix);
  EXPECT_NE((*r.GizmoMatrix)[12], 1);

  // A track that names it: the node is drawn where it is dragged.
  clip.Tracks[0].TypeKey.NodeName = "hip";
  TNodeTransform u = At({1, 2, 3});
  TNodeAnimation animated;
  // No start frame is needed here, because s keeps the start taken by the earlier frames.
  EvaluateSelectedNode(&clip, nullptr, 0.5f, "hip", u, animated, false, IdentityMatrixD(), view, s);
  EXPECT_TRUE(animated.Animated);
  EXPECT_FLOAT_EQ(animated.LocalMatrix[12], static_cast<float>(5.5 + s.DragOffset.x));
}

// ---- Recording ----------------------------------------------------------------------------------
// The window around the navigation during a recorded drag: the move handle's X axis is under the
// mouse, and a released drag is recorded into the current clip.
struct RecordingHost : INavigationHost {
  TScreenPoint pointer{600, 400};
  TAnimClip* clip = nullptr;
  TKeyEditContext* ctx = nullptr;
  bool AnimEditorOn() const override { return true; }
  TScreenPoint CursorPos() const override { return pointer; }
  void SetCursorPos(TScreenPoint pos) override { pointer = pos; }
  // Every pick reports the X handle, so any hover arms a move along X.
  std::uint32_t PickAt(int, int) override { return HandlePickId(AxisX); }
  void RecordDrag(TNavigationState& state) override {
    // Without a clip nothing is recorded; ctx must be set whenever clip is.
    if (clip) clip->RecordEdit(state, *ctx);
  }
};

TEST(LiveDrag, AMoveAlongXInTheEditorIsRecordedAtTheSlidersTime) {
  auto root = std::make_unique<TMesh>(nullptr);
  auto hipNode = std::make_unique<TMesh>(nullptr);
  TMesh* hip = hipNode.get();
  hip->Name = "hip";
  // Index 5 is what the navigation's SelectedId names below.
  hip->Index = 5;
  hip->TransformKind = 2;
  hip->Position = {1, 2, 3};
  root->Children.push_back(std::move(hipNode));
  TAnimClip clip = test::Clip("walk", 1, {});
  TKeyEditContext ctx;
  ctx.SceneRoot = root.get();
  ctx.SelectedMesh = hip;
  ctx.Slider = 0.5f;

  TNavigationState state;
  state.SelectedId = 5;
  RecordingHost host;
  host.clip = &clip;
  host.ctx = &ctx;
  TViewNavigator nav(state, host, {0, 0, 1280, 900});
  // The view takes the same size FrameView assumes, so both agree on where screen points fall.
  nav.Resize(kWidth, kHeight);
  nav.SetEnabled(TToolButton::MoveBut, true);
  nav.ChooseTool(TToolButton::MoveBut);

  // Each frame evaluates the selected node, as the frame's pose does.
  TLiveDragView view = FrameView();
  // Each frame rebuilds the transform copy from hip, so the drag never changes hip->Position; the
  // recording still starts from x = 1.
  auto frame = [&] {
    TNodeTransform t = TNodeTransform::Of(*hip);
    TNodeAnimation out;
    EvaluateSelectedNode(&clip, nullptr, ctx.Slider, hip->Name, t, out, false, IdentityMatrixD(),
                         {view.Projection, view.Viewport, nav.Down(TToolButton::MoveBut)}, state);
  };
  TMouseInput e;
  e.X = 400;
  e.Y = 299;
  host.pointer = {601, 400};
  nav.MouseMove(e);  // hovering the X handle arms the move
  ASSERT_EQ(nav.Cursor(), crMoveHandle);
  e.Button = TMouseButton::Left;
  nav.MouseDown(e);
  // The frame after the press takes the drag's start.
  frame();
  e.Button = TMouseButton::None;
  e.LeftHeld = true;
  e.X = 470;
  e.Y = 280;
  host.pointer = {671, 381};
  nav.MouseMove(e);
  frame();
  const float dragged = state.DragValue.x;
  ASSERT_NE(dragged, 1);
  EXPECT_EQ(state.DragValue.y, 2);
  e.Button = TMouseButton::Left;
  // The release ends the move and hands the state to RecordDrag.
  nav.MouseUp(e);

  ASSERT_EQ(clip.Tracks.size(), 1u);  // X only
  const TKeyData& track = clip.Tracks[0];
  EXPECT_EQ(track.TypeKey.NodeName, "hip");
  EXPECT_EQ(track.TypeKey.KeyType, MakeKeyType(kkPos, 0));
  ASSERT_EQ(track.Keys.size(), 2u);
  // A new track starts with a key at 0 s holding the node's own x of 1, then the dragged value at
  // the slider's 0.5 s.
  EXPECT_EQ(track.Keys[0], NewKey(0, 1));
  EXPECT_EQ(track.Keys[1], NewKey(0.5f, dragged));
  EXPECT_EQ(ctx.SelectedKey, &track.Keys[1]);
  EXPECT_FALSE(state.Moving);
}

TEST(LiveDrag, RecordingWritesTheAxesOfTheRestriction) {
  const struct {
    int axis;
    bool moving, rotating, scaling;
    std::uint16_t kind;
    std::vector<std::uint32_t> axes;
  } cases[] = {{AxisXY, true, false, false, kkPos, {0, 1}},
               {AxisYZ, false, true, false, kkRotation, {1, 2}},
               {AxisXZ, false, false, true, kkScale, {0, 2}},
               {AxisAll, true, false, false, kkPos, {0, 1, 2}},
               {AxisZ, false, false, true, kkScale, {2}}};
  for (const auto& c : cases) {
    auto node = std::make_unique<TMesh>(nullptr);
    node->Name = "knee";
    node->TransformKind = 3;  // a joint: a new rotation track starts from its JointOrient
    node->Position = {1, 2, 3};
    node->Rotation = {0.1f, 0.2f, 0.3f};
    node->JointOrient = {0.4f, 0.5f, 0.6f};
    node->Scale = {7, 8, 9};
    TKeyEditContext ctx;
    ctx.SelectedMesh = node.get();
    ctx.Slider = 0.25f;
    TAnimClip clip = test::Clip("walk", 1, {});
    TNavigationState s;
    s.RestrictAxis = c.axis;
    s.MoveHover = s.Moving = c.moving;
    s.RotateHover = s.Rotating = c.rotating;
    s.ScaleHover = s.Scaling = c.scaling;
    // Each recorded axis's key takes the matching component: 10 for X, 20 for Y, 30 for Z.
    s.DragValue = {10, 20, 30};
    clip.RecordEdit(s, ctx);
    EXPECT_FALSE(s.Moving || s.Rotating || s.Scaling);
    ASSERT_EQ(clip.Tracks.size(), c.axes.size()) << c.axis;
    // Rotation tracks start from JointOrient because the node is a joint; for example, AxisYZ
    // yields keys (0, 0.5), (0.25, 20) and (0, 0.6), (0.25, 30).
    const TVec3 from = c.kind == kkPos     ? node->Position
                       : c.kind == kkScale ? node->Scale
                                           : node->JointOrient;
    for (std::size_t i = 0; i < c.axes.size(); ++i) {
      const TKeyData& track = clip.Tracks[i];
      const std::uint32_t axis = c.axes[i];
      EXPECT_EQ(track.TypeKey.KeyType, MakeKeyType(c.kind, axis)) << c.axis;
      const float start = axis == 0 ? from.x : axis == 1 ? from.y : from.z;
      const float value = axis == 0 ? 10.f : axis == 1 ? 20.f : 30.f;
      EXPECT_EQ(track.Keys, (std::vector<TAnimKey>{NewKey(0, start), NewKey(0.25f, value)}))
          << c.axis;
    }
    // Again at the same time: the key changes, no key is added.
    s.Moving = c.moving;
    s.Rotating = c.rotating;
    s.Scaling = c.scaling;
    s.DragValue = {11, 21, 31};
    clip.RecordEdit(s, ctx);
    // The second edit at 0.25 s replaces the value of the key already there.
    for (const TKeyData& track : clip.Tracks) EXPECT_EQ(track.Keys.size(), 2u) << c.axis;
  }

  // A tool that was not armed records nothing.
  auto node = std::make_unique<TMesh>(nullptr);
  TKeyEditContext ctx;
  ctx.SelectedMesh = node.get();
  TAnimClip clip = test::Clip("walk", 1, {});
  TNavigationState s;
  // Moving is set without MoveHover, so nothing counts as armed.
  s.Moving = true;
  clip.RecordEdit(s, ctx);
  EXPECT_TRUE(clip.Tracks.empty());
}

}  // namespace
}  // namespace dravik
