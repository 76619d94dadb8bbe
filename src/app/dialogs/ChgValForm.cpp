/*
 * A modal dialog that edits one value of a container. The caller sets EditedValue and Doc, then
 * calls FormShow. FormShow reads the value's fields from the document into loaded_ and shows the
 * stacked page for its kind. Each number edit checks what the user types through Refusal, and each
 * refused entry is added to refusal_. ApplyClick commits any typing, stops at a pending refusal,
 * and otherwise writes the fields from Collect through WriteValue. It then accepts, or rejects
 * with LastError set. loaded_, shownText_ and loadedOk_ carry the shown state from FormShow to
 * ApplyClick.
 */
#include "app/dialogs/ChgValForm.h"

#include <algorithm>
#include <utility>

#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/TextConvert.h"
#include "app/widgets/PanelX.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "schema/EditHandles.h"

namespace dravik {

// Keeps the text after each line's first '=', or the whole line when it has none: "a=b=c" gives
// "b=c".
QStringList ValuesOfNameValueList(const QStringList& lines) {
  QStringList values;
  values.reserve(lines.size());
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    values << (eq < 0 ? line : line.mid(eq + 1));
  }
  return values;
}

namespace {

constexpr int kPageWidth = 500, kPageHeight = 140;
constexpr int kEditHeight = 21, kRowPitch = 30;

// The item an editable combo box's text names: the current one, or the one typed exactly; -1
// when the text names none.
int ChosenItem(const QComboBox* box) {
  const QString text = box->currentText();
  const int current = box->currentIndex();
  // The current index counts only while its text still matches the edit text, because typing
  // changes the text but not the index; failing both checks, findText returns -1.
  if (current >= 0 && box->itemText(current) == text) return current;
  return box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// A page's index is its place in the order of NewPage calls, and FormShow uses PageOfKind's result
// as that index.
QWidget* NewPage(QStackedWidget* stack, const char* caption) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(caption));
  page->setWindowTitle(QString::fromLatin1(caption));
  stack->addWidget(page);
  return page;
}

TEditX* Edit(QWidget* page, const char* name, const QString& label, int x, int y, int width,
             double step, int decimals) {
  auto* e = new TEditX(page);
  e->setObjectName(QString::fromLatin1(name));
  e->SetLabelText(label);
  e->SetFloatDiv(step);
  e->SetPrecision(decimals);
  e->setGeometry(x, y, width, kEditHeight);
  return e;
}

// Equal limits mean no limit: Refusal checks the range only when MinValue and MaxValue differ.
void Limit(TEditX* e, double min, double max) {
  e->MinValue = min;
  e->MaxValue = max;
}

// Puts a stored value into an edit as it is: the limits apply to what the user enters, not to what
// the body holds, so a value left alone is written back unchanged.
void Load(TEditX* e, double value) {
  const double min = e->MinValue, max = e->MaxValue;
  // With both limits at 0 they are equal, which Refusal reads as no limit; the real limits come
  // back right after.
  e->MinValue = e->MaxValue = 0;
  e->SetFloatVal(value);
  e->MinValue = min;
  e->MaxValue = max;
}

}  // namespace

// Gives -1 for kinds with no page, and FormShow then leaves the current page as it was.
int TChgValForm::PageOfKind(TValueKind kind) {
  switch (kind) {
    case vkString: return kXString;
    case vkFloat:
    case vkFloat6: return kXFloat;
    case vkVector3: return kXVector;
    case vkAngles3: return kXVectorR;
    case vkVector4:
    case vkVector4B: return kVector4;
    case vkMatrix43:
    case vkMatrix44: return kXMatrix;
    case vkInt32:
    case vkRef: return kXInt;
    case vkBool: return kXBool;
    case vkInt16: return kXUint;
    case vkColorF: return kXFColor;
    case vkColor4ub: return kXColor;
    case vkVector2: return kXPoint;
    case vkInt8: return kXByte;
    case vkEnum32:
    case vkEnum8: return kXListInt;
    case vkFourCC: return kX4Char;
    case vkText: return kXText;
    default: return -1;  // vkNone, vkHex32
  }
}

