#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "scene/ViewMaths.h"

namespace dravik {
namespace {

// Compares each component on its own against an absolute tolerance, so a failure names the axis
// that is off.
void ExpectNear(const TVec3D& got, const TVec3D& want, double tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Text for failure messages only; std::to_string prints six decimals, enough to tell the cases
// apart.
std::string Str(const TVec3D& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The view size used by FrameView and the frame tests: its centre is (400, 300) and its aspect 800
// / 600.
constexpr int kWidth = 800, kHeight = 600;

// The frame's view: its projection and viewport with the given modelview.
TViewTransform FrameView(TViewCamera camera = {}, const TMatrixD& modelview = IdentityMatrixD()) {
  // The frame must exist for this fixed non-zero size; the returned view pairs the caller's
  // modelview with the frame's own projection and viewport.
  const auto frame = FrameProjection(camera, kWidth, kHeight);
  EXPECT_TRUE(frame.has_value());
  return {modelview, frame->Projection, frame->Viewport};
}

// ---- Pick ids -----------------------------------------------------------------------------------
TEST(PickColor, RoundTripsThroughTheReadBackPixel) {
  // GL stores a colour component c in 8 bits as round(c * 255).
  auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(c * 255.0f)); };
  // The ids cross each byte boundary (255 to 256 carries into the second byte, 65536 into the
  // third) and reach the handle ids and kMaxPickId, the top. Each must survive the rounding GL
  // applies when it stores the colour.
  for (std::uint32_t id : {1u, 255u, 256u, 9999u, 10001u, 65536u, kHandlePickIdBase - 1,
                           HandlePickId(AxisX), HandlePickId(AxisAll), kMaxPickId}) {
    const TRGBA c = PickColor(id);
    EXPECT_EQ(PickIdFromRGB(byte(c.R), byte(c.G), byte(c.B)), id) << id;
    EXPECT_EQ(c.A, 0.0f) << id;
  }
  // Worked example: 10001 = 39 * 256 + 17, so the low byte 17 goes in red, 39 in green and nothing
  // in blue.
  EXPECT_EQ(PickColor(10001), (TRGBA{17 / 255.0f, 39 / 255.0f, 0, 0}));
}

// The loop assumes the axis codes run without gaps from AxisX to AxisAll. Each handle id must map
// back to its axis and stay within kMaxPickId.
TEST(PickColor, HandleIdsNeverMeetObjectIds) {
  for (int axis = AxisX; axis <= AxisAll; ++axis) {
    const std::uint32_t id = HandlePickId(axis);
    EXPECT_TRUE(IsHandlePickId(id)) << axis;
    EXPECT_EQ(HandleAxis(id), axis);
    EXPECT_LE(id, kMaxPickId);
  }
  // Container Ids and building-site numbers, in files of any size.
  for (std::uint32_t id : {0u, 1u, 9999u, 10000u, 10001u, 10007u, 250000u, kHandlePickIdBase - 1})
    EXPECT_FALSE(IsHandlePickId(id)) << id;
  // One past the last handle id is not a handle, so the handle range ends at
  // HandlePickId(AxisAll).
  EXPECT_FALSE(IsHandlePickId(HandlePickId(AxisAll) + 1));
}

// ---- The GL utility equivalents -----------------------------------------------------------------
TEST(ProjectionMatrices, MapTheirDefiningPoints) {
  // Perspective: near and far planes to depth -1 and 1, the top of the field of view to y = 1.
  const TMatrixD p = PerspectiveMatrix(60, 2, 1, 100);
  // Clip coordinates divided by w give normalised device coordinates.
  auto ndc = [&](double x, double y, double z) {
    const TVec4D c = TransformD(p, {x, y, z, 1});
    return TVec3D{c[0] / c[3], c[1] / c[3], c[2] / c[3]};
  };
  // A 60 degree field of view reaches 30 degrees above the axis, so at depth 10 the half height is
  // 10 * tan(30 degrees). With aspect 2 the half width is twice that. The corner's depth is
  // compared with that of the centre at the same distance, since depth depends on z alone.
  const double top = 10 * std::tan(Radians(30));
  ExpectNear(ndc(0, 0, -1), {0, 0, -1}, 1e-12, "near");
  ExpectNear(ndc(0, 0, -100), {0, 0, 1}, 1e-12, "far");
  ExpectNear(ndc(2 * top, top, -10), {1, 1, ndc(0, 0, -10).z}, 1e-12, "top right at depth 10");
  // Degenerate inputs (no field of view, or near equal to far) give the identity instead of
  // dividing by zero.
  EXPECT_EQ(PerspectiveMatrix(0, 2, 1, 100), IdentityMatrixD()) << "no field of view";
  EXPECT_EQ(PerspectiveMatrix(60, 2, 5, 5), IdentityMatrixD()) << "no depth";

  // Look-at: the eye to the origin, the centre straight ahead, up stays up.
  const TMatrixD l = LookAtMatrix({3, 4, 5}, {3, 4, -5}, {0, 1, 0});
  // The eye (3, 4, 5) looks down -z at (3, 4, -5), 10 units away, so the centre lands at (0, 0,
  // -10) and world axes stay eye axes.
  auto eyeSpace = [&](const TVec3D& v) {
    const TVec4D c = TransformD(l, {v.x, v.y, v.z, 1});
    return TVec3D{c[0], c[1], c[2]};
  };
  ExpectNear(eyeSpace({3, 4, 5}), {0, 0, 0}, 1e-12, "eye");
  ExpectNear(eyeSpace({3, 4, -5}), {0, 0, -10}, 1e-12, "centre");
  ExpectNear(eyeSpace({3, 6, 5}), {0, 2, 0}, 1e-12, "up");
  ExpectNear(eyeSpace({4, 4, 5}), {1, 0, 0}, 1e-12, "right");

  // Pick matrix: the region's edges to the edges of clip space.
  const TViewport vp{0, 0, 800, 600};
  // A region 4 pixels wide and 2 high centred on window point (100, 50). The lambda turns a window
  // point into device coordinates before applying the pick matrix. So (102, 51), half a width
  // right and half a height up, must reach the corner (1, 1).
  const TMatrixD k = PickMatrix(100, 50, 4, 2, vp);
  auto picked = [&](double wx, double wy) {  // window point to its place in the picked region
    const TVec4D c = TransformD(k, {2 * wx / vp.Width - 1, 2 * wy / vp.Height - 1, 0, 1});
    return TVec3D{c[0], c[1], c[2]};
  };
  ExpectNear(picked(100, 50), {0, 0, 0}, 1e-12, "centre");
  ExpectNear(picked(102, 51), {1, 1, 0}, 1e-12, "corner");
  // A region of no width gives the identity.
  EXPECT_EQ(PickMatrix(100, 50, 0, 2, vp), IdentityMatrixD());
}

// An arbitrary turned and moved modelview; points near and far from the origin must come back
// within 1e-6.
TEST(Project, UnprojectGivesThePointBack) {
  const TMatrixD modelview =
      GLProductD(TranslationMatrixD(5, -2, 8), RotationMatrixD(Radians(33), 1, 2, -1));
  const TViewTransform view = FrameView({}, modelview);
  for (const TVec3D& p :
       {TVec3D{}, TVec3D{10, -3, 4}, TVec3D{-40, 20, 15}, TVec3D{0.5, 0.25, -0.125}}) {
    const auto window = Project(p, view);
    ASSERT_TRUE(window.has_value()) << Str(p);
    const auto back = Unproject(*window, view);
    ASSERT_TRUE(back.has_value()) << Str(p);
    ExpectNear(*back, p, 1e-6, Str(p));
  }
}

// An all-zero projection makes w zero, and an all-zero modelview cannot be inverted. A viewport of
// no width leaves nothing to map window points from.
TEST(Project, FailsWhereTheGLUtilitiesFail) {
  TViewTransform view = FrameView();
  view.Projection = TMatrixD{};
  EXPECT_FALSE(Project({1, 2, 3}, view).has_value()) << "w = 0";
  view = FrameView();
  view.Modelview = TMatrixD{};
  EXPECT_FALSE(Unproject({400, 300, 0.5}, view).has_value()) << "singular";
  view = FrameView();
  view.Viewport.Width = 0;
  EXPECT_FALSE(Unproject({400, 300, 0.5}, view).has_value()) << "no viewport";
}

// ---- The frame ----------------------------------------------------------------------------------
TEST(Frame, NearPlaneFollowsTheDistanceButStaysAboveZero) {
  // Near is the distance over 50, held at 1e-3 or above. 50 gives 1.0, 0.1 gives 0.002, and 0.01
  // would give 0.0002, so it is raised to 1e-3. Zero and negative distances get the floor as well.
  // Far, field of view and aspect stay fixed.
  struct Case {
    float distance;
    double near;
  };
  for (const Case& c : {Case{50, 1.0}, Case{0.1f, 0.1f / 50.0}, Case{0.01f, 1e-3}, Case{0, 1e-3},
                        Case{-20, 1e-3}}) {
    TViewCamera camera;
    camera.Distance = c.distance;
    const TPerspective p = FramePerspective(camera, kWidth, kHeight);
    EXPECT_DOUBLE_EQ(p.Near, c.near) << c.distance;
    EXPECT_EQ(p.Far, 100000);
    EXPECT_EQ(p.FovY, 35);
    EXPECT_DOUBLE_EQ(p.Aspect, 800.0 / 600.0);
  }
}

// WrapYaw takes off 360 once and only past plus or minus 360. 370 becomes 10 and 720.5 becomes
// 360.5. -725 becomes -365, still past the limit, and 360 itself stays.
TEST(Frame, YawWrapsOncePerFrame) {
  struct Case {
    float yaw, wrapped;
  };
  for (const Case& c : {Case{370, 10}, Case{-725, -365}, Case{360, 360}, Case{-360, -360},
                        Case{361, 1}, Case{720.5f, 360.5f}, Case{0, 0}}) {
    // FrameProjection writes the wrapped yaw back into the camera it is given, so each frame wraps
    // it one step more.
    EXPECT_EQ(WrapYaw(c.yaw), c.wrapped) << c.yaw;
    TViewCamera camera;
    camera.Yaw = c.yaw;
    ASSERT_TRUE(FrameProjection(camera, kWidth, kHeight).has_value());
    EXPECT_EQ(camera.Yaw, c.wrapped) << "the frame wraps the camera's own yaw";
  }
}

// A width or height of zero gives no frame, with or without a pick point, and no corner axes.
TEST(Frame, AViewOfNoSizeIsSkipped) {
  TViewCamera camera;
  EXPECT_FALSE(FrameProjection(camera, 0, kHeight).has_value());
  EXPECT_FALSE(FrameProjection(camera, kWidth, 0).has_value());
  EXPECT_FALSE(FrameProjection(camera, kWidth, 0, TPickPoint{1, 1}).has_value());
  EXPECT_FALSE(CornerAxesProjection(camera, 0, kHeight).has_value());
}

TEST(Frame, CameraEyeIsTheEyeOfTheProjection) {
  // Builds a camera from pan, pitch, yaw and distance; all other fields keep their defaults.
  auto camera = [](float panX, float panY, float panZ, float pitch, float yaw, float distance) {
    TViewCamera c;
    c.PanX = panX, c.PanY = panY, c.PanZ = panZ, c.Pitch = pitch, c.Yaw = yaw,
    c.Distance = distance;
    return c;
  };
  const TViewCamera cases[] = {
      TViewCamera{},
      camera(3, -2, 7, 35, -120, 80),
      camera(-100, 20, 0, -90, 45, 10),
      camera(0, 0, 0, 89, 300, 2500),
      camera(1, 1, 1, -20, 136, -10),  // zoomed through the centre
  };
  // The cases include straight-down pitch, large distances and a negative distance, taken through
  // the centre.
  for (const TViewCamera& c : cases) {
    const std::string what = "pitch " + std::to_string(c.Pitch) + " yaw " + std::to_string(c.Yaw);
    const TVec3D eye = CalcCameraEye(c);
    const TViewTransform view = FrameView(c);
    // The eye is where the projection's w and the x and y it divides vanish together.
    const TVec4D clip = TransformD(view.Projection, {eye.x, eye.y, eye.z, 1});
    // The tolerance grows with the distance, since the projection's terms scale with it; fabs
    // keeps it positive for the negative distance.
    const double scale = 1e-9 * std::fabs(c.Distance);
    EXPECT_NEAR(clip[0], 0, scale) << what;
    EXPECT_NEAR(clip[1], 0, scale) << what;
    EXPECT_NEAR(clip[3], 0, scale) << what;
    // The orbit centre, the pan point, shows in the middle of the view.
    const auto centre = Project({-c.PanX, -c.PanY, -c.PanZ}, view);
    // The orbit centre is minus the pan, and it must project to the view's middle (400, 300).
    ASSERT_TRUE(centre.has_value()) << what;
    EXPECT_NEAR(centre->x, kWidth / 2.0, 1e-6) << what;
    EXPECT_NEAR(centre->y, kHeight / 2.0, 1e-6) << what;
    // Light 0 stands at the eye.
    const auto light = FrameLightPosition(c);
    // A w of 1 makes the light positional, placed at the eye in world space.
    ExpectNear({light[0], light[1], light[2]}, eye, 1e-6 * std::max(1.0, Length(eye)), what);
    EXPECT_EQ(light[3], 1);
  }
}

// A pick frame shows the region around the pointer's own pixel, one pixel per view pixel, with
// the pointer's pixel in the middle.
TEST(Frame, PickFrameShowsTheRegionAroundThePointersPixel) {
  // The pick point counts y from the top; the window coordinates below flip it to count from the
  // bottom.
  const TPickPoint pick{300, 200};  // y from the top
  TViewCamera camera;
  camera.Pitch = 10, camera.PanX = 4;
  const TViewTransform normal = FrameView(camera);
  const auto picked = FrameProjection(camera, kWidth, kHeight, pick);
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->Viewport, (TViewport{0, 0, kPickRegion, kPickRegion}));
  const TViewTransform pickView{IdentityMatrixD(), picked->Projection, picked->Viewport};
  // The middle of the pointer's pixel, in window coordinates (y from the bottom).
  const double px = pick.X + 0.5, py = kHeight - pick.Y - 0.5;
  // The middle of the pointer's pixel is (300.5, 399.5). In the pick viewport that pixel is the
  // one at kPickRegion / 2 (integer division), whose middle adds 0.5.
  const double middle = kPickRegion / 2 + 0.5;
  struct Case {
    double dx, dy;
  };
  // Whole-pixel offsets must keep their size in the pick view, one pixel for one, and the depth
  // must be kept.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{-4, 3}, Case{4, -4}}) {
    const auto point = Unproject({px + c.dx, py + c.dy, 0.3}, normal);
    ASSERT_TRUE(point.has_value());
    const auto window = Project(*point, pickView);
    ASSERT_TRUE(window.has_value());
    EXPECT_NEAR(window->x, middle + c.dx, 1e-6) << c.dx << ", " << c.dy;
    EXPECT_NEAR(window->y, middle + c.dy, 1e-6) << c.dx << ", " << c.dy;
    EXPECT_NEAR(window->z, 0.3, 1e-6);
  }
}

