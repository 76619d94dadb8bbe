/*
 * Builds the class tree's context menu and runs its structure commands on the selected node.
 * PopupMenuRules turns a node, the completeness of the tree and the edition into the set of
 * offered commands. PopupMenu1Popup applies that set when the menu opens, and each handler asks
 * for it again before acting, so a command runs only while its rule holds for the node selected
 * now. Most handlers then write pending string-table edits into the document, call the editing
 * library, report a refusal through ShowRefusal, and on success drop the scene and refresh the
 * trees. Dialogs come from the form's own set when it has them; otherwise each is made once here.
 */
#include "app/pages/StructureCommands.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/StringsTableModel.h"
#include "app/TextConvert.h"
#include "app/dialogs/ChgValForm.h"
#include "app/dialogs/FormName.h"
#include "app/pages/HexViewPage.h"
#include "app/pages/ModelExchange.h"
#include "app/pages/StringTablePage.h"
#include "document/Format.h"
#include "models/ModelCommands.h"
#include "schema/EditHandles.h"
#include "schema/ExportMerge.h"

namespace dravik {

namespace {

const std::vector<TFileFilter>& ZypFileFilter() {
  static const std::vector<TFileFilter> filter = {{"Zyp file", "*.zyp"}};
  return filter;
}

// ShowRefusal lists at most this many walk errors and counts the rest in one line.
constexpr std::size_t kWalkMessagesShown = 10;
constexpr std::size_t kProposalBytes = 200;  // a proposed file name stays below this

// Substring test on node captions, which is how the bank rules recognise lists and resources.
bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// A node counts as carrying data when its variant holds a non-null pointer; the empty alternative
// counts as none. DeleteXValue is offered only for such a node.
bool HasData(const TClassNode& node) {
  return std::visit(
      [](const auto& data) {
        if constexpr (std::is_same_v<std::decay_t<decltype(data)>, std::monostate>) return false;
        else return data != nullptr;
      },
      node.Data());
}

// A data bank whose string resources ended up in its last list: the first "ColorResources" list
// below the bank's node shows a string resource first.
bool BankNeedsRepair(const TClassNode& bank) {
  for (const auto& list : bank.Children()) {
    // Only the first list whose caption contains "ColorResources" decides. If that list is empty
    // the bank is taken as sound, and a bank with no such list never needs the repair.
    if (!Contains(list->Caption(), "ColorResources")) continue;
    return !list->Children().empty() &&
           Contains(list->Children().front()->Caption(), "XStringResourceDetails");
  }
  return false;
}

// The container of a graph entry's node, when that container's node is all the entry holds.
TContainer* SoleContainer(const TClassNode& entry) {
  // Null when the entry has no child or several children, or when its only child is not a
  // container; e.g. an entry with two containers below it cannot be deleted from the graph.
  const TNodeChildren children = entry.Children();
  return children.size() == 1 ? children.front()->AsContainer() : nullptr;
}

// The container of a graph entry's node shown first below it.
TContainer* FirstContainer(const TClassNode& entry) {
  // Null when the entry is empty or when its first child is not a container.
  const TNodeChildren children = entry.Children();
  return children.empty() ? nullptr : children.front()->AsContainer();
}

// The node's position under its parent, which DeleteXValue1Click uses as the index of the array
// element to delete.
std::size_t RowIn(const TClassNode& node) { return node.Row(); }

// UTF-8 bytes of the character at position i of a text, and how many code units it takes.
std::pair<std::size_t, qsizetype> CharacterAt(const QString& text, qsizetype i) {
  // Counts UTF-8 bytes from UTF-16 units: U+00E9 takes 2 bytes, U+20AC takes 3, and a valid
  // surrogate pair takes 4 bytes over 2 units. A lone surrogate is counted as 3 bytes and 1 unit.
  const char16_t c = text.at(i).unicode();
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    return {4, 2};
  return {c < 0x80 ? 1u : c < 0x800 ? 2u : 3u, 1};
}

}  // namespace

// ---- Rules --------------------------------------------------------------------------------------

TPopupMenuState PopupMenuRules(const TClassNode* node, bool treeComplete, bool editionQ3D) {
  TPopupMenuState s;
  // Without a node, the state is returned as constructed.
  if (!node) return s;
  // Top-level nodes get no parent here, so import, deletion and insertion beside them are never
  // offered.
  const TClassNode* parent = NodeLevel(node) > 0 ? static_cast<TClassNode*>(node->Parent) : nullptr;
  const TContainer* c = node->AsContainer();
  const TContainer* parentContainer = parent ? parent->AsContainer() : nullptr;

  // Only value nodes can be changed, and the menu caption names the value.
  if (const TCntrVal* value = node->AsCntrVal()) {
    s.ChangeValue = true;
    s.ChangeValueCaption = Format("Change [%s]", {value->Name});
  }
  s.Export = c != nullptr;
  if (c) {
    // The cut export drops the fields edition Q3D lacks from emitters; it is offered for a
    // container that leads to one.
    const TContainer* first = c->Childs.empty() ? nullptr : c->Childs.front();
    // ExportQ3D is set only for containers. For any other node it stays unset, and PopupMenu1Popup
    // then leaves the Q3D item as it was; its submenu is disabled anyway because Export is false.
    s.ExportQ3D = !editionQ3D && first && first->Type == XTypes::ParticleEmitterContainer;
  }
  // Import and the insertions need a complete tree; deleting a container does not.
  s.Import = treeComplete && c && parent;
  s.DeleteCntr = c && parent;
  s.InsertCntr = treeComplete && parent && parent->AsCntrSet();
  // A graph entry is a node whose parent container is an XGraphSet. Inserting needs a container
  // shown first under the entry, and deleting needs that container to be the entry's only child.
  const bool graphEntry =
      treeComplete && parentContainer && parentContainer->Type == XTypes::XGraphSet;
  s.InsertInXGraph = graphEntry && FirstContainer(*node);
  s.DeleteFromXGraph = graphEntry && SoleContainer(*node);
  s.XColor4ubSet = c && c->Type == XTypes::XColor4ubSet;
  // For a data bank, the Add XResource submenu is always enabled, but only one of Fix XString and
  // the resource items is, depending on whether the bank needs the repair.
  if (c && c->Type == XTypes::XDataBank) {
    const bool repair = BankNeedsRepair(*node);
    s.AddXResource = true;
    s.FixXString = repair;
    s.ResourceItems = !repair;
  }
  // An element can be added on an array node, and deleted from an element node whose parent is an
  // array.
  s.AddXValue = node->AsSetCntr() != nullptr;
  s.DeleteXValue = HasData(*node) && parent && parent->AsSetCntr();
  return s;
}

QString ProposedExportName(const std::string& name, std::int32_t id) {
  QString safe = ToQString(name);
  TFormZyp::SanitizeFileName(safe);
  safe.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  const std::string suffix = Format("_%d.zyp", {id});
  // Whole characters only, so the proposal stays valid text.
  const std::size_t budget = kProposalBytes - 1 - std::min(suffix.size(), kProposalBytes - 1);
  std::size_t bytes = 0;
  qsizetype kept = 0;
  // The loop stops before the first character that would overflow the budget, so a surrogate pair
  // is never split.
  while (kept < safe.size()) {
    const auto [size, units] = CharacterAt(safe, kept);
    if (bytes + size > budget) break;
    bytes += size;
    kept += units;
  }
  safe.truncate(kept);
  return ToQString(Format("%s_%d.zyp", {FromQString(safe), id}));
}

// ---- The menu -----------------------------------------------------------------------------------

using namespace controls;

// The menu and its actions are parented to the form and created in the order they are shown; the
// constructor ends by wiring them.
TStructureCommands::TStructureCommands(TFormZyp& form) : QObject(&form), form_(form) {
  PopupMenu1 = Named(new QMenu(&form), "PopupMenu1");
  Expand1 = Item(PopupMenu1, "Expand1", QStringLiteral("Expand"));
  Collupse1 = Item(PopupMenu1, "Collupse1", QStringLiteral("Collupse"));
  PopupMenu1->addSeparator();
  Changevalue1 = Item(PopupMenu1, "Changevalue1", QStringLiteral("Change value"));
  PopupMenu1->addSeparator();
  XInde1 = SubMenu(PopupMenu1, "XInde1", QStringLiteral("XTriangle"));
  StripSetConv = Item(XInde1, "StripSetConv", QStringLiteral("XStrip -> XTri"), false);
  TriStripConv = Item(XInde1, "TriStripConv", QStringLiteral("XTri -> XStrip"), false);
  XWeightSet1 = SubMenu(PopupMenu1, "XWeightSet1", QStringLiteral("XWeightSet"), false);
  toXPallette = Item(XWeightSet1, "toXPallette", QStringLiteral("-> XPaletteWeightSet"));
  XColor4ubSet1 = SubMenu(PopupMenu1, "XColor4ubSet1", QStringLiteral("XColor4ubSet"), false);
  FilltoWhite1 = Item(XColor4ubSet1, "FilltoWhite1", QStringLiteral("Fill to White"));
  FillToBlack1 = Item(XColor4ubSet1, "FillToBlack1", QStringLiteral("Fill To Black"));
  ImportVertexColor1 =
      Item(PopupMenu1, "ImportVertexColor1", QStringLiteral("Import Vertex Color..."), false);
  AddXResource1 = SubMenu(PopupMenu1, "AddXResource1", QStringLiteral("Add XResource"), false);
  const char* resourceNames[] = {"IntResources1",   "UintResources1",   "StringResources1",
                                 "FloatResources1", "VectorResources1", "ContainerResources1",
                                 "ColorResources1"};
  const char* resourceCaptions[] = {"IntResources",   "UintResources",   "StringResources",
                                    "FloatResources", "VectorResources", "ContainerResources",
                                    "ColorResources"};
  // Each resource item carries its kind in data(), which XResourcesClick receives; the seven items
  // map to kinds 0 to 5 and 7.
  const int resourceKinds[] = {0, 1, 2, 3, 4, 5, 7};
  for (std::size_t i = 0; i < ResourceItems.size(); ++i) {
    ResourceItems[i] =
        Item(AddXResource1, resourceNames[i], QString::fromLatin1(resourceCaptions[i]));
    ResourceItems[i]->setData(resourceKinds[i]);
  }
  // The ContainerResources item (index 5) is hidden, so it is never shown although it is
  // connected.
  ResourceItems[5]->setVisible(false);
  FixXString1 = Item(PopupMenu1, "FixXString1", QStringLiteral("Fix XString"));
  PopupMenu1->addSeparator();
  ExportZyp = Item(PopupMenu1, "ExportZyp", QStringLiteral("Export .zyp..."));
  Exportzypas1 = SubMenu(PopupMenu1, "Exportzypas1", QStringLiteral("Export Cntr as..."));
  Q3D1 = Item(Exportzypas1, "Q3D1", QStringLiteral("Q3D"));
  ImportZyp = Item(PopupMenu1, "ImportZyp", QStringLiteral("Import .zyp..."));
  PopupMenu1->addSeparator();
  AddXValue1 = Item(PopupMenu1, "AddXValue1", QStringLiteral("Add XValue"), false);
  DeleteXValue1 = Item(PopupMenu1, "DeleteXValue1", QStringLiteral("Delete XValue"), false);
  PopupMenu1->addSeparator();
  InsertCntr = Item(PopupMenu1, "InsertCntr", QStringLiteral("Insert Cntr"), false);
  DeleteCntr = Item(PopupMenu1, "DeleteCntr", QStringLiteral("Delete Cntr"));
  PopupMenu1->addSeparator();
  InsertinXGraph = Item(PopupMenu1, "InsertinXGraph", QStringLiteral("Insert in XGraph..."));
  DeletefromXGraph = Item(PopupMenu1, "DeletefromXGraph", QStringLiteral("Delete from XGraph"));
  ConnectStructureCommands();
}

void TStructureCommands::ConnectStructureCommands() {
  connect(Expand1, &QAction::triggered, this, [this] { form_.Expand1Click(); });
  connect(Collupse1, &QAction::triggered, this, [this] { form_.Collupse1Click(); });
  connect(Changevalue1, &QAction::triggered, this, [this] { Changevalue1Click(); });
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
  connect(StripSetConv, &QAction::triggered, this, [this] { StripSetConvClick(); });
  connect(TriStripConv, &QAction::triggered, this, [this] { TriStripConvClick(); });
  connect(toXPallette, &QAction::triggered, this, [this] { toXPalletteClick(); });
  connect(FilltoWhite1, &QAction::triggered, this, [this] { FilltoWhite1Click(); });
  connect(FillToBlack1, &QAction::triggered, this, [this] { FillToBlack1Click(); });
  connect(ImportVertexColor1, &QAction::triggered, this, [this] { ImportVertexColor1Click(); });
  for (QAction* item : ResourceItems)
    connect(item, &QAction::triggered, this,
            [this, item] { XResourcesClick(item->data().toInt()); });
}

void TStructureCommands::ShowMenu(const QPoint& at) { PopupMenu1->popup(at); }

void TStructureCommands::OfferConversions(const TZyp& doc) {
  // The conversion entries depend on the whole document rather than the selection, so they are set
  // from outside when the document changes, not when the menu opens.
  const TConversionMenu offered = ConversionMenuRules(doc, nullptr);
  StripSetConv->setEnabled(offered.StripSetConv);
  TriStripConv->setEnabled(offered.TriStripConv);
  XWeightSet1->menuAction()->setEnabled(offered.XWeightSet);
}

void TStructureCommands::EnableVertexColorImport(bool enabled) {
  ImportVertexColor1->setEnabled(enabled);
}

void TStructureCommands::PopupMenu1Popup() {
  // Runs on aboutToShow, so what the menu offers always matches the node that is selected when it
  // opens.
  const TPopupMenuState s =
      PopupMenuRules(form_.SelectedNode(), form_.TreeComplete, form_.Doc().IsQ3D());
  Changevalue1->setEnabled(s.ChangeValue);
  Changevalue1->setText(ToQString(s.ChangeValueCaption));
  ExportZyp->setEnabled(s.Export);
  Exportzypas1->menuAction()->setEnabled(s.Export);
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
}

// ---- Change value -------------------------------------------------------------------------------

TChgValForm* TStructureCommands::ValueForm() {
  // The dialog the form made is preferred; otherwise one is created on first use, parented to the
  // form, and reused afterwards.
  if (TChgValForm* run = form_.DialogForms().ChgValForm) return run;
  if (!ownValueForm_) ownValueForm_ = new TChgValForm(&form_);
  return ownValueForm_;
}

void TStructureCommands::Changevalue1Click() {
  TClassNode* node = form_.SelectedNode();
  // Held here: a refresh below may delete the node that carries it.
  const std::shared_ptr<TCntrVal> value = node ? node->ValueHandle() : nullptr;
  // Nodes that are not values, and values of kinds that cannot be edited, return without a word.
  if (!value || !IsEditableKind(value->Kind)) return;
  TContainer* container = value->Container;
  const bool textKind = value->Kind == vkString || value->Kind == vkText;

  // String-table edits still waiting go in first: the string page offers the table's texts, and a
  // text the value appends must not be dropped by older rows applied after it.
  TStringTablePage& strings = form_.StringTablePage();
  // Only text values apply pending table edits; true tells the code below that the whole tree must
  // be refreshed.
  const bool stringsApplied = textKind && strings.ApplyPendingStrings();

  TChgValForm* form = ValueForm();
  form->Doc = &form_.Doc();
  form->StringLines.clear();
  // Each line is "code=text" from the table's rows, read after any pending edits were applied.
  for (const StringRow& row : strings.Model()->Rows())
    form->StringLines << ToQString(row.first) + u'=' + ToQString(row.second);
  form->EditedValue = value;
  form->Dialogs = &form_.Dialogs();
  // An Apply that leaves every byte as it was changes nothing.
  bool applied = false;
  // A value counts as applied only when FormShow allows the dialog, the user accepts it and the
  // dialog reports bytes written.
  if (form->FormShow()) applied = form->exec() == QDialog::Accepted && form->Written;
  // The dialog is reused, so it drops its hold on the value and on the dialogs service once the
  // run ends.
  form->EditedValue.reset();
  form->Dialogs = nullptr;
  // A recorded error is shown even when the dialog was cancelled.
  if (!form->LastError.isEmpty())
    form_.Message(form->LastError, QString::fromLatin1(kCaptionError), TMessageIcon::Error);

  if (stringsApplied) {
    // As moving to another cell of the string table would have: the whole tree shows the table.
    form_.RefreshTrees(true, applied);
  } else if (applied) {
    // The text may have been added to the string table.
    if (textKind) strings.Model()->SetRows(form_.Doc().ShowStrings());
    // Without pending table edits, only the container's own subtree is rebuilt; a text value first
    // reloads the table from the document, since the value may have added a string.
    form_.RebuildSubtreeInPlace(container);
  }
  THexViewPage& hex = form_.HexViewPage();
  // The hex dump is redrawn only when it shows the container that was written.
  if (applied && container && container == hex.HexContainer()) hex.ShowHexDump(*container);
}

// ---- Shared steps -------------------------------------------------------------------------------

void TStructureCommands::ShowRefusal(const TEditResult& result, bool documentKept) {
  // With 13 walk errors, the message shows the main error, 10 of them and then "... and 3 more".
  std::string text = result.Error;
  const std::size_t shown = std::min(result.WalkErrors.size(), kWalkMessagesShown);
  for (std::size_t i = 0; i < shown; ++i) text += "\n" + result.WalkErrors[i];
  if (result.WalkErrors.size() > shown)
    text += Format("\n... and %d more", {result.WalkErrors.size() - shown});
  if (documentKept) text += "\n\nThe document was not changed.";
  form_.Message(ToQString(text), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

void TStructureCommands::RefreshAndSelectInserted() {
  // The refreshed tree is searched for the container at doc.InsertedId. An id of 0 or one out of
  // range, or a container with no node, falls back to the root's node, and if neither is found
  // nothing is selected.
  form_.RefreshTrees(true, true);
  const TZyp& doc = form_.Doc();
  const std::int32_t id = doc.InsertedId;
  const TContainer* inserted = id > 0 && id < doc.Containers.Count() ? doc.Containers[id] : nullptr;
  QModelIndex at = form_.FindContainerNode(inserted);
  if (!at.isValid()) at = form_.FindContainerNode(doc.Root);
  if (at.isValid()) form_.SelectClassNode(at);
}

TFormName* TStructureCommands::NamePrompt() {
  // The same pattern as ValueForm: the form's dialog if it has one, else one made here once.
  if (TFormName* run = form_.DialogForms().FormName) return run;
  if (!ownNamePrompt_) ownNamePrompt_ = new TFormName(&form_);
  return ownNamePrompt_;
}

// ---- Export -------------------------------------------------------------------------------------

void TStructureCommands::ExportZypClick() { ExportCommand(false); }
void TStructureCommands::Q3D1Click() { ExportCommand(true); }

void TStructureCommands::ExportCommand(bool forQ3D) {
  TClassNode* node = form_.SelectedNode();
  const TPopupMenuState s = PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D());
  // The Q3D form needs ExportQ3D both set and true; a menu opened before a selection change cannot
  // bypass this.
  if (!s.Export || (forQ3D && !s.ExportQ3D.value_or(false))) return;
  // The export builds a separate document before any file is asked for, and its root's name and id
  // then give the proposed file name.
  TExportResult r = ExportContainer(form_.Doc(), node->AsContainer(), forQ3D, form_.WalkOptions());
  if (!r.Done()) {
    ShowRefusal(r, false);
    return;
  }
  const TContainer& root = *r.Document->Root;
  const QString file =
      form_.Dialogs().SaveFile(&form_, ZypFileFilter(), ProposedExportName(root.Name, root.Id));
  // A cancelled dialog writes nothing, and a failed save reports the exception's text.
  if (file.isEmpty()) return;
  try {
    r.Document->SaveToFile(EncodeFileName(file));
  } catch (const std::exception& e) {
    form_.Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  }
}

// ---- Import, insertion and graph entries --------------------------------------------------------

void TStructureCommands::ImportZypClick() { MergeCommand(TMergeForm::Replace); }
void TStructureCommands::InsertCntrClick() { MergeCommand(TMergeForm::Insert); }
void TStructureCommands::InsertinXGraphClick() { MergeCommand(TMergeForm::Graph); }

void TStructureCommands::MergeCommand(TMergeForm form) {
  TClassNode* node = form_.SelectedNode();
  const TPopupMenuState s = PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D());
  // Each merge form is checked against its own rule: Import, Insert Cntr or Insert in XGraph.
  const bool offered = form == TMergeForm::Replace  ? s.Import
                       : form == TMergeForm::Insert ? s.InsertCntr
                                                    : s.InsertInXGraph;
  if (!offered) return;
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, ZypFileFilter(), filter, QString());
  if (file.isEmpty()) return;

