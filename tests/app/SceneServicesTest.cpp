// The window building the scene of a selection through the 3D view's services, on the sample file
// make-sample writes: the scene root, the clip box, the image preview and the current image, the
// camera framing, a build that ends early, and a scene that goes with its document. Offscreen
// there is no GL view; the services build, frame and free all the same.
#include "AppTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

using namespace dravik;
using namespace dravik::test;

class SceneServicesTest : public QObject {
  Q_OBJECT

 private slots:
  // The graph set shows its model with the clips of its library, framed; the model's texture is
  // the current image and is previewed.
  void selectingTheModelBuildsItsScene() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XGraphSet [1]");
    QVERIFY(s.w.dialogs->messages.empty());
    const TMesh* root = s.Root();
    QVERIFY(root);
    QCOMPARE(root->Name, std::string("Root"));
    QCOMPARE(root->Children.size(), std::size_t{3});
    QCOMPARE(s.w->CurrentPage(), int(kPage3D));

    QCOMPARE(s.w.Control<QComboBox>("AnimBox")->count(), 2);
    QCOMPARE(s.w.Control<QComboBox>("AnimBox")->itemText(0), QStringLiteral("Spin"));
    QCOMPARE(s.w.Control<QComboBox>("AnimBox")->itemText(1), QStringLiteral("Hop"));
    QCOMPARE(s.w.Control<QComboBox>("AnimBox")->currentIndex(), 0);
    QVERIFY(s.w.Control<QToolButton>("EditAnim")->isEnabled());
    QCOMPARE(std::count(s.w.pages->calls.begin(), s.w.pages->calls.end(), "AnimBoxChange"), 1);

    QVERIFY(s.w->ImageViewPage().CurrentImage());
    QCOMPARE(s.w->ImageViewPage().CurrentImage()->Id, 15);
    QCOMPARE(s.w.Control<QLabel>("ImageT32")->size(), QSize(16, 16));
    QVERIFY(!s.w.Control<QPushButton>("ExportImage")->isEnabled());  // the model, not the image, was selected
    QVERIFY(s.w.Control<QAction>("ImportVertexColor1")->isEnabled());

    // The crate spans -0.5..0.5; the small one, at (-1.2, 0.6, 0) scaled by 0.4, reaches x -1.4
    // and y 0.8: the widest extent is 1.9 along x.
    const TViewCamera& camera = s.w.scene->ViewCamera();
    QVERIFY(std::fabs(camera.Distance - 5.7f) < 1e-4f);
    QVERIFY(std::fabs(camera.PanX - 0.45f) < 1e-4f);
    QVERIFY(std::fabs(camera.PanY + 0.15f) < 1e-4f);
    QCOMPARE(camera.Pitch, -20.0f);
    QCOMPARE(s.w.scene->HomeCamera().Distance, camera.Distance);
  }

  // A selected image is previewed and can be exported; another selection frees the scene.
  void selectingAnImageShowsIt() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XGraphSet [1]");
    QVERIFY(s.Root());
    s.Show("XImage [16]");
    QVERIFY(!s.Root());
    QCOMPARE(s.w->CurrentPage(), int(kPageImage));
    QCOMPARE(s.w->ImageViewPage().CurrentImage()->Id, 16);
    QCOMPARE(s.w.Control<QLabel>("ImageT32")->size(), QSize(64, 64));
    QVERIFY(s.w.Control<QPushButton>("ExportImage")->isEnabled());
    QCOMPARE(s.w.Control<QLabel>("LabImgFormat")->text(), QStringLiteral("DXT1"));
  }

  // A body too short for what the builder reads ends the build with a message; the group built
  // before it stays and is framed.
  void reportsABuildThatEndsEarly() {
    Bytes group{0, 0, 0};
    PutVar(group, 2);  // the transform
    PutVar(group, 0);  // no children
    for (int i = 0; i < 5; ++i) PutU32(group, 0);
    PutVar(group, 1);
    FileSpec f;
    f.strings = {"Broken"};
    f.Add("XGroup", group).Add("XTransform", Bytes{0, 0, 0, 1, 2, 3, 4});
    TempDir dir;
    Window w({QStringLiteral("dravik")}, false, true);
    w->OpenDocument(WriteFile(dir, "broken.zyp", f.Build()));
    w.dialogs->messages.clear();
    w.Select(w.Node("XGroup [1]"));
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(w.scene->Scene()->Mesh());
    QCOMPARE(w.scene->Scene()->Mesh()->Kind, std::string("GR"));
  }

  void anotherDocumentTakesTheSceneAway() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XGraphSet [1]");
    QVERIFY(s.Root());
    s.w->OpenDocument(QString::fromStdString(s.dir.File("demo.zyp")));
    QVERIFY(!s.Root());
    QVERIFY(!s.w->ImageViewPage().CurrentImage());
  }
};

QTEST_MAIN(SceneServicesTest)
#include "SceneServicesTest.moc"