TChgValForm::TChgValForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChgValForm"));
  setWindowTitle(QStringLiteral("Change Values"));
  setModal(true);

  // Shows the value's name; the refusal text also uses it as the field's name.
  Panel1 = new QLabel;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setMinimumHeight(25);

  // The pages have no tabs: the program alone chooses the page.
  Page = new QStackedWidget;
  Page->setObjectName(QStringLiteral("Page"));
  Page->setFixedSize(kPageWidth, kPageHeight);

  QWidget* p = NewPage(Page, "XString");
  ValXString = new QComboBox(p);
  ValXString->setObjectName(QStringLiteral("ValXString"));
  ValXString->setEditable(true);
  ValXString->setInsertPolicy(QComboBox::NoInsert);
  ValXString->setGeometry(10, 10, kPageWidth - 20, 24);

  p = NewPage(Page, "XFloat");
  ValXFloat = Edit(p, "ValXFloat", {}, 80, 10, 150, 0.01, 8);

  p = NewPage(Page, "XVector");
  ValXVectorX = Edit(p, "ValXVectorX", QStringLiteral("X"), 80, 10, 150, 0.01, 6);
  ValXVectorY = Edit(p, "ValXVectorY", QStringLiteral("Y"), 80, 10 + kRowPitch, 150, 0.01, 6);
  ValXVectorZ = Edit(p, "ValXVectorZ", QStringLiteral("Z"), 80, 10 + 2 * kRowPitch, 150, 0.01, 6);

  p = NewPage(Page, "XInt");
  ValXInt = Edit(p, "ValXInt", {}, 80, 10, 150, 1, 0);

  p = NewPage(Page, "XBool");
  ValXBool = new QComboBox(p);
  ValXBool->setObjectName(QStringLiteral("ValXBool"));
  ValXBool->addItems({QStringLiteral("False"), QStringLiteral("True")});
  ValXBool->setEditable(true);
  ValXBool->setInsertPolicy(QComboBox::NoInsert);
  ValXBool->setGeometry(80, 10, 150, 24);

  p = NewPage(Page, "XUint");
  ValXUint = Edit(p, "ValXUint", {}, 80, 10, 150, 1, 0);
  // The range of a signed 16-bit integer.
  Limit(ValXUint, -32768, 32767);

  p = NewPage(Page, "XColor");
  ValXColorA = Edit(p, "ValXColorA", QStringLiteral("Alpha"), 80, 10, 80, 1, 0);
  Limit(ValXColorA, 0, 255);
  Button1 = new QPushButton(QStringLiteral("Select"), p);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  Button1->setGeometry(80, 10 + kRowPitch, 80, 25);
  ColorP = new QFrame(p);
  ColorP->setObjectName(QStringLiteral("ColorP"));
  ColorP->setFrameShape(QFrame::Box);
  ColorP->setAutoFillBackground(true);
  ColorP->setGeometry(200, 10, 60, 55);
  // Made once and reused by every Button1Click.
  ColorD = new QColorDialog(this);
  ColorD->setObjectName(QStringLiteral("ColorD"));

  p = NewPage(Page, "XByte");
  ValXByte = Edit(p, "ValXByte", {}, 80, 10, 150, 1, 0);
  Limit(ValXByte, 0, 255);

  p = NewPage(Page, "XPoint");
  ValXPointX = Edit(p, "ValXPointX", QStringLiteral("X"), 80, 10, 150, 0.01, 6);
  ValXPointY = Edit(p, "ValXPointY", QStringLiteral("Y"), 80, 10 + kRowPitch, 150, 0.01, 6);

  p = NewPage(Page, "XFColor");
  ValXFColorB = Edit(p, "ValXFColorB", QStringLiteral("B"), 80, 10, 150, 0.01, 6);
  ValXFColorG = Edit(p, "ValXFColorG", QStringLiteral("G"), 80, 10 + kRowPitch, 150, 0.01, 6);
  ValXFColorR = Edit(p, "ValXFColorR", QStringLiteral("R"), 80, 10 + 2 * kRowPitch, 150, 0.01, 6);
  // The float colour channels are refused outside -3 to 3.
  for (TEditX* e : {ValXFColorB, ValXFColorG, ValXFColorR}) Limit(e, -3, 3);

  p = NewPage(Page, "XListInt");
  ListIntVal = new QComboBox(p);
  ListIntVal->setObjectName(QStringLiteral("ListIntVal"));
  // Editable so that "NONE" can be typed for a byte-sized list.
  ListIntVal->setEditable(true);
  ListIntVal->setInsertPolicy(QComboBox::NoInsert);
  ListIntVal->setGeometry(10, 10, kPageWidth - 20, 24);

  p = NewPage(Page, "XVectorR");
  ValRVectorX = Edit(p, "ValRVectorX", QStringLiteral("X"), 80, 10, 150, 0.01, 6);
  ValRVectorY = Edit(p, "ValRVectorY", QStringLiteral("Y"), 80, 10 + kRowPitch, 150, 0.01, 6);
  ValRVectorZ = Edit(p, "ValRVectorZ", QStringLiteral("Z"), 80, 10 + 2 * kRowPitch, 150, 0.01, 6);

  p = NewPage(Page, "Vector4");
  for (std::size_t i = 0; i < Vec4.size(); ++i) {
    const QString name = QStringLiteral("Vec4_%1").arg(i + 1);
    Vec4[i] = Edit(p, name.toLatin1().constData(), QStringLiteral("v%1").arg(i + 1), 80,
                   10 + static_cast<int>(i) * kRowPitch, 150, 0.01, 6);
  }

  p = NewPage(Page, "XMatrix");
  // Edit (row, col) is kept at Matrix[row * 4 + col], with columns 120 pixels apart.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const QString name = QStringLiteral("M%1_%2").arg(row + 1).arg(col + 1);
      Matrix[static_cast<std::size_t>(row * 4 + col)] = Edit(
          p, name.toLatin1().constData(), name, 45 + col * 120, 10 + row * kRowPitch, 60, 0.01, 2);
    }
  }

  p = NewPage(Page, "X4Char");
  EditX4Char = new QLineEdit(p);
  EditX4Char->setObjectName(QStringLiteral("EditX4Char"));
  EditX4Char->setMaxLength(4);
  EditX4Char->setGeometry(80, 10, 80, kEditHeight);

  p = NewPage(Page, "XText");
  ValXText = new QTextEdit(p);
  ValXText->setObjectName(QStringLiteral("ValXText"));
  ValXText->setAcceptRichText(false);
  ValXText->setLineWrapMode(QTextEdit::NoWrap);
  ValXText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ValXText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ValXText->setGeometry(0, 0, kPageWidth, kPageHeight);

  Apply = new QPushButton(QStringLiteral("Apply"));
  Apply->setObjectName(QStringLiteral("Apply"));
  // Enter finishes an entry in an edit; only a click or Space on the button applies.
  Apply->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(Page);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Apply);
  layout->addLayout(buttons);
  // The dialog takes the size its layout asks for, and the page's size is fixed.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(Apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  // This runs after every page is built, because findChildren sees only the edits that already
  // exist.
  for (TEditX* edit : findChildren<TEditX*>()) {
    edit->CheckValue = [this, edit](double value) { return Refusal(*edit, value); };
    edit->OnRefused = [this, edit](const QString& text, const QString& reason) {
      // The field is the value's name plus the edit's label: "Pos" and "X" give "Pos X", and an
      // edit with no label gives just "Pos".
      QString field = Panel1->text();
      if (!edit->GetLabelText().isEmpty())
        field += (field.isEmpty() ? QString() : QStringLiteral(" ")) + edit->GetLabelText();
      // Refusals pile up one per line until ShowRefusal takes them.
      if (!refusal_.isEmpty()) refusal_ += u'\n';
      refusal_ += QStringLiteral("\"%1\" is not a value for %2: %3.").arg(text, field, reason);
      // Shown once the event that ended the entry is over: a box raised while the focus moves to
      // Apply would swallow the click, and Apply shows it itself.
      QTimer::singleShot(0, this, [this] {
        // A closed dialog shows nothing; its text waits in refusal_ until the next FormShow clears
        // it.
        if (isVisible()) ShowRefusal();
      });
    };
  }
}

