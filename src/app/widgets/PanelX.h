// The program's numeric edit: TEditX, a labelled, right-aligned edit holding a floating-point value
// shown with a fixed number of decimals, kept between limits, refusing text that is no number; and
// TSpinFloatX, the narrow spinner at its right edge that changes the value by dragging: vertical
// motion adds or subtracts steps, horizontal motion makes the step coarser or finer by powers of
// ten, and the pointer wraps around the desktop's edges so that a drag never runs out of room.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace dravik {

// The backgrounds of an enabled edit (the system's window colour), and of a disabled edit and
// every spinner (its button face), from the application's palette.
QRgb EditColor();
QRgb EditDisabledColor();

// ---- The spinner's arithmetic, apart from the widgets ----

// The step exponent a drag starts with: log10 of the starting step; a step of 0 or less counts
// as 1.
double SpinStartExponent(double floatDiv);

// One pointer move of a drag, dx and dy being the last position minus the new one (left and up
// are positive): the exponent moves by dx / 100 and stays within -7..0; the value changes by dy
// steps of 10 to the exponent rounded (halves to even).
struct TSpinStep {
  double Exponent = 0;
  double Delta = 0;
};
TSpinStep SpinMove(double exponent, int dx, int dy);

// Where a pointer at `pos` jumps when it comes within 16 pixels of the desktop's edges: to 15
// pixels inside the opposite edge, on each axis that crossed, in one jump. None when it stays.
std::optional<QPoint> SpinWrap(QPoint pos, const QRect& desktop);

// Parses a number typed in the user's decimal separator; false for anything else, NaN and the
// infinities included.
bool ParseFloatText(const QString& text, double& value);
// A text written as a number, in the user's decimal separator, that no double holds: +inf or -inf
// when it is too large ("1e999"), +0 or -0 when it is too close to zero ("1e-999"). None for any
// other text.
std::optional<double> NumberBeyondRange(const QString& text);
// A value in fixed notation with 16 significant digits and `precision` decimals.
QString FloatText(double value, int precision);

class TEditX;

class TSpinFloatX : public QWidget {
  Q_OBJECT

 public:
  explicit TSpinFloatX(TEditX* edit, QWidget* parent = nullptr);
  ~TSpinFloatX() override;

  double FloatVal = 0;  // in step with the edit's
  double FloatDiv = 1;  // the starting step
  void SetFloatVal(double x);
  bool Dragging() const { return dragging_; }
  double StepExponent() const { return exponent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void EndDrag();

  TEditX* edit_;
  QCursor dragCursor_;  // "UPDOWN", shown while dragging
  bool dragging_ = false;
  bool cursorShown_ = false;
  double exponent_ = 0;
  QPoint last_;
};

class TEditX : public QLineEdit {
  Q_OBJECT

 public:
  using TEventProcVal = std::function<void(double value)>;
  using TEventProcD = std::function<void()>;

  explicit TEditX(QWidget* parent = nullptr);
  ~TEditX() override;

  double FloatVal() const { return floatVal_; }
  void SetFloatVal(double x);
  double FloatDiv() const { return floatDiv_; }
  void SetFloatDiv(double x);
  int Precision() const { return precision_; }
  void SetPrecision(int n);
  QString GetLabelText() const;
  void SetLabelText(const QString& text);

  // The value as the spinner holds it: what callers read.
  double GetValue() const;
  // Clamps, notifies and shows a value.
  void ShowValue(double x);
  // Takes the typed text: a number is clamped and becomes the value, anything else brings the last
  // accepted text back. A text that did not change since it was accepted is left alone, so that
  // passing through an edit never rounds its value to the decimals shown. With CheckValue set, a
  // number it has a reason against is brought back the same way. A text brought back is reported
  // to OnRefused.
  void CommitText();

  // Enabled edits are writable on EditColor; disabled ones stay focusable (their text can be
  // selected and copied) but read-only on EditDisabledColor, and so does their spinner.
  void SetEditEnabled(bool enabled);
  bool EditEnabled() const { return editEnabled_; }

  TSpinFloatX* Spinner() const { return spinner_; }
  QLabel* Label() const { return label_; }

  double MaxValue = 0, MinValue = 0;  // equal: no limits
  TEventProcVal FloatFunc;            // called with every value shown
  TEventProcD OnDone;                 // the user finished an entry
  // Why a typed number is refused ("it is above the maximum, 255"); empty to take it. Given +-inf
  // or +-0 for a number written beyond the range of a double.
  std::function<QString(double value)> CheckValue;
  // A typed text was refused and the last accepted text is back: the text and why.
  std::function<void(const QString& text, const QString& reason)> OnRefused;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class TSpinFloatX;
  void PlaceCompanions();
  void Recolour();
  // The spinner showed a value: the edit follows it, text and value alike.
  void FollowSpinner();

  QPointer<TSpinFloatX> spinner_;
  QPointer<QLabel> label_;
  double floatVal_ = 0;
  double floatDiv_ = 1;
  int precision_ = 6;
  QString lastText_;
  bool editEnabled_ = true;
};

}  // namespace dravik
