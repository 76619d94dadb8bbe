#include "app/WindowMeshHost.h"

#include <QComboBox>
#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/TextConvert.h"

namespace dravik {

TWindowMeshHost::TWindowMeshHost(TFormZyp& form, std::function<TViewCamera&()> camera)
    : form_(form), camera_(std::move(camera)) {}

bool TWindowMeshHost::HasClassTree() const { return form_.ClassTree != nullptr; }

const TContainer* TWindowMeshHost::SelectedContainer() const {
  const TClassNode* node = form_.SelectedNode();
  return node ? node->AsContainer() : nullptr;
}

void TWindowMeshHost::SetCurrentImage(TContainer& image) { image_ = &image; }

void TWindowMeshHost::ShowImage(TContainer& image) { form_.PreviewImage(image); }

bool TWindowMeshHost::HasClipBox() const { return form_.AnimBox != nullptr; }

void TWindowMeshHost::SetClipNames(const std::vector<std::string>& names) {
  QComboBox* box = form_.AnimBox;
  box->clear();
  for (const std::string& name : names) box->addItem(ToQString(name));
  box->setCurrentIndex(names.empty() ? -1 : 0);
}

void TWindowMeshHost::SetUVRects(const TUVData& rects) { form_.UVData = rects; }

void TWindowMeshHost::DrawUVRects() { form_.ShowUVClick(true); }

TViewCamera& TWindowMeshHost::Camera() { return camera_(); }

bool TWindowMeshHost::ShowUVTicked() const { return form_.ShowUVFlag; }

bool TWindowMeshHost::RefillClipBox() const { return form_.ClipComboRefill; }

}  // namespace dravik
