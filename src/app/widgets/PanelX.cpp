/*
 * Implements the numeric edit and its drag spinner. Free functions do the arithmetic (step
 * exponent, the step of one move, pointer wrap, parsing, formatting), and the two widgets use
 * them. TEditX creates a label and a spinner on its own parent, keeps them to its left and right,
 * and shows or hides them with itself. Typed text reaches the value through CommitText, on Return
 * or a lasting loss of focus. A drag reaches it through TSpinFloatX::SetFloatVal, which calls the
 * edit's ShowValue and then FollowSpinner. lastText_ holds the last accepted text, so refused
 * input can be put back and unchanged input skipped.
 */
#include "app/widgets/PanelX.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/Resources.h"
#include "app/TextConvert.h"
#include "document/Format.h"
#include "scene/PointerWrap.h"

namespace dravik {

// The alpha byte is masked off, so only the RGB of the palette colour is returned.
QRgb EditColor() { return QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFFu; }

QRgb EditDisabledColor() {
  return QApplication::palette().color(QPalette::Button).rgb() & 0xFFFFFFu;
}

namespace {

// Pixel width of the spinner at the edit's right, and the gap between the label and the edit's
// left edge.
constexpr int kSpinnerWidth = 13;
constexpr int kLabelSpacing = 5;
// kMaxPrecision caps the decimals in both SetPrecision and FloatText. The exponent bounds keep a
// drag's step between 1e-7 and 1.
constexpr int kMaxPrecision = 16;
constexpr double kMinExponent = -7;
constexpr double kMaxExponent = 0;

// Base, Window and Button all get the one colour, so the line edit's field, its auto-filled
// background and the spinner's bevel match.
void Paint(QWidget* w, QRgb colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, QColor(colour));
  p.setColor(QPalette::Window, QColor(colour));
  p.setColor(QPalette::Button, QColor(colour));
  w->setPalette(p);
}

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------------

double SpinStartExponent(double floatDiv) {
  // A step of 0 or less has no logarithm; such a spinner steps by 1.
  return floatDiv > 0 ? std::log10(floatDiv) : 0.0;
}

// Example: exponent -2, dx 50, dy 3 gives exponent -1.5, which rounds half to even to -2, so Delta
// is 3 × 0.01 = 0.03. Moving left raises the exponent and makes the step coarser.
TSpinStep SpinMove(double exponent, int dx, int dy) {
  TSpinStep s;
  s.Exponent = std::clamp(exponent + dx * 0.01, kMinExponent, kMaxExponent);
  s.Delta = dy * std::pow(10.0, RoundHalfEven(s.Exponent));
  return s;
}

// WrapPointer does the geometry; this only converts between QPoint/QRect and the plain structs
// WrapPointer takes.
std::optional<QPoint> SpinWrap(QPoint pos, const QRect& desktop) {
  const auto to =
      WrapPointer({pos.x(), pos.y()}, {desktop.x(), desktop.y(), desktop.width(), desktop.height()},
                  kSpinWrapInset);
  if (!to) return std::nullopt;
  return QPoint(to->X, to->Y);
}

bool ParseFloatText(const QString& text, double& value) {
  // Surrounding whitespace is trimmed before ParseUserNumber sees the text.
  return ParseUserNumber(FromQString(text.trimmed()), value);
}

std::optional<double> NumberBeyondRange(const QString& text) {
  // The separator is escaped so that a '.' matches only itself. Captures: 1 sign, 2 whole digits,
  // 3 fraction digits, 4 exponent.
  const QString separator = QRegularExpression::escape(QString(QChar(DecimalSeparator())));
  const QRegularExpression number(
      QStringLiteral(R"(^\s*([+-]?)([0-9]*)(?:%1([0-9]*))?(?:[eE]([+-]?[0-9]+))?\s*$)")
          .arg(separator));
  const QRegularExpressionMatch m = number.match(text);
  const QString whole = m.captured(2), fraction = m.captured(3);
  // Text that does not match, or has no digits at all (only a sign or a separator), is no number.
  if (!m.hasMatch() || (whole.isEmpty() && fraction.isEmpty())) return std::nullopt;
  double value = 0;
  // Text that parses fits in a double, so it is not beyond the range.
  if (ParseFloatText(text, value)) return std::nullopt;
  // Where the first digit that is not 0 stands, in powers of ten: a number that no double holds
  // is either far above 1 or far below it.
  const qsizetype lead = whole.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
  const qsizetype firstFraction = fraction.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
  const bool zero = lead < 0 && firstFraction < 0;
  // Example: "1e999" has lead 0 and one whole digit, so 1, plus 999 gives 1000, hence +inf. For
  // "0.001e-999": the whole part has no nonzero digit and firstFraction is 2, so -2, then minus
  // 999 gives -1001, hence +0.
  double magnitude = lead >= 0 ? double(whole.size() - lead) : -double(firstFraction);
  if (!m.captured(4).isEmpty()) magnitude += m.captured(4).toDouble();
  const double sign = m.captured(1) == QStringLiteral("-") ? -1.0 : 1.0;
  // The sign survives into the zero, so "-1e-999" gives -0.
  if (zero || magnitude <= 0) return std::copysign(0.0, sign);
  return sign * std::numeric_limits<double>::infinity();
}

// Before FloatText prints the value, it is replaced by the double nearest to its
// 16-significant-digit rounding; 0.1 + 0.2 (0.30000000000000004) becomes 0.3. Zero, the infinities
// and NaN pass unchanged.
QString FloatText(double value, int precision) {
  double shown = value;
  if (std::isfinite(value) && value != 0) {
    // 16 significant digits, as the text of a double promises no more.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 15);
    (void)std::from_chars(buf, r.ptr, shown);
  }
  return ToQString(FormatFixed(shown, std::clamp(precision, 0, kMaxPrecision)));
}

// ---- TEditX -------------------------------------------------------------------------------------

TEditX::TEditX(QWidget* parent) : QLineEdit(parent) {
  // Label and spinner are created on the parent rather than on the edit, so they sit beside it,
  // not inside it.
  setFrame(false);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label_ = new QLabel(parent);
  label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label_->setAttribute(Qt::WA_TranslucentBackground);
  label_->setBuddy(this);
  spinner_ = new TSpinFloatX(this, parent);
  // The spinner starts with the edit's step and value; from here SetFloatDiv and SetFloatVal keep
  // both copies equal.
  spinner_->FloatDiv = floatDiv_;
  spinner_->FloatVal = floatVal_;
  setAutoFillBackground(true);
  Recolour();
  // The first shown text becomes the accepted text that CommitText compares against.
  ShowValue(floatVal_);
  lastText_ = text();
}

TEditX::~TEditX() {
  // The label and the spinner live beside the edit, on its parent; they go with it.
  delete label_.data();
  delete spinner_.data();
}

void TEditX::SetFloatVal(double x) {
  // Both copies are set before ShowValue, because ShowValue may clamp by calling SetFloatVal
  // again, which then overwrites them with the limit.
  spinner_->FloatVal = x;
  floatVal_ = x;
  ShowValue(x);
  lastText_ = text();
}

void TEditX::ShowValue(double x) {
  // Clamping recurses through SetFloatVal with the limit, which then takes the unclamped path.
  // Example: limits 0..255 and x 300 show 255. The form !(x >= MinValue) also sends NaN to
  // MinValue.
  if (MaxValue != MinValue) {
    if (x > MaxValue) {
      SetFloatVal(MaxValue);
      return;
    }
    if (!(x >= MinValue)) {
      SetFloatVal(MinValue);
      return;
    }
  }
  // FloatFunc sees only values that reach the text, after any clamping.
  if (FloatFunc) FloatFunc(x);
  setText(FloatText(x, precision_));
}

void TEditX::SetPrecision(int n) {
  precision_ = std::clamp(n, 0, kMaxPrecision);
  // Shows the current value again at the new number of decimals and accepts that text.
  ShowValue(floatVal_);
  lastText_ = text();
}

void TEditX::SetFloatDiv(double x) {
  // Only the starting step of later drags changes; the value and the text stay.
  spinner_->FloatDiv = x;
  floatDiv_ = x;
}

QString TEditX::GetLabelText() const { return label_->text(); }

void TEditX::SetLabelText(const QString& text) {
  label_->setText(text);
  PlaceCompanions();
}

// Reads the spinner's copy; 0 once the spinner has been deleted.
double TEditX::GetValue() const { return spinner_ ? spinner_->FloatVal : 0.0; }

void TEditX::CommitText() {
  if (text() == lastText_) return;
  const QString typed = text();
  double v = 0;
  QString reason;
  if (ParseFloatText(typed, v)) {
    if (CheckValue) reason = CheckValue(v);
    if (reason.isEmpty()) {
      SetFloatVal(v);
      return;
    }
  } else if (const std::optional<double> beyond = NumberBeyondRange(typed)) {
    // CheckValue is asked first, so its reason, such as a limit, comes before the generic range
    // reason; the ±inf or ±0 is never stored.
    if (CheckValue) reason = CheckValue(*beyond);
    if (reason.isEmpty())
      reason = std::isinf(*beyond) ? QStringLiteral("it is too large to be held")
                                   : QStringLiteral("it is too close to zero to be held");
  } else {
    reason = QStringLiteral("it is not a number");
  }
  // The text is put back before OnRefused runs, so a handler sees the edit at its accepted value.
  setText(lastText_);
  if (OnRefused) OnRefused(typed, reason);
}

void TEditX::FollowSpinner() {
  // Called after the spinner's value was shown and possibly clamped: takes that value and text as
  // accepted without parsing the text again.
  floatVal_ = spinner_->FloatVal;
  lastText_ = text();
}

void TEditX::SetEditEnabled(bool enabled) {
  editEnabled_ = enabled;
  // Read-only rather than disabled keeps the text selectable; the spinner is truly disabled, so
  // its glyph paints in the disabled colour.
  setReadOnly(!enabled);
  spinner_->setEnabled(enabled);
  Recolour();
}

void TEditX::Recolour() { Paint(this, editEnabled_ ? EditColor() : EditDisabledColor()); }

void TEditX::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // The base handler has run first; then Return or Enter commits, fires OnDone and selects all, so
  // the next typing replaces the value.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The entry ends here; the key must not go on to press a dialog's default button.
    event->accept();
    CommitText();
    if (OnDone) OnDone();
    selectAll();
  }
}

