#include "app/gl/MeshDraw.h"

#include <array>
#include <limits>
#include <string>

#include "animation/AnimationState.h"
#include "app/gl/GLPrimitives.h"
#include "app/gl/View3D.h"
#include "app/widgets/OpenGLBox.h"
#include "scene/BuildSites.h"
#include "scene/NodeDrawData.h"
#include "scene/SceneRoot.h"

namespace dravik {

// The node's arrays go to GL as they lie in memory.
static_assert(sizeof(TVec3) == 3 * sizeof(GLfloat));
static_assert(sizeof(TTCoord) == 2 * sizeof(GLfloat));
static_assert(sizeof(TUColor) == 4);
static_assert(sizeof(TFColor) == 4 * sizeof(GLfloat));

// Current, point, line, polygon stipple, lighting, depth buffer, accumulation buffer, viewport.
constexpr GLbitfield kNodeAttribs = GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT |
                                    GL_POLYGON_STIPPLE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT |
                                    GL_ACCUM_BUFFER_BIT | GL_VIEWPORT_BIT;
static_assert(kNodeAttribs == 0x0B57);

// What one pass reads, gathered once.
struct TMeshDraw::TFrame {
  TGL& gl;
  const TGLFont& font;
  const TGLTextureCache& textures;
  const TScenePose& pose;
  TFrameInputs inputs;
  int selectedId = 0;
  bool multitexture = false;
};

namespace {

void BindOrNone(TGL& gl, const TGLTextureCache& textures, std::int32_t id) {
  // A texture that never reached GL draws untextured rather than with another node's texture.
  if (!textures.Bind(gl, id)) gl.glBindTexture(GL_TEXTURE_2D, 0);
}

// Every face as one separate triangle, each corner's texture coordinates, colour, normal and
// position taken from the sources at the face's index for it.
void SubmitFaces(TGL& gl, const TFaceSources& s, const std::vector<std::uint16_t>& indices) {
  if (indices.empty()) return;
  if (s.TexCoords0) {
    gl.glClientActiveTexture(GL_TEXTURE0);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glTexCoordPointer(2, GL_FLOAT, 0, s.TexCoords0->data());
  }
  if (s.TexCoords1) {
    gl.glClientActiveTexture(GL_TEXTURE1);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glTexCoordPointer(2, GL_FLOAT, 0, s.TexCoords1->data());
  }
  if (s.ByteColors) {
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, s.ByteColors->data());
  } else if (s.FloatColors) {
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_FLOAT, 0, s.FloatColors->data());
  }
  if (s.Normals) {
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glNormalPointer(GL_FLOAT, 0, s.Normals->data());
  }
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, s.Positions->data());
  gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                    indices.data());

  gl.glDisableClientState(GL_VERTEX_ARRAY);
  gl.glDisableClientState(GL_NORMAL_ARRAY);
  gl.glDisableClientState(GL_COLOR_ARRAY);
  if (s.TexCoords1) {
    gl.glClientActiveTexture(GL_TEXTURE1);
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  gl.glClientActiveTexture(GL_TEXTURE0);
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

TVec3 Origin(const TMatrix& modelview) { return TransformPoint(modelview, 0, 0, 0); }

// An entry no pose has: the node is drawn at its own transform.
constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

std::array<GLfloat, 4> Rgba(const TFColor& c) { return {c.R, c.G, c.B, c.A}; }

}  // namespace

// ---- Two-texture combiner -----------------------------------------------------------------------

void SetupCombiner(TGL& gl) {
  gl.glPushAttrib(GL_TEXTURE_BIT | GL_EVAL_BIT);
  // Unit 0: texture 1 and texture 0 mixed by the vertex colour's alpha (alpha 1 shows texture 1).
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glEnable(GL_TEXTURE_2D);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE1);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_PRIMARY_COLOR);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
  // Unit 1: the mix times the vertex colour.
  gl.glActiveTexture(GL_TEXTURE1);
  gl.glEnable(GL_TEXTURE_2D);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
}

