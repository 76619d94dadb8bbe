// A click on a large model in the 3D view, and its drawing. A generated document of textured,
// lit, vertex-coloured shapes (516,128 triangles) is walked, and the model is selected as a click
// on it selects it: the scene built, its texture uploaded and its first frame drawn.
//
// The first click of a run meets the GL driver setting itself up; it is measured in fresh
// processes of this program, each then selecting the model again a few more times. Each click is
// measured in turns with one drawing of the built model, its reference, once the frames after the
// click have settled: the ratio of the two is what the click costs over drawing the model once,
// however busy the machine is. Each selection starts from an empty scene whose memory the
// allocator has given back, as on a first look at a model (the scene keeps the memory of its
// arrays for a model built again, which the allocator cannot take back).
//
// Clicks are to be no slower than at commit 733fbbe: this program built on that commit, run in
// turns with this one, gave the ratios to one drawing kept below. Given another build of this
// program (--reference PATH), its processes run in turns with this one's and the two are compared
// directly.
//
// Then the model is drawn frame after frame by the view's node drawing, beside a reference that
// draws the same triangles in the same state from plain vertex arrays with index lists made once:
// the ratio of the two frame rates is what the node drawing's own work every frame costs.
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
#include <optional>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchReport.h"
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
constexpr int kRounds = 5;
constexpr double kTarget = 0.75;  // the nodes' frame rate at least this share of the reference's
constexpr int kProcesses = 5;     // fresh processes, each with its first click
constexpr int kClicksAgain = 5;   // later clicks in each process
constexpr int kSettleFrames = 8;  // drawn after a click before one drawing is timed
constexpr int kDrawings = 3;      // timed, the median kept
// A first click drawn within five drawings of the model, a later one within two.
constexpr double kFirstTarget = 5.0;
constexpr double kAgainTarget = 2.0;
// The clicks at commit 733fbbe, as ratios to one drawing: this program built on that commit, run
// with --reference three times, five processes of each in turns (first clicks 5.52, 5.73 and 5.74
// drawings, later ones 2.36, 2.27 and 2.17; llvmpipe on 8 cores, load average about 4). A busier
// machine raises both ratios, of this build and of that one.
constexpr double kFirst733 = 5.6;
constexpr double kAgain733 = 2.3;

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

