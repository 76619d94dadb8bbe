// What the main window asks of the 3D view, the image preview and the audio page: their start-up
// steps and the work a selected node hands them. The window calls these at fixed points of its
// start-up and of the node-selection dispatch; until those pages exist, the defaults do nothing,
// so the window is complete as a browser of container files without them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "scene/ViewFraming.h"

class QObject;

namespace dravik {

class TClassNode;
class TContainer;
class TMesh;

// What building the scene of a container found.
struct TSceneBuild {
  bool HasScene = false;        // a scene root was made
  int SceneChildren = 0;        // child nodes of the scene root
  bool ImageShown = false;      // the container is an image and its preview is shown
  TContainer* Image = nullptr;  // the image the build showed: the window's current image
  bool MeshShown = false;
  bool AnimPresent = false;  // the model has clips; the clip box is filled
  TBounds WorldBounds;       // of the scene root, empty when there is none
  // A reader's error ended the build (it has been reported): the scene holds only what was built
  // before it.
  bool Failed = false;
};

class IPageServices {
 public:
  virtual ~IPageServices() = default;

  // ---- Start-up, in the order the window calls them ----
  virtual void SetFontListBase(int base) { (void)base; }
  // The OpenGL context, fonts and extensions; throws (std::exception) when a required extension
  // is missing. The window then skips the GL state and the display lists and goes on with the
  // rest.
  virtual void InitGL() {}
  virtual void InitGLState() {}  // fixed state, light, default camera
  // The animation clock; made whether or not OpenGL started, since later handlers use it.
  virtual void CreateAnimClock() {}
  virtual void BuildDisplayLists() {}  // grid and axes
  // Starts the audio library; true when it passed its check.
  virtual bool InitAudio() { return false; }
  virtual void CreateSoundBankReaders() {}

  // ---- The 30 ms view timer ----
  // The window runs it only while something on the pages moves with time, so that an idle window
  // sleeps. A tick says whether anything moved when it began: when nothing did, the tick has drawn
  // the last of it and the window stops the timer. A page where something starts moving (a
  // button, a sound) starts the timer again through the call the window hands over at start-up.
  // The animation editor holds the timer while it drives the view itself; no page starts it then.
  virtual bool Timer1Tick() { return false; }
  virtual void SetViewTimerStart(std::function<void()> start) { (void)start; }
  virtual void HoldViewTimer(bool held) { (void)held; }

  // ---- Opening ----
  virtual void StopSound() {}
  // Another document is open: the scene, the textures and a drawing failure of the last one go.
  virtual void DocumentOpened() {}

  // ---- Leaving the document ----
  // The animation editor is open on clips that differ from those in the document.
  virtual bool AnimEditorChanged() const { return false; }
  // Closes the animation editor when it is open. With `keep` its clips are written into the
  // document as closing it by its button does; false when that failed (the error has been shown).
  // Without, what it changed is dropped.
  virtual bool CloseAnimEditor(bool keep) {
    (void)keep;
    return true;
  }

  // ---- Node-selection dispatch ----
  // The "Dummy" button was released: hide the dummy tree.
  virtual void ShowDummyClick(bool down) { (void)down; }
  // A node without a container whose data is a sample of an opened sound bank: fill the audio
  // page and play it. False when the node carries no such sample; a sound node without one (where
  // a damaged bank's load stopped) is shown as a sound that cannot be played all the same.
  virtual bool PlayNodePayload(const TClassNode& node) {
    (void)node;
    return false;
  }
  virtual void FreeScene() {}
  // The scene was freed for good, not for a build that follows: the memory kept for a model shown
  // again goes.
  virtual void SceneFreedForGood() {}
  // A drawing of the scene failed earlier in this document (the 3D view then draws no scene
  // nodes).
  virtual bool DrawFailed() const { return false; }
  virtual void ResetGraphDirty() {}
  // Builds the scene of a container: the scene root, the clip box and the image preview; the image
  // it shows becomes the window's current image.
  virtual TSceneBuild BuildMesh(TContainer& container) {
    (void)container;
    return {};
  }
  // The root node of the scene the last build made; null while none is shown.
  virtual const TMesh* ShownModel() const { return nullptr; }
  // Plays a sound file, or a sample block that starts with its 32-bit length.
  virtual void PlaySoundFile(const std::string& path) { (void)path; }
  virtual void PlaySoundBlock(std::span<const std::uint8_t> block) { (void)block; }
  // A sound container that names no sound to play (its fields cut short, its sample missing):
  // the audio page says it is not loaded and shows nothing of the sound before.
  virtual void CannotPlaySound() {}
  // Starts the clip chosen in the clip box.
  virtual void AnimBoxChange() {}
  virtual void ResetModelView() {}
  // Fits the view's camera to a scene of these bounds and keeps the framing as the home camera.
  virtual void FrameScene(const TBounds& bounds, bool editionQB) {
    (void)bounds;
    (void)editionQB;
  }
  // The shown scene was built again from rewritten bodies, its bounds going from `before` to
  // `after`: the camera stays where the user put it while the rebuilt model is in sight at about
  // its old size (CameraKeepsRebuiltScene), else it is framed as FrameScene frames a scene; the
  // home camera becomes the framing of `after` either way, so Zoom Selected frames the rebuilt
  // model.
  virtual void FrameRebuiltScene(const TBounds& before, const TBounds& after, bool editionQB) {
    (void)before;
    (void)after;
    (void)editionQB;
  }

  // ---- Menu items the animation and dummy code build at run time ----
  virtual void AddElement(QObject* sender) { (void)sender; }
  virtual void DelElement(QObject* sender) { (void)sender; }
  virtual void AttachMesh(QObject* sender) { (void)sender; }
};

}  // namespace dravik
