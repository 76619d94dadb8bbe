/*
 * Constructs the empty, modal Change Values dialog, parented to the given widget.
 */
#include "app/ChgValForm.h"

namespace dravik {

TChgValForm::TChgValForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChgValForm"));
  setWindowTitle(QStringLiteral("Change Values"));
  setModal(true);
}

}  // namespace dravik
