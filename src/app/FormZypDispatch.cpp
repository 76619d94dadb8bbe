// The node-selection dispatch: what selecting a class-tree node shows, plays, frames and enables.
#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/TextConvert.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "schema/XImageBody.h"

namespace dravik {

namespace {

bool IsOneOf(XTypes type, std::initializer_list<XTypes> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

std::optional<int> PageForImage(int imageIndex) {
  switch (imageIndex) {
    case kImgSpriteSet:
    case kImgImage:
      return kPageImage;
    case kImgMesh:
    case kImgGraphSet:
    case kImgGroup:
    case kImgGeometry:
    case kImgSkinShape:
    case kImgShape:
    case kImgInteriorNode:
      return kPage3D;
    case kImgSound:
      return kPageAudio;
    default:
      return std::nullopt;
  }
}

TViewCamera FrameCamera(const TViewCamera& camera, const TBounds& bounds, bool editionQB) {
  TViewCamera framed = camera;
  if (bounds.IsEmpty()) return framed;
  framed.PanX = -(bounds.Max[0] + bounds.Min[0]) / 2;
  framed.PanY = -(bounds.Max[1] + bounds.Min[1]) / 2;
  framed.PanZ = -(bounds.Max[2] + bounds.Min[2]) / 2;
  float extent = 0;
  for (int i = 0; i < 3; ++i) extent = std::max(extent, bounds.Max[i] - bounds.Min[i]);
  framed.Distance = 3 * extent;
  framed.Pitch = -20;
  framed.Fov = 35;
  // A whole level: a fixed view from above instead of one that fits everything.
  if (bounds.Max[0] > (editionQB ? 15000.0f : 9000.0f)) {
    framed.PanX = 0;
    framed.PanY = -86;
    framed.PanZ = 0;
    framed.Distance = 100;
    framed.Pitch = 30;
    framed.Fov = 90;
  }
  return framed;
}

TContainer* TFormZyp::FindAnimLibraryOwner(const TClassNode* node) const {
  const TClassNode* top = &classTree_.Root;
  for (const TClassNode* n = node; n && n != top && n->Parent && n->Parent != top;
       n = n->Parent) {
    const TContainer* c = n->AsContainer();
    if (!c || c->Type != XTypes::XAnimClipLibrary) continue;
    const TClassNode* grandparent = n->Parent->Parent;
    return grandparent && grandparent != top ? grandparent->AsContainer() : nullptr;
  }
  return nullptr;
}

void TFormZyp::ResetForSelection() {
  ShowDummy->setChecked(false);
  pages_->ShowDummyClick(false);
  SaveAsBin->setEnabled(false);
  OggSave->setEnabled(false);
  Mp3save->setEnabled(false);
  SoundIsMp3 = false;
  HexEdit->setReadOnly(true);
}

void TFormZyp::ClassTreeChange(TClassNode* node) {
  // The rebuild of the tree selects its first node while the tree is hidden: the pages keep
  // what they show until the user picks a node.
  if (!node || ClassTree->isHidden()) return;
  TContainer* container = node->AsContainer();
  ResetForSelection();
  if (PageControl1->currentIndex() != kPageHex)
    if (auto page = PageForImage(node->ImageIndex)) PageControl1->setCurrentIndex(*page);

  // An entry node shows what it holds: a descriptor, or in edition QP any first child.
  if (!container && !node->Children().empty()) {
    TClassNode* first = node->Children().front().get();
    if (first->ImageIndex == kImgDescriptor || doc_->IsQP()) {
      node = first;
      container = node->AsContainer();
    }
  }

  if (!container)
    pages_->PlayNodePayload(*node);
  else
    DispatchContainer(node, container);
  FStatusPanel0->setText(ToQString(node->Caption()));
}

void TFormZyp::DispatchContainer(TClassNode* node, TContainer* container) {
  ImageT32->clear();
  ImageT32->resize(0, 0);
  AnimBox->clear();
  LabelTime->setText(ToQString(Format("%.2f sec", {0.0})));
  pages_->FreeScene();
  if (pages_->DrawFailed())
    Message(QStringLiteral("It's official, you suck!!! OpenGL Crash..."),
            QString::fromLatin1(kCaptionError), TMessageIcon::Information);
  SceneBounds = TBounds{};
  if (PageControl1->currentIndex() == kPageHex) ShowHexDump(*container);
  FStatusPanel1->setText(QString::number(container->Id));
  pages_->ResetGraphDirty();

  // A clip library is always shown on the model that owns it.
  if (TContainer* owner = FindAnimLibraryOwner(node)) container = owner;

  TSceneBuild scene = pages_->BuildMesh(*container);
  if (scene.Image) SetCurrentImage(scene.Image);
  PreviewSelectedImage(*container, scene);

  const TContainer* image = CurrentImage();
  if (PageControl1->currentIndex() == kPageImage && image) ShowImageInfo(*image);
  if (container->Type == XTypes::XStreamData) ShowStreamData(*container);
  if (container->Type == XTypes::XSampleData) ShowSampleData(*container);

  Export3DS->setEnabled(IsOneOf(container->Type, {XTypes::XShape, XTypes::XPsShape,
                                                  XTypes::XSkinShape, XTypes::XCollisionGeometry,
                                                  XTypes::XBuildingShape}));
  Import3DS->setEnabled(IsOneOf(container->Type, {XTypes::XShape, XTypes::XCollisionGeometry}));
  ImportVertexColor1->setEnabled(scene.HasScene && scene.SceneChildren > 0);

  ScrollBox1Resize();
  SaveAsBin->setEnabled(true);
  HexEdit->setReadOnly(false);

  ExportImage->setEnabled(scene.ImageShown);
  ExportZyp3D->setEnabled(scene.MeshShown);
  ImportZyp3D->setEnabled(AllLinked && scene.MeshShown);
  ImportImage->setEnabled(AllLinked && scene.ImageShown);
  ImportAnim->setEnabled(scene.AnimPresent);
  ExportAnim->setEnabled(scene.AnimPresent);
  EditAnim->setEnabled(scene.AnimPresent);
  TrackPanel1->setVisible(scene.AnimPresent);
  if (scene.AnimPresent) pages_->AnimBoxChange();

  pages_->ResetModelView();
  if (scene.HasScene) {
    SceneBounds.Grow(scene.WorldBounds);
    ViewCamera = FrameCamera(ViewCamera, SceneBounds, doc_->IsQB());
    HomeCamera = ViewCamera;
  }
}

void TFormZyp::ClearImageInfo() {
  for (QLabel* l : {LabImgName, LabImgWidth, LabImgHeight, LabImgMipLevels, LabImgFlags,
                    LabImgFormat, LabImgCompr, LabImgSize, LabImgPalette})
    l->clear();
}

void TFormZyp::ShowImageInfo(const TContainer& image) {
  TXImageBody body;
  try {
    body = ReadXImageBody(image.Bytes(), doc_->IsQS());
  } catch (const EZypError&) {
    // A body too short for its own fields: show nothing rather than guesses.
    ClearImageInfo();
    return;
  }
  LabImgName->setText(ToQString(doc_->StringAt(body.NameIndex)));
  LabImgWidth->setText(ToQString(Format("%d pixels", {body.Width})));
  LabImgHeight->setText(ToQString(Format("%d pixels", {body.Height})));
  LabImgMipLevels->setText(ToQString(Format("%d maps", {body.MipLevels})));
  LabImgFlags->setText(ToQString(Format("%d", {body.Flags})));
  LabImgFormat->setText(ToQString(XImageFormatName(body.Format, doc_->IsQC())));
  LabImgCompr->setText(body.HasCompression ? ToQString(XImageCompressionName(body.Compression))
                                           : QStringLiteral("not used"));
  LabImgSize->setText(ToQString(Format("%d bytes", {body.DataSize})));
  const TContainer* palette = image.Childs.empty() ? nullptr : image.Childs.front();
  LabImgPalette->setText(palette ? ToQString(palette->Name) : QStringLiteral("not used"));
}

void TFormZyp::ShowStreamData(TContainer& container) {
  std::string name, file;
  std::size_t rateAt = 0;
  try {
    ByteReader r = container.Reader(0);
    doc_->ReadStringRef(r, &container, name);
    AudName->setText(ToQString(name));
    doc_->ReadStringRef(r, &container, file);
    OggFileName->setText(ToQString(file));
    rateAt = r.Pos();
    SoundRate = static_cast<int>(r.U32());
    r.Seek(rateAt + 12);
    const std::size_t loopAt = r.Pos();
    OggLoop->setChecked(r.U8() != 0);
    r.Seek(loopAt + 21);
    SoundChannels = static_cast<int>(r.U32());
  } catch (const EZypError&) {
    // A body shorter than its fields: what was read stays shown, nothing is played.
    return;
  }
  // The stored name is a Windows path whose first 11 characters lead to the game's sound
  // folder; what follows lies beside the document.
  QString relative = ToQString(file).mid(11);
  relative.replace(u'\\', u'/');
  const QString folder = QFileInfo(DocumentPath).absolutePath();
  const QString path = QDir::cleanPath(folder + u'/' + relative);
  const QFileInfo info(path);
  if (!relative.isEmpty() && info.isFile())
    pages_->PlaySoundFile(EncodeFileName(path));
  else
    OggStatus->setText(QStringLiteral("not loaded"));
  oggformat->setText(info.suffix().toUpper());
}

void TFormZyp::ShowSampleData(TContainer& container) {
  std::string name;
  std::int32_t sampleId = 0;
  try {
    ByteReader r = container.Reader(0);
    doc_->ReadStringRef(r, &container, name);
    AudName->setText(ToQString(name));
    WavSaveName = ToQString(name) + QStringLiteral(".wav");
    oggformat->setText(QStringLiteral("WAV"));
    OggFileName->setText(QStringLiteral("SampleData"));
    sampleId = doc_->ReadContainerRef(r, &container);
    const std::size_t loopAt = r.Pos();
    OggLoop->setChecked(r.U8() != 0);
    r.Seek(loopAt + (doc_->IsQP() ? 10 : 11));
    SoundRate = static_cast<int>(r.U32());
    SoundChannels = 1;
  } catch (const EZypError&) {
    return;
  }
  if (sampleId <= 0 || sampleId >= doc_->Containers.Count()) return;
  if (const TContainer* sample = doc_->Containers[sampleId]) pages_->PlaySoundBlock(sample->Bytes());
}

}  // namespace dravik
