// Scene building: one container and everything it references turned into the tree of scene nodes
// that the 3D view draws. On the way it queues the model's textures for upload, reads the model's
// clip library into the animation state it is given and the clip box, fills the texture-font
// rectangles,
// previews the images it meets and raises the three flags that tell the window what the
// selection produced.
//
// Plain C++: what the builder needs of the window goes through IMeshHost, and textures wait in a
// TTextureUploads queue until the view has its GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "scene/SceneRoot.h"
#include "scene/ViewCamera.h"
#include "scene/ZypMeshLib.h"
#include "scenebuild/BuiltNodes.h"
#include "scenebuild/TextureUpload.h"

namespace dravik {

class TAnimationState;
class TContainer;
class TUVData;
class TZyp;

// What scene building asks of the window.
class IMeshHost {
 public:
  virtual ~IMeshHost() = default;

  // Whether the class tree exists; images are recorded and previewed only then.
  virtual bool HasClassTree() const = 0;
  // The container of the class tree's selected node; null when there is none.
  virtual const TContainer* SelectedContainer() const = 0;

  // An image met while building becomes the document's current image...
  virtual void SetCurrentImage(TContainer& image) = 0;
  // ...and is previewed on the image page with its alpha over the checkerboard, when the page's
  // image control exists.
  virtual void ShowImage(TContainer& image) = 0;

  // Whether the clip box exists; a model's clip library is read only then.
  virtual bool HasClipBox() const = 0;
  // Replaces the clip box's items by the names and selects the first (none for an empty list).
  virtual void SetClipNames(const std::vector<std::string>& names) = 0;

  // The texture-font rectangles met last, kept for "Show UV"...
  virtual void SetUVRects(const TUVData& rects) = 0;
  // ...and drawn over the image control's picture while "Show UV" is ticked.
  virtual void DrawUVRects() = 0;

  // The view's camera, which a collision mesh frames.
  virtual TViewCamera& Camera() = 0;

  // "Show UV" is ticked: texture-font rectangles are drawn as soon as they are met.
  virtual bool ShowUVTicked() const = 0;
  // A model's clip library refills the clip box; off while a mesh is attached to a dummy, which
  // must not replace the shown model's clips.
  virtual bool RefillClipBox() const = 0;

  // A damaged container the build met: its body ends before what it claims, it names a container
  // the file does not hold, or its faces name entries the arrays drawn with them lack. The message
  // names the container, in the words of the open's check (FindGeometryDamage), which names the
  // same damage when the document is opened; each once a build.
  virtual void ReportDamage(const std::string& message) = 0;
  // What the drawing of a node leaves out: all its geometry (its faces name a vertex it does not
  // have) or the arrays too short for its faces. The message names the node's container.
  virtual void ReportLeftOut(const std::string& message) = 0;
};

// The host of a build with no window behind it (the command-line tools, benchmarks, fuzzing):
// with `controls`, a class tree whose selected node is `selected` and a clip box, as the window
// has; without, neither. It records the current image and the clip names and previews nothing.
class TWindowlessMeshHost : public IMeshHost {
 public:
  explicit TWindowlessMeshHost(const TContainer* selected = nullptr, bool controls = true)
      : selected_(selected), controls_(controls) {}
  bool HasClassTree() const override { return controls_; }
  const TContainer* SelectedContainer() const override { return selected_; }
  void SetCurrentImage(TContainer& image) override { CurrentImage = &image; }
  void ShowImage(TContainer&) override {}
  bool HasClipBox() const override { return controls_; }
  void SetClipNames(const std::vector<std::string>& names) override { ClipNames = names; }
  void SetUVRects(const TUVData&) override {}
  void DrawUVRects() override {}
  TViewCamera& Camera() override { return camera_; }
  bool ShowUVTicked() const override { return false; }
  bool RefillClipBox() const override { return controls_; }
  void ReportDamage(const std::string& message) override { Damage.push_back(message); }
  void ReportLeftOut(const std::string& message) override { Damage.push_back(message); }

  const TContainer* CurrentImage = nullptr;
  std::vector<std::string> ClipNames;
  // The damage and what the drawing leaves out, in the order the build reported them.
  std::vector<std::string> Damage;

 private:
  const TContainer* selected_;
  bool controls_;
  TViewCamera camera_;
};

// What a build tells the window.
struct TMeshBuildFlags {
  bool ImageShown = false;   // the selected container is an image, and it was previewed
  bool MeshShown = false;    // the selected container is an interior node
  bool AnimPresent = false;  // the model's clip library holds clips; the clip box is filled
};

// Containers nested deeper than this on one build path are not entered.
inline constexpr std::size_t kMaxBuildDepth = 1500;

// What one build may spend on its nodes and on the geometry and textures it copies out of
// containers before it enters no further container: the larger of kSceneByteBudget and
// kSceneBytesPerFileByte bytes for every byte of the document's file. Every reference builds its
// own node and its own copy, so a file that names one shape or one image from thousands of places
// would otherwise take gigabytes from a few hundred kilobytes; a file's distinct geometry and
// textures take a few times its size.
inline constexpr std::size_t kSceneByteBudget = std::size_t{256} << 20;
inline constexpr std::size_t kSceneBytesPerFileByte = 16;
std::size_t SceneByteBudget(const TZyp& doc);

// One build: the recursive builder and what it has found so far. A container on the current
// build path is not entered again (a reference cycle ends there), except a group, which becomes a
// leaf as every repeated group does.
class TMeshBuilder {
 public:
  using Slot = std::unique_ptr<TMesh>;

