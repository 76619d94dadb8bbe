// The 3D view on a real GL context (Mesa's software renderer on a virtual X display): start-up,
// the frame's picture at points the view maths place, picking through its own framebuffer,
// textures, the drawing of scene nodes, the glyphs of its labels, and a context made again when
// the view moves to another window. One case runs on the
// offscreen platform, which has no GL widgets: the view must say it is off.
#include <QtTest>

#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimKeys.h"
#include "animation/AnimationState.h"
#include "app/gl/GLFont.h"
#include "app/gl/GLPrimitives.h"
#include "app/gl/View3D.h"
#include "app/widgets/OpenGLBox.h"
#include "scene/SceneRoot.h"
#include "scene/ViewNavigation.h"

using namespace dravik;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr char kNoS3TC[] = "GL_ARB_multitexture GL_ARB_texture_compression";

// A scene with building sites (a small cube each) that records the passes it was asked for.
class FakeScene : public IScenePasses {
 public:
  explicit FakeScene(TOpenGLBox& box) : box_(box) {}
  bool root = false;
  std::vector<TVec3D> sites;
  std::vector<int> passes;

  bool HasRoot() const override { return root; }
  void DrawPass(int pass) override { passes.push_back(pass); }
  int SiteCount() const override { return static_cast<int>(sites.size()); }
  TVec3D SitePosition(int index) const override { return sites[static_cast<std::size_t>(index)]; }
  void DrawSite(int, bool) override {
    SubmitPrimitives(*box_.GL(), DrawCube(TPrimitiveMode::Quads, 2), box_.Font());
  }

 private:
  TOpenGLBox& box_;
};

// The view in a window of its own, brought up as the main window does it.
struct ViewWindow {
  QWidget window;
  TOpenGLBox* box = nullptr;
  TAnimationState animation;
  std::unique_ptr<T3DView> view;
  TFrameInputs inputs;
  QStringList messages;

  // `beforeShow` runs once the view has asked for its start-up, before the window shows.
  explicit ViewWindow(std::optional<std::string> extensions = {},
                      const std::function<void(TOpenGLBox&)>& beforeShow = {}) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    box = new TOpenGLBox;
    box->FontListBase = 2000;
    box->SetExtensionString(std::move(extensions));
    layout->addWidget(box);
    window.resize(kWidth, kHeight);
    view = std::make_unique<T3DView>(*box, animation);
    view->FrameInputs = [this] { return inputs; };
    view->ShowError = [this](const std::string& m) { messages << QString::fromStdString(m); };
    view->InitGL();
    view->InitGLState();
    view->BuildDisplayLists();
    if (beforeShow) beforeShow(*box);
    window.show();
  }
  ~ViewWindow() { view.reset(); }

  bool WaitReady() {
    return QTest::qWaitForWindowExposed(&window) &&
           QTest::qWaitFor([this] { return view->Ready(); }, 5000);
  }
  TGL& GL() {
    box->makeCurrent();
    return *box->GL();
  }
  TViewState& State() { return view->State(); }

  // Where a world point lands in the view (window pixels, y from the bottom).
  TVec3D Project(const TVec3D& p) {
    TViewCamera camera = State().ViewCamera;
    const auto frame = FrameProjection(camera, State().ViewWidth, State().ViewHeight);
    TViewTransform t;
    t.Projection = frame->Projection;
    t.Viewport = frame->Viewport;
    return *dravik::Project(p, t);
  }
  // The pixel of a picture of the view where a world point lands.
  QRgb PixelAt(const QImage& picture, const TVec3D& world) {
    const TVec3D at = Project(world);
    return picture.pixel(static_cast<int>(at.x), picture.height() - 1 - static_cast<int>(at.y));
  }
  // A point in the manipulator's units, with the gizmo at the origin.
  TVec3D ProjectManip(const TVec3D& p) { return Project(ManipulatorScale(State().ViewCamera) * p); }
  // The id under a window point (y from the bottom): PickAt takes the pixel's row from the top.
  std::uint32_t PickAtWindow(const TVec3D& w) {
    const int x = static_cast<int>(std::floor(w.x));
    return view->PickAt(x, State().ViewHeight - 1 - static_cast<int>(std::floor(w.y)));
  }
  // A pixel of the view's own framebuffer as it is now (y from the bottom).
  std::array<GLubyte, 4> ReadPixel(int x, int y) {
    TGL& gl = GL();
    std::array<GLubyte, 4> p{};
    gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
};

// What a failed pixel check says: the pixel's colour (valid until the next call).
const char* PixelText(QRgb pixel) {
  static QByteArray text;
  text = QString("pixel %1 %2 %3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).toUtf8();
  return text.constData();
}

bool Near(QRgb pixel, QColor expected, int tolerance) {
  return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
         std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
         std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Whether the picture shows a colour at a window point (y from the bottom) or a pixel next to it:
// a one-pixel line through a point may light a neighbour of the point's pixel.
bool ShowsNear(const QImage& image, const TVec3D& w, QColor expected) {
  const int cx = static_cast<int>(std::floor(w.x));
  const int cy = image.height() - 1 - static_cast<int>(std::floor(w.y));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = cx + dx, y = cy + dy;
      if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
          Near(image.pixel(x, y), expected, 4))
        return true;
    }
  return false;
}

