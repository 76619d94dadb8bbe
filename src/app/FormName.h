// The name prompt: asks for the name of a new resource container.
// Its controls and behaviour arrive with the commands that use it; the form exists for the whole
// run from start-up on, as the main routine creates it.
#pragma once

#include <QDialog>

namespace dravik {

class TFormName : public QDialog {
  Q_OBJECT

 public:
  explicit TFormName(QWidget* parent = nullptr);
};

}  // namespace dravik
