// The 3D view: its control, its state, its textures and the frame that draws it. The window runs
// the start-up steps; each does its GL work as soon as the control has a context (Qt makes one
// when the control is first shown) and again whenever Qt replaces the context, so the glyph
// lists, the display lists, the GL state and the textures are always there to draw with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/gl/GLFrame.h"
#include "app/gl/GLTextures.h"
#include "app/gl/MeshDraw.h"

class QObject;
class QOpenGLFramebufferObject;

namespace dravik {

class TAnimationState;
class TOpenGLBox;

class T3DView {
 public:
  // The view draws into this control, its nodes following this animation state; both must
  // outlive it.
  T3DView(TOpenGLBox& box, TAnimationState& animation);
  ~T3DView();
  T3DView(const T3DView&) = delete;
  T3DView& operator=(const T3DView&) = delete;

  // ---- Start-up, in this order ----
  // The control's glyph lists and extension check. A missing extension is reported once through
  // ShowError, after the context is up; the view goes on without what is missing.
  void InitGL();
  // The fixed GL state and the default camera.
  void InitGLState();
  // The grid and the axes lists.
  void BuildDisplayLists();

  // Shown once for a missing extension; set before the control is first shown.
  std::function<void(const std::string&)> ShowError;
  // The window's buttons, read at every frame; none reads as all buttons up.
  std::function<TFrameInputs()> FrameInputs;
  // The scene's drawing; null draws the view's own node drawing (Meshes()).
  void SetScenePasses(IScenePasses* passes);
  // The buttons as FrameInputs reads them now.
  TFrameInputs Inputs() const;
  // The buttons as the frames draw them now: no manipulator where it has nothing to stand at.
  TFrameInputs FrameInputsNow() const;

  // The drawing of the shown scene's nodes, with what it keeps across frames.
  TMeshDraw& Meshes() { return *meshes_; }
  TAnimationState& Animation() { return animation_; }

  TViewState& State() { return state_; }
  TOpenGLBox& Box() { return box_; }
  // The control has a context and InitGL ran on it: the view can draw and pick.
  bool Ready() const;

  // ---- Textures ----
  TGLTextureCache& Textures() { return textures_; }
  // Uploads what scene building queued; the queue waits while there is no context.
  void UploadTextures(TTextureUploads& queue);
  // The view's own queue, uploaded now when the view can, else before its next frame.
  TTextureUploads& TextureQueue() { return queue_; }
  void UploadQueuedTextures() { UploadTextures(queue_); }
  // A new document: every texture goes.
  void ClearTextures();

  // The pick id under a window point (device pixels, y from the top): the frame drawn in pick
  // mode into a framebuffer of its own, so the view's picture stays as it is; a manipulator
  // handle counts anywhere on its pick line (PickFromRegion). 0 over nothing and while the view
  // cannot draw.
  std::uint32_t PickAt(int x, int y);
  // Places what moves as a frame places it before it draws (the pose of the scene with the drag
  // of the selected node, and the selected building site under a move drag), without drawing:
  // the drag's values are then those of the pointer where the state's DragPoint says.
  void EvaluateFrame();
  // Schedules a frame.
  void Repaint();
  // The modelview matrix of the view's context back to the identity.
  void ResetModelView();

 private:
  void ContextReady();
  void ContextLost();
  void Paint();
  // The selected building site under a move drag, placed before the frame draws it.
  void EvaluateSiteDrag(const TFrameInputs& inputs);

  TOpenGLBox& box_;
  TAnimationState& animation_;
  TViewState state_;
  TGLTextureCache textures_;
  TTextureUploads queue_;
  std::unique_ptr<TMeshDraw> meshes_;
  IScenePasses* scene_ = nullptr;
  std::unique_ptr<QOpenGLFramebufferObject> pickBuffer_;
  bool initWanted_ = false, stateWanted_ = false, listsWanted_ = false;
  std::unique_ptr<QObject> receiver_;  // posts the extension message after start-up
};

}  // namespace dravik
