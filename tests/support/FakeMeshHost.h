// The window as scene building sees it: records what the builder tells it, with a selection and
// controls the test sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/ZypCntrLib.h"
#include "exchange/UVData.h"
#include "scenebuild/BuildMesh.h"

namespace dravik::test {

// Each override returns a field the test set beforehand or records its argument, so tests drive
// scene building and then read these fields.
struct FakeMeshHost : IMeshHost {
  bool classTree = true;
  bool clipBox = true;
  // Null by default, so SelectedContainer reports no selection until a test sets it.
  const TContainer* selected = nullptr;
  // The fake does not own the image; it must outlive any read of this pointer.
  TContainer* currentImage = nullptr;
  std::vector<std::int32_t> shown;
  // Each SetClipNames call appends its whole list, so tests can count refills as well as check
  // names.
  std::vector<std::vector<std::string>> clipNameCalls;
  // Empty until SetUVRects; a later call overwrites the earlier rects.
  std::optional<TUVData> uv;
  int uvDraws = 0;
  TViewCamera camera;
  bool showUV = false;
  bool refillClipBox = true;
  std::vector<std::string> damage;
  std::vector<std::string> leftOut;

  bool HasClassTree() const override { return classTree; }
  const TContainer* SelectedContainer() const override { return selected; }
  void SetCurrentImage(TContainer& image) override { currentImage = &image; }
  void ShowImage(TContainer& image) override { shown.push_back(image.Id); }
  bool HasClipBox() const override { return clipBox; }
  void SetClipNames(const std::vector<std::string>& names) override {
    clipNameCalls.push_back(names);
  }
  void SetUVRects(const TUVData& rects) override { uv = rects; }
  void DrawUVRects() override { ++uvDraws; }
  TViewCamera& Camera() override { return camera; }
  bool ShowUVTicked() const override { return showUV; }
  bool RefillClipBox() const override { return refillClipBox; }
  void ReportDamage(const std::string& message) override { damage.push_back(message); }
  void ReportLeftOut(const std::string& message) override { leftOut.push_back(message); }
};

}  // namespace dravik::test
