#include "scene/ViewNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/QBBuilds.h"

namespace dravik {
namespace {

using B = TToolButton;

// The window around the controller: buttons, a pointer that stays where it is put, a pick that
// answers what the test says lies under the mouse, and a log of what the editors were asked.
struct FakeHost : INavigationHost {
  bool focus = true, animEditor = false, buildView = false, autoRotate = false, scene = false;
  TScreenPoint pointer{640, 450};
  std::vector<TScreenPoint> pointerMoves;
  std::uint32_t underMouse = kPickNothing;
  std::optional<int> nodeKind;  // FindSelectedNode's answer
  TQBBuilds* sites = nullptr;
  bool animTools = false;  // the editor's AnimToolsEnabled
  std::string log;

  bool ViewHasFocus() const override { return focus; }
  bool AnimEditorOn() const override { return animEditor; }
  bool BuildViewOn() const override { return buildView; }
  bool AutoRotateOn() const override { return autoRotate; }
  bool HasScene() const override { return scene; }
  TScreenPoint CursorPos() const override { return pointer; }
  void SetCursorPos(TScreenPoint pos) override {
    pointer = pos;
    pointerMoves.push_back(pos);
  }
  std::uint32_t PickAt(int, int) override { return underMouse; }
  void RepaintNow() override { log += "paint;"; }
  void EvaluateDrag() override { log += "drag;"; }
  void ClearEditorSelection() override { log += "clear;"; }
  void ClearSelectedMesh() override { log += "clearMesh;"; }
  std::optional<int> FindSelectedNode(int id) override {
    log += "find " + std::to_string(id) + ";";
    return nodeKind;
  }
  void RefreshAnimEditor() override { log += "anim;"; }
  void RecordDrag(TNavigationState&) override { log += "record;"; }
  bool AnimToolsEnabled() const override { return animTools; }
  void SetAnimToolsEnabled(bool enabled) override { animTools = enabled; }
  TQBBuilds* BuildSites() override { return sites; }
  void ShowSelectedSite() override { log += "panel;"; }
};

constexpr TScreenRect kDesktop{0, 0, 1280, 900};

struct Nav {
  TNavigationState state;
  FakeHost host;
  TViewNavigator nav{state, host, kDesktop};

  Nav() { nav.Resize(800, 600); }