TChgValForm::~TChgValForm() = default;

// The edits are returned in the order of loaded_.Numbers. vkColorF gives R, G, B, although the
// page shows B at the top. Kinds with no number edits give none.
std::vector<TEditX*> TChgValForm::EditsOf(TValueKind kind) const {
  switch (kind) {
    case vkFloat:
    case vkFloat6: return {ValXFloat};
    case vkVector3: return {ValXVectorX, ValXVectorY, ValXVectorZ};
    case vkAngles3: return {ValRVectorX, ValRVectorY, ValRVectorZ};
    case vkVector4:
    case vkVector4B: return {Vec4.begin(), Vec4.end()};
    case vkMatrix43: {
      // Rows of three: the fourth column is shown but not stored.
      std::vector<TEditX*> edits;
      for (std::size_t row = 0; row < 4; ++row)
        for (std::size_t col = 0; col < 3; ++col) edits.push_back(Matrix[row * 4 + col]);
      return edits;
    }
    case vkMatrix44: return {Matrix.begin(), Matrix.end()};
    case vkInt32:
    case vkRef: return {ValXInt};
    case vkInt16: return {ValXUint};
    case vkColorF: return {ValXFColorR, ValXFColorG, ValXFColorB};
    case vkVector2: return {ValXPointX, ValXPointY};
    case vkInt8: return {ValXByte};
    default: return {};
  }
}

