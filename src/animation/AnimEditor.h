// The animation editor apart from its widgets: the clip tree and the track menus as plain data,
// the editor's selection, the curve graph computed ahead of its paint, key dragging, the duration
// stretch, double-click editing, the clipboard, opening and closing the editor with the write-back
// of the clip library, and the dummy tree with its mesh attachments.
//
// The window owns one TAnimEditor for the run, bound to the animation state of the 3D view (the
// clip library of the shown model, the current and base clips, the clock), its track panel
// (through ITrackPanel) and itself (through IAnimEditorHost). Its handlers stay thin; what each
// one calls:
//
//   AnimBox changed                 ChooseClip(AnimBox->currentIndex())
//   "Export Anim"                   propose AnimExportFileName(last file of the open dialog,
//                                   the current clip's name); save with its SaveToFile
//   "Import Anim"                   ImportClip(chosen file); report EFileError / EReadError (the
//                                   clip is then unchanged) and the errors of the write-back
//   "AnimEditor" pressed            release and disable ShowBuild, hide its panel, stop the view
//                                   timer; run TFormAsk, then OpenEditor(EditChoiceFromResult(
//                                   result), Edit1's text); then the widget swap: RotateBut
//                                   released and disabled, Panel2 hidden, AnimBox, AnimButton,
//                                   ImportAnim, ExportAnim and the three tools disabled, the
//                                   "Image View" and "Hex View" tabs hidden, Splitter1 shown,
//                                   TreeView2 220 px wide with AnimTreeMenu and the three events
//   "AnimEditor" released           the reverse swap (ShowBuild enabled under QB, view timer
//                                   started, tools released and disabled, TreeView2 200 px and
//                                   hidden, its menu and events removed), then CloseEditor()
//   TreeView2 OnChanging            TreeChanging(the item about to be selected)
//   TreeView2 mouse-up, double-click TreeMouseUp(), TreeDblClick()
//   an Add / Delete item            AddElement(item.TypeKey) / DelElement(item.TypeKey)
//   TrackPanel1 OnDrawGraph         draw GraphFor(the panel's layout): each curve's segments as
//                                   cubic Beziers in its pen, then its marks filled
//   TrackPanel1 mouse events        MouseDown(x, y), MouseMove(x, y), MouseUp(), DblClick(x, y)
//   TrackPanel1 OnPaint             repaint the 3D view while the view timer is stopped
//   TrackPanel1 resized             RefreshGraph()
//   AnimMenu popup / Copy / Paste   ContextPopup(clipboard text), CopyText(), Paste(text)
//   a class-tree node selected      ResetGraphDirty(); after a scene build LibraryChanged()
//   SetSelectedId(id)               the 3D view's SelectedId := id (the one selection there is)
//   "Dummy" pressed                 nothing while DummyAllowed() is false; else BuildDummyTree,
//                                   BuildMeshDescMenu into "Select XMesh ", DummyMenu on the tree,
//                                   the three animation-tree events detached
//   DummyMenu popup                 DummyMenuState(the selected item's Mesh)
//   a mesh-descriptor item          DummyAttachSlot(dummy, scene root), then with the document's
//                                   ClipComboRefill cleared build the item's ContainerIndex into
//                                   that slot (TMeshBuilder::BuildMesh), set it again, refill the
//                                   dummy tree
//   "Delete XMesh"                  DetachDummyMeshes(dummy, scene root), refill the dummy tree
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animation/AnimKeys.h"
#include "animation/EditorMath.h"

