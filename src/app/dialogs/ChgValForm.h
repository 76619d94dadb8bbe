// The value editor dialog "Change Values": one page per kind of value, with edits that know the
// value's limits; Apply writes the new value over the old one in the container's body. The form
// exists for the whole run and keeps its controls' contents between uses.
#pragma once

#include <array>
#include <memory>

#include <QColor>
#include <QDialog>
#include <QStringList>

#include "app/dialogs/FormDialogs.h"
#include "schema/ValueEncode.h"

class QColorDialog;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace dravik {

class TCntrVal;
class TEditX;
class TZyp;

// For each line "key=value", the text after the first "=" (the whole line when it has none).
QStringList ValuesOfNameValueList(const QStringList& lines);

class TChgValForm : public QDialog {
  Q_OBJECT

 public:
  // The pages, in their order.
  enum TValuePage : int {
    kXString,
    kXFloat,
    kXVector,
    kXInt,
    kXBool,
    kXUint,
    kXColor,
    kXByte,
    kXPoint,
    kXFColor,
    kXListInt,
    kXVectorR,
    kVector4,
    kXMatrix,
    kX4Char,
    kXText,
    kPageCount
  };
  // The page a kind is edited on; -1 for the kinds without one (vkNone, vkHex32).
  static int PageOfKind(TValueKind kind);

  explicit TChgValForm(QWidget* parent = nullptr);
  ~TChgValForm() override;

  // Chooses the page and loads EditedValue into it. False, with LastError set and nothing loaded,
  // when the handle no longer matches its container's body.
  bool FormShow();
  // Writes the page's value over EditedValue's and closes with OK; Written tells whether a byte
  // changed. A text an edit refused (no number, or outside what the value can hold) is reported
  // instead, and the dialog stays open. A write the handle refuses closes the dialog without OK
  // and leaves the reason in LastError.
  void ApplyClick();
  // "Select": runs the colour dialog; a confirmed colour becomes the one Apply writes.
  void Button1Click();

  // The value handed to the dialog and its document: set before it is shown, read by its show and
  // apply handlers.
  std::shared_ptr<TCntrVal> EditedValue;
  TZyp* Doc = nullptr;
  // Where the dialog reports a refused text; the real message boxes when none is given.
  IFormDialogs* Dialogs = nullptr;
  // The last Apply wrote bytes that differ from the ones the value held.
  bool Written = false;
  // The lines of the string-table editor ("key=value"): the texts the string page offers.
  QStringList StringLines;
  QString LastError;
  // The colour the colour dialog holds: loaded by a colour value, changed by a confirmed choice.
  QColor DialogColor;

  QLabel* Panel1 = nullptr;
  QStackedWidget* Page = nullptr;
  QPushButton* Apply = nullptr;
  QColorDialog* ColorD = nullptr;
  QComboBox* ValXString = nullptr;
  TEditX* ValXFloat = nullptr;
  TEditX *ValXVectorX = nullptr, *ValXVectorY = nullptr, *ValXVectorZ = nullptr;
  TEditX* ValXInt = nullptr;
  QComboBox* ValXBool = nullptr;
  TEditX* ValXUint = nullptr;
  TEditX* ValXColorA = nullptr;
  QPushButton* Button1 = nullptr;
  QFrame* ColorP = nullptr;
  TEditX* ValXByte = nullptr;
  TEditX *ValXPointX = nullptr, *ValXPointY = nullptr;
  TEditX *ValXFColorB = nullptr, *ValXFColorG = nullptr, *ValXFColorR = nullptr;
  QComboBox* ListIntVal = nullptr;
  TEditX *ValRVectorX = nullptr, *ValRVectorY = nullptr, *ValRVectorZ = nullptr;
  std::array<TEditX*, 4> Vec4{};     // Vec4_1 to Vec4_4
  std::array<TEditX*, 16> Matrix{};  // M1_1 .. M4_4, row by row
  QLineEdit* EditX4Char = nullptr;
  QTextEdit* ValXText = nullptr;

 private:
  // The float edits a kind's numeric components go to, in stored order.
  std::vector<TEditX*> EditsOf(TValueKind kind) const;
  void ShowSwatch(const QColor& colour);
  TValueFields Collect() const;
  // Why an edit cannot take a typed number; empty when it can.
  QString Refusal(const TEditX& edit, double value) const;
  // Shows the refusal an edit reported, if one waits; true when one was shown.
  bool ShowRefusal();

  TValueFields loaded_;
  bool loadedOk_ = false;
  QString shownText_;  // the text the string, text or four-character page showed when loaded
  QString refusal_;    // the messages of refused texts not yet shown, one a line
};

}  // namespace dravik