void RestoreCombiner(TGL& gl) {
  gl.glPopAttrib();
  // Whatever the saved group held of the second unit, it is off again and unit 0 is active.
  gl.glActiveTexture(GL_TEXTURE1);
  gl.glDisable(GL_TEXTURE_2D);
  gl.glActiveTexture(GL_TEXTURE0);
}

// ---- Box corners --------------------------------------------------------------------------------

void DrawBoxCorners(TGL& gl, const TMesh& node) {
  gl.glPushAttrib(kNodeAttribs);
  gl.glDisable(GL_LIGHTING);
  gl.glColor3f(1, 1, 1);
  gl.glBegin(GL_LINES);
  for (const TVec3& p : BoxCornerLines(node.BoundsMin, node.BoundsMax))
    gl.glVertex3f(p.x, p.y, p.z);
  gl.glEnd();
  gl.glEnable(GL_LIGHTING);
  gl.glPopAttrib();
}

// ---- Nodes --------------------------------------------------------------------------------------

TMeshDraw::TMeshDraw(T3DView& view) : view_(view) {}

bool TMeshDraw::HasRoot() const { return root_ && root_->Mesh(); }

bool TMeshDraw::PoseFits() const {
  return pose_ && poseRoot_ == root_->Mesh() && poseVersion_ == root_->Version();
}

void TMeshDraw::EvaluatePose() {
  pose_.reset();
  if (!HasRoot() || state_.DrawFailed) return;
  TAnimationState& animation = view_.Animation();
  const TFrameInputs inputs = view_.Inputs();
  TPoseAnimation follow;
  TAnimClip* clip = animation.CurrentClip();
  if (animation.AnimPresent && (inputs.AnimPlayDown || inputs.AnimEditDown) && clip) {
    follow.Clip = clip;
    follow.Base = animation.BaseClip();
    follow.Time = animation.FrameTime();
  }
  TViewState& state = view_.State();
  const TPoseDrag drag{&state, inputs.MoveToolDown, inputs.RotateToolDown, inputs.ScaleToolDown};
  pose_ = EvaluateScenePose(*root_->Mesh(), follow, drag);
  poseRoot_ = root_->Mesh();
  poseVersion_ = root_->Version();
  if (pose_->GizmoMatrix) state.GizmoMatrix = *pose_->GizmoMatrix;
}

void TMeshDraw::DrawPass(int pass) {
  if (!HasRoot()) return;
  TOpenGLBox& box = view_.Box();
  TGL* gl = box.GL();
  if (!gl) return;
  // Pass 0 starts the scene of a frame: no node's texture is bound yet.
  if (pass == kPassOpaque) state_.LastBoundTexture = 0;
  // A pick frame between two frames draws the last frame's pose, unless the scene has changed.
  if (!PoseFits()) EvaluatePose();
  if (!pose_) return;
  const TFrame frame{*gl,
                     box.Font(),
                     view_.Textures(),
                     *pose_,
                     view_.Inputs(),
                     view_.State().SelectedId,
                     box.Extensions().Multitexture};
  // Each node loads its world matrix: the frame's modelview holds the world (the identity).
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glPushMatrix();
  Draw(*root_->Mesh(), pass, frame, 0, IdentityMatrix());
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glPopMatrix();
  // The last node's alpha test would cut into what the frame draws next.
  gl->glDisable(GL_ALPHA_TEST);
  // Once a frame's faces are drawn, the kept index memory its nodes did not take goes: it is
  // not held beside a smaller scene for the scene's whole life.
  if (pass == kPassTransparent) spareIndices_.clear();
}

