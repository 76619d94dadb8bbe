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

namespace {

std::size_t RowIn(const TClassNode* node) {
  const auto& siblings = node->Parent->Children;
  const auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& n) { return n.get() == node; });
  return static_cast<std::size_t>(it - siblings.begin());
}

// The nodes of a container, not counting those inside another node of it (they are rebuilt with
// that one).
std::vector<TClassNode*> NodesOf(TClassNode& root, const TContainer* container) {
  std::vector<TClassNode*> found, stack;
  for (auto it = root.Children.rbegin(); it != root.Children.rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    TClassNode* n = stack.back();
    stack.pop_back();
    if (n->AsContainer() == container) {
      found.push_back(n);
      continue;
    }
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
  }
  return found;
}

void CollectSubtree(const TClassNode* top, std::unordered_set<const TClassNode*>& into) {
  std::vector<const TClassNode*> stack{top};
  while (!stack.empty()) {
    const TClassNode* n = stack.back();
    stack.pop_back();
    into.insert(n);
    for (const auto& child : n->Children) stack.push_back(child.get());
  }
}

}  // namespace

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
  const std::vector<TClassNode*> nodes = NodesOf(root, container);
  if (nodes.empty()) return;
  const std::unordered_set<const TClassNode*> occurrences(nodes.begin(), nodes.end());

  // What the view shows outside the rebuilt nodes, to show it again after: the expanded nodes,
  // and the selection as a path below the node of the container that holds it.
  std::vector<TClassNode*> expanded;
  {
    std::vector<TClassNode*> stack;
    for (auto& child : root.Children) stack.push_back(child.get());
    while (!stack.empty()) {
      TClassNode* n = stack.back();
      stack.pop_back();
      if (occurrences.count(n) || n->Children.empty()) continue;
      if (!ClassTree->isExpanded(classModel_->IndexOf(n))) continue;
      expanded.push_back(n);
      for (auto& child : n->Children) stack.push_back(child.get());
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
    selectedPath.push_back(RowIn(n));
  }
  std::reverse(selectedPath.begin(), selectedPath.end());
  const TClassNode* sitesNode = doc_->QBBuilds.Node;

  std::vector<std::unique_ptr<TClassNode>> replaced;  // the old nodes, kept until the end
  std::vector<std::pair<TClassNode*, TClassNode*>> renewed;
  std::vector<std::string> errors;
  std::string caption;
  classModel_->BeginRebuild();
  for (TClassNode* old : nodes) {
    // A node shown without its fields (a reference cycle, the depth or size limit) has no handles.
    if (old->Children.empty()) continue;
    TClassTree scratch;
    TClassNode* fresh = AddClassTree(*doc_, container, scratch, nullptr, walkOptions_);
    TClassNode* parent = old->Parent;
    const std::size_t row = RowIn(old);
    for (TWalkError& e : scratch.Errors) {
      errors.push_back(e.Text());
      if (e.Parent == &scratch.Root) {
        e.Parent = parent;
        e.ChildIndex = row;
      }
      classTree_.Errors.push_back(std::move(e));
    }
    auto& built = scratch.Root.Children;
    const auto it =
        std::find_if(built.begin(), built.end(), [&](const auto& n) { return n.get() == fresh; });
    if (it == built.end()) continue;  // nothing was built: the old node stays
    std::unique_ptr<TClassNode> node = std::move(*it);
    node->Parent = parent;
    caption = node->Caption;
    replaced.push_back(std::move(parent->Children[row]));
    parent->Children[row] = std::move(node);
    renewed.emplace_back(old, fresh);
  }
  for (TClassNode* old : nodes)
    if (old->Children.empty() && !caption.empty()) old->Caption = caption;

  // Nothing may point into the old nodes once they go: not the walk's errors, not the sites.
  std::unordered_set<const TClassNode*> gone;
  for (const auto& old : replaced) CollectSubtree(old.get(), gone);
  std::erase_if(classTree_.Errors, [&](const TWalkError& e) { return gone.count(e.Parent) != 0; });
  if (doc_->QBBuilds.Node == sitesNode && gone.count(sitesNode)) doc_->QBBuilds.Node = nullptr;
  replaced.clear();
  classModel_->EndRebuild();

  for (TClassNode* n : expanded) ClassTree->expand(classModel_->IndexOf(n));
  for (const auto& [old, fresh] : renewed) ClassTree->expand(classModel_->IndexOf(fresh));
  TClassNode* reselect = selected;
  for (const auto& [old, fresh] : renewed) {
    if (old != selectedOwner) continue;
    reselect = fresh;
    for (std::size_t row : selectedPath) {
      if (row >= reselect->Children.size()) break;
      reselect = reselect->Children[row].get();
    }
  }
  if (reselect) SelectClassNode(classModel_->IndexOf(reselect));
  for (const std::string& e : errors) ShowMessage(e, kCaptionError);
}

}  // namespace dravik
