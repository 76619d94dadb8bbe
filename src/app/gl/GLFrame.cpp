#include "app/gl/GLFrame.h"

#include "app/gl/GLPrimitives.h"
#include "scene/Primitives.h"

namespace dravik {

void InitGLState(TGL& gl) {
  gl.glEnable(GL_DEPTH_TEST);
  // The alpha test itself stays off until a node or a label turns it on.
  gl.glAlphaFunc(GL_GREATER, 0.8f);
  gl.glEnable(GL_COLOR_MATERIAL);
  gl.glShadeModel(GL_SMOOTH);
  gl.glEnable(GL_AUTO_NORMAL);
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_LIGHT0);
  gl.glPolygonOffset(1, 1);
  const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
  const GLfloat position[] = {0, 32, 0, 1};
  gl.glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
  const GLfloat diffuse[] = {0.6f, 0.6f, 0.6f, 1.0f};
  const GLfloat specular[] = {1, 1, 1, 1};
  gl.glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  gl.glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  gl.glMaterialf(GL_FRONT, GL_SHININESS, 50);
  // Black is pick id 0; opaque so that nothing behind the view shows through it.
  gl.glClearColor(0, 0, 0, 1);
}

namespace {

void LoadProjection(TGL& gl, const TFrameProjection& frame) {
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadMatrixd(frame.Projection.data());
  gl.glViewport(frame.Viewport.X, frame.Viewport.Y, frame.Viewport.Width, frame.Viewport.Height);
  gl.glMatrixMode(GL_MODELVIEW);
}

void PickSites(TGL& gl, IScenePasses& scene) {
  gl.glPushMatrix();
  gl.glTranslated(kSiteOriginX, 0, kSiteOriginZ);
  for (int i = 0; i < scene.SiteCount(); ++i) {
    const TVec3D at = scene.SitePosition(i);
    gl.glPushMatrix();
    gl.glTranslated(at.x, at.y, at.z);
    SetPickColor(gl, static_cast<std::uint32_t>(i + 1));
    scene.DrawSite(i, true);
    gl.glPopMatrix();
  }
  gl.glPopMatrix();
}

// The sites of a normal frame; the selected one is drawn where its move drag has taken it
// (EvaluateSiteDrag, before the frame).
void DrawSites(TGL& gl, const TViewState& state, IScenePasses& scene) {
  gl.glPushMatrix();
  gl.glTranslated(kSiteOriginX, 0, kSiteOriginZ);
  for (int i = 0; i < scene.SiteCount(); ++i) {
    const TVec3D at = scene.SitePosition(i);
    gl.glPushMatrix();
    gl.glTranslated(at.x, at.y, at.z);
    gl.glColor3f(1, 1, 1);
    if (state.SelectedId == i + 1) {
      gl.glColor3f(1, 1, 0);
      if (state.Moving) {
        // The copy that releasing the mouse will leave behind.
        if (state.CtrlHeld) scene.DrawSite(i, false);
        gl.glTranslated(state.DragOffset.x, state.DragOffset.y, state.DragOffset.z);
      }
    }
    scene.DrawSite(i, false);
    gl.glPopMatrix();
  }
  gl.glPopMatrix();
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
}

void DrawManipulators(TGL& gl, const TGLFont& font, TViewState& state, const TFrameInputs& inputs) {
  const bool pick = state.PickMode;
  TManipTools tools;
  tools.MoveDown = inputs.MoveToolDown;
  tools.RotateDown = inputs.RotateToolDown;
  tools.ScaleDown = inputs.ScaleToolDown;
  tools.OrbitDown = inputs.OrbitToolDown;
  tools.Previous = inputs.PreviousTool;
  tools.MoveHover = state.MoveHover;

  gl.glClear(GL_DEPTH_BUFFER_BIT);
  gl.glLoadMatrixf(state.GizmoMatrix.data());
  gl.glPushAttrib(GL_ENABLE_BIT);
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_TEXTURE_2D);
  // The manipulator keeps its size on screen.
  const double s = ManipulatorScale(state.ViewCamera);
  gl.glScaled(s, s, s);
  if (ManipulatorShown(ManipMove, tools, pick))
    SubmitPrimitives(gl, DrawManipulator(state.ActiveAxis, ManipMove, pick, state.ManipClipPlane),
                     font, state.ManipClipPlane);
  if (ManipulatorShown(ManipRotate, tools, pick)) {
    // The circles are cut off where they pass behind the manipulator, seen from the camera.
    UpdateManipClipPlane(state.ManipClipPlane, CurrentViewTransform(gl));
    state.ManipMatrix = CurrentModelview(gl);
    SubmitPrimitives(gl, DrawManipulator(state.ActiveAxis, ManipRotate, pick, state.ManipClipPlane),
                     font, state.ManipClipPlane);
  }
  if (ManipulatorShown(ManipScale, tools, pick))
    SubmitPrimitives(gl, DrawManipulator(state.ActiveAxis, ManipScale, pick, state.ManipClipPlane),
                     font, state.ManipClipPlane);
  gl.glPopAttrib();
}

}  // namespace

bool RenderScene(TGL& gl, const TGLFont& font, TViewState& state, const TFrameInputs& inputs,
                 IScenePasses& scene) {
  std::optional<TPickPoint> pickPoint;
  if (state.PickMode) pickPoint = state.PickPoint;
  // Wraps the yaw, as every frame does.
  const auto projection =
      FrameProjection(state.ViewCamera, state.ViewWidth, state.ViewHeight, pickPoint);
  if (!projection) return false;
  LoadProjection(gl, *projection);
  gl.glLoadIdentity();
  gl.glDepthMask(GL_TRUE);
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // A light at the camera, in world coordinates (the modelview holds the identity).
  state.LightPosition = FrameLightPosition(state.ViewCamera);
  gl.glLightfv(GL_LIGHT0, GL_POSITION, state.LightPosition.data());

  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_TEXTURE_2D);
  gl.glDisable(GL_ALPHA_TEST);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  gl.glEnable(GL_CULL_FACE);

  if (state.PickMode) {
    if (inputs.AnimEditDown && scene.HasRoot()) {
      gl.glPushMatrix();
      scene.DrawPass(4);
      gl.glPopMatrix();
    }
    if (inputs.ShowBuildDown && scene.SiteCount() > 0) PickSites(gl, scene);
  } else {
    gl.glColor3f(0.5f, 0.5f, 0.5f);
    gl.glCallList(kGridList);
    gl.glEnable(GL_LIGHTING);
    gl.glPushMatrix();
    if (scene.HasRoot()) {
      scene.DrawPass(0);
      scene.DrawPass(1);
      gl.glDisable(GL_DEPTH_TEST);
      if (inputs.DrawBonesDown) scene.DrawPass(2);
      if (inputs.AnimEditDown) {
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_POINT_SMOOTH);
        scene.DrawPass(5);
        gl.glDisable(GL_POINT_SMOOTH);
      }
    }
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_TRUE);
    gl.glPopMatrix();
    if (inputs.ShowBuildDown && scene.SiteCount() > 0) DrawSites(gl, state, scene);
  }

  DrawManipulators(gl, font, state, inputs);
  if (state.PickMode) return true;

  // The corner axes: the bottom-left seventh of the view, turned with the camera but not panned.
  if (const auto corner =
          CornerAxesProjection(state.ViewCamera, state.ViewWidth, state.ViewHeight)) {
    LoadProjection(gl, *corner);
    gl.glLoadIdentity();
    gl.glCallList(kAxesList);
  }
  return true;
}

}  // namespace dravik
