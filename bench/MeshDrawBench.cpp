// Drawing a large model in the 3D view: a generated document of textured, lit, vertex-coloured
// shapes (516,128 triangles) is walked and built into scene nodes, then drawn frame after frame
// by the view's node drawing, beside a reference that draws the same triangles in the same state
// from plain vertex arrays with index lists made once. The ratio of the two frame rates is what
// the node drawing's own work every frame (its state, its checks, its index lists) costs.
//
// Before that, the model is selected again and again as a click on it selects it: the scene
// built, its texture uploaded and its first frame drawn, timed as a ratio to drawing the built
// model once.
//
// Needs a display with OpenGL: run under `xvfb-run -a` (Mesa's software renderer there).
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ModelDocs.h"
#include "animation/AnimationState.h"
#include "app/gl/GLPrimitives.h"
#include "app/gl/View3D.h"
#include "app/widgets/OpenGLBox.h"
#include "document/ByteWriter.h"
#include "document/ZypLib.h"
#include "exchange/ImageBodies.h"
#include "exchange/UVData.h"
#include "scene/NodeDrawData.h"
#include "scenebuild/BuildMesh.h"
#include "schema/SchemaWalk.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr int kShapes = 16;  // in a 4 x 4 layout
constexpr int kGrid = 127;   // squares along each side of a shape: 2 x 127 x 127 triangles
constexpr int kFrames = 10;  // timed frames of each kind in a round
constexpr int kRounds = 3;
constexpr double kTarget = 0.75;  // the nodes' frame rate at least this share of the reference's
constexpr int kSelectRounds = 6;
// A click on the model drawn within half a second where drawing it once takes about 60 ms (this
// machine under Xvfb): eight drawings of it.
constexpr double kSelectTarget = 8.0;

// Shape k: a wavy square of kGrid x kGrid squares, 8 units wide, its corner at its place in the
// layout; normals up, colours and texture coordinates across it.
struct Streams {
  std::vector<std::uint8_t> indices, coords, normals, colours, texCoords;
};
Streams ShapeStreams(int k) {
  const int n = kGrid + 1;
  const float x0 = 10.0f * static_cast<float>(k % 4 - 2),
              z0 = 10.0f * static_cast<float>(k / 4 - 2);
  Streams s;
  s.indices = s.coords = s.normals = s.colours = s.texCoords = Body();
  ByteWriter coords(s.coords), normals(s.normals), colours(s.colours), tex(s.texCoords);
  const auto vertices = static_cast<std::uint32_t>(n * n);
  coords.VarInt(vertices);
  normals.VarInt(vertices);
  colours.VarInt(vertices);
  tex.VarInt(vertices);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float u = static_cast<float>(i) / kGrid, v = static_cast<float>(j) / kGrid;
      coords.F32(x0 + 8 * u).F32(0.5f * std::sin(6 * u) * std::cos(6 * v)).F32(z0 + 8 * v);
      normals.F32(0).F32(1).F32(0);
      colours.U8(static_cast<std::uint8_t>(155 + 100 * u))
          .U8(200)
          .U8(static_cast<std::uint8_t>(155 + 100 * v))
          .U8(255);
      tex.F32(4 * u).F32(4 * v);
    }
  ByteWriter indices(s.indices);
  GridIndices(indices, kGrid);
  return s;
}