namespace dravik {

class TAnimationState;
class TContainers;
class TMesh;
class TSceneRoot;
struct TNavigationState;

// ---- The track panel as the editor sees it ------------------------------------------------------

// The program's cursor numbers on the track panel.
enum TPanelCursor : int {
  crPanelDefault = 0,
  crPanelHSplit = -14,  // over the slider; the panel sets it itself
  crKeyMove = 6,        // over the selected key: a drag moves it, a double-click deletes it
  crKeySelect = 8,      // over another key: a click selects it
  crStretchGrab = 15,   // over the bottom strip: a drag stretches the clip
  crStretching = 16,
};

class ITrackPanel {
 public:
  virtual ~ITrackPanel() = default;
  // The value and time ranges; every write repaints the panel.
  virtual TSingleRectPers& AreaSize() = 0;
  virtual float Slider() const = 0;
  virtual void SetSlider(float time) = 0;
  virtual bool CanSlide() const = 0;
  virtual void SetCanSlide(bool on) = 0;
  virtual int PanelCursor() const = 0;
  virtual void SetPanelCursor(int cursor) = 0;
  // The panel's grid at its present size and ranges: the scales of its GetFloatX and GetFloatY.
  virtual TGraphLayout Layout() const = 0;
  virtual void Repaint() = 0;
};

// ---- What the editor tells the window -----------------------------------------------------------

class IAnimEditorHost {
 public:
  virtual ~IAnimEditorHost() = default;
  // The document's scene tree, where channels find their nodes; null while none is built.
  virtual TMesh* SceneRoot() = 0;
  virtual void RepaintView() {}
  virtual void SetLabelTime(const std::string& text) { (void)text; }
  // Tree() was rebuilt; the items the window showed are gone.
  virtual void AnimTreeChanged() {}
  // Menus() was rebuilt.
  virtual void TrackMenusChanged() {}
  // The 3D view's SelectedId (a container Id, 0 none): the editor keeps no copy of its own, so
  // the view's markers and manipulator follow every selection the editor makes or clears.
  virtual void SetSelectedId(std::int32_t id) { (void)id; }
  // The Move, Rotate and Scale tool buttons: enabled or not; `release` also lets them up.
  virtual void SetToolsEnabled(bool enabled, bool release) {
    (void)enabled;
    (void)release;
  }
  // The manipulator's hover flags (move, rotate, scale) are cleared.
  virtual void ClearManipulatorHover() {}
  // The clip box shows these names with this one selected (-1 none); no change event follows.
  virtual void SetClipBox(const std::vector<std::string>& names, int index) {
    (void)names;
    (void)index;
  }
  // The library was written into its container: rebuild the type tree and the string table.
  virtual void LibraryWritten() {}
};

// ---- The animation tree and the dummy tree ------------------------------------------------------

// One item. Levels of the clip tree: 0 clip, 1 node (Mesh), 2 property (no data), 3 axis
// (KeyType), 4 key (Key). The dummy tree: 0 "Dummys", 1 and deeper dummies (Mesh).
struct TAnimTreeItem {
  std::string Caption;
  int ImageIndex = 0;
  int Level = 0;
  std::string NodeName;  // the clip tree's node whose item this is or lies under (levels 1 to 4)
  TMesh* Mesh = nullptr;
  std::uint32_t KeyType = 0;
  TAnimKey* Key = nullptr;
  std::vector<TAnimTreeItem> Items;

