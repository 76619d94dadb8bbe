/*
 * Wires the control's context, paint and resize callbacks to the view, then runs the start-up
 * steps and frames on the control's GL context. Each start-up step sets a wanted flag and does its
 * GL work at once if the view is ready; ContextReady later repeats every wanted step on a context
 * that has not run InitGL yet, then uploads the kept textures again. Paint uploads queued
 * textures, places the pose and the site drag, and renders. PickAt renders the same scene in pick
 * mode into its own small framebuffer and reads the ids back. ContextLost drops the pick
 * framebuffer and the textures' GL names.
 */
#include "app/gl/View3D.h"

#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QTimer>

#include "app/gl/GLPrimitives.h"
#include "app/widgets/OpenGLBox.h"

namespace dravik {

T3DView::T3DView(TOpenGLBox& box, TAnimationState& animation)
    : box_(box), animation_(animation), meshes_(std::make_unique<TMeshDraw>(*this)),
      receiver_(std::make_unique<QObject>()) {
  // Until SetScenePasses picks another scene, the view draws its own node drawing.
  scene_ = meshes_.get();
  box_.OnContextReady = [this] { ContextReady(); };
  box_.OnContextLost = [this] { ContextLost(); };
  box_.OnPaint = [this] { Paint(); };
  // A resize only records the size in the state; the frame reads it from there.
  box_.OnResize = [this](int width, int height) {
    state_.ViewWidth = width;
    state_.ViewHeight = height;
  };
}

T3DView::~T3DView() {
  // The pick framebuffer belongs to the context, so it is destroyed with that context current. The
  // callbacks are then cleared so the control never calls into a destroyed view.
  if (box_.GL()) {
    box_.makeCurrent();
    ContextLost();
    box_.doneCurrent();
  }
  box_.OnContextReady = nullptr;
  box_.OnContextLost = nullptr;
  box_.OnPaint = nullptr;
  box_.OnResize = nullptr;
}

bool T3DView::Ready() const { return box_.GL() != nullptr && box_.GLReady(); }

void T3DView::SetScenePasses(IScenePasses* passes) { scene_ = passes ? passes : meshes_.get(); }

TFrameInputs T3DView::Inputs() const { return FrameInputs ? FrameInputs() : TFrameInputs{}; }

TFrameInputs T3DView::FrameInputsNow() const {
  TFrameInputs in = Inputs();
  // In the building-site view the manipulator stands at the selected site: without one it would
  // float where the last one was.
  const int site = state_.SelectedId;
  // Site ids run from 1 to SiteCount. With 3 sites, a selection of 0 or 4 turns every tool off.
  if (in.ShowBuildDown && !in.AnimEditDown && (site < 1 || site > scene_->SiteCount())) {
    in.MoveToolDown = in.RotateToolDown = in.ScaleToolDown = false;
    in.PreviousTool.reset();
  }
  return in;
}

// ---- Start-up -----------------------------------------------------------------------------------

void T3DView::InitGL() {
  // The flag is set before the check, so a context that arrives later runs this step too.
  initWanted_ = true;
  if (box_.GL()) {
    box_.makeCurrent();
    ContextReady();
  } else {
    box_.PrepareGlyphs();
  }
}

void T3DView::InitGLState() {
  state_.ViewCamera.Pitch = -20;
  state_.ViewCamera.Yaw = 136;
  state_.ViewCamera.Fov = 35;
  state_.ViewCamera.Distance = 50;
  stateWanted_ = true;
  if (Ready()) {
    box_.makeCurrent();
    dravik::InitGLState(*box_.GL());
  }
}

void T3DView::BuildDisplayLists() {
  listsWanted_ = true;
  if (Ready()) {
    box_.makeCurrent();
    dravik::BuildDisplayLists(*box_.GL(), box_.Font());
  }
}

void T3DView::ContextReady() {
  // The steps the start-up has reached, on this context: a new context has none of their work.
  if (!initWanted_ || box_.GLReady()) return;
  const std::string message = box_.InitGL();
  if (!message.empty() && ShowError) {
    // After the context is up and out of Qt's hands; the message is the start-up's only one.
    QTimer::singleShot(0, receiver_.get(), [this, message] {
      if (ShowError) ShowError(message);
    });
  }
  TGL& gl = *box_.GL();
  if (stateWanted_) dravik::InitGLState(gl);
  if (listsWanted_) dravik::BuildDisplayLists(gl, box_.Font());
  // Kept uploads get new GL names in this context.
  textures_.Restore(gl, box_.Extensions());
}

void T3DView::ContextLost() {
  // The next PickAt makes a new framebuffer in the next context.
  pickBuffer_.reset();
  textures_.ContextLost();
}

// ---- Drawing ------------------------------------------------------------------------------------

void T3DView::Paint() {
  if (!Ready()) return;
  // Textures queued while there was no context.
  if (!queue_.Pending().empty()) textures_.UploadAll(*box_.GL(), box_.Extensions(), queue_);
  // Only PickAt draws in pick mode, and it turns the mode off again afterwards.
  state_.PickMode = false;
  // What moves is placed once a frame, before it; the pick frames until the next one draw the
  // nodes where it put them too.
  EvaluateFrame();
  RenderScene(*box_.GL(), box_.Font(), state_, FrameInputsNow(), *scene_);
}

void T3DView::EvaluateFrame() {
  meshes_->EvaluatePose();
  EvaluateSiteDrag(Inputs());
}

void T3DView::EvaluateSiteDrag(const TFrameInputs& inputs) {
  const int selected = state_.SelectedId;
  if (!inputs.ShowBuildDown || selected < 1 || selected > scene_->SiteCount()) return;
  const TSiteDrag drag =
      dravik::EvaluateSiteDrag(state_, scene_->SitePosition(selected - 1), inputs.MoveToolDown);
  if (drag.Started) scene_->MarkSitesChanged();
  if (drag.GizmoMatrix) state_.GizmoMatrix = *drag.GizmoMatrix;
}

void T3DView::Repaint() { box_.update(); }

void T3DView::ResetModelView() {
  if (!Ready()) return;
  box_.makeCurrent();
  box_.GL()->glMatrixMode(GL_MODELVIEW);
  box_.GL()->glLoadIdentity();
}

std::uint32_t T3DView::PickAt(int x, int y) {
  if (!Ready()) return kPickNothing;
  box_.makeCurrent();
  TGL& gl = *box_.GL();
  // Made once and kept until the context goes.
  if (!pickBuffer_) {
    // The pick frame shows its region one pixel per view pixel.
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(0);
    pickBuffer_ =
        std::make_unique<QOpenGLFramebufferObject>(QSize(kPickRegion, kPickRegion), format);
  }
  std::uint32_t id = kPickNothing;
  // When the framebuffer cannot be used, the result stays kPickNothing.
  if (pickBuffer_->isValid() && pickBuffer_->bind()) {
    // Colours must come back exactly as they went in.
    const bool dither = gl.glIsEnabled(GL_DITHER) != GL_FALSE;
    gl.glDisable(GL_DITHER);
    state_.PickPoint = {x, y};
    state_.PickMode = true;
    const bool drawn = RenderScene(gl, box_.Font(), state_, FrameInputsNow(), *scene_);
    state_.PickMode = false;
    if (drawn) {
      std::array<GLubyte, 4 * kPickRegion * kPickRegion> pixels{};
      // Rows are read back tightly packed, 4 bytes per pixel, so pixel i starts at byte 4 * i.
      gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
      gl.glReadPixels(0, 0, kPickRegion, kPickRegion, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      std::array<std::uint32_t, kPickRegion * kPickRegion> ids{};
      for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = PickIdFromRGB(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]);
      id = PickFromRegion(ids);
    }
    if (dither) gl.glEnable(GL_DITHER);
    pickBuffer_->release();
  }
  // The control's own framebuffer is bound again by its object name, so the next frame draws into
  // the control.
  box_.context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, box_.defaultFramebufferObject());
  return id;
}

// ---- Textures -----------------------------------------------------------------------------------

void T3DView::UploadTextures(TTextureUploads& queue) {
  if (!Ready()) return;
  box_.makeCurrent();
  textures_.UploadAll(*box_.GL(), box_.Extensions(), queue);
}

void T3DView::ClearTextures() {
  // Uploads still waiting for the old document are dropped.
  queue_.Take();
  if (Ready()) {
    box_.makeCurrent();
    textures_.Clear(*box_.GL());
  } else {
    // Without a ready context, nothing is deleted through GL; the cache is only replaced by an
    // empty one.
    textures_ = TGLTextureCache{};
  }
}

}  // namespace dravik