TZyp& BuildDocument(ModelWriter& w) {
  const std::uint32_t group = w.Reserve(XTypes::XGroup);
  std::vector<std::uint32_t> shapes;
  for (int k = 0; k < kShapes; ++k) shapes.push_back(w.Reserve(XTypes::XShape));
  const std::uint32_t shader = w.Reserve(XTypes::XSimpleShader);
  const std::uint32_t material = w.Reserve(XTypes::XMaterial);
  const std::uint32_t textureMap = w.Reserve(XTypes::XOglTextureMap);
  const std::uint32_t image = w.Reserve(XTypes::XImage);
  std::vector<std::uint32_t> sets;
  for (int k = 0; k < kShapes; ++k) sets.push_back(w.Reserve(XTypes::XIndexedTriangleSet));
  std::vector<std::uint32_t> stream[5];
  const XTypes streamTypes[5] = {XTypes::XIndexSet, XTypes::XCoord3fSet, XTypes::XNormal3fSet,
                                 XTypes::XColor4ubSet, XTypes::XTexCoord2fSet};
  for (int t = 0; t < 5; ++t)
    for (int k = 0; k < kShapes; ++k) stream[t].push_back(w.Reserve(streamTypes[t]));

  auto body = Body();
  ByteWriter g(body);
  g.VarInt(0).VarInt(kShapes);
  for (auto s : shapes) g.VarInt(s);
  Bounds(g, 60, 1);
  w.Fill(group, std::move(body));

  for (int k = 0; k < kShapes; ++k) {
    body = Body();
    ByteWriter b(body);
    b.Zeros(4).VarInt(shader).VarInt(sets[static_cast<std::size_t>(k)]).Zeros(5);
    Bounds(b, 6, 2);
    w.Fill(shapes[static_cast<std::size_t>(k)], std::move(body));

    const Streams s = ShapeStreams(k);
    const std::vector<std::uint8_t>* bodies[5] = {&s.indices, &s.coords, &s.normals, &s.colours,
                                                  &s.texCoords};
    for (int t = 0; t < 5; ++t) w.Fill(stream[t][static_cast<std::size_t>(k)], *bodies[t]);

    body = Body();
    ByteWriter set(body);
    set.VarInt(stream[0][static_cast<std::size_t>(k)]).I32(0).I32(2 * kGrid * kGrid);
    for (int t = 1; t < 5; ++t) set.VarInt(stream[t][static_cast<std::size_t>(k)]);
    set.VarInt(0);
    for (float f : {-100.0f, -1.0f, -100.0f, 100.0f, 1.0f, 100.0f}) set.F32(f);
    set.I32(0);
    w.Fill(sets[static_cast<std::size_t>(k)], std::move(body));
  }

  body = Body();
  ByteWriter sh(body);
  sh.VarInt(1).VarInt(textureMap).VarInt(1).VarInt(material).Zeros(4).VarInt(3);
  w.Fill(shader, std::move(body));

  body = Body();
  ByteWriter m(body);
  for (float f : {1.0f, 1.0f, 1.0f, 1.0f, 0.6f, 0.6f, 0.6f, 1.0f, 0.2f, 0.2f, 0.2f, 1.0f, 0.0f,
                  0.0f, 0.0f, 1.0f})
    m.F32(f);
  for (int i = 0; i < 4; ++i) m.I32(0);
  m.F32(16);
  w.Fill(material, std::move(body));

  body = Body();
  ByteWriter tm(body);
  tm.I32(1).F32(1).F32(1).F32(1).F32(1).VarInt(image).F32(1).U8(1).U8(0);
  tm.I32(1).I32(1).I32(2).I32(2).I32(2).VarInt(0);
  w.Fill(textureMap, std::move(body));

  // A 64 x 64 checker of two woods, uncompressed, one level.
  TNewXImage picture;
  picture.NameIndex = 4;
  picture.Width = picture.Height = 64;
  picture.Levels.resize(1);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      for (std::uint8_t c : {std::uint8_t(dark ? 150 : 196), std::uint8_t(dark ? 102 : 146),
                             std::uint8_t(dark ? 52 : 84)})
        picture.Levels[0].push_back(c);
    }
  picture.Pitches = {64 * 3};
  w.Fill(image, WriteXImageBody(picture));
  return w.Finish(group);
}

// The same triangles in the same state, drawn straight from the nodes' arrays with index lists
// made once: what drawing the model costs without the per-frame work of the node drawing.
class ReferenceScene : public IScenePasses {
 public:
  ReferenceScene(TOpenGLBox& box, T3DView& view, TMesh& root) : box_(box), view_(view) {
    for (const auto& child : root.Children)
      shapes_.push_back({child.get(), FaceDrawData(child->Faces).Indices});
  }
  bool HasRoot() const override { return true; }
  void DrawPass(int pass) override {
    if (pass != 0) return;
    TGL& gl = *box_.GL();
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const Shape& s : shapes_) {
      const TMesh& n = *s.Node;
      view_.Textures().Bind(gl, n.Attr.Texture);
      gl.glVertexPointer(3, GL_FLOAT, 0, n.Vertices.data());
      gl.glNormalPointer(GL_FLOAT, 0, n.Normals.data());
      gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, n.Colors.data());
      gl.glTexCoordPointer(2, GL_FLOAT, 0, n.TexCoords1.data());
      gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.Indices.size()), GL_UNSIGNED_SHORT,
                        s.Indices.data());
    }
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glDisableClientState(GL_COLOR_ARRAY);
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glDisable(GL_TEXTURE_2D);
    gl.glDisable(GL_BLEND);
  }

 private:
  struct Shape {
    const TMesh* Node;
    std::vector<std::uint16_t> Indices;
  };
  TOpenGLBox& box_;
  T3DView& view_;
  std::vector<Shape> shapes_;
};

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The parts of a selection, in milliseconds, and the pages of memory first touched on the way
// (each a page fault, which on some virtual machines costs as much as the work itself).
struct TSelectTimes {
  double Build = 0, Upload = 0, FirstFrame = 0;
  long BuildPages = 0, FramePages = 0;
  double Total() const { return Build + Upload + FirstFrame; }
};

