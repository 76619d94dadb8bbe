#include "app/pages/HexViewPage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/TextConvert.h"
#include "app/pages/StringTablePage.h"
#include "app/widgets/HexView.h"
#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"

namespace dravik {

namespace {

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

// Routes the hex editor's keys through the page's rules before the editor handles them.
class THexKeys : public QObject {
 public:
  explicit THexKeys(THexViewPage* page) : QObject(page), page_(page) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    page_->HexEditKeyDown(key);
    return !page_->HexEditKeyPress(key);
  }

 private:
  THexViewPage* page_;
};

}  // namespace

using namespace controls;

THexViewPage::THexViewPage(TFormZyp& form, QWidget* parent) : QWidget(parent), form_(form) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  HexGroup = Named(new QGroupBox(QStringLiteral("Hex Editor")), "HexGroup");
  auto* hexLayout = new QVBoxLayout(HexGroup);
  HexEdit = Named(new QPlainTextEdit, "HexEdit");
  HexEdit->setReadOnly(true);
  HexEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  HexEdit->setFont(QFont(QStringLiteral("Monospace")));
  HexEdit->document()->setDefaultFont([] {
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    return f;
  }());
  HexEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  hexLayout->addWidget(HexEdit);
  layout->addWidget(HexGroup);
  // The splitter of the "Hex View" tab sizes the page as it would the group box.
  setSizePolicy(HexGroup->sizePolicy());

  HexMenu = Named(new QMenu(this), "HexMenu");
  HexIndex = Item(HexMenu, "HexIndex", QStringLiteral("[hex] = index"));
  HexStr = Item(HexMenu, "HexStr", QStringLiteral("[hex] = \"\""));
  HexFloat = Item(HexMenu, "HexFloat", QStringLiteral("[hex] = float"));
  HexMenu->addSeparator();
  WriteHex1 = Item(HexMenu, "WriteHex1", QStringLiteral("Rewrite Hex"), false);
  SaveAsBin = Item(HexMenu, "SaveAsBin", QStringLiteral("Save as .bin"), false);

  HexEdit->installEventFilter(new THexKeys(this));
  connect(HexEdit->document(), &QTextDocument::contentsChange, this,
          [this](int position, int removed, int added) {
            if (!dumping_) NoteEdit(position, removed, added);
          });
  connect(HexEdit->document(), &QTextDocument::contentsChanged, this, [this] {
    if (dumping_) return;
    typed_ = true;
    form_.UpdateSaveEnabled();
  });
  connect(HexEdit, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { HexMenu->popup(HexEdit->mapToGlobal(at)); });
  connect(HexMenu, &QMenu::aboutToShow, this, [this] { HexEditContextPopup(); });
  connect(WriteHex1, &QAction::triggered, this, [this] { WriteHex1Click(); });
  connect(SaveAsBin, &QAction::triggered, this, [this] { SaveAsBinClick(); });
}

void THexViewPage::ClearText() {
  dumping_ = true;
  HexEdit->clear();
  dumping_ = false;
  typed_ = false;
  dumpLength_ = -1;
  form_.UpdateSaveEnabled();
}

void THexViewPage::SetEditable(bool editable) {
  SaveAsBin->setEnabled(editable);
  HexEdit->setReadOnly(!editable);
}

namespace {
std::size_t HashOf(std::span<const std::uint8_t> bytes) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
}  // namespace

void THexViewPage::ShowHexDump(const TContainer& container) {
  const std::size_t hash = HashOf(container.Bytes());
  // Shown again unchanged (the same node chosen once more): what the user typed stays.
  if (typed_ && HexContainer() == &container && hash == hexShownHash_) return;
  hexShown_ = TContainerRef(&container);
  hexShownType_ = container.Type;
  found_ = nullptr;
  hexShownHash_ = hash;
  dumping_ = true;
  HexEdit->hide();
  HexEdit->clear();
  HexEdit->setPlainText(HexDumpText(container.Bytes()));
  HexEdit->show();
  dumping_ = false;
  typed_ = false;
  dumpLength_ = HexEdit->document()->characterCount() - 1;
  editFrom_ = editTo_ = lengthChange_ = 0;
  form_.UpdateSaveEnabled();
}

void THexViewPage::NoteEdit(qsizetype position, qsizetype removed, qsizetype added) {
  const qsizetype change = added - removed;
  const auto moved = [&](qsizetype at) {
    if (at < position) return at;
    return at >= position + removed ? at + change : position + added;
  };
  if (!typed_) {
    editFrom_ = position;
    editTo_ = position + added;
  } else {
    editFrom_ = std::min(moved(editFrom_), position);
    editTo_ = std::max(moved(editTo_), position + added);
  }
  lengthChange_ += change;
}

bool THexViewPage::HasTypedBytes() const {
  const TContainer* shown = HexContainer();
  if (!typed_ || !shown) return false;
  const std::span<const std::uint8_t> bytes = shown->Bytes();
  const QTextDocument* text = HexEdit->document();
  const qsizetype length = text->characterCount() - 1;
  // Typing overwrites: only the pairs it touched are read again, while the container still holds
  // the bytes the dump was made from (the rest of the text is theirs). A container rewritten
  // since, by a command that did not show it again, is weighed against the whole text.
  if (length == dumpLength_ && lengthChange_ == 0 && HashOf(bytes) == hexShownHash_) {
    const qsizetype from = std::clamp<qsizetype>(editFrom_ - editFrom_ % 3, 0, length);
    const qsizetype to = std::clamp<qsizetype>(editTo_ + 2 - (editTo_ + 2) % 3, from, length);
    QTextCursor c(HexEdit->document());
    c.setPosition(static_cast<int>(from));
    c.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
    return !HexOverwriteKeepsBytes(bytes, from, c.selectedText());
  }
  const THexParse parse = ParseHexDump(HexEdit->toPlainText());
  return !parse.Ok || !std::ranges::equal(parse.Bytes, bytes);
}

