// The 3D view as the window's page services: the view's start-up steps, the view timer, the
// animation state, the scene of the selected container (built, textured, framed, freed), the
// navigation of the view (its mouse, wheel and keys, the tool bar, the cursor of the tool mode,
// the endless drag), the animation editor's page and the building-site view with its side panel,
// over the services installed before (the audio page), which take every other call.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "animation/AnimationState.h"
#include "app/PageServices.h"
#include "app/WindowMeshHost.h"
#include "app/gl/View3D.h"
#include "scene/BuildSites.h"
#include "scene/SceneRoot.h"
#include "scene/ViewNavigation.h"
#include "scenebuild/TextureUpload.h"

class QEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QObject;
class QToolButton;
class QWidget;

namespace dravik {

class TAnimEditorPage;
class TFormZyp;
class TOpenGLBox;

// The animation editor's part in the view's events. The editor's page installs one while it
// exists; without one, a selection finds its node in the scene and a finished drag records
// nothing.
class IViewEditorLink {
 public:
  virtual ~IViewEditorLink() = default;
  // A click on empty space: SelectedMesh and SelectedKey none, SelectedKeyType 0.
  virtual void ClearEditorSelection() {}
  // A click that selected nothing: SelectedMesh none.
  virtual void ClearSelectedMesh() {}
  // A new SelectedId (a container Id): its node becomes SelectedMesh; its TransformKind, or none
  // when no node of the scene has the Id.
  virtual std::optional<int> FindSelectedNode(int selectedId) = 0;
  // The editor follows a new selection: BuildAnimClipTree, then UpdateGraph.
  virtual void RefreshAnimEditor() {}
  // A transform drag ended while the editor is open: with a CurrentClip, TAnimClip::RecordEdit
  // with this state, then UpdateGraph and BuildAnimClipTree.
  virtual void RecordDrag(TNavigationState& state) { (void)state; }
  // The editor's AnimToolsEnabled, the one there is.
  virtual bool AnimToolsEnabled() const { return false; }
  virtual void SetAnimToolsEnabled(bool enabled) { (void)enabled; }
};

class T3DViewServices : public IPageServices, private INavigationHost {
 public:
  // The view of the window's OpenGLBox, and the animation editor on the window's 3D page; the
  // window outlives these services. Without a GL control (the platform makes no GL context) there
  // is no view: the view's steps do nothing, and the navigation works on a state standing in for
  // the view's.
  T3DViewServices(TFormZyp& form, std::unique_ptr<IPageServices> next);
  ~T3DViewServices() override;

  T3DView* View() { return view_.get(); }
  IPageServices& Next() { return *next_; }

  // The scene of the selected container; null until the first build.
  TSceneRoot* Scene() { return scene_.get(); }
  // The clip library of the shown model, the current and base clips and the clock.
  TAnimationState& Animation() { return animation_; }
  // The view's state (cameras, selection, drag), or the one standing in for it.
  TViewState& ViewState();
  TViewCamera& ViewCamera() { return ViewState().ViewCamera; }
  TViewCamera& HomeCamera() { return ViewState().HomeCamera; }

  // ---- For the animation editor ----
  // The window as the scene's builds see it: a mesh attached to a dummy is built with it, so that
  // its notes join the shown model's.
  TWindowMeshHost& MeshHost() { return host_; }
  // The status bar's line on the shown model (TWindowMeshHost::Notes): what its drawing leaves out
  // and the damage the open did not name; empty for a whole model or none.
  void ShowSceneNotes();
  // The selected object: the container Id of a scene node, or building-site index + 1; 0 none.
  int SelectedId() { return ViewState().SelectedId; }
  // A selection made elsewhere (the animation tree); the view shows it at its next frame.
  void SetSelectedId(int id);
  void SetEditorLink(IViewEditorLink* link) { editor_ = link; }
  // The Move, Rotate and Scale tools enabled or not; `release` also lets them up (Select is then
  // the tool).
  void SetTransformToolsEnabled(bool enabled, bool release);
  // The navigation and its tool bar; after changing its state directly, SyncToolBar shows it.
  TViewNavigator& Navigator() { return *navigator_; }
  void SyncToolBar();
  // The view timer's part of the animation clock runs while a shown model has clips.
  bool AnimPresent() const;

  // ---- The view's own ----
  void SetFontListBase(int base) override;
  void InitGL() override;
  void InitGLState() override;
  void BuildDisplayLists() override;
  // Auto-rotation, the animation clock, the repaint while the window is active and the picture
  // moves with time (auto-rotation, a clip playing), then the services before (the audio page's
  // waveform). Something moved when the tick began: the picture or what the services before show.
  bool Timer1Tick() override;
  // The view timer starts when the picture begins to move with time (the auto-rotate or the
  // "Animation" button goes down, a clip is chosen or built with the button down), and when the
  // services before ask, unless the animation editor holds it.
  void SetViewTimerStart(std::function<void()> start) override;
  void HoldViewTimer(bool held) override { viewTimerHeld_ = held; }

