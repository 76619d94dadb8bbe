// The node-selection dispatch: what selecting a class-tree node shows, plays, frames and enables.
#include <QLabel>
#include <QPersistentModelIndex>
#include <QTabWidget>
#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/TextConvert.h"
#include "app/pages/AudioViewPage.h"
#include "app/pages/HexViewPage.h"
#include "app/pages/ImageViewPage.h"
#include "app/pages/StructureCommands.h"
#include "app/pages/View3DPage.h"

namespace dravik {

std::optional<int> PageForImage(int imageIndex) {
  switch (imageIndex) {
    case kImgSpriteSet:
    case kImgImage: return kPageImage;
    case kImgMesh:
    case kImgGraphSet:
    case kImgGroup:
    case kImgGeometry:
    case kImgSkinShape:
    case kImgShape:
    case kImgInteriorNode: return kPage3D;
    case kImgSound: return kPageAudio;
    default: return std::nullopt;
  }
}

TContainer* TFormZyp::FindAnimLibraryOwner(const TClassNode* node) const {
  const TClassNode* top = &classTree_.Root;
  for (const TClassNode* n = node; n && n != top && n->Parent && n->Parent != top; n = n->Parent) {
    const TContainer* c = n->AsContainer();
    if (!c || c->Type != XTypes::XAnimClipLibrary) continue;
    const TClassNode* grandparent = n->Parent->Parent;
    return grandparent && grandparent != top ? grandparent->AsContainer() : nullptr;
  }
  return nullptr;
}

void TFormZyp::SetHexEditable(bool editable) {
  hexEditable_ = editable;
  if (hexViewPage_) hexViewPage_->SetEditable(editable);
}

void TFormZyp::ResetForSelection() {
  view3DPage_->ResetForSelection();
  SetHexEditable(false);
  audioViewPage_->ResetForSelection();
}

TClassNode* TFormZyp::DispatchedNode(TClassNode* node) const {
  // An entry node shows what it holds: a descriptor, or in edition QP any first child.
  if (!node->AsContainer() && !node->Children().empty()) {
    TClassNode* first = node->Children().front().get();
    if (first->ImageIndex == kImgDescriptor || doc_->IsQP()) return first;
  }
  return node;
}

bool TFormZyp::MayShowNode(TClassNode* node) {
  if (!node || ClassTree->isHidden() || PageControl1->currentIndex() != kPageHex) return true;
  const TContainer* container = DispatchedNode(node)->AsContainer();
  return !container || HexViewPage().MayShowContainer(*container);
}

void TFormZyp::ClassTreeChange(TClassNode* node) {
  // The rebuild of the tree selects its first node while the tree is hidden: the pages keep
  // what they show until the user picks a node.
  if (!node || ClassTree->isHidden()) return;
  // Writing bytes typed into the hex editor may build the tree again, taking the node with it.
  const QPersistentModelIndex kept(classModel_->IndexOf(node));
  if (!MayShowNode(node) || !kept.isValid()) return;
  // What showing the node reports (the scene's build above all) comes in one box.
  TGathering gathering(*this);
  ResetForSelection();
  if (PageControl1->currentIndex() != kPageHex)
    if (auto page = PageForImage(node->ImageIndex)) PageControl1->setCurrentIndex(*page);

  node = DispatchedNode(node);
  TContainer* container = node->AsContainer();
  if (!container) pages_->PlayNodePayload(*node);
  else DispatchContainer(node, container);
  FStatusPanel0->setText(ToQString(node->Caption()));
}

void TFormZyp::DispatchContainer(TClassNode* node, TContainer* container) {
  if (pages_->DrawFailed())
    Message(QStringLiteral("It's official, you suck!!! OpenGL Crash..."),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  if (PageControl1->currentIndex() == kPageHex) HexViewPage().ShowHexDump(*container);
  FStatusPanel1->setText(QString::number(container->Id));

  // A clip library is always shown on the model that owns it.
  if (TContainer* owner = FindAnimLibraryOwner(node)) container = owner;
  ShowScene(*container, true);
  // The bytes of the selected container are there whether or not its scene could be built.
  SetHexEditable(true);
}

void TFormZyp::ShowScene(TContainer& container, bool frame) {
  T3DViewPage& view3D = *view3DPage_;
  // The image page is made once a scene shows an image there; until then it has nothing of a
  // scene to clear or to offer.
  if (imageViewPage_) imageViewPage_->ClearPicture();
  view3D.ClearClipBox();
  pages_->FreeScene();
  // The bounds of the model shown until now, which a rebuild of it is weighed against.
  const TBounds shownBefore = view3D.SceneBounds;
  view3D.SceneBounds = TBounds{};
  pages_->ResetGraphDirty();

  shownScene_ = TContainerRef(&container);
  const TSceneBuild scene = pages_->BuildMesh(container);
  if (scene.Image) ImageViewPage().SetCurrentImage(scene.Image);
  if (scene.Failed) {
    // The error has been shown. The scene holds only what was built before it: nothing is
    // offered on it and the camera stays where it was.
    DisableSceneCommands();
    if (imageViewPage_) imageViewPage_->EnableImageExchange(false, false);
    return;
  }

  if (imageViewPage_) {
    const TContainer* image = imageViewPage_->CurrentImage();
    if (PageControl1->currentIndex() == kPageImage && image) imageViewPage_->ShowImageInfo(*image);
  }
  if (container.Type == XTypes::XStreamData) audioViewPage_->ShowStreamData(container);
  if (container.Type == XTypes::XSampleData) audioViewPage_->ShowSampleData(container);

  structureCommands_->EnableVertexColorImport(scene.HasScene && scene.SceneChildren > 0);
  if (imageViewPage_) {
    imageViewPage_->ScrollBox1Resize();
    imageViewPage_->EnableImageExchange(scene.ImageShown, AllLinked && scene.ImageShown);
  }
  view3D.ShowSceneCommands(container.Type, scene, AllLinked);
  if (scene.AnimPresent) pages_->AnimBoxChange();

  pages_->ResetModelView();
  if (!scene.HasScene) return;
  view3D.SceneBounds.Grow(scene.WorldBounds);
  if (frame) pages_->FrameScene(view3D.SceneBounds, doc_->IsQB());
  else pages_->FrameRebuiltScene(shownBefore, view3D.SceneBounds, doc_->IsQB());
}

void TFormZyp::DisableSceneCommands() {
  view3DPage_->ClearClipBox();
  view3DPage_->ShowSceneCommands(XTypes::XNone, TSceneBuild{}, false);
  structureCommands_->EnableVertexColorImport(false);
}

void TFormZyp::FreeScene() {
  shownScene_.Reset();
  pages_->FreeScene();
  DisableSceneCommands();
}

void TFormZyp::ShowSceneAgain() {
  TContainer* shown = shownScene_.In(doc_->Containers);
  if (!shown) {
    FreeScene();
    return;
  }
  ShowScene(*shown, false);
}

}  // namespace dravik