long PagesTouched() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The parts of a click, in milliseconds, and the pages of memory first touched on the way (each a
// page fault, which on some virtual machines costs as much as the work itself).
struct TClick {
  double Build = 0, Upload = 0, FirstFrame = 0;
  double BuildPages = 0, FramePages = 0;
  double Total() const { return Build + Upload + FirstFrame; }
};

// The median of each part over several clicks.
TClick MedianClick(const std::vector<TClick>& clicks) {
  const auto median = [&clicks](double TClick::*part) {
    std::vector<double> v;
    for (const TClick& c : clicks) v.push_back(c.*part);
    return Median(v);
  };
  return {median(&TClick::Build), median(&TClick::Upload), median(&TClick::FirstFrame),
          median(&TClick::BuildPages), median(&TClick::FramePages)};
}

// The window with the 3D view and the model's document.
class TModelView {
 public:
  ~TModelView() {
    if (view_) view_->Meshes().SetRoot(nullptr);
  }

  bool Open() {
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new TOpenGLBox;
    box_->FontListBase = 2000;
    layout->addWidget(box_);
    window_.resize(800, 600);
    view_ = std::make_unique<T3DView>(*box_, animation_);
    view_->InitGL();
    view_->InitGLState();
    view_->BuildDisplayLists();
    window_.show();
    QElapsedTimer wait;
    wait.start();
    while (!view_->Ready() && wait.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!view_->Ready()) return false;
    doc_ = &BuildDocument(writer_);
    root_ = std::make_unique<TSceneRoot>(&doc_->Containers);
    QElapsedTimer t;
    t.start();
    TClassTree tree;
    BuildClassTree(*doc_, doc_->Root, tree);
    Walk = Ms(t);
    TViewCamera& camera = view_->State().ViewCamera;
    camera.Pitch = -35;
    camera.Distance = 90;
    box_->makeCurrent();
    return true;
  }

  // Select to drawn: the scene built, its texture uploaded and the first frame drawn.
  std::optional<TClick> Click() {
    view_->Meshes().SetRoot(nullptr);
    root_->Clear();
    malloc_trim(0);
    TClick click;
    long pages = PagesTouched();
    QElapsedTimer t;
    t.start();
    const TMeshBuild built = BuildMesh(*doc_, *root_, host_, view_->TextureQueue(), *doc_->Root);
    click.Build = Ms(t);
    click.BuildPages = static_cast<double>(PagesTouched() - pages);
    if (!built.Error.empty() || !root_->Mesh() || root_->Mesh()->Children.size() != kShapes) {
      std::fprintf(stderr, "mesh_draw_bench: the model did not build (%s)\n", built.Error.c_str());
      return std::nullopt;
    }
    t.start();
    view_->UploadQueuedTextures();
    click.Upload = Ms(t);
    pages = PagesTouched();
    t.start();
    view_->Meshes().SetRoot(root_.get());
    Frame(view_->Meshes());
    click.FirstFrame = Ms(t);
    click.FramePages = static_cast<double>(PagesTouched() - pages);
    return click;
  }

  // One drawing of the built model, in milliseconds: the median of a few frames, once the frames
  // after the click have settled. The driver gives its memory back after each of those, while the
  // allocator still returns freed memory to the system as a fresh process does, and the first of
  // them cost up to twice a later one.
  double Drawing() {
    for (int i = 0; i < kSettleFrames; ++i) Frame(view_->Meshes());
    std::vector<double> frames;
    for (int i = 0; i < kDrawings; ++i) {
      QElapsedTimer t;
      t.start();
      Frame(view_->Meshes());
      frames.push_back(Ms(t));
    }
    return Median(frames);
  }

  // Milliseconds a frame, over kFrames frames after two untimed ones. The view's own frames work
  // out the nodes' pose first, as its paint does.
  double TimeFrames(IScenePasses& scene) {
    Frame(scene);
    Frame(scene);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kFrames; ++i) Frame(scene);
    return Ms(t) / kFrames;
  }

  TOpenGLBox& Box() { return *box_; }
  T3DView& View() { return *view_; }
  TSceneRoot& Root() { return *root_; }
  double Walk = 0;

 private:
  void Frame(IScenePasses& scene) {
    TGL& gl = *box_->GL();
    if (&scene == &view_->Meshes()) view_->Meshes().EvaluatePose();
    RenderScene(gl, box_->Font(), view_->State(), TFrameInputs{}, scene);
    gl.glFinish();
  }

  QWidget window_;
  TOpenGLBox* box_ = nullptr;
  TAnimationState animation_;
  std::unique_ptr<T3DView> view_;
  ModelWriter writer_{{"", "model", "shape", "shader", "wood.tga"}};
  TZyp* doc_ = nullptr;
  std::unique_ptr<TSceneRoot> root_;
  TWindowlessMeshHost host_{nullptr, false};
};

// What one process measured: its first click, its later clicks (medians) and one drawing of the
// model (the median of the drawings measured in turns with the clicks).
struct TProcessClicks {
  TClick First, Again;
  double Drawing = 0;
  double FirstRatio() const { return First.Total() / Drawing; }
  double AgainRatio() const { return Again.Total() / Drawing; }
};

constexpr const char* kClicksWord = "clicks";

// A fresh process: its first click, then later ones, each followed by one drawing.
int MeasureClicks() {
  TModelView m;
  if (!m.Open()) return 1;
  const std::optional<TClick> first = m.Click();
  if (!first) return 1;
  std::vector<double> drawings{m.Drawing()};
  std::vector<TClick> again;
  for (int i = 0; i < kClicksAgain; ++i) {
    const std::optional<TClick> click = m.Click();
    if (!click) return 1;
    again.push_back(*click);
    drawings.push_back(m.Drawing());
  }
  const TClick a = MedianClick(again);
  std::printf("%s %.3f %.3f %.3f %.0f %.0f %.3f %.3f %.3f %.0f %.0f %.3f\n", kClicksWord,
              first->Build, first->Upload, first->FirstFrame, first->BuildPages, first->FramePages,
              a.Build, a.Upload, a.FirstFrame, a.BuildPages, a.FramePages, Median(drawings));
  return 0;
}