// The region's id: a handle anywhere in it, the nearest to the middle; else what lies under the
// pointer (the middle pixel), also when an object lies beside it.
TEST(Frame, PickFromRegionPrefersTheNearestHandle) {
  // The region is n by n ids in rows, each mark written at (mid + dy) * n + mid + dx.
  constexpr int n = kPickRegion, mid = kPickRegion / 2;
  struct Mark {
    int dx, dy;
    std::uint32_t id;
  };
  const struct {
    const char* what;
    std::vector<Mark> marks;
    std::uint32_t picked;
  } cases[] = {
      {"nothing", {}, kPickNothing},
      {"object under the pointer", {{0, 0, 7}}, 7},
      {"object beside it only", {{2, 0, 7}}, kPickNothing},
      {"handle at the edge", {{-mid, mid, HandlePickId(AxisZ)}}, HandlePickId(AxisZ)},
      {"handle beside an object under the pointer",
       {{0, 0, 7}, {3, 0, HandlePickId(AxisX)}},
       HandlePickId(AxisX)},
      {"the nearer handle",
       {{3, 3, HandlePickId(AxisX)}, {0, -2, HandlePickId(AxisY)}},
       HandlePickId(AxisY)},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> ids(n * n, kPickNothing);
    for (const Mark& m : c.marks)
      ids[static_cast<std::size_t>((mid + m.dy) * n + mid + m.dx)] = m.id;
    // Handles anywhere win, the nearest to the middle; an object counts only at the middle pixel
    // itself.
    EXPECT_EQ(PickFromRegion(ids), c.picked) << c.what;
  }
  // A vector that is not n * n ids picks nothing.
  EXPECT_EQ(PickFromRegion(std::vector<std::uint32_t>(3, 7)), kPickNothing);
}

