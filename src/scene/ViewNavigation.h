// The navigation and tool state of the 3D view, apart from any window: the tool bar's tools and
// axis restriction, the tool mode shown as the view's cursor, camera moves by mouse drag, wheel and
// keys, hover picking and selection, the start and end of manipulator drags, the release of a
// building-site move, Zoom Selected and the view part of the view timer. The window's handlers
// turn their events into calls here; what the controller needs of the window (picking, the
// pointer, the editors) it asks through INavigationHost.
//
// Wiring of the window (the view control's and the tool bar's handlers):
//   OpenGLBoxResize        Resize(device width, device height)
//   OpenGLBoxPaint         RenderScene with the state, and the tools as FrameTools() gives them
//   OpenGLBoxClick         give the view the keyboard focus (INavigationHost::ViewHasFocus)
//   OpenGLBoxMouseWheel    Wheel(angleDelta), the event accepted; the wheel reaches the view
//                          under the pointer without the focus, as everywhere on this platform
//   OpenGLBoxMouseMove     MouseMove(event)
//   OpenGLBoxMouseDown     MouseDown(event): a left press picks under the pointer first, as a
//                          hover would, since no hover reached the view while it lacked the focus;
//                          a drag it starts takes its start point at once (EvaluateDrag)
//   OpenGLBoxMouseUp       MouseUp(event): a drag ends where the button went up, worked out
//                          then (EvaluateDrag) before it is recorded or a site is placed, since
//                          the frame of the last move may not have been drawn
//   OpenGLBoxKeyDown       KeyDown(key), numpad digits as Numpad1..Numpad9
//   ToolButClick           ChooseTool(the button)
//   ToolButton13Click      ChooseAxisRestriction(the axis button)
//   SelButClick            ChooseSelectTool()
//   CentrButClick          ZoomSelected()
//   ToolButtonSMouseMove   status panel 0 := the button's hint (the window alone)
//   DrawBonesClick         repaint at once (the window alone)
//   Timer1Timer            AdvanceAutoRotation(); then, when clips are loaded, the animation
//                          clock's Update(); while the main form is active and the picture moves
//                          with time (auto-rotation, a clip playing), repaint the view; on the
//                          audio page its part. Everything else that changes the picture asks for
//                          its own frame (Repaint, RepaintNow)
//   "QB Build" going up    BuildViewClosed(), by the user or by the program
// After every call the window shows Cursor() as the view's cursor (the cursor table: 0 arrow,
// 1 ZOOM, 2 PAN, 3 ROTXY, 4 PER, 5 ZOOM2, 6 MOVE, 8 SELECT, 9 ROTATE, 10 SCALE) and sets each tool
// button's down and enabled state from Down() and Enabled(). Window points are device pixels with
// y from the top, as T3DView::PickAt takes them; pointer positions are screen pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scene/PointerWrap.h"
#include "scene/SceneMath.h"
#include "scene/ViewCamera.h"
#include "scene/ViewMaths.h"

namespace dravik {

struct TQBBuilds;

// ---- The camera's ranges ------------------------------------------------------------------------
// A camera at distance 0 or below looks at nothing (or through itself, inverted), and a field of
// view of 0 or 180 degrees or more has no perspective: every change of the navigation keeps the
// camera inside these. The least distance puts the frame's near plane at kMinNearPlane.
inline constexpr float kMinViewDistance = static_cast<float>(50 * kMinNearPlane);
inline constexpr float kMinViewFov = 1, kMaxViewFov = 179;
void KeepCameraInRange(TViewCamera& camera);

// The camera defaults: pan (0, 0, 0), pitch -20, yaw 136, distance 50, field of view 35.
inline constexpr TViewCamera kDefaultCamera{};

// Dolly(amount): moves the pan point by `amount` along the view direction.
void Dolly(TViewCamera& camera, double amount);

// ---- The state a frame and the animation evaluation share with the navigation -------------------
// The view keeps one; the frame (RenderScene) reads and changes its drag fields, the evaluation of
// the selected node (animation/LiveDrag.h) its drag fields and DragValue.
struct TNavigationState {
  // The view's camera, and the copy taken when a model is framed (Zoom Selected restores it).
  TViewCamera ViewCamera;
  TViewCamera HomeCamera;
  int ViewWidth = 0, ViewHeight = 0;  // device pixels

