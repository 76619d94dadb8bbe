// The name prompt: asks for the name of a new resource container. The edit keeps whatever text it
// last held, so a second use offers the name typed the first time.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dravik {

class TFormName : public QDialog {
  Q_OBJECT

 public:
  explicit TFormName(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* XName = nullptr;
  QPushButton* Button1 = nullptr;  // "Ok": closes with the result OK
};

}  // namespace dravik
