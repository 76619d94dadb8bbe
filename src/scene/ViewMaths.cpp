/*
 * Computes the 3D view's matrices and window-space geometry in double precision, without GL.
 * FrameProjection and CornerAxesProjection chain PickMatrix, PerspectiveMatrix, LookAtMatrix and
 * the camera's rotations by GL products. Project and Unproject map points between object and
 * window space for a TViewTransform, and the manipulator and label helpers build on them: they
 * project the origin or a node point, offset it by pixels, and unproject the result back. Pick ids
 * are coded as colours and decoded from a read-back region.
 */
#include "scene/ViewMaths.h"

#include <algorithm>
#include <cmath>

namespace dravik {

TRGBA PickColor(std::uint32_t id) {
  // Byte n of the id over 255: id 0x0102 gives R = 2/255, G = 1/255, B = 0 and A = 0.
  auto byte = [id](int n) { return static_cast<float>((id >> (8 * n)) & 0xFF) / 255.0f; };
  return {byte(0), byte(1), byte(2), byte(3)};
}

std::uint32_t PickFromRegion(std::span<const std::uint32_t> ids) {
  constexpr int n = kPickRegion, centre = kPickRegion / 2;
  // A short read-back cannot be searched, so it picks the background.
  if (ids.size() < static_cast<std::size_t>(n * n)) return kPickNothing;
  std::uint32_t handle = kPickNothing;
  // Larger than any squared distance in the region, at most 2 * 4 * 4 = 32 for a region of 9, so
  // the first handle found always replaces it.
  int best = n * n;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      const std::uint32_t id = ids[static_cast<std::size_t>(row * n + col)];
      const int d = (row - centre) * (row - centre) + (col - centre) * (col - centre);
      // With a strict comparison, among handles at equal distance the first in row order from the
      // bottom left wins.
      if (IsHandlePickId(id) && d < best) handle = id, best = d;
    }
  if (handle != kPickNothing) return handle;
  // No handle: the centre pixel, index 4 * 9 + 4 = 40, is the pointer's own pixel.
  return ids[static_cast<std::size_t>(centre * n + centre)];
}

// ---- Projections --------------------------------------------------------------------------------
TMatrixD PerspectiveMatrix(double fovYDegrees, double aspect, double zNear, double zFar) {
  const double half = Radians(fovYDegrees) / 2;
  const double depth = zFar - zNear;
  const double sine = std::sin(half);
  // A zero here would divide by zero in the terms below.
  if (depth == 0 || sine == 0 || aspect == 0) return IdentityMatrixD();
  const double cotangent = std::cos(half) / sine;
  TMatrixD m{};
  m[0] = cotangent / aspect;
  m[5] = cotangent;
  // Maps eye depth -zNear to clip depth -1 and -zFar to +1.
  m[10] = -(zFar + zNear) / depth;
  m[11] = -1;
  m[14] = -2 * zNear * zFar / depth;
  return m;
}

namespace {

// Leaves a zero vector as it is.
TVec3D Normalised(const TVec3D& v) {
  const double len = Length(v);
  // Scaling by 1 / len would give NaN for a zero vector.
  return len == 0 ? v : (1 / len) * v;
}

}  // namespace

TMatrixD LookAtMatrix(const TVec3D& eye, const TVec3D& center, const TVec3D& up) {
  const TVec3D forward = Normalised(center - eye);
  // When up is parallel to forward the cross product is zero, so side and trueUp come out as zero
  // rows.
  const TVec3D side = Normalised(Cross(forward, up));
  const TVec3D trueUp = Cross(side, forward);
  TMatrixD m = IdentityMatrixD();
  m[0] = side.x, m[4] = side.y, m[8] = side.z;
  m[1] = trueUp.x, m[5] = trueUp.y, m[9] = trueUp.z;
  m[2] = -forward.x, m[6] = -forward.y, m[10] = -forward.z;
  // The eye is moved to the origin first and then rotated into the camera's axes.
  return GLProductD(m, TranslationMatrixD(-eye.x, -eye.y, -eye.z));
}