  // The pointer goes to a screen point; the event carries the window point (x, y).
  void Move(TScreenPoint to, bool left = true, bool middle = false, bool ctrl = false) {
    host.pointer = to;
    TMouseInput e;
    e.LeftHeld = left;
    e.MiddleHeld = middle;
    e.Ctrl = ctrl;
    e.X = to.X / 2;
    e.Y = to.Y / 2;
    nav.MouseMove(e);
  }
  void Press(TMouseButton button, TScreenPoint at, bool ctrl = false) {
    host.pointer = at;
    TMouseInput e;
    e.Button = button;
    e.Ctrl = ctrl;
    e.X = at.X / 2;
    e.Y = at.Y / 2;
    nav.MouseDown(e);
  }
  // Where the pointer is, unless the release is elsewhere.
  void Release(TMouseButton button, std::optional<TScreenPoint> at = {}) {
    if (at) host.pointer = *at;
    TMouseInput e;
    e.Button = button;
    e.X = host.pointer.X / 2;
    e.Y = host.pointer.Y / 2;
    nav.MouseUp(e);
  }
  // A hover over what the pick says, at a point of its own so that it is not skipped.
  void HoverOver(std::uint32_t id, TScreenPoint at = {300, 200}) {
    host.underMouse = id;
    Move(at, false);
  }
  TViewCamera& Camera() { return state.ViewCamera; }
};

// ---- The endless drag ---------------------------------------------------------------------------
TEST(ViewNavigator, ADragPastTheEdgeGoesOnFromTheOtherSideWithoutAJump) {
  Nav n;
  n.nav.ChooseTool(B::RotBut);
  n.Press(TMouseButton::Left, {1250, 450});
  const float yaw = n.Camera().Yaw;
  n.Move({1270, 450});  // 20 pixels right, past the limit
  EXPECT_FLOAT_EQ(n.Camera().Yaw, yaw + 4);
  ASSERT_EQ(n.host.pointerMoves.size(), 1u);
  EXPECT_EQ(n.host.pointerMoves[0], (TScreenPoint{16, 450}));
  EXPECT_EQ(n.nav.LastCursorPos(), (TScreenPoint{16, 450}));
  // Moves queued before the jump still carry positions from before it: they count for nothing
  // and wrap nothing.
  n.Move({1273, 451});
  n.Move({1275, 452});
  EXPECT_FLOAT_EQ(n.Camera().Yaw, yaw + 4);
  EXPECT_FLOAT_EQ(n.Camera().Pitch, -20);
  EXPECT_EQ(n.host.pointerMoves.size(), 1u);
  n.Move({26, 450});  // 10 more to the right, counted from where the pointer landed
  EXPECT_FLOAT_EQ(n.Camera().Yaw, yaw + 6);
  EXPECT_EQ(n.host.pointerMoves.size(), 1u);
  // Once the pointer is seen where it landed, a move back toward the old side counts again.
  n.Move({700, 450});
  EXPECT_FLOAT_EQ(n.Camera().Yaw, yaw + 6 + (700 - 26) / 5.0f);
}

TEST(PointerWrap, AMoveTakenBeforeAWrapLiesNearerWhereThePointerWas) {
  const TPointerWarp right{{1270, 450}, {16, 450}};
  const TPointerWarp corner{{1270, 890}, {16, 16}};
  const struct {
    TPointerWarp warp;
    TScreenPoint at;
    bool before;
  } cases[] = {{right, {1275, 450}, true}, {right, {1100, 20}, true},  {right, {20, 450}, false},
               {right, {600, 890}, false}, {corner, {1275, 16}, true}, {corner, {20, 880}, true},
               {corner, {20, 20}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(TakenBeforeWarp(c.at, c.warp), c.before) << c.at.X << ", " << c.at.Y;
}

// ---- Camera moves -------------------------------------------------------------------------------
TEST(ViewNavigator, OrbitTurnsAFifthOfADegreePerPixel) {
  const struct {
    int dx, dy;
    float yaw, pitch;  // the changes
  } cases[] = {{10, 0, 2, 0}, {-25, 0, -5, 0}, {0, 10, 0, -2}, {0, -5, 0, 1}, {3, 4, 0.6f, -0.8f}};
  for (const auto& c : cases) {
    Nav n;
    n.nav.ChooseTool(B::RotBut);
    ASSERT_EQ(n.nav.Cursor(), crOrbit);
    n.Press(TMouseButton::Left, {600, 400});
    n.Move({600 + c.dx, 400 + c.dy});
    EXPECT_NEAR(n.Camera().Yaw, 136 + c.yaw, 1e-4) << c.dx << ", " << c.dy;
    EXPECT_NEAR(n.Camera().Pitch, -20 + c.pitch, 1e-4) << c.dx << ", " << c.dy;
  }
}

TEST(ViewNavigator, DragToolsChangeTheirPartOfTheCamera) {
  // Dragging up by 20 pixels.
  const struct {
    B tool;
    float distance, fov;
    bool panMoves;
  } cases[] = {{B::ZoomBut, 48, 35, false},
               {B::PerspBut, 50, 33, false},
               {B::PanBut, 50, 35, true},
               {B::DollyBut, 50, 35, true}};
  for (const auto& c : cases) {
    Nav n;
    n.nav.ChooseTool(c.tool);
    n.Press(TMouseButton::Left, {600, 400});
    n.Move({600, 380});
    const TViewCamera& cam = n.Camera();
    EXPECT_FLOAT_EQ(cam.Distance, c.distance) << static_cast<int>(c.tool);
    EXPECT_FLOAT_EQ(cam.Fov, c.fov) << static_cast<int>(c.tool);
    EXPECT_EQ(cam.PanX != 0 || cam.PanY != 0 || cam.PanZ != 0, c.panMoves)
        << static_cast<int>(c.tool);
  }
}

TEST(ViewNavigator, PanFollowsThePointerAcrossTheView) {
  Nav n;
  n.Camera().Yaw = 90;  // a = 0: a horizontal drag moves the pan along z
  n.Camera().Pitch = 0;
  n.nav.ChooseTool(B::PanBut);
  n.Press(TMouseButton::Left, {600, 400});
  n.Move({520, 400});  // dx = 80: a tenth of the 800-pixel view
  const double k = 0.1 * 50 * Radians(35);
  EXPECT_NEAR(n.Camera().PanZ, k, 1e-5);
  EXPECT_NEAR(n.Camera().PanX, 0, 1e-5);
  n.Move({520, 340});  // dy = 60: a tenth of the 600-pixel view, straight up at pitch 0
  EXPECT_NEAR(n.Camera().PanY, k, 1e-5);
}

TEST(ViewNavigator, PanInAViewOfNoSizeMovesNothing) {
  Nav n;
  n.nav.Resize(0, 0);
  n.nav.ChooseTool(B::PanBut);
  n.Press(TMouseButton::Left, {600, 400});
  n.Move({500, 300});
  EXPECT_EQ(n.Camera().PanX, 0);
  EXPECT_EQ(n.Camera().PanY, 0);
  EXPECT_EQ(n.Camera().PanZ, 0);
}

TEST(ViewNavigator, TheMiddleButtonPansWhileHeld) {
  Nav n;
  n.nav.ChooseTool(B::ZoomBut);
  n.Press(TMouseButton::Middle, {600, 400});
  EXPECT_EQ(n.nav.Cursor(), crPan);
  n.Move({560, 400}, false, true);
  EXPECT_NE(n.Camera().PanX, 0);
  EXPECT_FLOAT_EQ(n.Camera().Distance, 50);
  n.Release(TMouseButton::Middle);
  EXPECT_EQ(n.nav.Cursor(), crZoom);
}

TEST(ViewNavigator, TenWheelStepsTowardTheCentre) {
  Nav n;
  for (int i = 0; i < 10; ++i) n.nav.WheelUp();
  EXPECT_NEAR(n.Camera().Distance, 50 * std::pow(0.9, 10), 1e-4);
  n.nav.WheelDown();
  EXPECT_NEAR(n.Camera().Distance, 50 * std::pow(0.9, 10) * 1.1, 1e-4);
}

// A wheel steps once per notch of 120, however the turn is cut into events.
TEST(ViewNavigator, TheWheelStepsByNotch) {
  const struct {
    std::vector<int> deltas;
    int steps;  // toward the centre; negative away from it
  } cases[] = {{{120}, 1},
               {{-120, -120}, -2},
               {{40, 40, 40}, 1},
               {{30, 30, 30}, 0},
               {{15, 15, 15, 15, 15, 15, 15, 15, 15}, 1},
               {{240}, 2},
               {{100, -100, 100}, 0},
               {{-60, -70, -110}, -2}};
  for (const auto& c : cases) {
    Nav n;
    for (int d : c.deltas) n.nav.Wheel(d);
    const double expected = 50 * std::pow(c.steps > 0 ? 0.9 : 1.1, std::abs(c.steps));
    EXPECT_NEAR(n.Camera().Distance, expected, 1e-4) << c.deltas.size() << " deltas";
  }
}

TEST(ViewNavigator, Keys) {
  const struct {
    TNavKey key;
    float pitch, panX, panZ, fov;
  } cases[] = {
      {TNavKey::Numpad1, -30, 0, 0, 35},   {TNavKey::Numpad7, -10, 0, 0, 35},
      {TNavKey::Numpad2, -20, 0, -10, 35}, {TNavKey::Numpad8, -20, 0, 10, 35},
      {TNavKey::Numpad4, -20, 10, 0, 35},  {TNavKey::Numpad6, -20, -10, 0, 35},
      {TNavKey::Numpad3, -20, 0, 0, 25},   {TNavKey::Numpad9, -20, 0, 0, 45},
      {TNavKey::Numpad5, -20, 0, 0, 35},   {TNavKey::Other, -20, 0, 0, 35},
  };
  for (const auto& c : cases) {
    Nav n;
    n.nav.KeyDown(c.key);
    const TViewCamera& cam = n.Camera();
    EXPECT_FLOAT_EQ(cam.Pitch, c.pitch) << static_cast<int>(c.key);
    EXPECT_FLOAT_EQ(cam.PanX, c.panX) << static_cast<int>(c.key);
    EXPECT_FLOAT_EQ(cam.PanZ, c.panZ) << static_cast<int>(c.key);
    EXPECT_FLOAT_EQ(cam.Fov, c.fov) << static_cast<int>(c.key);
  }

  // X and S dolly one unit along the view and back.
  Nav n;
  n.nav.KeyDown(TNavKey::X);
  const TViewCamera moved = n.Camera();
  EXPECT_NEAR(std::hypot(moved.PanX, moved.PanY, moved.PanZ), 1, 1e-5);
  n.nav.KeyDown(TNavKey::S);
  EXPECT_NEAR(n.Camera().PanX, 0, 1e-6);
  EXPECT_NEAR(n.Camera().PanY, 0, 1e-6);
  EXPECT_NEAR(n.Camera().PanZ, 0, 1e-6);

  // W, E and R choose their tool only while it is offered; Q always chooses Select.
  n.nav.KeyDown(TNavKey::W);
  EXPECT_TRUE(n.nav.Down(B::SelBut));
  for (B b : {B::MoveBut, B::RotatBut, B::ScaleBut}) n.nav.SetEnabled(b, true);
  const struct {
    TNavKey key;
    B tool;
  } tools[] = {{TNavKey::W, B::MoveBut},
               {TNavKey::E, B::RotatBut},
               {TNavKey::R, B::ScaleBut},
               {TNavKey::Q, B::SelBut}};
  for (const auto& t : tools) {
    n.nav.KeyDown(t.key);
    EXPECT_EQ(n.nav.CurrentToolButton(), t.tool);
    EXPECT_TRUE(n.nav.Down(t.tool));
  }

  // C goes to Zoom Selected only while that button is offered.
  n.Camera().Yaw = 10;
  n.nav.SetEnabled(B::CentrBut, false);
  n.nav.KeyDown(TNavKey::C);
  EXPECT_FLOAT_EQ(n.Camera().Yaw, 10);
  n.nav.SetEnabled(B::CentrBut, true);
  n.nav.KeyDown(TNavKey::C);
  EXPECT_FLOAT_EQ(n.Camera().Yaw, 136);
}

TEST(ViewNavigator, ZoomSelectedRestoresTheHomeCameraOrTheDefaults) {
  Nav n;
  n.state.HomeCamera = {1, 2, 3, 4, 5, 6, 7};
  n.Camera() = {9, 9, 9, 9, 9, 9, 9};
  n.nav.KeyDown(TNavKey::C);
  const TViewCamera& c = n.Camera();
  EXPECT_EQ(c.PanX, 0);
  EXPECT_EQ(c.PanY, 0);
  EXPECT_EQ(c.PanZ, 0);
  EXPECT_EQ(c.Pitch, -20);
  EXPECT_EQ(c.Yaw, 136);
  EXPECT_EQ(c.Distance, 50);
  EXPECT_EQ(c.Fov, 35);

  n.host.scene = true;
  n.nav.ZoomSelected();
  EXPECT_EQ(c.PanZ, 3);
  EXPECT_EQ(c.Distance, 6);
  // A flat model was framed at distance 0: restored, it is kept at the least distance.
  n.state.HomeCamera.Distance = 0;
  n.nav.ZoomSelected();
  EXPECT_EQ(c.Distance, kMinViewDistance);
}

TEST(ViewNavigator, DistanceAndFovStayInRangeWhateverHappens) {
  Nav n;
  std::mt19937 random(7);
  auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
  const B tools[] = {B::ZoomBut, B::PerspBut, B::PanBut, B::RotBut, B::DollyBut};
  const TNavKey keys[] = {TNavKey::Numpad3, TNavKey::Numpad9, TNavKey::X, TNavKey::S,
                          TNavKey::Numpad1};
  n.state.HomeCamera.Distance = -5;
  n.state.HomeCamera.Fov = 400;
  n.host.scene = true;
  TScreenPoint at{600, 400};
  for (int step = 0; step < 3000; ++step) {
    switch (pick(6)) {
      case 0: n.nav.ChooseTool(tools[pick(5)]); break;
      case 1: n.nav.WheelUp(); break;
      case 2: n.nav.WheelDown(); break;
      case 3: n.nav.KeyDown(keys[pick(5)]); break;
      case 4: n.nav.ZoomSelected(); break;
      default:
        // Large jumps, so that one move can carry a value far past its limit.
        at = {std::uniform_int_distribution<int>(0, 1279)(random),
              std::uniform_int_distribution<int>(0, 899)(random)};
        n.Move(at);
        break;
    }
    const TViewCamera& c = n.Camera();
    ASSERT_GE(c.Distance, kMinViewDistance) << step;
    ASSERT_GE(c.Fov, kMinViewFov) << step;
    ASSERT_LE(c.Fov, kMaxViewFov) << step;
  }
}

TEST(ViewNavigator, TheTimerTurnsTheViewOnlyWhileAutoRotateIsDown) {
  Nav n;
  n.nav.AdvanceAutoRotation();
  EXPECT_FLOAT_EQ(n.Camera().Yaw, 136);
  n.host.autoRotate = true;
  n.nav.AdvanceAutoRotation();
  EXPECT_FLOAT_EQ(n.Camera().Yaw, 136.2f);
}

// ---- Tools --------------------------------------------------------------------------------------
TEST(ViewNavigator, ToolSwitching) {
  const struct {
    const char* name;
    std::vector<B> clicks;
    B current;
    int cursor;
  } cases[] = {
      {"start", {}, B::SelBut, crIdle},
      {"zoom", {B::ZoomBut}, B::ZoomBut, crZoom},
      {"a tool's button index gives its cursor", {B::ScaleBut}, B::ScaleBut, crScale},
      {"orbit twice", {B::RotBut, B::RotBut}, B::SelBut, crIdle},
      {"rotate twice", {B::RotatBut, B::RotatBut}, B::SelBut, crIdle},
      {"move twice without a transform tool before", {B::MoveBut, B::MoveBut}, B::SelBut, crIdle},
      {"move twice after rotate", {B::RotatBut, B::MoveBut, B::MoveBut}, B::RotatBut, crRotate},
      {"orbit twice after scale", {B::ScaleBut, B::RotBut, B::RotBut}, B::ScaleBut, crScale},
      {"pan twice after zoom", {B::ZoomBut, B::PanBut, B::PanBut}, B::SelBut, crIdle},
  };
  for (const auto& c : cases) {
    Nav n;
    for (B b : {B::MoveBut, B::RotatBut, B::ScaleBut}) n.nav.SetEnabled(b, true);
    for (B b : c.clicks) n.nav.ChooseTool(b);
    EXPECT_EQ(n.nav.CurrentToolButton(), c.current) << c.name;
    EXPECT_EQ(n.nav.Cursor(), c.cursor) << c.name;
    // One tool is down at a time.
    int down = 0;
    for (B b : {B::ZoomBut, B::PanBut, B::RotBut, B::PerspBut, B::DollyBut, B::SelBut, B::MoveBut,
                B::RotatBut, B::ScaleBut})
      down += n.nav.Down(b);
    EXPECT_EQ(down, 1) << c.name;
    EXPECT_TRUE(n.nav.Down(c.current)) << c.name;
  }
}

TEST(ViewNavigator, ADisabledPreviousToolIsNotChosenAgain) {
  Nav n;
  n.nav.SetEnabled(B::RotatBut, true);
  n.nav.ChooseTool(B::RotatBut);
  n.nav.ChooseTool(B::RotBut);
  EXPECT_EQ(n.nav.PreviousTransformTool(), ManipRotate);  // its manipulator stays shown
  n.nav.SetEnabled(B::RotatBut, false);
  n.nav.ChooseTool(B::RotBut);
  EXPECT_EQ(n.nav.CurrentToolButton(), B::SelBut);
}

TEST(ViewNavigator, AMoveAlwaysStartsRestricted) {
  Nav n;
  n.nav.SetEnabled(B::MoveBut, true);
  n.nav.ChooseTool(B::ToolButton15);  // Z
  EXPECT_EQ(n.state.RestrictAxis, AxisZ);
  n.nav.KeyDown(TNavKey::W);
  EXPECT_EQ(n.state.RestrictAxis, AxisZ);  // a restriction is kept

  // Free, as a drag on the all-axes handle leaves it: W then restricts to X.
  n.nav.ChooseSelectTool();
  n.state.RestrictAxis = n.state.ActiveAxis = AxisAll;
  n.nav.KeyDown(TNavKey::W);
  EXPECT_EQ(n.nav.CurrentToolButton(), B::MoveBut);
  EXPECT_EQ(n.state.RestrictAxis, AxisX);
  EXPECT_EQ(n.state.ActiveAxis, AxisX);
  EXPECT_TRUE(n.nav.Down(B::ToolButton13));
  EXPECT_FALSE(n.nav.Down(B::ToolButton15));
}

TEST(ViewNavigator, AxisButtonsSetTheRestriction) {
  Nav n;
  for (int axis = AxisX; axis <= AxisXZ; ++axis) {
    const B button = static_cast<B>(static_cast<int>(B::ToolButton13) + axis);
    n.nav.ChooseAxisRestriction(button);
    EXPECT_EQ(n.state.RestrictAxis, axis);
    EXPECT_EQ(n.state.ActiveAxis, axis);
    for (int other = AxisX; other <= AxisXZ; ++other)
      EXPECT_EQ(n.nav.Down(static_cast<B>(static_cast<int>(B::ToolButton13) + other)),
                other == axis);
  }
}

TEST(ViewNavigator, HoverGizmoHighlightsTheHandlesAxis) {
  Nav n;
  n.nav.ChooseAxisRestriction(B::ToolButton14);  // restricted to Y
  for (int axis = AxisX; axis <= AxisAll; ++axis) {
    n.nav.HoverGizmo(HandlePickId(axis));
    EXPECT_EQ(n.state.ActiveAxis, axis);
  }
  // Objects, also those with the numbers handles once had, show the restriction.
  for (std::uint32_t id : {1u, 10001u, 10007u, kHandlePickIdBase - 1}) {
    n.state.ActiveAxis = AxisZ;
    n.nav.HoverGizmo(id);
    EXPECT_EQ(n.state.ActiveAxis, AxisY) << id;
  }
  // A new highlight is drawn at once; the same one again draws nothing.
  n.host.log.clear();
  n.nav.HoverGizmo(HandlePickId(AxisX));
  n.nav.HoverGizmo(HandlePickId(AxisX));
  EXPECT_EQ(n.host.log, "paint;");
}

// ---- Hover, selection and drags -----------------------------------------------------------------
TEST(ViewNavigator, HoverPicksOnlyInTheEditors) {
  Nav n;
  n.HoverOver(12);
  EXPECT_EQ(n.nav.Cursor(), crIdle);
  n.host.animEditor = true;
  n.HoverOver(12, {310, 200});
  EXPECT_EQ(n.nav.Cursor(), crSelect);
  EXPECT_EQ(n.nav.HoverId(), 12);
  n.HoverOver(kPickNothing, {320, 200});
  EXPECT_EQ(n.nav.Cursor(), crIdle);
  EXPECT_EQ(n.nav.HoverId(), 12);  // the last object found
  // The zoom tool keeps its cursor.
  n.nav.ChooseTool(B::ZoomBut);
  n.HoverOver(12, {330, 200});
  EXPECT_EQ(n.nav.Cursor(), crZoom);
}

TEST(ViewNavigator, ATransformToolHoversOnlyItsHandles) {
  const struct {
    B tool;
    int cursor;
  } cases[] = {{B::MoveBut, crMoveHandle}, {B::RotatBut, crRotate}, {B::ScaleBut, crScale}};
  for (const auto& c : cases) {
    Nav n;
    n.host.animEditor = true;
    n.nav.SetEnabled(c.tool, true);
    n.nav.ChooseTool(c.tool);
    n.HoverOver(HandlePickId(AxisZ));
    EXPECT_EQ(n.nav.Cursor(), c.cursor);
    EXPECT_EQ(n.state.ActiveAxis, AxisZ);
    n.HoverOver(5, {310, 200});  // an object: nothing to do with this tool
    EXPECT_EQ(n.nav.Cursor(), crIdle);
  }
}

TEST(ViewNavigator, ClickingSelectsWhatIsUnderTheMouse) {
  Nav n;
  n.host.animEditor = true;
  n.host.nodeKind = 2;
  n.HoverOver(12);
  n.Press(TMouseButton::Left, {300, 200});
  EXPECT_EQ(n.state.SelectedId, 12);
  // The node is looked up after the repaint, by its Id.
  EXPECT_EQ(n.host.log, "paint;find 12;anim;");
  EXPECT_TRUE(n.host.animTools);
  for (B b : {B::MoveBut, B::RotatBut, B::ScaleBut}) EXPECT_TRUE(n.nav.Enabled(b));

  // A node without a transform offers no transform tools.
  n.host.log.clear();
  n.host.nodeKind = 0;
  n.HoverOver(13, {310, 200});
  n.Press(TMouseButton::Left, {310, 200});
  EXPECT_EQ(n.state.SelectedId, 13);
  EXPECT_FALSE(n.host.animTools);
  EXPECT_FALSE(n.nav.Enabled(B::MoveBut));

  // Empty space clears the selection.
  n.host.log.clear();
  n.HoverOver(kPickNothing, {320, 200});
  n.Press(TMouseButton::Left, {320, 200});
  EXPECT_EQ(n.state.SelectedId, 0);
  EXPECT_EQ(n.host.log, "clear;anim;paint;");

  // Without focus the mouse does nothing.
  n.host.focus = false;
  n.host.underMouse = 12;
  n.Move({330, 200}, false);
  EXPECT_EQ(n.nav.Cursor(), crIdle);
}

// The click that brings the focus back acts on what lies under the pointer then, not on what was
// hovered before the focus went: empty space clears, an object selects.
TEST(ViewNavigator, TheFirstClickPicksWhereItIs) {
  Nav n;
  n.host.animEditor = true;
  n.host.nodeKind = 2;
  n.HoverOver(12);
  n.host.focus = false;
  n.HoverOver(kPickNothing, {400, 300});  // not seen: the view has no focus
  EXPECT_EQ(n.nav.Cursor(), crSelect);
  n.host.focus = true;
  n.Press(TMouseButton::Left, {400, 300});
  EXPECT_EQ(n.state.SelectedId, 0);

  n.host.focus = false;
  n.HoverOver(12, {420, 300});
  n.host.focus = true;
  n.Press(TMouseButton::Left, {420, 300});
  EXPECT_EQ(n.state.SelectedId, 12);
}

// Move, Rotate and Scale follow the editor's AnimToolsEnabled, of which the view keeps no copy.
TEST(ViewNavigator, AnEmptyClickOffersTheToolsTheEditorOffers) {
  for (const bool editorOffers : {false, true}) {
    Nav n;
    n.host.animEditor = true;
    n.host.nodeKind = 2;
    n.HoverOver(12);
    n.Press(TMouseButton::Left, {300, 200});
    ASSERT_TRUE(n.nav.Enabled(B::MoveBut));
    n.host.animTools = editorOffers;  // the editor changed its mind (its tree, a double-click)
    n.HoverOver(kPickNothing, {310, 200});
    n.Press(TMouseButton::Left, {310, 200});
    for (B b : {B::MoveBut, B::RotatBut, B::ScaleBut}) EXPECT_EQ(n.nav.Enabled(b), editorOffers);
  }
}

TEST(ViewNavigator, SelectingASiteOffersTheMoveTool) {
  Nav n;
  n.host.buildView = true;
  n.HoverOver(3);
  n.Press(TMouseButton::Left, {300, 200});
  EXPECT_EQ(n.state.SelectedId, 3);
  EXPECT_TRUE(n.nav.Enabled(B::MoveBut));
  EXPECT_EQ(n.host.log, "paint;panel;");
  n.HoverOver(kPickNothing, {310, 200});
  n.Press(TMouseButton::Left, {310, 200});
  EXPECT_FALSE(n.nav.Enabled(B::MoveBut));
  n.nav.SetEnabled(B::MoveBut, true);
  n.nav.ChooseTool(B::MoveBut);
  n.nav.BuildViewClosed();
  EXPECT_FALSE(n.nav.Down(B::MoveBut));
  EXPECT_FALSE(n.nav.Enabled(B::MoveBut));
}

TEST(ViewNavigator, ADragStartsOnTheHandleUnderTheMouse) {
  const struct {
    B tool;
    int axis;
    bool moving, rotating, scaling;
  } cases[] = {{B::MoveBut, AxisXY, true, false, false},
               {B::RotatBut, AxisZ, false, true, false},
               {B::ScaleBut, AxisAll, false, false, true}};
  for (const auto& c : cases) {
    Nav n;
    n.host.animEditor = true;
    n.nav.SetEnabled(c.tool, true);
    n.nav.ChooseTool(c.tool);
    // What an earlier drag left.
    n.state.DragOffset = {5, 5, 5};
    n.state.DragPoint = {1, 1};
    n.HoverOver(HandlePickId(c.axis), {300, 200});
    n.host.log.clear();
    n.Press(TMouseButton::Left, {300, 200}, true);
    const TNavigationState& s = n.state;
    // The drag's start is taken where the button went down, before any move.
    EXPECT_NE(n.host.log.find("drag;"), std::string::npos) << n.host.log;
    EXPECT_EQ(s.RestrictAxis, c.axis);
    EXPECT_EQ(s.Moving, c.moving);
    EXPECT_EQ(s.MoveStarted, c.moving);
    EXPECT_EQ(s.Rotating, c.rotating);
    EXPECT_EQ(s.RotateStarted, c.rotating);
    EXPECT_EQ(s.Scaling, c.scaling);
    EXPECT_EQ(s.ScaleStarted, c.scaling);
    // The window point (150, 100) with y from the bottom of the 600-pixel view.
    EXPECT_EQ(s.DragPoint.X, 150);
    EXPECT_EQ(s.DragPoint.Y, 499);
    EXPECT_EQ(s.DragOffset, (TVec3D{}));
    EXPECT_TRUE(s.CtrlHeld);
    // A drag with all axes frees every axis button.
    for (int axis = AxisX; axis <= AxisXZ; ++axis)
      EXPECT_EQ(n.nav.Down(static_cast<B>(static_cast<int>(B::ToolButton13) + axis)),
                axis == c.axis);

    // The drag follows the mouse, and ends in the animation editor by being recorded.
    n.Move({340, 220});
    EXPECT_EQ(s.DragPoint.X, 170);
    EXPECT_EQ(s.DragPoint.Y, 489);
    // It ends where the button goes up, worked out there before it is recorded.
    n.host.log.clear();
    n.Release(TMouseButton::Left, TScreenPoint{360, 230});
    EXPECT_EQ(s.DragPoint.X, 180);
    EXPECT_EQ(s.DragPoint.Y, 484);
    EXPECT_EQ(n.host.log, "drag;record;");
    EXPECT_FALSE(s.Moving || s.Rotating || s.Scaling);
  }
}

TEST(ViewNavigator, TheRightButtonTogglesTheOrbitTool) {
  Nav n;
  n.Press(TMouseButton::Right, {300, 200});
  EXPECT_EQ(n.nav.CurrentToolButton(), B::RotBut);
  EXPECT_EQ(n.nav.Cursor(), crOrbit);
  n.Press(TMouseButton::Right, {300, 200});
  EXPECT_EQ(n.nav.CurrentToolButton(), B::SelBut);
}

// ---- Moving building sites ----------------------------------------------------------------------
struct SiteMove : Nav {
  TQBBuilds builds;

  SiteMove() {
    builds.Sites.resize(2);
    builds.Sites[0].Name = "buildHere001";
    builds.Sites[1].Name = "buildHere002";
    builds.Sites[1].Position = {100, 0, 200};
    builds.Count = 2;
    host.sites = &builds;
    host.buildView = true;
    // Site 2 selected, the Move tool down, its X handle taken.
    HoverOver(2);
    Press(TMouseButton::Left, {300, 200});
    nav.ChooseTool(B::MoveBut);
    HoverOver(HandlePickId(AxisX), {310, 200});
  }
  // A frame took the drag's start and computed its offset.
  void Frame(TVec3D offset) {
    state.MoveStarted = false;
    state.DragOffset = offset;
  }
};

TEST(ViewNavigator, ReleasingASiteMoveSnapsItToTheGrid) {
  SiteMove m;
  m.Press(TMouseButton::Left, {310, 200});
  m.Frame({899, 10, -301});
  m.Release(TMouseButton::Left);
  EXPECT_EQ(m.builds.Sites[1].Position, (std::array<float, 3>{700, 10, -400}));
  EXPECT_EQ(m.builds.Sites.size(), 2u);
  EXPECT_TRUE(m.builds.Changed);
}

TEST(ViewNavigator, ReleasingACtrlMoveMovesACopyOfTheSite) {
  SiteMove m;
  m.Press(TMouseButton::Left, {310, 200});
  m.Move({330, 200}, true, false, true);
  m.Frame({899, 10, -301});
  m.host.log.clear();
  m.Release(TMouseButton::Left);
  // The drag is worked out where it ended before the site goes there; the copy is the
  // selection, and the panel shows it.
  EXPECT_EQ(m.host.log, "drag;panel;");
  ASSERT_EQ(m.builds.Sites.size(), 3u);
  EXPECT_EQ(m.builds.Sites[1].Position, (std::array<float, 3>{100, 0, 200}));
  EXPECT_EQ(m.builds.Sites[2].Position, (std::array<float, 3>{700, 10, -400}));
  EXPECT_EQ(m.builds.Sites[2].Name, "buildHere003");
  EXPECT_EQ(m.state.SelectedId, 3);
}

TEST(ViewNavigator, AClickNoFrameSawMovesNoSite) {
  SiteMove m;
  // An earlier drag's offset, and Ctrl from its moves.
  m.state.DragOffset = {1200, 0, 0};
  m.state.CtrlHeld = true;
  m.Press(TMouseButton::Left, {310, 200});
  m.Release(TMouseButton::Left);
  EXPECT_EQ(m.builds.Sites.size(), 2u);
  EXPECT_EQ(m.builds.Sites[1].Position, (std::array<float, 3>{100, 0, 200}));
  EXPECT_FALSE(m.builds.Changed);
  // A frame came, but the mouse did not move: nothing carried over from the earlier drag.
  m.state.DragOffset = {1200, 0, 0};
  m.Press(TMouseButton::Left, {310, 200});
  m.state.MoveStarted = false;
  m.Release(TMouseButton::Left);
  EXPECT_EQ(m.builds.Sites.size(), 2u);
  EXPECT_EQ(m.builds.Sites[1].Position, (std::array<float, 3>{100, 0, 200}));
}

}  // namespace
}  // namespace dravik