// False when the drawing failed: nothing more is drawn, in this frame or later.
bool TMeshDraw::Draw(TMesh& n, int pass, const TFrame& f, std::size_t entry,
                     const TMatrix& parentWorld) {
  if (state_.DrawFailed) return false;
  TGL& gl = f.gl;
  const TScenePose& pose = f.pose;
  // The tree changed since the pose was made (only a pick frame can meet that): the node stands
  // at its own transform.
  const TNodePose* p = pose.At(entry, n);
  const TMatrix world = p                      ? p->World
                        : n.TransformKind != 0 ? GLProduct(parentWorld, n.LocalMatrix)
                                               : parentWorld;
  const std::array<float, 2> texOffset = p ? p->TexOffset : std::array<float, 2>{};

  // Yellow lines would pick as an id of their own.
  if (pose.RotateLinesNode == &n && pose.RotateLines && pass != kPassPick) {
    gl.glLoadIdentity();
    gl.glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_TEXTURE_2D);
    SubmitPrimitive(gl, *pose.RotateLines, f.font);
    gl.glPopAttrib();
  }
  if (pass == kPassBones && n.Kind == "BO") {
    gl.glLoadMatrixf(parentWorld.data());
    gl.glCallList(kAxesList);
  }
  gl.glLoadMatrixf(world.data());

  if (pass == kPassBones && n.Kind == "BG") {
    // A point at the joint and a line back to where its parent's transform left off.
    const TVec3 jointStart = Origin(parentWorld), jointEnd = Origin(world);
    gl.glDisable(GL_LIGHTING);
    gl.glColor3f(1, 1, 1);
    gl.glPointSize(6);
    gl.glBegin(GL_POINTS);
    gl.glVertex3f(0, 0, 0);
    gl.glEnd();
    gl.glLoadIdentity();
    gl.glBegin(GL_LINES);
    gl.glVertex3f(jointStart.x, jointStart.y, jointStart.z);
    gl.glVertex3f(jointEnd.x, jointEnd.y, jointEnd.z);
    gl.glEnd();
    gl.glLoadMatrixf(world.data());
  }

  if (pass == kPassMarkers && n.TransformKind != 0) {
    gl.glDisable(GL_LIGHTING);
    if (n.Index != 0 && n.Index == f.selectedId) gl.glColor3f(1, 0, 0);
    else gl.glColor3f(0, 1, 0);
    gl.glPointSize(8);
    gl.glBegin(GL_POINTS);
    gl.glVertex3f(0, 0, 0);
    gl.glEnd();
    if (f.inputs.ShowDummyDown) {
      gl.glColor3f(1, 1, 0);
      gl.glRasterPos3f(0, 0, 0);
      DrawLatin1(gl, f.font, ToLatin1("   " + n.Name));
    }
  }
  if (pass == kPassPick && n.TransformKind != 0) {
    gl.glDisable(GL_LIGHTING);
    SetPickColor(gl, static_cast<std::uint32_t>(n.Index));
    DrawNodeLabel(gl, f.font, nullptr, std::string(), TVec3D{}, true);
  }

  if (DrawsGeometryInPass(n.Attr, pass)) {
    const TAttribute& a = n.Attr;
    gl.glDisable(GL_TEXTURE_2D);
    gl.glDisable(GL_LIGHTING);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_TRUE);
    if (f.inputs.DrawBoxesDown && (n.Kind == "SH" || n.Kind == "SS")) DrawBoxCorners(gl, n);

    gl.glEnable(GL_LIGHTING);
    if (const auto depth = NodeDepthFunc(a)) gl.glDepthFunc(*depth);
    gl.glDepthMask(a.DepthWrite ? GL_TRUE : GL_FALSE);
    if (a.CullFace) gl.glEnable(GL_CULL_FACE);
    else gl.glDisable(GL_CULL_FACE);
    gl.glEnable(GL_BLEND);
    if (a.AlphaTest) {
      gl.glEnable(GL_ALPHA_TEST);
      gl.glDisable(GL_BLEND);
      gl.glAlphaFunc(GL_GEQUAL, a.AlphaRef);
    } else {
      gl.glDisable(GL_ALPHA_TEST);
    }
    const TBlendPair blend = NodeBlendFunc(a);
    gl.glBlendFunc(blend.Src, blend.Dst);
    gl.glColor3f(1, 1, 1);

    gl.glPushAttrib(kNodeAttribs);
    if (a.Material.HasMaterial) {
      const TMaterial& m = a.Material;
      gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Rgba(m.Ambient).data());
      gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Rgba(m.Diffuse).data());
      gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Rgba(m.Specular).data());
    }
    if (pass == kPassOpaque && f.inputs.ShowDummyDown && !f.inputs.AnimEditDown && n.Kind == "GR")
      DrawNodeLabel(gl, f.font, DummyIcon, n.Name, TVec3D{}, false);
    const bool drawn = !DrawsFaces(n) || DrawFaces(n, p, texOffset, f);
    gl.glPopAttrib();
    if (!drawn) return false;
  }

  // The children's entries follow the node's, each subtree's after the one before.
  std::size_t next = p ? entry + 1 : kNoEntry;
  const auto passOver = [&](const TMesh& child) {
    const TNodePose* c = pose.At(next, child);
    next = c ? c->End : kNoEntry;
  };
  if (n.Kind == "CS") {
    const std::int32_t i = p ? p->ChildIndex : 0;
    if (i < 0 || static_cast<std::size_t>(i) >= n.Children.size()) return true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(i); ++k)
      if (n.Children[k]) passOver(*n.Children[k]);
    TMesh* shown = n.Children[static_cast<std::size_t>(i)].get();
    return !shown || Draw(*shown, pass, f, next, world);
  }
  for (const auto& child : n.Children) {
    if (!child) continue;
    if (!Draw(*child, pass, f, next, world)) return false;
    passOver(*child);
  }
  return true;
}

