/*
 * Constructs the modal Compare Tree dialog with no controls, giving it an object name and a window
 * title.
 */
#include "app/CompareTree.h"

namespace dravik {

TCompareTree::TCompareTree(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CompareTree"));
  setWindowTitle(QStringLiteral("Compare Tree"));
  setModal(true);
}

}  // namespace dravik