  TZyp& doc = form_.Doc();
  const TWalkOptions& walkOptions = form_.WalkOptions();
  TZyp other;
  // The other file is loaded for the open document's edition; a failure goes through the same
  // refusal path, telling the user the document was kept.
  TEditResult r = LoadOtherDocument(EncodeFileName(file), doc.GetEdition(), other, form_);
  if (r.Done()) {
    // Edits waiting in the string table go in first: the merge rewrites the table they refer to.
    form_.StringTablePage().ApplyPendingStrings();
    // The rules for all three forms require a parent, so it is not null here.
    TClassNode* parent = node->Parent;
    switch (form) {
      case TMergeForm::Replace:
        r = MergeDocument(doc, other, node->AsContainer(), nullptr, false, walkOptions);
        break;
      case TMergeForm::Insert:
        r = MergeDocument(doc, other, node->AsContainer(), parent->AsCntrSet(), true, walkOptions);
        break;
      case TMergeForm::Graph:
        // A graph insertion works on the entry's first container and on the set handle of the
        // XGraphSet above it.
        r = MergeIntoGraph(doc, other, FirstContainer(*node),
                           parent->AsContainer()->SetHandle.get(), walkOptions);
        break;
    }
  }
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  // The scene shown was built from containers that now have other numbers, or are gone.
  form_.FreeScene();
  RefreshAndSelectInserted();
}