// For a 700 x 350 view the corner viewport is 100 x 50. Panning leaves its projection alone and
// yawing changes it. The world origin projects to the corner's middle, (50, 25).
TEST(Frame, CornerAxesTurnWithTheCameraButIgnoreThePan) {
  TViewCamera camera;
  const auto corner = CornerAxesProjection(camera, 700, 350);
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->Viewport, (TViewport{0, 0, 100, 50}));
  TViewCamera panned = camera;
  panned.PanX = 30, panned.PanZ = -7;
  EXPECT_EQ(CornerAxesProjection(panned, 700, 350)->Projection, corner->Projection);
  TViewCamera turned = camera;
  turned.Yaw += 30;
  EXPECT_NE(CornerAxesProjection(turned, 700, 350)->Projection, corner->Projection);
  const auto origin = Project({}, {IdentityMatrixD(), corner->Projection, corner->Viewport});
  ASSERT_TRUE(origin.has_value());
  EXPECT_NEAR(origin->x, 50, 1e-9);
  EXPECT_NEAR(origin->y, 25, 1e-9);
}

// Outside picking a held tool shows its manipulator. In a pick frame, move shows only while
// MoveHover is set; rotate and scale show anyway. Holding orbit shows the manipulator of the
// Previous tool, and Previous counts only while orbit is held.
TEST(Frame, ManipulatorsShownByTool) {
  struct Case {
    const char* what;
    TManipTools tools;
    bool pick;
    bool move, rotate, scale;
  };
  // Builds the tool state: the four held-down flags, the previous tool and the move hover flag.
  auto tools = [](bool move, bool rotate, bool scale, bool orbit,
                  std::optional<TManipMode> previous, bool moveHover) {
    TManipTools t;
    t.MoveDown = move, t.RotateDown = rotate, t.ScaleDown = scale, t.OrbitDown = orbit;
    t.Previous = previous, t.MoveHover = moveHover;
    return t;
  };
  const Case cases[] = {
      {"select tool", tools(false, false, false, false, {}, false), false, false, false, false},
      {"move tool", tools(true, false, false, false, {}, false), false, true, false, false},
      {"move tool, pick, not armed", tools(true, false, false, false, {}, false), true, false,
       false, false},
      {"move tool, pick, armed", tools(true, false, false, false, {}, true), true, true, false,
       false},
      {"rotate tool, pick", tools(false, true, false, false, {}, false), true, false, true, false},
      {"scale tool, pick", tools(false, false, true, false, {}, false), true, false, false, true},
      {"orbit after rotate", tools(false, false, false, true, ManipRotate, false), false, false,
       true, false},
      {"orbit after scale, pick", tools(false, false, false, true, ManipScale, false), true, false,
       false, true},
      {"orbit after move, pick, armed", tools(false, false, false, true, ManipMove, true), true,
       true, false, false},
      {"orbit after another tool", tools(false, false, false, true, {}, true), false, false, false,
       false},
      {"previous rotate, orbit up", tools(false, false, false, false, ManipRotate, false), false,
       false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ManipulatorShown(ManipMove, c.tools, c.pick), c.move) << c.what;
    EXPECT_EQ(ManipulatorShown(ManipRotate, c.tools, c.pick), c.rotate) << c.what;
    EXPECT_EQ(ManipulatorShown(ManipScale, c.tools, c.pick), c.scale) << c.what;
  }
}

