// The track panel on the offscreen platform: what its paint puts where, the slider drag and its
// cursor, the order in which it hands mouse events on, and the mapping between pixels and graph
// coordinates.
#include <QtTest>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "app/widgets/TrackPanel.h"

using namespace dravik;

namespace {

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::MouseButtons buttons = Qt::NoButton) {
  const QPointF global = w.mapToGlobal(QPointF(at));
  QMouseEvent e(type, QPointF(at), global, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// A panel as the window sets it up, at a height whose value grid has a row for 0.
struct Panel {
  TTrackPanel panel;
  Panel() {
    panel.AreaSize().SetMinHeight(-100);
    panel.AreaSize().SetMaxHeight(100);
    int h = 230;
    do panel.resize(607, h++);
    while (panel.Layout().Value.Count % 2 != 0);
  }
  QImage Picture() { return panel.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

class TrackPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void paintsGridSliderAndGraph() {
    Panel f;
    TTrackPanel& panel = f.panel;
    const TGraphLayout l = panel.Layout();
    QCOMPARE(l.Time, (TDivisions{9, 6}));  // 607 px wide
    QRect graphRect;
    float xDiv = 0, yDiv = 0;
    int paints = 0;
    panel.OnDrawGraph = [&](QPainter& p, const QRect& r, float x, float y) {
      graphRect = r;
      xDiv = x;
      yDiv = y;
      p.fillRect(QRect(100, 50, 3, 3), Qt::red);
    };
    panel.OnPaint = [&] { ++paints; };
    panel.SetSlider(0.5f);
    QImage img = f.Picture();

    QCOMPARE(graphRect.topLeft(), QPoint(40, 10));
    QCOMPARE(graphRect.bottom(), l.GraphBottom - 1);
    QCOMPARE(xDiv, l.XScale);
    QCOMPARE(yDiv, l.YScale);
    QCOMPARE(paints, 1);
    QCOMPARE(img.pixel(101, 51), Rgb(255, 0, 0));  // the graph hook's drawing

    const QRgb grid = Rgb(52, 52, 52), black = Rgb(0, 0, 0);
    const int row = l.ValueTop + l.Value.Pixels;  // the second value line
    const int zero = l.ValueTop + l.Value.Count / 2 * l.Value.Pixels;
    const int x = 40 + 10 * l.Time.Pixels + 5;  // between two time lines
    QCOMPARE(img.pixel(x, row), grid);
    QCOMPARE(img.pixel(x, row + 1), black);
    QCOMPARE(img.pixel(x, row - 1), black);
    // The zero line is two pixels thick.
    int thick = 0;
    for (int y = zero - 1; y <= zero + 1; ++y) thick += img.pixel(x, y) == grid;
    QCOMPARE(thick, 2);
    QCOMPARE(img.pixel(40 + 10 * l.Time.Pixels, 60), grid);  // a time line
    QCOMPARE(img.pixel(x, 60), black);

    // The slider shows only while CanSlide is set.
    const int sx = 40 + 270;
    QVERIFY(img.pixel(sx, 60) != Rgb(255, 255, 0));
    panel.SetCanSlide(true);
    img = f.Picture();
    QCOMPARE(img.pixel(sx, 60), Rgb(255, 255, 0));
    QCOMPARE(img.pixel(sx, l.GraphBottom + 4) == Rgb(255, 255, 0), false);  // not over the strip
  }

  void sliderDragsWithinTheTimeRange() {
    Panel f;
    TTrackPanel& panel = f.panel;
    const TGraphLayout l = panel.Layout();
    const int sx = SliderX(l, 0);  // the slider starts at 0
    Mouse(panel, QEvent::MouseMove, {sx, 60}, Qt::NoButton);
    QCOMPARE(panel.PanelCursor(), int(crPanelDefault));  // no slider to grab yet

    panel.SetCanSlide(true);
    Mouse(panel, QEvent::MouseMove, {sx, 60}, Qt::NoButton);
    QCOMPARE(panel.PanelCursor(), int(crPanelHSplit));
    Mouse(panel, QEvent::MouseButtonPress, {sx, 60}, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(panel.Dragging());
    Mouse(panel, QEvent::MouseMove, {40 + 135, 60}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.Slider(), 0.25f);
    Mouse(panel, QEvent::MouseMove, {2000, 60}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.Slider(), 1.0f);  // held at MaxWidth
    Mouse(panel, QEvent::MouseMove, {-50, 60}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.Slider(), 0.0f);  // and at MinWidth
    Mouse(panel, QEvent::MouseButtonRelease, {-50, 60}, Qt::LeftButton);
    QVERIFY(!panel.Dragging());
    Mouse(panel, QEvent::MouseMove, {300, 60}, Qt::NoButton);
    QCOMPARE(panel.PanelCursor(), int(crPanelDefault));

    // A panel too small for its grid has no time to drag to.
    panel.SetSlider(0.5f);
    panel.resize(50, panel.height());
    panel.SetPanelCursor(crPanelHSplit);
    Mouse(panel, QEvent::MouseButtonPress, {40, 60}, Qt::LeftButton, Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, {45, 60}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.Slider(), 0.5f);
    Mouse(panel, QEvent::MouseButtonRelease, {45, 60}, Qt::LeftButton);
  }

  // The hooks see a press before the panel looks for a slider drag and a move after the panel
  // moved the slider; a double-click is reported as the press of the second click first.
  void mouseHooksRunInThePanelsOrder() {
    Panel f;
    TTrackPanel& panel = f.panel;
    panel.SetCanSlide(true);
    QStringList calls;
    panel.OnMouseDown = [&](QMouseEvent&) {
      calls << QStringLiteral("down %1").arg(int(panel.Dragging()));
      panel.SetPanelCursor(crPanelHSplit);  // a hook may hand the press to the slider
    };
    panel.OnMouseMove = [&](QMouseEvent&) {
      calls << QStringLiteral("move %1").arg(panel.Slider());
    };
    panel.OnMouseUp = [&](QMouseEvent&) {
      calls << QStringLiteral("up %1").arg(int(panel.Dragging()));
    };
    panel.OnDblClick = [&](QMouseEvent&) { calls << QStringLiteral("double"); };
    Mouse(panel, QEvent::MouseButtonPress, {300, 60}, Qt::LeftButton, Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, {40 + 270, 60}, Qt::NoButton, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, {40 + 270, 60});
    Mouse(panel, QEvent::MouseButtonDblClick, {40 + 270, 60}, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(calls, (QStringList{"down 0", "move 0.5", "up 1", "down 0", "double"}));
  }

  void mouseMappingRoundTrips() {
    Panel f;
    TTrackPanel& panel = f.panel;
    panel.AreaSize().SetMaxWidth(2);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const TGraphLayout l = panel.Layout();
    const struct {
      float time, value;
    } points[] = {{0, 100}, {0.5f, 0}, {1.25f, -37.5f}, {2, -100}};
    for (const auto& p : points) {
      const TPixel px = KeyPixel(l, panel.AreaSize().MaxHeight(), NewKey(p.time, p.value));
      QVERIFY(qAbs(panel.TimeAt(px.X) - p.time) <= 0.5f / l.XScale);
      QVERIFY(qAbs(panel.ValueAt(px.Y) - p.value) <= 0.5f / l.YScale);
      QCursor::setPos(panel.mapToGlobal(QPoint(px.X, px.Y)));
      QCOMPARE(panel.GetFloatX(), panel.TimeAt(px.X));
      QCOMPARE(panel.GetFloatY(), panel.ValueAt(px.Y));
    }
  }

  void settingsAndCursors() {
    TTrackPanel panel;
    QCOMPARE(panel.AreaSize().MaxHeight(), 100.0f);
    QCOMPARE(panel.AreaSize().MaxWidth(), 1.0f);
    QCOMPARE(panel.AreaDiv(), 5.0f);
    QCOMPARE(panel.AreaTick(), 7);
    panel.SetAreaTick(3);
    QCOMPARE(panel.AreaTick(), 7);
    panel.SetAreaTick(12);
    QCOMPARE(panel.AreaTick(), 10);

    panel.CursorFor = [](int c) -> std::optional<QCursor> {
      if (c == crKeySelect) return QCursor(Qt::CrossCursor);
      return std::nullopt;
    };
    panel.SetPanelCursor(crKeySelect);
    QCOMPARE(panel.cursor().shape(), Qt::CrossCursor);
    panel.SetPanelCursor(crStretchGrab);
    QCOMPARE(panel.cursor().shape(), Qt::OpenHandCursor);
    panel.SetPanelCursor(crPanelDefault);
    QCOMPARE(panel.cursor().shape(), Qt::ArrowCursor);
  }
};

QTEST_MAIN(TrackPanelTest)
#include "TrackPanelTest.moc"
