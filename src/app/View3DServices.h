// The 3D view as the window's page services: the view's start-up steps, the repaint of the view
// timer, and the scene of the selected container (built, textured, framed, freed), over the
// services installed before (the audio page), which take every other call.
#pragma once

#include <memory>

#include "app/PageServices.h"
#include "app/WindowMeshHost.h"
#include "app/gl/View3D.h"
#include "scene/SceneRoot.h"
#include "scene/TextureUpload.h"

namespace dravik {

class TFormZyp;
class TOpenGLBox;

class T3DViewServices : public IPageServices {
 public:
  // The view of the window's OpenGLBox; the window outlives these services. Without a GL control
  // (the platform makes no GL context) there is no view, and the view's steps do nothing.
  T3DViewServices(TFormZyp& form, std::unique_ptr<IPageServices> next);
  ~T3DViewServices() override;

  T3DView* View() { return view_.get(); }
  IPageServices& Next() { return *next_; }

  // The scene of the selected container; null until the first build.
  TSceneRoot* Scene() { return scene_.get(); }
  // The view's camera, or while there is no view the one standing in for it.
  TViewCamera& ViewCamera();
  TViewCamera& HomeCamera();

  // ---- The view's own ----
  void SetFontListBase(int base) override;
  void InitGL() override;
  void InitGLState() override;
  void BuildDisplayLists() override;
  void Timer1Tick() override;

  // ---- The scene ----
  void DocumentOpened() override;
  void FreeScene() override;
  bool DrawFailed() const override;
  // Builds into the scene root; the textures it asks for go to the view, which uploads them once
  // it has its context. A reader's error ends the build and is reported; what was built stays.
  TSceneBuild BuildMesh(TContainer& container) override;
  void ResetModelView() override;
  void FrameScene(const TBounds& bounds, bool editionQB) override;

  // ---- Everything else, to the services before ----
  void CreateAnimClock() override { next_->CreateAnimClock(); }
  bool InitAudio() override { return next_->InitAudio(); }
  void CreateSoundBankReaders() override { next_->CreateSoundBankReaders(); }
  void StopSound() override { next_->StopSound(); }
  void ShowDummyClick(bool down) override { next_->ShowDummyClick(down); }
  bool PlayNodePayload(const TClassNode& node) override { return next_->PlayNodePayload(node); }
  void ResetGraphDirty() override { next_->ResetGraphDirty(); }
  void PlaySoundFile(const std::string& path) override { next_->PlaySoundFile(path); }
  void PlaySoundBlock(std::span<const std::uint8_t> block) override {
    next_->PlaySoundBlock(block);
  }
  void AnimBoxChange() override { next_->AnimBoxChange(); }
  void AddElement(QObject* sender) override { next_->AddElement(sender); }
  void DelElement(QObject* sender) override { next_->DelElement(sender); }
  void AttachMesh(QObject* sender) override { next_->AttachMesh(sender); }

 private:
  TFrameInputs ReadButtons() const;

  TFormZyp& form_;
  std::unique_ptr<IPageServices> next_;
  TOpenGLBox* box_ = nullptr;
  std::unique_ptr<T3DView> view_;
  TViewCamera camera_, homeCamera_;  // without a view
  std::unique_ptr<TSceneRoot> scene_;
  TWindowMeshHost host_;
};

}  // namespace dravik