// ---- The manipulator's planes and the mouse ray -------------------------------------------------
TEST(ManipClipPlane, PointsFromTheManipulatorTowardTheViewer) {
  // The pan moves the eye, so the plane's direction depends on more than the default camera.
  TViewCamera camera;
  camera.PanY = -3;
  // A manipulator moved and turned: the plane is in its own coordinates.
  const TMatrixD modelview =
      GLProductD(TranslationMatrixD(5, 1, -2),
                 GLProductD(RotationMatrixD(Radians(90), 0, 1, 0), ScalingMatrixD(3, 3, 3)));
  for (const TMatrixD& m : {IdentityMatrixD(), modelview}) {
    // Starts from kInitialManipClipPlane; each update replaces the plane.
    std::array<double, 4> plane = kInitialManipClipPlane;
    ASSERT_TRUE(UpdateManipClipPlane(plane, FrameView(camera, m)));
    const TVec3D eye = CalcCameraEye(camera);
    // The eye brought into the manipulator's own coordinates by the inverse modelview. The plane's
    // normal must point along it, and d = 0 puts the plane through the manipulator's origin.
    const TVec4D eyeHere = TransformD(*InvertMatrixD(m), {eye.x, eye.y, eye.z, 1});
    const TVec3D toViewer{eyeHere[0], eyeHere[1], eyeHere[2]};
    const TVec3D direction{plane[0], plane[1], plane[2]};
    ExpectNear((1 / Length(direction)) * direction, (1 / Length(toViewer)) * toViewer, 1e-9,
               "direction");
    EXPECT_EQ(plane[3], 0);
  }
  // A broken projection makes the update fail and leave this non-default plane exactly as it was.
  std::array<double, 4> plane = {0.5, 0.25, 0.125, 2};
  TViewTransform broken = FrameView(camera);
  broken.Projection = TMatrixD{};
  EXPECT_FALSE(UpdateManipClipPlane(plane, broken));
  EXPECT_EQ(plane, (std::array<double, 4>{0.5, 0.25, 0.125, 2}));
}

