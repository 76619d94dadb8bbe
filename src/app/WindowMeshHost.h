// The main window as scene building sees it: the class tree's selection, the image page's
// preview and the document's current image, the clip box, the texture-font rectangles of
// "Show UV", and the view's camera. The damage a build meets was named in the box of the
// document's open (FindGeometryDamage names the same); what the drawing leaves out is kept for the
// status bar.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scenebuild/BuildMesh.h"

namespace dravik {

class TFormZyp;

class TWindowMeshHost : public IMeshHost {
 public:
  // `camera` gives the camera a collision mesh frames (the view's, or one standing in for it
  // while there is no view). The window outlives the host.
  TWindowMeshHost(TFormZyp& form, std::function<TViewCamera&()> camera);

  bool HasClassTree() const override;
  const TContainer* SelectedContainer() const override;
  void SetCurrentImage(TContainer& image) override;
  void ShowImage(TContainer& image) override;
  bool HasClipBox() const override;
  void SetClipNames(const std::vector<std::string>& names) override;
  void SetUVRects(const TUVData& rects) override;
  void DrawUVRects() override;
  TViewCamera& Camera() override;
  bool ShowUVTicked() const override;
  bool RefillClipBox() const override;
  void ReportDamage(const std::string&) override {}
  void ReportLeftOut(const std::string& message) override { leftOut_.push_back(message); }

  // The image the last build made the current image; null when it met none. The window takes it
  // as its current image once the build is done.
  TContainer* Image() const { return image_; }
  // What the drawing of the last build's nodes leaves out, in order.
  const std::vector<std::string>& LeftOut() const { return leftOut_; }
  // Before a build: nothing of the last one is kept.
  void Forget();

 private:
  TFormZyp& form_;
  std::function<TViewCamera&()> camera_;
  TContainer* image_ = nullptr;
  std::vector<std::string> leftOut_;
};

}  // namespace dravik
