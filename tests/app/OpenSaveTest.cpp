// Opening and saving: the edition buttons and flags, the open dialog's filters, drops, the roads
// of open and save and their failures, the question before unsaved changes would be lost, the
// questions before a save replaces a file it did not read or a read-only one, and the file-name
// sanitiser.
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <set>

#include "app/Application.h"
#include "app/TextConvert.h"

using namespace dravik;
using namespace dravik::test;

Q_DECLARE_METATYPE(dravik::Edition)
Q_DECLARE_METATYPE(dravik::TSaveChoice)

namespace {

Bytes SmallFile() {
  FileSpec f;
  f.strings = {"hello"};
  f.Add("XGroup", GroupBody({2})).Add("XShape", Empty());
  return f.Build();
}

// A second document, told apart from the first by its strings.
Bytes OtherFile() {
  FileSpec f;
  f.strings = {"other", "file"};
  f.Add("XGroup", GroupBody({})).Add("XShape", Empty());
  return f.Build();
}

QString Title(const QString& file) {
  return QStringLiteral("Dravik v.3.0 by Tessmark - [%1]").arg(file);
}

// The strings of a container file as the program reads it.
std::vector<std::string> StringsOf(const std::string& file) {
  TZyp doc;
  std::string caption;
  if (!doc.LoadZypFileName(file, Edition::Q3D, caption, false, test::QuietLinks())) return {};
  return doc.Strings;
}

// An edit of the document as the string table makes one: a string added, then written into the
// document as moving to another cell does.
void AddString(Window& w) {
  w->StringTablePage().AddNewSTClick();
  w->StringTablePage().StringsTableSelectCell();
}

bool Holds(const std::vector<std::string>& strings, const char* text) {
  return std::find(strings.begin(), strings.end(), text) != strings.end();
}

// A real drop of one file on the window.
void Drop(QWidget* window, const QString& file) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(file)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
}

// The ways a user leaves the open document.
enum class Road { CtrlO, OpenButton, Drop, Close };

// Files given by mistake or damaged before their first container, each with the one message its
// open shows.
struct Hostile {
  const char* name;
  Bytes bytes;
  const char* message;
};
std::vector<Hostile> HostileFiles() {
  Bytes image{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  image.resize(200, 0xFF);  // its "container count" would be 4294967295
  Bytes bank{'F', 'S', 'B', '4'};
  bank.resize(261120, 0);
  Bytes text;
  PutText(text, "Just a few lines of text.\n");
  Bytes stub;
  PutText(stub, "MOIK");
  stub.resize(40, 0);
  ZypFileBuilder counted;
  counted.containerCountOverride = 0xFFFFFFFF;
  return {
      {"photo.zyp", image,
       "\"photo.zyp\" is not a container file: it does not begin with \"MOIK\"."},
      {"notes.zyp", text,
       "\"notes.zyp\" is not a container file: it does not begin with \"MOIK\"."},
      {"empty.zyp", {}, "\"empty.zyp\" is not a container file: it does not begin with \"MOIK\"."},
      {"moi.zyp",
       {'M', 'O', 'I'},
       "\"moi.zyp\" is not a container file: it does not begin with \"MOIK\"."},
      {"sounds.zyp", bank,
       "\"sounds.zyp\" is not a container file: it does not begin with \"MOIK\"."},
      {"stub.zyp", stub, "The file \"stub.zyp\" is shorter than the header of a container file"},
      {"counted.zyp", counted.Build(),
       "The header of \"counted.zyp\" counts 4294967295 containers, more than the file can hold"},
  };
}

// A file whose name is not valid UTF-8 (the byte E9, "é" in Latin-1), and how dialogs and the
// caption show it.
const std::string kOddName = "caf\xE9.zyp";
const QString kOddShown = QStringLiteral("caf\uFFFD.zyp");

// A real drop of a file named by the bytes of its path.
void DropBytes(QWidget* window, const std::string& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromEncoded(
      "file://" + QByteArray::fromStdString(path).toPercentEncoding("/"), QUrl::StrictMode)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
}

// Runs `act`, and answers the file dialog it opens by typing `name` into its name field and
// pressing Enter, as a user does. The dialog is closed whatever happens, so a failure cannot hang.
void TypeIntoFileDialog(const QString& name, const std::function<void()>& act) {
  bool typed = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field) {
      field->selectAll();
      for (const QChar c : name) {
        // QTest types ASCII alone; a key that types another letter sends its text.
        if (c.unicode() < 128) {
          QTest::keyClick(field, static_cast<char>(c.unicode()));
          continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
      }
      QTest::keyClick(field, Qt::Key_Return);
      typed = true;
    }
    if (dialog->isVisible()) dialog->reject();
  });
  act();
  QVERIFY(typed);
}

QString Flags(const TZyp& doc) {
  QString s;
  for (bool f : {doc.IsQ3D(), doc.IsQUT(), doc.IsQB(), doc.IsQ4(), doc.IsQP(), doc.IsQC(),
                 doc.IsQS(), doc.IsQGC()})
    s += f ? u'1' : u'0';
  return s;
}

}  // namespace

