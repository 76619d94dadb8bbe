// The value editor dialog: changes one value, array element or colour of a container.
// Its controls and behaviour arrive with the commands that use it; the form exists for the whole
// run from start-up on, as the main routine creates it.
#pragma once

#include <QDialog>

namespace dravik {

class TChgValForm : public QDialog {
  Q_OBJECT

 public:
  explicit TChgValForm(QWidget* parent = nullptr);
};

}  // namespace dravik
