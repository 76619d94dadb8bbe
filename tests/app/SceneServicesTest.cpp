// The window building the scene of a selection through the 3D view's services, on the sample file
// make-sample writes: the scene root, the clip box, the image preview and the current image, the
// camera framing, a build that ends early, and a scene that goes with its document. Offscreen
// there is no GL view; the services build, frame and free all the same.
#include "AppTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace dravik;
using namespace dravik::test;

namespace {

// Loads the sample into `doc` with the crate's coordinates [22] holding 20 of the 24 points its
// faces use.
bool LoadWithCrateCut(Sample& s, TZyp& doc) {
  FakeUiLinks ui;
  std::string caption;
  if (!doc.LoadZypFileName(s.dir.File("demo.zyp"), Edition::Q3D, caption, false, ui)) return false;
  TContainer* coords = doc.Containers[22];
  if (!coords || coords->Type != XTypes::XCoord3fSet) return false;
  const Bytes kept(coords->Bytes().begin() + TContainer::Body() + 1,
                   coords->Bytes().begin() + TContainer::Body() + 1 + 20 * 12);
  coords->SetArray(kept, 20, 12);
  return true;
}

}  // namespace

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
    QVERIFY(!s.w.Control<QPushButton>("ExportImage")
                 ->isEnabled());  // the model, not the image, was selected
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
    QCOMPARE(s.w.Control<QLabel>("LabImgPalette")->text(), QStringLiteral("not used"));
    // A paletted image names its palette, which has no name of its own.
    s.Show("XImage [18]");
    QCOMPARE(s.w.Control<QLabel>("LabImgPalette")->text(), QStringLiteral("XPalette [19]"));
  }

  // A body too short for what the builder reads ends the build with a message, and the dispatch
  // with it: the group built before it stays, but the camera is not moved onto it and nothing the
  // last model offered is offered on it. The bytes of the selection can still be saved.
  void aBuildThatFailsEndsTheDispatch() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XGraphSet [1]");
    QVERIFY(s.w.Control<QToolButton>("EditAnim")->isEnabled());
    s.w.scene->ViewCamera().Distance = 2.5f;
    const auto clipStarts = [&] {
      return std::count(s.w.pages->calls.begin(), s.w.pages->calls.end(), "AnimBoxChange");
    };
    const auto started = clipStarts();
    // The transform of the left arm ends before its fields.
    s.w->Doc().Containers[9]->LoadFromStream(Bytes{0, 0, 0, 1, 2, 3, 4});
    s.Show("XGroup [5]");
    QCOMPARE(s.w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(s.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(s.Root());
    QCOMPARE(s.Root()->Kind, std::string("GR"));
    QCOMPARE(s.w.scene->ViewCamera().Distance, 2.5f);
    for (const char* name : {"EditAnim", "ImportAnim", "ExportAnim", "ExportZyp3D", "Export3DS"})
      QVERIFY2(!s.w.Control<QWidget>(name)->isEnabled(), name);
    QVERIFY(!s.w.Control<QWidget>("TrackPanel1")->isVisibleTo(s.w.form.get()));
    QVERIFY(!s.w.Control<QAction>("ImportVertexColor1")->isEnabled());
    QCOMPARE(clipStarts(), started);
    QVERIFY(s.w.Control<QAction>("SaveAsBin")->isEnabled());
  }

  // A clip library whose first clip lasts NaN seconds is refused with a message: no clip is
  // offered, and the document keeps every byte.
  void aClipOfNoNumberOfSecondsIsRefused() {
    Sample s;
    QVERIFY(s.made);
    TContainer& library = *s.w->Doc().Containers[2];
    Bytes body(library.Bytes().begin(), library.Bytes().end());
    const Bytes twoSeconds{0, 0, 0, 0x40};  // the first duration in the body
    const auto at = std::search(body.begin(), body.end(), twoSeconds.begin(), twoSeconds.end());
    QVERIFY(at != body.end());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&*at, &nan, 4);
    library.LoadFromStream(body);
    const Bytes saved = s.w->Doc().SaveToBytes();
    s.Show("XGraphSet [1]");
    QCOMPARE(s.w.dialogs->messages.size(), std::size_t{1});
    QVERIFY2(s.w.dialogs->messages[0].text.contains("is not a finite number"),
             qPrintable(s.w.dialogs->messages[0].text));
    QCOMPARE(s.w.Control<QComboBox>("AnimBox")->count(), 0);
    QVERIFY(!s.w.Control<QToolButton>("EditAnim")->isEnabled());
    QVERIFY(s.w->Doc().SaveToBytes() == saved);
  }

  // A string applied in the string table renames what the trees show and nothing else: a sound
  // shown last is not played again, and the model keeps its scene, its chosen clip and the camera
  // Zoom Selected returns to.
  void aStringAppliedKeepsWhatThePagesShow() {
    Sample s;
    QVERIFY(s.made);
    s.w->resize(1000, 728);
    s.w->show();
    QVERIFY(QTest::qWaitForWindowActive(s.w.form.get()));
    auto* table = s.w.Control<QTableView>("StringsTable");
    QTabBar* tabs = s.w.Control<QTabWidget>("PageControl1")->tabBar();
    // Renames a string through the table as a user does: the hex view's tab, a click on the
    // value, "Edit", the new text, Enter, and the arrow key that moves on and applies it.
    const auto rename = [&](const std::string& from, const QString& to) {
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageHex).center());
      const auto& rows = s.w->StringTablePage().Model()->Rows();
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const StringRow& r) { return r.second == from; });
      QVERIFY(row != rows.end());
      const QModelIndex cell =
          s.w->StringTablePage().Model()->index(static_cast<int>(row - rows.begin()), 1);
      table->scrollTo(cell);
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
      s.w.Control<QAction>("EditST")->trigger();
      QLineEdit* editor = nullptr;  // the one open now, not one an earlier edit left to go
      for (QLineEdit* e : table->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
      QVERIFY(editor);
      editor->selectAll();
      QTest::keyClicks(editor, to);
      QTest::keyClick(editor, Qt::Key_Return);
      QTest::keyClick(table, cell.row() == 0 ? Qt::Key_Down : Qt::Key_Up);
      QVERIFY(!s.w->StringTablePage().StringsDirty);
    };

    s.Show("XSampleData [3]");
    QCOMPARE(s.w.pages->playedBlocks.size(), std::size_t{1});
    rename("Chime", QStringLiteral("Bell"));
    QCOMPARE(s.w.pages->playedBlocks.size(), std::size_t{1});

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPage3D).center());
    s.Show("XGraphSet [1]");
    auto* box = s.w.Control<QComboBox>("AnimBox");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(s.w.scene->Animation().CurrentClip()->Name, std::string("Hop"));
    s.w.scene->ViewCamera().Yaw += 90;  // turned by the user
    const TViewCamera home = s.w.scene->HomeCamera();
    const TMesh* root = s.Root();
    rename("Crate", QStringLiteral("Box"));
    QVERIFY(s.w.Node("XShape [10] \"Box\""));
    QCOMPARE(s.Root(), root);
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(s.w.scene->Animation().CurrentClip()->Name, std::string("Hop"));
    QVERIFY(std::memcmp(&s.w.scene->HomeCamera(), &home, sizeof home) == 0);
    QVERIFY(s.w->HasUnsavedChanges());
  }

  // The sample with its crate's coordinates holding 20 of the 24 points its faces use, and cut
  // by a byte inside its last texture coordinate: the open's one box names both; clicking the
  // crate's rows then shows it as far as it can be drawn, with no box, and the status bar says
  // what is left out.
  void aDamagedModelIsNamedOnceWhenItOpens() {
    Sample s;
    QVERIFY(s.made);
    TZyp doc;
    QVERIFY(LoadWithCrateCut(s, doc));
    Bytes file = doc.SaveToBytes();
    file.pop_back();
    WriteFileBytes(s.dir.File("damaged.zyp"), file);

    s.w->resize(1000, 728);
    s.w->show();
    QVERIFY(QTest::qWaitForWindowActive(s.w.form.get()));
    s.w.dialogs->openAnswer = QString::fromStdString(s.dir.File("damaged.zyp"));
    QTest::keyClick(s.w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(s.w.dialogs->messages.size(), std::size_t{1});
    const QString opened = s.w.dialogs->messages[0].text;
    for (const char* damage :
         {"XIndexSet [21] has faces that use 24 vertices, but XCoord3fSet [22] holds 20",
          "XTexCoord2fSet [25] ends after 23 of its 24 texture coordinates"})
      QVERIFY2(opened.contains(QString::fromLatin1(damage)), qPrintable(opened));

    auto* tree = s.w->ClassTreeView();
    const auto click = [&](const QString& row) {
      TClassNode* node = s.w.Node(row);
      QVERIFY2(node, qPrintable(row));
      const QModelIndex index = s.w->ClassModel()->IndexOf(node);
      for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) tree->expand(p);
      tree->scrollTo(index);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
      QCOMPARE(tree->currentIndex(), index);
    };
    auto* notes = s.w.Control<QLabel>("SceneNotes");
    for (const char* row : {"XShape [10]", "XShape [11]", "XShape [10]", "XGraphSet [1]"}) {
      s.w.dialogs->messages.clear();
      click(QString::fromLatin1(row));
      QVERIFY2(s.w.dialogs->messages.empty(),
               qPrintable(row + QStringLiteral(": ") + s.w.dialogs->Texts().join('\n')));
      QVERIFY2(s.Root(), row);
      QVERIFY2(s.w->StatusText(0).startsWith(QString::fromLatin1(row)), row);
      QVERIFY2(notes->text().contains(" is not shown: its faces use 24 vertices, but it has 20"),
               qPrintable(row + QStringLiteral(": ") + notes->text()));
    }
    QVERIFY2(notes->text().startsWith(QStringLiteral("XShape [10] \"Crate\" is not shown")),
             qPrintable(notes->text()));
    click(QStringLiteral("XImage [15]"));
    QVERIFY(s.w.dialogs->messages.empty());
    QCOMPARE(notes->text(), QString());
  }

  // Damage the open could not name, here a count raised past the body after the open as a hex
  // edit can, is named by the build of a click in the status bar's scene notes, not in a box;
  // damage the open named is not named there again.
  void damageAfterTheOpenGoesToTheSceneNotes() {
    Sample s;
    QVERIFY(s.made);
    // The crate's coordinates hold 20 of the 24 points its faces use from the open on.
    TZyp doc;
    QVERIFY(LoadWithCrateCut(s, doc));
    WriteFileBytes(s.dir.File("damaged.zyp"), doc.SaveToBytes());
    s.w.dialogs->openAnswer = QString::fromStdString(s.dir.File("damaged.zyp"));
    s.w->resize(1000, 728);
    s.w->show();
    QVERIFY(QTest::qWaitForWindowActive(s.w.form.get()));
    QTest::keyClick(s.w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(s.w.dialogs->messages.size(), std::size_t{1});
    s.w.dialogs->messages.clear();

    // The crate's texture coordinates [25] now claim one more than they hold.
    TContainer* texCoords = s.w->Doc().Containers[25];
    QCOMPARE(texCoords->Type, XTypes::XTexCoord2fSet);
    std::uint8_t& count = texCoords->MutableBytes()[TContainer::Body()];
    QCOMPARE(count, std::uint8_t{24});
    count = 25;

    auto* tree = s.w->ClassTreeView();
    const QModelIndex row = s.w->ClassModel()->IndexOf(s.w.Node("XShape [10]"));
    for (QModelIndex p = row.parent(); p.isValid(); p = p.parent()) tree->expand(p);
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    QCOMPARE(tree->currentIndex(), row);
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    const QString notes = s.w.Control<QLabel>("SceneNotes")->text();
    QVERIFY2(notes.contains("XTexCoord2fSet [25] ends after 24 of its 25 texture coordinates"),
             qPrintable(notes));
    QVERIFY2(notes.contains(" is not shown: its faces use 24 vertices, but it has 20"),
             qPrintable(notes));
    QVERIFY2(!notes.contains("XCoord3fSet [22] holds 20"), qPrintable(notes));
  }

  // A delete frees the scene for good: the memory its arrays had is not kept for a model shown
  // again, whose containers now have other numbers.
  void aDeleteLetsGoOfTheScenesMemory() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XShape [11]");
    QVERIFY(s.Root());
    s.w->StructureCommands().DeleteCntrClick();
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    QVERIFY(!s.w.Node("XShape [11]"));
    QVERIFY(!s.Root());
    QCOMPARE(s.w.scene->Scene()->SpareBytes(), std::size_t{0});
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