void TChgValForm::ShowSwatch(const QColor& colour) {
  QPalette p = ColorP->palette();
  p.setColor(QPalette::Window, colour);
  ColorP->setPalette(p);
}

// Returns false when EditedValue or Doc is unset, or when the body no longer reads; only the read
// failure sets LastError. loadedOk_ stays false in both cases, and ApplyClick then rejects.
bool TChgValForm::FormShow() {
  LastError.clear();
  refusal_.clear();
  loadedOk_ = false;
  TZyp* doc = Doc;
  if (!EditedValue || !doc) return false;
  const TCntrVal& value = *EditedValue;
  Panel1->setText(ToQString(value.Name));
  try {
    loaded_ = LoadHandleFields(value, *doc);
  } catch (const EReadError&) {
    LastError = QStringLiteral(
        "The value no longer matches its container's body; select it again and retry.");
    return false;
  }
  const int page = PageOfKind(value.Kind);
  if (page >= 0) Page->setCurrentIndex(page);

  // ValXInt's limits depend on the kind, as IntegerLimits gives them.
  if (value.Kind == vkInt32 || value.Kind == vkRef) {
    double min = 0, max = 0;
    IntegerLimits(value.Kind, min, max);
    Limit(ValXInt, min, max);
  }
  const std::vector<TEditX*> edits = EditsOf(value.Kind);
  // Fills only as many edits as both lists cover; the rest keep what they showed before.
  for (std::size_t i = 0; i < edits.size() && i < loaded_.Numbers.size(); ++i)
    Load(edits[i], loaded_.Numbers[i]);

  switch (value.Kind) {
    case vkString:
      ValXString->clear();
      ValXString->addItems(ValuesOfNameValueList(StringLines));
      ValXString->setEditText(ToQString(loaded_.Text));
      // shownText_ records the text as shown, so that Collect can tell typing from no change.
      shownText_ = ValXString->currentText();
      break;
    case vkText:
      ValXText->setPlainText(ToQString(loaded_.Text));
      shownText_ = ValXText->toPlainText();
      break;
    case vkFourCC:
      EditX4Char->setText(
          QString::fromLatin1(loaded_.Text.data(), static_cast<qsizetype>(loaded_.Text.size())));
      shownText_ = EditX4Char->text();
      break;
    case vkMatrix43:
      // The unstored fourth column shows 0, 0, 0, 1 down its rows.
      for (std::size_t row = 0; row < 4; ++row) Load(Matrix[row * 4 + 3], row == 3 ? 1.0 : 0.0);
      break;
    // Item 0 is "False" and item 1 is "True", in the order they were added.
    case vkBool: ValXBool->setCurrentIndex(loaded_.Item); break;
    case vkColor4ub: {
      // The numbers are read as red, green and blue, then alpha.
      const auto& n = loaded_.Numbers;
      DialogColor = QColor(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]));
      ShowSwatch(DialogColor);
      Load(ValXColorA, n[3]);
      break;
    }
    case vkEnum32:
    case vkEnum8: {
      ListIntVal->clear();
      // Lists items up to the lower of EnumMax and the last name: EnumMax 7 with 5 names lists
      // items 0 to 4, and no names lists none.
      const std::int64_t highest = std::min<std::int64_t>(
          value.EnumMax, static_cast<std::int64_t>(value.EnumNames.size()) - 1);
      for (std::int64_t i = 0; i <= highest; ++i)
        ListIntVal->addItem(ToQString(value.EnumNames[static_cast<std::size_t>(i)]));
      ListIntVal->setCurrentIndex(loaded_.Item);
      // An Item below 0 shows a blank edit instead of an item.
      if (loaded_.Item < 0) ListIntVal->setEditText({});
      break;
    }
    default: break;
  }
  loadedOk_ = true;
  return true;
}