std::vector<TClick> FirstClicks(const std::vector<TProcessClicks>& ps) {
  std::vector<TClick> v;
  for (const TProcessClicks& p : ps) v.push_back(p.First);
  return v;
}
std::vector<TClick> LaterClicks(const std::vector<TProcessClicks>& ps) {
  std::vector<TClick> v;
  for (const TProcessClicks& p : ps) v.push_back(p.Again);
  return v;
}
template <typename Part>
double MedianOf(const std::vector<TProcessClicks>& ps, Part part) {
  std::vector<double> v;
  for (const TProcessClicks& p : ps) v.push_back(part(p));
  return Median(v);
}

// A fresh process of a build of this program measuring its clicks; its output goes to `file`.
std::optional<TProcessClicks> RunClicks(const std::string& program, const std::string& file) {
  const std::optional<TChild> child = RunChild({program, "--clicks"}, file);
  if (!child) return std::nullopt;
  TProcessClicks p;
  TClick& f = p.First;
  TClick& a = p.Again;
  char word[16] = {};
  if (std::sscanf(child->Output.c_str(), "%15s %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", word,
                  &f.Build, &f.Upload, &f.FirstFrame, &f.BuildPages, &f.FramePages, &a.Build,
                  &a.Upload, &a.FirstFrame, &a.BuildPages, &a.FramePages, &p.Drawing) != 12 ||
      std::string(word) != kClicksWord || !(p.Drawing > 0))
    return std::nullopt;
  return p;
}

void PrintClick(const char* what, const TClick& c) {
  std::printf(
      "  %-13s %7.1f ms: build %.1f (%.0f fresh pages), texture %.1f, first frame %.1f (%.0f "
      "fresh pages)\n",
      what, c.Total(), c.Build, c.BuildPages, c.Upload, c.FirstFrame, c.FramePages);
}

// "4.71 drawings (processes 4.20-5.10)".
std::string DrawingsText(const std::vector<TProcessClicks>& ps,
                         double (TProcessClicks::*ratio)() const) {
  std::vector<double> v;
  for (const TProcessClicks& p : ps) v.push_back((p.*ratio)());
  return Text("%.2f drawings (processes %.2f-%.2f)", Median(v), Lowest(v), Highest(v));
}

