/*
 * Passes each scene-build request on to the main window: the class tree's selection, the image
 * page's preview, UV rectangles and "Show UV" tick, and the 3D page's clip names. The camera comes
 * from the function the constructor was given. The current image and the left-out notes are kept
 * here until Forget clears them before the next build.
 */
#include "app/WindowMeshHost.h"

#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/pages/ImageViewPage.h"
#include "app/pages/View3DPage.h"

namespace dravik {

TWindowMeshHost::TWindowMeshHost(TFormZyp& form, std::function<TViewCamera&()> camera)
    : form_(form), camera_(std::move(camera)) {}

bool TWindowMeshHost::HasClassTree() const { return form_.ClassTreeView() != nullptr; }

const TContainer* TWindowMeshHost::SelectedContainer() const {
  const TClassNode* node = form_.SelectedNode();
  // No selection gives null, and so does a selected node that is not a container.
  return node ? node->AsContainer() : nullptr;
}

void TWindowMeshHost::SetCurrentImage(TContainer& image) { image_ = &image; }

void TWindowMeshHost::ShowImage(TContainer& image) { form_.ImageViewPage().PreviewImage(image); }

bool TWindowMeshHost::HasClipBox() const { return true; }

void TWindowMeshHost::SetClipNames(const std::vector<std::string>& names) {
  form_.View3DPage().SetClipNames(names);
}

void TWindowMeshHost::SetUVRects(const TUVData& rects) { form_.ImageViewPage().UVData = rects; }

// The rectangles are drawn through the image page's "Show UV" handler, as if its button went down.
void TWindowMeshHost::DrawUVRects() { form_.ImageViewPage().ShowUVClick(true); }

TViewCamera& TWindowMeshHost::Camera() { return camera_(); }

bool TWindowMeshHost::ShowUVTicked() const { return form_.ImageViewPage().ShowUVFlag; }

bool TWindowMeshHost::RefillClipBox() const { return form_.View3DPage().ClipComboRefill; }

// Image and LeftOut then describe only the build that follows.
void TWindowMeshHost::Forget() {
  image_ = nullptr;
  leftOut_.clear();
}

}  // namespace dravik
