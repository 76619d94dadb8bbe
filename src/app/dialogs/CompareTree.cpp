/*
 * Builds the tree-comparison dialog: two read-only trees side by side in a splitter, with Close
 * rejecting and Import accepting. Each time it is shown, Import is re-enabled or disabled by
 * comparing the first top-level nodes of the two trees with CompareTreeNodes. That comparison
 * walks both trees depth first and selects the first differing node in the left tree.
 */
#include "app/dialogs/CompareTree.h"

#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dravik {

namespace {

// Only one item can be selected, so the node CompareTreeNodes selects is the only one highlighted.
QTreeWidget* ReadOnlyTree(const char* name) {
  auto* tree = new QTreeWidget;
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  return tree;
}

}  // namespace

TCompareTree::TCompareTree(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CompareTree"));
  setWindowTitle(QStringLiteral("Compare Tree"));
  setModal(true);
  // No icons in the frame: the dialog ends through its two buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  InTree = ReadOnlyTree("InTree");
  OutTree = ReadOnlyTree("OutTree");
  Splitter1 = new QSplitter(Qt::Horizontal);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(InTree);
  Splitter1->addWidget(OutTree);
  // When the dialog grows, only OutTree takes the extra width, and neither pane can be collapsed
  // out of sight.
  Splitter1->setStretchFactor(1, 1);

  Button2 = new QPushButton(QStringLiteral("Close"));
  Button2->setObjectName(QStringLiteral("Button2"));
  // With auto-default off, Enter presses neither button; the dialog ends only by a click.
  Button2->setAutoDefault(false);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  Button1 = new QPushButton(QStringLiteral("Import"));
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  Button1->setEnabled(false);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Splitter1, 1);
  layout->addLayout(buttons);
  resize(640, 480);
}

void TCompareTree::FormShow() {
  QTreeWidgetItem* in = InTree->topLevelItem(0);
  QTreeWidgetItem* out = OutTree->topLevelItem(0);
  // If either tree has no top-level item, Import stays disabled and no comparison runs.
  Button1->setEnabled(in && out && CompareTreeNodes(in, out));
}

void TCompareTree::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

bool CompareTreeNodes(QTreeWidgetItem* a, QTreeWidgetItem* b) {
  // Depth first with a stack of its own: a model file may nest its nodes deeper than the call
  // stack would allow.
  std::vector<std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> pending{{a, b}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (x->text(0) != y->text(0) || x->childCount() != y->childCount()) {
      if (QTreeWidget* tree = x->treeWidget()) tree->setCurrentItem(x);
      return false;
    }
    // Children are pushed from last to first, so child 0 is popped first: children c0, c1, c2 are
    // pushed as c2, c1, c0. The counts were already found equal, so y->child(i) exists.
    for (int i = x->childCount() - 1; i >= 0; --i) pending.emplace_back(x->child(i), y->child(i));
  }
  return true;
}

}  // namespace dravik
