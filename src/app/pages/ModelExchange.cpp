#include "app/pages/ModelExchange.h"

#include <algorithm>

#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTreeView>
#include <QTreeWidget>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/TextConvert.h"
#include "app/dialogs/CompareTree.h"
#include "app/pages/HexViewPage.h"
#include "app/pages/ImageViewPage.h"
#include "document/UiLinks.h"
#include "models/ModelCommands.h"

namespace dravik {

namespace {

// What a command on the shown model says when nothing is selected to work on.
constexpr const char* kNothingSelected = "Select the model to exchange in the class tree first";

const std::vector<TFileFilter>& Zyp3DFilter() {
  static const std::vector<TFileFilter> filter = {{"Zyp 3D Model (*.zyp3d)", "*.zyp3d"}};
  return filter;
}

const std::vector<TFileFilter>& Model3dsFilter() {
  static const std::vector<TFileFilter> filter = {{"3DS Model", "*.3ds"}};
  return filter;
}

TAskYesNo AskThrough(TFormZyp& form) {
  return [&form](const std::string& text, const std::string& caption) {
    return form.Dialogs().AskYesNo(&form, ToQString(text), ToQString(caption));
  };
}

void AddLabels(QTreeWidgetItem& parent, const std::vector<TTreeLabel>& labels) {
  for (const TTreeLabel& label : labels) {
    auto* item = new QTreeWidgetItem(&parent, QStringList{ToQString(label.Text)});
    AddLabels(*item, label.Children);
  }
}

// The image of the last textured node of a tree, in the order the model file writes its
// textures; null when no node is textured or the document no longer holds an image there.
TContainer* LastTexture(TZyp& doc, const TMesh& node) {
  TContainer* found =
      node.Attr.Texture > 0 ? ImageAt(&doc.Containers, node.Attr.ImageIndex) : nullptr;
  for (const auto& child : node.Children)
    if (child)
      if (TContainer* image = LastTexture(doc, *child)) found = image;
  return found;
}

}  // namespace

// ---- Rewritten bodies ---------------------------------------------------------------------------

TBodyVersions::TBodyVersions(const TZyp& doc) {
  versions_.reserve(static_cast<std::size_t>(doc.Containers.Count()));
  for (std::int32_t slot = 0; slot < doc.Containers.Count(); ++slot) {
    const TContainer* c = doc.Containers[slot];
    versions_.emplace_back(c, c ? c->Version() : 0);
  }
}

std::vector<TContainer*> TBodyVersions::Changed(const TZyp& doc) const {
  std::vector<TContainer*> changed;
  const std::size_t count =
      std::min(versions_.size(), static_cast<std::size_t>(doc.Containers.Count()));
  for (std::size_t slot = 0; slot < count; ++slot) {
    TContainer* c = doc.Containers[static_cast<std::int32_t>(slot)];
    const auto& [was, version] = versions_[slot];
    if (c && (c != was || c->Version() != version)) changed.push_back(c);
  }
  return changed;
}

void ShowRewrittenBodies(TFormZyp& form, const TBodyVersions& before) {
  const std::vector<TContainer*> changed = before.Changed(form.Doc());
  if (changed.empty()) return;
  {
    // Each rebuild selects the node it had selected again; the scene is built once, below.
    const QSignalBlocker quiet(form.ClassTreeView()->selectionModel());
    for (TContainer* c : changed) form.RebuildSubtreeInPlace(c);
  }
  form.HexViewPage().ShowAgainIfRewritten();
}

void FillLabelTree(QTreeWidget& tree, const TLabelForest& labels) {
  tree.clear();
  for (const TTreeLabel& label : labels) {
    auto* item = new QTreeWidgetItem(&tree, QStringList{ToQString(label.Text)});
    AddLabels(*item, label.Children);
  }
  tree.expandAll();
}

// ---- The handlers -------------------------------------------------------------------------------

TModelExchange::TModelExchange(TFormZyp& form, QObject* parent) : QObject(parent), form_(form) {}

TCompareTree* TModelExchange::CompareDialog() {
  if (TCompareTree* run = form_.DialogForms().CompareTree) return run;
  if (!ownCompareTree_) ownCompareTree_ = new TCompareTree(&form_);
  return ownCompareTree_;
}

TContainer* TModelExchange::SelectedContainer() const {
  const TClassNode* node = form_.SelectedNode();
  return node ? node->AsContainer() : nullptr;
}

const TMesh* TModelExchange::ModelToExport() {
  if (const TMesh* root = form_.Pages().ShownModel()) return root;
  const TContainer* selected = SelectedContainer();
  form_.ShowMessage(selected ? NoModelToExport(*selected) : std::string(kNothingSelected),
                    kCaptionError);
  return nullptr;
}

void TModelExchange::ExportZyp3DClick() {
  const TMesh* root = ModelToExport();
  if (!root) return;
  QString name = ToQString(Zyp3DExportBaseName(*root));
  TFormZyp::SanitizeFileName(name);
  const QString file =
      form_.Dialogs().SaveFile(&form_, Zyp3DFilter(), QStringLiteral("(%1).zyp3d").arg(name));
  if (file.isEmpty()) return;
  if (!SaveZyp3D(*root, form_.Doc(), EncodeFileName(file), form_).Saved) return;
  // The Image View page shows the last texture written, as a TGA export leaves it.
  if (TContainer* image = LastTexture(form_.Doc(), *root))
    form_.ImageViewPage().ShowExportedImage(*image);
}

void TModelExchange::ImportZyp3DClick() {
  TContainer* selected = SelectedContainer();
  if (!selected) {
    form_.ShowMessage(kNothingSelected, kCaptionError);
    return;
  }
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, Zyp3DFilter(), filter, QString());
  if (file.isEmpty()) return;
  TZyp& doc = form_.Doc();
  const std::optional<TZyp3DImport> import =
      PrepareZyp3DImport(*selected, &doc.Containers, EncodeFileName(file), form_);
  if (!import) return;

