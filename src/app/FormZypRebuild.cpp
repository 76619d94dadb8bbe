// The rebuild of an edited container's class-tree nodes in place, after "Change value", the array
// commands, an image import and the write-back of the building sites; and the full refresh that
// keeps the selection and the expanded rows, after the imports that rewrite the shown model and,
// without building the scene again, after a string-table edit.
#include <algorithm>
#include <unordered_set>

#include <QSignalBlocker>
#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/StringsTableModel.h"
#include "app/pages/StringTablePage.h"
#include "scene/BuildSites.h"

namespace dravik {

void TFormZyp::StoreChangedSites(bool rebuildInPlace) {
  // Edits waiting in the string table go in first: the sites' names may add strings, and the
  // table is then filled from the document.
  if (doc_->QBBuilds.Changed && stringTablePage_) stringTablePage_->ApplyPendingStrings();
  const TStoredSites stored = dravik::StoreChangedSites(*doc_, *this);
  if (!stored.Stored) return;
  if (stored.RefillStrings && stringTablePage_)
    stringTablePage_->Model()->SetRows(doc_->ShowStrings());
  if (rebuildInPlace) RebuildSubtreeInPlace(stored.Rebuild);
  DocumentChanged();
}

void TFormZyp::RebuildSubtreeInPlace(TContainer* container) {
  // The walk below may read the sites again from their container.
  StoreChangedSites();
  DocumentChanged();
  if (!container) return;
  TClassNode& root = classTree_.Root;
  const std::vector<TClassNode*> nodes = ContainerNodes(root, container);
  if (nodes.empty()) return;
  const std::unordered_set<const TClassNode*> occurrences(nodes.begin(), nodes.end());

  // What the view shows outside the rebuilt nodes, to show it again after: the expanded nodes,
  // and the selection as a path below the node of the container that holds it.
  std::vector<TClassNode*> expanded;
  {
    std::vector<TClassNode*> stack;
    for (const auto& child : root.BuiltChildren()) stack.push_back(child.get());
    while (!stack.empty()) {
      TClassNode* n = stack.back();
      stack.pop_back();
      // A row opened by the user may have no children built yet (see RefreshKeepingView).
      if (occurrences.count(n) || (n->BuiltChildren().empty() && !n->IsDeferred())) continue;
      if (!ClassTree->isExpanded(classModel_->IndexOf(n))) continue;
      expanded.push_back(n);
      for (const auto& child : n->BuiltChildren()) stack.push_back(child.get());
    }
  }
  TClassNode* selected = SelectedNode();
  TClassNode* selectedOwner = nullptr;
  std::vector<std::size_t> selectedPath;
  for (TClassNode* n = selected; n && n != &root; n = n->Parent) {
    if (occurrences.count(n)) {
      selectedOwner = n;
      break;
    }
    selectedPath.push_back(n->Row());
  }
  std::reverse(selectedPath.begin(), selectedPath.end());

  classModel_->BeginRebuild();
  const TRebuiltNodes rebuilt =
      RebuildContainerNodes(*doc_, classTree_, container, nodes, walkOptions_);
  classModel_->EndRebuild();

  for (TClassNode* n : expanded) ClassTree->expand(classModel_->IndexOf(n));
  for (const auto& [old, fresh] : rebuilt.Renewed) ClassTree->expand(classModel_->IndexOf(fresh));
  TClassNode* reselect = selected;
  for (const auto& [old, fresh] : rebuilt.Renewed) {
    if (old != selectedOwner) continue;
    reselect = fresh;
    for (std::size_t row : selectedPath) {
      const TNodeChildren children = reselect->Children();
      if (row >= children.size()) break;
      reselect = children[row].get();
    }
  }
  if (reselect) SelectClassNode(classModel_->IndexOf(reselect));
  TGathering gathering(*this);
  for (const std::string& e : rebuilt.Errors) ShowMessage(e, kCaptionError);
}

namespace {

// The container a node shows or lies under.
const TContainer* OwningContainer(const TClassNode* node) {
  for (const TClassNode* n = node; n; n = n->Parent)
    if (const TContainer* c = n->AsContainer()) return c;
  return nullptr;
}

}  // namespace

std::vector<std::size_t> TFormZyp::RowPath(const TClassNode* node) const {
  std::vector<std::size_t> rows;
  for (const TClassNode* n = node; n && n != &classTree_.Root; n = n->Parent)
    rows.push_back(n->Row());
  std::reverse(rows.begin(), rows.end());
  return rows;
}

TClassNode* TFormZyp::AtRowPath(const std::vector<std::size_t>& rows) {
  TClassNode* n = &classTree_.Root;
  for (std::size_t row : rows) {
    const TNodeChildren children = n->Children();
    if (row >= children.size()) break;
    n = children[row].get();
  }
  return n == &classTree_.Root ? nullptr : n;
}

void TFormZyp::RefreshKeepingView(bool refillStrings) { RefreshKeeping(refillStrings, true); }

void TFormZyp::RefreshNames() { RefreshKeeping(false, false); }

void TFormZyp::RefreshKeeping(bool refillStrings, bool showSceneAgain) {
  TClassNode& root = classTree_.Root;
  std::vector<std::vector<std::size_t>> expanded;
  {
    std::vector<TClassNode*> stack;
    for (const auto& child : root.BuiltChildren()) stack.push_back(child.get());
    while (!stack.empty()) {
      TClassNode* n = stack.back();
      stack.pop_back();
      // A row opened by the user may have no children built yet: the view fetches them when it
      // next lays itself out. A row stays open below a closed one, to show again when that one is
      // opened.
      if (n->BuiltChildren().empty() && !n->IsDeferred()) continue;
      if (ClassTree->isExpanded(classModel_->IndexOf(n))) expanded.push_back(RowPath(n));
      for (const auto& child : n->BuiltChildren()) stack.push_back(child.get());
    }
  }
  TClassNode* selected = SelectedNode();
  const std::vector<std::size_t> selectedRows = RowPath(selected);
  const TContainerRef selectedContainer(OwningContainer(selected));

  RefreshTrees(true, refillStrings);

  for (const auto& rows : expanded)
    if (TClassNode* n = AtRowPath(rows); n && RowPath(n) == rows)
      ClassTree->expand(classModel_->IndexOf(n));
  if (const TContainer* container = selectedContainer.In(doc_->Containers)) {
    // The same place when it still lies in the same container, else that container's first node.
    TClassNode* reselect = AtRowPath(selectedRows);
    QModelIndex at;
    if (reselect && OwningContainer(reselect) == container) at = classModel_->IndexOf(reselect);
    else at = FindContainerNode(container);
    if (at.isValid()) {
      // The scene is built once, below, whichever node the selection lands on.
      const QSignalBlocker quiet(ClassTree->selectionModel());
      SelectClassNode(at);
    }
  }
  if (showSceneAgain) ShowSceneAgain();
}

}  // namespace dravik
