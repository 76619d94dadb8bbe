// A save the system cuts short by the file-size limit (`ulimit -f`): the write raises SIGXFSZ,
// whose default action would end the program with the user's edits. The window must report it as
// any other write error and keep the document, its edits and the old file. The signal keeps its
// default action here: a save that let it through would end this test.
#include "AppTestSupport.h"

#include <QPushButton>

#include <algorithm>

#include "support/FileSizeLimit.h"

using namespace dravik;
using namespace dravik::test;

namespace {

Bytes SmallFile() {
  FileSpec f;
  f.strings = {"hello"};
  f.Add("XGroup", GroupBody({2})).Add("XShape", Empty());
  return f.Build();
}

bool HoldsString(const TZyp& doc, const std::string& text) {
  return std::find(doc.Strings.begin(), doc.Strings.end(), text) != doc.Strings.end();
}

}  // namespace

class SaveLimitTest : public QObject {
  Q_OBJECT

 private slots:
  void aSaveBeyondTheLimitKeepsTheDocument_data() {
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("Ctrl+S") << true;
    QTest::newRow("Save Zyp") << false;
  }
  void aSaveBeyondTheLimitKeepsTheDocument() {
    QFETCH(bool, shortcut);
    TempDir dir;
    Window w;
    const QString file = WriteFile(dir, "a.zyp", SmallFile());
    const Bytes before = ReadFileBytes(dir.File("a.zyp"));
    w->OpenDocument(file);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    // An edit as the string table makes one: a string added, then written into the document.
    w->StringTablePage().AddNewSTClick();
    w->StringTablePage().StringsTableSelectCell();
    QVERIFY(w->HasUnsavedChanges());
    const std::size_t strings = w->Doc().Strings.size();
    w.dialogs->saveAnswer = file;
    const auto save = [&] {
      if (shortcut) QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
      else QTest::mouseClick(w.Control<QPushButton>("ButSaveZyp"), Qt::LeftButton);
    };

    {
      const FileSizeLimit limit(10, FileSizeLimit::Signal::AsItIs);
      save();
    }
    QCOMPARE(w.dialogs->saveCalls, 1);
    QCOMPARE(w.dialogs->Texts(), QStringList{"Cannot write \"" + file + "\": File too large"});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(ReadFileBytes(dir.File("a.zyp")), before);
    QCOMPARE(dir.Listing(), std::set<std::string>{"a.zyp"});
    QVERIFY(w->HasUnsavedChanges());
    QVERIFY(w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QCOMPARE(w->Doc().Strings.size(), strings);

    // Once there is room again the same edits are saved.
    save();
    QVERIFY(!w->HasUnsavedChanges());
    TZyp saved;
    std::string caption;
    QVERIFY(
        saved.LoadZypFileName(dir.File("a.zyp"), Edition::Q3D, caption, false, test::QuietLinks()));
    QCOMPARE(saved.Strings, w->Doc().Strings);
    QVERIFY(HoldsString(saved, "hello"));
  }
};

QTEST_MAIN(SaveLimitTest)
#include "SaveLimitTest.moc"