void TEditX::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A menu or another window taking the focus for a while does not end the entry.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
    return;
  // Any other loss of focus, such as Tab or a click elsewhere, commits and ends the entry the way
  // Return does.
  CommitText();
  if (OnDone) OnDone();
}

void TEditX::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // Disabling this edit itself turns it read-only instead, so that its text can still be
  // selected and copied; a disabled parent still disables it.
  if (event->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled)) {
    // Only the widget's own setEnabled(false) sets WA_ForceDisabled, so a parent's disabling
    // passes this test by. Re-enabling here clears the flag before the edit turns read-only.
    setEnabled(true);
    SetEditEnabled(false);
  }
}

bool TEditX::event(QEvent* event) {
  // The label and the spinner sit beside the edit on its parent and come and go with it.
  if (label_ && spinner_) {
    if (event->type() == QEvent::ParentChange) {
      // The companions' geometry is in parent coordinates, so they move to the new parent and are
      // placed again there.
      label_->setParent(parentWidget());
      spinner_->setParent(parentWidget());
      PlaceCompanions();
    } else if (event->type() == QEvent::ShowToParent) {
      label_->show();
      spinner_->show();
    } else if (event->type() == QEvent::HideToParent) {
      label_->hide();
      spinner_->hide();
    }
  }
  return QLineEdit::event(event);
}

