/*
 * Turns primitive batches into immediate-mode GL calls, records the axes and grid into display
 * lists, and draws labels at points projected through the current GL matrices. SubmitPrimitive
 * wraps each batch in scoped capability changes that undo themselves on return, so a batch leaves
 * the state as it found it, whether it is drawn or recorded into a list. The label helpers read
 * the matrices and viewport back from GL, so they must run with the frame's modelview, projection
 * and viewport in force.
 */
#include "app/gl/GLPrimitives.h"

namespace dravik {

TViewTransform CurrentViewTransform(TGL& gl) {
  TViewTransform view;
  // These are read as doubles for the projection maths, while CurrentModelview reads floats.
  gl.glGetDoublev(GL_MODELVIEW_MATRIX, view.Modelview.data());
  gl.glGetDoublev(GL_PROJECTION_MATRIX, view.Projection.data());
  GLint viewport[4] = {};
  gl.glGetIntegerv(GL_VIEWPORT, viewport);
  view.Viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
  return view;
}

TMatrix CurrentModelview(TGL& gl) {
  TMatrix m{};
  gl.glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

void SetPickColor(TGL& gl, std::uint32_t id) {
  const TRGBA c = PickColor(id);
  gl.glColor4f(c.R, c.G, c.B, c.A);
}

namespace {

GLenum GLMode(TPrimitiveMode mode) {
  switch (mode) {
    case TPrimitiveMode::Points: return GL_POINTS;
    case TPrimitiveMode::Lines: return GL_LINES;
    case TPrimitiveMode::LineLoop: return GL_LINE_LOOP;
    case TPrimitiveMode::Triangles: return GL_TRIANGLES;
    case TPrimitiveMode::TriangleFan: return GL_TRIANGLE_FAN;
    case TPrimitiveMode::Quads: return GL_QUADS;
    // Text never reaches glBegin, because SubmitPrimitive draws it through the glyph lists. Text
    // and any other value fall back to points.
    case TPrimitiveMode::Text: break;
  }
  return GL_POINTS;
}

// This is an exact element comparison, so a transform that is only close to identity is still
// pushed and multiplied.
bool IsIdentity(const TMatrix& m) { return m == IdentityMatrix(); }

// Sets one capability for a batch and puts it back as it was.
class TScopedCap {
 public:
  // When the capability is not wanted, it is neither queried nor changed, and the destructor does
  // nothing.
  TScopedCap(TGL& gl, GLenum cap, bool wanted, bool on) : gl_(gl), cap_(cap), active_(wanted) {
    if (!active_) return;
    was_ = gl_.glIsEnabled(cap_) != GL_FALSE;
    Set(on);
  }
  // Puts back the state that was read at construction.
  ~TScopedCap() {
    if (active_) Set(was_);
  }
  TScopedCap(const TScopedCap&) = delete;
  TScopedCap& operator=(const TScopedCap&) = delete;

 private:
  void Set(bool on) {
    if (on) gl_.glEnable(cap_);
    else gl_.glDisable(cap_);
  }
  TGL& gl_;
  GLenum cap_;
  bool active_;
  bool was_ = false;
};

}  // namespace

void SubmitPrimitive(TGL& gl, const TPrimitive& p, const TGLFont& font,
                     const std::array<double, 4>& clipPlane) {
  if (p.Vertices.empty()) return;
  if (p.Color) gl.glColor4f(p.Color->R, p.Color->G, p.Color->B, p.Color->A);
  // The scoped flags hold while the batch draws, also when the display list is compiled.
  TScopedCap lighting(gl, GL_LIGHTING, p.Unlit, false);
  TScopedCap blend(gl, GL_BLEND, p.Blend, true);
  if (p.Blend) gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  TScopedCap cull(gl, GL_CULL_FACE, p.NoCull, false);
  TScopedCap smooth(gl, GL_POINT_SMOOTH, p.PointSmooth, true);
  if (p.ClipToManipPlane) {
    // The plane is given in the coordinates of the modelview in force here, before Transform.
    gl.glClipPlane(GL_CLIP_PLANE0, clipPlane.data());
  }
  // The clip capability is enabled after the plane is loaded. Locals unwind in reverse, so it is
  // restored first and lighting last.
  TScopedCap clip(gl, GL_CLIP_PLANE0, p.ClipToManipPlane, true);
  // A width other than 1 is set here and set back to 1 at the end, not to whatever width was in
  // force before.
  if (p.LineWidth != 1) gl.glLineWidth(p.LineWidth);
  if (p.PointSize != 1) gl.glPointSize(p.PointSize);
  const bool transformed = !IsIdentity(p.Transform);
  if (transformed) {
    gl.glPushMatrix();
    gl.glMultMatrixf(p.Transform.data());
  }

  // Text uses only the first vertex, as the raster position, which the Transform and the modelview
  // then carry.
  if (p.Mode == TPrimitiveMode::Text) {
    gl.glRasterPos3f(p.Vertices[0].x, p.Vertices[0].y, p.Vertices[0].z);
    DrawLatin1(gl, font, ToLatin1(p.Text));
  } else {
    // Normals are sent only when there is one per vertex; otherwise the current normal applies to
    // every vertex.
    const bool normals = p.Normals.size() == p.Vertices.size();
    gl.glBegin(GLMode(p.Mode));
    for (std::size_t i = 0; i < p.Vertices.size(); ++i) {
      if (normals) gl.glNormal3f(p.Normals[i].x, p.Normals[i].y, p.Normals[i].z);
      gl.glVertex3f(p.Vertices[i].x, p.Vertices[i].y, p.Vertices[i].z);
    }
    gl.glEnd();
  }

  if (transformed) gl.glPopMatrix();
  if (p.PointSize != 1) gl.glPointSize(1);
  if (p.LineWidth != 1) gl.glLineWidth(1);
}

void SubmitPrimitives(TGL& gl, const TPrimitives& primitives, const TGLFont& font,
                      const std::array<double, 4>& clipPlane) {
  for (const TPrimitive& p : primitives) SubmitPrimitive(gl, p, font, clipPlane);
}

void BuildDisplayLists(TGL& gl, const TGLFont& font) {
  // Compiling records the calls, including the scoped enables and disables, without drawing
  // anything.
  gl.glNewList(kAxesList, GL_COMPILE);
  SubmitPrimitives(gl, DrawAxes(), font);
  // The axes are drawn unlit and leave lighting on, whatever it was.
  gl.glEnable(GL_LIGHTING);
  gl.glEndList();
  gl.glNewList(kGridList, GL_COMPILE);
  // The grid is a single batch, so a frame draws it with one glCallList.
  SubmitPrimitive(gl, DrawGrid(kGridLines), font);
  gl.glEndList();
}

void DrawTextLabel(TGL& gl, const TGLFont& font, const std::string& text, const TVec3D& at) {
  // When there are no places, nothing is drawn and lighting is left as it was.
  const auto places = NodeLabelPlaces(at, CurrentViewTransform(gl));
  if (!places) return;
  gl.glDisable(GL_LIGHTING);
  gl.glRasterPos3d(places->Name.x, places->Name.y, places->Name.z);
  DrawLatin1(gl, font, ToLatin1(text));
  gl.glEnable(GL_LIGHTING);
}

void DrawNodeLabel(TGL& gl, const TGLFont& font, const std::uint8_t* icon, const std::string& name,
                   const TVec3D& at, bool pickQuad) {
  const TViewTransform view = CurrentViewTransform(gl);
  const std::string latin1 = ToLatin1(name);
  if (pickQuad) {
    // The width is measured on the Latin-1 bytes the glyph lists would draw, so the quad covers
    // the drawn name.
    const auto quad = NodeLabelPickQuad(at, font.TextWidth(latin1), view);
    if (!quad) return;
    // The quad is drawn in the caller's current colour, such as a pick id, with no attributes
    // pushed.
    gl.glBegin(GL_QUADS);
    for (const TVec3D& corner : *quad) gl.glVertex3d(corner.x, corner.y, corner.z);
    gl.glEnd();
    return;
  }
  const auto places = NodeLabelPlaces(at, view);
  if (!places) return;
  // Current, point, line, stipple, lighting, depth buffer, accumulation and viewport groups.
  gl.glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_POLYGON_STIPPLE_BIT |
                  GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_VIEWPORT_BIT);
  gl.glDisable(GL_LIGHTING);
  // With the reference that InitGLState sets, the alpha test drops icon pixels whose alpha is 0.8
  // or less.
  gl.glEnable(GL_ALPHA_TEST);
  gl.glColor3f(1, 1, 1);
  if (icon) {
    gl.glRasterPos3d(places->Icon.x, places->Icon.y, places->Icon.z);
    // A 16-pixel BGRA row is 64 bytes, which is a multiple of any unpack alignment, so the icon
    // reads correctly whatever alignment is set.
    gl.glDrawPixels(16, 16, GL_BGRA, GL_UNSIGNED_BYTE, icon);
  }
  gl.glRasterPos3d(places->Name.x, places->Name.y, places->Name.z);
  DrawLatin1(gl, font, latin1);
  gl.glDisable(GL_ALPHA_TEST);
  gl.glEnable(GL_LIGHTING);
  // Restores the current colour and raster position, the lighting state including its enable, and
  // the depth state that were pushed above.
  gl.glPopAttrib();
}

}  // namespace dravik
