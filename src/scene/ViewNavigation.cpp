#include "scene/ViewNavigation.h"

#include <cmath>

#include "document/QBBuilds.h"
#include "scene/BuildSites.h"

namespace dravik {

void KeepCameraInRange(TViewCamera& camera) {
  // Written so that a value that is not a number lands on a limit too.
  if (!(camera.Distance >= kMinViewDistance)) camera.Distance = kMinViewDistance;
  if (!(camera.Fov >= kMinViewFov)) camera.Fov = kMinViewFov;
  if (camera.Fov > kMaxViewFov) camera.Fov = kMaxViewFov;
}

void Dolly(TViewCamera& camera, double amount) {
  const double a = Radians(camera.Yaw - 90.0);
  const double b = Radians(camera.Pitch - 90.0);
  camera.PanY = static_cast<float>(camera.PanY + amount * std::cos(b));
  camera.PanX = static_cast<float>(camera.PanX + amount * std::cos(a) * std::sin(b));
  camera.PanZ = static_cast<float>(camera.PanZ + amount * std::sin(a) * std::sin(b));
}

namespace {

constexpr int kWheelNotch = 120;  // a wheel's notch, in eighths of a degree

bool IsTransformTool(TToolButton b) {
  return b == TToolButton::MoveBut || b == TToolButton::RotatBut || b == TToolButton::ScaleBut;
}

bool IsAxisButton(TToolButton b) {
  return static_cast<int>(b) >= static_cast<int>(TToolButton::ToolButton13) &&
         static_cast<int>(b) <= static_cast<int>(TToolButton::ToolButton18);
}

TToolButton AxisButton(int axisCode) {
  return static_cast<TToolButton>(static_cast<int>(TToolButton::ToolButton13) + axisCode);
}

// The cursors under which a plain mouse move picks what lies under the mouse.
bool HoverPicks(int cursor) {
  switch (cursor) {
    case crIdle:
    case crMoveHandle:
    case crSelect:
    case crRotate:
    case crScale:
    case 12:
    case 13:
    case 14: return true;
    default: return false;
  }
}

}  // namespace

TViewNavigator::TViewNavigator(TNavigationState& state, INavigationHost& host, TScreenRect desktop)
    : state_(state), host_(host), desktop_(desktop) {
  enabled_.fill(true);
  EnableTransformTools(false);
  SetDown(TToolButton::SelBut, true);
  // The axis button of the restriction the state starts with.
  if (state_.RestrictAxis >= AxisX && state_.RestrictAxis <= AxisXZ)
    SetDown(AxisButton(state_.RestrictAxis), true);
}

void TViewNavigator::EnableTransformTools(bool enabled) {
  SetEnabled(TToolButton::MoveBut, enabled);
  SetEnabled(TToolButton::RotatBut, enabled);
  SetEnabled(TToolButton::ScaleBut, enabled);
}

std::optional<TManipMode> TViewNavigator::PreviousTransformTool() const {
  if (!previous_) return std::nullopt;
  switch (*previous_) {
    case TToolButton::MoveBut: return ManipMove;
    case TToolButton::RotatBut: return ManipRotate;
    case TToolButton::ScaleBut: return ManipScale;
    default: return std::nullopt;
  }
}

TManipTools TViewNavigator::FrameTools() const {
  TManipTools tools;
  tools.MoveDown = Down(TToolButton::MoveBut);
  tools.RotateDown = Down(TToolButton::RotatBut);
  tools.ScaleDown = Down(TToolButton::ScaleBut);
  tools.OrbitDown = Down(TToolButton::RotBut);
  tools.Previous = PreviousTransformTool();
  tools.MoveHover = state_.MoveHover;
  return tools;
}

void TViewNavigator::CameraChanged() { KeepCameraInRange(state_.ViewCamera); }

TPickPoint TViewNavigator::WindowToDragPoint(int x, int y) const {
  return {x, state_.ViewHeight - y - 1};
}

// ---- Events -------------------------------------------------------------------------------------

void TViewNavigator::Resize(int width, int height) {
  state_.ViewWidth = width;
  state_.ViewHeight = height;
}

void TViewNavigator::WheelDown() {
  TViewCamera& c = state_.ViewCamera;
  c.Distance = c.Distance + 0.1f * c.Distance;
  CameraChanged();
  host_.Repaint();
}

void TViewNavigator::WheelUp() {
  TViewCamera& c = state_.ViewCamera;
  c.Distance = c.Distance - 0.1f * c.Distance;
  CameraChanged();
  host_.Repaint();
}

void TViewNavigator::Wheel(int angleDelta) {
  wheelRest_ += angleDelta;
  while (wheelRest_ >= kWheelNotch) {
    wheelRest_ -= kWheelNotch;
    WheelUp();
  }
  while (wheelRest_ <= -kWheelNotch) {
    wheelRest_ += kWheelNotch;
    WheelDown();
  }
}

void TViewNavigator::Dolly(double amount) {
  dravik::Dolly(state_.ViewCamera, amount);
  host_.Repaint();
}

void TViewNavigator::MouseMove(const TMouseInput& e) {
  if (!host_.ViewHasFocus()) return;
  if (e.LeftHeld || e.MiddleHeld) DragMove(e);
  else Hover(e);
}

void TViewNavigator::DragMove(const TMouseInput& e) {
  state_.CtrlHeld = e.Ctrl;
  state_.ShiftHeld = e.Shift;
  const TScreenPoint p = host_.CursorPos();
  // A move queued before the last wrap counts from where the pointer was then: it would undo
  // the wrap's jump and then take it again, so it is left out.
  if (warp_ && TakenBeforeWarp(p, *warp_)) return;
  warp_.reset();
  // Previous minus current, in screen pixels: left and up are positive.
  const double dx = lastCursorPos_.X - p.X;
  const double dy = lastCursorPos_.Y - p.Y;
  TViewCamera& c = state_.ViewCamera;
  switch (cursor_) {
    case crZoom: c.Distance = static_cast<float>(c.Distance - dy / 10); break;
    case crPan: {
      const double a = Radians(c.Yaw - 90.0);
      const double b = Radians(c.Pitch);
      const double f = Radians(c.Fov);
      // A view of no size (not laid out yet) has nothing to pan by.
      if (state_.ViewWidth > 0) {
        const double k = dx / state_.ViewWidth * c.Distance * f;
        c.PanX = static_cast<float>(c.PanX - k * std::sin(a));
        c.PanZ = static_cast<float>(c.PanZ + k * std::cos(a));
      }
      if (state_.ViewHeight > 0) {
        const double k = dy / state_.ViewHeight * c.Distance * f;
        c.PanY = static_cast<float>(c.PanY + k * std::cos(b));
        c.PanZ = static_cast<float>(c.PanZ + k * std::sin(a) * std::sin(b));
        c.PanX = static_cast<float>(c.PanX + k * std::cos(a) * std::sin(b));
      }
      break;
    }
    case crOrbit:
      c.Pitch = static_cast<float>(c.Pitch + dy / 5);
      c.Yaw = static_cast<float>(c.Yaw - dx / 5);
      break;
    case crFov: c.Fov = static_cast<float>(c.Fov - dy / 10); break;
    case crDolly: dravik::Dolly(c, -dy / 10); break;
    case crMoveHandle:
    case crRotate:
    case crScale: state_.DragPoint = WindowToDragPoint(e.X, e.Y); break;
    default: break;
  }
  CameraChanged();

  // The drag goes on past the desktop's edges: the pointer jumps to the other side, and the next
  // move counts from where it landed, so the jump moves nothing.
  lastCursorPos_ = host_.CursorPos();
  if (const auto to = WrapPointer(lastCursorPos_, desktop_, kViewWrapInset)) {
    warp_ = TPointerWarp{lastCursorPos_, *to};
    lastCursorPos_ = *to;
    host_.SetCursorPos(*to);
  }
  host_.Repaint();
  host_.ShowCaptionInStatus();
}

void TViewNavigator::Hover(const TMouseInput& e, bool fresh) {
  if (HoverPicks(cursor_)) {
    if (Down(TToolButton::MoveBut)) state_.MoveHover = true;
    if (Down(TToolButton::RotatBut)) state_.RotateHover = true;
    if (Down(TToolButton::ScaleBut)) state_.ScaleHover = true;
    const TScreenPoint p = host_.CursorPos();
    if (p == lastCursorPos_ && !fresh) return;
    lastCursorPos_ = p;

    std::uint32_t id = kPickNothing;
    if (host_.AnimEditorOn() || host_.BuildViewOn()) id = host_.PickAt(e.X, e.Y);
    if (id > 0) {
      // With a transform tool only its handles count; an object under the mouse does nothing.
      int toolCursor = -1;
      if (Down(TToolButton::MoveBut)) toolCursor = crMoveHandle;
      else if (Down(TToolButton::RotatBut)) toolCursor = crRotate;
      else if (Down(TToolButton::ScaleBut)) toolCursor = crScale;
      if (toolCursor >= 0) {
        if (!IsHandlePickId(id)) {
          cursor_ = crIdle;
          return;
        }
        cursor_ = toolCursor;
        HoverGizmo(id);
      } else {
        cursor_ = crSelect;
        state_.RotateHover = state_.ScaleHover = state_.MoveHover = false;
        hoverId_ = static_cast<int>(id);
      }
    } else {
      cursor_ = crIdle;
    }
  }
  host_.ShowCaptionInStatus();
}

void TViewNavigator::HoverGizmo(std::uint32_t id) {
  const int axis = IsHandlePickId(id) ? HandleAxis(id) : state_.RestrictAxis;
  // The picture changes only with the highlight: a pointer moving along one handle draws nothing.
  if (axis == state_.ActiveAxis) return;
  state_.ActiveAxis = axis;
  if (IsHandlePickId(id)) host_.RepaintNow();
  else host_.Repaint();
}

void TViewNavigator::MouseDown(const TMouseInput& e) {
  if (!host_.ViewHasFocus()) return;
  warp_.reset();
  switch (e.Button) {
    case TMouseButton::Left: LeftDown(e); break;
    case TMouseButton::Middle:
      // Pans while the button is held.
      lastCursorPos_ = host_.CursorPos();
      savedCursor_ = cursor_;
      cursor_ = crPan;
      break;
    case TMouseButton::Right: ChooseTool(TToolButton::RotBut); break;
    case TMouseButton::None: break;
  }
}

void TViewNavigator::LeftDown(const TMouseInput& e) {
  // The hover state may be from before the view had the focus (moves reach it only then): the
  // click acts on what is under the pointer now.
  Hover(e, true);
  const bool transformTool =
      Down(TToolButton::MoveBut) || Down(TToolButton::RotatBut) || Down(TToolButton::ScaleBut);
  if (cursor_ == crIdle && !transformTool) {
    // A click on empty space.
    state_.SelectedId = 0;
    host_.ClearEditorSelection();
    if (host_.BuildViewOn()) {
      SetEnabled(TToolButton::MoveBut, false);
      host_.ShowSelectedSite();
    }
    if (host_.AnimEditorOn()) {
      host_.RefreshAnimEditor();
      EnableTransformTools(host_.AnimToolsEnabled());
    }
    host_.RepaintNow();
  } else if (cursor_ == crSelect) {
    if (hoverId_ > 0) {
      state_.SelectedId = hoverId_;
      host_.RepaintNow();
      if (host_.AnimEditorOn()) {
        if (const auto kind = host_.FindSelectedNode(state_.SelectedId)) {
          host_.RefreshAnimEditor();
          host_.SetAnimToolsEnabled(*kind != 0);
          EnableTransformTools(host_.AnimToolsEnabled());
        }
      }
      if (host_.BuildViewOn()) {
        SetEnabled(TToolButton::MoveBut, true);
        host_.ShowSelectedSite();
      }
    } else {
      state_.SelectedId = 0;
      EnableTransformTools(false);
      host_.ClearSelectedMesh();
      host_.RepaintNow();
    }
  }

  if (cursor_ == crMoveHandle || cursor_ == crRotate || cursor_ == crScale) {
    // The axis the drag starts on becomes the restriction.
    if (state_.ActiveAxis >= AxisX && state_.ActiveAxis <= AxisXZ) {
      ChooseAxisRestriction(AxisButton(state_.ActiveAxis));
    } else if (state_.ActiveAxis == AxisAll) {
      for (int axis = AxisX; axis <= AxisXZ; ++axis) SetDown(AxisButton(axis), false);
      state_.RestrictAxis = state_.ActiveAxis = AxisAll;
      host_.RepaintNow();
    }
  }

  // A drag starts where the button went down, with the keys held then; nothing of an earlier
  // drag carries over (its displacement, its point, its Ctrl).
  const bool drag = cursor_ == crMoveHandle || cursor_ == crRotate || cursor_ == crScale;
  if (drag) {
    state_.DragPoint = WindowToDragPoint(e.X, e.Y);
    state_.DragOffset = {};
    state_.CtrlHeld = e.Ctrl;
    state_.ShiftHeld = e.Shift;
  }
  if (cursor_ == crMoveHandle) state_.Moving = state_.MoveStarted = true;
  else state_.MoveHover = false;
  if (cursor_ == crScale) state_.Scaling = state_.ScaleStarted = true;
  else state_.ScaleHover = false;
  if (cursor_ == crRotate) state_.Rotating = state_.RotateStarted = true;
  else state_.RotateHover = false;
  // The drag starts where the button went down, whether or not a frame comes before the moves.
  if (drag) host_.EvaluateDrag();

  lastCursorPos_ = host_.CursorPos();
}

void TViewNavigator::MouseUp(const TMouseInput& e) {
  if (e.Button == TMouseButton::Middle) cursor_ = savedCursor_;
  if (state_.Moving || state_.Scaling || state_.Rotating) {
    // The drag ends where the button went up (unless the release was queued before the pointer's
    // last wrap); no frame may have worked out the last moves yet, so it is worked out now.
    if (!(warp_ && TakenBeforeWarp(host_.CursorPos(), *warp_)))
      state_.DragPoint = WindowToDragPoint(e.X, e.Y);
    host_.EvaluateDrag();
  }
  if (host_.AnimEditorOn() && (state_.Moving || state_.Scaling || state_.Rotating))
    host_.RecordDrag(state_);
  if (host_.BuildViewOn() && state_.MoveHover && state_.Moving) ReleaseSiteMove();
  state_.Moving = state_.Scaling = state_.Rotating = false;
  warp_.reset();
  host_.Repaint();
}

void TViewNavigator::ReleaseSiteMove() {
  // Until a frame has taken the drag's start point the offset belongs to no drag.
  if (state_.MoveStarted) return;
  TQBBuilds* builds = host_.BuildSites();
  if (!builds) return;
  // A Ctrl-move selects the copy: the panel shows the site that Update and Delete act on.
  if (MoveSelectedSite(*builds, state_.SelectedId, state_.CtrlHeld, state_.DragOffset))
    host_.ShowSelectedSite();
}

void TViewNavigator::KeyDown(TNavKey key) {
  TViewCamera& c = state_.ViewCamera;
  switch (key) {
    case TNavKey::Numpad1: c.Pitch -= 10; break;
    case TNavKey::Numpad7: c.Pitch += 10; break;
    case TNavKey::Numpad2: c.PanZ -= 10; break;
    case TNavKey::Numpad8: c.PanZ += 10; break;
    case TNavKey::Numpad4: c.PanX += 10; break;
    case TNavKey::Numpad6: c.PanX -= 10; break;
    case TNavKey::Numpad3: c.Fov -= 10; break;
    case TNavKey::Numpad9: c.Fov += 10; break;
    case TNavKey::C:
      if (Enabled(TToolButton::CentrBut)) ZoomSelected();
      break;
    case TNavKey::Q: ChooseSelectTool(); break;
    case TNavKey::W:
      if (Enabled(TToolButton::MoveBut)) ChooseTool(TToolButton::MoveBut);
      break;
    case TNavKey::E:
      if (Enabled(TToolButton::RotatBut)) ChooseTool(TToolButton::RotatBut);
      break;
    case TNavKey::R:
      if (Enabled(TToolButton::ScaleBut)) ChooseTool(TToolButton::ScaleBut);
      break;
    case TNavKey::X: dravik::Dolly(c, 1); break;
    case TNavKey::S: dravik::Dolly(c, -1); break;
    case TNavKey::Numpad5:
    case TNavKey::Other: break;
  }
  CameraChanged();
  host_.Repaint();
}

// ---- Tool bar -----------------------------------------------------------------------------------

void TViewNavigator::ChooseTool(TToolButton sender) {
  if (sender == TToolButton::SelBut) return ChooseSelectTool();
  if (sender == TToolButton::CentrBut) return ZoomSelected();
  if (IsAxisButton(sender)) return ChooseAxisRestriction(sender);

  // A move always starts restricted.
  if (sender == TToolButton::MoveBut && state_.RestrictAxis == AxisAll)
    ChooseAxisRestriction(TToolButton::ToolButton13);

  if (sender == current_) {
    // A second click on the pressed tool: back to the transform tool before it, else Select.
    SetDown(sender, false);
    if (previous_ && Enabled(*previous_)) {
      if (IsTransformTool(*previous_)) return ChooseTool(*previous_);
      previous_.reset();
    }
    cursor_ = crIdle;
    SetDown(TToolButton::SelBut, true);
    current_ = TToolButton::SelBut;
    host_.Repaint();
    return;
  }
  SetDown(sender, true);
  cursor_ = static_cast<int>(sender) + 1;
  SetDown(current_, false);
  previous_ = current_;
  current_ = sender;
  savedCursor_ = cursor_;
  host_.Repaint();
}

void TViewNavigator::ChooseAxisRestriction(TToolButton sender) {
  if (!IsAxisButton(sender)) return;
  for (int axis = AxisX; axis <= AxisXZ; ++axis) SetDown(AxisButton(axis), false);
  SetDown(sender, true);
  state_.RestrictAxis = static_cast<int>(sender) - static_cast<int>(TToolButton::ToolButton13);
  state_.ActiveAxis = state_.RestrictAxis;
  host_.Repaint();
}

void TViewNavigator::ChooseSelectTool() {
  SetDown(current_, false);
  cursor_ = crIdle;
  SetDown(TToolButton::SelBut, true);
  current_ = TToolButton::SelBut;
  host_.Repaint();
}

void TViewNavigator::ZoomSelected() {
  state_.ViewCamera = host_.HasScene() ? state_.HomeCamera : kDefaultCamera;
  CameraChanged();
  host_.Repaint();
}

void TViewNavigator::AdvanceAutoRotation() {
  if (host_.AutoRotateOn()) state_.ViewCamera.Yaw += 0.2f;
}

void TViewNavigator::BuildViewClosed() {
  SetDown(TToolButton::MoveBut, false);
  SetEnabled(TToolButton::MoveBut, false);
}

}  // namespace dravik
