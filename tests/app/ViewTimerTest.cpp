// The view timer and the audio device sleep while nothing moves: the sample open in a window with
// the real 3D view and audio page, the timer started by the buttons and the sound a user clicks
// and standing again once what moved has stopped.
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "AppTestSupport.h"
#include "app/AudioPageServices.h"
#include "app/View3DServices.h"
#include "app/widgets/WaveBox.h"
#include "support/SampleFile.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// The sample in the window as the program puts it together.
struct TimerWindow {
  TempDir dir;
  std::unique_ptr<TFormZyp> form;
  T3DViewServices* view = nullptr;
  TAudioPageServices* audio = nullptr;

  TimerWindow() {
    form = std::make_unique<TFormZyp>();
    form->SetDialogs(std::make_unique<FakeDialogs>());
    auto a = std::make_unique<TAudioPageServices>(*form);
    audio = a.get();
    auto v = std::make_unique<T3DViewServices>(*form, std::move(a));
    view = v.get();
    form->SetPageServices(std::move(v));
    form->FormCreate({QStringLiteral("dravik")});
    form->resize(1000, 728);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The audio library starts right after the window's first picture.
    QTRY_VERIFY(form->FSoundOk);
    const std::string file = dir.File("demo.zyp");
    QVERIFY(WriteSampleFile(file));
    form->SelectEdition(Edition::Q3D);
    form->OpenDocument(QString::fromStdString(file));
  }
  QTimer* Timer() const { return Control<QTimer>(form.get(), "Timer1"); }
  QToolButton* Button(const char* name) const { return Control<QToolButton>(form.get(), name); }
  void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
  TAudioPage& Sound() const { return audio->Page(); }
  void Show(const QString& caption) const {
    auto* model = form->ClassModel();
    for (TClassNode* n = model->First(); n; n = model->Next(n))
      if (QString::fromStdString(n->Caption()).startsWith(caption)) {
        // The node selected already is shown again as a double-click shows it.
        const QModelIndex index = model->IndexOf(n);
        if (form->ClassTreeView()->currentIndex() == index) form->ClassTreeDblClick();
        else form->ClassTreeView()->setCurrentIndex(index);
        return;
      }
    QFAIL(qPrintable(caption));
  }
  // Nothing moves: the timer has stood for a while, and the audio device is closed.
  bool Idle() const {
    QTest::qWait(100);
    return !Timer()->isActive() && !Sound().Engine.DeviceOpen();
  }
};

}  // namespace

class ViewTimerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  }

  // A model with clips shown, the "Animation" button up: nothing moves. Each of the auto-rotate
  // and the "Animation" buttons runs the timer while it is down; the turn and the clip go on
  // with it, and the timer stands again once the button is up.
  void runsWhileAButtonMovesThePicture() {
    TimerWindow w;
    QVERIFY(w.form->FSoundOk);
    w.Show(QStringLiteral("XGraphSet [1]"));
    QVERIFY(w.view->AnimPresent());
    QVERIFY(w.Idle());

    const float yaw = w.view->ViewCamera().Yaw;
    w.Click("RotateBut");
    QVERIFY(w.Timer()->isActive());
    QTRY_VERIFY(w.view->ViewCamera().Yaw > yaw + 1);
    w.Click("RotateBut");
    QTRY_VERIFY(w.Idle());
    const float stood = w.view->ViewCamera().Yaw;
    QTest::qWait(100);
    QCOMPARE(w.view->ViewCamera().Yaw, stood);

    w.Click("AnimButton");
    QVERIFY(w.Timer()->isActive());
    const float clock = w.view->Animation().Clock.Elapsed;
    QTRY_VERIFY(w.view->Animation().Clock.Elapsed != clock);
    QTest::qWait(100);
    QVERIFY(w.Timer()->isActive());
    w.Click("AnimButton");
    QTRY_VERIFY(w.Idle());
  }

  // A sound opens the device and runs the timer while it plays; pausing it lets both sleep,
  // resuming wakes them, and when it has played to its end the play cursor stands there and
  // both sleep again.
  void runsWhileASoundPlays() {
    TimerWindow w;
    QVERIFY(w.Idle());
    w.Show(QStringLiteral("XSampleData"));
    QCOMPARE(w.form->CurrentPage(), int(kPageAudio));
    QVERIFY(w.Sound().Playing());
    QVERIFY(w.Timer()->isActive());
    QVERIFY(w.Sound().Engine.DeviceOpen());

    w.Click("OggPause");
    QTRY_VERIFY(w.Idle());
    const std::uint64_t held = w.Sound().Engine.ChannelGetPosition(w.Sound().PlayChannel);
    QTest::qWait(100);
    QCOMPARE(w.Sound().Engine.ChannelGetPosition(w.Sound().PlayChannel), held);
    w.Click("OggPause");
    QVERIFY(w.Timer()->isActive());
    QVERIFY(w.Sound().Engine.DeviceOpen());

    QTRY_VERIFY_WITH_TIMEOUT(!w.Sound().Playing(), 5000);
    QTRY_VERIFY(w.Idle());
    const std::uint64_t end = w.Sound().Engine.ChannelGetLength(w.Sound().PlayChannel);
    const TWavePicture& picture = Control<TWaveBox>(w.form.get(), "PB")->Picture();
    QCOMPARE(picture.Lines.back().Color, kWaveWhite);
    QCOMPARE(std::uint64_t(picture.Lines.back().X1), end / w.Sound().BytesPerColumn);
  }

  // The animation editor holds the timer: what starts moving meanwhile waits for the editor to
  // let it go.
  void theEditorHoldsTheTimer() {
    TimerWindow w;
    QVERIFY(w.Idle());
    w.form->SetViewTimerRunning(false);
    w.Show(QStringLiteral("XSampleData"));
    QVERIFY(w.Sound().Playing());
    QVERIFY(!w.Timer()->isActive());
    w.form->SetViewTimerRunning(true);
    QVERIFY(w.Timer()->isActive());
    QTest::qWait(100);
    QVERIFY(w.Timer()->isActive());
  }
};

QTEST_MAIN(ViewTimerTest)
#include "ViewTimerTest.moc"
