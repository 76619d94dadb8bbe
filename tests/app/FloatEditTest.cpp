// The float edit and its spinner: the drag arithmetic and the pointer wrap as plain functions, then
// the edit's clamping, precision, commits and disabled state, and a drag through mouse events.
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/widgets/PanelX.h"
#include "document/Format.h"

using namespace dravik;

namespace {

// Sends a mouse event to the spinner at a screen position, as a drag delivers it.
void Mouse(QWidget* w, QEvent::Type type, QPoint screen, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(w->mapFromGlobal(screen)), QPointF(screen), QPointF(screen),
                Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

struct SeparatorGuard {
  char saved = DecimalSeparator();
  ~SeparatorGuard() { SetDecimalSeparator(saved); }
};

}  // namespace

class FloatEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Each move: the exponent after it and the value change it makes.
  void spinnerArithmetic_data() {
    QTest::addColumn<double>("exponent");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("exponentAfter");
    QTest::addColumn<double>("delta");
    QTest::newRow("0.01 step, one pixel up") << -2.0 << 0 << 1 << -2.0 << 0.01;
    QTest::newRow("0.01 step, three pixels down") << -2.0 << 0 << -3 << -2.0 << -0.03;
    QTest::newRow("100 pixels left: tenths") << -2.0 << 100 << 1 << -1.0 << 0.1;
    QTest::newRow("200 pixels left: ones") << -2.0 << 200 << 1 << 0.0 << 1.0;
    QTest::newRow("further left stays at ones") << 0.0 << 500 << 2 << 0.0 << 2.0;
    QTest::newRow("half way rounds to even") << -2.0 << 50 << 1 << -1.5 << 0.01;
    QTest::newRow("integer page, right: finer") << 0.0 << -300 << 1 << -3.0 << 0.001;
    QTest::newRow("no finer than 1e-7") << -6.0 << -900 << 1 << -7.0 << 1e-7;
  }
  void spinnerArithmetic() {
    QFETCH(double, exponent);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(double, exponentAfter);
    QFETCH(double, delta);
    const TSpinStep s = SpinMove(exponent, dx, dy);
    QCOMPARE(s.Exponent, exponentAfter);
    QVERIFY(std::abs(s.Delta - delta) < 1e-12);
  }

  void startExponent() {
    QCOMPARE(SpinStartExponent(0.01), -2.0);
    QCOMPARE(SpinStartExponent(1), 0.0);
    // A step of 0 or less has no logarithm: it counts as 1.
    QCOMPARE(SpinStartExponent(0), 0.0);
    QCOMPARE(SpinStartExponent(-5), 0.0);
  }