  // ---- The scene ----
  void DocumentOpened() override;
  // Frees the scene and the animation state (the clip library, the current and base clips).
  void FreeScene() override;
  void SceneFreedForGood() override;
  bool DrawFailed() const override;
  // Builds into the scene root; the textures it asks for go to the view, which uploads them once
  // it has its context. A reader's error ends the build and is reported; what was built stays.
  // The build leaves the camera as it was: the window frames the scene once it is built.
  TSceneBuild BuildMesh(TContainer& container) override;
  const TMesh* ShownModel() const override { return scene_ ? scene_->Mesh() : nullptr; }
  void ResetModelView() override;
  void FrameScene(const TBounds& bounds, bool editionQB) override;
  void FrameRebuiltScene(const TBounds& before, const TBounds& after, bool editionQB) override;

  // ---- The view's handlers (the window's names) ----
  void OpenGLBoxMouseDown(QMouseEvent* event);
  void OpenGLBoxMouseMove(QMouseEvent* event);
  void OpenGLBoxMouseUp(QMouseEvent* event);
  void OpenGLBoxKeyDown(QKeyEvent* event);
  // A wheel turn of angleDelta eighths of a degree, positive away from the user.
  void OpenGLBoxMouseWheel(int angleDelta, bool* handled);
  void ToolButClick(TToolButton button);

  // ---- The building-site view ----
  // "QB Build" went down or up, by the user or by the program.
  void ShowBuildClick(bool down);
  void ShowBuildSite();
  void UpdateBuildClick();
  void BuildDeleteClick();

  // ---- Leaving the document ----
  bool AnimEditorChanged() const override;
  bool CloseAnimEditor(bool keep) override;

  // ---- The 3D page's animation editor and dummies, then the services before ----
  void ShowDummyClick(bool down) override;
  void ResetGraphDirty() override;
  void AnimBoxChange() override;
  void AddElement(QObject* sender) override;
  void DelElement(QObject* sender) override;
  void AttachMesh(QObject* sender) override;

  // ---- Everything else, to the services before ----
  void CreateAnimClock() override { next_->CreateAnimClock(); }
  bool InitAudio() override { return next_->InitAudio(); }
  void CreateSoundBankReaders() override { next_->CreateSoundBankReaders(); }
  void StopSound() override { next_->StopSound(); }
  bool PlayNodePayload(const TClassNode& node) override { return next_->PlayNodePayload(node); }
  void PlaySoundFile(const std::string& path) override { next_->PlaySoundFile(path); }
  void PlaySoundBlock(std::span<const std::uint8_t> block) override {
    next_->PlaySoundBlock(block);
  }
  void CannotPlaySound() override { next_->CannotPlaySound(); }

 private:
  class TEventFilter;

  TFrameInputs ReadButtons() const;
  // The auto-rotation is on, or a clip plays on the shown model.
  bool PictureMovesWithTime();
  // Starts the view timer unless it is held.
  void StartViewTimer();
  void ConnectControls();
  TMouseInput MouseInput(const QMouseEvent* event);
  void PaintConnections();
  bool FilterEvent(QObject* watched, QEvent* event);

  // ---- INavigationHost ----
  bool ViewHasFocus() const override;
  bool AnimEditorOn() const override;
  bool BuildViewOn() const override;
  bool AutoRotateOn() const override;
  bool HasScene() const override;
  TScreenPoint CursorPos() const override { return pointer_; }
  void SetCursorPos(TScreenPoint pos) override;
  std::uint32_t PickAt(int x, int y) override;
  void Repaint() override;
  void RepaintNow() override;
  void EvaluateDrag() override;
  void ShowCaptionInStatus() override;
  void ClearEditorSelection() override;
  void ClearSelectedMesh() override;
  std::optional<int> FindSelectedNode(int selectedId) override;
  void RefreshAnimEditor() override;
  void RecordDrag(TNavigationState& state) override;
  bool AnimToolsEnabled() const override;
  void SetAnimToolsEnabled(bool enabled) override;
  TQBBuilds* BuildSites() override;
  void ShowSelectedSite() override { ShowBuildSite(); }

  TFormZyp& form_;
  std::unique_ptr<IPageServices> next_;
  // The trees' panel, which the site panel takes the place of.
  QWidget& trees_;
  TAnimationState animation_;
  TOpenGLBox* box_ = nullptr;
  std::unique_ptr<T3DView> view_;
  TViewState noView_;  // the state while there is no view
  std::unique_ptr<TSceneRoot> scene_;
  TWindowMeshHost host_;
  QLabel* sceneNotes_ = nullptr;  // owned by the window's status bar
  std::unique_ptr<TViewNavigator> navigator_;
  std::array<QToolButton*, kToolButtonCount> toolButtons_{};
  IViewEditorLink* editor_ = nullptr;
  TAnimEditorPage* animEditor_ = nullptr;  // owned; made last, freed first
  // The pointer's screen position as the event being handled gives it, or as the wrap set it.
  TScreenPoint pointer_;
  int shownCursor_ = -1;
  // The site panel as ShowBuildSite filled it: Update writes only what changed since.
  TSiteControls shownSite_;
  std::function<void()> startViewTimer_;
  bool viewTimerHeld_ = false;
  std::unique_ptr<QObject> receiver_;  // the controls' signals stop with these services
  std::unique_ptr<TEventFilter> filter_;
};

}  // namespace dravik
