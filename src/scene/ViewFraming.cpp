#include "scene/ViewFraming.h"

#include <algorithm>

#include "scene/ViewMaths.h"

namespace dravik {

float TBounds::LargestExtent() const {
  if (IsEmpty()) return 0;
  return std::max({Max[0] - Min[0], Max[1] - Min[1], Max[2] - Min[2]});
}

TViewCamera FrameCamera(const TViewCamera& camera, const TBounds& bounds, bool editionQB) {
  TViewCamera framed = camera;
  if (bounds.IsEmpty()) return framed;
  framed.PanX = -(bounds.Max[0] + bounds.Min[0]) / 2;
  framed.PanY = -(bounds.Max[1] + bounds.Min[1]) / 2;
  framed.PanZ = -(bounds.Max[2] + bounds.Min[2]) / 2;
  framed.Distance = 3 * bounds.LargestExtent();
  framed.Pitch = -20;
  framed.Fov = 35;
  // A whole level: a fixed view from above instead of one that fits everything.
  if (bounds.Max[0] > (editionQB ? 15000.0f : 9000.0f)) {
    framed.PanX = 0;
    framed.PanY = -86;
    framed.PanZ = 0;
    framed.Distance = 100;
    framed.Pitch = 30;
    framed.Fov = 90;
  }
  return framed;
}

namespace {

// Some of the box lies inside the view volume of the frame: it is out of sight only when all its
// corners lie beyond one and the same of the volume's six planes.
bool BoxInFrame(const TBounds& box, const TViewCamera& camera, int viewWidth, int viewHeight) {
  TViewCamera frameCamera = camera;  // the frame wraps the yaw of the camera it is given
  const auto frame = FrameProjection(frameCamera, viewWidth, viewHeight);
  if (!frame) return true;
  int outside[6] = {};
  for (int corner = 0; corner < 8; ++corner) {
    const TVec4D clip = TransformD(frame->Projection, {(corner & 1) ? box.Max[0] : box.Min[0],
                                                       (corner & 2) ? box.Max[1] : box.Min[1],
                                                       (corner & 4) ? box.Max[2] : box.Min[2], 1});
    const double w = clip[3];
    for (int axis = 0; axis < 3; ++axis) {
      if (clip[static_cast<std::size_t>(axis)] < -w) ++outside[2 * axis];
      if (clip[static_cast<std::size_t>(axis)] > w) ++outside[2 * axis + 1];
    }
  }
  return std::none_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

}  // namespace

bool CameraKeepsRebuiltScene(const TBounds& before, const TBounds& after, const TViewCamera& camera,
                             int viewWidth, int viewHeight) {
  if (after.IsEmpty()) return true;
  if (before.IsEmpty()) return false;
  const float was = before.LargestExtent(), is = after.LargestExtent();
  if (is > kRebuildSizeFactor * was || was > kRebuildSizeFactor * is) return false;
  return BoxInFrame(after, camera, viewWidth, viewHeight);
}

}  // namespace dravik