class OpenSaveTest : public QObject {
  Q_OBJECT

 private slots:
  // The flags a load runs with, in the order Q3D QUT QB Q4 QP QC QS QGC.
  void editionButtonSetsTheFlags_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Q3D") << Edition::Q3D << "10000000"
                         << "Q3D"
                         << "Quogs 3D";
    QTest::newRow("QUT") << Edition::QUT << "01000000"
                         << "QUT"
                         << "Quogs Ultimate Tazzle";
    QTest::newRow("QB") << Edition::QB << "00100000"
                        << "QB"
                        << "1Quogs Brolt: Kelvane";
    QTest::newRow("Q4") << Edition::Q4 << "00010000"
                        << "Q4"
                        << "Quogs 4 Tazzle";
    QTest::newRow("QP") << Edition::QP << "00001000"
                        << "QP"
                        << "Quogs Pimble";
    QTest::newRow("QC") << Edition::QC << "00000100"
                        << "QC"
                        << "Quogs Corvane";
    QTest::newRow("QS") << Edition::QS << "00000110"
                        << "QS"
                        << "Quogs Stellin";
    QTest::newRow("QGC") << Edition::QGC << "10000001"
                         << "QGC"
                         << "Quogs3D Game Cube";
  }
  void editionButtonSetsTheFlags() {
    QFETCH(Edition, edition);
    QFETCH(QString, flags);
    TempDir dir;
    Window w;
    QRadioButton* button = w->EditionButton(edition);
    QTEST(button->text(), "caption");
    QTEST(button->toolTip(), "hint");
    button->click();
    w->OpenDocument(WriteFile(dir, "a.zyp", SmallFile()));
    QCOMPARE(Flags(w->Doc()), flags);
    // One button of the group at a time.
    int checked = 0;
    for (Edition e : {Edition::QUT, Edition::QB, Edition::Q4, Edition::Q3D, Edition::QP,
                      Edition::QC, Edition::QS, Edition::QGC})
      checked += w->EditionButton(e)->isChecked();
    QCOMPARE(checked, 1);
  }

  // The chosen filter selects the edition before the load; the others keep the choice.
  void filterSelectsTheEdition_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Edition>("edition");
    QTest::newRow("1") << 1 << "Q3D, QB, Q4, QUT, QP, QC resource" << Edition::QS;
    QTest::newRow("2") << 2 << "Quogs 3D resource (*.zyp;*.aud)" << Edition::Q3D;
    QTest::newRow("3") << 3 << "Quogs 4 resource (*.zyp;*.xan)" << Edition::Q4;
    QTest::newRow("4") << 4 << "Quogs Brolt resource (*.zyp;*.aud)" << Edition::QB;
    QTest::newRow("5") << 5 << "Quogs Pimble resource (*.zyp)" << Edition::QP;
    QTest::newRow("6") << 6 << "Quogs Ultimate Tazzle resource (*.zyp)" << Edition::QUT;
    QTest::newRow("7") << 7 << "Quogs Corvane resource (*.bdl;*.zyp)" << Edition::QC;
    QTest::newRow("8") << 8 << "Quogs Audio library(*.aud)" << Edition::QS;
    QTest::newRow("9") << 9 << "Any files (*.*)" << Edition::QS;
  }
  void filterSelectsTheEdition() {
    QFETCH(int, filter);
    QFETCH(Edition, edition);
    TempDir dir;
    Window w;
    w->SelectEdition(Edition::QS);
    w.dialogs->openAnswer = WriteFile(dir, "a.zyp", SmallFile());
    w.dialogs->openFilterAnswer = filter;
    w->Button1Click();
    QCOMPARE(w.dialogs->openFilters.size(), std::size_t{9});
    QTEST(w.dialogs->openFilters[static_cast<std::size_t>(filter - 1)].Caption, "caption");
    QCOMPARE(w->SelectedEdition(), edition);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [a.zyp]"));
    // The sound stops before the open; the scene and textures of the last document go after.
    const std::vector<std::string> last(w.pages->calls.end() - 3, w.pages->calls.end());
    QCOMPARE(last, (std::vector<std::string>{"StopSound", "FreeScene", "DocumentOpened"}));
  }

  // Qt takes a filter's patterns from its last parentheses, blank-separated.
  void filtersReadAsQtReadsThem() {
    const auto& filters = OpenDialogFilters();
    QCOMPARE(QtFilterText(filters[1]),
             QStringLiteral("Quogs 3D resource (*.zyp;*.aud) (*.zyp *.aud)"));
    QCOMPARE(QtFilterText(filters[0]),
             QStringLiteral("Q3D, QB, Q4, QUT, QP, QC resource (*.zyp *.xan *.aud *.bdl)"));
  }

  void cancelledOpenChangesNothing() {
    Window w;
    w.dialogs->openAnswer.clear();
    w->Button1Click();
    QCOMPARE(w.dialogs->openCalls, 1);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark"));
    QVERIFY(!w->ClassTreeView()->isEnabled());
  }

  // Only the first dropped file counts, and only when its whole path holds ".zyp" in any case.
  void dropsOpenOnlyContainerFiles_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("opens");
    QTest::newRow("mixed case") << QStringList{"A.ZyP"} << true;
    QTest::newRow("other extension") << QStringList{"x.bdl"} << false;
    QTest::newRow("folder named .zyp") << QStringList{"dir.zyp/notes.txt"} << true;
    QTest::newRow("first of three") << QStringList{"x.bdl", "b.zyp", "c.zyp"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
  }
  void dropsOpenOnlyContainerFiles() {
    QFETCH(QStringList, names);
    QFETCH(bool, opens);
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "dir.zyp");
    QStringList paths;
    for (const QString& n : names) paths << WriteFile(dir, n.toStdString(), SmallFile());
    Window w;
    w->WMDropFiles(paths);
    QCOMPARE(w->windowTitle() != QStringLiteral("Dravik v.3.0 by Tessmark"), opens);
    // Neither a drop nor the command line stops the sound.
    QVERIFY(std::find(w.pages->calls.begin(), w.pages->calls.end(), "StopSound") ==
            w.pages->calls.end());
  }

  // A drop from the desktop arrives as file URLs.
  void dropEventOpensTheFile() {
    TempDir dir;
    Window w;
    const QString file = WriteFile(dir, "dropped.zyp", SmallFile());
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form.get(), &drop);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [dropped.zyp]"));
    delete mime;
  }

  void openShowsTheDocument() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "small.zyp", SmallFile()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [small.zyp]"));
    QVERIFY(w->ClassTreeView()->isEnabled());
    // The refresh enabled Save; the open turns it off until the first edit.
    QVERIFY(!w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(w->AllLinked);
    QVERIFY(w->DocumentComplete);
    QCOMPARE(w.Tree(), (QStringList{"XGroup [1]", "  childs [1]", "    XShape [2]"}));
    QCOMPARE(w->StatusText(1), QStringLiteral("Strings: (2)"));
    QCOMPARE(w->StringTablePage().Model()->Rows().size(), std::size_t{1});
    QVERIFY(w.dialogs->messages.empty());
  }

  // A file that cannot be read leaves the open document and all that shows it as they were.
  void failedOpenKeepsEverything() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "good.zyp", SmallFile()));
    w.Control<QPushButton>("ButSaveZyp")->setEnabled(true);  // as after an edit
    w->SelectEdition(Edition::QUT);
    const QStringList tree = w.Tree();
    const auto opened = [&] {
      return std::count(w.pages->calls.begin(), w.pages->calls.end(), "DocumentOpened");
    };
    const auto openedBefore = opened();
    for (const QString& bad : {QString::fromStdString(dir.File("missing.zyp")),
                               WriteFile(dir, "short.zyp", Bytes(10, 0))}) {
      w.dialogs->messages.clear();
      w->OpenDocument(bad);
      // The scene and the textures stay with the document.
      QCOMPARE(opened(), openedBefore);
      QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
      QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
      QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [good.zyp]"));
      QCOMPARE(w.Tree(), tree);
      QVERIFY(w.Control<QPushButton>("ButSaveZyp")->isEnabled());
      QVERIFY(w->Doc().IsQ3D() && !w->Doc().IsQUT());  // the edition the document was read as
    }
  }

  // A file that is no container file, or whose header cannot be right, is refused with one message
  // that names it; the document open before stays, and a good file opens without a word.
  void refusesWhatIsNoContainerFileByName() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "good.zyp", SmallFile()));
    const QStringList tree = w.Tree();
    for (const Hostile& h : HostileFiles()) {
      w.dialogs->messages.clear();
      w->OpenDocument(WriteFile(dir, h.name, h.bytes));
      QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
      QCOMPARE(w.dialogs->messages[0].text, QString::fromLatin1(h.message));
      QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
      QCOMPARE(w.dialogs->messages[0].icon, TMessageIcon::Error);
      QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [good.zyp]"));
      QCOMPARE(w.Tree(), tree);
    }
    w.dialogs->messages.clear();
    w->OpenDocument(WriteFile(dir, "again.zyp", SmallFile()));
    QVERIFY(w.dialogs->messages.empty());
  }

  // A file read with the wrong edition: records that run past their ends and bytes left after
  // the last one. The open stops the user once: the box names the file, shows the first messages,
  // keeps the rest in its details and says which edition was chosen.
  void aDamagedFileGivesOneBox() {
    FileSpec f;
    f.Add("XGroup", GroupBody({2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 6; ++i) f.Add("XTransform", Bytes{0, 0, 0, 255, 0, 0, 255, 7});
    f.Add("XIndexSet", Bytes{0, 0, 0, 1, 5, 0});  // measured: the bytes after it are left over
    Bytes file = f.Build();
    const std::size_t end = file.size();
    file.insert(file.end(), {1, 2, 3, 4, 5});
    TempDir dir;
    Window w;
    w->SelectEdition(Edition::QUT);
    w->OpenDocument(WriteFile(dir, "damaged.zyp", file));

    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    const auto& box = w.dialogs->messages[0];
    const QString walkError = QStringLiteral(
        "Error \"EReadError\" in AddClassTree() on XTransform [%1] \n"
        "read of 4 bytes past the end at offset 7 of 8");
    QCOMPARE(box.text,
             QStringList({"Opening \"damaged.zyp\":",
                          QStringLiteral("5 bytes after the last container of \"damaged.zyp\" at "
                                         "offset %1 were kept as they are; the file may belong "
                                         "to another edition")
                              .arg(end),
                          walkError.arg(2), walkError.arg(3), walkError.arg(4), walkError.arg(5),
                          "3 more messages are in the details.",
                          "The file was read as edition QUT; another edition may fit it."})
                 .join("\n\n"));
    QCOMPARE(box.details, QStringList({walkError.arg(6), walkError.arg(7),
                                       "Not have link 1 containers: XIndexSet [8], "})
                              .join("\n\n"));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, TMessageIcon::Error);
    // The tree shows what each container gave before its error, as it did.
    QCOMPARE(w.Tree().count("      Tint = <r:255 g:0 b:0 a:255>"), 6);
    QCOMPARE(w->ClassNodes().Errors.size(), std::size_t{6});
  }

  // The status bar's text of a node goes with the tree of its document; a file refused unread
  // leaves the document, and the text, as they were.
  void anotherOpenClearsTheNodesStatusText() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "a.zyp", SmallFile()));
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w->ClassTreeView()->expandAll();
    const QModelIndex shape = w->ClassModel()->IndexOf(w.Node("XShape [2]"));
    QTest::mouseClick(w->ClassTreeView()->viewport(), Qt::LeftButton, {},
                      w->ClassTreeView()->visualRect(shape).center());
    QCOMPARE(w->StatusText(0), QStringLiteral("XShape [2]"));
    w.dialogs->openAnswer = WriteFile(dir, "photo.zyp", HostileFiles()[0].bytes);
    QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w->StatusText(0), QStringLiteral("XShape [2]"));
    w.dialogs->openAnswer = WriteFile(dir, "b.zyp", OtherFile());
    QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w->windowTitle(), Title("b.zyp"));
    QCOMPARE(w->StatusText(0), QString());
    QCOMPARE(w->StatusText(1), QStringLiteral("Strings: (3)"));
  }

  // A file name's bytes survive the window's text: valid UTF-8 is read as such, any other byte is
  // kept and given back as it was, and shown as U+FFFD.
  void fileNamesKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("/tmp/a.zyp") << "/tmp/a.zyp";
    QTest::newRow("UTF-8 of two, three and four bytes")
        << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB8") << "\u00E9\u20AC\U0001F438";
    QTest::newRow("Latin-1") << QByteArray("caf\xE9.zyp") << "caf\uFFFD.zyp";
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << "a\uFFFD\uFFFD";
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80") << "\uFFFD\uFFFD\uFFFD";
    QTest::newRow("cut short, then ASCII") << QByteArray("\xE2\x82x") << "\uFFFD\uFFFDx";
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF5\x80\x80\x80") << "\uFFFD\uFFFD\uFFFD\uFFFD";
  }
  void fileNamesKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString held = DecodeFileName(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(EncodeFileName(held)), bytes);
    QCOMPARE(ShownFileName(held), shown);
    if (!shown.contains(QChar::ReplacementCharacter)) QCOMPARE(held, QString::fromUtf8(bytes));
  }

  // A file whose name is not valid UTF-8 opens by every road: the command line (the bytes of
  // argv), the open dialog (which cannot list it: the name is typed) and a drop. The caption shows
  // the name with U+FFFD for its odd byte.
  void aNameThatIsNotUtf8Opens_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("command line") << "command line";
    QTest::newRow("open dialog") << "open dialog";
    QTest::newRow("drop") << "drop";
  }
  void aNameThatIsNotUtf8Opens() {
    QFETCH(QString, road);
    TempDir dir;
    const std::string file = dir.File(kOddName);
    WriteFileBytes(file, SmallFile());
    const QString title = Title(kOddShown);
    if (road == "command line") {
      const char* argv[] = {"dravik", file.c_str()};
      Window w(ProgramArguments(2, argv));
      QTRY_COMPARE(w->windowTitle(), title);
      QCOMPARE(w.Tree(), QStringList({"XGroup [1]", "  childs [1]", "    XShape [2]"}));
      return;
    }
    Window w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    if (road == "drop") {
      DropBytes(w.form.get(), file);
    } else {
      const std::filesystem::path before = std::filesystem::current_path();
      w->SetDialogs(std::make_unique<TQtFormDialogs>());
      w->OpenDialogFileName = QString::fromStdString(dir.File("x.zyp"));  // the folder to show
      // The dialog does not list the file; the user types its name as it reads on the system
      // that wrote it.
      TypeIntoFileDialog(QStringLiteral("caf\u00E9.zyp"), [&] {
        QTest::mouseClick(w.Control<QPushButton>("Button1"), Qt::LeftButton);
      });
      // The folder of the file chosen is the current one, by its bytes.
      QCOMPARE(std::filesystem::current_path(), dir.Path());
      std::filesystem::current_path(before);
    }
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w.Tree(), QStringList({"XGroup [1]", "  childs [1]", "    XShape [2]"}));
  }

  // A name given in a dialog that names no file, folders included, is taken to the one entry it
  // may stand for (shown with U+FFFD, or read as Latin-1); none or several, and it stays as given.
  void aDialogsNameFindsItsEntry() {
    TempDir dir;
    const std::string folder = dir.File("d\xE8");
    std::filesystem::create_directory(folder);
    WriteFileBytes(folder + "/" + kOddName, SmallFile());
    WriteFileBytes(folder + "/two\xE8.zyp", SmallFile());
    WriteFileBytes(folder + "/two\xE9.zyp", SmallFile());
    const QString base = QString::fromStdString(dir.Path().string());
    QCOMPARE(FileChosenInDialog(base + "/d\uFFFD/" + kOddShown),
             DecodeFileName(folder + "/" + kOddName));
    QCOMPARE(FileChosenInDialog(base + "/d\u00E8/caf\u00E9.zyp"),
             DecodeFileName(folder + "/" + kOddName));
    QCOMPARE(FileChosenInDialog(base + "/d\uFFFD/two\uFFFD.zyp"),
             DecodeFileName(folder) + "/two\uFFFD.zyp");
    QCOMPARE(FileChosenInDialog(base + "/d\uFFFD/new\uFFFD.zyp"),
             DecodeFileName(folder) + "/new\uFFFD.zyp");
    QCOMPARE(FileChosenInDialog(base + "/plain.zyp"), base + "/plain.zyp");
  }

  // Saved through the real save dialog, which proposes the document's file by the name it shows:
  // the file that is replaced is that file, after the question the dialog asks for every file it
  // would replace.
  void aNameThatIsNotUtf8IsSavedOver() {
    TempDir dir;
    const std::string file = dir.File(kOddName);
    WriteFileBytes(file, SmallFile());
    Window w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    DropBytes(w.form.get(), file);
    AddString(w);
    w->SetDialogs(std::make_unique<TQtFormDialogs>());
    const std::filesystem::path before = std::filesystem::current_path();
    QString asked;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), kOddShown);
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
      });
      QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                      Qt::Key_Return);
    });
    QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
    std::filesystem::current_path(before);
    QCOMPARE(asked, kOddShown + " already exists.\nDo you want to replace it?");
    QVERIFY(Holds(StringsOf(file), "NewString"));
    QCOMPARE(dir.Listing(), std::set<std::string>{kOddName});
    QVERIFY(!w->HasUnsavedChanges());
  }

  // The sample read as another edition: the material both crates share fails on each path to it,
  // and its error is listed once, in a box with the error icon.
  void aSharedContainerReadWronglyIsReportedOnce() {
    TempDir dir;
    QVERIFY(WriteSampleFile(dir.File("demo.zyp")));
    Window w({QStringLiteral("dravik")}, false, true);
    w->SelectEdition(Edition::QUT);
    w->OpenDocument(QString::fromStdString(dir.File("demo.zyp")));
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    const auto& box = w.dialogs->messages[0];
    const QString error = QStringLiteral(
        "Error \"EReadError\" in AddClassTree() on %1 \nread of 4 bytes past the end at offset %2");
    QCOMPARE(
        box.text,
        QStringList({"Opening \"demo.zyp\":", error.arg("XMaterial [13]", "87 of 90"),
                     error.arg("XShape [10]", "32 of 35"), error.arg("XShape [11]", "32 of 35"),
                     "The file was read as edition QUT; another edition may fit it."})
            .join("\n\n"));
    QVERIFY(box.details.isEmpty());
    QCOMPARE(box.icon, TMessageIcon::Error);
  }

  // The sample cut inside its last texture-coordinate set, opened with Ctrl+O: the open's one box
  // names the damaged set, and the document opens.
  void aDamagedModelIsNamedWhenItOpens() {
    TempDir dir;
    QVERIFY(WriteSampleFile(dir.File("demo.zyp")));
    Bytes bytes = ReadFileBytes(dir.File("demo.zyp"));
    bytes.pop_back();
    Window w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.dialogs->openAnswer = WriteFile(dir, "cut.zyp", bytes);
    QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w->windowTitle(), Title("cut.zyp"));
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    const auto& box = w.dialogs->messages[0];
    QVERIFY2(box.text.contains("XTexCoord2fSet [25] ends after 23 of its 24 texture coordinates"),
             qPrintable(box.text));
    QCOMPARE(box.icon, TMessageIcon::Error);
  }

  // The sample cut where its 9th container starts, opened with Ctrl+O: the open's one box says how
  // far the file got, the document opens with what it holds and is not taken for whole.
  void aFileThatEndsBeforeItsLastContainerSaysSoWhenItOpens() {
    TempDir dir;
    QVERIFY(WriteSampleFile(dir.File("demo.zyp")));
    const Bytes whole = ReadFileBytes(dir.File("demo.zyp"));
    TZyp sample;
    std::string caption;
    QVERIFY(sample.LoadZypFileName(dir.File("demo.zyp"), Edition::Q3D, caption, false,
                                   test::QuietLinks()));
    const TContainer& ninth = *sample.Containers[9];
    QVERIFY(ninth.HasTag);
    const auto cut = ninth.Data() - sample.FileBuffer.data() - 4;
    Window w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.dialogs->openAnswer = WriteFile(dir, "cut.zyp", Bytes(whole.begin(), whole.begin() + cut));
    QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w->windowTitle(), Title("cut.zyp"));
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    const auto& box = w.dialogs->messages[0];
    QVERIFY2(box.text.startsWith("Opening \"cut.zyp\":\n\n\"cut.zyp\" ends after 8 of its 25 "
                                 "containers\n"),
             qPrintable(box.text));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, TMessageIcon::Error);
    QVERIFY(!w->DocumentComplete);
    QVERIFY(!w->AllLinked);
  }

  // A load that stops early shows what it made, never nodes of the document before it, and
  // refuses to save it.
  void partialLoadRefreshesAndRefusesToSave() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "good.zyp", SmallFile()));
    // Claim more strings than the file holds: the tables cannot be read.
    ZypFileBuilder b;
    b.AddType("XShape").records.push_back({true, Empty()});
    b.stringCountOverride = 1000;
    w->OpenDocument(WriteFile(dir, "broken.zyp", b.Build()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [broken.zyp]"));
    QVERIFY(!w->DocumentComplete);
    QVERIFY(!w->AllLinked);
    QVERIFY(w.Tree().isEmpty());
    QVERIFY(w.dialogs->Texts().join('\n').contains("in LoadZypFileName()"));
    w.dialogs->saveAnswer = QString::fromStdString(dir.File("out.zyp"));
    w.dialogs->messages.clear();
    w->ButSaveZypClick();
    QCOMPARE(w.dialogs->saveCalls, 0);
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    QVERIFY(!std::filesystem::exists(dir.File("out.zyp")));
  }

  void saveAppendsTheExtension() {
    TempDir dir;
    Window w;
    w.dialogs->openAnswer = WriteFile(dir, "in.zyp", SmallFile());
    w->Button1Click();
    w.dialogs->saveAnswer = QString::fromStdString(dir.File("copy"));
    w.Control<QPushButton>("ButSaveZyp")->setEnabled(true);
    w->ButSaveZypClick();
    QCOMPARE(w.dialogs->savePresetSeen, w.dialogs->openAnswer);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [copy.zyp]"));
    QCOMPARE(ReadFileBytes(dir.File("copy.zyp")), ReadFileBytes(dir.File("in.zyp")));
    QVERIFY(w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  void cancelledOrFailedSaveKeepsTheCaption() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "in.zyp", SmallFile()));
    w.dialogs->saveAnswer.clear();
    w->ButSaveZypClick();
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [in.zyp]"));
    QVERIFY(w.dialogs->messages.empty());
    w.dialogs->saveAnswer = QString::fromStdString(dir.File("no/such/folder/out.zyp"));
    w->ButSaveZypClick();
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [in.zyp]"));
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
  }

  // Edits waiting in the string-table editor reach the file.
  void saveAppliesPendingStrings() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "in.zyp", SmallFile()));
    std::vector<StringRow> rows = w->StringTablePage().Model()->Rows();
    rows.push_back({"02", "added"});
    w->StringTablePage().Model()->SetRows(rows);
    w->StringTablePage().StringsDirty = true;
    w.dialogs->saveAnswer = QString::fromStdString(dir.File("out.zyp"));
    w->ButSaveZypClick();
    QVERIFY(!w->StringTablePage().StringsDirty);
    TZyp check;
    std::string caption;
    QVERIFY(check.LoadZypFileName(dir.File("out.zyp"), Edition::Q3D, caption, false,
                                  test::QuietLinks()));
    QCOMPARE(check.Strings, (std::vector<std::string>{"", "hello", "added"}));
  }

  // Every road away from a document with unsaved changes asks first: Save writes them into the
  // document's file and goes on, Discard goes on without, Cancel (or a save that did not happen)
  // leaves everything as it was. A document without changes is left without a question.
  void unsavedChangesAreAskedAbout_data() {
    QTest::addColumn<Road>("road");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<TSaveChoice>("answer");
    QTest::addColumn<bool>("saveDialogCancelled");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");
    const std::pair<Road, const char*> roads[] = {{Road::CtrlO, "Ctrl+O"},
                                                  {Road::OpenButton, "Open Zyp"},
                                                  {Road::Drop, "drop"},
                                                  {Road::Close, "close"}};
    for (const auto& [road, name] : roads) {
      const auto row = [&](const char* what) {
        return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, what)));
      };
      *row("unchanged") << road << false << TSaveChoice::Cancel << false << true << false;
      *row("cancel") << road << true << TSaveChoice::Cancel << false << false << false;
      *row("discard") << road << true << TSaveChoice::Discard << false << true << false;
      *row("save") << road << true << TSaveChoice::Save << false << true << true;
      *row("save, its dialog cancelled")
          << road << true << TSaveChoice::Save << true << false << false;
    }
  }
  void unsavedChangesAreAskedAbout() {
    QFETCH(Road, road);
    QFETCH(bool, edited);
    QFETCH(TSaveChoice, answer);
    QFETCH(bool, saveDialogCancelled);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    TempDir dir;
    Window w;
    const QString a = WriteFile(dir, "a.zyp", SmallFile());
    const QString b = WriteFile(dir, "b.zyp", OtherFile());
    w->OpenDocument(a);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QVERIFY(!w->HasUnsavedChanges());
    if (edited) AddString(w);
    QCOMPARE(w->HasUnsavedChanges(), edited);
    w.dialogs->saveChangesAnswer = answer;
    w.dialogs->saveAnswer = saveDialogCancelled ? QString() : a;
    w.dialogs->openAnswer = b;

    switch (road) {
      case Road::CtrlO: QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier); break;
      case Road::OpenButton:
        QTest::mouseClick(w.Control<QPushButton>("Button1"), Qt::LeftButton);
        break;
      case Road::Drop: Drop(w.form.get(), b); break;
      case Road::Close: w->close(); break;
    }

    const QString next = road == Road::Close ? "closing" : "opening another file";
    if (edited) {
      QCOMPARE(w.dialogs->Questions(),
               QStringList{"Save the changes to \"a.zyp\" before " + next + "?"});
      QCOMPARE(w.dialogs->questions[0].caption, QStringLiteral("Warning!!!"));
    } else {
      QVERIFY(w.dialogs->questions.empty());
    }
    if (road == Road::CtrlO || road == Road::OpenButton) QCOMPARE(w.dialogs->openCalls, 1);
    const bool wentOn = road == Road::Close ? !w->isVisible() : w->windowTitle() == Title("b.zyp");
    QCOMPARE(wentOn, goesOn);
    if (!goesOn) {
      QCOMPARE(w->windowTitle(), Title("a.zyp"));
      QVERIFY(w->HasUnsavedChanges());
    }
    // A save proposes the document's own file.
    if (answer == TSaveChoice::Save && edited) QCOMPARE(w.dialogs->savePresetSeen, a);
    QCOMPARE(Holds(StringsOf(a.toStdString()), "NewString"), saved);
    QVERIFY(Holds(StringsOf(b.toStdString()), "other"));
    // An open starts again without changes.
    if (goesOn && road != Road::Close) QVERIFY(!w->HasUnsavedChanges());
  }

  // A save that replaces the document's own file asks first when another program changed the
  // file since the document was read from it or saved to it, or when the file is read-only; No
  // keeps the file on disk as it is, and is the default.
  void saveAsksBeforeReplacingWhatItDidNotRead_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("replaced");
    const QString changed = "\"a.zyp\" has changed on disk since it was opened. Replace it?";
    const QString readOnly = "\"a.zyp\" is read-only. Replace it?";
    const QByteArray a = "a.zyp";
    QTest::newRow("unchanged") << a << "none" << false << "" << true;
    QTest::newRow("saved to before") << a << "saved" << false << "" << true;
    QTest::newRow("rewritten, No") << a << "rewritten" << false << changed << false;
    QTest::newRow("rewritten, Yes") << a << "rewritten" << true << changed << true;
    QTest::newRow("another file in its place, No") << a << "replaced" << false << changed << false;
    QTest::newRow("another file in its place, a name that is not UTF-8, No")
        << QByteArray::fromStdString(kOddName) << "replaced" << false
        << "\"" + kOddShown + "\" has changed on disk since it was opened. Replace it?" << false;
    QTest::newRow("read-only, No") << a << "read-only" << false << readOnly << false;
    QTest::newRow("read-only, Yes") << a << "read-only" << true << readOnly << true;
  }
  void saveAsksBeforeReplacingWhatItDidNotRead() {
    QFETCH(QByteArray, name);
    QFETCH(QString, change);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(bool, replaced);
    TempDir dir;
    Window w;
    const std::string file = dir.File(name.toStdString());
    WriteFileBytes(file, SmallFile());
    const QString a = DecodeFileName(file);
    w->OpenDocument(a);
    w.dialogs->saveAnswer = a;
    if (change == "saved") {
      // The document's own save is no change by another program.
      AddString(w);
      w->ButSaveZypClick();
      QVERIFY(!w->HasUnsavedChanges());
    }
    AddString(w);
    if (change == "rewritten") {
      WriteFileBytes(file, OtherFile());
    } else if (change == "replaced") {
      WriteFileBytes(dir.File("new"), OtherFile());
      std::filesystem::rename(dir.File("new"), file);
    } else if (change == "read-only") {
      std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    }
    const Bytes before = ReadFileBytes(file);
    w.dialogs->yesAnswer = yes;
    w.dialogs->questions.clear();
    QTest::mouseClick(w.Control<QPushButton>("ButSaveZyp"), Qt::LeftButton);

    QCOMPARE(w.dialogs->Questions(), question.isEmpty() ? QStringList{} : QStringList{question});
    for (const auto& q : w.dialogs->questions) {
      QVERIFY(!q.yesIsDefault);
      QCOMPARE(q.caption, QStringLiteral("Warning!!!"));
    }
    QCOMPARE(ReadFileBytes(file) != before, replaced);
    QCOMPARE(w->HasUnsavedChanges(), !replaced);
    if (replaced) QVERIFY(Holds(StringsOf(file), "hello"));
    // Once replaced, the file on disk is the document's again: the next save asks nothing.
    if (replaced) {
      w.dialogs->questions.clear();
      std::filesystem::permissions(file, std::filesystem::perms::owner_all);
      w->ButSaveZypClick();
      QVERIFY(w.dialogs->questions.empty());
    }
  }

  // The real boxes: the question about unsaved changes has Save as its default and Escape
  // cancels; a question whose safe answer is No has No as its default, and Escape answers No.
  void realQuestionsDefaultToTheSafeAnswer() {
    TQtFormDialogs dialogs;
    // Acts on the box once it is up.
    const auto answer = [](std::function<void(QMessageBox&)> act) {
      auto* poll = new QTimer;
      QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          poll->stop();
          poll->deleteLater();
          act(*box);
        }
      });
      poll->start(10);
    };
    const auto key = [](Qt::Key k) { return [k](QMessageBox& box) { QTest::keyClick(&box, k); }; };
    const auto button = [](QMessageBox::StandardButton b) {
      return [b](QMessageBox& box) { box.button(b)->click(); };
    };
    const struct {
      const char* what;
      std::function<void(QMessageBox&)> act;
      TSaveChoice choice;
    } saveCases[] = {{"Enter", key(Qt::Key_Return), TSaveChoice::Save},
                     {"Escape", key(Qt::Key_Escape), TSaveChoice::Cancel},
                     {"Discard", button(QMessageBox::Discard), TSaveChoice::Discard}};
    for (const auto& c : saveCases) {
      answer(c.act);
      QVERIFY2(dialogs.AskSaveChanges(nullptr, "Save?", "Warning!!!") == c.choice, c.what);
    }
    const struct {
      const char* what;
      std::function<void(QMessageBox&)> act;
      bool yes;
    } yesNoCases[] = {{"Enter", key(Qt::Key_Return), false},
                      {"Escape", key(Qt::Key_Escape), false},
                      {"Yes", button(QMessageBox::Yes), true}};
    for (const auto& c : yesNoCases) {
      answer(c.act);
      QCOMPARE(dialogs.AskYesNo(nullptr, "Replace it?", "Warning!!!", false), c.yes);
    }
  }

  // Whichever road the document came by, the save dialog proposes its file.
  void saveProposesTheOpenFile_data() {
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("command line") << true;
    QTest::newRow("drop") << false;
  }
  void saveProposesTheOpenFile() {
    QFETCH(bool, commandLine);
    TempDir dir;
    const QString a = WriteFile(dir, "a.zyp", SmallFile());
    Window w(commandLine ? QStringList{"dravik", a} : QStringList{"dravik"});
    if (!commandLine) Drop(w.form.get(), a);
    QTRY_COMPARE(w->windowTitle(), Title("a.zyp"));
    w->ButSaveZypClick();
    QCOMPARE(w.dialogs->savePresetSeen, a);
  }

  void sanitizeFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("all three") << "a/b:c\\d"
                               << "a_b_c_d";
    QTest::newRow("trailing backslash") << "name\\"
                                        << "name_";
    QTest::newRow("nothing to do") << "plain name.tga"
                                   << "plain name.tga";
    QTest::newRow("empty") << ""
                           << "";
  }
  void sanitizeFileName() {
    QFETCH(QString, name);
    TFormZyp::SanitizeFileName(name);
    QTEST(name, "safe");
  }
};

QTEST_MAIN(OpenSaveTest)
#include "OpenSaveTest.moc"