  bool HasData() const { return Mesh || KeyType || Key; }
};

struct TAnimTreeBuild {
  TAnimTreeItem Root;
  bool ChildsLimitOn = false;
  int ChildsLimit = 0;
  std::optional<bool> ToolsEnabled;  // set by the last axis item listed
};
// The tree of a clip: with a node selected only that node's tracks, and their axes and keys
// (only the chosen channel's once one is chosen); nodes are looked up under `sceneRoot`.
TAnimTreeBuild BuildAnimClipTree(TAnimClip& clip, TMesh* sceneRoot, const TMesh* selectedMesh,
                                 std::uint32_t selectedKeyType);

// The dummies (kind "GR") below a node under the root item "Dummys"; none for a null node.
std::optional<TAnimTreeItem> BuildDummyTree(TMesh* node);

// DummyMenu's items for the dummy of the selected item (null: none or the root item).
struct TDummyMenuState {
  bool SelectEnabled = false;  // "Select XMesh "
  bool DeleteEnabled = false;  // "Delete XMesh": exactly one mesh is attached
  friend bool operator==(const TDummyMenuState&, const TDummyMenuState&) = default;
};
TDummyMenuState DummyMenuState(const TMesh* dummy);
// The one child slot a mesh is built into: the dummy keeps its first child slot (an empty one
// when it has none) and drops the others. Dropped nodes stay alive in the scene root until it is
// cleared, as bones may still point into them.
std::unique_ptr<TMesh>& DummyAttachSlot(TMesh& dummy, TSceneRoot& scene);
// Removes every child of the dummy (kept alive in the scene root, as above).
void DetachDummyMeshes(TMesh& dummy, TSceneRoot& scene);

// ---- Menus --------------------------------------------------------------------------------------

enum class TMenuAction { None, AddTrack, DeleteTrack, AttachMesh };

struct TMenuItemDesc {
  std::string Caption;
  bool Enabled = true;
  TMenuAction Action = TMenuAction::None;
  TTypeKey TypeKey;                 // the channel of an Add or Delete item
  std::int32_t ContainerIndex = 0;  // the container of a mesh-descriptor item
  std::vector<TMenuItemDesc> Items;
};
inline TMenuItemDesc MenuItem(std::string caption) {
  TMenuItemDesc item;
  item.Caption = std::move(caption);
  return item;
}
// Appends an item with the caption to the parent; the reference lasts until the next append.
TMenuItemDesc& AddMenuItem(TMenuItemDesc& parent, std::string caption);

struct TTrackMenus {
  TMenuItemDesc Add = MenuItem("Add");
  TMenuItemDesc Delete = MenuItem("Delete");
};
// Per scene node, the channels that can be added to the clip and those it has; a node's name is
// listed once (its first visit). Without a clip every channel is on the Add side.
TTrackMenus BuildAnimTrackMenus(const TMesh* sceneRoot, const TAnimClip* clip);
// Empties the menu and lists the XMeshDescriptor containers in list order.
void BuildMeshDescMenu(TMenuItemDesc& menu, const TContainers& containers);

// ---- Export -------------------------------------------------------------------------------------

// The proposed export name: the open dialog's last file name without its folder, the clip name
// made a safe file name in square brackets, ".zac".
std::string AnimExportFileName(const std::string& lastOpenFile, const std::string& clipName);

// ---- The curve graph ----------------------------------------------------------------------------

struct TKeyMark {
  TPixelRect Rect;
  TRGB Fill;
};
struct TGraphCurve {
  TRGB Pen;
  std::vector<TCurveSegment> Segments;
  std::vector<TKeyMark> Marks;
};
struct TGraphPicture {
  std::vector<TGraphCurve> Curves;
};

inline constexpr TRGB kSelectedKeyFill{255, 0, 0};
inline constexpr TRGB kKeyFill{0, 128, 0};
inline constexpr TRGB kFixedKeyFill{255, 255, 0};  // keys of several nodes: not selectable

// ---- The editor ---------------------------------------------------------------------------------

// The clip-choice dialog's answer: its modal result 2 clones, 3 makes a new clip, anything else
// edits the current clip.
enum class TEditChoice { Edit, Clone, New };
TEditChoice EditChoiceFromResult(int modalResult);

struct TAnimContextMenu {
  bool CopyEnabled = false;
  bool PasteEnabled = false;
  friend bool operator==(const TAnimContextMenu&, const TAnimContextMenu&) = default;
};

// Works on the current clip of the animation state, with its base clip added.
class TAnimEditor {
 public:
  TAnimEditor(TAnimationState& animation, ITrackPanel& panel, IAnimEditorHost& host);
  TAnimEditor(const TAnimEditor&) = delete;
  TAnimEditor& operator=(const TAnimEditor&) = delete;

  // ---- State; key and track pointers are only followed while they are still the clip's ----
  bool EditorOpen = false;
  TMesh* SelectedMesh = nullptr;
  TAnimKey* SelectedKey = nullptr;
  TAnimKey* HoveredKey = nullptr;
  TKeyData* CurrentTrack = nullptr;  // the one track shown with marks, else null
  std::uint32_t SelectedKeyType = 0;
  std::string SelectedTrackNode;
  bool AnimToolsEnabled = false;
  bool AnimDirty = false;
  bool GraphDirty = false;
  bool ChildsLimitOn = false;
  int ChildsLimit = 0;
  bool KeyDragging = false;
  bool Stretching = false;
  float StretchStartTime = 0;
  bool TreeRebuildPending = false;
  bool RootSelected = false;
  std::vector<TKeyHit> KeyHitList;