void DrainErrors(TGL& gl) {
  while (gl.glGetError() != GL_NO_ERROR) {
  }
}

TTextureUpload RedDxt1Block(std::int32_t name) {
  // One 4 x 4 block: colour 0 pure red (565), colour 1 black, every index 0.
  TTextureUpload upload;
  upload.Name = name;
  upload.Format = TTexelFormat::Dxt1;
  upload.Levels = {{4, 4, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}}};
  return upload;
}

// A DXT1 image of one colour (565), every block colour 0 with all indices 0.
TTextureUpload SolidDxt1(std::int32_t name, int size, std::uint16_t rgb565) {
  TTextureUpload upload;
  upload.Name = name;
  upload.Format = TTexelFormat::Dxt1;
  const auto lo = static_cast<std::uint8_t>(rgb565 & 0xFF);
  const auto hi = static_cast<std::uint8_t>(rgb565 >> 8);
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < (size / 4) * (size / 4); ++i)
    bytes.insert(bytes.end(), {lo, hi, 0, 0, 0, 0, 0, 0});
  upload.Levels = {{size, size, std::move(bytes)}};
  return upload;
}

// A square of half-size h in the plane z = 0 facing a camera on the -z side, two triangles, with
// texture coordinates over the whole texture. Unlit: it has no normals.
std::unique_ptr<TMesh> Square(float h) {
  auto node = std::make_unique<TMesh>(nullptr);
  node->Kind = "SH";
  node->Index = 2;
  node->Vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  node->TexCoords1 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  node->Faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  node->Attr.CullFace = false;
  return node;
}

// The camera straight down the z axis onto the origin from `distance`.
void LookAlongZ(TViewState& state, float distance) {
  state.ViewCamera = TViewCamera{};
  state.ViewCamera.Pitch = 0;
  state.ViewCamera.Yaw = 0;
  state.ViewCamera.Distance = distance;
}

bool OnOffscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace

class GLViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (OnOffscreen() && QString::fromLatin1(QTest::currentTestFunction()) !=
                             QLatin1String("disablesItselfWithoutAContext"))
      QSKIP("needs a display with OpenGL");
  }

  // The view's own context is the only one made for it: none is made only to find out whether
  // one can be.
  void makesNoContextToFindOut() {
    const auto loose = [] {
      return QCoreApplication::instance()
          ->findChildren<QOpenGLContext*>(Qt::FindDirectChildrenOnly)
          .size();
    };
    const auto before = loose();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* place = CreateOpenGLBox();
    layout->addWidget(place);
    auto* box = qobject_cast<TOpenGLBox*>(place);
    QVERIFY(box);
    window.resize(kWidth, kHeight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(box->isValid());
    QVERIFY(!box->ViewDisabled());
    QCOMPARE(loose(), before);
  }

  void startsOnACompatibilityContext() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    QOpenGLContext* context = w.box->context();
    QVERIFY(context && context->isValid());
    const QSurfaceFormat format = context->format();
    QVERIFY(format.profile() == QSurfaceFormat::CompatibilityProfile ||
            format.version() < qMakePair(3, 2));
    TGL& gl = w.GL();
    QVERIFY(gl.glIsList(2000 + 'A'));
    QVERIFY(gl.glIsList(kAxesList));
    QVERIFY(gl.glIsList(kGridList));
    QVERIFY(!w.box->ViewDisabled());
    // The default camera and the view's size in device pixels.
    QCOMPARE(w.State().ViewCamera.Yaw, 136.0f);
    QCOMPARE(w.State().ViewCamera.Distance, 50.0f);
    QCOMPARE(w.State().ViewWidth, kWidth);
    QCOMPARE(w.State().ViewHeight, kHeight);
    QVERIFY(w.messages.isEmpty());
    // The glyphs move the raster position on: a label has a width.
    QVERIFY(w.box->Font().TextWidth("Ab") > w.box->Font().TextWidth("A"));
  }

  // The label glyphs are drawn while the window is built, before the context: the lists are
  // those of the view's font, also when it changed in between.
  void labelGlyphsAreThoseOfTheViewsFont_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("font kept") << 0;
    QTest::newRow("font changed before the context") << 40;
  }
  void labelGlyphsAreThoseOfTheViewsFont() {
    QFETCH(int, pixelSize);
    ViewWindow w({}, [&](TOpenGLBox& box) {
      if (pixelSize == 0) return;
      QFont font = box.font();
      font.setPixelSize(pixelSize);
      box.setFont(font);
    });
    QVERIFY(w.WaitReady());
    const TGlyphBitmaps expected = RenderGlyphBitmaps(w.box->font(), w.box->devicePixelRatioF());
    QVERIFY(w.box->Font().Advance == expected.Advance);
    QVERIFY(expected.Advance['W'] > (pixelSize ? 20 : 0));
    DrainErrors(w.GL());
    QCOMPARE(w.GL().glIsList(2000 + 'W'), GLboolean(GL_TRUE));
  }

  // Every part of a frame at once: the scene passes, the sites, the three manipulators (with
  // their letters, clip plane and transparent parts), the corner axes, and a pick frame.
  void drawsFramesWithoutGLErrors() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    FakeScene scene(*w.box);
    scene.root = true;
    scene.sites = {{300, 0, 300}, {320, 0, 300}};
    w.view->SetScenePasses(&scene);
    w.inputs = {.AnimEditDown = true,
                .ShowBuildDown = true,
                .DrawBonesDown = true,
                .MoveToolDown = true,
                .RotateToolDown = true,
                .ScaleToolDown = true,
                .OrbitToolDown = false,
                .PreviousTool = std::nullopt};
    w.State().SelectedId = 1;
    w.State().Moving = w.State().MoveStarted = w.State().CtrlHeld = true;
    DrainErrors(w.GL());
    QVERIFY(!w.box->grabFramebuffer().isNull());
    QCOMPARE(w.GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    w.State().MoveHover = true;
    w.PickAtWindow(w.Project({}));
    QCOMPARE(w.GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The first frame of the drag took its start point.
    QVERIFY(!w.State().MoveStarted);
    w.view->SetScenePasses(nullptr);
  }

  void callsTheScenePasses_data() {
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("animEdit");
    QTest::addColumn<bool>("bones");
    QTest::addColumn<QList<int>>("passes");
    QTest::newRow("frame") << false << false << false << QList<int>{0, 1};
    QTest::newRow("frame with bones") << false << false << true << QList<int>{0, 1, 2};
    QTest::newRow("frame while editing") << false << true << false << QList<int>{0, 1, 5};
    QTest::newRow("pick frame") << true << false << false << QList<int>{};
    QTest::newRow("pick frame while editing") << true << true << true << QList<int>{4};
  }
  void callsTheScenePasses() {
    QFETCH(bool, pick);
    QFETCH(bool, animEdit);
    QFETCH(bool, bones);
    QFETCH(QList<int>, passes);
    ViewWindow w;
    QVERIFY(w.WaitReady());
    FakeScene scene(*w.box);
    scene.root = true;
    w.view->SetScenePasses(&scene);
    w.inputs.AnimEditDown = animEdit;
    w.inputs.DrawBonesDown = bones;
    scene.passes.clear();
    if (pick) w.view->PickAt(10, 10);
    else w.box->grabFramebuffer();
    QCOMPARE(QList<int>(scene.passes.begin(), scene.passes.end()), passes);
    w.view->SetScenePasses(nullptr);
  }

  // The picture at points the view maths place: the grid's grey, the corner axes, the move
  // manipulator's axes.
  void showsGridCornerAxesAndManipulator() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    w.inputs.MoveToolDown = true;
    const QImage picture = w.box->grabFramebuffer();
    QCOMPARE(picture.size(), QSize(kWidth, kHeight));

    // Two grid lines cross at (10, 0, 10), away from the manipulator and the corner.
    const TVec3D grid = w.Project({10, 0, 10});
    QVERIFY(grid.x > kWidth / 7.0 && grid.x < kWidth && grid.y > kHeight / 7.0 && grid.y < kHeight);
    QVERIFY(ShowsNear(picture, grid, QColor(128, 128, 128)));
    // Between the grid lines: the black clear colour, opaque.
    const TVec3D between = w.Project({12.5, 0, 12.5});
    QVERIFY(
        Near(picture.pixel(static_cast<int>(between.x), kHeight - 1 - static_cast<int>(between.y)),
             Qt::black, 0));
    QCOMPARE(qAlpha(picture.pixel(static_cast<int>(between.x),
                                  kHeight - 1 - static_cast<int>(between.y))),
             255);

    // The corner axes: the x axis in red in the bottom-left seventh.
    TViewCamera camera = w.State().ViewCamera;
    const auto corner = CornerAxesProjection(camera, kWidth, kHeight);
    TViewTransform t;
    t.Projection = corner->Projection;
    t.Viewport = corner->Viewport;
    const TVec3D axisX = *Project({0.6, 0, 0}, t);
    QVERIFY(axisX.x < kWidth / 7.0 && axisX.y < kHeight / 7.0);
    QVERIFY(ShowsNear(picture, axisX, Qt::red));

    // The move manipulator at the origin: X highlighted (the active axis), Y and Z in theirs.
    QVERIFY(ShowsNear(picture, w.ProjectManip({0.55, 0, 0}), Qt::yellow));
    QVERIFY(ShowsNear(picture, w.ProjectManip({0, 0.55, 0}), Qt::green));
    QVERIFY(ShowsNear(picture, w.ProjectManip({0, 0, 0.55}), Qt::blue));
  }

  void picksWhatLiesUnderAPoint_data() {
    QTest::addColumn<int>("tool");  // 0 move, 2 scale, -1 none
    QTest::addColumn<bool>("sites");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<uint>("expected");
    // A grid crossing: the grid is not picked.
    QTest::newRow("nothing") << 0 << false << 3.0 << 0.0 << -3.0 << uint(kPickNothing);
    QTest::newRow("move X handle") << 0 << false << 0.6 << 0.0 << 0.0 << uint(HandlePickId(AxisX));
    QTest::newRow("move Y handle") << 0 << false << 0.0 << 0.6 << 0.0 << uint(HandlePickId(AxisY));
    QTest::newRow("move Z handle") << 0 << false << 0.0 << 0.0 << 0.6 << uint(HandlePickId(AxisZ));
    QTest::newRow("move XY handle")
        << 0 << false << 0.2 << 0.4 << 0.0 << uint(HandlePickId(AxisXY));
    QTest::newRow("scale all-axes fan")
        << 2 << false << 0.1 << 0.1 << 0.0 << uint(HandlePickId(AxisAll));
    // The first site stands at the origin (the sites' origin is -300, 0, -300).
    QTest::newRow("building site") << -1 << true << 0.0 << 0.0 << 0.0 << 1u;
  }
  void picksWhatLiesUnderAPoint() {
    QFETCH(int, tool);
    QFETCH(bool, sites);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(uint, expected);
    ViewWindow w;
    QVERIFY(w.WaitReady());
    FakeScene scene(*w.box);
    if (sites) scene.sites = {{300, 0, 300}};
    w.view->SetScenePasses(&scene);
    w.inputs.ShowBuildDown = sites;
    w.inputs.MoveToolDown = tool == ManipMove;
    w.inputs.ScaleToolDown = tool == ManipScale;
    w.State().MoveHover = true;
    const TVec3D at = sites ? w.Project({x, y, z}) : w.ProjectManip({x, y, z});
    QCOMPARE(w.PickAtWindow(at), static_cast<std::uint32_t>(expected));
    w.view->SetScenePasses(nullptr);
  }

  // A handle is caught where it is drawn: a pixel of it in a normal frame picks its id, and so
  // does a point 3 pixels off its line (inside its 8-pixel pick line); one 12 pixels off does not.
  void catchesAHandleOnItsPickLine() {
    struct Case {
      const char* what;
      int tool;
      bool site;
      float pitch, yaw;
      int activeAxis;  // chosen so that the handle shows its own axis colour
      int axis;
      TVec3D at, tangent, away;  // manipulator units; `at` none: the circle's point nearest the eye
      QColor colour;
    };
    const Case cases[] = {
        {"move X",
         ManipMove,
         false,
         0,
         0,
         AxisY,
         AxisX,
         {0.8, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         Qt::red},
        {"rotate Y", ManipRotate, false, -30, 45, AxisX, AxisY, {}, {}, {}, Qt::green},
        {"scale Y",
         ManipScale,
         false,
         0,
         0,
         AxisX,
         AxisY,
         {0, 0.9, 0},
         {0, 1, 0},
         {-1, 0, 0},
         Qt::green},
        {"site gizmo X",
         ManipMove,
         true,
         0,
         0,
         AxisY,
         AxisX,
         {0.8, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         Qt::red},
    };
    for (const Case& c : cases) {
      ViewWindow w;
      QVERIFY(w.WaitReady());
      FakeScene scene(*w.box);
      w.view->SetScenePasses(&scene);
      LookAlongZ(w.State(), 20);
      w.State().ViewCamera.Pitch = c.pitch;
      w.State().ViewCamera.Yaw = c.yaw;
      w.inputs.MoveToolDown = c.tool == ManipMove;
      w.inputs.RotateToolDown = c.tool == ManipRotate;
      w.inputs.ScaleToolDown = c.tool == ManipScale;
      w.State().MoveHover = true;
      w.State().ActiveAxis = w.State().RestrictAxis = c.activeAxis;
      if (c.site) {
        // The one site, selected, stands at the origin: the manipulator is drawn at it.
        scene.sites = {{300, 0, 300}};
        w.inputs.ShowBuildDown = true;
        w.State().SelectedId = 1;
      }
      TVec3D at = c.at, tangent = c.tangent, away = c.away;
      if (c.tool == ManipRotate) {
        // The Y circle's point nearest the viewer (the clip plane keeps that half).
        double nearest = 2;
        for (int i = 0; i < 360; ++i) {
          const double a = i * 3.14159265358979 / 180;
          const TVec3D p{std::cos(a), 0, std::sin(a)};
          const double depth = w.ProjectManip(p).z;
          if (depth < nearest) nearest = depth, at = p, tangent = {-p.z, 0, p.x}, away = p;
        }
      }
      const QImage picture = w.box->grabFramebuffer();
      // A pixel of the drawn handle at the point.
      const TVec3D projected = w.ProjectManip(at);
      std::optional<QPoint> drawn;  // window pixel, y from the bottom
      for (int dy = -2; dy <= 2 && !drawn; ++dy)
        for (int dx = -2; dx <= 2 && !drawn; ++dx) {
          const QPoint p(static_cast<int>(std::floor(projected.x)) + dx,
                         static_cast<int>(std::floor(projected.y)) + dy);
          if (Near(picture.pixel(p.x(), picture.height() - 1 - p.y()), c.colour, 60)) drawn = p;
        }
      QVERIFY2(drawn, c.what);
      // Off the line, on the screen's perpendicular to it, toward `away`.
      const TVec3D along = w.ProjectManip(at + 0.1 * tangent) - projected;
      TVec3D off{-along.y, along.x, 0};
      off = (1 / Length(off)) * off;
      const TVec3D side = w.ProjectManip(at + 0.1 * away) - projected;
      if (off.x * side.x + off.y * side.y < 0) off = -1 * off;
      const auto offBy = [&](double pixels) {
        return TVec3D{drawn->x() + 0.5 + pixels * off.x, drawn->y() + 0.5 + pixels * off.y, 0};
      };
      const std::uint32_t handle = HandlePickId(c.axis);
      QVERIFY2(w.PickAtWindow(offBy(0)) == handle, c.what);
      QVERIFY2(w.PickAtWindow(offBy(3)) == handle, c.what);
      QVERIFY2(w.PickAtWindow(offBy(12)) != handle, c.what);
      w.view->SetScenePasses(nullptr);
    }
  }

  // In the building-site view the manipulator stands at the selected site: with none selected
  // (the last one deleted) it is neither drawn nor picked.
  void drawsNoSiteGizmoWithoutASelectedSite() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    FakeScene scene(*w.box);
    scene.sites = {{300, 0, 300}};
    w.view->SetScenePasses(&scene);
    LookAlongZ(w.State(), 20);
    w.inputs.ShowBuildDown = true;
    w.inputs.MoveToolDown = true;
    w.State().MoveHover = true;
    w.State().SelectedId = 1;
    w.State().ActiveAxis = w.State().RestrictAxis = AxisY;
    w.box->grabFramebuffer();
    const TVec3D handle = w.ProjectManip({0.8, 0, 0});
    QCOMPARE(w.PickAtWindow(handle), HandlePickId(AxisX));
    w.State().SelectedId = 2;  // names no site
    QVERIFY(!ShowsNear(w.box->grabFramebuffer(), handle, Qt::red));
    QVERIFY(w.PickAtWindow(handle) != HandlePickId(AxisX));
    w.view->SetScenePasses(nullptr);
  }

  // The move manipulator is picked only while the move tool is armed.
  void picksTheMoveManipulatorOnlyWhileArmed() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    w.inputs.MoveToolDown = true;
    const TVec3D handle = w.ProjectManip({0.6, 0, 0});
    QCOMPARE(w.PickAtWindow(handle), kPickNothing);
    w.State().MoveHover = true;
    QCOMPARE(w.PickAtWindow(handle), HandlePickId(AxisX));
  }

  void pickingLeavesTheViewsPictureAlone() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    w.inputs.MoveToolDown = true;
    w.State().MoveHover = true;
    w.box->grabFramebuffer();
    const TVec3D grid = w.Project({10, 0, 10});
    const int gx = static_cast<int>(grid.x), gy = static_cast<int>(grid.y);
    const TVec3D handle = w.ProjectManip({0.6, 0, 0});
    const auto gridBefore = w.ReadPixel(gx, gy);
    const auto handleBefore = w.ReadPixel(static_cast<int>(handle.x), static_cast<int>(handle.y));
    const auto cornerBefore = w.ReadPixel(0, 0);
    QCOMPARE(w.PickAtWindow(handle), HandlePickId(AxisX));
    // The view's own framebuffer is bound again...
    GLint bound = 0;
    w.box->context()->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    QCOMPARE(static_cast<GLuint>(bound), w.box->defaultFramebufferObject());
    // ...and holds the picture it held: no pick colour, no cleared background.
    QCOMPARE(w.ReadPixel(gx, gy), gridBefore);
    QCOMPARE(w.ReadPixel(static_cast<int>(handle.x), static_cast<int>(handle.y)), handleBefore);
    QCOMPARE(w.ReadPixel(0, 0), cornerBefore);
  }

  void uploadsDxtCompressedOrDecoded_data() {
    QTest::addColumn<bool>("s3tc");
    QTest::newRow("with S3TC") << true;
    QTest::newRow("without S3TC") << false;
  }
  void uploadsDxtCompressedOrDecoded() {
    QFETCH(bool, s3tc);
    ViewWindow w(s3tc ? std::nullopt : std::optional<std::string>(kNoS3TC));
    QVERIFY(w.WaitReady());
    QCOMPARE(w.box->Extensions().TextureCompressionS3TC, s3tc);
    TTextureUploads queue;
    queue.Queue(RedDxt1Block(7));
    w.view->UploadTextures(queue);
    QVERIFY(queue.Pending().empty());
    TGL& gl = w.GL();
    QVERIFY(w.view->Textures().Bind(gl, 7));
    GLint compressed = -1;
    gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    QCOMPARE(compressed != 0, s3tc);
    std::array<GLubyte, 4 * 4 * 4> texels{};
    gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (std::size_t i = 0; i < texels.size(); i += 4) {
      QVERIFY(texels[i] >= 248);
      QCOMPARE(texels[i + 1], GLubyte(0));
      QCOMPARE(texels[i + 2], GLubyte(0));
      QCOMPARE(texels[i + 3], GLubyte(255));
    }
    QCOMPARE(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A new document: the texture goes.
    const GLuint name = w.view->Textures().Name(7);
    w.view->ClearTextures();
    QVERIFY(!w.GL().glIsTexture(name));
    QCOMPARE(w.view->Textures().Name(7), 0u);
  }

  // A textured node shows its texture's colour, near and far: drawn small it reads the smaller
  // levels, which GL makes from the one the image stores (a missing level would leave the
  // texture unusable and the node white).
  void drawsATexturedNode_data() {
    QTest::addColumn<bool>("s3tc");
    QTest::addColumn<float>("halfSize");
    QTest::newRow("compressed, large") << true << 2.0f;
    QTest::newRow("compressed, small") << true << 0.04f;
    QTest::newRow("decoded, large") << false << 2.0f;
    QTest::newRow("decoded, small") << false << 0.04f;
  }
  void drawsATexturedNode() {
    QFETCH(bool, s3tc);
    QFETCH(float, halfSize);
    ViewWindow w(s3tc ? std::nullopt : std::optional<std::string>(kNoS3TC));
    QVERIFY(w.WaitReady());
    // 565 (31, 32, 8) widens to (255, 130, 66).
    w.view->TextureQueue().Queue(SolidDxt1(7, 64, 0xFC08));
    TSceneRoot root(nullptr);
    root.Slot() = Square(halfSize);
    root.Mesh()->Attr.Texture = 7;
    w.view->Meshes().SetRoot(&root);
    LookAlongZ(w.State(), 10);
    DrainErrors(w.GL());
    const QImage picture = w.box->grabFramebuffer();
    QCOMPARE(w.GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    QVERIFY(w.view->TextureQueue().Pending().empty());
    // Half way up the square, off the grid's line through the middle of the view.
    const QRgb pixel = w.PixelAt(picture, {0, halfSize / 2, 0});
    QVERIFY2(Near(pixel, QColor(255, 130, 66), 8), PixelText(pixel));
    w.view->Meshes().SetRoot(nullptr);
  }

  // Two textures mixed by the vertex colour's alpha: alpha 1 shows the second unit's texture,
  // alpha 0 the first unit's. Without a second unit the first texture is drawn alone.
  void mixesTwoTexturesByVertexAlpha_data() {
    QTest::addColumn<bool>("multitexture");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("alpha 1") << true << 255 << QColor(Qt::blue);
    QTest::newRow("alpha 0") << true << 0 << QColor(Qt::red);
    QTest::newRow("one unit") << false << 255 << QColor(Qt::red);
  }
  void mixesTwoTexturesByVertexAlpha() {
    QFETCH(bool, multitexture);
    QFETCH(int, alpha);
    QFETCH(QColor, shown);
    ViewWindow w(multitexture ? std::nullopt
                              : std::optional<std::string>("GL_ARB_texture_compression "
                                                           "GL_EXT_texture_compression_s3tc"));
    QVERIFY(w.WaitReady());
    QCOMPARE(w.box->Extensions().Multitexture, multitexture);
    for (const auto& [name, colour] : {std::pair{8, Qt::red}, std::pair{9, Qt::blue}}) {
      const QColor c(colour);
      TTextureUpload upload;
      upload.Name = name;
      upload.Format = TTexelFormat::Rgb8;
      upload.Levels = {{2, 2, {}}};
      for (int i = 0; i < 4; ++i)
        upload.Levels[0].Bytes.insert(
            upload.Levels[0].Bytes.end(),
            {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())});
      w.view->TextureQueue().Queue(std::move(upload));
    }
    TSceneRoot root(nullptr);
    root.Slot() = Square(2);
    TMesh& node = *root.Mesh();
    node.Attr.MultiTexture = true;
    node.Attr.Texture = node.Attr.Texture2 = 9;
    node.Attr.Texture1 = 8;
    node.Colors.assign(4, TUColor{255, 255, 255, static_cast<std::uint8_t>(alpha)});
    w.view->Meshes().SetRoot(&root);
    LookAlongZ(w.State(), 10);
    DrainErrors(w.GL());
    const QImage picture = w.box->grabFramebuffer();
    QCOMPARE(w.GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const QRgb pixel = w.PixelAt(picture, {0, 1, 0});
    QVERIFY2(Near(pixel, shown, 8), PixelText(pixel));
    w.view->Meshes().SetRoot(nullptr);
  }

  // A texture offset moves a two-texture node's texturing as a whole: the second texture, which
  // takes the same corners, moves with the first. Each texture is two colours side by side, so
  // half a texture's offset swaps them; the vertex alpha shows the first (0) or the second (1).
  void aTextureOffsetMovesBothTexturesOfANode_data() {
    QTest::addColumn<int>("alpha");
    QTest::addColumn<float>("offset");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("first, still") << 0 << 0.0f << QColor(Qt::red);
    QTest::newRow("first, moved") << 0 << 0.5f << QColor(Qt::green);
    QTest::newRow("second, still") << 255 << 0.0f << QColor(Qt::blue);
    QTest::newRow("second, moved") << 255 << 0.5f << QColor(Qt::yellow);
  }
  void aTextureOffsetMovesBothTexturesOfANode() {
    QFETCH(int, alpha);
    QFETCH(float, offset);
    QFETCH(QColor, shown);
    ViewWindow w;
    QVERIFY(w.WaitReady());
    QVERIFY(w.box->Extensions().Multitexture);
    const struct {
      std::int32_t name;
      QColor left, right;
    } textures[] = {{8, Qt::red, Qt::green}, {9, Qt::blue, Qt::yellow}};
    for (const auto& t : textures) {
      TTextureUpload upload;
      upload.Name = t.name;
      upload.Format = TTexelFormat::Rgb8;
      upload.Levels = {{4, 4, {}}};
      for (int i = 0; i < 16; ++i) {
        const QColor c = i % 4 < 2 ? t.left : t.right;
        upload.Levels[0].Bytes.insert(
            upload.Levels[0].Bytes.end(),
            {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())});
      }
      w.view->TextureQueue().Queue(std::move(upload));
    }
    TSceneRoot root(nullptr);
    root.Slot() = Square(2);
    TMesh& node = *root.Mesh();
    node.Name = "Water";
    node.Attr.MultiTexture = true;
    node.Attr.Texture = node.Attr.Texture2 = 9;
    node.Attr.Texture1 = 8;
    node.Colors.assign(4, TUColor{255, 255, 255, static_cast<std::uint8_t>(alpha)});
    TAnimClip clip;
    clip.Duration = 1;
    clip.Tracks.push_back({{"Water", false, MakeKeyType(kkTexPos, 0)}, {NewKey(0, offset)}});
    w.animation.SetCurrentClip(&clip);
    w.animation.AnimPresent = true;
    w.inputs.AnimPlayDown = true;
    w.view->Meshes().SetRoot(&root);
    LookAlongZ(w.State(), 10);
    const QImage picture = w.box->grabFramebuffer();
    // The middle of the first texel column: x -1.5 of the square's -2 to 2.
    const QRgb pixel = w.PixelAt(picture, {-1.5, 0, 0});
    QVERIFY2(Near(pixel, shown, 24), PixelText(pixel));
    w.animation.SetCurrentClip(nullptr);
    w.view->Meshes().SetRoot(nullptr);
  }

  // While "Animation" or "AnimEditor" is down the nodes follow the current clip: a child
  // selector shows the child its track chooses, and nodes drawn in a row with one texture add
  // their texture offsets up.
  void followsTheCurrentClip_data() {
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<float>("texOffset");
    QTest::newRow("still") << false << false << QColor(Qt::red) << 0.0f;
    QTest::newRow("playing") << true << false << QColor(Qt::blue) << 0.5f;
    QTest::newRow("editing") << false << true << QColor(Qt::blue) << 0.5f;
  }
  void followsTheCurrentClip() {
    QFETCH(bool, play);
    QFETCH(bool, edit);
    QFETCH(QColor, shown);
    QFETCH(float, texOffset);
    ViewWindow w;
    QVERIFY(w.WaitReady());
    TSceneRoot root(nullptr);
    auto group = std::make_unique<TMesh>(nullptr);
    group->Kind = "GR";
    auto chooser = std::make_unique<TMesh>(nullptr);
    chooser->Kind = "CS";
    chooser->Name = "Switch";
    for (const TUColor colour : {TUColor{255, 0, 0, 255}, TUColor{0, 0, 255, 255}}) {
      chooser->Children.push_back(Square(2));
      chooser->Children.back()->Colors.assign(4, colour);
    }
    group->Children.push_back(std::move(chooser));
    for (const char* name : {"A", "B"}) {
      group->Children.push_back(Square(0.01f));
      group->Children.back()->Name = name;
      group->Children.back()->Attr.Texture = 7;
    }
    root.Slot() = std::move(group);

    TAnimClip clip;
    clip.Duration = 1;
    clip.Tracks.push_back({{"Switch", false, MakeKeyType(kkChilds, 0)}, {NewKey(0, 1)}});
    for (const char* name : {"A", "B"})
      clip.Tracks.push_back({{name, false, MakeKeyType(kkTexPos, 0)}, {NewKey(0, 0.25f)}});
    w.animation.SetCurrentClip(&clip);
    w.animation.AnimPresent = true;
    w.view->Meshes().SetRoot(&root);
    w.inputs.AnimPlayDown = play;
    w.inputs.AnimEditDown = edit;
    LookAlongZ(w.State(), 10);

    const QImage picture = w.box->grabFramebuffer();
    QVERIFY(Near(w.PixelAt(picture, {0, 1, 0}), shown, 8));
    TGL& gl = w.GL();
    GLfloat m[16] = {};
    gl.glGetFloatv(GL_TEXTURE_MATRIX, m);
    QVERIFY(std::fabs(m[12] - texOffset) < 1e-6f);
    QCOMPARE(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    w.animation.SetCurrentClip(nullptr);
    w.view->Meshes().SetRoot(nullptr);
  }

  // The selected node follows a move drag: the first frame takes the drag's start, a later one
  // draws the node where the mouse has taken it, with the manipulator there.
  void theSelectedNodeFollowsADrag() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    TSceneRoot root(nullptr);
    root.Slot() = Square(1);
    TMesh& box = *root.Mesh();
    box.Name = "Box";
    box.Index = 5;
    box.TransformKind = 2;
    box.Colors.assign(4, TUColor{255, 0, 0, 255});
    TAnimClip clip;
    clip.Duration = 1;
    clip.Tracks.push_back({{"Box", false, MakeKeyType(kkPos, 1)}, {NewKey(0, 0)}});
    w.animation.SetCurrentClip(&clip);
    TViewState& nav = w.State();
    nav.SelectedId = 5;
    nav.Moving = nav.MoveStarted = true;
    nav.RestrictAxis = AxisX;
    w.animation.AnimPresent = true;
    w.view->Meshes().SetRoot(&root);
    w.inputs.AnimEditDown = true;
    w.inputs.MoveToolDown = true;
    LookAlongZ(w.State(), 10);
    const auto dragTo = [&](double x) {
      const TVec3D p = w.Project({x, 0, 0});
      nav.DragPoint = {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    };
    const TVec3D probe = w.Project({1.5, 0.5, 0});
    const auto redAtProbe = [&](const QImage& picture) {
      return Near(picture.pixel(static_cast<int>(probe.x), kHeight - 1 - static_cast<int>(probe.y)),
                  Qt::red, 8);
    };

    dragTo(0);
    QVERIFY(!redAtProbe(w.box->grabFramebuffer()));
    QVERIFY(!nav.MoveStarted);
    QVERIFY(std::fabs(nav.DragValue.x) < 0.05f);

    dragTo(1);
    QVERIFY(redAtProbe(w.box->grabFramebuffer()));
    QVERIFY(std::fabs(nav.DragValue.x - 1) < 0.05f);
    QVERIFY(std::fabs(w.State().GizmoMatrix[12] - nav.DragValue.x) < 1e-4f);
    QCOMPARE(w.GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    w.animation.SetCurrentClip(nullptr);
    w.view->Meshes().SetRoot(nullptr);
  }

  // A face naming a corner its node does not have: nothing reaches GL for it, the modelview and
  // the attribute stack are as the frame left them, and from then on no node is drawn while the
  // grid still is.
  void stopsDrawingNodesAfterABadFace() {
    ViewWindow w;
    QVERIFY(w.WaitReady());
    TSceneRoot root(nullptr);
    auto group = std::make_unique<TMesh>(nullptr);
    group->Kind = "GR";
    group->TransformKind = 1;
    group->LocalMatrix[13] = 0.5f;  // a transform, to be undone after the failure
    group->Children.push_back(Square(3));
    group->Children[0]->Colors.assign(4, TUColor{255, 0, 0, 255});
    auto bad = Square(1);
    bad->Faces.push_back({0, 2, 4, 0});
    group->Children.push_back(std::move(bad));
    root.Slot() = std::move(group);
    w.view->Meshes().SetRoot(&root);
    LookAlongZ(w.State(), 20);
    w.State().ViewCamera.Pitch = -30;  // the grid seen from above
    const TVec3D centre = w.Project({0, 1, 0});
    const auto red = [&](const QImage& picture) {
      return Near(
          picture.pixel(static_cast<int>(centre.x), kHeight - 1 - static_cast<int>(centre.y)),
          Qt::red, 8);
    };

    DrainErrors(w.GL());
    // The first frame draws the good square before the bad one fails.
    QVERIFY(red(w.box->grabFramebuffer()));
    QVERIFY(w.view->Meshes().State().DrawFailed);
    TGL& gl = w.GL();
    QCOMPARE(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint depth = -1;
    gl.glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    QCOMPARE(depth, 0);

    const QImage next = w.box->grabFramebuffer();
    QVERIFY(!red(next));
    QVERIFY(ShowsNear(next, w.Project({10, 0, 10}), QColor(128, 128, 128)));
    QCOMPARE(w.GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    w.view->Meshes().SetRoot(nullptr);
  }

  // A missing extension is reported once; the view goes on without it, also when Qt makes its
  // context again for another window, where the lists and textures are made again.
  void reportsAMissingExtensionOnce() {
    ViewWindow w{std::string(kNoS3TC)};
    QVERIFY(w.WaitReady());
    QTRY_COMPARE(w.messages, QStringList{"Error loading GL_EXT_texture_compression_s3tc!"});
    QVERIFY(w.box->Extensions().Multitexture);
    TTextureUploads queue;
    queue.Queue(RedDxt1Block(5));
    w.view->UploadTextures(queue);

    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.box);
    other.resize(kWidth, kHeight);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(QTest::qWaitFor([&] { return w.view->Ready(); }, 5000));
    TGL& gl = w.GL();
    QVERIFY(gl.glIsList(2000 + 'A'));
    QVERIFY(gl.glIsList(kGridList));
    QVERIFY(gl.glIsTexture(w.view->Textures().Name(5)));
    QVERIFY(!w.box->grabFramebuffer().isNull());
    QTest::qWait(50);
    QCOMPARE(w.messages.size(), 1);
    // Back home before `other` goes.
    w.window.layout()->addWidget(w.box);
  }

  // Where Qt makes no GL widgets the view's place says the view is off (a window holding one could
  // not even be shown there): on the offscreen platform, also where it can make GL contexts on a
  // display.
  void disablesItselfWithoutAContext() {
    if (!OnOffscreen()) QSKIP("the offscreen platform has no GL widgets");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* place = CreateOpenGLBox();
    layout->addWidget(place);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!qobject_cast<TOpenGLBox*>(place));
    auto* label = qobject_cast<QLabel*>(place);
    QVERIFY(label && label->isVisible());
    QVERIFY(label->text().contains(QStringLiteral("3D view is off")));
  }
};

QTEST_MAIN(GLViewTest)
#include "GLViewTest.moc"
