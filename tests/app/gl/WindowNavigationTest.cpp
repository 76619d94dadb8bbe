// The window's 3D view driven by mouse and wheel events on a real GL context (Mesa's software
// renderer on a virtual X display): the events go through the view's handlers, its navigation,
// the pick frames and the frame, as a user's would.
#include "../AppTestSupport.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

#include "animation/AnimKeys.h"
#include "animation/AnimationState.h"
#include "app/Resources.h"
#include "app/widgets/OpenGLBox.h"
#include "scene/SceneRoot.h"
#include "support/ContainerBodies.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// The window with the real view services, on screen, active, the view focused.
struct ShownWindow {
  Window w{{QStringLiteral("dravik")}, false, true};
  TOpenGLBox* box = nullptr;
  T3DView* view = nullptr;

  bool Up() {
    box = qobject_cast<TOpenGLBox*>(w.Control<QWidget>("OpenGLBox"));
    view = w.scene->View();
    if (!box || !view) return false;
    w->resize(1000, 700);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.form.get())) return false;
    box->setFocus();
    return QTest::qWaitFor([this] { return view->Ready() && box->hasFocus(); }, 5000);
  }
  TViewState& State() { return view->State(); }

  // Where a world point lands in the view (device pixels, y from the bottom).
  TVec3D Project(const TVec3D& p) {
    TViewCamera camera = State().ViewCamera;
    const auto frame = FrameProjection(camera, State().ViewWidth, State().ViewHeight);
    TViewTransform t;
    t.Projection = frame->Projection;
    t.Viewport = frame->Viewport;
    return *dravik::Project(p, t);
  }
  // The widget point over a window point (y from the bottom): the pixel it lies in.
  QPoint PointerFor(const TVec3D& window) {
    const int y = State().ViewHeight - 1 - static_cast<int>(std::floor(window.y));
    return {static_cast<int>(std::floor(window.x)), y};
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(at), QPointF(at), QPointF(box->mapToGlobal(at)), button, held,
                  modifiers);
    QCoreApplication::sendEvent(box, &e);
  }
  void Hover(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  // The keyboard focus goes to another control of the window, as a click there would take it.
  bool FocusElsewhere() {
    for (QWidget* other : w->findChildren<QWidget*>()) {
      if (other == box || !other->isVisible() || !other->isEnabled() ||
          !(other->focusPolicy() & Qt::ClickFocus))
        continue;
      other->setFocus(Qt::MouseFocusReason);
      if (QTest::qWaitFor([other] { return other->hasFocus(); }, 1000)) return true;
    }
    return false;
  }

  // A level of two sites open with "QB Build" down: the second site, player 2's, a Castle, at the
  // world's origin (the sites stand relative to (-300, 0, -300)); the first far to the side.
  bool ShowSites(const TempDir& dir) {
    ZypFileBuilder file;
    file.strings = {"buildHere001", "buildHere002"};
    file.AddType("XBroltExportedData")
        .records.push_back(
            {true,
             Level({{1, 2700, 0, 300, 0, 1, 0, 0, 1}, {2, 300, 0, 300, 0, 2, 0, 0, 2}}).bytes});
    w->SelectEdition(Edition::QB);
    w->OpenDocument(WriteFile(dir, "level.zyp", file.Build()));
    auto* showBuild = w.Control<QToolButton>("ShowBuild");
    if (w->Doc().QBBuilds.Sites.size() != 2 || !showBuild->isEnabled()) return false;
    showBuild->click();
    return w.Control<QWidget>("BuildPanel")->isVisible();
  }
};

// The camera straight down the z axis onto the origin from `distance`.
void LookAlongZ(TViewCamera& camera, float distance) {
  camera = TViewCamera{};
  camera.Pitch = 0;
  camera.Yaw = 0;
  camera.Distance = distance;
}