// An empty result accepts the value. For example, 300 in ValXByte (limits 0 to 255) gives "it is
// above the maximum, 255".
QString TChgValForm::Refusal(const TEditX& edit, double value) const {
  const auto limit = [](double v) { return QString::number(v, 'g', 12); };
  if (edit.MaxValue != edit.MinValue) {
    if (value < edit.MinValue)
      return QStringLiteral("it is below the minimum, %1").arg(limit(edit.MinValue));
    if (value > edit.MaxValue)
      return QStringLiteral("it is above the maximum, %1").arg(limit(edit.MaxValue));
  }
  // A number that would round to no float is refused, not cut to the largest one.
  if (!StoredNumberHolds(loaded_.Kind, value))
    return QStringLiteral("it is outside the range of a 32-bit float");
  return {};
}

// Returns whether a box was shown. The pending text is emptied before the box goes up, using the
// injected Dialogs when set and Qt's boxes otherwise.
bool TChgValForm::ShowRefusal() {
  if (refusal_.isEmpty()) return false;
  const QString text = std::exchange(refusal_, QString());
  TQtFormDialogs boxes;
  (Dialogs ? *Dialogs : boxes)
      .Message(this, text, QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  return true;
}

TValueFields TChgValForm::Collect() const {
  // Starting from loaded_ means any field with no edit is written back as it was loaded.
  TValueFields edited = loaded_;
  const TValueKind kind = loaded_.Kind;
  const std::vector<TEditX*> edits = EditsOf(kind);
  for (std::size_t i = 0; i < edits.size() && i < edited.Numbers.size(); ++i)
    edited.Numbers[i] = edits[i]->GetValue();

  // A text left as the page showed it keeps its stored form (its line breaks, an index among
  // equal texts, bytes the page cannot show).
  const auto typed = [&](const QString& now) { return now != shownText_; };
  switch (kind) {
    case vkString:
      if (typed(ValXString->currentText())) edited.Text = FromQString(ValXString->currentText());
      break;
    case vkText:
      if (typed(ValXText->toPlainText())) edited.Text = FromQString(ValXText->toPlainText());
      break;
    case vkFourCC:
      if (typed(EditX4Char->text())) edited.Text = EditX4Char->text().toLatin1().toStdString();
      break;
    // -1 when the typed text names neither item.
    case vkBool: edited.Item = ChosenItem(ValXBool); break;
    case vkColor4ub:
      // The colour comes from the colour dialog, not from an edit.
      edited.Numbers[0] = DialogColor.red();
      edited.Numbers[1] = DialogColor.green();
      edited.Numbers[2] = DialogColor.blue();
      edited.Numbers[3] = ValXColorA->GetValue();
      break;
    case vkEnum32:
    case vkEnum8: {
      // NONE counts only for vkEnum8, and only when the text is exactly "NONE".
      edited.NoneItem = kind == vkEnum8 && ListIntVal->currentText() == QStringLiteral("NONE");
      edited.Item = ChosenItem(ListIntVal);
      break;
    }
    default: break;
  }
  return edited;
}

void TChgValForm::ApplyClick() {
  LastError.clear();
  Written = false;
  // A text still being typed is taken, or refused, as leaving its edit would.
  if (QWidget* page = Page->currentWidget())
    for (TEditX* edit : page->findChildren<TEditX*>()) edit->CommitText();
  // A refusal stops the apply, and the dialog stays open for another try.
  if (ShowRefusal()) return;
  TZyp* doc = Doc;
  // An unset value or document, or a FormShow that failed or never ran, closes the dialog without
  // writing.
  if (!EditedValue || !doc || !loadedOk_) {
    reject();
    return;
  }
  // Written is set only when WriteValue wrote something; Unchanged also accepts. Stale and Damaged
  // set LastError and fall through to reject.
  switch (WriteValue(*EditedValue, loaded_, Collect(), *doc)) {
    case TValueWrite::Written: Written = true; [[fallthrough]];
    case TValueWrite::Unchanged: accept(); return;
    case TValueWrite::Stale:
      LastError = QStringLiteral(
          "The value's container changed after the value was shown; nothing was written.");
      break;
    case TValueWrite::Damaged:
      LastError = QStringLiteral(
          "The value runs past the end of its container's body; nothing was written.");
      break;
  }
  reject();
}

void TChgValForm::Button1Click() {
  ColorD->setCurrentColor(DialogColor);
  // A cancelled colour dialog keeps the previous colour.
  if (ColorD->exec() != QDialog::Accepted) return;
  DialogColor = ColorD->selectedColor();
  ShowSwatch(DialogColor);
}

}  // namespace dravik
