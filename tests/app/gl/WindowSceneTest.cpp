// The window's 3D view on a real GL context (Mesa's software renderer on a virtual X display)
// showing the scene of a selection: the sample's textured crate, a shape drawn without the arrays
// too short for its faces (said in the status bar), a damaged crate repaired through "Import 3DS",
// a drawing failure reported at every later selection until another document is opened, and
// textures that go with their document.
#include "../AppTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

#include "animation/AnimEditor.h"
#include "animation/AnimKeys.h"
#include "app/dialogs/FormAsk.h"
#include "app/pages/AnimEditorPage.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/OpenGLBox.h"
#include "models/File3ds.h"
#include "support/CubeModel.h"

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
  // The status bar's line on the model shown.
  QString Notes() { return w.Control<QLabel>("SceneNotes")->text(); }
  QRgb CentrePixel() {
    const QImage picture = box->grabFramebuffer();
    return picture.pixel(picture.width() / 2, picture.height() / 2);
  }
  // The share of the middle of the view (half its width and height) that shows a model: neither
  // the black background nor the grey of the grid.
  double ModelShare() {
    const QImage picture = box->grabFramebuffer();
    const int width = picture.width(), height = picture.height();
    int model = 0, all = 0;
    for (int y = height / 4; y < 3 * height / 4; ++y)
      for (int x = width / 4; x < 3 * width / 4; ++x, ++all) {
        const QRgb p = picture.pixel(x, y);
        const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
        const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
        if (hi - lo > 8) ++model;
      }
    return all ? double(model) / all : 0;
  }
};

