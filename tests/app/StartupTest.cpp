// Start-up: the state the window starts in, the order in which it brings the pages up, the
// marker icons, the cursor table and the forms of the run.
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "app/AppForms.h"
#include "app/Resources.h"
#include "app/dialogs/ChgValForm.h"
#include "app/dialogs/CompareTree.h"
#include "app/dialogs/FormAsk.h"
#include "app/dialogs/FormName.h"

using namespace dravik;
using namespace dravik::test;

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithNothingOpen() {
    Window w;
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark"));
    QVERIFY(w->EditionButton(Edition::Q3D)->isChecked());
    QCOMPARE(w->SelectedEdition(), Edition::Q3D);
    QVERIFY(!w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(!w->ClassTreeView()->isEnabled());
    QVERIFY(w.Control<QTreeView>("TypeTree")->isHidden());
    QVERIFY(!w.Control<QToolButton>("ShowXTypes")->isChecked());
    auto* select = w.Control<QToolButton>("SelBut");
    QVERIFY(select->isChecked());
    // "Animation" is offered from the start; the editor and the clip files wait for clips.
    QVERIFY(w.Control<QToolButton>("AnimButton")->isEnabled());
    QVERIFY(!w.Control<QToolButton>("EditAnim")->isEnabled());
    QCOMPARE(w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("0 %"));
    QCOMPARE(w->StatusText(1), QStringLiteral("Info"));
    QVERIFY(w.Control<QTabWidget>("PageControl1")->isTabVisible(kPageLanguage) == false);
    QCOMPARE(w.Control<QTabWidget>("PageControl1")->tabText(kPageHex), QStringLiteral("Hex View"));
    QCOMPARE(w->size(), QSize(1000, 728));
    QVERIFY(w.dialogs->messages.empty());
    QCOMPARE(w->Doc().Containers.Count(), 0);  // the document of the run, empty
  }

  void bringsThePagesUpInOrder() {
    Window w;
    const std::vector<std::string> expected = {
        "SetFontListBase 2000", "InitGL",    "InitGLState",           "CreateAnimClock",
        "BuildDisplayLists",    "InitAudio", "CreateSoundBankReaders"};
    QCOMPARE(w.pages->calls, expected);
    QVERIFY(w->FSoundOk);
  }

  // Without OpenGL the window reports the error and goes on: the clock and the readers exist,
  // and the file on the command line still opens.
  void goesOnWithoutOpenGL() {
    TempDir dir;
    const QString file = WriteFile(dir, "a.zyp", FileSpec().Add("XGroup", GroupBody({})).Build());
    Window w({QStringLiteral("dravik"), file}, /*failGL=*/true);
    const std::vector<std::string> expected = {"SetFontListBase 2000", "InitGL", "CreateAnimClock",
                                               "InitAudio", "CreateSoundBankReaders"};
    QCOMPARE(w.pages->calls, expected);
    QCOMPARE(w.dialogs->Texts(), QStringList{"Error loading GL_ARB_multitexture!"});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [a.zyp]"));
  }

  // Only the first argument is opened, once the event loop runs.
  void opensTheFirstArgument() {
    TempDir dir;
    const QString first =
        WriteFile(dir, "first.zyp", FileSpec().Add("XGroup", GroupBody({})).Build());
    const QString second = WriteFile(dir, "second.zyp", FileSpec().Add("XShape", Empty()).Build());
    Window w({QStringLiteral("dravik"), first, second});
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark"));
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [first.zyp]"));
    QCOMPARE(w.Tree(), QStringList{"XGroup [1]"});
  }

  void loadsTheMarkerIcons() {
    Window w;
    for (const TNodeIcon& icon : w->NodeIcons()) QCOMPARE(icon.size(), kNodeIconBytes);
    // Each is a 16 x 16 picture of 32 bits a pixel, and not empty.
    for (const char* name : {"DUMMY", "STAR", "BUILD", "LIGHT", "PYRAMID"}) {
      QFile tga(QStringLiteral(":/TGA/") + QString::fromLatin1(name));
      QVERIFY(tga.open(QIODevice::ReadOnly));
      const QByteArray bytes = tga.readAll();
      QCOMPARE(bytes.size(), 1042);
      QCOMPARE(static_cast<int>(bytes[2]), 2);
      QCOMPARE(static_cast<int>(static_cast<std::uint8_t>(bytes[12])), 16);
      QCOMPARE(static_cast<int>(static_cast<std::uint8_t>(bytes[14])), 16);
      QCOMPARE(static_cast<int>(bytes[16]), 32);
      int opaque = 0;
      for (int i = 18; i < bytes.size(); i += 4) opaque += bytes[i + 3] != 0;
      QVERIFY2(opaque > 20, name);
    }
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LoadTgaResource("NOSUCH"));
  }

  void loadsTheCursorTable() {
    Window w;
    const TCursorTable& cursors = w->Cursors();
    for (int n = 1; n <= 16; ++n) QCOMPARE(cursors.Loaded(n), n != 11);
    QCOMPARE(cursors.CursorFor(11).shape(), Qt::ArrowCursor);
    QCOMPARE(cursors.CursorFor(8).shape(), Qt::BitmapCursor);
    QCOMPARE(cursors.CursorFor(8).pixmap().size(), QSize(32, 32));
    // The float spinner's cursor is there for it to load.
    QVERIFY(LoadCursor("UPDOWN").has_value());
  }

  void createsTheFormsOfTheRun() {
    auto forms = std::make_unique<TAppForms>(QStringList{QStringLiteral("dravik")});
    QCOMPARE(forms->CompareTree().windowTitle(), QStringLiteral("Compare Tree"));
    QCOMPARE(forms->FormAsk().windowTitle(), QStringLiteral("AnimEditor"));
    QCOMPARE(forms->ChgValForm().windowTitle(), QStringLiteral("Change Values"));
    QCOMPARE(forms->FormName().windowTitle(), QStringLiteral("Add New XResource"));
    QVERIFY(forms->FormZyp().isVisible());
    QVERIFY(!forms->CompareTree().isVisible());
    // The window hands its pages the dialogs of the run.
    const TDialogForms& handed = forms->FormZyp().DialogForms();
    QCOMPARE(handed.CompareTree, &forms->CompareTree());
    QCOMPARE(handed.FormAsk, &forms->FormAsk());
    QCOMPARE(handed.ChgValForm, &forms->ChgValForm());
    QCOMPARE(handed.FormName, &forms->FormName());
    QCOMPARE(forms->FormZyp().StructureCommands().ValueForm(), &forms->ChgValForm());
    QCOMPARE(forms->FormZyp().StructureCommands().NamePrompt(), &forms->FormName());
    const QPointer<QWidget> window = &forms->FormZyp(), dialog = &forms->FormAsk();
    forms.reset();
    QVERIFY(window.isNull() && dialog.isNull());
  }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