TMatrixD PickMatrix(double x, double y, double width, double height, const TViewport& viewport) {
  if (width <= 0 || height <= 0) return IdentityMatrixD();
  // Moves the region's centre to clip-space origin: a view 800 wide and centre x 400.5 with width
  // 9 gives (800 - 801) / 9 = -1/9.
  const TMatrixD move = TranslationMatrixD((viewport.Width - 2 * (x - viewport.X)) / width,
                                           (viewport.Height - 2 * (y - viewport.Y)) / height, 0);
  // Scales the region up to fill the whole clip square.
  return GLProductD(move, ScalingMatrixD(viewport.Width / width, viewport.Height / height, 1));
}

std::optional<TVec3D> Project(const TVec3D& object, const TViewTransform& view) {
  const TVec4D eye = TransformD(view.Modelview, {object.x, object.y, object.z, 1});
  const TVec4D clip = TransformD(view.Projection, eye);
  // w = 0 would divide by zero: the point lies in the eye's plane.
  if (clip[3] == 0) return std::nullopt;
  const TVec3D ndc{clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
  const TViewport& vp = view.Viewport;
  // Maps normalised coordinates from [-1, 1] to the viewport and depth to [0, 1].
  const TVec3D window{vp.X + vp.Width * (ndc.x + 1) / 2, vp.Y + vp.Height * (ndc.y + 1) / 2,
                      (ndc.z + 1) / 2};
  if (!IsFinite(window)) return std::nullopt;
  return window;
}

std::optional<TVec3D> Unproject(const TVec3D& window, const TViewTransform& view) {
  const TViewport& vp = view.Viewport;
  if (vp.Width == 0 || vp.Height == 0) return std::nullopt;
  // One inverse of Projection . Modelview takes window points straight back to object space.
  const auto inverse = InvertMatrixD(GLProductD(view.Projection, view.Modelview));
  if (!inverse) return std::nullopt;
  // The reverse of the window mapping in Project.
  const TVec4D ndc{2 * (window.x - vp.X) / vp.Width - 1, 2 * (window.y - vp.Y) / vp.Height - 1,
                   2 * window.z - 1, 1};
  const TVec4D object = TransformD(*inverse, ndc);
  if (object[3] == 0) return std::nullopt;
  const TVec3D point{object[0] / object[3], object[1] / object[3], object[2] / object[3]};
  if (!IsFinite(point)) return std::nullopt;
  return point;
}

// ---- The frame ----------------------------------------------------------------------------------
TPerspective FramePerspective(const TViewCamera& camera, int viewWidth, int viewHeight) {
  // viewHeight must not be 0. A distance of 50 gives a near plane of 1, a distance of 0 or less
  // gives kMinNearPlane.
  return {camera.Fov, static_cast<double>(viewWidth) / viewHeight,
          std::max(camera.Distance / 50.0, kMinNearPlane), kFarPlane};
}

float WrapYaw(float yaw) {
  // Only one step of 360 is taken per call, so 800 becomes 440.
  if (yaw > 360) return yaw - 360;
  if (yaw < -360) return yaw + 360;
  return yaw;
}

namespace {

// The camera's turn: pitch about x, then yaw about y.
TMatrixD CameraTurn(const TViewCamera& camera) {
  // As a GL product the yaw reaches points first, then the pitch.
  return GLProductD(RotationMatrixD(Radians(camera.Pitch), 1, 0, 0),
                    RotationMatrixD(Radians(camera.Yaw), 0, 1, 0));
}

TMatrixD Perspective(const TPerspective& p) {
  return PerspectiveMatrix(p.FovY, p.Aspect, p.Near, p.Far);
}

}  // namespace

std::optional<TFrameProjection> FrameProjection(TViewCamera& camera, int viewWidth, int viewHeight,
                                                const std::optional<TPickPoint>& pick) {
  if (viewWidth <= 0 || viewHeight <= 0) return std::nullopt;
  TFrameProjection frame;
  frame.Viewport = {0, 0, viewWidth, viewHeight};
  if (pick) {
    // Centred on the middle of the pointer's pixel; row y from the top is row height - y - 1 from
    // the bottom.
    frame.Projection = PickMatrix(pick->X + 0.5, viewHeight - pick->Y - 0.5, kPickRegion,
                                  kPickRegion, frame.Viewport);
    // Set after PickMatrix, which needed the full view's viewport.
    frame.Viewport = {0, 0, kPickRegion, kPickRegion};
  }
  // The full view's aspect and planes are kept, so a pick frame sees exactly the pixels of the
  // normal frame.
  frame.Projection =
      GLProductD(frame.Projection, Perspective(FramePerspective(camera, viewWidth, viewHeight)));
  // Wrapped before CameraTurn reads the yaw.
  camera.Yaw = WrapYaw(camera.Yaw);
  frame.Projection = GLProductD(
      frame.Projection, LookAtMatrix({0, 0, -static_cast<double>(camera.Distance)}, {}, {0, 1, 0}));
  frame.Projection = GLProductD(frame.Projection, CameraTurn(camera));
  frame.Projection =
      GLProductD(frame.Projection, TranslationMatrixD(camera.PanX, camera.PanY, camera.PanZ));
  return frame;
}

std::optional<TFrameProjection> CornerAxesProjection(const TViewCamera& camera, int viewWidth,
                                                     int viewHeight) {
  if (viewWidth <= 0 || viewHeight <= 0) return std::nullopt;
  TFrameProjection frame;
  // Integer division: a view of 700 by 350 gets a corner viewport of 100 by 50.
  frame.Viewport = {0, 0, viewWidth / 7, viewHeight / 7};
  // The eye at distance 10 lies between the fixed near and far planes of 5 and 20, whatever the
  // camera's distance.
  frame.Projection = PerspectiveMatrix(20, static_cast<double>(viewWidth) / viewHeight, 5, 20);
  frame.Projection = GLProductD(frame.Projection, LookAtMatrix({0, 0, -10}, {}, {0, 1, 0}));
  frame.Projection = GLProductD(frame.Projection, CameraTurn(camera));
  return frame;
}

TVec3D CalcCameraEye(const TViewCamera& camera) {
  const double d = camera.Distance;
  // Yaw 90 and pitch 90 give a = b = 0, so sin b = 0 and the eye is (-PanX, -(Distance + PanY),
  // -PanZ).
  const double a = Radians(camera.Yaw - 90.0);
  const double b = Radians(camera.Pitch - 90.0);
  return {-(d * std::cos(a) * std::sin(b) + camera.PanX), -(d * std::cos(b) + camera.PanY),
          -(d * std::sin(a) * std::sin(b) + camera.PanZ)};
}

std::array<float, 4> FrameLightPosition(const TViewCamera& camera) {
  const TVec3D eye = CalcCameraEye(camera);
  return {static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z), 1};
}