std::vector<double> Totals(const std::vector<TClick>& clicks) {
  std::vector<double> v;
  for (const TClick& c : clicks) v.push_back(c.Total());
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  if (!OpenGLAvailable()) {
    std::fprintf(stderr, "mesh_draw_bench: no OpenGL on this display (run it under xvfb-run -a)\n");
    return 1;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--clicks") return MeasureClicks();
  std::string reference;
  if (args.size() == 2 && args[0] == "--reference") {
    reference = args[1];
  } else if (!args.empty()) {
    std::fprintf(stderr, "usage: mesh_draw_bench [--reference PATH]\n");
    return 2;
  }
  BeginReport();

  // The clicks, in fresh processes; with a reference build, one of each in turns.
  const TTempFolder folder("mesh_draw_bench");
  const std::string file = (folder.Path() / "clicks.txt").string();
  std::vector<TProcessClicks> here, there;
  bool measured = true;
  for (int i = 0; i < kProcesses && measured; ++i) {
    const std::optional<TProcessClicks> p = RunClicks(SelfPath(), file);
    if (p) here.push_back(*p);
    if (!p || reference.empty()) {
      measured = p.has_value();
      continue;
    }
    const std::optional<TProcessClicks> r = RunClicks(reference, file);
    if (r) there.push_back(*r);
    measured = r.has_value();
  }

  // The frame rates of the node drawing and of plain arrays, in turns, the best of each kept:
  // other work on the machine only slows a round down.
  TModelView m;
  if (!m.Open() || !m.Click()) {
    std::fprintf(stderr, "mesh_draw_bench: the view got no GL context, or the model no scene\n");
    return 1;
  }
  TMesh& model = *m.Root().Mesh();
  std::size_t triangles = 0;
  for (const auto& child : model.Children) triangles += child->Faces.size();
  ReferenceScene plainArrays(m.Box(), m.View(), model);
  std::vector<double> nodes, plain;
  for (int round = 0; round < kRounds; ++round) {
    nodes.push_back(m.TimeFrames(m.View().Meshes()));
    plain.push_back(m.TimeFrames(plainArrays));
  }
  std::printf("mesh_draw_bench: %d textured shapes, %zu triangles, %dx%d view, %s\n", kShapes,
              triangles, m.View().State().ViewWidth, m.View().State().ViewHeight,
              reinterpret_cast<const char*>(m.Box().GL()->glGetString(GL_RENDERER)));
  std::printf("  walk %.1f ms\n", m.Walk);
  std::printf("  scene nodes:        %7.2f frames/s (%.1f ms a frame)\n", 1000 / Lowest(nodes),
              Lowest(nodes));
  std::printf("  reference (arrays): %7.2f frames/s (%.1f ms a frame)\n", 1000 / Lowest(plain),
              Lowest(plain));
  ReportTarget(Text("the scene nodes' frame rate >= %.2fx that of plain arrays", kTarget),
               Lowest(plain) / Lowest(nodes) >= kTarget, BestRatioText(plain, nodes));

  const std::string first = Text("a first click (select to drawn) <= %.0f drawings", kFirstTarget);
  const std::string later = Text("a later click <= %.0f drawings", kAgainTarget);
  const std::string first733 = "a first click no slower than at commit 733fbbe";
  const std::string later733 = "a later click no slower than at commit 733fbbe";
  if (!measured) {
    for (const std::string& target : {first, later, first733, later733})
      ReportUnmeasured(target, "a measuring process failed");
    PrintTally();
    return 1;
  }
  std::printf(
      "  a click on the model, select to drawn: %d fresh processes, each with its first click and "
      "%d more, each click in turn with one drawing (%.1f ms); medians:\n",
      kProcesses, kClicksAgain, MedianOf(here, [](const TProcessClicks& p) { return p.Drawing; }));
  PrintClick("first click:", MedianClick(FirstClicks(here)));
  PrintClick("later clicks:", MedianClick(LaterClicks(here)));
  const double firstRatio = MedianOf(here, [](const TProcessClicks& p) { return p.FirstRatio(); });
  const double againRatio = MedianOf(here, [](const TProcessClicks& p) { return p.AgainRatio(); });
  ReportTarget(first, firstRatio <= kFirstTarget, DrawingsText(here, &TProcessClicks::FirstRatio));
  ReportTarget(later, againRatio <= kAgainTarget, DrawingsText(here, &TProcessClicks::AgainRatio));

  if (reference.empty()) {
    // 733fbbe's ratios to one drawing, measured with this program built on that commit.
    ReportTarget(
        first733, firstRatio <= kFirst733,
        Text("%.2f drawings, 733fbbe %.2f: %.2fx", firstRatio, kFirst733, firstRatio / kFirst733));
    ReportTarget(
        later733, againRatio <= kAgain733,
        Text("%.2f drawings, 733fbbe %.2f: %.2fx", againRatio, kAgain733, againRatio / kAgain733));
  } else {
    // Each process of this build against the reference's that ran beside it.
    std::printf("  reference %s, its processes in turns with these:\n", reference.c_str());
    PrintClick("first click:", MedianClick(FirstClicks(there)));
    PrintClick("later clicks:", MedianClick(LaterClicks(there)));
    const std::vector<double> firstHere = Totals(FirstClicks(here)),
                              firstThere = Totals(FirstClicks(there)),
                              laterHere = Totals(LaterClicks(here)),
                              laterThere = Totals(LaterClicks(there));
    ReportTarget(Text("a first click no slower than with %s", reference.c_str()),
                 MedianRatio(firstHere, firstThere) <= 1.0, RatioText(firstHere, firstThere));
    ReportTarget(Text("a later click no slower than with %s", reference.c_str()),
                 MedianRatio(laterHere, laterThere) <= 1.0, RatioText(laterHere, laterThere));
  }
  PrintTally();
  return 0;
}