  // Container Id of the selected node, or building-site index + 1; 0 none.
  int SelectedId = 0;
  int ActiveAxis = AxisX;    // the highlighted manipulator axis
  int RestrictAxis = AxisX;  // the chosen axis restriction
  TPickPoint DragPoint;      // window point of a manipulator drag, y from the bottom
  // A transform tool is armed; a drag of it is under way; that drag's first frame is still to
  // come.
  bool MoveHover = false, RotateHover = false, ScaleHover = false;
  bool Moving = false, Rotating = false, Scaling = false;
  bool MoveStarted = false, RotateStarted = false, ScaleStarted = false;
  bool CtrlHeld = false;   // held at the drag's start or its last move (a site move copies)
  bool ShiftHeld = false;  // the same for Shift (a plane scale scales evenly)
  // Where a drag started, the point under the mouse, and the displacement (for a scale drag the
  // factors) the last frame computed.
  TVec3D DragStart, ManipHitPoint, DragOffset;
  // The selected node's position, edited rotation or scale with the live drag applied, as the
  // evaluation left it while a transform tool was down; recorded as keys when the drag ends.
  TVec3 DragValue;
};

// ---- Tool bar -----------------------------------------------------------------------------------
// The buttons of the view's tool bar, in its order: the position is the index.
enum class TToolButton : int {
  ZoomBut,
  PanBut,
  RotBut,  // orbit
  PerspBut,
  DollyBut,
  CentrBut,  // Zoom Selected
  SelBut,
  MoveBut,
  RotatBut,
  ScaleBut,
  ToolButton13,  // "Restrict to X"
  ToolButton14,  // "Restrict to Y"
  ToolButton15,  // "Restrict to Z"
  ToolButton16,  // "Restrict to XY"
  ToolButton17,  // "Restrict to YZ"
  ToolButton18,  // "Restrict to ZX"
};
inline constexpr int kToolButtonCount = 16;

// The tool mode, shown as the view's cursor.
enum TViewCursor : int {
  crIdle = 0,   // nothing under the mouse, or the select tool
  crZoom = 1,   // drag changes the distance
  crPan = 2,    // also while the middle button is held
  crOrbit = 3,  // also chosen by the right button
  crFov = 4,    // drag changes the field of view
  crDolly = 5,
  crMoveHandle = 6,  // a move handle of the manipulator is under the mouse
  crRotZ = 7,        // not used by the view
  crSelect = 8,      // a pickable object is under the mouse (or the Move tool was just chosen)
  crRotate = 9,
  crScale = 10,
};

// ---- Input --------------------------------------------------------------------------------------
enum class TMouseButton { None, Left, Middle, Right };

struct TMouseInput {
  TMouseButton Button = TMouseButton::None;   // the button pressed or released
  bool LeftHeld = false, MiddleHeld = false;  // during a move
  bool Ctrl = false, Shift = false;
  int X = 0, Y = 0;  // window point, y from the top
};

enum class TNavKey {
  Numpad1,
  Numpad2,
  Numpad3,
  Numpad4,
  Numpad5,
  Numpad6,
  Numpad7,
  Numpad8,
  Numpad9,
  C,
  Q,
  W,
  E,
  R,
  X,
  S,
  Other,
};

// What the controller needs of the window. The defaults stand for a view without editors.
class INavigationHost {
 public:
  virtual ~INavigationHost() = default;

  // ---- Buttons and focus
  virtual bool ViewHasFocus() const { return true; }   // the mouse acts only then
  virtual bool AnimEditorOn() const { return false; }  // "AnimEditor" down
  virtual bool BuildViewOn() const { return false; }   // "QB Build" down
  virtual bool AutoRotateOn() const { return false; }  // the auto-rotate button down
  virtual bool HasScene() const { return false; }      // the document has a scene root

  // ---- The pointer, in screen pixels
  virtual TScreenPoint CursorPos() const = 0;
  virtual void SetCursorPos(TScreenPoint pos) = 0;

  // ---- The view
  // The pick id under a window point (T3DView::PickAt).
  virtual std::uint32_t PickAt(int x, int y) = 0;
  // A frame, scheduled: the view draws only when something asks for one.
  virtual void Repaint() {}
  // A repaint at once.
  virtual void RepaintNow() {}
  // The drag under way worked out now, as the next frame works it out before it draws: its start
  // point taken when it has none yet, the selected node's dragged value (DragValue) and a
  // building site's displacement (DragOffset), all at the state's DragPoint.
  virtual void EvaluateDrag() {}
  // Status panel 0 := the window caption.
  virtual void ShowCaptionInStatus() {}