// The segment runs from p0 to p1 and hits only for t between 0 and 1, both ends included. Plane
// codes cut the plane of their two axes. An axis code cuts the plane spanned by the axis and u,
// then keeps the axis component. For x, (3, 4, 5) to (3, 4, -5) crosses z = 0 at (3, 4, 0) and
// gives (3, 0, 0). AxisAll uses the plane of u and w through the origin.
TEST(IntersectRay, MeetsTheAxisOrPlaneOfTheCode) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    TVec3D p0, p1;
    int code;
    TVec3D u, w;
    bool hits;
    TVec3D hit;
  };
  // The misses cover a parallel segment, both ends on one side, u along or nearly along the axis,
  // or missing, u and w parallel, non-finite values, an infinite result, and an unknown code.
  const Case cases[] = {
      {"XY plane", {1, 2, 5}, {1, 2, -5}, AxisXY, {}, {}, true, {1, 2, 0}},
      {"YZ plane", {5, 1, 2}, {-5, 1, 2}, AxisYZ, {}, {}, true, {0, 1, 2}},
      {"XZ plane", {1, 5, 2}, {1, -5, 2}, AxisXZ, {}, {}, true, {1, 0, 2}},
      {"X axis keeps x", {3, 4, 5}, {3, 4, -5}, AxisX, {0, 1, 0}, {}, true, {3, 0, 0}},
      {"Y axis keeps y", {5, 2, 1}, {-5, 2, 1}, AxisY, {0, 0, 1}, {}, true, {0, 2, 0}},
      {"Z axis keeps z", {1, 5, 3}, {1, -5, 3}, AxisZ, {1, 0, 0}, {}, true, {0, 0, 3}},
      {"screen plane", {1, 2, 5}, {1, 2, -15}, AxisAll, {1, 0, 0}, {0, 1, 0}, true, {1, 2, 0}},
      {"t exactly 0", {2, 3, 0}, {2, 3, -7}, AxisXY, {}, {}, true, {2, 3, 0}},
      {"t exactly 1", {2, 3, 7}, {2, 3, 0}, AxisXY, {}, {}, true, {2, 3, 0}},
      {"parallel", {0, 0, 1}, {5, 5, 1}, AxisXY, {}, {}, false, {}},
      {"behind, pointing away", {0, 0, 1}, {0, 0, 5}, AxisXY, {}, {}, false, {}},
      {"past the far end", {0, 0, 5}, {0, 0, 1}, AxisXY, {}, {}, false, {}},
      {"auxiliary along the axis", {3, 4, 5}, {3, 4, -5}, AxisX, {2, 0, 0}, {}, false, {}},
      {"auxiliary almost along the axis",
       {3, 4, 5},
       {3, 4, -5},
       AxisX,
       {1, 1e-13, 0},
       {},
       false,
       {}},
      {"no auxiliary", {3, 4, 5}, {3, 4, -5}, AxisY, {}, {}, false, {}},
      {"screen plane of parallel vectors",
       {1, 2, 5},
       {1, 2, -5},
       AxisAll,
       {1, 1, 0},
       {2, 2, 0},
       false,
       {}},
      {"infinite span", {0, 1e308, 1}, {0, -1e308, -1}, AxisXY, {}, {}, false, {}},
      // t comes out 0, but the point is 0 times infinity.
      {"infinite span, finite t",
       {0, 1e308, 0},
       {0, -1e308, 0},
       AxisAll,
       {1, -1, 0},
       {0, 1, -1},
       false,
       {}},
      {"not a number", {nan, 0, 1}, {0, 0, -1}, AxisXY, {}, {}, false, {}},
      {"infinite start", {0, 0, inf}, {0, 0, -1}, AxisXY, {}, {}, false, {}},
      {"unknown code", {1, 2, 5}, {1, 2, -5}, 7, {1, 0, 0}, {0, 1, 0}, false, {}},
  };
  for (const Case& c : cases) {
    // A sentinel value shows whether a miss wrote to the point.
    const TVec3D before{7, 7, 7};
    TVec3D hit = before;
    EXPECT_EQ(IntersectRay(c.p0, c.p1, c.code, hit, c.u, c.w), c.hits) << c.what;
    if (c.hits) {
      ExpectNear(hit, c.hit, 1e-12, c.what);
    } else {
      EXPECT_EQ(hit, before) << c.what << ": a miss leaves the point alone";
    }
  }
}

