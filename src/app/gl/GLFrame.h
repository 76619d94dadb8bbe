// A frame of the 3D view: the fixed GL state set at start-up, the state a frame reads and
// changes, what it reads of the window's buttons, the scene passes it calls, and the frame itself
// (a normal frame, or a pick frame that draws every pickable thing in the colour of its id).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/gl/GLFont.h"
#include "app/gl/GLFunctions.h"
#include "scene/BuildSites.h"
#include "scene/ViewCamera.h"
#include "scene/ViewMaths.h"
#include "scene/ViewNavigation.h"

namespace dravik {

// The state of the 3D view: the navigation's (cameras, size, selection, the manipulator drag),
// which the navigation, the frame and the animation evaluation share, and what the frame keeps
// between frames. The view owns the one there is.
struct TViewState : TNavigationState {
  bool PickMode = false;                              // a pick frame is being drawn
  TPickPoint PickPoint;                               // its window point, y from the top
  std::array<float, 4> LightPosition = {0, 0, 0, 1};  // light 0: the camera eye
  // The modelview the manipulator stands at: the selected node's (stored by the animation
  // evaluation) or the selected building site's. Until one is chosen, the origin.
  TMatrix GizmoMatrix = IdentityMatrix();
  std::array<double, 4> ManipClipPlane = kInitialManipClipPlane;
  TMatrix ManipMatrix = IdentityMatrix();  // the modelview of the rotate manipulator
};

// The window's buttons as a frame reads them.
struct TFrameInputs {
  bool AnimEditDown = false;   // "AnimEditor": pick frames pick nodes; markers are drawn
  bool ShowBuildDown = false;  // "QB Build": building sites are drawn and picked
  bool DrawBonesDown = false;  // "Show Bones"
  bool AnimPlayDown = false;   // "Animation": nodes follow the current clip
  bool DrawBoxesDown = false;  // "Bound Box": shapes show the corners of their boxes
  bool ShowDummyDown = false;  // "Dummy": groups and markers show their names
  bool MoveToolDown = false, RotateToolDown = false, ScaleToolDown = false;
  bool OrbitToolDown = false;              // the orbit tool ("Rotate" of the navigation tools)
  std::optional<TManipMode> PreviousTool;  // the tool before, when it was a transform tool
};

// The drawing of the scene: the nodes in passes and the building sites. The frame calls these
// with the camera in the projection matrix and the modelview holding the world. The defaults
// draw nothing, for a view without a scene.
class IScenePasses {
 public:
  virtual ~IScenePasses() = default;
  // The document has a scene root.
  virtual bool HasRoot() const { return false; }
  // The root node's drawing in one pass: 0 opaque, 1 transparent, 2 bones, 4 pick quads,
  // 5 markers. Pass 0 starts the scene of a frame (no texture is bound yet).
  virtual void DrawPass(int pass) { (void)pass; }
  // The building sites, drawn at their positions (relative to the frame's site origin).
  virtual int SiteCount() const { return 0; }
  virtual TVec3D SitePosition(int index) const {
    (void)index;
    return {};
  }
  // One site at the current modelview: its pick version in the current colour, or its markers.
  virtual void DrawSite(int index, bool pick) {
    (void)index;
    (void)pick;
  }
  // A move drag of a site has begun: the sites are about to change.
  virtual void MarkSitesChanged() {}
};

// The fixed state of the view's context: depth test, lighting with light 0 at the camera,
// colour material, the alpha reference of labels and alpha-tested nodes (GL_GREATER 0.8), the
// polygon offset, the front material, and a black clear colour that is opaque (pick id 0).
void InitGLState(TGL& gl);

// One frame into the bound framebuffer, or a pick frame while state.PickMode is set (its picked
// region fills a viewport of kPickRegion pixels from (0, 0)). False, drawing nothing, for a view of
// no width or height. What moves is placed before the frame (the nodes' pose, the selected site's
// drag: T3DView's paint); the frame draws it where it was placed.
bool RenderScene(TGL& gl, const TGLFont& font, TViewState& state, const TFrameInputs& inputs,
                 IScenePasses& scene);

}  // namespace dravik
