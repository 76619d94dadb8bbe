// The tree-comparison dialog: shows the node tree read from a model file beside the structure tree
// of the container it is to be written into, and offers the import only when the two are equal.
// The caller clears and fills both trees, expands them and shows the dialog modally; OK means
// "import".
#pragma once

#include <QDialog>

class QPushButton;
class QShowEvent;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace dravik {

class TCompareTree : public QDialog {
  Q_OBJECT

 public:
  explicit TCompareTree(QWidget* parent = nullptr);

  QTreeWidget* InTree = nullptr;  // the tree read from the model file
  QSplitter* Splitter1 = nullptr;
  QTreeWidget* OutTree = nullptr;  // the structure tree of the target container
  QPushButton* Button2 = nullptr;  // "Close": the result Cancel
  QPushButton* Button1 = nullptr;  // "Import": the result OK, offered only for equal trees

  // Each time the dialog is shown: "Import" is enabled exactly when the first top-level nodes of
  // the two trees compare equal.
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;
};

// True when the two nodes have the same text (exactly, case included) and as many children, and
// their children compare equal pair by pair in order. Otherwise false, and the first node of a's
// tree where a difference shows (depth first, a node before its children) is selected there.
bool CompareTreeNodes(QTreeWidgetItem* a, QTreeWidgetItem* b);

}  // namespace dravik