void TEditX::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceCompanions();
}

void TEditX::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceCompanions();
}

void TEditX::PlaceCompanions() {
  const QRect r = geometry();
  // Example: an edit at x 100, 60 wide, with a label hint of 40: the spinner starts at x 160, 13
  // wide, and the label starts at x 55, 40 wide. All three share the edit's y and height.
  spinner_->setGeometry(r.x() + r.width(), r.y(), kSpinnerWidth, r.height());
  const int w = label_->sizeHint().width();
  label_->setGeometry(r.x() - kLabelSpacing - w, r.y(), w, r.height());
}

// ---- TSpinFloatX --------------------------------------------------------------------------------

TSpinFloatX::TSpinFloatX(TEditX* edit, QWidget* parent)
    : QWidget(parent), edit_(edit),
      dragCursor_(LoadCursor("UPDOWN").value_or(QCursor(Qt::ArrowCursor))) {
  // A placeholder size until the edit's PlaceCompanions sets the real geometry.
  setGeometry(0, 0, 22, 23);
  setAutoFillBackground(true);
  // Every spinner paints in the disabled-edit colour, whatever the edit's state.
  Paint(this, EditDisabledColor());
  // Without focus, a press on the spinner does not take focus from the edit, which would commit
  // its text.
  setFocusPolicy(Qt::NoFocus);
}

