/*
 * Constructs the modal name prompt with no controls, giving it an object name and a window title.
 */
#include "app/FormName.h"

namespace dravik {

TFormName::TFormName(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormName"));
  setWindowTitle(QStringLiteral("Add New XResource"));
  setModal(true);
}

}  // namespace dravik
