// Start-up: the state the window starts in, the order in which it brings the pages up, the
// marker icons, the cursor table and the forms of the run.
#include "AppTestSupport.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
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

  // The audio library comes last, once the window has shown its first picture.
  void bringsThePagesUpInOrder() {
    Window w;
    std::vector<std::string> expected = {"SetFontListBase 2000", "InitGL",
                                         "InitGLState",          "CreateAnimClock",
                                         "BuildDisplayLists",    "CreateSoundBankReaders"};
    QCOMPARE(w.pages->calls, expected);
    QTest::qWait(20);
    QVERIFY(!w->FSoundOk);
    // Notes the class tree's first paint among the calls.
    struct FirstPaint : QObject {
      std::vector<std::string>& calls;
      explicit FirstPaint(std::vector<std::string>& c) : calls(c) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            std::find(calls.begin(), calls.end(), "painted") == calls.end())
          calls.push_back("painted");
        return false;
      }
    } paint(w.pages->calls);
    w->ClassTreeView()->viewport()->installEventFilter(&paint);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    expected.insert(expected.end(), {"painted", "InitAudio"});
    QTRY_COMPARE(w.pages->calls, expected);
    QVERIFY(w->FSoundOk);
    w->ClassTreeView()->viewport()->removeEventFilter(&paint);
  }

  // Without OpenGL the window reports the error and goes on: the clock and the readers exist,
  // and the file on the command line still opens.
  void goesOnWithoutOpenGL() {
    TempDir dir;
    const QString file = WriteFile(dir, "a.zyp", FileSpec().Add("XGroup", GroupBody({})).Build());
    Window w({QStringLiteral("dravik"), file}, /*failGL=*/true);
    const std::vector<std::string> expected = {"SetFontListBase 2000", "InitGL", "CreateAnimClock",
                                               "CreateSoundBankReaders"};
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

  // The pages are laid out before they are first shown: the 3D view is sized once, at its own
  // size, rather than first at a passing one (its context and first picture would be made twice).
  void sizesTheViewOnceAsItShows() {
    Window w;
    struct Sizes : QObject {
      std::vector<QSize> seen;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
          seen.push_back(static_cast<QResizeEvent*>(event)->size());
        return false;
      }
    } sizes;
    QWidget* view = w.Control<QWidget>("OpenGLBox");
    view->installEventFilter(&sizes);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QCOMPARE(sizes.seen.size(), std::size_t{1});
    QCOMPARE(sizes.seen[0], view->size());
    view->removeEventFilter(&sizes);
  }

  // The cursors of the tools come after the window's first picture.
  void loadsTheCursorTable() {
    Window w;
    const TCursorTable& cursors = w->Cursors();
    for (int n = 1; n <= 16; ++n) QVERIFY(!cursors.Loaded(n));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QTRY_VERIFY(cursors.Loaded(1));
    for (int n = 1; n <= 16; ++n) QCOMPARE(cursors.Loaded(n), n != 11);
    QCOMPARE(cursors.CursorFor(11).shape(), Qt::ArrowCursor);
    QCOMPARE(cursors.CursorFor(8).shape(), Qt::BitmapCursor);
    QCOMPARE(cursors.CursorFor(8).pixmap().size(), QSize(32, 32));
    // The float spinner's cursor is there for it to load.
    QVERIFY(LoadCursor("UPDOWN").has_value());
  }

  // The dialogs of the run are made when a command first asks for one, each once: none is seen
  // before a command shows it.
  void createsTheFormsOfTheRun() {
    auto forms = std::make_unique<TAppForms>(QStringList{QStringLiteral("dravik")});
    TFormZyp& window = forms->FormZyp();
    // The dialogs of the run made so far.
    const auto made = [&window] {
      return window.findChildren<TCompareTree*>().size() + window.findChildren<TFormAsk*>().size() +
             window.findChildren<TChgValForm*>().size() + window.findChildren<TFormName*>().size();
    };
    QVERIFY(window.isVisible());
    QCOMPARE(made(), 0);
    TDialogForms& handed = window.DialogForms();
    QVERIFY(!handed.CompareTree.Made() && !handed.FormAsk.Made() && !handed.ChgValForm.Made() &&
            !handed.FormName.Made());

    // "Change value" and "Add New XResource" ask for theirs: the run's own.
    QCOMPARE(window.StructureCommands().ValueForm(), &forms->ChgValForm());
    QCOMPARE(window.StructureCommands().NamePrompt(), &forms->FormName());
    QCOMPARE(made(), 2);
    QCOMPARE(window.StructureCommands().ValueForm(), &forms->ChgValForm());
    QCOMPARE(window.findChildren<TChgValForm*>().size(), 1);
    QVERIFY(!handed.CompareTree.Made() && !handed.FormAsk.Made());

    QCOMPARE(forms->CompareTree().windowTitle(), QStringLiteral("Compare Tree"));
    QCOMPARE(forms->FormAsk().windowTitle(), QStringLiteral("AnimEditor"));
    QCOMPARE(forms->ChgValForm().windowTitle(), QStringLiteral("Change Values"));
    QCOMPARE(forms->FormName().windowTitle(), QStringLiteral("Add New XResource"));
    QCOMPARE(static_cast<TCompareTree*>(handed.CompareTree), &forms->CompareTree());
    QCOMPARE(static_cast<TFormAsk*>(handed.FormAsk), &forms->FormAsk());
    QVERIFY(!forms->CompareTree().isVisible());
    QCOMPARE(made(), 4);
    const QPointer<QWidget> shown = &window, dialog = &forms->FormAsk();
    forms.reset();
    QVERIFY(shown.isNull() && dialog.isNull());
  }

  // The pages the window does not show are made when they first come to the front: a click on the
  // "Hex View" tab shows the string table of the open document and the hex editor, and the window
  // keeps the size limits it had.
  void makesThePagesItDoesNotShowWhenTheyAreNeeded() {
    TempDir dir;
    FileSpec f;
    f.strings = {"one", "two"};
    f.Add("XGroup", GroupBody({2})).Add("XShape", Bytes{0, 0, 0, 7});
    const QString file = WriteFile(dir, "pages.zyp", f.Build());
    Window w({QStringLiteral("dravik"), file});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [pages.zyp]"));
    for (int page : {kPageImage, kPageHex, kPageLanguage}) QVERIFY(!w->PageMade(page));
    QVERIFY(!w->findChild<QWidget*>(QStringLiteral("HexEdit")));
    const QSize minimum = w->minimumSizeHint();

    // The shape selected first: its bytes are what the hex editor shows when it comes.
    w.Select(w.Node(QStringLiteral("XShape [2]")));
    QTabBar* tabs = w.Control<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageHex).center());
    QVERIFY(w->PageMade(kPageHex));
    auto* table = w.Control<QTableView>("StringsTable");
    QVERIFY(table->isVisible());
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("two"));
    auto* hex = w.Control<QPlainTextEdit>("HexEdit");
    QVERIFY(hex->isVisible());
    QVERIFY(!hex->isReadOnly());
    QCOMPARE(hex->toPlainText(), QStringLiteral("00 00 00 07 \n"));
    QVERIFY(!w->PageMade(kPageImage));

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageImage).center());
    QVERIFY(w.Control<QPushButton>("ExportImage")->isVisible());
    QVERIFY(!w->PageMade(kPageLanguage));
    QCOMPARE(w->minimumSizeHint(), minimum);
  }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
