// The page "Hex View": the rules of the hex text as plain functions (alignment, typing, reading a
// selection, parsing a dump), then the hex editor and the string-table editor in the window.
#include "AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <random>

#include "app/widgets/HexView.h"

using namespace dravik;
using namespace dravik::test;

Q_DECLARE_METATYPE(dravik::test::Bytes)
Q_DECLARE_METATYPE(dravik::THexKey)
Q_DECLARE_METATYPE(dravik::THexTyping)
Q_DECLARE_METATYPE(dravik::TSaveChoice)

namespace {

// 1 XGroup (root: 2), 2 XShape with ten bytes; strings "one", "two" and an empty one.
Bytes HexFile(std::vector<std::string> strings = {"one", "two", ""}) {
  FileSpec f;
  f.strings = std::move(strings);
  f.Add("XGroup", GroupBody({2})).Add("XShape", Bytes{0, 0, 0, 1, 2, 3, 4, 5, 6, 0xAB});
  return f.Build();
}

struct Opened {
  TempDir dir;
  Window w;
  explicit Opened(const Bytes& file = HexFile()) {
    w->OpenDocument(WriteFile(dir, "hex.zyp", file));
    w.dialogs->messages.clear();
  }
  TContainer* Shape() const { return w->Doc().Containers[2]; }
  TContainer* Root() const { return w->Doc().Containers[1]; }
  QPlainTextEdit* HexEdit() const { return w.Control<QPlainTextEdit>("HexEdit"); }
  Bytes Of(const TContainer* c) const { return Bytes(c->Bytes().begin(), c->Bytes().end()); }
  // The shape shown in the hex view, the way a user gets it there.
  void ShowShape() {
    w.Select(w.Node("XShape [2]"));
    w->SetCurrentPage(kPageHex);
  }
  void SelectHex(int start, int length) {
    QTextCursor c = HexEdit()->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    HexEdit()->setTextCursor(c);
  }
  int Caret() const { return HexEdit()->textCursor().position(); }
  void EditString(int row, const QString& text) {
    auto* model = w->StringTablePage().Model();
    model->setData(model->index(row, 1), text);
  }
  // A click on a class-tree row, as a user makes it; the window is on screen.
  void ClickRow(const QString& caption) {
    TClassNode* node = w.Node(caption);
    QVERIFY2(node, qPrintable(caption));
    const QModelIndex index = w->ClassModel()->IndexOf(node);
    w->ClassTreeView()->scrollTo(index);
    QTest::mouseClick(w->ClassTreeView()->viewport(), Qt::LeftButton, {},
                      w->ClassTreeView()->visualRect(index).center());
  }
  QString Selected() const {
    return w->SelectedNode() ? QString::fromStdString(w->SelectedNode()->Caption()) : QString();
  }
  // The rows the class tree paints as selected.
  QStringList SelectedRows() const {
    QStringList rows;
    for (const QModelIndex& i : w->ClassTreeView()->selectionModel()->selectedIndexes())
      rows << QString::fromStdString(w->ClassModel()->Node(i)->Caption());
    return rows;
  }
  // Digits typed over the shape's first data byte, 01, as a user types them.
  void TypeOverTheShape() {
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w->ClassTreeView()->expandAll();
    ShowShape();
    SelectHex(9, 0);
    QTest::keyClicks(HexEdit(), QStringLiteral("ff"));
    QCOMPARE(HexEdit()->toPlainText().left(15), QStringLiteral("00 00 00 ff 02 "));
  }
  void MoveToCell(int row) {
    w.Control<QTableView>("StringsTable")
        ->setCurrentIndex(w->StringTablePage().Model()->index(row, 1));
  }
};

// The bytes of the shape as a file holds them.
Bytes ShapeIn(const QString& file) {
  TZyp doc;
  std::string caption;
  if (!doc.LoadZypFileName(file.toStdString(), Edition::Q3D, caption, false, test::QuietLinks()))
    return {};
  return Bytes(doc.Containers[2]->Bytes().begin(), doc.Containers[2]->Bytes().end());
}

}  // namespace

class HexViewTest : public QObject {
  Q_OBJECT

 private slots:
  void digitsAndPairs() {
    QCOMPARE(HexDigitValue(u'7'), 7);
    QCOMPARE(HexDigitValue(u'a'), 10);
    QCOMPARE(HexDigitValue(u'F'), 15);
    QCOMPARE(HexDigitValue(u'g'), -1);
    QCOMPARE(HexDigitValue(u' '), -1);
    QCOMPARE(HexPairToByte(u'f', u'F'), std::uint8_t{0xFF});
    QCOMPARE(HexPairToByte(u'0', u'1'), std::uint8_t{1});
    // A non-digit still gives a byte: (-1 * 16 + -1) mod 256.
    QCOMPARE(HexPairToByte(u'z', u'z'), std::uint8_t{239});
    QCOMPARE(HexPairToByte(u'1', QChar()), std::uint8_t{15});
    QCOMPARE(HexDumpText(Bytes{0x00, 0xAB, 0x7F}), QStringLiteral("00 ab 7f \n"));
  }