// ---- Deletion -----------------------------------------------------------------------------------

void TStructureCommands::DeleteCntrClick() { DeleteCommand(false); }
void TStructureCommands::DeletefromXGraphClick() { DeleteCommand(true); }

void TStructureCommands::DeleteCommand(bool fromGraph) {
  TClassNode* node = form_.SelectedNode();
  const TPopupMenuState s = PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D());
  // Each form is checked against its own rule, and pending table edits are written before anything
  // is deleted.
  if (!(fromGraph ? s.DeleteFromXGraph : s.DeleteCntr)) return;
  form_.StringTablePage().ApplyPendingStrings();
  TClassNode* parent = node->Parent;
  TZyp& doc = form_.Doc();
  const TEditResult r =
      fromGraph ? DeleteContainer(doc, SoleContainer(*node), parent->AsContainer()->SetHandle.get(),
                                  true, form_.WalkOptions())
                : DeleteContainer(doc, node->AsContainer(), parent->AsCntrSet(), false,
                                  form_.WalkOptions());
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  // As after a merge, the scene is dropped before the trees are rebuilt.
  form_.FreeScene();
  form_.RefreshTrees(true, true);
}

// ---- Array elements -----------------------------------------------------------------------------

void TStructureCommands::AddXValue1Click() {
  TClassNode* node = form_.SelectedNode();
  if (!PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D()).AddXValue) return;
  TSetCntr* values = node->AsSetCntr();
  TContainer* container = values->Container;
  // A failure leaves the document unchanged, as the message says, and only the array's container
  // subtree is rebuilt on success.
  if (!values->AddValue()) {
    form_.Message(QStringLiteral("The value was not added: the array no longer matches its "
                                 "container's bytes. The document was not changed."),
                  QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  form_.RebuildSubtreeInPlace(container);
  THexViewPage& hex = form_.HexViewPage();
  if (container && container == hex.HexContainer()) hex.ShowHexDump(*container);
}

void TStructureCommands::DeleteXValue1Click() {
  TClassNode* node = form_.SelectedNode();
  if (!PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D()).DeleteXValue) return;
  // The DeleteXValue rule requires the parent to be an array, so this pointer is set.
  TSetCntr* values = node->Parent->AsSetCntr();
  TContainer* container = values->Container;
  // The node's row is the index of the element removed.
  if (!values->DeleteValue(static_cast<std::int32_t>(RowIn(*node)))) {
    form_.Message(QStringLiteral("The value was not deleted: the array no longer matches its "
                                 "container's bytes. The document was not changed."),
                  QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  form_.RebuildSubtreeInPlace(container);
  THexViewPage& hex = form_.HexViewPage();
  if (container && container == hex.HexContainer()) hex.ShowHexDump(*container);
}

// ---- Resources ----------------------------------------------------------------------------------

void TStructureCommands::XResourcesClick(int kind) {
  TClassNode* node = form_.SelectedNode();
  // Offered only for a data bank that needs no repair.
  if (!PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D()).ResourceItems) return;
  TContainer* bank = node->AsContainer();
  TFormName* prompt = NamePrompt();
  if (prompt->exec() != QDialog::Accepted) return;
  // An empty name is reported, then replaced with "NewName", and the command goes on with that
  // name.
  if (prompt->XName->text().isEmpty()) {
    form_.Message(QStringLiteral("It's official, you suck!!!"), QString::fromLatin1(kCaptionError),
                  TMessageIcon::Error);
    prompt->XName->setText(QStringLiteral("NewName"));
  }
  // Table edits are applied only after the prompt is accepted, so cancelling leaves them pending.
  form_.StringTablePage().ApplyPendingStrings();
  const TEditResult r =
      AddResource(form_.Doc(), bank, kind, FromQString(prompt->XName->text()), form_.WalkOptions());
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  form_.FreeScene();
  RefreshAndSelectInserted();
}

void TStructureCommands::FixXString1Click() {
  TClassNode* node = form_.SelectedNode();
  if (!PopupMenuRules(node, form_.TreeComplete, form_.Doc().IsQ3D()).FixXString) return;
  form_.StringTablePage().ApplyPendingStrings();
  // The repair works on the selected bank, and on success the refreshed tree selects the container
  // the document marks as inserted.
  const TEditResult r = FixXString(form_.Doc(), node->AsContainer());
  if (!r.Done()) {
    ShowRefusal(r, true);
    return;
  }
  RefreshAndSelectInserted();
}

// ---- Geometry conversions and colour fills ------------------------------------------------------

void TStructureCommands::StripSetConvClick() { ConversionCommand(TConversion::StripToTriangles); }
void TStructureCommands::TriStripConvClick() { ConversionCommand(TConversion::TrianglesToStrip); }
void TStructureCommands::toXPalletteClick() { ConversionCommand(TConversion::WeightsToPalette); }

void TStructureCommands::ConversionCommand(TConversion conversion) {
  // The same document-wide rules that enable the menu entries decide here.
  const TConversionMenu offered = ConversionMenuRules(form_.Doc(), nullptr);
  const bool on = conversion == TConversion::StripToTriangles   ? offered.StripSetConv
                  : conversion == TConversion::TrianglesToStrip ? offered.TriStripConv
                                                                : offered.XWeightSet;
  if (!on) return;
  // The refresh below fills the string table anew from the document.
  form_.StringTablePage().ApplyPendingStrings();
  // A refusal has been reported with its reason, and the document is as it was.
  if (!ConvertAll(form_.Doc(), conversion, form_).Done()) return;
  // The containers keep their numbers: the model shown is built again from its new bodies.
  form_.RefreshTrees(true, true);
  form_.ShowSceneAgain();
}

void TStructureCommands::FilltoWhite1Click() { FillCommand(255); }
void TStructureCommands::FillToBlack1Click() { FillCommand(0); }

void TStructureCommands::FillCommand(std::uint8_t grey) {
  TClassNode* node = form_.SelectedNode();
  TContainer* colours = node ? node->AsContainer() : nullptr;
  // White is 255 and black is 0; the rule is asked with the selected container, so a node that is
  // not an XColor4ubSet stops the fill.
  if (!ConversionMenuRules(form_.Doc(), colours).XColor4ubSet) return;
  form_.StringTablePage().ApplyPendingStrings();
  if (!FillColorSet(form_.Doc(), *colours, grey, form_).Done()) return;
  form_.RefreshTrees(true, true);
  form_.ShowSceneAgain();
}

// ---- Vertex colours -----------------------------------------------------------------------------

void TStructureCommands::ImportVertexColor1Click() {
  const TMesh* root = form_.Pages().ShownModel();
  // Returns without a word unless a model is shown and its root has at least one child node.
  if (!root || root->Children.empty()) return;
  static const std::vector<TFileFilter> kVertexColorFilter = {{"Vertex Color file (*.vc)", "*.vc"}};
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, kVertexColorFilter, filter, QString());
  if (file.isEmpty()) return;
  // Edits waiting in the string table go in first: the refresh after the import fills the table
  // from the document.
  form_.StringTablePage().ApplyPendingStrings();
  if (!ImportVertexColors(form_.Doc(), *root, EncodeFileName(file), form_).Done()) return;
  // The scene is built again from the new colours.
  form_.RefreshKeepingView(true);
}

}  // namespace dravik
