// The main window as scene building sees it: the class tree's selection, the image page's
// preview and the document's current image, the clip box, the texture-font rectangles of
// "Show UV", and the view's camera. The damage a build meets was mostly named in the box of the
// document's open (FindGeometryDamage); what the open did not name (damage an edit, merge or
// import brought, or that needs the bones of a built skin to be seen) is kept for the status bar
// with what the drawing leaves out, never another box on a click.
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
  void ReportDamage(const std::string& message) override;
  void ReportLeftOut(const std::string& message) override { Note(message); }

  // The image the last build made the current image; null when it met none. The window takes it
  // as its current image once the build is done.
  TContainer* Image() const { return image_; }
  // The scene notes of the builds since the last Forget, each once, in order: what the drawing of
  // their nodes leaves out and the damage they met that the open did not name.
  const std::vector<std::string>& Notes() const { return notes_; }
  // Before a build: nothing of the last one is kept.
  void Forget();

 private:
  void Note(const std::string& message);

  TFormZyp& form_;
  std::function<TViewCamera&()> camera_;
  TContainer* image_ = nullptr;
  std::vector<std::string> notes_;
};

}  // namespace dravik
