// Framing the view's camera on a model: the camera a first show puts on a model's bounds, and
// whether the camera the user has can stay when the shown model is built again from rewritten
// bodies (an import, a conversion, a colour fill).
#pragma once

#include "scene/ViewCamera.h"

namespace dravik {

// An axis-aligned box; empty while any minimum lies above its maximum.
struct TBounds {
  float Min[3] = {1e34f, 1e34f, 1e34f};
  float Max[3] = {-1e34f, -1e34f, -1e34f};

  bool IsEmpty() const { return Min[0] > Max[0] || Min[1] > Max[1] || Min[2] > Max[2]; }
  void Grow(const TBounds& other) {
    for (int i = 0; i < 3; ++i) {
      if (other.Min[i] < Min[i]) Min[i] = other.Min[i];
      if (other.Max[i] > Max[i]) Max[i] = other.Max[i];
    }
  }
  // The largest of the three extents (0 for an empty box).
  float LargestExtent() const;
};

// The camera that frames a scene of these bounds, starting from the camera as it is: the pan on
// the box's centre, the distance 3 times its largest extent, pitch -20 and a field of view of 35;
// a whole level (its maximum x above 9000, in edition QB above 15000) gets a fixed view from above
// instead. The yaw stays; an empty box changes nothing.
TViewCamera FrameCamera(const TViewCamera& camera, const TBounds& bounds, bool editionQB);

// A rebuilt model is reframed when its largest extent grew or shrank by more than this factor.
inline constexpr float kRebuildSizeFactor = 2;

// Whether `camera` can stay on a model built again with the bounds `after`, where it had the
// bounds `before`: the new box is about the old one's size (its largest extent within
// kRebuildSizeFactor of the old one's either way) and some of it lies inside the frame of a view
// of viewWidth x viewHeight pixels, in front of the near plane and before the far one (a view of
// no size sees everything). With no old box there is no framing of the user's to keep; with no
// new box there is nothing to frame, and the camera stays.
bool CameraKeepsRebuiltScene(const TBounds& before, const TBounds& after, const TViewCamera& camera,
                             int viewWidth, int viewHeight);

}  // namespace dravik
