// Value editing from the main window: "Change value" in the class tree's menu, and the rebuild of
// an edited container's nodes in place.
#include <algorithm>
#include <unordered_set>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

#include "app/AppForms.h"
#include "app/ChgValForm.h"
#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/HexView.h"
#include "app/StringsTableModel.h"
#include "app/TextConvert.h"
#include "schema/EditHandles.h"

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

TChgValForm* TFormZyp::ValueForm() {
  if (ChgValForm) return ChgValForm;
  if (!ownValueForm_) ownValueForm_ = new TChgValForm(this);
  return ownValueForm_;
}

void TFormZyp::ConnectValueEditing() {
  connect(Changevalue1, &QAction::triggered, this, [this] { Changevalue1Click(); });

  InstallHexKeyRules(*this);
  connect(HexMenu, &QMenu::aboutToShow, this, [this] { HexEditContextPopup(); });
  connect(WriteHex1, &QAction::triggered, this, [this] { WriteHex1Click(); });
  connect(SaveAsBin, &QAction::triggered, this, [this] { SaveAsBinClick(); });

  connect(StringsMenu, &QMenu::aboutToShow, this, [this] { StringsMenuPopup(); });
  connect(StringST, &QAction::triggered, this, [this] { StringSTClick(); });
  connect(EditST, &QAction::triggered, this, [this] { EditSTClick(); });
  connect(AddNewST, &QAction::triggered, this, [this] { AddNewSTClick(); });
  connect(stringsModel_, &QAbstractItemModel::dataChanged, this,
          [this] { StringsTableSetEditText(); });
  // After the view's own handler, which hands a cell being edited to the model first.
  connect(StringsTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { StringsTableSelectCell(); });

  connect(OpenLang, &QPushButton::clicked, this, [this] { OpenLangClick(); });
  connect(LangStrings, &QTableWidget::currentCellChanged, this,
          [this](int row, int column) { LangStringsSelectCell(column, row); });
}

void TFormZyp::Changevalue1Click() {
  TClassNode* node = SelectedNode();
  const auto* slot = node ? std::get_if<std::shared_ptr<TCntrVal>>(&node->Data) : nullptr;
  if (!slot || !*slot || !IsEditableKind((*slot)->Kind)) return;
  // Held here: a refresh below may delete the node that carries it.
  const std::shared_ptr<TCntrVal> value = *slot;
  TContainer* container = value->Container;
  const bool textKind = value->Kind == vkString || value->Kind == vkText;

  // String-table edits still waiting go in first: the string page offers the table's texts, and a
  // text the value appends must not be dropped by older rows applied after it.
  const bool stringsApplied = textKind && StringsDirty;
  if (stringsApplied) ApplyPendingStrings();

  TChgValForm* form = ValueForm();
  form->Doc = doc_.get();
  form->StringLines.clear();
  for (const StringRow& row : stringsModel_->Rows())
    form->StringLines << ToQString(row.first) + u'=' + ToQString(row.second);
  EditedValue = value;
  bool applied = false;
  if (form->FormShow()) applied = form->exec() == QDialog::Accepted;
  EditedValue.reset();
  if (!form->LastError.isEmpty())
    Message(form->LastError, QString::fromLatin1(kCaptionError), TMessageIcon::Error);

  if (stringsApplied) {
    // As moving to another cell of the string table would have: the whole tree shows the table.
    RefreshTrees(true, applied);
  } else if (applied) {
    // The text may have been added to the string table.
    if (textKind) stringsModel_->SetRows(doc_->ShowStrings());
    RebuildSubtreeInPlace(container);
  }
  if (applied && container && hexShown_ == container) ShowHexDump(*container);
}

void TFormZyp::RebuildSubtreeInPlace(TContainer* container) {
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