TEST(PickManipulatorPoint, FindsThePointUnderTheMouse) {
  // A manipulator moved to (10, 0, -4) and scaled by 3; targets are in its own coordinates.
  const TMatrixD manipulator = GLProductD(TranslationMatrixD(10, 0, -4), ScalingMatrixD(3, 3, 3));
  struct Case {
    int code;
    TMatrixD modelview;
    TVec3D target;  // in the manipulator's coordinates, on its axis or plane
  };
  const Case cases[] = {
      {AxisX, IdentityMatrixD(), {3, 0, 0}},  {AxisY, IdentityMatrixD(), {0, 2, 0}},
      {AxisZ, IdentityMatrixD(), {0, 0, -4}}, {AxisXY, IdentityMatrixD(), {2, 1, 0}},
      {AxisYZ, IdentityMatrixD(), {0, 1, 2}}, {AxisXZ, IdentityMatrixD(), {2, 0, 1}},
      {AxisX, manipulator, {1.5, 0, 0}},      {AxisXZ, manipulator, {-1, 0, 2}},
  };
  // Each target is projected to the window, then picked back from that window point onto its axis
  // or plane.
  for (const Case& c : cases) {
    const std::string what = "code " + std::to_string(c.code) + " at " + Str(c.target);
    const TViewTransform view = FrameView({}, c.modelview);
    const auto window = Project(c.target, view);
    ASSERT_TRUE(window.has_value()) << what;
    TVec3D hit;
    ASSERT_TRUE(PickManipulatorPoint(c.code, hit, window->x, window->y, view)) << what;
    ExpectNear(hit, c.target, 1e-6, what);
  }
}