// A spinner deleted in the middle of a drag still pops the override cursor it pushed.
TSpinFloatX::~TSpinFloatX() { EndDrag(); }

void TSpinFloatX::SetFloatVal(double x) {
  FloatVal = x;
  // The edit's value and lastText_ then follow through FollowSpinner, without its text being
  // parsed.
  edit_->ShowValue(x);  // may clamp, setting both values again
  edit_->FollowSpinner();
}

void TSpinFloatX::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton frame;
  frame.initFrom(this);
  frame.rect = rect();
  if (dragging_) frame.state |= QStyle::State_Sunken;
  else frame.state |= QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &frame, &p, this);
  // The glyph: two small arrows, up over down, 8 x 8 pixels, one pixel lower right while pressed.
  const int shift = dragging_ ? 1 : 0;
  const int x = (width() - 8) / 2 + shift, y = (height() - 8) / 2 + shift;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // The up arrow's apex is at (4,0) and its base on row 3; the down arrow's base is on row 5 and
  // its apex at (4,8), leaving row 4 between them.
  const QPoint up[3] = {{x + 4, y}, {x + 7, y + 3}, {x + 1, y + 3}};
  const QPoint down[3] = {{x + 1, y + 5}, {x + 7, y + 5}, {x + 4, y + 8}};
  p.drawPolygon(up, 3);
  p.drawPolygon(down, 3);
}

void TSpinFloatX::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Any button starts a drag.
  dragging_ = true;
  last_ = event->globalPosition().toPoint();
  // The exponent is reset from FloatDiv on each press, so a coarser step does not carry into the
  // next drag; FloatDiv 0.01 starts at -2.
  exponent_ = SpinStartExponent(FloatDiv);
  update();
}

void TSpinFloatX::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!dragging_) {
    unsetCursor();
    return;
  }
  const QPoint pos = event->globalPosition().toPoint();
  if (!cursorShown_) {
    // Shown wherever the pointer goes while the drag lasts, also after a wrap.
    QGuiApplication::setOverrideCursor(dragCursor_);
    cursorShown_ = true;
  }
  // Old minus new: moving up adds to the value, and moving left makes the step coarser.
  const TSpinStep step = SpinMove(exponent_, last_.x() - pos.x(), last_.y() - pos.y());
  exponent_ = step.Exponent;
  SetFloatVal(FloatVal + step.Delta);
  last_ = pos;
  // Wraps within the whole virtual desktop of the spinner's screen, or of the primary screen as a
  // fallback; with no screen there is no wrap.
  const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!where) return;
  if (const auto to = SpinWrap(pos, where->virtualGeometry())) {
    // The jump itself adds nothing: the next move counts from where the pointer lands.
    last_ = *to;
    QCursor::setPos(*to);
  }
}

void TSpinFloatX::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  const bool wasDragging = dragging_;
  EndDrag();
  // OnDone fires only when this press began a drag, so a spin counts as one finished entry.
  if (wasDragging && edit_->OnDone) edit_->OnDone();
  update();
}

void TSpinFloatX::EndDrag() {
  dragging_ = false;
  // The override cursor is popped only if this drag pushed it, keeping Qt's override stack
  // balanced.
  if (cursorShown_) {
    QGuiApplication::restoreOverrideCursor();
    cursorShown_ = false;
  }
}

}  // namespace dravik