// ---- Building sites -----------------------------------------------------------------------------

int TMeshDraw::SiteCount() const { return Sites ? static_cast<int>(Sites->Sites.size()) : 0; }

TVec3D TMeshDraw::SitePosition(int index) const {
  const auto& p = Sites->Sites[static_cast<std::size_t>(index)].Position;
  return {p[0], p[1], p[2]};
}

void TMeshDraw::DrawSite(int index, bool pick) {
  TGL* gl = view_.Box().GL();
  if (!gl || !Sites || index < 0 || index >= SiteCount()) return;
  const TGLFont& font = view_.Box().Font();
  const TSiteMarker marker = DrawBuildSite(Sites->Sites[static_cast<std::size_t>(index)], pick);
  if (pick) {
    gl->glDisable(GL_LIGHTING);
    SubmitPrimitives(*gl, marker.Body, font);
    return;
  }
  // The frame's colour (white, or yellow for the selected site) is the lines' and the label's.
  gl->glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
  SubmitPrimitives(*gl, marker.Body, font);
  gl->glPopAttrib();
  gl->glPushAttrib(GL_ENABLE_BIT);
  gl->glDisable(GL_LIGHTING);
  gl->glDisable(GL_DEPTH_TEST);
  SubmitPrimitives(*gl, marker.Links, font);
  if (!marker.Label.empty()) DrawTextLabel(*gl, font, marker.Label, TVec3D{});
  gl->glPopAttrib();
}

void TMeshDraw::MarkSitesChanged() {
  if (Sites) Sites->Changed = true;
}

void TMeshDraw::KeepFaceData() {
  if (faceData_.empty()) return;
  spareIndices_.clear();
  for (auto& [node, data] : faceData_) {
    const std::size_t capacity = data.Indices.capacity();
    spareIndices_.emplace(capacity, std::move(data.Indices));
  }
  faceData_.clear();
}

