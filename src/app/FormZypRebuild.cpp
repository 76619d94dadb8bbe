// The rebuild of an edited container's class-tree nodes in place, after "Change value", the array
// commands, an image import and the write-back of the building sites.
#include <algorithm>
#include <unordered_set>

#include <QPushButton>
#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/StringsTableModel.h"
#include "app/pages/StringTablePage.h"
#include "scene/BuildSites.h"

namespace dravik {

void TFormZyp::StoreChangedSites(bool rebuildInPlace) {
  const TStoredSites stored = dravik::StoreChangedSites(*doc_, *this);
  if (!stored.Stored) return;
  if (stored.RefillStrings) stringTablePage_->Model()->SetRows(doc_->ShowStrings());
  if (rebuildInPlace) RebuildSubtreeInPlace(stored.Rebuild);
  ButSaveZyp->setEnabled(true);
}

void TFormZyp::RebuildSubtreeInPlace(TContainer* container) {
  // The walk below may read the sites again from their container.
  StoreChangedSites();
  ButSaveZyp->setEnabled(true);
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
      if (occurrences.count(n) || n->BuiltChildren().empty()) continue;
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
  const TRebuiltNodes rebuilt = RebuildContainerNodes(*doc_, classTree_, container, nodes, walkOptions_);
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
  for (const std::string& e : rebuilt.Errors) ShowMessage(e, kCaptionError);
}

}  // namespace dravik
