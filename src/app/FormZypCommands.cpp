// The structure-editing commands of the class tree's menu: export and import of container
// subtrees, insertion and deletion of containers and graph entries, array elements, resources of a
// data bank and the data bank repair. The document does the work (ExportMerge.h); a command hands
// it the selected node's containers and handles, and either refreshes the window or, when the
// document refused, says why and leaves everything as it was.
#include "app/FormZypCommands.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

#include "app/AppForms.h"
#include "app/FormName.h"
#include "app/FormZyp.h"
#include "app/TextConvert.h"
#include "document/Format.h"
#include "schema/EditHandles.h"
#include "schema/ExportMerge.h"

namespace dravik {

namespace {

// The one filter of the export and import dialogs: the commands read and write only Zyp files.
const std::vector<TFileFilter>& ZypFileFilter() {
  static const std::vector<TFileFilter> filter = {{"Zyp file", "*.zyp"}};
  return filter;
}

// At most this many of a refused edit's walk messages go into its message box; the rest are
// counted.
constexpr std::size_t kWalkMessagesShown = 10;
constexpr std::size_t kProposalBytes = 200;  // a proposed file name stays below this

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// True when the node carries data: false for an empty variant, else whether the pointer it holds
// is non-null.
bool HasData(const TClassNode& node) {
  return std::visit(
      [](const auto& data) {
        if constexpr (std::is_same_v<std::decay_t<decltype(data)>, std::monostate>)
          return false;
        else
          return data != nullptr;
      },
      node.Data());
}

// A data bank whose string resources ended up in its last list: the first "ColorResources" list
// below the bank's node shows a string resource first.
bool BankNeedsRepair(const TClassNode& bank) {
  // Only the first list whose caption names "ColorResources" decides; lists after it are never
  // looked at, and a bank without one needs no repair.
  for (const auto& list : bank.Children()) {
    if (!Contains(list->Caption(), "ColorResources")) continue;
    return !list->Children().empty() &&
           Contains(list->Children().front()->Caption(), "XStringResourceDetails");
  }
  return false;
}

// The container of a graph entry's node, when that container's node is all the entry holds.
TContainer* SoleContainer(const TClassNode& entry) {
  // Null unless the entry has exactly one child and that child is a container's node.
  const TNodeChildren children = entry.Children();
  return children.size() == 1 ? children.front()->AsContainer() : nullptr;
}

// The container of a graph entry's node shown first below it.
TContainer* FirstContainer(const TClassNode& entry) {
  const TNodeChildren children = entry.Children();
  return children.empty() ? nullptr : children.front()->AsContainer();
}

std::size_t RowIn(const TClassNode& node) { return node.Row(); }

// UTF-8 bytes of the character at position i of a text, and how many code units it takes.
std::pair<std::size_t, qsizetype> CharacterAt(const QString& text, qsizetype i) {
  // A surrogate pair counts as one 4-byte character over two code units; a lone surrogate falls to
  // the 3-byte case, as any code unit from 0x800 up does.
  const char16_t c = text.at(i).unicode();
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    return {4, 2};
  return {c < 0x80 ? 1u : c < 0x800 ? 2u : 3u, 1};
}

}  // namespace

// ---- Rules --------------------------------------------------------------------------------------

TPopupMenuState PopupMenuRules(const TClassNode* node, bool treeComplete, bool editionQ3D) {
  TPopupMenuState s;
  if (!node) return s;
  // A node at the tree's top level is treated as having no parent, so the commands that need one
  // (import, deletion, insertion) are not offered there.
  const TClassNode* parent = NodeLevel(node) > 0 ? node->Parent : nullptr;
  const TContainer* c = node->AsContainer();
  const TContainer* parentContainer = parent ? parent->AsContainer() : nullptr;

  if (const TCntrVal* value = node->AsCntrVal()) {
    s.ChangeValue = true;
    s.ChangeValueCaption = Format("Change [%s]", {value->Name});
  }
  // Without a container ExportQ3D stays unset, which the menu reads as "leave the Q3D item as it
  // is".
  s.Export = c != nullptr;
  if (c) {
    // The cut export drops the fields edition Q3D lacks from emitters; it is offered for a
    // container that leads to one.
    const TContainer* first = c->Childs.empty() ? nullptr : c->Childs.front();
    // Offered only when the document is not edition Q3D already and the container's first child is
    // a particle emitter container.
    s.ExportQ3D = !editionQ3D && first && first->Type == XTypes::ParticleEmitterContainer;
  }
  // Import and the insertions also need a complete tree, since the merge rewrites containers the
  // tree must know about; a deletion needs only a container with a parent.
  s.Import = treeComplete && c && parent;
  s.DeleteCntr = c && parent;
  s.InsertCntr = treeComplete && parent && parent->AsCntrSet();
  const bool graphEntry =
      treeComplete && parentContainer && parentContainer->Type == XTypes::XGraphSet;
  s.InsertInXGraph = graphEntry && FirstContainer(*node);
  s.DeleteFromXGraph = graphEntry && SoleContainer(*node);
  s.XColor4ubSet = c && c->Type == XTypes::XColor4ubSet;
  // A data bank always offers the resource submenu; the repair and the resource items exclude each
  // other, depending on whether the bank's string resources sit in the wrong list.
  if (c && c->Type == XTypes::XDataBank) {
    const bool repair = BankNeedsRepair(*node);
    s.AddXResource = true;
    s.FixXString = repair;
    s.ResourceItems = !repair;
  }
  s.AddXValue = node->AsSetCntr() != nullptr;
  // An array element is deleted from its parent's array, so the node must carry data and its
  // parent must be a set of values.
  s.DeleteXValue = HasData(*node) && parent && parent->AsSetCntr();
  return s;
}

QString ProposedExportName(const std::string& name, std::int32_t id) {
  // The name is made safe for a file name (path separators and control characters removed), then
  // cut so that the whole proposal, id suffix included, stays under kProposalBytes in UTF-8.
  QString safe = ToQString(name);
  TFormZyp::SanitizeFileName(safe);
  safe.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  const std::string suffix = Format("_%d.zyp", {id});
  // Whole characters only, so the proposal stays valid text.
  const std::size_t budget = kProposalBytes - 1 - std::min(suffix.size(), kProposalBytes - 1);
  std::size_t bytes = 0;
  qsizetype kept = 0;
  while (kept < safe.size()) {
    const auto [size, units] = CharacterAt(safe, kept);
    // A character that would cross the budget ends the name there, so a multi-byte character or a
    // surrogate pair is never split.
    if (bytes + size > budget) break;
    bytes += size;
    kept += units;
  }
  safe.truncate(kept);
  return ToQString(Format("%s_%d.zyp", {FromQString(safe), id}));
}

// ---- The menu -----------------------------------------------------------------------------------

void TFormZyp::ConnectStructureCommands() {
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  connect(ExportZyp, &QAction::triggered, this, [this] { ExportZypClick(); });
  connect(Q3D1, &QAction::triggered, this, [this] { Q3D1Click(); });
  connect(ImportZyp, &QAction::triggered, this, [this] { ImportZypClick(); });
  connect(InsertCntr, &QAction::triggered, this, [this] { InsertCntrClick(); });
  connect(DeleteCntr, &QAction::triggered, this, [this] { DeleteCntrClick(); });
  connect(InsertinXGraph, &QAction::triggered, this, [this] { InsertinXGraphClick(); });
  connect(DeletefromXGraph, &QAction::triggered, this, [this] { DeletefromXGraphClick(); });
  connect(AddXValue1, &QAction::triggered, this, [this] { AddXValue1Click(); });
  connect(DeleteXValue1, &QAction::triggered, this, [this] { DeleteXValue1Click(); });
  connect(FixXString1, &QAction::triggered, this, [this] { FixXString1Click(); });
  // Each resource item passes its own data value as the kind of resource to add.
  for (QAction* item : ResourceItems)
    connect(item, &QAction::triggered, this,
            [this, item] { XResourcesClick(item->data().toInt()); });
}

void TFormZyp::PopupMenu1Popup() {
  // The menu's items follow the same rules the commands check again when they run.
  const TPopupMenuState s = PopupMenuRules(SelectedNode(), TreeComplete, doc_->IsQ3D());
  Changevalue1->setEnabled(s.ChangeValue);
  Changevalue1->setText(ToQString(s.ChangeValueCaption));
  ExportZyp->setEnabled(s.Export);
  Exportzypas1->menuAction()->setEnabled(s.Export);
  // Left untouched when the rules give no answer; the parent submenu is disabled then anyway.
  if (s.ExportQ3D) Q3D1->setEnabled(*s.ExportQ3D);
  ImportZyp->setEnabled(s.Import);
  DeleteCntr->setEnabled(s.DeleteCntr);
  InsertCntr->setEnabled(s.InsertCntr);
  InsertinXGraph->setEnabled(s.InsertInXGraph);
  DeletefromXGraph->setEnabled(s.DeleteFromXGraph);
  XColor4ubSet1->menuAction()->setEnabled(s.XColor4ubSet);
  AddXResource1->menuAction()->setEnabled(s.AddXResource);
  for (QAction* item : ResourceItems) item->setEnabled(s.ResourceItems);
  FixXString1->setEnabled(s.FixXString);
  AddXValue1->setEnabled(s.AddXValue);
  DeleteXValue1->setEnabled(s.DeleteXValue);
  // The geometry conversions and the colour fills have no handlers yet: whatever the tree refresh
  // set, they are not offered.
  for (QAction* item : {StripSetConv, TriStripConv, toXPallette, FilltoWhite1, FillToBlack1})
    item->setEnabled(false);
}

// ---- Shared steps -------------------------------------------------------------------------------

void TFormZyp::ShowRefusal(const TEditResult& result, bool documentKept) {
  std::string text = result.Error;
  // With 14 walk errors, for example, the first 10 follow the error text and a last line says "...
  // and 4 more".
  const std::size_t shown = std::min(result.WalkErrors.size(), kWalkMessagesShown);
  for (std::size_t i = 0; i < shown; ++i) text += "\n" + result.WalkErrors[i];
  if (result.WalkErrors.size() > shown)
    text += Format("\n... and %d more", {result.WalkErrors.size() - shown});
  // Export passes false: a refused export has nothing to say about the document.
  if (documentKept) text += "\n\nThe document was not changed.";
  Message(ToQString(text), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

void TFormZyp::RefreshAndSelectInserted() {
  RefreshTrees(true, true);
  const std::int32_t id = doc_->InsertedId;
  const TContainer* inserted =
      id > 0 && id < doc_->Containers.Count() ? doc_->Containers[id] : nullptr;
  QModelIndex at = FindContainerNode(inserted);
  if (!at.isValid()) at = FindContainerNode(doc_->Root);
  if (at.isValid()) SelectClassNode(at);
}

TFormName* TFormZyp::NamePrompt() {
  // FormName when it yields a dialog; otherwise one dialog made on the first call with the window
  // as parent and kept for the following calls.
  if (FormName) return FormName;
  if (!ownNamePrompt_) ownNamePrompt_ = new TFormName(this);
  return ownNamePrompt_;
}

// ---- Export -------------------------------------------------------------------------------------

void TFormZyp::ExportZypClick() { ExportCommand(false); }
void TFormZyp::Q3D1Click() { ExportCommand(true); }

void TFormZyp::ExportCommand(bool forQ3D) {
  TClassNode* node = SelectedNode();
  const TPopupMenuState s = PopupMenuRules(node, TreeComplete, doc_->IsQ3D());
  // The rules are checked again for the node selected now, so the command does nothing where the
  // menu would not offer it.
  if (!s.Export || (forQ3D && !s.ExportQ3D.value_or(false))) return;
  // The export builds a separate document; the open one is not changed, whether the export is
  // saved or not.
  TExportResult r = ExportContainer(*doc_, node->AsContainer(), forQ3D, walkOptions_);
  if (!r.Done()) {
    ShowRefusal(r, false);
    return;
  }
  const TContainer& root = *r.Document->Root;
  const QString file =
      dialogs_->SaveFile(this, ZypFileFilter(), ProposedExportName(root.Name, root.Id));
  // An empty name is the dialog's cancel: nothing is written.
  if (file.isEmpty()) return;
  try {
    // A failed write is reported in a message box; the exported document is dropped either way.
    r.Document->SaveToFile(EncodeFileName(file));
  } catch (const std::exception& e) {
    Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  }
}

// ---- Import, insertion and graph entries --------------------------------------------------------

void TFormZyp::ImportZypClick() { MergeCommand(TMergeForm::Replace); }
void TFormZyp::InsertCntrClick() { MergeCommand(TMergeForm::Insert); }
void TFormZyp::InsertinXGraphClick() { MergeCommand(TMergeForm::Graph); }

void TFormZyp::MergeCommand(TMergeForm form) {
  TClassNode* node = SelectedNode();
  const TPopupMenuState s = PopupMenuRules(node, TreeComplete, doc_->IsQ3D());
  // Each form of the merge is offered under its own rule, checked again here for the node selected
  // now.
  const bool offered = form == TMergeForm::Replace  ? s.Import
                       : form == TMergeForm::Insert ? s.InsertCntr
                                                    : s.InsertInXGraph;
  if (!offered) return;
  int filter = 1;
  const QString file = dialogs_->OpenFile(this, ZypFileFilter(), filter, QString());
  if (file.isEmpty()) return;

  TZyp other;
  // The other file is read in the open document's edition, reporting to this window; a refused
  // load skips the merge and is shown like a refused merge.
  TEditResult r = LoadOtherDocument(EncodeFileName(file), doc_->GetEdition(), other, *this);
  if (r.Done()) {
    // Edits waiting in the string table go in first: the merge rewrites the table they refer to.
    ApplyPendingStrings();
    // Never null here: each of the three rules requires a parent, and the graph form requires that
    // parent to be a graph set's container.
    TClassNode* parent = node->Parent;
    switch (form) {
      case TMergeForm::Replace:
        // Replace puts the other document over the node's container without a set; Insert adds it
        // into the parent's set; Graph adds it beside the entry's first container through the
        // graph's set handle.
        r = MergeDocument(*doc_, other, node->AsContainer(), nullptr, false, walkOptions_);
        break;
      case TMergeForm::Insert:
        r = MergeDocument(*doc_, other, node->AsContainer(), parent->AsCntrSet(), true,
                          walkOptions_);
        break;
      case TMergeForm::Graph:
        r = MergeIntoGraph(*doc_, other, FirstContainer(*node),
                           parent->AsContainer()->SetHandle.get(), walkOptions_);
        break;
    }
  }
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  // The scene shown was built from containers that now have other numbers, or are gone.
  pages_->FreeScene();
  RefreshAndSelectInserted();
}

// ---- Deletion -----------------------------------------------------------------------------------

void TFormZyp::DeleteCntrClick() { DeleteCommand(false); }
void TFormZyp::DeletefromXGraphClick() { DeleteCommand(true); }

void TFormZyp::DeleteCommand(bool fromGraph) {
  TClassNode* node = SelectedNode();
  const TPopupMenuState s = PopupMenuRules(node, TreeComplete, doc_->IsQ3D());
  // Deletion from a graph removes the entry's only container through the graph set's handle; the
  // other form removes the node's container from its parent's set.
  if (!(fromGraph ? s.DeleteFromXGraph : s.DeleteCntr)) return;
  ApplyPendingStrings();
  TClassNode* parent = node->Parent;
  const TEditResult r =
      fromGraph ? DeleteContainer(*doc_, SoleContainer(*node),
                                  parent->AsContainer()->SetHandle.get(), true, walkOptions_)
                : DeleteContainer(*doc_, node->AsContainer(), parent->AsCntrSet(), false,
                                  walkOptions_);
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  // The scene is freed as after a merge, then the trees and the string table are built again.
  pages_->FreeScene();
  RefreshTrees(true, true);
}

// ---- Array elements -----------------------------------------------------------------------------

void TFormZyp::AddXValue1Click() {
  TClassNode* node = SelectedNode();
  if (!PopupMenuRules(node, TreeComplete, doc_->IsQ3D()).AddXValue) return;
  TSetCntr* values = node->AsSetCntr();
  // Taken before the edit: the rebuild in place and the hex view need it after the array's bytes
  // have changed.
  TContainer* container = values->Container;
  if (!values->AddValue()) {
    Message(QStringLiteral("The value was not added: the array no longer matches its container's "
                           "bytes. The document was not changed."),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  // An array edit rebuilds only its container's nodes, not the whole tree; the hex dump is redrawn
  // when the hex view shows that container.
  RebuildSubtreeInPlace(container);
  if (container && container == HexContainer()) ShowHexDump(*container);
}

void TFormZyp::DeleteXValue1Click() {
  TClassNode* node = SelectedNode();
  if (!PopupMenuRules(node, TreeComplete, doc_->IsQ3D()).DeleteXValue) return;
  TSetCntr* values = node->Parent->AsSetCntr();
  TContainer* container = values->Container;
  // The node's row in its parent's array is the index of the element deleted.
  if (!values->DeleteValue(static_cast<std::int32_t>(RowIn(*node)))) {
    Message(QStringLiteral("The value was not deleted: the array no longer matches its "
                           "container's bytes. The document was not changed."),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  RebuildSubtreeInPlace(container);
  if (container && container == HexContainer()) ShowHexDump(*container);
}

// ---- Resources ----------------------------------------------------------------------------------

void TFormZyp::XResourcesClick(int kind) {
  TClassNode* node = SelectedNode();
  if (!PopupMenuRules(node, TreeComplete, doc_->IsQ3D()).ResourceItems) return;
  TContainer* bank = node->AsContainer();
  TFormName* prompt = NamePrompt();
  // A cancelled name dialog ends the command before anything is written.
  if (prompt->exec() != QDialog::Accepted) return;
  // An empty name is reported and replaced by "NewName", which the new resource then gets.
  if (prompt->XName->text().isEmpty()) {
    Message(QStringLiteral("It's official, you suck!!!"), QString::fromLatin1(kCaptionError),
            TMessageIcon::Information);
    prompt->XName->setText(QStringLiteral("NewName"));
  }
  ApplyPendingStrings();
  // The kind picked in the menu and the name typed go to the document, which adds the resource to
  // the bank.
  const TEditResult r =
      AddResource(*doc_, bank, kind, FromQString(prompt->XName->text()), walkOptions_);
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  pages_->FreeScene();
  RefreshAndSelectInserted();
}

void TFormZyp::FixXString1Click() {
  TClassNode* node = SelectedNode();
  if (!PopupMenuRules(node, TreeComplete, doc_->IsQ3D()).FixXString) return;
  ApplyPendingStrings();
  // The repair moves the bank's string resources; on success the trees are refreshed and the
  // inserted container, or else the root, is selected.
  const TEditResult r = FixXString(*doc_, node->AsContainer());
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  RefreshAndSelectInserted();
}

}  // namespace dravik
