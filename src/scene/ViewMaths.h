// The maths of the 3D view that needs no GL context: pick ids and their colours, the projections
// of a frame built from the orbit camera, projecting and unprojecting window points, the mouse ray
// against the manipulator's axes and planes, and where labels go on screen. The view's GL layer
// loads these matrices (glLoadMatrixd) and submits what the emitters of Primitives.h produce.
//
// Conventions: matrices are GL column order (TMatrixD, SceneMath.h); window points have y counted
// from the bottom and depth 0 at the near plane, 1 at the far plane, as the GL utility library's
// project and unproject; sizes and points are device pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scene/SceneMath.h"
#include "scene/ViewCamera.h"

namespace dravik {

// ---- Pick ids -----------------------------------------------------------------------------------
// A pick frame draws every pickable thing in the colour of its id and reads one pixel back as R +
// 256 G + 65536 B, so an id has 24 bits. 0 is the cleared background; scene nodes use their
// container Id, building sites their index + 1.
inline constexpr std::uint32_t kPickNothing = 0;
inline constexpr std::uint32_t kMaxPickId = 0xFFFFFF;
// Manipulator handles take the top 256 ids of the 24 bits, far above any container Id a file can
// hold. The handle ids 10001 to 10007 they had before collided with the containers of every file
// of 10,000 or more containers, which then picked a node as a handle.
inline constexpr std::uint32_t kHandlePickIdBase = 0xFFFF00;

// Axis codes of the manipulator (ActiveAxis, RestrictAxis) and its three modes.
enum TAxisCode : int {
  AxisX = 0,
  AxisY = 1,
  AxisZ = 2,
  AxisXY = 3,
  AxisYZ = 4,
  AxisXZ = 5,
  AxisAll = 6
};
enum TManipMode : int { ManipMove = 0, ManipRotate = 1, ManipScale = 2 };

constexpr std::uint32_t HandlePickId(int axisCode) {
  return kHandlePickIdBase + static_cast<std::uint32_t>(axisCode);
}
constexpr bool IsHandlePickId(std::uint32_t id) {
  return id >= kHandlePickIdBase && id <= kHandlePickIdBase + AxisAll;
}
// The axis code of a handle id (valid only when IsHandlePickId).
constexpr int HandleAxis(std::uint32_t id) { return static_cast<int>(id - kHandlePickIdBase); }

struct TRGBA {
  float R = 0, G = 0, B = 0, A = 1;
  friend bool operator==(const TRGBA&, const TRGBA&) = default;
};
// The colour SetPickColor makes current: bytes 0, 1, 2, 3 of the id over 255 as R, G, B, A.
TRGBA PickColor(std::uint32_t id);
// The id of a pixel read back from a pick frame.
constexpr std::uint32_t PickIdFromRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return r | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
}

// ---- Projections --------------------------------------------------------------------------------
struct TViewport {
  int X = 0, Y = 0, Width = 0, Height = 0;
  friend bool operator==(const TViewport&, const TViewport&) = default;
};

// What project and unproject read from GL: the two matrices and the viewport.
struct TViewTransform {
  TMatrixD Modelview = IdentityMatrixD();
  TMatrixD Projection = IdentityMatrixD();
  TViewport Viewport;
};

// gluPerspective: leaves nothing to multiply (the identity) when near equals far, the aspect is 0
// or the sine of half the field of view is 0, as that function leaves the matrix alone.
TMatrixD PerspectiveMatrix(double fovYDegrees, double aspect, double zNear, double zFar);
// gluLookAt; a zero direction or an up along it gives zero rows, as that function does.
TMatrixD LookAtMatrix(const TVec3D& eye, const TVec3D& center, const TVec3D& up);
// gluPickMatrix: the identity for a region of no width or height.
TMatrixD PickMatrix(double x, double y, double width, double height, const TViewport& viewport);

// gluProject and gluUnProject; empty where those fail (a point at w = 0, a singular matrix).
std::optional<TVec3D> Project(const TVec3D& object, const TViewTransform& view);
std::optional<TVec3D> Unproject(const TVec3D& window, const TViewTransform& view);

// ---- The frame ----------------------------------------------------------------------------------
inline constexpr double kMinNearPlane = 1e-3;
inline constexpr double kFarPlane = 100000;

struct TPerspective {
  double FovY = 0, Aspect = 0, Near = 0, Far = 0;
};
// The frame's perspective: the camera's field of view, the view's aspect, near plane Distance / 50
// but at least kMinNearPlane (a camera zoomed through its centre has a distance of 0 or below),
// far plane kFarPlane. Needs a view of some width and height.
TPerspective FramePerspective(const TViewCamera& camera, int viewWidth, int viewHeight);

// A frame's yaw correction: above 360 loses 360, below -360 gains 360, once per frame.
float WrapYaw(float yaw);

// The window point of a pick frame, y counted from the top.
struct TPickPoint {
  int X = 0, Y = 0;
};

