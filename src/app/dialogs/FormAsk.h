// The clip-choice dialog of the animation editor: edit the current clip, clone it, or start a new
// one. "Clone clip" and "New clip" turn the dialog into a name prompt whose button closes it; the
// dialog's result (1 edit, 2 clone, 3 new, 0 when closed otherwise) tells the editor which. The
// form exists for the whole run from start-up on, as the main routine creates it.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace dravik {

class TFormAsk : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAsk(QWidget* parent = nullptr);

  QPushButton* Button1 = nullptr;  // "Edit clip": closes with 1; Enter and Esc press it
  QPushButton* Button2 = nullptr;  // "Clone clip"
  QPushButton* Button3 = nullptr;  // "New clip", then "Clone" or "New"
  QLineEdit* Edit1 = nullptr;      // the new clip's name, in the place of the first two buttons

  void Button2Click();
  void Button3Click();
  // Back to the three choices; the name typed last stays in the edit.
  void FormClose();

 private:
  // What Button3 closes the dialog with: 0 (it does not close) until a choice turns it into the
  // name prompt's button.
  int button3Result_ = 0;
};

}  // namespace dravik