// A red square of half-size h in the plane z = 0, unlit, with a transform.
std::unique_ptr<TMesh> RedSquare(float h, std::int32_t index) {
  auto node = std::make_unique<TMesh>(nullptr);
  node->Kind = "SH";
  node->Name = "Box";
  node->Index = index;
  node->TransformKind = 2;
  node->Vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  node->Faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  node->Colors.assign(4, TUColor{255, 0, 0, 255});
  node->Attr.CullFace = false;
  return node;
}

bool Reddish(QRgb p) { return qRed(p) > 100 && qRed(p) > 2 * qGreen(p) && qRed(p) > 2 * qBlue(p); }

}  // namespace

class WindowNavigationTest : public QObject {
  Q_OBJECT

 private slots:
  // A wheel notch away from the user takes the camera a tenth of its distance farther; toward the
  // user, a tenth nearer. The wheel zooms the view under the pointer while the focus is
  // elsewhere, and a wheel that sends small deltas steps once per notch of them.
  void aWheelStepZooms() {
    ShownWindow s;
    QVERIFY(s.Up());
    TViewCamera& camera = s.State().ViewCamera;
    camera.Distance = 50;
    const QPoint centre = s.box->rect().center();
    const auto wheel = [&](int delta) {
      QWheelEvent e(QPointF(centre), QPointF(s.box->mapToGlobal(centre)), QPoint(),
                    QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(s.box, &e);
      return e.isAccepted();
    };
    QVERIFY(wheel(-120));
    QCOMPARE(camera.Distance, 55.0f);
    QVERIFY(wheel(120));
    QCOMPARE(camera.Distance, 49.5f);

    QVERIFY(s.FocusElsewhere());
    camera.Distance = 50;
    for (int i = 0; i < 3; ++i) wheel(40);
    QCOMPARE(camera.Distance, 45.0f);
    for (int i = 0; i < 3; ++i) wheel(30);  // three quarters of a notch: kept for the next turn
    QCOMPARE(camera.Distance, 45.0f);
    wheel(30);
    QCOMPARE(camera.Distance, 40.5f);
    QVERIFY(!s.box->hasFocus());
  }

  // The view draws when its picture can change, not on every tick of the view timer: idle, no
  // frame comes; while it turns by itself, frames come with the ticks; a camera change asks for
  // one.
  void anIdleViewDrawsNothing() {
    ShownWindow s;
    QVERIFY(s.Up());
    struct PaintCounter : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
      }
    } counter;
    s.box->installEventFilter(&counter);
    QTest::qWait(200);  // what start-up asked for
    counter.paints = 0;
    QTest::qWait(400);
    QCOMPARE(counter.paints, 0);