bool ManipulatorShown(TManipMode mode, const TManipTools& tools, bool pickFrame) {
  // Any mode other than move or rotate reads the scale tool.
  const bool toolDown = mode == ManipMove     ? tools.MoveDown
                        : mode == ManipRotate ? tools.RotateDown
                                              : tools.ScaleDown;
  // Previous compares equal only when it holds a mode and that mode is this one.
  const bool shown = toolDown || (tools.OrbitDown && tools.Previous == mode);
  // Only the move manipulator is held to MoveHover, and only in pick frames.
  if (mode == ManipMove && pickFrame) return shown && tools.MoveHover;
  return shown;
}

// ---- The manipulator's planes and the mouse ray -------------------------------------------------
bool UpdateManipClipPlane(std::array<double, 4>& plane, const TViewTransform& view) {
  // The manipulator's origin in window space; the plane is left untouched on any failure.
  const auto origin = Project({}, view);
  if (!origin) return false;
  const auto atOrigin = Unproject(*origin, view);
  // Depth -1 lies on the viewer's side of the near plane's 0, so the difference points toward the
  // viewer.
  const auto towardViewer = Unproject({origin->x, origin->y, -1}, view);
  if (!atOrigin || !towardViewer) return false;
  const TVec3D direction = *towardViewer - *atOrigin;
  // plane[3] is never written, so the plane keeps its distance term.
  plane[0] = direction.x;
  plane[1] = direction.y;
  plane[2] = direction.z;
  return true;
}

