// The page "Hex View": the hex editor of the selected container's bytes and, beside it, the
// string-table editor.
#include <algorithm>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTableView>
#include <QTextCursor>

#include "app/FormZyp.h"
#include "app/StringsTableModel.h"
#include "app/TextConvert.h"
#include "app/widgets/HexView.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"

namespace dravik {

// ---- The hex editor ---------------------------------------------------------------------------

namespace {

// A menu caption that shows a text as it is ("&" would underline the next letter).
QString Caption(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

THexSelection SelectionOf(const QPlainTextEdit* edit) {
  const QTextCursor c = edit->textCursor();
  return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void Select(QPlainTextEdit* edit, THexSelection s) {
  QTextCursor c = edit->textCursor();
  c.setPosition(s.Start);
  c.setPosition(s.Start + s.Length, QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
}

// The character a key types, as the editor's rules see it: Ctrl with a letter types a control
// character, Ctrl+Backspace the character 127; keys that type nothing give a null character.
QChar TypedCharacter(const QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) return QChar(3);
  if (e->matches(QKeySequence::Paste)) return QChar(22);
  const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
  if (ctrl && e->key() == Qt::Key_Backspace) return QChar(127);
  if (ctrl && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
    return QChar(static_cast<char16_t>(e->key() - Qt::Key_A + 1));
  const QString text = e->text();
  return text.isEmpty() ? QChar() : text.at(0);
}

// Routes the hex editor's keys through the window's rules before the editor handles them.
class THexKeys : public QObject {
 public:
  explicit THexKeys(TFormZyp* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    form_->HexEditKeyDown(key);
    return !form_->HexEditKeyPress(key);
  }

 private:
  TFormZyp* form_;
};

}  // namespace

void InstallHexKeyRules(TFormZyp& form) { form.HexEdit->installEventFilter(new THexKeys(&form)); }

void TFormZyp::ShowHexDump(const TContainer& container) {
  hexShown_ = &container;
  hexShownType_ = container.Type;
  HexEdit->hide();
  HexEdit->clear();
  HexEdit->setPlainText(HexDumpText(container.Bytes()));
  HexEdit->show();
}

TContainer* TFormZyp::HexContainer() const {
  // The pointer is only trusted while the document still holds a container of that type there.
  if (!hexShown_) return nullptr;
  for (const auto& c : doc_->Containers)
    if (c.get() == hexShown_ && c->Type == hexShownType_) return c.get();
  return nullptr;
}

void TFormZyp::HexEditKeyDown(QKeyEvent* event) {
  const THexKey key = event->key() == Qt::Key_Delete       ? THexKey::Delete
                      : event->matches(QKeySequence::Paste) ? THexKey::Paste
                                                            : THexKey::Other;
  const THexSelection before = SelectionOf(HexEdit);
  const THexSelection after = AlignHexSelection(HexEdit->toPlainText(), before, key);
  if (after.Start != before.Start || after.Length != before.Length) Select(HexEdit, after);
}

bool TFormZyp::HexEditKeyPress(QKeyEvent* event) {
  const QChar typed = TypedCharacter(event);
  if (typed.isNull()) return true;  // moves the caret, deletes, ...: the editor's own business
  THexSelection s = SelectionOf(HexEdit);
  switch (HexTyped(HexEdit->toPlainText(), s, typed)) {
    case THexTyping::Drop: return false;
    case THexTyping::Pass: return true;
    case THexTyping::Overwrite: break;
  }
  if (HexEdit->isReadOnly()) return false;
  Select(HexEdit, s);
  if (typed.unicode() == 127) {
    // The editor would delete a word for this key; the rules make it a character like any other.
    QTextCursor c = HexEdit->textCursor();
    c.insertText(QString(typed));
    HexEdit->setTextCursor(c);
    return false;
  }
  return true;
}

void TFormZyp::HexEditContextPopup() {
  WriteHex1->setEnabled(SaveAsBin->isEnabled());
  const QString selected = HexEdit->textCursor().selectedText();
  if (selected.size() <= 1) return;
  const std::array<std::uint8_t, 4> buffer = HexSelectionBytes(selected);
  ByteReader r(buffer);
  const std::int32_t index = ReadVarInt(r);
  float f = 0;
  std::memcpy(&f, buffer.data(), sizeof f);
  HexIndex->setText(Caption(ToQString(Format("Index = %d", {index}))));
  HexStr->setText(Caption(ToQString(Format("Str = \"%s\"", {doc_->StringAt(index)}))));
  HexFloat->setText(Caption(ToQString(Format("Float = \"%.2f\"", {f}))));
}

void TFormZyp::WriteHex1Click() {
  TContainer* container = HexContainer();
  if (!container) {
    if (hexShown_)
      Message(QStringLiteral("The container the hex view shows is no longer in the document; "
                             "nothing was written."),
              QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  const THexParse parse = ParseHexDump(HexEdit->toPlainText());
  if (!parse.Ok) {
    Message(ToQString(Format("The hex text is not whole pairs of hexadecimal digits each followed "
                             "by a blank (character %d); the container was not rewritten.",
                             {parse.ErrorAt})),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  container->LoadFromStream(parse.Bytes);
  // The refill below must not drop string edits still waiting in the editor.
  ApplyPendingStrings();
  RefreshTrees(true, true);
  ShowHexDump(*container);
}

void TFormZyp::SaveAsBinClick() {
  const TContainer* container = HexContainer();
  if (!container) return;
  static const std::vector<TFileFilter> kBinFilter = {{"Data file", "*.bin"}};
  const QString file =
      dialogs_->SaveFile(this, kBinFilter, ToQString(Format("(%d).bin", {container->Id})));
  if (file.isEmpty()) return;
  QSaveFile out(file);
  const auto bytes = container->Bytes();
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !out.commit()) {
    Message(QStringLiteral("Cannot write \"%1\": %2").arg(file, out.errorString()),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  }
}

// ---- The string-table editor ------------------------------------------------------------------

namespace {
QString SelectedValue(const QTableView* table, const TStringsTableModel* model) {
  const int row = table->currentIndex().row();
  if (row < 0 || row >= model->rowCount()) return {};
  return ToQString(model->Rows()[static_cast<std::size_t>(row)].second);
}
}  // namespace

void TFormZyp::StringsMenuPopup() {
  const QString value = SelectedValue(StringsTable, stringsModel_);
  StringST->setText(Caption(value));
  for (QAction* a : {StringST, EditST, AddNewST}) a->setEnabled(!value.isEmpty());
}

void TFormZyp::StringSTClick() {
  QGuiApplication::clipboard()->setText(SelectedValue(StringsTable, stringsModel_));
}

void TFormZyp::EditSTClick() {
  const QModelIndex current = StringsTable->currentIndex();
  if (!current.isValid()) return;
  StringsTable->edit(stringsModel_->index(current.row(), 1));
}

void TFormZyp::AddNewSTClick() {
  // The index the row becomes when the editor is applied: one after the rows above it (the empty
  // string has no row).
  const auto index = static_cast<std::uint32_t>(stringsModel_->rowCount() + 1);
  stringsModel_->AppendRow({Format("%.2x", {VarIntDisplayCode(index)}), "NewString"});
  const QModelIndex added = stringsModel_->index(stringsModel_->rowCount() - 1, 1);
  StringsTable->setCurrentIndex(added);
  StringsTable->edit(added);
  StringsDirty = true;
}

void TFormZyp::StringsTableSetEditText() { StringsDirty = true; }

void TFormZyp::StringsTableSelectCell() {
  if (StringsDirty) {
    ApplyPendingStrings();
    RefreshTrees(true, false);
  }
  StringsDirty = false;
}

}  // namespace dravik
