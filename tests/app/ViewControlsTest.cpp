// The 3D view's keys, tool bar and timer as the window wires them to the view's navigation (run
// without GL: the navigation works on the state that stands in for the view's).
#include "AppTestSupport.h"

#include <QKeyEvent>
#include <QToolButton>

using namespace dravik;
using namespace dravik::test;

namespace {

struct ViewWindow {
  Window w{{QStringLiteral("dravik")}, false, true};
  T3DViewServices& View() { return *w.scene; }
  TViewCamera& Camera() { return View().ViewCamera(); }
  QToolButton* Button(const char* name) { return w.Control<QToolButton>(name); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, modifiers);
    View().OpenGLBoxKeyDown(&e);
  }
  // The buttons shown down, among the tools and the axis buttons.
  QStringList Down() {
    QStringList down;
    for (const char* name : {"ZoomBut", "PanBut", "RotBut", "PerspBut", "DollyBut", "SelBut",
                             "MoveBut", "RotatBut", "ScaleBut", "ToolButton13", "ToolButton14",
                             "ToolButton15", "ToolButton16", "ToolButton17", "ToolButton18"})
      if (Button(name)->isChecked()) down << QString::fromLatin1(name);
    return down;
  }
};

}  // namespace

class ViewControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void keysMoveTheCamera_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("change");
    QTest::newRow("numpad 8") << int(Qt::Key_8) << true << "PanZ" << 10.0;
    QTest::newRow("numpad 2") << int(Qt::Key_2) << true << "PanZ" << -10.0;
    QTest::newRow("numpad 4") << int(Qt::Key_4) << true << "PanX" << 10.0;
    QTest::newRow("numpad 7") << int(Qt::Key_7) << true << "Pitch" << 10.0;
    QTest::newRow("numpad 3") << int(Qt::Key_3) << true << "Fov" << -10.0;
    // The digits of the main keyboard are not the numpad's.
    QTest::newRow("main 8") << int(Qt::Key_8) << false << "PanZ" << 0.0;
  }
  void keysMoveTheCamera() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QString, field);
    QFETCH(double, change);
    ViewWindow v;
    const TViewCamera before = v.Camera();
    v.Key(key, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    const TViewCamera& after = v.Camera();
    const auto value = [&](const TViewCamera& c) {
      if (field == "PanZ") return c.PanZ;
      if (field == "PanX") return c.PanX;
      if (field == "Pitch") return c.Pitch;
      return c.Fov;
    };
    QCOMPARE(value(after) - value(before), static_cast<float>(change));
  }

  // X and S dolly; C brings the default camera back when no scene is shown.
  void lettersDollyAndZoomSelected() {
    ViewWindow v;
    TViewCamera expected = v.Camera();
    Dolly(expected, 1);
    v.Key(Qt::Key_X);
    QCOMPARE(v.Camera().PanX, expected.PanX);
    QCOMPARE(v.Camera().PanY, expected.PanY);
    QCOMPARE(v.Camera().PanZ, expected.PanZ);
    v.Camera().Distance = 7;
    v.Key(Qt::Key_C);
    QCOMPARE(v.Camera().Distance, 50.0f);
    QCOMPARE(v.Camera().PanX, 0.0f);
  }

  // The buttons show what the navigation decided: one tool down, a move restricted to X, a second
  // click on Move back to Select, the axis buttons one at a time; W only while Move is offered.
  void theToolBarShowsTheTools() {
    ViewWindow v;
    QCOMPARE(v.Down(), QStringList({"SelBut", "ToolButton13"}));
    QVERIFY(!v.Button("MoveBut")->isEnabled());
    v.Key(Qt::Key_W);
    QCOMPARE(v.Down(), QStringList({"SelBut", "ToolButton13"}));

    v.Button("ToolButton15")->click();
    QCOMPARE(v.Down(), QStringList({"SelBut", "ToolButton15"}));
    v.Button("RotBut")->click();
    QCOMPARE(v.Down(), QStringList({"RotBut", "ToolButton15"}));
    QCOMPARE(v.View().Navigator().Cursor(), int{crOrbit});

    v.View().SetTransformToolsEnabled(true, false);
    QVERIFY(v.Button("MoveBut")->isEnabled());
    v.Key(Qt::Key_W);
    QCOMPARE(v.Down(), QStringList({"MoveBut", "ToolButton15"}));
    v.Button("ToolButton18")->click();
    v.Button("ToolButton18")->click();  // an axis button stays down when clicked again
    QCOMPARE(v.Down(), QStringList({"MoveBut", "ToolButton18"}));
    v.Button("MoveBut")->click();
    // Orbit was the tool before: not a transform tool, so Select.
    QCOMPARE(v.Down(), QStringList({"SelBut", "ToolButton18"}));

    v.View().SetTransformToolsEnabled(true, false);
    v.Button("ScaleBut")->click();
    QCOMPARE(v.Down(), QStringList({"ScaleBut", "ToolButton18"}));
    // Taking the tools away lets the pressed one up.
    v.View().SetTransformToolsEnabled(false, true);
    QCOMPARE(v.Down(), QStringList({"SelBut", "ToolButton18"}));
    QVERIFY(!v.Button("ScaleBut")->isEnabled());
  }

  // Each tick of the view timer turns the camera while "Auto Rotate" is down.
  void theTimerTurnsTheCameraWhileAutoRotateIsDown() {
    ViewWindow v;
    const float yaw = v.Camera().Yaw;
    v.View().Timer1Tick();
    QCOMPARE(v.Camera().Yaw, yaw);
    v.Button("RotateBut")->click();
    v.View().Timer1Tick();
    v.View().Timer1Tick();
    QCOMPARE(v.Camera().Yaw, yaw + 0.2f + 0.2f);
  }
};

QTEST_MAIN(ViewControlsTest)
#include "ViewControlsTest.moc"