  TCompareTree* dialog = CompareDialog();
  FillLabelTree(*dialog->InTree, import->Model.Labels);
  FillLabelTree(*dialog->OutTree, import->OutTree);
  const bool confirmed = dialog->exec() == QDialog::Accepted;
  dialog->InTree->clear();
  dialog->OutTree->clear();
  // The dialog offers the import only for equal trees; the write-back checks them again.
  if (!confirmed) return;
  const TBodyVersions before(doc);
  const TEditResult written = WriteBackZyp3D(doc, import->Model.Labels, import->OutTree,
                                             import->Folder, AskThrough(form_), form_);
  if (!written.Done()) return;
  // The class tree would go on showing the old values of the rewritten bodies: their nodes are
  // rebuilt before the class tree's first node is shown again.
  ShowRewrittenBodies(form_, before);
  const QModelIndex first = form_.ClassModel()->index(0, 0);
  if (first.isValid()) {
    const QSignalBlocker quiet(form_.ClassTreeView()->selectionModel());
    form_.SelectClassNode(first);
  }
  form_.ClassTreeChange(form_.SelectedNode());
}

void TModelExchange::Export3dsClick() {
  const TMesh* root = ModelToExport();
  if (!root) return;
  QString name = ToQString(Export3dsBaseName(*root));
  TFormZyp::SanitizeFileName(name);
  const QString file =
      form_.Dialogs().SaveFile(&form_, Model3dsFilter(), name + QStringLiteral(".3ds"));
  if (file.isEmpty()) return;
  std::int32_t texture = 0;
  if (!Export3ds(*root, form_.Doc(), EncodeFileName(file), form_, &texture)) return;
  // A texture the file leaves out is not written either, so there is none to show.
  if (TContainer* image = ImageAt(&form_.Doc().Containers, texture))
    form_.ImageViewPage().ShowExportedImage(*image);
}

void TModelExchange::Import3dsClick() {
  // The shown model's container; a selected shape whose model could not be shown at all can still
  // take a mesh that repairs it.
  TZyp& doc = form_.Doc();
  TContainer* target = SelectedContainer();
  if (const TMesh* root = form_.Pages().ShownModel())
    if (root->Index > 0 && root->Index < doc.Containers.Count())
      target = doc.Containers[root->Index];
  if (!target) {
    form_.ShowMessage(kNothingSelected, kCaptionError);
    return;
  }
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, Model3dsFilter(), filter, QString());
  if (file.isEmpty()) return;
  const TWriteBack written =
      Import3ds(doc, *target, EncodeFileName(file), AskThrough(form_), form_);
  if (!written.Done()) return;
  // The scene is built again from the written bodies, so the view shows what was imported.
  form_.RefreshKeepingView(false);
}

}  // namespace dravik