long PagesTouched() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Milliseconds a frame, over kFrames frames after two untimed ones. The view's own frames work
// out the nodes' pose first, as its paint does.
double TimeFrames(TOpenGLBox& box, T3DView& view, IScenePasses& scene) {
  box.makeCurrent();
  TGL& gl = *box.GL();
  const auto frame = [&] {
    if (&scene == &view.Meshes()) view.Meshes().EvaluatePose();
    RenderScene(gl, box.Font(), view.State(), TFrameInputs{}, scene);
    gl.glFinish();
  };
  frame();
  frame();
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kFrames; ++i) frame();
  return Ms(t) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  if (!OpenGLAvailable()) {
    std::printf("mesh_draw_bench: no OpenGL on this display (run it under xvfb-run -a)\n");
    return 1;
  }
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* box = new TOpenGLBox;
  box->FontListBase = 2000;
  layout->addWidget(box);
  window.resize(800, 600);
  TAnimationState animation;
  T3DView view(*box, animation);
  view.InitGL();
  view.InitGLState();
  view.BuildDisplayLists();
  window.show();
  QElapsedTimer wait;
  wait.start();
  while (!view.Ready() && wait.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (!view.Ready()) {
    std::printf("mesh_draw_bench: the view got no GL context\n");
    return 1;
  }

  ModelWriter writer({"", "model", "shape", "shader", "wood.tga"});
  TZyp& doc = BuildDocument(writer);
  QElapsedTimer t;
  t.start();
  TClassTree tree;
  BuildClassTree(doc, doc.Root, tree);
  const double walk = Ms(t);
  TSceneRoot root(&doc.Containers);
  TWindowlessMeshHost host(nullptr, false);
  TViewCamera& camera = view.State().ViewCamera;
  camera.Pitch = -35;
  camera.Distance = 90;
  box->makeCurrent();
  TGL& gl = *box->GL();

  // Select to drawn: what a click on the model costs before the view shows it: the scene built,
  // its texture uploaded and the first frame drawn. Each selection starts from an empty scene
  // whose memory the allocator has given back, as on a first look at a model. The first of the
  // run also meets the GL driver making its pipeline for this state.
  std::vector<TSelectTimes> selections;
  for (int round = 0; round < kSelectRounds; ++round) {
    view.Meshes().SetRoot(nullptr);
    root.Clear();
    malloc_trim(0);
    TSelectTimes times;
    const long pagesBefore = PagesTouched();
    t.start();
    const TMeshBuild built = BuildMesh(doc, root, host, view.TextureQueue(), *doc.Root);
    times.Build = Ms(t);
    times.BuildPages = PagesTouched() - pagesBefore;
    if (!built.Error.empty() || !root.Mesh() || root.Mesh()->Children.size() != kShapes) {
      std::printf("mesh_draw_bench: the model did not build (%s)\n", built.Error.c_str());
      return 1;
    }
    t.start();
    view.UploadQueuedTextures();
    times.Upload = Ms(t);
    const long framePagesBefore = PagesTouched();
    t.start();
    view.Meshes().SetRoot(&root);
    view.Meshes().EvaluatePose();
    RenderScene(gl, box->Font(), view.State(), TFrameInputs{}, view.Meshes());
    gl.glFinish();
    times.FirstFrame = Ms(t);
    times.FramePages = PagesTouched() - framePagesBefore;
    selections.push_back(times);
  }
  const TSelectTimes first = selections.front();
  const TSelectTimes again = *std::min_element(
      selections.begin() + 1, selections.end(),
      [](const TSelectTimes& a, const TSelectTimes& b) { return a.Total() < b.Total(); });

  std::size_t triangles = 0;
  for (const auto& child : root.Mesh()->Children) triangles += child->Faces.size();
  // The two in turns, the best of each kept: other work on the machine only slows a round down.
  ReferenceScene reference(*box, view, *root.Mesh());
  double nodes = 1e300, plain = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    nodes = std::min(nodes, TimeFrames(*box, view, view.Meshes()));
    plain = std::min(plain, TimeFrames(*box, view, reference));
  }
  const double ratio = plain / nodes;
  std::printf("mesh_draw_bench: %d textured shapes, %zu triangles, %dx%d view, %s\n", kShapes,
              triangles, view.State().ViewWidth, view.State().ViewHeight,
              reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)));
  std::printf("  walk %.1f ms\n", walk);
  std::printf("  scene nodes:           %7.2f frames/s (%.1f ms a frame)\n", 1000 / nodes, nodes);
  std::printf("  reference (arrays):    %7.2f frames/s (%.1f ms a frame)\n", 1000 / plain, plain);
  std::printf("  ratio %.2f, target at least %.2f: %s\n", ratio, kTarget,
              ratio >= kTarget ? "met" : "MISSED");
  const auto printSelection = [nodes](const std::string& what, const TSelectTimes& times) {
    const double selectRatio = times.Total() / nodes;
    std::printf(
        "  %-21s %7.1f ms: build %.1f (%ld fresh pages), texture %.1f, first frame %.1f "
        "(%ld fresh pages)\n",
        (what + ":").c_str(), times.Total(), times.Build, times.BuildPages, times.Upload,
        times.FirstFrame, times.FramePages);
    std::printf("    ratio to drawing it once (%.1f ms) %.2f, target at most %.2f: %s\n", nodes,
                selectRatio, kSelectTarget, selectRatio <= kSelectTarget ? "met" : "MISSED");
  };
  std::printf("  select to drawn:\n");
  printSelection("first of the run", first);
  printSelection("again (best of " + std::to_string(kSelectRounds - 1) + ")", again);
  view.Meshes().SetRoot(nullptr);
  return 0;
}