// A pick frame draws the square of kPickRegion pixels centred on the pointer's pixel, one pixel
// of its own per view pixel: as wide as the manipulator's pick lines (kPickLineWidth), so a
// handle is caught anywhere on its line, and a line whose middle runs through the region is not
// clipped away before it is widened.
inline constexpr int kPickLineWidth = 8;
inline constexpr int kPickRegion = kPickLineWidth + 1;
// The id a pick frame's region shows: the manipulator's handles are drawn over everything, so the
// handle nearest the pointer wins wherever it lies in the region; otherwise whatever lies under
// the pointer itself. `ids` are the region's pixels row by row from the bottom left
// (kPickRegion x kPickRegion of them; fewer pick nothing).
std::uint32_t PickFromRegion(std::span<const std::uint32_t> ids);

struct TFrameProjection {
  TMatrixD Projection = IdentityMatrixD();
  TViewport Viewport;
};

// The projection and viewport of a frame, where the whole camera lives: perspective, the look-at
// from (0, 0, -Distance) to the origin with y up, the pitch about x, the yaw about y and the pan.
// A pick frame narrows it to the region around the pointer's pixel (x, ViewHeight - y - 1), shown
// in a viewport of the region's size. Wraps camera.Yaw first, as every frame does.
// Empty for a view of no width or height: the frame is skipped.
std::optional<TFrameProjection> FrameProjection(TViewCamera& camera, int viewWidth, int viewHeight,
                                                const std::optional<TPickPoint>& pick = {});
// The corner axes: the bottom-left seventh of the view, turned by pitch and yaw but not panned.
std::optional<TFrameProjection> CornerAxesProjection(const TViewCamera& camera, int viewWidth,
                                                     int viewHeight);

// The eye of the camera in world coordinates (where the frame puts light 0).
TVec3D CalcCameraEye(const TViewCamera& camera);
// Light 0's position of a frame: the camera eye with w = 1.
std::array<float, 4> FrameLightPosition(const TViewCamera& camera);

// The manipulator keeps its size on screen: the frame scales the gizmo matrix by this.
inline double ManipulatorScale(const TViewCamera& camera) { return camera.Distance / 15.0; }

// Which manipulators a frame draws. A transform tool shows its manipulator, and so does the orbit
// tool when that transform tool was the one before it. Pick frames draw the move manipulator only
// while the move tool is armed (MoveHover); the others whenever they show.
struct TManipTools {
  bool MoveDown = false, RotateDown = false, ScaleDown = false;  // the three transform tools
  bool OrbitDown = false;
  std::optional<TManipMode> Previous;  // the previous tool when it was a transform tool
  bool MoveHover = false;
};
bool ManipulatorShown(TManipMode mode, const TManipTools& tools, bool pickFrame);

// ---- The manipulator's planes and the mouse ray -------------------------------------------------
// ManipClipPlane of a frame, initially (1, 0, 0, 0).
inline constexpr std::array<double, 4> kInitialManipClipPlane = {1, 0, 0, 0};
// Sets x, y, z of the rotate manipulator's clip plane to the direction from the manipulator's
// origin toward the viewer, in the coordinates of `view`'s modelview (the manipulator's). Leaves
// the plane as it was and returns false when the origin cannot be projected and back.
bool UpdateManipClipPlane(std::array<double, 4>& plane, const TViewTransform& view);

// The ray from p0 to p1 against a plane through the origin chosen by the axis code: 0 to 2 the
// plane holding that axis and u, 3 to 5 the coordinate plane, 6 the plane spanned by u and w.
// On a hit between p0 and p1 (t in [0, 1]) sets hit to the meeting point, keeping for codes 0 to 2
// only that axis's coordinate. Returns false and leaves hit alone for a ray parallel to the plane,
// a meeting outside the segment, a degenerate plane (normal shorter than 1e-12), an unknown code
// or anything not finite: the caller keeps its previous point and no NaN reaches a position.
bool IntersectRay(const TVec3D& p0, const TVec3D& p1, int axisCode, TVec3D& hit, const TVec3D& u,
                  const TVec3D& w);

// The point under a window point (y from the bottom) on the manipulator axis or plane of the axis
// code, in the coordinates of `view`'s modelview. Axes 0 to 2 use the plane through the axis and
// the screen diagonal at the origin, code 6 the plane facing the viewer. False (hit untouched) when
// nothing is hit or the view cannot unproject.
bool PickManipulatorPoint(int axisCode, TVec3D& hit, double windowX, double windowY,
                          const TViewTransform& view);

// ---- Labels -------------------------------------------------------------------------------------
// The four corners of a node's pick quad (its 8 x 8 pixel square, widened by half the name's pixel
// width), unprojected at the depth of the projected point `at`.
std::optional<std::array<TVec3D, 4>> NodeLabelPickQuad(const TVec3D& at, int nameWidthPixels,
                                                       const TViewTransform& view);
// Raster positions of a node label: the 16 x 16 icon's lower-left corner 8 pixels left of and below
// the projected point, the name 10 pixels to its right. DrawTextLabel uses the name's place too.
struct TNodeLabelPlaces {
  TVec3D Icon;
  TVec3D Name;
};
std::optional<TNodeLabelPlaces> NodeLabelPlaces(const TVec3D& at, const TViewTransform& view);

}  // namespace dravik