  // ---- The editors
  // A click on empty space: SelectedMesh and SelectedKey none, SelectedKeyType 0.
  virtual void ClearEditorSelection() {}
  // A click that selected nothing: SelectedMesh none.
  virtual void ClearSelectedMesh() {}
  // After a repaint with a new SelectedId: the node of that container Id (found with
  // FindByIndex) becomes SelectedMesh; its TransformKind, or none when no node has the Id.
  virtual std::optional<int> FindSelectedNode(int selectedId) {
    (void)selectedId;
    return std::nullopt;
  }
  // The animation editor follows a new selection: BuildAnimClipTree, then UpdateGraph.
  virtual void RefreshAnimEditor() {}
  // A transform drag ended in the animation editor: with a CurrentClip, TAnimClip::RecordEdit
  // (animation/LiveDrag.h) with this state, then UpdateGraph and BuildAnimClipTree.
  virtual void RecordDrag(TNavigationState& state) { (void)state; }
  // The animation editor's AnimToolsEnabled: the selected node has a transform, so Move, Rotate
  // and Scale are offered. The editor keeps it; without an editor it reads false.
  virtual bool AnimToolsEnabled() const { return false; }
  virtual void SetAnimToolsEnabled(bool enabled) { (void)enabled; }
  // The building sites of the document, none without one.
  virtual TQBBuilds* BuildSites() { return nullptr; }
  // The site panel shows the selection again (the window's ShowBuildSite).
  virtual void ShowSelectedSite() {}
};

// ---- The controller -----------------------------------------------------------------------------
class TViewNavigator {
 public:
  // `state` and `host` must outlive the controller. `desktop` is the desktop the pointer wraps in.
  TViewNavigator(TNavigationState& state, INavigationHost& host, TScreenRect desktop);

  TNavigationState& State() { return state_; }
  const TNavigationState& State() const { return state_; }

  // ---- Events
  void Resize(int width, int height);
  void WheelDown();  // farther by a tenth of the distance
  void WheelUp();    // nearer by a tenth
  // A wheel turn of `angleDelta` eighths of a degree (positive away from the user): one step of
  // WheelUp or WheelDown per notch of 120, what is left over kept for the next turn, so a wheel
  // or touchpad that sends small deltas steps as often as one that sends whole notches.
  void Wheel(int angleDelta);
  void MouseMove(const TMouseInput& e);
  void MouseDown(const TMouseInput& e);
  void MouseUp(const TMouseInput& e);
  void KeyDown(TNavKey key);
  // A tool chosen on the tool bar; the select, Zoom Selected and axis buttons go on to their own
  // functions below.
  void ChooseTool(TToolButton sender);
  // An axis button: it alone is down and its axis becomes the restriction.
  void ChooseAxisRestriction(TToolButton sender);
  void ChooseSelectTool();
  // Back to the camera the model was framed with (the default camera without a scene).
  void ZoomSelected();
  void Dolly(double amount);
  // Highlights the manipulator axis of a handle id; any other id shows the restriction.
  void HoverGizmo(std::uint32_t id);
  // The view part of a timer tick: the auto-rotation.
  void AdvanceAutoRotation();
  // The building-site view went off: the Move tool goes up and is disabled.
  void BuildViewClosed();

  // ---- The tool bar
  bool Down(TToolButton b) const { return down_[Index(b)]; }
  bool Enabled(TToolButton b) const { return enabled_[Index(b)]; }
  void SetEnabled(TToolButton b, bool enabled) { enabled_[Index(b)] = enabled; }
  TToolButton CurrentToolButton() const { return current_; }
  std::optional<TToolButton> PreviousToolButton() const { return previous_; }
  // The previous tool when it is a transform tool (the frame keeps its manipulator shown under the
  // orbit tool).
  std::optional<TManipMode> PreviousTransformTool() const;
  // What a frame reads of the tools.
  TManipTools FrameTools() const;

  // ---- The rest of the state
  int Cursor() const { return cursor_; }
  int HoverId() const { return hoverId_; }
  TScreenPoint LastCursorPos() const { return lastCursorPos_; }

 private:
  static std::size_t Index(TToolButton b) { return static_cast<std::size_t>(b); }
  void SetDown(TToolButton b, bool down) { down_[Index(b)] = down; }
  void EnableTransformTools(bool enabled);
  void DragMove(const TMouseInput& e);
  // `fresh` picks even when the pointer has not moved since the last hover.
  void Hover(const TMouseInput& e, bool fresh = false);
  void LeftDown(const TMouseInput& e);
  void ReleaseSiteMove();
  TPickPoint WindowToDragPoint(int x, int y) const;
  // A change of the camera ends here: it stays inside its ranges.
  void CameraChanged();

  TNavigationState& state_;
  INavigationHost& host_;
  TScreenRect desktop_;
  std::array<bool, kToolButtonCount> down_{};
  std::array<bool, kToolButtonCount> enabled_{};
  TToolButton current_ = TToolButton::SelBut;
  std::optional<TToolButton> previous_;
  int cursor_ = crIdle;
  int savedCursor_ = crIdle;
  int hoverId_ = 0;
  TScreenPoint lastCursorPos_;
  // The last pointer wrap of a drag, until a move shows the pointer landed.
  std::optional<TPointerWarp> warp_;
  int wheelRest_ = 0;  // eighths of a degree not yet stepped
};

}  // namespace dravik