TEST(PickManipulatorPoint, AxisAndScreenPlaneHits) {
  const TViewTransform view = FrameView();
  // Anywhere on screen an axis hit lies on the axis.
  TVec3D hit;
  // An axis hit keeps only the axis component, so y and z come out exactly zero.
  ASSERT_TRUE(PickManipulatorPoint(AxisX, hit, 520, 150, view));
  EXPECT_EQ(hit.y, 0);
  EXPECT_EQ(hit.z, 0);
  // The screen plane faces the viewer: its hit lies under the mouse.
  ASSERT_TRUE(PickManipulatorPoint(AxisAll, hit, 450, 320, view));
  const auto back = Project(hit, view);
  ASSERT_TRUE(back.has_value());
  EXPECT_NEAR(back->x, 450, 1e-6);
  EXPECT_NEAR(back->y, 320, 1e-6);
  // A view that cannot unproject hits nothing and leaves the point.
  TViewTransform broken = view;
  // An all-zero modelview cannot be unprojected, so the pick fails and the earlier point stays.
  broken.Modelview = TMatrixD{};
  hit = {1, 2, 3};
  EXPECT_FALSE(PickManipulatorPoint(AxisXY, hit, 400, 300, broken));
  EXPECT_EQ(hit, (TVec3D{1, 2, 3}));
}

