// Scene building for the fuzz targets: the window as scene building sees it, without widgets, and
// the build of one container's scene.
#pragma once

#include <string>
#include <vector>

#include "document/ZypLib.h"
#include "exchange/ImagePreview.h"
#include "exchange/UVData.h"
#include "scene/BuildMesh.h"
#include "scene/SceneRoot.h"
#include "scene/TextureUpload.h"

namespace dravik::fuzz {

// A class tree whose selected node is the built container and a clip box, as the window has;
// images met are decoded for the image page as the window does.
class TFuzzMeshHost : public IMeshHost {
 public:
  TFuzzMeshHost(const TZyp& doc, const TContainer* selected) : doc_(doc), selected_(selected) {}
  bool HasClassTree() const override { return true; }
  const TContainer* SelectedContainer() const override { return selected_; }
  void SetCurrentImage(TContainer&) override {}
  void ShowImage(TContainer& image) override { dravik::ShowImage(image, doc_.GetEdition(), true); }
  bool HasClipBox() const override { return true; }
  void SetClipNames(const std::vector<std::string>&) override {}
  void SetUVRects(const TUVData&) override {}
  void DrawUVRects() override {}
  TViewCamera& Camera() override { return camera_; }
  bool ShowUVTicked() const override { return false; }
  bool RefillClipBox() const override { return true; }

 private:
  const TZyp& doc_;
  const TContainer* selected_;
  TViewCamera camera_;
};

// Builds the scene of a container into the root as selecting it in the class tree does; the
// textures it queues are dropped.
inline TMeshBuild BuildScene(TZyp& doc, TSceneRoot& root, TContainer& container) {
  TFuzzMeshHost host(doc, &container);
  TTextureUploads textures;
  return BuildMesh(doc, root, host, textures, container);
}

}  // namespace dravik::fuzz