  void alignment_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<THexKey>("key");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("lengthAfter");
    QTest::newRow("caret alone stays") << 4 << 0 << THexKey::Other << 4 << 0;
    QTest::newRow("five characters shrink to three") << 0 << 5 << THexKey::Other << 0 << 3;
    QTest::newRow("two characters shrink to none") << 0 << 2 << THexKey::Other << 0 << 0;
    QTest::newRow("starting at a blank: one right") << 2 << 3 << THexKey::Other << 3 << 3;
    QTest::newRow("starting on a second digit: one left") << 1 << 3 << THexKey::Other << 0 << 3;
    QTest::newRow("Delete takes a whole pair") << 1 << 0 << THexKey::Delete << 0 << 3;
    QTest::newRow("Delete at a pair") << 3 << 0 << THexKey::Delete << 3 << 3;
    QTest::newRow("paste inside a pair") << 1 << 0 << THexKey::Paste << 0 << 0;
    QTest::newRow("paste before a blank") << 2 << 0 << THexKey::Paste << 3 << 0;
    QTest::newRow("paste at a pair") << 3 << 0 << THexKey::Paste << 3 << 0;
  }
  void alignment() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(THexKey, key);
    QFETCH(int, startAfter);
    QFETCH(int, lengthAfter);
    const THexSelection s = AlignHexSelection(QStringLiteral("ab cd ef \n"), {start, length}, key);
    QCOMPARE(s.Start, startAfter);
    QCOMPARE(s.Length, lengthAfter);
  }

  void typing_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("typed");
    QTest::addColumn<THexTyping>("result");
    QTest::addColumn<int>("startAfter");
    QTest::newRow("a letter that is no digit") << 0 << 0 << int('g') << THexTyping::Drop << 0;
    QTest::newRow("a blank") << 0 << 0 << int(' ') << THexTyping::Drop << 0;
    QTest::newRow("Ctrl+C") << 0 << 3 << 3 << THexTyping::Pass << 0;
    QTest::newRow("Ctrl+V") << 0 << 0 << 22 << THexTyping::Pass << 0;
    QTest::newRow("digit at a pair") << 0 << 0 << int('f') << THexTyping::Overwrite << 0;
    QTest::newRow("digit before a blank: the next pair")
        << 2 << 0 << int('f') << THexTyping::Overwrite << 3;
    QTest::newRow("upper-case digit, one selected")
        << 1 << 1 << int('F') << THexTyping::Overwrite << 1;
    QTest::newRow("two selected") << 0 << 2 << int('1') << THexTyping::Drop << 0;
    QTest::newRow("character 127") << 0 << 0 << 127 << THexTyping::Overwrite << 0;
  }
  void typing() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, typed);
    QFETCH(THexTyping, result);
    QFETCH(int, startAfter);
    THexSelection s{start, length};
    QCOMPARE(HexTyped(QStringLiteral("ab cd \n"), s, QChar(typed)), result);
    QCOMPARE(s.Start, startAfter);
    if (result == THexTyping::Overwrite) QCOMPARE(s.Length, 1);
  }

  void selectionAsNumber() {
    using Four = std::array<std::uint8_t, 4>;
    QVERIFY(HexSelectionBytes(QStringLiteral("01 00 00")) == (Four{1, 0, 0, 0}));
    QVERIFY(HexSelectionBytes(QStringLiteral("  7f 01 ")) == (Four{0x7F, 1, 0, 0}));
    QVERIFY(HexSelectionBytes(QStringLiteral("00 00 80 3f 99 ")) == (Four{0, 0, 0x80, 0x3F}));
  }

  void parsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("errorAt");
    QTest::newRow("a dump") << "00 0a ff \n" << true << Bytes{0, 10, 255} << 0;
    QTest::newRow("empty") << "" << true << Bytes{} << 0;
    QTest::newRow("last blank left out") << "0a 0B" << true << Bytes{10, 11} << 0;
    QTest::newRow("CR LF after the last pair") << "0a \r\n" << true << Bytes{10} << 0;
    QTest::newRow("a half pair") << "0a 0" << false << Bytes{} << 5;
    QTest::newRow("a character that is no digit") << "0a 0g " << false << Bytes{} << 5;
    QTest::newRow("pairs run together") << "0a0b" << false << Bytes{} << 3;
    QTest::newRow("two blanks") << "0a  0b" << false << Bytes{} << 4;
  }
  void parsing() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(Bytes, bytes);
    QFETCH(int, errorAt);
    const THexParse p = ParseHexDump(text);
    QCOMPARE(p.Ok, ok);
    QVERIFY(p.Bytes == bytes);
    QCOMPARE(p.ErrorAt, errorAt);
  }

  // Ten data bytes show as 30 characters and a line break; rewriting them unchanged, or typed over
  // with the digits they had, changes nothing: the body stays the one read, and saving stays off.
  void rewriteWithoutChangesChangesNothing() {
    Opened o;
    o.ShowShape();
    QCOMPARE(o.HexEdit()->toPlainText(), QStringLiteral("00 00 00 01 02 03 04 05 06 ab \n"));
    const Bytes before = o.Of(o.Shape());
    QVERIFY(!o.Shape()->OwnsData());
    o.w->HexViewPage().HexEditContextPopup();
    QVERIFY(o.w.Control<QAction>("WriteHex1")->isEnabled());
    o.w->HexViewPage().WriteHex1Click();
    o.SelectHex(27, 0);
    QTest::keyClicks(o.HexEdit(), QStringLiteral("AB"));
    QVERIFY(!o.w->HasUnsavedChanges());
    o.w->HexViewPage().WriteHex1Click();
    QCOMPARE(o.HexEdit()->toPlainText(), QStringLiteral("00 00 00 01 02 03 04 05 06 ab \n"));
    QVERIFY(o.Of(o.Shape()) == before);
    QVERIFY(!o.Shape()->OwnsData());
    QVERIFY(!o.w->HasUnsavedChanges());
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(o.w.dialogs->messages.empty());
  }

  // A string edit refreshes the trees; the rewrite goes to the container the hex view shows, the
  // root stays as it was, and the string edit waiting in the table survives the refill.
  void aStringEditThenRewriteLeavesTheRootAlone() {
    Opened o;
    o.ShowShape();
    const Bytes root = o.Of(o.Root());
    o.EditString(0, QStringLiteral("uno"));
    o.MoveToCell(1);
    QCOMPARE(o.w->Doc().Strings[1], std::string("uno"));
    o.EditString(1, QStringLiteral("dos"));  // waiting when the rewrite comes
    o.HexEdit()->setPlainText(QStringLiteral("00 00 00 09 \n"));
    o.w->HexViewPage().WriteHex1Click();
    QVERIFY(o.Of(o.Shape()) == (Bytes{0, 0, 0, 9}));
    QVERIFY(o.Of(o.Root()) == root);
    QVERIFY(!o.Root()->OwnsData());
    QCOMPARE(o.w->Doc().Strings[2], std::string("dos"));
    QCOMPARE(o.w->StringTablePage().Model()->Rows()[1].second, std::string("dos"));
    QVERIFY(!o.w->StringTablePage().StringsDirty);
  }

  // A command that rewrites bodies and refreshes the trees keeping the view (as the model imports
  // do): a dump of the old bytes of the shown container would write them back, so it is made
  // again; what the user typed over a container the command left alone stays.
  void aRewriteByACommandShowsTheNewBytes_data() {
    QTest::addColumn<bool>("shownRewritten");
    QTest::addColumn<QString>("text");
    QTest::newRow("the shown container") << true << QStringLiteral("00 00 00 07 \n");
    QTest::newRow("another container") << false << QStringLiteral("00 00 00 01 02 \n");
  }
  void aRewriteByACommandShowsTheNewBytes() {
    QFETCH(bool, shownRewritten);
    QFETCH(QString, text);
    Opened o;
    o.ShowShape();
    o.HexEdit()->setPlainText(QStringLiteral("00 00 00 01 02 \n"));  // typed, not written
    (shownRewritten ? o.Shape() : o.Root())->LoadFromStream(Bytes{0, 0, 0, 7});
    o.w->RefreshKeepingView(false);
    QCOMPARE(o.HexEdit()->toPlainText(), text);
  }

  // Bytes typed and not yet written are unsaved changes: leaving the document (another open,
  // closing the window) asks first, and Save writes them into the container, then the file;
  // Discard drops them, Cancel keeps them where they were typed.
  void typedBytesAreAskedAboutBeforeLeaving_data() {
    QTest::addColumn<bool>("close");
    QTest::addColumn<TSaveChoice>("answer");
    for (bool close : {false, true}) {
      const char* road = close ? "close" : "Ctrl+O";
      QTest::newRow(qPrintable(QStringLiteral("%1, save").arg(road))) << close << TSaveChoice::Save;
      QTest::newRow(qPrintable(QStringLiteral("%1, discard").arg(road)))
          << close << TSaveChoice::Discard;
      QTest::newRow(qPrintable(QStringLiteral("%1, cancel").arg(road)))
          << close << TSaveChoice::Cancel;
    }
  }
  void typedBytesAreAskedAboutBeforeLeaving() {
    QFETCH(bool, close);
    QFETCH(TSaveChoice, answer);
    Opened o;
    const QString file = QString::fromStdString(o.dir.File("hex.zyp"));
    const Bytes read = o.Of(o.Shape());
    o.TypeOverTheShape();
    QVERIFY(o.w->HasUnsavedChanges());
    FakeDialogs& dialogs = *o.w.dialogs;
    dialogs.saveChangesAnswer = answer;
    dialogs.saveAnswer = file;
    dialogs.openAnswer = WriteFile(o.dir, "other.zyp", HexFile({"other"}));

    if (close) o.w->close();
    else QTest::keyClick(o.w.form.get(), Qt::Key_O, Qt::ControlModifier);
    const QString next = close ? "closing" : "opening another file";
    QCOMPARE(dialogs.Questions(),
             QStringList{"Save the changes to \"hex.zyp\" before " + next + "?"});
    QVERIFY2(dialogs.messages.empty(), qPrintable(dialogs.Texts().join('\n')));
    Bytes typed = read;
    typed[3] = 0xFF;
    QVERIFY(ShapeIn(file) == (answer == TSaveChoice::Save ? typed : read));
    QCOMPARE(o.w->isVisible(), !close || answer == TSaveChoice::Cancel);
    if (answer == TSaveChoice::Cancel) {
      QCOMPARE(o.HexEdit()->toPlainText().left(15), QStringLiteral("00 00 00 ff 02 "));
      QVERIFY(o.w->HasUnsavedChanges());
      QCOMPARE(o.w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [hex.zyp]"));
    } else if (!close) {
      QCOMPARE(o.w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [other.zyp]"));
      QVERIFY(!o.w->HasUnsavedChanges());
    }
  }

  // Bytes typed over the shape wait as unsaved work: "Save Zyp" and Ctrl+S are offered while they
  // differ from the container's, and the save writes them into the container, then the file.
  void typedBytesOfferTheSave() {
    Opened o;
    const QString file = QString::fromStdString(o.dir.File("hex.zyp"));
    auto* save = o.w.Control<QPushButton>("ButSaveZyp");
    QVERIFY(!save->isEnabled());
    o.TypeOverTheShape();
    QVERIFY(save->isEnabled());
    // Typed back to the container's own digits, there is nothing to save.
    o.SelectHex(9, 0);
    QTest::keyClicks(o.HexEdit(), QStringLiteral("01"));
    QVERIFY(!save->isEnabled());
    o.SelectHex(9, 0);
    QTest::keyClicks(o.HexEdit(), QStringLiteral("fe"));
    QVERIFY(save->isEnabled());

    FakeDialogs& dialogs = *o.w.dialogs;
    dialogs.saveAnswer = file;
    QTest::keyClick(o.HexEdit(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs.saveCalls, 1);
    QVERIFY2(dialogs.messages.empty(), qPrintable(dialogs.Texts().join('\n')));
    Bytes typed{0, 0, 0, 0xFE, 2, 3, 4, 5, 6, 0xAB};
    QVERIFY(o.Of(o.Shape()) == typed);
    QVERIFY(ShapeIn(file) == typed);
    QVERIFY(!o.w->HasUnsavedChanges());
    QCOMPARE(o.HexEdit()->toPlainText(), HexDumpText(typed));
  }

  // Whatever is typed, "Save Zyp" is offered exactly while the text reads as other bytes than the
  // container's: keys at random places, the container's own digits among them, each checked
  // against a reading of the whole text.
  void saveFollowsTheTypedBytesKeyByKey() {
    Opened o;
    o.TypeOverTheShape();
    auto* save = o.w.Control<QPushButton>("ButSaveZyp");
    const Bytes shape = o.Of(o.Shape());
    const QString dump = HexDumpText(shape);
    QApplication::clipboard()->setText(QStringLiteral("0a "));
    std::mt19937 random(7);
    int same = 0;
    for (int i = 0; i < 600; ++i) {
      const auto length = static_cast<unsigned>(o.HexEdit()->toPlainText().size());
      const int at = static_cast<int>(random() % (length + 1));
      o.SelectHex(at, 0);
      // The first half overwrites only; the second also deletes and pastes pairs.
      auto key = random() % (i < 300 ? 30 : 10);
      if (i < 300 && (key == 3 || key == 4)) key = 5;
      switch (key) {
        case 0: QTest::keyClick(o.HexEdit(), Qt::Key_Backspace, Qt::ControlModifier); break;
        case 1: QTest::keyClicks(o.HexEdit(), QStringLiteral("7")); break;
        case 2: QTest::keyClicks(o.HexEdit(), QStringLiteral("B")); break;
        case 3: QTest::keyClick(o.HexEdit(), Qt::Key_Delete); break;
        case 4: QTest::keyClick(o.HexEdit(), Qt::Key_V, Qt::ControlModifier); break;
        default: {
          // The dump's own digit there, in either case.
          const int from = at < dump.size() && dump.at(at) == u' ' ? at + 1 : at;
          const QChar c =
              from < dump.size() && HexDigitValue(dump.at(from)) >= 0 ? dump.at(from) : QChar(u'0');
          QTest::keyClicks(o.HexEdit(), QString(random() % 2 ? c.toUpper() : c));
        }
      }
      const THexParse parse = ParseHexDump(o.HexEdit()->toPlainText());
      const bool differs = !parse.Ok || parse.Bytes != shape;
      if (i < 300) same += differs ? 0 : 1;
      QVERIFY2(
          save->isEnabled() == differs,
          qPrintable(QStringLiteral("after key %1: %2").arg(i).arg(o.HexEdit()->toPlainText())));
    }
    // The overwriting came back to the container's own bytes now and then.
    QVERIFY(same > 0);
  }

  // A container rewritten behind the hex view (as building sites stored by a save rewrite theirs)
  // no longer holds the bytes the dump was made from: a digit typed and typed back leaves a text
  // that would write the old bytes over the new ones, so it still counts as typed bytes.
  void typedBytesAreWeighedAgainstAContainerRewrittenBehindTheView() {
    Opened o;
    o.w->show();
    QVERIFY(QTest::qWaitForWindowActive(o.w.form.get()));
    o.w->ClassTreeView()->expandAll();
    o.ShowShape();
    const QString dump = o.HexEdit()->toPlainText();
    QVERIFY(o.Shape()->Bytes().size() > 6);
    o.Shape()->MutableBytes()[5] ^= 0x01;
    o.SelectHex(0, 0);
    QTest::keyClicks(o.HexEdit(), QStringLiteral("7"));
    o.SelectHex(0, 0);
    QTest::keyClicks(o.HexEdit(), QString(dump.at(0)));
    QCOMPARE(o.HexEdit()->toPlainText(), dump);
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  // A save given up (its dialog cancelled, or a read-only file not replaced) writes nothing into
  // the document: the typed bytes stay typed, the container and the tree as they were.
  void aSaveGivenUpLeavesTheTypedBytesTyped() {
    Opened o;
    const QString file = QString::fromStdString(o.dir.File("hex.zyp"));
    const Bytes read = o.Of(o.Shape());
    o.TypeOverTheShape();
    const TClassNode* selected = o.w->SelectedNode();
    const QString typed = o.HexEdit()->toPlainText();
    FakeDialogs& dialogs = *o.w.dialogs;
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    dialogs.yesAnswer = false;  // the read-only file is not replaced
    for (const QString& answer : {QString(), file}) {
      dialogs.saveAnswer = answer;
      QTest::keyClick(o.HexEdit(), Qt::Key_S, Qt::ControlModifier);
      QVERIFY(o.Of(o.Shape()) == read);
      QCOMPARE(o.w->SelectedNode(), selected);
      QCOMPARE(o.HexEdit()->toPlainText(), typed);
      QVERIFY(o.w->HasUnsavedChanges());
      QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    }
    QCOMPARE(dialogs.saveCalls, 2);
    QVERIFY2(dialogs.messages.empty(), qPrintable(dialogs.Texts().join('\n')));
    QVERIFY(ShapeIn(file) == read);
  }

  // Typed bytes that are not whole pairs are not saved: the reason is shown, the file stays.
  void aBrokenDumpIsNotSaved() {
    Opened o;
    const QString file = QString::fromStdString(o.dir.File("hex.zyp"));
    const Bytes read = o.Of(o.Shape());
    o.TypeOverTheShape();
    o.SelectHex(0, 0);
    QTest::keyClick(o.HexEdit(), Qt::Key_Backspace, Qt::ControlModifier);  // character 127
    FakeDialogs& dialogs = *o.w.dialogs;
    dialogs.saveAnswer = file;
    QTest::mouseClick(o.w.Control<QPushButton>("ButSaveZyp"), Qt::LeftButton);
    QCOMPARE(dialogs.saveCalls, 0);
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
    QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Error"));
    QVERIFY(o.Of(o.Shape()) == read);
    QVERIFY(ShapeIn(file) == read);
    QVERIFY(o.w->HasUnsavedChanges());
  }

  // With bytes typed for the shape, a click on a row that brings another container into the hex
  // view asks first: Save writes them and shows the other, Discard drops them and shows the other,
  // Cancel stays on the shape's row with the typed bytes. A row of no container of its own, or the
  // shape's row again, asks nothing and keeps them.
  void typedBytesAreAskedAboutBeforeAnotherRow_data() {
    QTest::addColumn<TSaveChoice>("answer");
    QTest::newRow("save") << TSaveChoice::Save;
    QTest::newRow("discard") << TSaveChoice::Discard;
    QTest::newRow("cancel") << TSaveChoice::Cancel;
  }
  void typedBytesAreAskedAboutBeforeAnotherRow() {
    QFETCH(TSaveChoice, answer);
    Opened o;
    const Bytes read = o.Of(o.Shape());
    const QString root = o.HexEdit()->toPlainText();
    o.TypeOverTheShape();
    FakeDialogs& dialogs = *o.w.dialogs;
    dialogs.saveChangesAnswer = answer;
    o.ClickRow(QStringLiteral("childs"));
    o.ClickRow(QStringLiteral("XShape [2]"));
    QVERIFY(dialogs.questions.empty());
    QCOMPARE(o.HexEdit()->toPlainText().left(15), QStringLiteral("00 00 00 ff 02 "));

    o.ClickRow(QStringLiteral("XGroup [1]"));
    QCOMPARE(dialogs.Questions(), QStringList{"Write the bytes typed in the hex editor into XShape "
                                              "[2] before showing another container?"});
    QCOMPARE(dialogs.questions[0].caption, QStringLiteral("Warning!!!"));
    Bytes typed = read;
    typed[3] = 0xFF;
    QVERIFY(o.Of(o.Shape()) == (answer == TSaveChoice::Save ? typed : read));
    QVERIFY2(dialogs.messages.empty(), qPrintable(dialogs.Texts().join('\n')));
    if (answer == TSaveChoice::Cancel) {
      // Once the click is over, the shape's row is the current and the selected one again.
      QTRY_COMPARE(o.SelectedRows(), QStringList{"XShape [2]"});
      QCOMPARE(o.Selected(), QStringLiteral("XShape [2]"));
      QCOMPARE(o.HexEdit()->toPlainText().left(15), QStringLiteral("00 00 00 ff 02 "));
      QVERIFY(o.w->HasUnsavedChanges());
      QCOMPARE(dialogs.questions.size(), std::size_t{1});
      return;
    }
    QCOMPARE(o.Selected(), QStringLiteral("XGroup [1]"));
    QCOMPARE(o.HexEdit()->toPlainText(), HexDumpText(o.Of(o.Root())));
    QCOMPARE(o.w->HasUnsavedChanges(), answer == TSaveChoice::Save);
  }

  // Another row chosen while another page is in front leaves the hex view alone; bringing the
  // hex view back to the front asks before it shows that row's container.
  void typedBytesAreAskedAboutWhenTheHexViewComesBack() {
    Opened o;
    o.TypeOverTheShape();
    FakeDialogs& dialogs = *o.w.dialogs;
    dialogs.saveChangesAnswer = TSaveChoice::Cancel;
    QTabBar* tabs = o.w.Control<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPage3D).center());
    o.ClickRow(QStringLiteral("XGroup [1]"));
    QVERIFY(dialogs.questions.empty());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageHex).center());
    QCOMPARE(dialogs.questions.size(), std::size_t{1});
    QCOMPARE(o.HexEdit()->toPlainText().left(15), QStringLiteral("00 00 00 ff 02 "));
    dialogs.saveChangesAnswer = TSaveChoice::Discard;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPage3D).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageHex).center());
    QCOMPARE(dialogs.questions.size(), std::size_t{2});
    QCOMPARE(o.HexEdit()->toPlainText(), HexDumpText(o.Of(o.Root())));
    QVERIFY(!o.w->HasUnsavedChanges());
  }

  void aBrokenDumpIsRefused() {
    Opened o;
    o.ShowShape();
    const Bytes before = o.Of(o.Shape());
    o.HexEdit()->setPlainText(QStringLiteral("00 00 0 \n"));
    o.w->HexViewPage().WriteHex1Click();
    QVERIFY(o.Of(o.Shape()) == before);
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
  }

  // After another open the view's text belongs to a document that is gone: nothing is written.
  void aReplacedDocumentIsNotWritten() {
    Opened o;
    o.ShowShape();
    o.w->OpenDocument(QString::fromStdString(o.dir.File("hex.zyp")));
    o.HexEdit()->setPlainText(QStringLiteral("00 00 00 09 \n"));
    o.w->HexViewPage().WriteHex1Click();
    o.w->HexViewPage().SaveAsBinClick();
    QVERIFY(!o.Shape()->OwnsData());
    QCOMPARE(o.w.dialogs->saveCalls, 0);
  }

  void keysFollowThePairs() {
    Opened o;
    o.ShowShape();
    QTextCursor c = o.HexEdit()->textCursor();
    c.setPosition(0);
    o.HexEdit()->setTextCursor(c);
    const QString before = o.HexEdit()->toPlainText();
    QTest::keyClick(o.HexEdit(), Qt::Key_G);
    QCOMPARE(o.HexEdit()->toPlainText(), before);
    // The caret before the blank after the first pair: the next pair's first digit changes.
    o.SelectHex(2, 0);
    QTest::keyClick(o.HexEdit(), Qt::Key_F);
    QCOMPARE(o.HexEdit()->toPlainText().left(9), QStringLiteral("00 f0 00 "));
    QCOMPARE(o.HexEdit()->toPlainText().size(), before.size());
    // Delete inside a pair takes the whole pair and its blank.
    o.SelectHex(4, 0);
    QTest::keyClick(o.HexEdit(), Qt::Key_Delete);
    QCOMPARE(o.HexEdit()->toPlainText().left(9), QStringLiteral("00 00 01 "));
  }

  void theMenuReadsTheSelection() {
    Opened o;
    QAction* hexIndex = o.w.Control<QAction>("HexIndex");
    QAction* hexStr = o.w.Control<QAction>("HexStr");
    QAction* hexFloat = o.w.Control<QAction>("HexFloat");
    o.ShowShape();
    o.HexEdit()->setPlainText(QStringLiteral("01 00 00 00 \n"));
    o.SelectHex(0, 1);
    o.w->HexViewPage().HexEditContextPopup();
    QCOMPARE(hexIndex->text(), QStringLiteral("[hex] = index"));
    o.SelectHex(0, 8);
    o.w->HexViewPage().HexEditContextPopup();
    QCOMPARE(hexIndex->text(), QStringLiteral("Index = 1"));
    QCOMPARE(hexStr->text(), QStringLiteral("Str = \"one\""));
    QCOMPARE(hexFloat->text(), QStringLiteral("Float = \"0.00\""));
    o.HexEdit()->setPlainText(QStringLiteral("00 00 80 3f \n"));
    o.SelectHex(0, 11);
    o.w->HexViewPage().HexEditContextPopup();
    QCOMPARE(hexFloat->text(), QStringLiteral("Float = \"1.00\""));
    QCOMPARE(hexStr->text(), QStringLiteral("Str = \"\""));  // index 0
  }

  void saveAsBinWritesTheShownBytes() {
    Opened o;
    o.ShowShape();
    o.w.dialogs->saveAnswer = QString::fromStdString(o.dir.File("out.bin"));
    o.w->HexViewPage().SaveAsBinClick();
    QCOMPARE(o.w.dialogs->savePresetSeen, QStringLiteral("(2).bin"));
    QFile file(o.w.dialogs->saveAnswer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(Bytes(written.begin(), written.end()) == o.Of(o.Shape()));

    o.w.dialogs->saveAnswer.clear();  // cancelled: nothing written
    o.w->HexViewPage().SaveAsBinClick();
    QCOMPARE(o.w.dialogs->saveCalls, 2);
    QVERIFY(o.w.dialogs->messages.empty());

    // A file that cannot be written is reported; a file of that name already there stays whole.
    o.w.dialogs->saveAnswer = QString::fromStdString(o.dir.File("missing/out.bin"));
    o.w->HexViewPage().SaveAsBinClick();
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(!QFile::exists(o.w.dialogs->saveAnswer));
  }

  // 130 strings with the empty one: string 129's key is the code 0x181; a new row takes 0x182
  // and becomes string 130 when the user moves on.
  void addNewTakesTheNextIndex() {
    std::vector<std::string> strings;
    for (int i = 1; i <= 129; ++i) strings.push_back("s" + std::to_string(i));
    Opened o(HexFile(strings));
    auto* model = o.w->StringTablePage().Model();
    QCOMPARE(model->rowCount(), 129);
    QCOMPARE(model->Rows().back().first, std::string("181"));
    o.MoveToCell(0);
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());  // no change, nothing applied
    o.w->StringTablePage().AddNewSTClick();
    QCOMPARE(model->rowCount(), 130);
    QVERIFY(model->Rows().back() == (StringRow{"182", "NewString"}));
    QVERIFY(o.w->StringTablePage().StringsDirty);
    QCOMPARE(o.w.Control<QTableView>("StringsTable")->currentIndex().row(), 129);
    QCOMPARE(o.w->Doc().Strings.size(), std::size_t{130});
    o.MoveToCell(3);
    QCOMPARE(o.w->Doc().Strings.size(), std::size_t{131});
    QCOMPARE(o.w->Doc().Strings[130], std::string("NewString"));
    QVERIFY(!o.w->StringTablePage().StringsDirty);
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  void theStringMenuFollowsTheSelectedRow() {
    Opened o;
    QAction* stringST = o.w.Control<QAction>("StringST");
    QAction* editST = o.w.Control<QAction>("EditST");
    QAction* addNewST = o.w.Control<QAction>("AddNewST");
    o.MoveToCell(0);
    o.w->StringTablePage().StringsMenuPopup();
    QCOMPARE(stringST->text(), QStringLiteral("one"));
    QVERIFY(stringST->isEnabled() && editST->isEnabled() && addNewST->isEnabled());
    o.w->StringTablePage().StringSTClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one"));
    o.MoveToCell(2);  // the empty string
    o.w->StringTablePage().StringsMenuPopup();
    QVERIFY(!stringST->isEnabled() && !editST->isEnabled() && !addNewST->isEnabled());
    o.MoveToCell(1);
    o.w->StringTablePage().EditSTClick();
    QVERIFY(o.w.Control<QTableView>("StringsTable")->findChild<QLineEdit*>());
  }

  // A string edited and edited back before the move to another row changes nothing: no refresh,
  // nothing unsaved, Save off.
  void aStringEditedBackChangesNothing() {
    Opened o;
    o.w->show();
    QVERIFY(QTest::qWaitForWindowActive(o.w.form.get()));
    o.w->SetCurrentPage(kPageHex);
    auto* table = o.w.Control<QTableView>("StringsTable");
    o.MoveToCell(0);
    o.EditString(0, QStringLiteral("uno"));
    QVERIFY(o.w->HasUnsavedChanges());
    o.EditString(0, QStringLiteral("one"));
    QVERIFY(o.w->StringTablePage().StringsDirty);
    QVERIFY(!o.w->HasUnsavedChanges());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QVERIFY(!o.w->StringTablePage().StringsDirty);
    QVERIFY(!o.w->HasUnsavedChanges());
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  // A string edited in the table and applied by moving to another row, as a user does it: the
  // class tree keeps its selection on the deep node and the rows open above it, and the table
  // stays scrolled where it was, its Key column in sight.
  void applyingAStringKeepsThePlace() {
    // Groups 1 > 2 > 3 hold the transform 4, whose "Size" is the deep node; forty strings scroll.
    std::vector<std::string> strings;
    for (int i = 1; i <= 40; ++i) strings.push_back("string " + std::to_string(i));
    FileSpec f;
    f.strings = strings;
    Bytes transform{0, 0, 0, 1, 2, 3, 4};
    PutI32(transform, 5);
    f.Add("XGroup", GroupBody({2}))
        .Add("XGroup", GroupBody({3}))
        .Add("XGroup", GroupBody({4}))
        .Add("XTransform", transform);
    Opened o(f.Build());
    o.w->resize(1000, 728);
    o.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.w.form.get()));
    TClassNode* size = o.w.Node(QStringLiteral("Size"));
    QVERIFY(size);
    o.w.Select(size);
    for (QModelIndex i = o.w->ClassModel()->IndexOf(size).parent(); i.isValid(); i = i.parent())
      o.w->ClassTreeView()->expand(i);
    // The selected node and the nodes above it, by caption.
    auto selectedPath = [&] {
      QStringList captions;
      for (TClassNode* n = o.w->SelectedNode(); n && n != &o.w->ClassNodes().Root; n = n->Parent)
        captions.prepend(QString::fromStdString(n->Caption()));
      return captions;
    };
    const QStringList path = selectedPath();
    QCOMPARE(path.size(), 8);

    // A table narrower than its columns, scrolled down, its Key column in sight.
    o.w->SetCurrentPage(kPageHex);
    auto* sheet = o.w.Control<QSplitter>("TabSheet3");
    const int total = sheet->sizes()[0] + sheet->sizes()[1];
    sheet->setSizes({220, total - 220});
    auto* table = o.w.Control<QTableView>("StringsTable");
    QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
    table->verticalScrollBar()->setValue(10);
    table->horizontalScrollBar()->setValue(0);
    const int top = table->verticalScrollBar()->value();
    QVERIFY(top > 0);
    // A click on a value, "Edit", a new text and Enter; then the arrow key moves on.
    const int row = table->rowAt(0) + 2;
    const QRect cell = table->visualRect(o.w->StringTablePage().Model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(4, 4));
    QCOMPARE(table->currentIndex().row(), row);
    o.w.Control<QAction>("EditST")->trigger();
    auto* editor = table->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!table->findChild<QLineEdit*>() || !table->findChild<QLineEdit*>()->isVisible());
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(o.w->Doc().Strings[static_cast<std::size_t>(row + 1)], std::string("renamed"));
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());

    QCOMPARE(table->horizontalScrollBar()->value(), 0);
    QCOMPARE(table->verticalScrollBar()->value(), top);
    QCOMPARE(table->currentIndex().row(), row + 1);
    QCOMPARE(selectedPath(), path);
    const QModelIndex selected = o.w->ClassModel()->IndexOf(o.w->SelectedNode());
    for (QModelIndex i = selected.parent(); i.isValid(); i = i.parent())
      QVERIFY2(o.w->ClassTreeView()->isExpanded(i), qPrintable(i.data().toString()));
  }
};

QTEST_MAIN(HexViewTest)
#include "HexViewTest.moc"