bool THexViewPage::TypedBytesReadable() {
  // Text that still reads as the container's bytes reads, so one parse answers.
  if (!typed_ || !HexContainer()) return true;
  const THexParse parse = ParseHexDump(HexEdit->toPlainText());
  if (!parse.Ok) ReportUnreadable(parse);
  return parse.Ok;
}

bool THexViewPage::WriteTypedBytes() { return !HasTypedBytes() || WriteHex(); }

void THexViewPage::DiscardTypedBytes() {
  typed_ = false;
  if (const TContainer* shown = HexContainer()) ShowHexDump(*shown);
}

bool THexViewPage::MayShowContainer(const TContainer& next) {
  const TContainer* shown = HexContainer();
  if (!shown || shown == &next || !HasTypedBytes()) return true;
  const QString text = QStringLiteral(
                           "Write the bytes typed in the hex editor into %1 before showing another "
                           "container?")
                           .arg(ToQString(ContainerCaption(*shown)));
  switch (form_.Dialogs().AskSaveChanges(&form_, text, QString::fromLatin1(kCaptionWarning))) {
    case TSaveChoice::Save: return WriteHex();
    case TSaveChoice::Discard: DiscardTypedBytes(); return true;
    case TSaveChoice::Cancel: break;
  }
  return false;
}

void THexViewPage::ShowAgainIfRewritten() {
  if (const TContainer* shown = HexContainer(); shown && HashOf(shown->Bytes()) != hexShownHash_)
    ShowHexDump(*shown);
}

TContainer* THexViewPage::HexContainer() const {
  // The list is searched again once it has lost a container, and while the container is not
  // found: a container taken out and put back is found again.
  const TContainers& list = form_.Doc().Containers;
  if (!found_ || foundIn_ != &list || foundGeneration_ != list.Generation()) {
    found_ = hexShown_.In(list);
    foundIn_ = &list;
    foundGeneration_ = list.Generation();
  }
  return found_ && found_->Type == hexShownType_ ? found_ : nullptr;
}

void THexViewPage::HexEditKeyDown(QKeyEvent* event) {
  const THexKey key = event->key() == Qt::Key_Delete        ? THexKey::Delete
                      : event->matches(QKeySequence::Paste) ? THexKey::Paste
                                                            : THexKey::Other;
  const THexSelection before = SelectionOf(HexEdit);
  const THexSelection after = AlignHexSelection(HexEdit->toPlainText(), before, key);
  if (after.Start != before.Start || after.Length != before.Length) Select(HexEdit, after);
}

bool THexViewPage::HexEditKeyPress(QKeyEvent* event) {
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

void THexViewPage::HexEditContextPopup() {
  WriteHex1->setEnabled(SaveAsBin->isEnabled());
  const QString selected = HexEdit->textCursor().selectedText();
  if (selected.size() <= 1) return;
  const std::array<std::uint8_t, 4> buffer = HexSelectionBytes(selected);
  ByteReader r(buffer);
  const std::int32_t index = ReadVarInt(r);
  float f = 0;
  std::memcpy(&f, buffer.data(), sizeof f);
  HexIndex->setText(Caption(ToQString(Format("Index = %d", {index}))));
  HexStr->setText(Caption(ToQString(Format("Str = \"%s\"", {form_.Doc().StringAt(index)}))));
  HexFloat->setText(Caption(ToQString(Format("Float = \"%.2f\"", {f}))));
}

void THexViewPage::WriteHex1Click() { WriteHex(); }

bool THexViewPage::WriteHex() {
  TContainer* container = HexContainer();
  if (!container) {
    if (hexShown_)
      form_.Message(QStringLiteral("The container the hex view shows is no longer in the document; "
                                   "nothing was written."),
                    QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return false;
  }
  const THexParse parse = ParseHexDump(HexEdit->toPlainText());
  if (!parse.Ok) {
    ReportUnreadable(parse);
    return false;
  }
  if (std::ranges::equal(parse.Bytes, container->Bytes())) {
    // The same bytes: the document stays as it is, and the text as the dump shows them.
    DiscardTypedBytes();
    return true;
  }
  container->LoadFromStream(parse.Bytes);
  ShowHexDump(*container);
  // The refill below must not drop string edits still waiting in the editor.
  form_.StringTablePage().ApplyPendingStrings();
  form_.RefreshTrees(true, true);
  return true;
}

void THexViewPage::ReportUnreadable(const THexParse& parse) {
  form_.Message(
      ToQString(Format("The hex text is not whole pairs of hexadecimal digits each followed by a "
                       "blank (character %d); the container was not rewritten.",
                       {parse.ErrorAt})),
      QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

void THexViewPage::SaveAsBinClick() {
  const TContainer* container = HexContainer();
  if (!container) return;
  static const std::vector<TFileFilter> kBinFilter = {{"Data file", "*.bin"}};
  const QString file =
      form_.Dialogs().SaveFile(&form_, kBinFilter, ToQString(Format("(%d).bin", {container->Id})));
  if (file.isEmpty()) return;
  // Written as the document's saves are: a failed write leaves an old file of that name whole.
  try {
    ReplaceFileBytes(EncodeFileName(file), container->Bytes());
  } catch (const EFileError& e) {
    form_.Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  }
}

}  // namespace dravik
