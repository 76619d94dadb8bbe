// The orbit camera of the 3D view. The view owns its cameras; the core only frames one on a mesh.
#pragma once

namespace dravik {

struct TViewCamera {
  float PanX = 0;  // translation of the scene, applied after the rotations
  float PanY = 0;
  float PanZ = 0;
  float Pitch = -20;    // degrees, about x
  float Yaw = 136;      // degrees, about y
  float Distance = 50;  // of the eye from the orbit centre
  float Fov = 35;       // vertical field of view, degrees
};

}  // namespace dravik