const TFaceDrawData& TMeshDraw::FaceData(const TMesh& node) {
  if (faceDataRoot_ != root_->Mesh() || faceDataVersion_ != root_->Version()) {
    KeepFaceData();
    faceDataRoot_ = root_->Mesh();
    faceDataVersion_ = root_->Version();
  }
  auto it = faceData_.find(&node);
  if (it != faceData_.end()) return it->second;
  // The smallest list kept that holds these faces' indices, or none.
  std::vector<std::uint16_t> memory;
  if (const auto best = spareIndices_.lower_bound(node.Faces.size() * 3);
      best != spareIndices_.end()) {
    memory = std::move(best->second);
    spareIndices_.erase(best);
  }
  return faceData_.emplace(&node, FaceDrawData(node.Faces, std::move(memory))).first->second;
}

bool TMeshDraw::DrawFaces(TMesh& n, const TNodePose* pose, const std::array<float, 2>& texOffset,
                          const TFrame& f) {
  TGL& gl = f.gl;
  const TAttribute& a = n.Attr;
  TFaceSources sources = ChooseFaceSources(n);
  // A skinned shape is drawn at the positions the pose skinned it to; without one, unskinned.
  if (UsesSkinning(n))
    sources.Positions = pose && pose->Skin >= 0
                            ? &f.pose.Skins[static_cast<std::size_t>(pose->Skin)].Positions
                            : &n.Vertices;
  // A node whose texture coordinates scene building left out is drawn untextured. Without a
  // second texture unit only the first texture is drawn.
  const bool textured = sources.TexCoords0 != nullptr;
  const bool multi = textured && a.MultiTexture && f.multitexture;
  if (!multi) sources.TexCoords1 = nullptr;
  // Every corner is checked before anything is sent: a face naming a corner the arrays do not
  // hold ends all node drawing. The list sent is the one checked, however old.
  const TFaceDrawData& faces = FaceData(n);
  if (!FacesFitSources(faces.Corners, sources)) {
    state_.DrawFailed = true;
    return false;
  }
  const std::vector<std::uint16_t>& indices = faces.Indices;

  if (!sources.Normals) gl.glDisable(GL_LIGHTING);
  if (textured) {
    gl.glEnable(GL_TEXTURE_2D);
    if (multi) {
      SetupCombiner(gl);
      gl.glActiveTexture(GL_TEXTURE0);
      BindOrNone(gl, f.textures, a.Texture1);
      gl.glActiveTexture(GL_TEXTURE1);
      BindOrNone(gl, f.textures, a.Texture2);
      gl.glDisable(GL_BLEND);
      gl.glActiveTexture(GL_TEXTURE0);
    } else {
      BindOrNone(gl, f.textures, a.MultiTexture ? a.Texture1 : a.Texture);
    }
    // Nodes drawn in a row with the same texture add their offsets up. The offset moves the
    // node's texturing as a whole: a two-texture node's second texture takes the same corners
    // and moves with the first, so both units' matrices are kept alike for every node.
    const bool restart = a.Texture != state_.LastBoundTexture;
    state_.LastBoundTexture = a.Texture;
    gl.glMatrixMode(GL_TEXTURE);
    for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
      if (unit == GL_TEXTURE1 && !f.multitexture) continue;
      if (f.multitexture) gl.glActiveTexture(unit);
      if (restart) gl.glLoadIdentity();
      gl.glTranslatef(texOffset[0], texOffset[1], 0);
    }
    gl.glMatrixMode(GL_MODELVIEW);
  }

  const bool collision = n.Kind == "CG";
  if (collision) gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  SubmitFaces(gl, sources, indices);
  if (collision) {
    // The wireframe under a faint white veil: each pixel keeps 80% of what lay under it.
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.glPushAttrib(GL_ENABLE_BIT);
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    gl.glColor4f(1, 1, 1, 0.8f);
    SubmitFaces(gl, sources, indices);
    gl.glPopAttrib();
  }

  gl.glEnable(GL_LIGHTING);
  gl.glDisable(GL_BLEND);
  if (multi) RestoreCombiner(gl);
  gl.glDisable(GL_TEXTURE_2D);
  gl.glDepthFunc(GL_LESS);
  return true;
}

}  // namespace dravik