  void pointerWrap_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("to");  // (-1, -1): no jump
    const QRect d(0, 0, 1280, 900);
    QTest::newRow("inside") << d << QPoint(600, 400) << QPoint(-1, -1);
    QTest::newRow("right edge") << d << QPoint(1270, 400) << QPoint(15, 400);
    QTest::newRow("left edge") << d << QPoint(10, 400) << QPoint(1264, 400);
    QTest::newRow("bottom edge") << d << QPoint(600, 890) << QPoint(600, 15);
    QTest::newRow("top edge") << d << QPoint(600, 3) << QPoint(600, 884);
    // Both axes in one jump, so the next move does not count the other axis's jump.
    QTest::newRow("corner") << d << QPoint(1275, 895) << QPoint(15, 15);
    QTest::newRow("second screen left of the first")
        << QRect(-1280, 0, 2560, 900) << QPoint(-1270, 400) << QPoint(1264, 400);
  }
  void pointerWrap() {
    QFETCH(QRect, desktop);
    QFETCH(QPoint, pos);
    QFETCH(QPoint, to);
    const auto jump = SpinWrap(pos, desktop);
    if (to == QPoint(-1, -1)) QVERIFY(!jump);
    else QCOMPARE(jump.value_or(QPoint(-1, -1)), to);
  }

  void parsesInTheUserSeparator() {
    SeparatorGuard guard;
    double v = 0;
    QVERIFY(ParseFloatText(QStringLiteral(" 1.5 "), v));
    QCOMPARE(v, 1.5);
    QVERIFY(ParseFloatText(QStringLiteral("+2e3"), v));
    QCOMPARE(v, 2000.0);
    for (const char* bad : {"", "abc", "1.5x", "1,5", "--1", "++1"})
      QVERIFY2(!ParseFloatText(QString::fromLatin1(bad), v), bad);
    SetDecimalSeparator(',');
    QVERIFY(ParseFloatText(QStringLiteral("1,25"), v));
    QCOMPARE(v, 1.25);
    QVERIFY(!ParseFloatText(QStringLiteral("1.25"), v));
    QCOMPARE(FloatText(1.25, 1), QStringLiteral("1,2"));
  }

  // What a refused number says it is: beyond a double's range either way, with its sign, in the
  // user's separator; anything that is no number in form says nothing.
  void numbersBeyondADouble() {
    SeparatorGuard guard;
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<const char*, double> beyond[] = {
        {"1e999", inf}, {" -2.5e400 ", -inf}, {"1e-999", 0.0}, {"0.0000001e-400", 0.0}};
    for (const auto& [text, value] : beyond) {
      const std::optional<double> v = NumberBeyondRange(QString::fromLatin1(text));
      QVERIFY2(v && *v == value, text);
    }
    QVERIFY(std::signbit(NumberBeyondRange(QStringLiteral("-1e-999")).value_or(1)));
    for (const char* none : {"1.5", "nan", "inf", "e999", "1e", "1.5.5e999", "1,5e999", ""})
      QVERIFY2(!NumberBeyondRange(QString::fromLatin1(none)), none);
    SetDecimalSeparator(',');
    QCOMPARE(NumberBeyondRange(QStringLiteral("1,5e999")).value_or(0), inf);
  }

  void clampsShowsAndNotifies() {
    QWidget parent;
    TEditX e(&parent);
    std::vector<double> shown;
    e.FloatFunc = [&](double v) { shown.push_back(v); };
    e.MinValue = 0;
    e.MaxValue = 255;
    e.SetPrecision(0);
    e.SetFloatVal(300);
    QCOMPARE(e.GetValue(), 255.0);
    QCOMPARE(e.FloatVal(), 255.0);
    QCOMPARE(e.text(), QStringLiteral("255"));
    e.SetFloatVal(-4);
    QCOMPARE(e.GetValue(), 0.0);
    // Only values that were shown reach FloatFunc: the clamped ones.
    QCOMPARE(shown.back(), 0.0);
    QVERIFY(std::find(shown.begin(), shown.end(), 300.0) == shown.end());

    // Both limits 0: anything goes.
    e.MinValue = e.MaxValue = 0;
    e.SetFloatVal(-1e9);
    QCOMPARE(e.GetValue(), -1e9);
  }

  void precisionIsKeptToZeroToSixteen() {
    QWidget parent;
    TEditX e(&parent);
    e.SetFloatVal(0.5);
    QCOMPARE(e.text(), QStringLiteral("0.500000"));  // six by default
    e.SetPrecision(20);
    QCOMPARE(e.Precision(), 16);
    QCOMPARE(e.text(), QStringLiteral("0.5000000000000000"));
    e.SetPrecision(-3);
    QCOMPARE(e.Precision(), 0);
    QCOMPARE(e.text(), QStringLiteral("0"));
  }

  void commitsTypedNumbersAndRefusesOthers() {
    QWidget parent;
    TEditX e(&parent);
    int done = 0;
    e.OnDone = [&] { ++done; };
    e.SetPrecision(2);
    e.SetFloatVal(1);
    e.setText(QStringLiteral("2.5"));
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(e.GetValue(), 2.5);
    QCOMPARE(e.text(), QStringLiteral("2.50"));
    QCOMPARE(done, 1);
    QCOMPARE(e.selectedText(), e.text());

    e.setText(QStringLiteral("two"));
    QTest::keyClick(&e, Qt::Key_Enter);
    QCOMPARE(e.text(), QStringLiteral("2.50"));  // the last accepted text is back
    QCOMPARE(e.GetValue(), 2.5);
    QCOMPARE(done, 2);  // and the entry still ends
  }

  // Texts the number reader would take, or that lie beyond a double, hold no value an edit may
  // keep: typed and ended with Enter or by leaving the edit, each brings the last accepted text
  // back. Within limits a NaN would otherwise slip past both bounds. Numbers written the same ways
  // still go in.
  void nonFiniteTextsAreRefused_data() {
    QTest::addColumn<int>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // the text after the entry
    QTest::addColumn<double>("value");
    const QString kept = QStringLiteral("1.50");
    for (const char* text :
         {"nan", "-nan", "NaN", "nan(1)", "inf", "-inf", "INF", "Infinity", "1e999", "-1e999"})
      QTest::newRow(text) << int('.') << QString::fromLatin1(text) << kept << 1.5;
    QTest::newRow("1e3") << int('.') << QStringLiteral("1e3") << QStringLiteral("1000.00")
                         << 1000.0;
    QTest::newRow("-0") << int('.') << QStringLiteral("-0") << QStringLiteral("0.00") << 0.0;
    QTest::newRow("comma: 12,5") << int(',') << QStringLiteral("12,5") << QStringLiteral("12,50")
                                 << 12.5;
    QTest::newRow("comma: -inf") << int(',') << QStringLiteral("-inf") << QStringLiteral("1,50")
                                 << 1.5;
  }
  void nonFiniteTextsAreRefused() {
    QFETCH(int, separator);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, value);
    SeparatorGuard guard;
    SetDecimalSeparator(static_cast<char>(separator));
    QWidget window;
    TEditX e(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    e.SetPrecision(2);
    e.MinValue = -100;
    e.MaxValue = 100000;
    e.SetFloatVal(1.5);
    int done = 0;
    e.OnDone = [&] { ++done; };
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const bool byEnter : {true, false}) {
      e.SetFloatVal(1.5);
      e.setFocus();
      e.selectAll();
      QTest::keyClicks(&e, typed);
      QCOMPARE(e.text(), typed);
      if (byEnter) QTest::keyClick(&e, Qt::Key_Return);
      else other->setFocus();
      QCOMPARE(e.text(), shown);
      QCOMPARE(e.GetValue(), value);
      QCOMPARE(e.FloatVal(), value);
      QVERIFY(std::isfinite(e.GetValue()));
    }
    QCOMPARE(done, 2);  // refused or not, the entry ends
  }

  // Passing through an edit that shows fewer decimals than its value has must not round it.
  void anUntouchedTextKeepsTheExactValue() {
    QWidget parent;
    TEditX e(&parent);
    e.SetPrecision(2);
    e.SetFloatVal(0.123456);
    QCOMPARE(e.text(), QStringLiteral("0.12"));
    e.CommitText();
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(e.GetValue(), 0.123456);
  }

  void disabledStaysFocusableButReadOnly() {
    QWidget parent;
    TEditX e(&parent);
    e.setEnabled(false);
    QVERIFY(e.isEnabled());
    QVERIFY(e.isReadOnly());
    QVERIFY(!e.EditEnabled());
    QVERIFY(!e.Spinner()->isEnabled());
    QCOMPARE(e.palette().color(QPalette::Base).rgb() & 0xFFFFFFu, EditDisabledColor());
    e.SetEditEnabled(true);
    QVERIFY(!e.isReadOnly());
    QVERIFY(e.Spinner()->isEnabled());
    QCOMPARE(e.palette().color(QPalette::Base).rgb() & 0xFFFFFFu, EditColor());
  }

  void labelAndSpinnerSitBesideTheEdit() {
    QWidget parent;
    TEditX e(&parent);
    e.SetLabelText(QStringLiteral("Alpha"));
    parent.show();
    e.setGeometry(80, 10, 100, 21);
    QCOMPARE(e.Spinner()->geometry(), QRect(180, 10, 13, 21));
    QCOMPARE(e.Label()->geometry().right(), 80 - 5 - 1);
    QCOMPARE(e.Label()->parentWidget(), &parent);
  }

  // A drag: up adds steps, the text follows, the limits hold, and the release ends the entry
  // with value and text in step.
  void dragChangesTheValue() {
    QWidget parent;
    parent.resize(300, 100);
    TEditX e(&parent);
    e.setGeometry(80, 10, 100, 21);
    e.SetFloatDiv(1);
    e.SetPrecision(0);
    e.MinValue = 0;
    e.MaxValue = 255;
    e.SetFloatVal(250);
    int done = 0;
    e.OnDone = [&] { ++done; };
    TSpinFloatX* s = e.Spinner();
    Mouse(s, QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton);
    QVERIFY(s->Dragging());
    Mouse(s, QEvent::MouseMove, {400, 397}, Qt::LeftButton);
    QCOMPARE(e.GetValue(), 253.0);
    QCOMPARE(e.text(), QStringLiteral("253"));
    Mouse(s, QEvent::MouseMove, {400, 380}, Qt::LeftButton);
    QCOMPARE(e.GetValue(), 255.0);
    QCOMPARE(e.text(), QStringLiteral("255"));
    Mouse(s, QEvent::MouseButtonRelease, {400, 380}, Qt::NoButton);
    QVERIFY(!s->Dragging());
    QCOMPARE(done, 1);
    // The drag's value is the edit's own now: leaving the edit keeps it.
    e.CommitText();
    QCOMPARE(e.FloatVal(), 255.0);
  }
};

QTEST_MAIN(FloatEditTest)
#include "FloatEditTest.moc"