QString Describe(QRgb p) { return QString("%1 %2 %3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)); }

// The sample with a change made to its document, saved under another name; empty when the sample
// is not as the change expects.
QString WriteChangedSample(const TempDir& dir, const char* name,
                           const std::function<bool(TZyp&)>& change) {
  TZyp doc;
  FakeUiLinks ui;
  std::string caption;
  if (!doc.LoadZypFileName(dir.File("demo.zyp"), Edition::Q3D, caption, false, ui)) return {};
  if (!change(doc)) return {};
  return QString::fromStdString(doc.SaveToFile(dir.File(name)));
}

// The sample as an edited export can leave it: the crate's set of texture coordinates stored
// empty, and the small crate, which shares the crate's geometry, without a shader, so that it is
// drawn untextured from the same arrays.
bool EmptyTexCoords(TZyp& doc) {
  TContainer* texCoords = doc.Containers[25];
  TContainer* smallCrate = doc.Containers[11];
  if (texCoords->Type != XTypes::XTexCoord2fSet || smallCrate->Type != XTypes::XShape) return false;
  texCoords->SetArray({}, 0, 8);
  // The shape's 4 leading bytes, then its shader's Id.
  std::uint8_t& shader = smallCrate->MutableBytes()[TContainer::Body() + 4];
  if (shader != 12) return false;
  shader = 0;
  return true;
}

// The crate's coordinates cut to 20 of the 24 points its faces use.
bool CutCoordinates(TZyp& doc) {
  TContainer* coords = doc.Containers[22];
  if (coords->Type != XTypes::XCoord3fSet) return false;
  const Bytes kept(coords->Bytes().begin() + TContainer::Body() + 1,
                   coords->Bytes().begin() + TContainer::Body() + 1 + 20 * 12);
  coords->SetArray(kept, 20, 12);
  return true;
}

// The crate's wood: brown, blue well below red.
bool ShowsWood(QRgb p) { return qRed(p) > 60 && qBlue(p) < 0.6 * qRed(p) && qGreen(p) < qRed(p); }

// Some part of a model lies at the view's centre, lit: no channel as dark as the black between
// the grid lines, and not the grid's grey.
bool ShowsModel(QRgb p) {
  return std::min({qRed(p), qGreen(p), qBlue(p)}) > 60 &&
         !(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
}

// The clip-choice dialog answered "Edit clip", as a user would.
class EditClipAsk : public TFormAsk {
 public:
  int exec() override {
    Button1->click();
    return result();
  }
};

// A mouse event on the view, as the platform sends it.
void ViewMouse(TOpenGLBox* box, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  const QPointF global = box->mapToGlobal(QPointF(at));
  QMouseEvent e(type, QPointF(at), global, global, button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &e);
}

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
    QVERIFY2(ShowsWood(centre), qPrintable(Describe(centre)));
    QVERIFY(!s.view->Meshes().State().DrawFailed);
  }

  // The 83-unit cube of another program's 3DS file comes in over the 1-unit crate: the view frames
  // it and shows it, where the crate's framing would put the eye inside it with only the grid in
  // sight. The same file again, once the user has panned the view away from the cube, frames it
  // again: a model that came back at its size but out of sight is brought into it.
  void anImportOfAnotherSizeIsShown() {
    ShownSample s;
    QVERIFY(s.Up());
    s.Show("XShape [10]");
    QVERIFY2(s.ModelShare() > 0.1, qPrintable(QString::number(s.ModelShare())));
    s.w.dialogs->openAnswer =
        QStringLiteral(DRAVIK_SHARED_DATA) + QStringLiteral("/3ds/cube_with_diffuse_texture.3DS");
    s.w.Control<QPushButton>("Import3DS")->click();
    QVERIFY(s.w->Doc().Containers[22]->OwnsData());
    QVERIFY(s.w.scene->ViewCamera().Distance > 240);
    QVERIFY2(s.ModelShare() > 0.3, qPrintable(QString::number(s.ModelShare())));

    s.w.scene->ViewCamera().PanY += 1000;
    QVERIFY2(s.ModelShare() < 0.01, qPrintable(QString::number(s.ModelShare())));
    s.w.Control<QPushButton>("Import3DS")->click();
    QVERIFY2(s.ModelShare() > 0.3, qPrintable(QString::number(s.ModelShare())));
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

  // The crate without texture coordinates is drawn untextured, which the status bar says with its
  // container named; the small crate of the same geometry, untextured anyway, is drawn without a
  // word. Neither selection shows a box.
  void aShapeWhoseArraysDoNotFitIsDrawnWithoutThem() {
    ShownSample s;
    QVERIFY(s.Up());
    const QString bad = WriteChangedSample(s.dir, "bad crate.zyp", EmptyTexCoords);
    QVERIFY(!bad.isEmpty());
    s.w->OpenDocument(bad);
    s.w.dialogs->messages.clear();
    s.Show("XShape [10]");
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    QCOMPARE(s.Notes(), QStringLiteral("XShape [10] \"Crate\" is drawn without its texture "
                                       "coordinates: its faces use 24 vertices, and it has 0 "
                                       "texture coordinates"));
    QVERIFY(s.Root());
    QRgb centre = s.CentrePixel();
    QVERIFY2(ShowsModel(centre) && !ShowsWood(centre), qPrintable(Describe(centre)));
    QVERIFY(!s.view->Meshes().State().DrawFailed);

    s.w.dialogs->messages.clear();
    s.Show("XShape [11]");
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    QCOMPARE(s.Notes(), QString());
    QVERIFY(s.Root());
    centre = s.CentrePixel();
    QVERIFY2(ShowsModel(centre), qPrintable(Describe(centre)));
    QVERIFY(!s.view->Meshes().State().DrawFailed);
  }

  // A damaged crate is shown with what can be shown and stays in reach of the exchange buttons: a
  // 3DS file without texture coordinates, imported through "Import 3DS", repairs it, and the
  // repaired crate is drawn whole, without a message, and goes out through "Export 3DS".
  void aDamagedCrateIsRepairedThroughImport3ds() {
    struct Case {
      const char* file;
      bool (*change)(TZyp&);
      const char* says;  // the selection's message, after the crate's caption
      bool drawn;        // some of the damaged crate is drawn
    };
    const Case cases[] = {
        {"no coordinates.zyp", EmptyTexCoords,
         " is drawn without its texture coordinates: its faces use 24 vertices, and it has 0 "
         "texture coordinates",
         true},
        {"cut vertices.zyp", CutCoordinates,
         " is not shown: its faces use 24 vertices, but it has 20", false},
    };
    for (const Case& c : cases) {
      ShownSample s;
      QVERIFY(s.Up());
      const QString damaged = WriteChangedSample(s.dir, c.file, c.change);
      QVERIFY(!damaged.isEmpty());
      s.w->OpenDocument(damaged);
      s.w.dialogs->messages.clear();
      s.Show("XShape [10]");
      QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
      QCOMPARE(s.Notes(), QStringLiteral("XShape [10] \"Crate\"") + QString::fromLatin1(c.says));
      QVERIFY(s.Root());
      QCOMPARE(s.ModelShare() > 0.05, c.drawn);
      QVERIFY(!s.view->Meshes().State().DrawFailed);
      auto* import = s.w.Control<QPushButton>("Import3DS");
      auto* exportButton = s.w.Control<QPushButton>("Export3DS");
      QVERIFY(import->isEnabled() && exportButton->isEnabled());

      // A crate whose faces lack vertices cannot go out; the refusal names it.
      s.w.dialogs->messages.clear();
      const QString before = QString::fromStdString(s.dir.File("before.3ds"));
      s.w.dialogs->saveAnswer = before;
      QTest::mouseClick(exportButton, Qt::LeftButton);
      if (!c.drawn) {
        QCOMPARE(s.w.dialogs->Texts().size(), 1);
        QVERIFY2(s.w.dialogs->Texts()[0].contains(
                     "a face of \"Crate\" names vertex 22, but it has 20 vertices"),
                 qPrintable(s.w.dialogs->Texts()[0]));
        QVERIFY(!QFile::exists(before));
      }

      const std::string cube = s.dir.File("cube.3ds");
      WriteFileBytes(cube, UntexturedCube3ds());
      s.w.dialogs->messages.clear();
      s.w.dialogs->openAnswer = QString::fromStdString(cube);
      QTest::mouseClick(import, Qt::LeftButton);
      QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
      QCOMPARE(s.Notes(), QString());
      // A zero pair for each of the cube's vertices, so that the textured crate draws them.
      ByteReader coords = s.w->Doc().Containers[25]->Reader(TContainer::Body());
      QCOMPARE(ReadVarInt(coords), 8);
      QVERIFY(s.Root());
      QCOMPARE(s.Root()->LeftOut, std::uint8_t{0});
      QVERIFY2(s.ModelShare() > 0.1, qPrintable(QString::number(s.ModelShare())));
      QVERIFY(!s.view->Meshes().State().DrawFailed);

      const std::string out = s.dir.File("crate.3ds");
      s.w.dialogs->saveAnswer = QString::fromStdString(out);
      QTest::mouseClick(exportButton, Qt::LeftButton);
      QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
      TMesh read(nullptr);
      Read3ds(read, test::ReadFileBytes(out));
      QCOMPARE(read.Vertices.size(), std::size_t{8});
      QCOMPARE(read.Faces.size(), std::size_t{12});
      QCOMPARE(read.TexCoords1.size(), std::size_t{8});
    }
  }

  // A failed drawing stops the drawing of its document only: the next document opened is drawn,
  // and selecting in it reports nothing.
  void aDrawingFailureEndsWithItsDocument() {
    ShownSample s;
    QVERIFY(s.Up());
    s.Show("XGraphSet [1]");
    s.Root()->Children[0]->TexCoords1.resize(2);
    s.CentrePixel();
    QVERIFY(s.view->Meshes().State().DrawFailed);
    s.w->OpenDocument(QString::fromStdString(s.dir.File("demo.zyp")));
    QVERIFY(!s.view->Meshes().State().DrawFailed);
    s.w.dialogs->messages.clear();
    s.Show("XGraphSet [1]");
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    const QRgb centre = s.CentrePixel();
    QVERIFY2(ShowsWood(centre), qPrintable(Describe(centre)));
    QVERIFY(!s.view->Meshes().State().DrawFailed);
  }

  // In the animation editor a move drag of the sample's "Root" along X becomes keys of a new
  // "pos" X track, and the key it set, the second, is the selected one: red on the graph. A drag
  // records where it ended even when no frame was drawn since its last move.
  void aDragRecordsWhereItEndsAndSelectsItsKey() {
    ShownSample s;
    QVERIFY(s.Up());
    s.Show("XGraphSet [1]");
    EditClipAsk ask;
    s.w->DialogForms().FormAsk = &ask;
    struct Restore {
      TFormZyp& form;
      ~Restore() { form.DialogForms().FormAsk = nullptr; }
    } restore{*s.w.form};
    s.w.Control<QToolButton>("EditAnim")->click();
    TAnimEditor& editor = s.w->View3DPage().AnimEditor().Editor();
    QVERIFY(editor.EditorOpen);
    TMesh* root = s.Root()->FindByName("Root");
    QVERIFY(root);
    // The node chosen in the view: its marker under the pointer, then a click.
    s.box->grabFramebuffer();
    TViewState& state = s.view->State();
    const auto pointerAt = [&](const TMatrix& m, const TVec3& local) {
      const TVec3 world = TransformPoint(m, local);
      TViewCamera camera = state.ViewCamera;
      const auto frame = FrameProjection(camera, state.ViewWidth, state.ViewHeight);
      const TVec3D w =
          *Project({world.x, world.y, world.z},
                   TViewTransform{IdentityMatrixD(), frame->Projection, frame->Viewport});
      return QPoint(static_cast<int>(std::floor(w.x)),
                    state.ViewHeight - 1 - static_cast<int>(std::floor(w.y)));
    };
    const TScenePose* pose = s.view->Meshes().Pose();
    QVERIFY(pose);
    const auto entry = std::find_if(pose->Nodes.begin(), pose->Nodes.end(),
                                    [root](const TNodePose& n) { return n.Node == root; });
    QVERIFY(entry != pose->Nodes.end());
    const TMatrix rootWorld = entry->World;
    s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.w.form.get()));
    s.box->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return s.box->hasFocus(); }, 2000));
    const QPoint marker = pointerAt(rootWorld, {0, 0, 0});
    ViewMouse(s.box, QEvent::MouseMove, marker, Qt::NoButton, Qt::NoButton);
    ViewMouse(s.box, QEvent::MouseButtonPress, marker, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(s.box, QEvent::MouseButtonRelease, marker, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(s.w.scene->SelectedId(), root->Index);
    QCOMPARE(editor.SelectedMesh, root);

    auto* move = s.w.Control<QToolButton>("MoveBut");
    QVERIFY(move->isEnabled());
    move->click();
    s.box->setFocus();
    s.box->grabFramebuffer();  // the manipulator goes to the node
    const float scale = static_cast<float>(ManipulatorScale(state.ViewCamera));
    const QPoint handle = pointerAt(state.GizmoMatrix, {0.6f * scale, 0, 0});
    ViewMouse(s.box, QEvent::MouseMove, handle, Qt::NoButton, Qt::NoButton);
    QCOMPARE(state.ActiveAxis, int{AxisX});
    ViewMouse(s.box, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(state.Moving);
    s.box->grabFramebuffer();  // the drag's first frame takes its start
    const QPoint to = pointerAt(state.GizmoMatrix, {1.2f * scale, 0, 0});
    ViewMouse(s.box, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    s.box->grabFramebuffer();
    ViewMouse(s.box, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    TAnimClip* clip = s.w.scene->Animation().CurrentClip();
    const TKeyData* track = clip->FindTrack("Root", MakeKeyType(kkPos, 0));
    QVERIFY(track);
    QCOMPARE(track->Keys.size(), std::size_t{2});
    QVERIFY(track->Keys[1].Value != track->Keys[0].Value);
    QVERIFY(editor.SelectedKey == &track->Keys[1]);

    // A quick drag: the press, two moves and the release elsewhere come with no frame between
    // them. The key takes the value where the button went up.
    s.box->grabFramebuffer();  // the manipulator where the user sees it
    const float before = track->Keys[1].Value;
    const TMatrix gizmo = state.GizmoMatrix;
    const QPoint grip = pointerAt(gizmo, {0.6f * scale, 0, 0});
    const QPoint end = pointerAt(gizmo, {1.5f * scale, 0, 0});
    ViewMouse(s.box, QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    QCOMPARE(state.ActiveAxis, int{AxisX});
    ViewMouse(s.box, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(state.Moving);
    ViewMouse(s.box, QEvent::MouseMove, pointerAt(gizmo, {0.9f * scale, 0, 0}), Qt::NoButton,
              Qt::LeftButton);
    ViewMouse(s.box, QEvent::MouseMove, pointerAt(gizmo, {1.1f * scale, 0, 0}), Qt::NoButton,
              Qt::LeftButton);
    ViewMouse(s.box, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    track = clip->FindTrack("Root", MakeKeyType(kkPos, 0));
    QVERIFY(track);
    QCOMPARE(track->Keys.size(), std::size_t{2});
    // Within two pixels' worth of the dragged distance.
    const float dragged = 0.9f * scale;
    const float pixel =
        dragged / static_cast<float>(std::hypot(end.x() - grip.x(), end.y() - grip.y()));
    QVERIFY2(std::fabs(track->Keys[1].Value - (before + dragged)) < 2 * pixel,
             qPrintable(QString("%1 after %2, %3 wanted")
                            .arg(track->Keys[1].Value)
                            .arg(before)
                            .arg(before + dragged)));
    s.w.Control<QToolButton>("EditAnim")->click();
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