  const TAnimTreeItem& Tree() const { return tree_; }
  const TTrackMenus& Menus() const { return menus_; }
  const TGraphPicture& Graph() const { return picture_; }
  bool DummyAllowed() const { return !EditorOpen; }

  // ---- Clip box, import, opening and closing ----
  // Restarts the clock and shows the clip at a position of the library (none outside it).
  void ChooseClip(int index);
  // Loads a .zac file into the current clip, then writes the library back into its container.
  // A file that cannot be read throws and changes nothing; the write-back's errors are thrown
  // after the clip has been taken.
  void ImportClip(const std::string& fileName);
  // The clip to edit: the current one, a deep copy of it, or a new empty clip of 1 s, the last
  // two named `name` and appended to the library. Returns the new clip's position, or -1.
  int OpenEditor(TEditChoice choice, const std::string& name);
  // Leaves the editor; when its clips differ from those its container holds, writes the library
  // back into the container (its errors are thrown once the editor is closed) and shows the clip
  // again. Clips that were only looked at leave the document as it was.
  void CloseEditor();
  // The editor is open on clips that differ from those its library's container holds: closing it
  // would change the document. Clips whose container has left the document cannot reach it and
  // count as none.
  bool ChangedFromDocument() const;

  // ---- The animation tree ----
  void BuildAnimClipTree();
  void TreeChanging(const TAnimTreeItem& item);
  void TreeMouseUp();
  void TreeDblClick();

  // ---- The track menus ----
  void BuildTrackMenus();
  // The channel is taken by value: it is usually an item of Menus(), which these rebuild.
  void AddElement(TTypeKey typeKey);
  void DelElement(TTypeKey typeKey);

  // ---- The graph ----
  // New ranges from the shown keys (sorting them), the clock's loop length, a new picture.
  void UpdateGraph();
  // A new picture for the panel as it is now, and a repaint.
  void RefreshGraph();
  // The picture for a panel layout, computed again when the layout is not the one it was made for.
  const TGraphPicture& GraphFor(const TGraphLayout& layout);
  void ResetGraphDirty();
  // The library was read again or replaced: nothing that points into its clips is kept.
  void LibraryChanged();

  // ---- The 3D view's selection and drags ----
  // A new selection in the view (a container Id, already the view's SelectedId): its node of the
  // shown scene becomes SelectedMesh. Returns the node's TransformKind; none when no node of the
  // scene has the Id.
  std::optional<int> SelectViewNode(std::int32_t id);
  // A transform drag in the view has ended: with a clip shown, its keys are recorded at the
  // slider's time (TAnimClip::RecordEdit), the key it set last is the selected one, then the
  // graph and the tree follow.
  void RecordDrag(TNavigationState& drag);

  // ---- The track panel's mouse, in panel pixels ----
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp();
  void DblClick(int x, int y);

  // ---- Clipboard ----
  // The chosen channel's keys as text; none without a chosen channel that has a track.
  std::optional<std::string> CopyText();
  // Replaces the chosen channel's keys with those of the text, when at least one key reads. A
  // text with a line that is no key comes back with a message for the user (PasteKeys).
  TPasteResult Paste(std::string_view text);
  TAnimContextMenu ContextPopup(std::optional<std::string_view> clipboardText) const;

 private:
  TAnimClip* Clip();
  bool OwnsKey(const TAnimKey* key);
  TAnimKey* ValidKey(TAnimKey* key);
  void ForgetClipRefs();
  void CheckLibrary();
  void ClearSelection();
  void ComputeGraph(const TGraphLayout& layout);
  void RepaintPanel();
  int ClipIndex(const TAnimClip* clip) const;
  // What the key edits of the clip work with: the scene, the selection, the base clip and the
  // slider's time.
  TKeyEditContext EditContext();
  // Writes the library into its container when the clips differ from it; true when written.
  bool WriteBack();

  TAnimationState& animation_;
  ITrackPanel& panel_;
  IAnimEditorHost& host_;
  TAnimTreeItem tree_;
  TTrackMenus menus_;
  TGraphPicture picture_;
  TGraphLayout pictureLayout_;
  float pictureMaxHeight_ = 0;
  std::uint64_t generation_ = 0;
  const TAnimClip* seenClip_ = nullptr;
};

}  // namespace dravik