bool IntersectRay(const TVec3D& p0, const TVec3D& p1, int axisCode, TVec3D& hit, const TVec3D& u,
                  const TVec3D& w) {
  static constexpr TVec3D kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
  TVec3D first, second;
  // The two vectors span the plane that the ray is cut against.
  switch (axisCode) {
    case AxisX: first = kX, second = u; break;
    case AxisY: first = kY, second = u; break;
    case AxisZ: first = kZ, second = u; break;
    case AxisXY: first = kX, second = kY; break;
    case AxisYZ: first = kY, second = kZ; break;
    case AxisXZ: first = kX, second = kZ; break;
    case AxisAll: first = u, second = w; break;
    default: return false;
  }
  const TVec3D cross = Cross(first, second);
  const double length = Length(cross);
  // An auxiliary vector along the axis (or u along w) spans no plane.
  if (!(length >= 1e-12) || !std::isfinite(length)) return false;
  const TVec3D n = (1 / length) * cross;
  const TVec3D ray = p1 - p0;
  const double d = Dot(ray, n);
  // A ray nearly parallel to the plane would give a huge or infinite t.
  if (std::fabs(d) < 1e-8) return false;
  // The plane passes through the origin, so n . (p0 + t ray) = 0 gives t.
  const double t = -Dot(n, p0) / d;
  if (!std::isfinite(t) || t < 0 || t > 1) return false;
  TVec3D point = p0 + t * ray;
  if (!IsFinite(point)) return false;
  // On a single axis the point is projected onto that axis.
  if (axisCode == AxisX) point.y = point.z = 0;
  if (axisCode == AxisY) point.x = point.z = 0;
  if (axisCode == AxisZ) point.x = point.y = 0;
  hit = point;
  return true;
}

bool PickManipulatorPoint(int axisCode, TVec3D& hit, double windowX, double windowY,
                          const TViewTransform& view) {
  TVec3D u, w;
  // Codes 0 to 2 and 6 need screen-derived vectors; the coordinate planes 3 to 5 leave u and w
  // zero and unused.
  if (axisCode < AxisXY || axisCode == AxisAll) {
    const auto origin = Project({}, view);
    if (!origin) return false;
    // Points 10 pixels up and right of the origin at its depth, which serve as directions from the
    // manipulator's origin.
    const auto up = Unproject({origin->x, origin->y + 10, origin->z}, view);
    const auto right = Unproject({origin->x + 10, origin->y, origin->z}, view);
    if (!up || !right) return false;
    // Half the sum of up and right, the screen diagonal, spans with any axis a plane that is never
    // edge-on unless the axis itself lies along that diagonal.
    u = axisCode == AxisAll ? *up : 0.5 * (*up + *right);
    w = *right;
  }
  // Depths 0 and 1 give the ray from near to far plane, so t in [0, 1] keeps hits inside the view
  // volume.
  const auto nearPoint = Unproject({windowX, windowY, 0}, view);
  const auto farPoint = Unproject({windowX, windowY, 1}, view);
  if (!nearPoint || !farPoint) return false;
  return IntersectRay(*nearPoint, *farPoint, axisCode, hit, u, w);
}

// ---- Labels -------------------------------------------------------------------------------------
std::optional<std::array<TVec3D, 4>> NodeLabelPickQuad(const TVec3D& at, int nameWidthPixels,
                                                       const TViewTransform& view) {
  const auto s = Project(at, view);
  if (!s) return std::nullopt;
  const double w = nameWidthPixels / 2;  // halved toward zero, in whole pixels
  // Corners counter-clockwise from the top right: a square 4 pixels about the point, stretched w
  // pixels further right.
  const std::array<std::array<double, 2>, 4> offsets = {
      {{4 + w, 4}, {-4, 4}, {-4, -4}, {4 + w, -4}}};
  std::array<TVec3D, 4> quad;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto corner = Unproject({s->x + offsets[i][0], s->y + offsets[i][1], s->z}, view);
    if (!corner) return std::nullopt;
    quad[i] = *corner;
  }
  return quad;
}

std::optional<TNodeLabelPlaces> NodeLabelPlaces(const TVec3D& at, const TViewTransform& view) {
  const auto s = Project(at, view);
  if (!s) return std::nullopt;
  // Both places share the projected depth, so the labels sit at the node's depth.
  const auto icon = Unproject({s->x - 8, s->y - 8, s->z}, view);
  const auto name = Unproject({s->x + 10, s->y, s->z}, view);
  if (!icon || !name) return std::nullopt;
  return TNodeLabelPlaces{*icon, *name};
}

}  // namespace dravik