    s.Hover(s.box->rect().center() + QPoint(5, 5));
    s.w.scene->Navigator().Dolly(1);
    QVERIFY(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));

    auto* rotate = s.w.Control<QToolButton>("RotateBut");
    rotate->click();
    QVERIFY(rotate->isChecked());
    counter.paints = 0;
    QTest::qWait(400);
    QVERIFY2(counter.paints >= 4, qPrintable(QString::number(counter.paints)));
    rotate->click();
    QTest::qWait(100);
    counter.paints = 0;
    QTest::qWait(300);
    QCOMPARE(counter.paints, 0);
    s.box->removeEventFilter(&counter);
  }

  // The right button chooses the orbit tool; a left drag to the right turns the camera a fifth of
  // a degree per pixel, and one that reaches the desktop's right edge puts the pointer 16 pixels
  // from its left edge and goes on from there without a jump.
  void anOrbitDragWrapsThePointerAtTheDesktopEdge() {
    ShownWindow s;
    QVERIFY(s.Up());
    TViewCamera& camera = s.State().ViewCamera;
    LookAlongZ(camera, 50);
    const QPoint centre = s.box->rect().center();
    const QPoint g0 = s.box->mapToGlobal(centre);
    const auto drag = [&](QEvent::Type type, QPoint global, Qt::MouseButton button,
                          Qt::MouseButtons held) {
      const QPoint local = s.box->mapFromGlobal(global);
      QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), button, held,
                    Qt::NoModifier);
      QCoreApplication::sendEvent(s.box, &e);
    };
    drag(QEvent::MouseButtonPress, g0, Qt::RightButton, Qt::RightButton);
    drag(QEvent::MouseButtonRelease, g0, Qt::RightButton, Qt::NoButton);
    QVERIFY(s.w.Control<QToolButton>("RotBut")->isChecked());
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crOrbit});

    drag(QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
    drag(QEvent::MouseMove, g0 + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(camera.Yaw, 2.0f);
    QCOMPARE(camera.Pitch, 0.0f);

    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint edge(desktop.right() - 10, g0.y());
    drag(QEvent::MouseMove, edge, Qt::NoButton, Qt::LeftButton);
    const float atEdge = 2.0f + static_cast<float>(edge.x() - g0.x() - 10) / 5;
    QVERIFY(std::fabs(camera.Yaw - atEdge) < 1e-3f);
    QCOMPARE(QCursor::pos(), QPoint(desktop.left() + 16, g0.y()));
    // A move the platform queued before the pointer was put back carries a place near the edge:
    // it moves nothing.
    drag(QEvent::MouseMove, edge + QPoint(4, 2), Qt::NoButton, Qt::LeftButton);
    QVERIFY(std::fabs(camera.Yaw - atEdge) < 1e-3f);
    QCOMPARE(camera.Pitch, 0.0f);
    drag(QEvent::MouseMove, QPoint(desktop.left() + 21, g0.y()), Qt::NoButton, Qt::LeftButton);
    QVERIFY(std::fabs(camera.Yaw - (atEdge + 1)) < 1e-3f);
    drag(QEvent::MouseButtonRelease, QPoint(desktop.left() + 21, g0.y()), Qt::LeftButton,
         Qt::NoButton);
  }

  // In the building-site view a site under the mouse picks as its index + 1: hovering shows the
  // select cursor, a click selects the site and the panel shows it.
  void aSiteUnderTheMousePicksAsItsIndexPlusOne() {
    ShownWindow s;
    QVERIFY(s.Up());
    TempDir dir;
    QVERIFY(s.ShowSites(dir));
    LookAlongZ(s.State().ViewCamera, 1500);
    s.box->setFocus();

    const QPoint site = s.PointerFor(s.Project({0, 0, 0}));
    // Drawn: not the black between the grid lines.
    const QImage picture = s.box->grabFramebuffer();
    QVERIFY(picture.pixel(site.x(), site.y() + 3) != qRgb(0, 0, 0));

    s.Hover(site);
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crSelect});
    QCOMPARE(s.w.scene->Navigator().HoverId(), 2);
    QCOMPARE(s.box->cursor().pixmap().toImage(),
             s.w->Cursors().CursorFor(crSelect).pixmap().toImage());
    s.Mouse(QEvent::MouseButtonPress, site, Qt::LeftButton, Qt::LeftButton);
    s.Mouse(QEvent::MouseButtonRelease, site, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(s.w.scene->SelectedId(), 2);
    QCOMPARE(s.w.Control<QLineEdit>("BuildName")->text(), QStringLiteral("buildHere002"));
    QCOMPARE(s.w.Control<QSpinBox>("PlayerIdEdit")->value(), 2);
    QCOMPARE(s.w.Control<QComboBox>("TypeBox")->currentIndex(), 2);
    QVERIFY(s.w.Control<QToolButton>("MoveBut")->isEnabled());

    // Empty space clears the selection.
    const QPoint empty = s.PointerFor(s.Project({400, 300, 0}));
    s.Hover(empty);
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crIdle});
    s.Mouse(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(s.w.scene->SelectedId(), 0);
    QVERIFY(!s.w.Control<QLineEdit>("BuildName")->isEnabled());
    s.Mouse(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
  }

  // With the focus elsewhere the view sees no hover; the click that brings the focus back acts on
  // what lies under the pointer then: empty space deselects, a site selects.
  void theFirstClickActsOnWhatIsUnderThePointer() {
    ShownWindow s;
    QVERIFY(s.Up());
    TempDir dir;
    QVERIFY(s.ShowSites(dir));
    LookAlongZ(s.State().ViewCamera, 1500);
    auto* name = s.w.Control<QLineEdit>("BuildName");
    const QPoint site = s.PointerFor(s.Project({0, 0, 0}));
    const QPoint empty = s.PointerFor(s.Project({400, 300, 0}));
    // As the platform delivers a click: the press gives the view the focus first.
    const auto click = [&](QPoint at) {
      QTest::mousePress(s.box, Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseRelease(s.box, Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto focusAway = [&] { return s.FocusElsewhere(); };

    s.box->setFocus();
    s.Hover(site);
    click(site);
    QCOMPARE(s.w.scene->SelectedId(), 2);
    QVERIFY(focusAway());
    s.Hover(empty);  // unseen
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crSelect});
    click(empty);
    QVERIFY(s.box->hasFocus());
    QCOMPARE(s.w.scene->SelectedId(), 0);

    QVERIFY(focusAway());
    s.Hover(site);  // unseen
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crIdle});
    click(site);
    QCOMPARE(s.w.scene->SelectedId(), 2);
    QCOMPARE(name->text(), QStringLiteral("buildHere002"));
  }

  // A Ctrl-held move of a site leaves it where it was and moves a new copy of it, which becomes
  // the selection, by the drag snapped to the 600-unit grid.
  void aCtrlMoveOfASiteMovesASnappedCopy() {
    ShownWindow s;
    QVERIFY(s.Up());
    TempDir dir;
    QVERIFY(s.ShowSites(dir));
    LookAlongZ(s.State().ViewCamera, 3000);
    s.box->setFocus();
    const QPoint site = s.PointerFor(s.Project({0, 0, 0}));
    s.Hover(site);
    s.Mouse(QEvent::MouseButtonPress, site, Qt::LeftButton, Qt::LeftButton);
    s.Mouse(QEvent::MouseButtonRelease, site, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(s.w.scene->SelectedId(), 2);
    QTest::mouseClick(s.w.Control<QToolButton>("MoveBut"), Qt::LeftButton);
    s.box->setFocus();
    s.box->grabFramebuffer();  // the manipulator goes to the selected site

    const double scale = ManipulatorScale(s.State().ViewCamera);
    const TVec3D handleAt = scale * TVec3D{0.6, 0, 0};
    const QPoint handle = s.PointerFor(s.Project(handleAt));
    s.Hover(handle);
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crMoveHandle});
    s.Mouse(QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    s.box->grabFramebuffer();
    const TVec3D start = s.Project(handleAt);
    const TVec3D to = s.Project(handleAt + TVec3D{700, 0, 0});
    const QPoint moved = handle + QPoint(static_cast<int>(std::lround(to.x - start.x)), 0);
    s.Mouse(QEvent::MouseMove, moved, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    s.box->grabFramebuffer();
    QVERIFY(s.w->Doc().QBBuilds.Changed);
    s.Mouse(QEvent::MouseButtonRelease, moved, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);

    const std::vector<TBuildData>& sites = s.w->Doc().QBBuilds.Sites;
    QCOMPARE(sites.size(), std::size_t{3});
    QCOMPARE(sites[1].Position, (std::array<float, 3>{300, 0, 300}));
    QCOMPARE(sites[2].Position, (std::array<float, 3>{900, 0, 300}));
    QCOMPARE(QString::fromStdString(sites[2].Name), QStringLiteral("buildHere003"));
    QCOMPARE(s.w.scene->SelectedId(), 3);
    // The panel shows the copy, the site its Update and Delete act on.
    QCOMPARE(s.w.Control<QLineEdit>("BuildName")->text(), QStringLiteral("buildHere003"));

    // Deleting it, the last site, leaves nothing selected: the Move tool goes, and with it the
    // manipulator.
    auto* move = s.w.Control<QToolButton>("MoveBut");
    QVERIFY(move->isChecked());
    s.w.Control<QPushButton>("BuildDelete")->click();
    QCOMPARE(sites.size(), std::size_t{2});
    QVERIFY(!move->isChecked());
    QVERIFY(!move->isEnabled());
    QVERIFY(!s.w.Control<QLineEdit>("BuildName")->isEnabled());
    QVERIFY(!s.view->FrameInputsNow().MoveToolDown);
  }

  // With the Move tool, dragging the X handle along a slanting line moves the selected node along
  // X only: it is drawn there, and the value the drag leaves for recording has y and z as they
  // were.
  void draggingTheXHandleMovesTheNodeAlongXOnly() {
    ShownWindow s;
    QVERIFY(s.Up());
    TSceneRoot root(nullptr);
    root.Slot() = RedSquare(1, 5);
    TAnimClip clip;
    clip.Duration = 1;
    clip.Tracks.push_back({{"Box", false, MakeKeyType(kkPos, 1)}, {NewKey(0, 0)}});
    TAnimationState& animation = s.w.scene->Animation();
    animation.SetCurrentClip(&clip);
    TMeshDraw& meshes = s.view->Meshes();
    // Nothing of this case stays with the view or the clock once it ends, however it ends.
    struct Forget {
      TMeshDraw& meshes;
      TAnimationState& animation;
      ~Forget() {
        animation.SetCurrentClip(nullptr);
        animation.AnimPresent = false;
        meshes.SetRoot(nullptr);
      }
    } forget{meshes, animation};
    meshes.SetRoot(&root);
    animation.AnimPresent = true;
    s.w.Control<QToolButton>("EditAnim")->setChecked(true);
    s.w.scene->SetSelectedId(5);
    s.w.scene->SetTransformToolsEnabled(true, false);
    QTest::mouseClick(s.w.Control<QToolButton>("MoveBut"), Qt::LeftButton);
    QVERIFY(s.w.Control<QToolButton>("MoveBut")->isChecked());
    QVERIFY(s.w.Control<QToolButton>("ToolButton13")->isChecked());
    LookAlongZ(s.State().ViewCamera, 10);
    s.box->setFocus();
    const double scale = ManipulatorScale(s.State().ViewCamera);

    // Over the X handle: the move cursor, X the active axis.
    const QPoint handle = s.PointerFor(s.Project(scale * TVec3D{0.6, 0, 0}));
    s.Hover(handle);
    QCOMPARE(s.w.scene->Navigator().Cursor(), int{crMoveHandle});
    QCOMPARE(s.State().ActiveAxis, int{AxisX});
    s.Mouse(QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(s.State().Moving);
    s.box->grabFramebuffer();  // the drag's first frame takes its start

    // One unit along X and one up: the node follows along X only.
    const TVec3D start = s.Project(scale * TVec3D{0.6, 0, 0});
    const TVec3D to = s.Project(scale * TVec3D{0.6, 0, 0} + TVec3D{1, 1, 0});
    const QPoint offset(static_cast<int>(std::lround(to.x - start.x)),
                        -static_cast<int>(std::lround(to.y - start.y)));
    s.Mouse(QEvent::MouseMove, handle + offset, Qt::NoButton, Qt::LeftButton);
    const QImage picture = s.box->grabFramebuffer();
    QVERIFY2(std::fabs(s.State().DragValue.x - 1) < 0.05f,
             qPrintable(QString::number(s.State().DragValue.x)));
    QVERIFY(std::fabs(s.State().DragValue.y) < 1e-4f);
    QVERIFY(std::fabs(s.State().DragValue.z) < 1e-4f);
    const auto pixel = [&](const TVec3D& world) {
      const TVec3D p = s.Project(world);
      return picture.pixel(static_cast<int>(p.x), picture.height() - 1 - static_cast<int>(p.y));
    };
    QVERIFY(Reddish(pixel({1.5, 0.5, 0})));    // inside the moved square
    QVERIFY(!Reddish(pixel({-0.5, 0.5, 0})));  // where it was, no more
    QVERIFY(!Reddish(pixel({1.5, 1.5, 0})));   // not moved up

    s.Mouse(QEvent::MouseButtonRelease, handle + offset, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!s.State().Moving);
  }
};

QTEST_MAIN(WindowNavigationTest)
#include "WindowNavigationTest.moc"