  // `animation` takes the clip library of an animated model; none reads no library. The build
  // stops entering containers once its nodes and copies hold more than `byteBudget` bytes.
  TMeshBuilder(TZyp& doc, TSceneRoot& root, IMeshHost& host, TTextureUploads& textures,
               TAnimationState* animation, std::size_t byteBudget);

  // Builds the subtree of a container into a slot: the root's slot, an entry of a node's
  // children, or the slot of the caller. A handler puts a new node into the slot (the node it held
  // leaves the tree but lives on in the root until the root is cleared), changes the node already
  // there (nothing when the slot is empty), or only descends. Null containers and types without a
  // handler do nothing. Errors of the readers (EReadError of a body too short for its fields)
  // end the build and reach the caller; what was built so far stays. The geometry readers keep
  // what a damaged body holds and report it, each message once. When the outermost call ends,
  // every node of the slot's tree gets what its drawing leaves out (FitArraysToFaces), and each
  // node that leaves something out is reported to the host.
  void BuildMesh(TContainer* container, Slot& slot);

  const TMeshBuildFlags& Flags() const { return flags_; }
  // A path went deeper than kMaxBuildDepth; the deeper containers were not built.
  bool TooDeep() const { return tooDeep_; }
  // The byte budget was spent; the containers met after that were not built.
  bool TooLarge() const { return tooLarge_; }

 private:
  TMesh& NewNode(Slot& slot, const TContainer& c, const char* kind);
  // Counts what reading a container added to a node's arrays (their bytes before the read given).
  void SpendNodeData(const TMesh& node, std::size_t before);
  // The first node of the tree made from a container, other than `except`.
  TMesh* FindBuilt(std::int32_t index, const TMesh* except);
  void BuildLink(const TContainer& c, std::size_t link, Slot& slot);
  void BuildLinks(const TContainer& c, Slot& slot);
  // Builds a link into entry i of a node's children.
  void BuildChild(TMesh& node, const TContainer& c, std::size_t link, std::size_t i);
  void BuildChildren(TMesh& node, const TContainer& c, std::size_t firstLink, std::size_t count);
  void Enter(TContainer* container, Slot& slot);
  void Dispatch(TContainer& c, Slot& slot, bool onPath);
  void FitArraysToFaces(Slot& slot);
  // Reports what a reader found damaged, each message once a build.
  void ReportDamage(const TGeometryDamage& damage);

  void GroupRule(TContainer& c, Slot& slot, bool onPath);
  void SkinShapeRule(TContainer& c, Slot& slot);
  void TextureMapRule(TContainer& c, Slot& slot);
  void TextureReferenceRule(TContainer& c, Slot& slot);
  void MultiTextureRule(TContainer& c, Slot& slot);
  void BrickBuildingRule(TContainer& c, Slot& slot);
  void ClipLibraryRule(TContainer& c);
  void ImageRule(TContainer& c);
  void TextureFontRule(TContainer& c, Slot& slot);

  TZyp& doc_;
  TSceneRoot& root_;
  IMeshHost& host_;
  TTextureUploads& textures_;
  TAnimationState* animation_;
  bool editionQC_;  // the later editions' rules and layouts
  TMeshBuildFlags flags_;
  std::unordered_set<const TContainer*> path_;
  bool tooDeep_ = false;
  std::size_t byteBudget_;
  std::size_t bytesSpent_ = 0;
  bool tooLarge_ = false;
  // Builds into the root's slot of a tree that was empty keep their nodes by container; one into
  // a tree built before (a mesh attached to a dummy) searches the tree.
  bool indexed_;
  TBuiltNodes built_;
  bool slotInTree_ = true;                    // the slot being built into is part of the tree
  std::unordered_set<std::string> reported_;  // damage reported so far
};

// What building the scene of a selected container found; the window's scene record is filled
// from it.
struct TMeshBuild {
  bool HasScene = false;  // a scene root was made
  int SceneChildren = 0;  // entries of the scene root's children array
  bool ImageShown = false;
  bool MeshShown = false;
  bool AnimPresent = false;
  // The scene root's world bounds (TMesh::GetWorldBounds from an identity matrix); the empty box
  // (1e34 .. -1e34) when there is no scene root.
  TVec3 BoundsMin{1e34f, 1e34f, 1e34f};
  TVec3 BoundsMax{-1e34f, -1e34f, -1e34f};
  // Why the build ended early ("" when it did not): the error's class and text. Failed tells a
  // reader's error, which ended the build, from the depth limit, which only left deeper
  // containers out.
  std::string ErrorClass;
  std::string Error;
  bool Failed = false;
};

// The build of a selection: frees the root's scene (its nodes' arrays lend their memory to the
// nodes built again from the same containers), builds the container into the root's slot with
// flags that start cleared, and sums up the result. An error of a reader ends the build and
// is returned; the part built so far stays in the root. An animated model's clip library is read
// into `animation` (none reads no library). The byte budget is the document's (SceneByteBudget)
// unless one is given.
TMeshBuild BuildMesh(TZyp& doc, TSceneRoot& root, IMeshHost& host, TTextureUploads& textures,
                     TContainer& container, TAnimationState* animation = nullptr,
                     std::optional<std::size_t> byteBudget = std::nullopt);

}  // namespace dravik
