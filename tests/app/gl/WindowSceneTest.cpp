// The window's 3D view on a real GL context (Mesa's software renderer on a virtual X display)
// showing the scene of a selection: the sample's textured crate, a drawing failure reported at
// every later selection, and textures that go with their document.
#include "../AppTestSupport.h"

#include <QPushButton>

#include "app/widgets/OpenGLBox.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// The sample, with the window on screen and its view up.
struct ShownSample : Sample {
  TOpenGLBox* box = nullptr;
  T3DView* view = nullptr;

  bool Up() {
    box = qobject_cast<TOpenGLBox*>(w.Control<QWidget>("OpenGLBox"));
    view = w.scene->View();
    if (!made || !box || !view) return false;
    w->resize(1000, 700);
    w->show();
    return QTest::qWaitForWindowExposed(w.form.get()) &&
           QTest::qWaitFor([this] { return view->Ready(); }, 5000);
  }
  QRgb CentrePixel() {
    const QImage picture = box->grabFramebuffer();
    return picture.pixel(picture.width() / 2, picture.height() / 2);
  }
};

QString Describe(QRgb p) { return QString("%1 %2 %3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)); }

}  // namespace

class WindowSceneTest : public QObject {
  Q_OBJECT

 private slots:
  // The view frames the crate: its centre shows the crate's wood, brown (blue well below red),
  // not the near-white of its vertex colours alone.
  void theSampleModelShowsTextured() {
    ShownSample s;
    QVERIFY(s.Up());
    s.Show("XGraphSet [1]");
    QVERIFY(s.w.dialogs->messages.empty());
    QCOMPARE(s.view->Textures().Count(), std::size_t{1});
    const QRgb centre = s.CentrePixel();
    QVERIFY2(
        qRed(centre) > 60 && qBlue(centre) < 0.6 * qRed(centre) && qGreen(centre) < qRed(centre),
        qPrintable(Describe(centre)));
    QVERIFY(!s.view->Meshes().State().DrawFailed);
  }

  // Once a node's faces named a corner its arrays lack, the view draws no nodes, and every
  // selection of a container says so.
  void aDrawingFailureIsReportedAtEverySelection() {
    ShownSample s;
    QVERIFY(s.Up());
    s.Show("XGraphSet [1]");
    // Texture coordinates for fewer corners than the crate's faces use.
    s.Root()->Children[0]->TexCoords1.resize(2);
    s.CentrePixel();
    QVERIFY(s.view->Meshes().State().DrawFailed);
    QVERIFY(s.w.dialogs->messages.empty());
    for (const char* caption : {"XShape [10]", "XGraphSet [1]"}) {
      s.w.dialogs->messages.clear();
      s.Show(caption);
      QCOMPARE(s.w.dialogs->Texts(), QStringList{"It's official, you suck!!! OpenGL Crash..."});
      QCOMPARE(s.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    }
    // Nothing of the model shows: the middle of the view is the black between grid lines or a
    // grid line's grey.
    const QRgb centre = s.CentrePixel();
    QVERIFY2(qRed(centre) == qGreen(centre) && qGreen(centre) == qBlue(centre),
             qPrintable(Describe(centre)));
  }

  void texturesGoWithTheirDocument() {
    ShownSample s;
    QVERIFY(s.Up());
    s.Show("XGraphSet [1]");
    const GLuint name = s.view->Textures().Name(14);
    QVERIFY(name != 0);
    s.w->OpenDocument(QString::fromStdString(s.dir.File("demo.zyp")));
    QCOMPARE(s.view->Textures().Count(), std::size_t{0});
    s.box->makeCurrent();
    QVERIFY(!s.box->GL()->glIsTexture(name));
  }
};

QTEST_MAIN(WindowSceneTest)
#include "WindowSceneTest.moc"
