#include <gtest/gtest.h>

#include "scene/ViewFraming.h"
#include "scene/ViewMaths.h"

namespace dravik {
namespace {

TBounds Box(TVec3D centre, float size) {
  TBounds b;
  const double c[3] = {centre.x, centre.y, centre.z};
  for (int i = 0; i < 3; ++i) {
    b.Min[i] = static_cast<float>(c[i] - size / 2);
    b.Max[i] = static_cast<float>(c[i] + size / 2);
  }
  return b;
}

// A rebuilt model keeps the camera on it only while it is about its old size and still seen.
// The old model is the unit box at the origin, framed as a first show frames it, in a view of
// 800 x 600 pixels.
TEST(ViewFraming, ARebuiltModelKeepsTheCameraWhileItStaysInSightAtAboutItsSize) {
  const TBounds unit = Box({}, 1);
  const TViewCamera camera = FrameCamera(TViewCamera{}, unit, false);
  ASSERT_FLOAT_EQ(camera.Distance, 3);
  const TVec3D eye = CalcCameraEye(camera);
  // Off to the side of the view: the camera's right, seen from the eye.
  const TVec3D right = Cross(TVec3D{0, 1, 0}, -1.0 * eye);
  const TVec3D side = (20 / Length(right)) * right;
  const struct {
    const char* what;
    TBounds before, after;
    int width, height;
    bool keeps;
  } cases[] = {
      {"the same box", unit, unit, 800, 600, true},
      {"slightly grown", unit, Box({0.1, 0, 0}, 1.3f), 800, 600, true},
      {"twice the size", unit, Box({}, 2), 800, 600, true},
      {"more than twice the size", unit, Box({}, 2.1f), 800, 600, false},
      {"an 83-unit mesh around the eye", unit, Box({}, 83), 800, 600, false},
      {"half the size", unit, Box({}, 0.5f), 800, 600, true},
      {"less than half the size", unit, Box({}, 0.45f), 800, 600, false},
      {"moved a little", unit, Box({0.4, -0.3, 0.2}, 1), 800, 600, true},
      // 1.3 units to the side where the view is 1.26 units wide each way of its centre.
      {"moved half out of the view", unit, Box((1.3 / 20) * side, 1), 800, 600, true},
      {"moved out of the view to the side", unit, Box(side, 1), 800, 600, false},
      {"moved behind the eye", unit, Box(2.0 * eye, 1), 800, 600, false},
      {"moved out of a view of no size", unit, Box(side, 1), 0, 0, true},
      {"no old box", TBounds{}, unit, 800, 600, false},
      {"no new box", unit, TBounds{}, 800, 600, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CameraKeepsRebuiltScene(c.before, c.after, camera, c.width, c.height), c.keeps)
        << c.what;
}

}  // namespace
}  // namespace dravik