// ---- Labels -------------------------------------------------------------------------------------
TEST(Labels, PartsSitAtTheirPixelOffsetsFromTheProjectedPoint) {
  // Every label part shares the projected point's depth; only its window x and y move.
  const TViewTransform view = FrameView();
  const TVec3D at{5, 2, -3};
  const auto s = Project(at, view);
  ASSERT_TRUE(s.has_value());
  auto expectAt = [&](const TVec3D& point, double dx, double dy, const std::string& what) {
    const auto window = Project(point, view);
    ASSERT_TRUE(window.has_value()) << what;
    ExpectNear(*window, {s->x + dx, s->y + dy, s->z}, 1e-6, what);
  };
  for (const auto& [width, half] : {std::pair{0, 0.0}, std::pair{15, 7.0}, std::pair{40, 20.0}}) {
    // The quad spans 4 pixels either way vertically and from -4 to 4 plus half the name width,
    // rounded down: 15 gives 7.
    const auto quad = NodeLabelPickQuad(at, width, view);
    ASSERT_TRUE(quad.has_value());
    const std::string what = "name width " + std::to_string(width);
    expectAt((*quad)[0], 4 + half, 4, what);
    expectAt((*quad)[1], -4, 4, what);
    expectAt((*quad)[2], -4, -4, what);
    expectAt((*quad)[3], 4 + half, -4, what);
  }
  // The icon sits 8 pixels left of and below the point, and the name 10 pixels to its right.
  const auto places = NodeLabelPlaces(at, view);
  ASSERT_TRUE(places.has_value());
  expectAt(places->Icon, -8, -8, "icon");
  expectAt(places->Name, 10, 0, "name");
}

}  // namespace
}  // namespace dravik
