// The hidden page "Language View": a language file's entries in the grid, a text cell shown below
// it, and a file that breaks its layout refused with nothing shown from it.
#include "AppTestSupport.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTextEdit>

using namespace dravik;
using namespace dravik::test;

namespace {

// Three items: 255 "Start", 0x1a2b a text outside any single code page, 3 "End".
Bytes LanguageFile(bool damaged = false) {
  const std::vector<std::pair<std::uint32_t, std::string>> items = {
      {255, "Start"}, {0x1a2b, "\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x82\xAC \xE4\xB8\xAD"}, {3, "End"}};
  Bytes block;
  PutU32(block, 3);
  PutU32(block, 8);
  std::uint32_t offset = 8 + 8 * 3;
  Bytes texts;
  for (const auto& [id, text] : items) {
    PutU32(block, id);
    PutU32(block, damaged && id == 3 ? 5000 : offset + static_cast<std::uint32_t>(texts.size()));
    PutText(texts, text);
    texts.push_back(0);
  }
  block.insert(block.end(), texts.begin(), texts.end());
  Bytes file;
  PutU32(file, 1);
  PutU32(file, static_cast<std::uint32_t>(block.size()));
  file.insert(file.end(), block.begin(), block.end());
  return file;
}

}  // namespace

class LanguageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheEntries() {
    TempDir dir;
    Window w;
    w.dialogs->openAnswer = WriteFile(dir, "english.bin", LanguageFile());
    w->LanguageViewPage().OpenLangClick();
    QTableWidget* grid = w.Control<QTableWidget>("LangStrings");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("\u2116"));
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
    QCOMPARE(grid->columnWidth(1), 55);
    QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("2"));
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("ff"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("1a2b"));
    const QString wide = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x82\xAC \xE4\xB8\xAD");
    QCOMPARE(grid->item(1, 2)->text(), wide);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [english.bin]"));

    grid->setCurrentCell(1, 2);
    QCOMPARE(w.Control<QTextEdit>("LangString")->toPlainText(), wide);
    grid->setCurrentCell(0, 1);  // not a text cell: the text below stays
    QCOMPARE(w.Control<QTextEdit>("LangString")->toPlainText(), wide);
    QVERIFY(w.dialogs->messages.empty());
  }

  void refusesADamagedFile() {
    TempDir dir;
    Window w;
    const QString title = w->windowTitle();
    w.dialogs->openAnswer = WriteFile(dir, "broken.bin", LanguageFile(true));
    w->LanguageViewPage().OpenLangClick();
    QCOMPARE(w.Control<QTableWidget>("LangStrings")->rowCount(), 0);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));

    w.dialogs->openAnswer.clear();  // a cancelled dialog does nothing
    w->LanguageViewPage().OpenLangClick();
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
  }
};

QTEST_MAIN(LanguageViewTest)
#include "LanguageViewTest.moc"
