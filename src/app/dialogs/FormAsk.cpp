/*
 * Creates the empty, modal clip-choice dialog titled for the animation editor.
 */
#include "app/dialogs/FormAsk.h"

namespace dravik {

TFormAsk::TFormAsk(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAsk"));
  setWindowTitle(QStringLiteral("AnimEditor"));
  setModal(true);
}

}  // namespace dravik
