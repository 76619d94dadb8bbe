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
  // Held here: a refresh below may delete the node that carries it.
  const std::shared_ptr<TCntrVal> value = node ? node->ValueHandle() : nullptr;
  if (!value || !IsEditableKind(value->Kind)) return;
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
