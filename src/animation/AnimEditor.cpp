/*
 * Builds the views the animation editor shows for the current clip and turns the window's tree,
 * menu, graph-panel and 3D-view events into edits of that clip. The views are a tree of nodes,
 * properties, axes and keys, the add and delete track menus, and the graph curves with their key
 * marks. TAnimEditor keeps raw pointers into the current clip's tracks: the selected and hovered
 * keys, the key hit list and the current track. CheckLibrary compares the library's generation and
 * the current clip with what it last saw, and drops those pointers when either has changed. Most
 * entry points call CheckLibrary or Clip() first. After an edit, the graph is redrawn through
 * UpdateGraph or RepaintPanel, and the tree and menus are rebuilt. WriteBack writes the library
 * into its container only when the two differ.
 */
#include "animation/AnimEditor.h"

#include <algorithm>
#include <utility>

#include "animation/AnimationState.h"
#include "animation/KeyEditing.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"
#include "scene/SceneRoot.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// Images of the window's tree image list.
enum : int {
  // Positions in the tree's image list; property items use image 0, which is passed directly where
  // they are made.
  kImageDummys = 4,
  kImageNode = 5,
  kImageAxis = 7,
  kImageKey = 8,
  kImageClip = 9,
};

// A null caption marks a key kind the editor does not know. BuildAnimClipTree then makes no
// property item for it, and no axis or key items below its node. Both Childs kinds share one
// caption.
const char* PropertyCaption(std::uint16_t kind) {
  switch (kind) {
    case kkPos: return "Position";
    case kkRotation: return "Rotate";
    case kkScale: return "Scale";
    case kkRescale: return "Rescale";
    case kkTexPos: return "Texture";
    case kkChilds:
    case kkChildsEdited: return "Childs";
    default: return nullptr;
  }
}

// Axes 0 to 2 map to X, Y and Z. Any other axis gets null, and callers skip that channel.
const char* AxisCaption(std::uint32_t axis) {
  switch (axis) {
    case 0: return "X";
    case 1: return "Y";
    case 2: return "Z";
    default: return nullptr;
  }
}

TAnimTreeItem TreeItem(std::string caption, int image, int level, std::string nodeName = {}) {
  TAnimTreeItem item;
  item.Caption = std::move(caption);
  item.ImageIndex = image;
  item.Level = level;
  item.NodeName = std::move(nodeName);
  return item;
}

// Only "GR" nodes become items, each one level below its parent item. Any other node is passed
// through, so the GR nodes beneath it hang from the nearest GR ancestor's item, or from the root.
// The recursion fills the item just pushed through parent.Items.back(). That reference holds
// because the recursion only adds to the new item's own Items.
void AddDummies(TMesh& node, TAnimTreeItem& parent) {
  for (const auto& child : node.Children) {
    if (!child) continue;
    if (child->Kind == "GR") {
      TAnimTreeItem item = TreeItem(child->Name, kImageNode, parent.Level + 1);
      item.Mesh = child.get();
      parent.Items.push_back(std::move(item));
      AddDummies(*child, parent.Items.back());
    } else {
      AddDummies(*child, parent);
    }
  }
}

// The scene's nodes as the track menus list them.
class TrackMenuBuilder {
 public:
  // With a null clip no track is found, so every channel goes to the Add side.
  explicit TrackMenuBuilder(const TAnimClip* clip) : clip_(clip) {}

  // When restricted is set, only an SS node with a texture matrix gets entries; children are still
  // visited. BO children are skipped with their whole subtree. So is a child whose name already
  // has entries, which keeps one entry per name. The root is visited restricted, and BM, SH, SK
  // and SS children are visited restricted too.
  void Visit(const TMesh& node, bool restricted) {
    if (!restricted || (node.Kind == "SS" && node.Attr.HasTextureMatrix)) Entries(node);
    for (const auto& child : node.Children) {
      if (!child || child->Kind == "BO") continue;
      if (std::find(listed_.begin(), listed_.end(), child->Name) != listed_.end()) continue;
      const std::string& kind = child->Kind;
      Visit(*child, kind == "BM" || kind == "SH" || kind == "SK" || kind == "SS");
    }
  }

  TTrackMenus Menus;

 private:
  // Returns the first track with this node name and key type.
  const TKeyData* FindTrack(const std::string& node, std::uint32_t keyType) const {
    if (!clip_) return nullptr;
    for (const TKeyData& track : clip_->Tracks)
      if (track.TypeKey.NodeName == node && track.TypeKey.KeyType == keyType) return &track;
    return nullptr;
  }

  // A channel goes to the Delete side when the clip has its track, else to the Add side.
  void Channel(TMenuItemDesc& add, TMenuItemDesc& del, const std::string& node, const char* caption,
               std::uint32_t keyType) const {
    // The Delete item carries the track's own TypeKey. The Add item builds one from the node name
    // and key type, with its middle field false.
    if (const TKeyData* track = FindTrack(node, keyType)) {
      TMenuItemDesc& item = AddMenuItem(del, caption);
      item.Action = TMenuAction::DeleteTrack;
      item.TypeKey = track->TypeKey;
    } else {
      TMenuItemDesc& item = AddMenuItem(add, caption);
      item.Action = TMenuAction::AddTrack;
      item.TypeKey = {node, false, keyType};
    }
  }

  // One sub-item per axis: 3 (X, Y, Z) for the transform properties and 2 (X, Y) for texture.
  void Property(TMenuItemDesc& addNode, TMenuItemDesc& delNode, const std::string& node,
                const char* caption, std::uint16_t kind, int axes) const {
    TMenuItemDesc add = MenuItem(caption), del = MenuItem(caption);
    for (int axis = 0; axis < axes; ++axis)
      Channel(add, del, node, AxisCaption(static_cast<std::uint32_t>(axis)),
              MakeKeyType(kind, static_cast<std::uint32_t>(axis)));
    // Only what can be done is offered: an empty property item is not kept.
    if (!add.Items.empty()) addNode.Items.push_back(std::move(add));
    if (!del.Items.empty()) delNode.Items.push_back(std::move(del));
  }

  // The name is recorded before any children are visited, so that Visit skips later nodes with the
  // same name. Transform properties appear only for nodes with a non-zero TransformKind. Childs
  // appears only on CS nodes, and kkChildsEdited is passed itself as the key type.
  void Entries(const TMesh& node) {
    listed_.push_back(node.Name);
    TMenuItemDesc add = MenuItem(node.Name), del = MenuItem(node.Name);
    if (node.TransformKind != 0) {
      Property(add, del, node.Name, "Position", kkPos, 3);
      Property(add, del, node.Name, "Rotate", kkRotation, 3);
      Property(add, del, node.Name, "Scale", kkScale, 3);
      Property(add, del, node.Name, "ReScale", kkRescale, 3);
    }
    if (node.Attr.HasTextureMatrix) Property(add, del, node.Name, "Texture", kkTexPos, 2);
    if (node.Kind == "CS") Channel(add, del, node.Name, "Childs", kkChildsEdited);
    if (!add.Items.empty()) Menus.Add.Items.push_back(std::move(add));
    if (!del.Items.empty()) Menus.Delete.Items.push_back(std::move(del));
  }

  const TAnimClip* clip_;
  std::vector<std::string> listed_;
};

}  // namespace

// ---- Trees --------------------------------------------------------------------------------------

TAnimTreeBuild BuildAnimClipTree(TAnimClip& clip, TMesh* sceneRoot, const TMesh* selectedMesh,
                                 std::uint32_t selectedKeyType) {
  // Groups tracks by comparing each one with the previous shown track. A node gets a single item
  // only where its tracks are adjacent; callers sort the tracks after loads and track adds.
  // Without a selected mesh the tree stops at the property level (levels 0 to 2).
  TAnimTreeBuild b;
  b.Root = TreeItem(clip.Name, kImageClip, 0);
  TAnimTreeItem* node = nullptr;
  TAnimTreeItem* property = nullptr;
  const TKeyData* previous = nullptr;
  for (TKeyData& track : clip.Tracks) {
    const TTypeKey& channel = track.TypeKey;
    if (selectedMesh && channel.NodeName != selectedMesh->Name) continue;
    const std::uint16_t kind = KeyKind(channel.KeyType);
    const bool newNode = !previous || channel.NodeName != previous->TypeKey.NodeName;
    const bool newKind = !previous || kind != KeyKind(previous->TypeKey.KeyType);
    previous = &track;
    if (newNode) {
      TAnimTreeItem item = TreeItem(channel.NodeName, kImageNode, 1, channel.NodeName);
      // The item's Mesh is null when there is no scene or no node of that name; the item is kept
      // anyway.
      item.Mesh = sceneRoot ? sceneRoot->FindByName(channel.NodeName) : nullptr;
      b.Root.Items.push_back(std::move(item));
      node = &b.Root.Items.back();
    }
    if (newNode || newKind) {
      // Reset first, so that a track of an unknown kind does not add its axes under the previous
      // property.
      property = nullptr;
      const char* caption = PropertyCaption(kind);
      if (caption) {
        node->Items.push_back(TreeItem(caption, 0, 2, channel.NodeName));
        property = &node->Items.back();
        // On the selected node a Childs property limits dragged key values to the node's child
        // count, which is passed to DragKey later.
        if (IsChildsKind(kind) && selectedMesh) {
          b.ChildsLimitOn = true;
          b.ChildsLimit = static_cast<int>(selectedMesh->Children.size());
        }
      }
    }
    // A kind the editor does not know gets no items below its node.
    if (!property || !selectedMesh) continue;
    // A chosen channel (non-zero key type) leaves only its own axis item in the tree.
    if (selectedKeyType != 0 && selectedKeyType != channel.KeyType) continue;
    const char* axisCaption = AxisCaption(KeyAxis(channel.KeyType));
    if (!axisCaption) continue;
    TAnimTreeItem axis = TreeItem(axisCaption, kImageAxis, 3, channel.NodeName);
    axis.KeyType = channel.KeyType;
    b.ToolsEnabled = !(kind == kkTexPos || IsChildsKind(kind) || selectedMesh->TransformKind == 0);
    // Key items point straight at the keys. The editor checks such a pointer with ValidKey before
    // using it. A key at 0.5 with value 2 reads "0.50s = 2.00".
    for (TAnimKey& key : track.Keys) {
      TAnimTreeItem item =
          TreeItem(Format("%.2fs = %.2f", {key.Time, key.Value}), kImageKey, 4, channel.NodeName);
      item.Key = &key;
      axis.Items.push_back(std::move(item));
    }
    property->Items.push_back(std::move(axis));
  }
  return b;
}

std::optional<TAnimTreeItem> BuildDummyTree(TMesh* node) {
  // No node gives no tree at all, not an empty "Dummys" root.
  if (!node) return std::nullopt;
  TAnimTreeItem root = TreeItem("Dummys", kImageDummys, 0);
  AddDummies(*node, root);
  return root;
}

TDummyMenuState DummyMenuState(const TMesh* dummy) {
  // A null dummy gives both flags false. Otherwise the first flag is true, and the second is true
  // only when the dummy has exactly one child.
  if (!dummy) return {};
  return {true, dummy->Children.size() == 1};
}

std::unique_ptr<TMesh>& DummyAttachSlot(TMesh& dummy, TSceneRoot& scene) {
  // Leaves exactly one child slot and returns it for the caller to fill. An empty dummy gets a
  // new, empty slot. Every child after the first is passed to scene.Put with null before resize
  // drops its slot. The first child is returned as it is.
  if (dummy.Children.empty()) dummy.Children.emplace_back();
  for (std::size_t i = 1; i < dummy.Children.size(); ++i) scene.Put(dummy.Children[i], nullptr);
  dummy.Children.resize(1);
  return dummy.Children.front();
}

void DetachDummyMeshes(TMesh& dummy, TSceneRoot& scene) {
  // Each child is passed to scene.Put with null before the list is emptied.
  for (auto& child : dummy.Children) scene.Put(child, nullptr);
  dummy.Children.clear();
}

// ---- Menus --------------------------------------------------------------------------------------

TMenuItemDesc& AddMenuItem(TMenuItemDesc& parent, std::string caption) {
  // The returned reference stays valid only until parent.Items grows again.
  parent.Items.push_back(MenuItem(std::move(caption)));
  return parent.Items.back();
}

TTrackMenus BuildAnimTrackMenus(const TMesh* sceneRoot, const TAnimClip* clip) {
  // A null scene gives empty Add and Delete menus. The root is visited restricted, like the
  // children of mesh-like nodes.
  TrackMenuBuilder builder(clip);
  if (sceneRoot) builder.Visit(*sceneRoot, true);
  return std::move(builder.Menus);
}

void BuildMeshDescMenu(TMenuItemDesc& menu, const TContainers& containers) {
  // ContainerIndex is the position among all containers, skipped ones included, not the position
  // in the menu.
  menu.Items.clear();
  for (std::int32_t i = 0; i < containers.Count(); ++i) {
    const TContainer* c = containers.Get(i);
    if (!c || c->Type != XTypes::XMeshDescriptor) continue;
    TMenuItemDesc& item = AddMenuItem(menu, c->Name);
    item.Action = TMenuAction::AttachMesh;
    item.ContainerIndex = i;
  }
}

std::string AnimExportFileName(const std::string& lastOpenFile, const std::string& clipName) {
  // The open file's name with the clip name in brackets, and a .zac extension.
  return Format("%s[%s].zac", {FileNameOnly(lastOpenFile), SanitizeFileName(clipName)});
}

TEditChoice EditChoiceFromResult(int modalResult) {
  // Modal result 2 means Clone, 3 means New, and any other value means Edit.
  switch (modalResult) {
    case 2: return TEditChoice::Clone;
    case 3: return TEditChoice::New;
    default: return TEditChoice::Edit;
  }
}

// ---- The editor ---------------------------------------------------------------------------------

TAnimEditor::TAnimEditor(TAnimationState& animation, ITrackPanel& panel, IAnimEditorHost& host)
    : animation_(animation), panel_(panel), host_(host), generation_(animation.Clips.Generation()),
      seenClip_(animation.CurrentClip()) {}

TAnimClip* TAnimEditor::Clip() {
  // Every access through Clip() first drops pointers left over from a replaced library or clip.
  CheckLibrary();
  return animation_.CurrentClip();
}

void TAnimEditor::CheckLibrary() {
  // Nothing is forgotten while the library generation and the current clip are both unchanged.
  if (animation_.Clips.Generation() == generation_ && animation_.CurrentClip() == seenClip_) return;
  generation_ = animation_.Clips.Generation();
  seenClip_ = animation_.CurrentClip();
  ForgetClipRefs();
}

void TAnimEditor::ForgetClipRefs() {
  // Clears everything that points into the clip. SelectedMesh, SelectedKeyType and
  // SelectedTrackNode name scene nodes and channels, so they are kept. A drag ends because the
  // dragged key is among the pointers cleared.
  SelectedKey = nullptr;
  HoveredKey = nullptr;
  CurrentTrack = nullptr;
  KeyHitList.clear();
  picture_ = {};
  KeyDragging = false;
}

bool TAnimEditor::OwnsKey(const TAnimKey* key) {
  // Searches every track of the current clip for this pointer, so that a key pointer from an
  // earlier tree or hit list is used only while it is still in the clip.
  const TAnimClip* clip = animation_.CurrentClip();
  if (!key || !clip) return false;
  return std::any_of(clip->Tracks.begin(), clip->Tracks.end(),
                     [key](const TKeyData& t) { return TAnimClip::IndexOfKey(t, key) >= 0; });
}

TAnimKey* TAnimEditor::ValidKey(TAnimKey* key) { return OwnsKey(key) ? key : nullptr; }

void TAnimEditor::ClearSelection() {
  SelectedMesh = nullptr;
  SelectedKey = nullptr;
  SelectedKeyType = 0;
  host_.SetSelectedId(0);
}

int TAnimEditor::ClipIndex(const TAnimClip* clip) const {
  // Returns -1 when the clip is not in the library.
  for (std::size_t i = 0; i < animation_.Clips.Clips.size(); ++i)
    if (animation_.Clips.Clips[i].get() == clip) return static_cast<int>(i);
  return -1;
}

TKeyEditContext TAnimEditor::EditContext() {
  // The selected key is checked again, so SetKey and RecordEdit never get a key that has left the
  // clip.
  return {host_.SceneRoot(), SelectedMesh, ValidKey(SelectedKey), animation_.BaseClip(),
          panel_.Slider()};
}

// Returns true only when it wrote. If SaveToContainer throws, LibraryWritten is not called.
bool TAnimEditor::WriteBack() {
  // A refresh of the graph marks the library for writing; the document changes only where the
  // clips differ from what its container holds.
  if (animation_.Clips.MatchesContainer()) return false;
  animation_.Clips.SaveToContainer();
  host_.LibraryWritten();
  return true;
}

// ---- Clip box, import, opening and closing ------------------------------------------------------

void TAnimEditor::ChooseClip(int index) {
  // An index outside 0..Count-1 leaves no current clip. The references are dropped even when the
  // same clip is chosen again. GraphDirty lets ComputeGraph draw curves again.
  animation_.Clock.Start();
  const TAnimClips& clips = animation_.Clips;
  animation_.SetCurrentClip(index >= 0 && index < clips.Count() ? clips.GetClip(index) : nullptr);
  CheckLibrary();
  ForgetClipRefs();
  GraphDirty = true;
  UpdateGraph();
  host_.SetLabelTime(Format("%.2f sec", {animation_.Clock.Duration}));
}

// Loads the file into the current clip in place. The references are dropped before the sort moves
// the tracks. The clip box then takes the clip's new name.
void TAnimEditor::ImportClip(const std::string& fileName) {
  TAnimClip* clip = Clip();
  if (!clip) return;
  clip->LoadFromFile(fileName);
  ForgetClipRefs();
  clip->SortTracks();
  const int index = ClipIndex(clip);
  if (index >= 0) animation_.Clips.Names[static_cast<std::size_t>(index)] = clip->Name;
  host_.SetClipBox(animation_.Clips.Names, index);
  ClearSelection();
  RepaintPanel();
  if (EditorOpen) {
    BuildAnimClipTree();
    BuildTrackMenus();
  }
  ChooseClip(index);
  // Held only in memory, the clip would be lost with the next scene build.
  WriteBack();
}

// Returns the new clip's position, or -1 when nothing was added. Clone without a current clip
// falls back to editing whatever is there. A new clip starts with a 1-second duration.
int TAnimEditor::OpenEditor(TEditChoice choice, const std::string& name) {
  CheckLibrary();
  EditorOpen = true;
  KeyDragging = Stretching = TreeRebuildPending = false;
  int added = -1;
  TAnimClip* source = animation_.CurrentClip();
  if ((choice == TEditChoice::Clone && source) || choice == TEditChoice::New) {
    auto clip = std::make_unique<TAnimClip>();
    if (choice == TEditChoice::Clone) clip->Assign(*source);
    else clip->Duration = 1.0f;
    clip->Name = name;
    TAnimClip* made = clip.get();
    added = animation_.Clips.AddClip(std::move(clip));
    host_.SetClipBox(animation_.Clips.Names, added);
    animation_.SetCurrentClip(made);
    // The current clip has changed, so this drops the references held into the old one.
    CheckLibrary();
  }
  ClearSelection();
  panel_.SetCanSlide(true);
  if (added >= 0) {
    // The graph and the time label show the new clip, not the one it was made beside.
    UpdateGraph();
    host_.SetLabelTime(Format("%.2f sec", {animation_.Clock.Duration}));
  } else {
    RepaintPanel();
  }
  BuildAnimClipTree();
  BuildTrackMenus();
  // Set after UpdateGraph, which sets it itself. So only an added clip counts as a change when the
  // editor opens.
  AnimDirty = added >= 0;
  return added;
}

// Writes back only when AnimDirty is set, which each UpdateGraph does. WriteBack then compares the
// library with its container and returns false when they match. The index is taken before
// WriteBack, and the clip box and graph are reset only after a write.
void TAnimEditor::CloseEditor() {
  CheckLibrary();
  EditorOpen = false;
  KeyDragging = Stretching = TreeRebuildPending = false;
  panel_.SetCanSlide(false);
  panel_.SetSlider(0);
  // The stretch handle's cursor would outlast the editor.
  if (panel_.PanelCursor() == crStretchGrab || panel_.PanelCursor() == crStretching)
    panel_.SetPanelCursor(crPanelDefault);
  ClearSelection();
  RepaintPanel();
  if (!AnimDirty) return;
  UpdateGraph();
  const int index = ClipIndex(animation_.CurrentClip());
  if (!WriteBack()) return;
  host_.SetClipBox(animation_.Clips.Names, index);
  ChooseClip(index);
}

bool TAnimEditor::ChangedFromDocument() const {
  // False while the editor is closed or the library is bound to no container.
  const TAnimClips& clips = animation_.Clips;
  return EditorOpen && clips.Container() && !clips.MatchesContainer();
}

// ---- The animation tree -------------------------------------------------------------------------

void TAnimEditor::BuildAnimClipTree() {
  // With no clip the previous tree stays. ChildsLimit keeps its old value while the limit is off.
  // AnimToolsEnabled changes only when an axis item was built.
  TAnimClip* clip = Clip();
  if (!clip) return;
  TAnimTreeBuild b =
      dravik::BuildAnimClipTree(*clip, host_.SceneRoot(), SelectedMesh, SelectedKeyType);
  ChildsLimitOn = b.ChildsLimitOn;
  if (b.ChildsLimitOn) ChildsLimit = b.ChildsLimit;
  if (b.ToolsEnabled) AnimToolsEnabled = *b.ToolsEnabled;
  // The old items live until the window has let go of them.
  const TAnimTreeItem old = std::exchange(tree_, std::move(b.Root));
  host_.AnimTreeChanged();
}

// Level 0 is the clip, 1 a node, 3 an axis channel and 4 a key. Levels 1 and 3 leave the rebuild
// to TreeMouseUp through TreeRebuildPending. Level 2 does nothing.
void TAnimEditor::TreeChanging(const TAnimTreeItem& item) {
  CheckLibrary();
  RootSelected = item.Level == 0;
  if (!item.HasData()) return;
  switch (item.Level) {
    case 1: {
      // Looked up again: the item may have outlived the node it was made for.
      TMesh* root = host_.SceneRoot();
      TMesh* mesh = root ? root->FindByName(item.NodeName) : nullptr;
      if (!mesh) return;
      SelectedKeyType = 0;
      SelectedMesh = mesh;
      host_.SetSelectedId(mesh->Index);
      host_.RepaintView();
      host_.SetToolsEnabled(true, false);
      UpdateGraph();
      TreeRebuildPending = true;
      break;
    }
    case 3:
      SelectedKeyType = item.KeyType;
      SelectedTrackNode = item.NodeName;
      UpdateGraph();
      TreeRebuildPending = true;
      break;
    case 4:
      // The item's key may no longer be in the clip; in that case the selection does not change.
      if (TAnimKey* key = ValidKey(item.Key)) {
        SelectedKey = key;
        panel_.SetSlider(key->Time);
        RepaintPanel();
      }
      break;
    default: break;
  }
}

void TAnimEditor::TreeMouseUp() {
  if (TreeRebuildPending) BuildAnimClipTree();
  TreeRebuildPending = false;
  host_.SetToolsEnabled(AnimToolsEnabled, false);
}

void TAnimEditor::TreeDblClick() {
  // Acts only when the clip's root item is selected. It drops the node, channel and key selection
  // and rebuilds the tree with every node and no axes.
  if (!RootSelected) return;
  host_.SetSelectedId(0);
  SelectedKey = nullptr;
  SelectedKeyType = 0;
  host_.ClearManipulatorHover();
  SelectedMesh = nullptr;
  AnimToolsEnabled = false;
  BuildAnimClipTree();
  UpdateGraph();
  host_.SetToolsEnabled(AnimToolsEnabled, true);
  host_.RepaintView();
}

// ---- The track menus ----------------------------------------------------------------------------

void TAnimEditor::BuildTrackMenus() {
  // The old menus live until after the host has been told of the new ones.
  const TTrackMenus old = std::exchange(menus_, BuildAnimTrackMenus(host_.SceneRoot(), Clip()));
  host_.TrackMenusChanged();
}

void TAnimEditor::AddElement(TTypeKey typeKey) {
  // The new track moves from the Add menu to the Delete menu once the menus are rebuilt. Setting
  // RootSelected makes TreeDblClick run, which clears the selection and rebuilds the tree and
  // graph.
  TAnimClip* clip = Clip();
  if (!clip) return;
  TKeyEditContext ctx = EditContext();
  clip->AddTrack(typeKey, ctx);
  ForgetClipRefs();
  clip->SortTracks();
  BuildTrackMenus();
  RootSelected = true;
  TreeDblClick();
}

void TAnimEditor::DelElement(TTypeKey typeKey) {
  // Same sequence as AddElement, without a sort.
  TAnimClip* clip = Clip();
  if (!clip) return;
  clip->DeleteTrack(typeKey);
  ForgetClipRefs();
  BuildTrackMenus();
  RootSelected = true;
  TreeDblClick();
}

// ---- The graph ----------------------------------------------------------------------------------

void TAnimEditor::UpdateGraph() {
  // With no clip everything drawn is cleared. Otherwise AnimDirty is set, the width follows the
  // duration and the height follows the shown values. The height stays fixed during a key drag, so
  // the scale does not move under the pointer.
  TAnimClip* clip = Clip();
  if (!clip) {
    picture_ = {};
    KeyHitList.clear();
    CurrentTrack = nullptr;
    return;
  }
  AnimDirty = true;
  TSingleRectPers& area = panel_.AreaSize();
  area.SetMaxWidth(clip->Duration);
  // The selected key is carried through the re-sort, so that a key dragged past its neighbour
  // stays the selected one.
  SelectedKey = ValidKey(SelectedKey);
  const TValueRange range =
      GraphValueRange(*clip, {EditorOpen, SelectedMesh, SelectedKeyType}, &SelectedKey);
  if (!KeyDragging) {
    area.SetMaxHeight(range.Hi);
    area.SetMinHeight(range.Lo);
  }
  // The clock plays the clip at its current length, including while a stretch changes it.
  animation_.Clock.Duration = clip->Duration;
  HoveredKey = nullptr;  // the re-sort may have put another key where it pointed
  RepaintPanel();
}

void TAnimEditor::RefreshGraph() {
  CheckLibrary();
  RepaintPanel();
}

const TGraphPicture& TAnimEditor::GraphFor(const TGraphLayout& layout) {
  // Recomputes only when the layout or the panel's value height has changed since the last
  // computation; otherwise the cached picture is returned.
  CheckLibrary();
  if (!(layout == pictureLayout_) || panel_.AreaSize().MaxHeight() != pictureMaxHeight_)
    ComputeGraph(layout);
  return picture_;
}

void TAnimEditor::ResetGraphDirty() {
  // With GraphDirty false, ComputeGraph draws no curves until ChooseClip sets it again.
  GraphDirty = false;
  picture_ = {};
  KeyHitList.clear();
  CurrentTrack = nullptr;
}

void TAnimEditor::LibraryChanged() {
  // Takes the library's current state as seen and drops every clip pointer, whether or not
  // anything changed.
  generation_ = animation_.Clips.Generation();
  seenClip_ = animation_.CurrentClip();
  ForgetClipRefs();
}

void TAnimEditor::RepaintPanel() {
  ComputeGraph(panel_.Layout());
  panel_.Repaint();
}

void TAnimEditor::ComputeGraph(const TGraphLayout& layout) {
  // The layout and height are recorded first, even when nothing is drawn, so that GraphFor does
  // not recompute for the same layout.
  const float maxHeight = panel_.AreaSize().MaxHeight();
  pictureLayout_ = layout;
  pictureMaxHeight_ = maxHeight;
  picture_.Curves.clear();
  KeyHitList.clear();
  CurrentTrack = nullptr;
  TAnimClip* clip = animation_.CurrentClip();
  if (!GraphDirty || !clip) return;

  const TGraphFilter filter{EditorOpen, SelectedMesh, SelectedKeyType};
  int marked = 0;
  TKeyData* markedTrack = nullptr;
  std::vector<TPixel> points;
  for (std::size_t j = 0; j < clip->Tracks.size(); ++j) {
    TKeyData& track = clip->Tracks[j];
    if (!IsTrackShown(track, filter)) continue;
    TGraphCurve curve;
    // The pen follows the track's position among all tracks, hidden ones included.
    curve.Pen = TrackPenColor(j);
    points.clear();
    for (const TAnimKey& key : track.Keys) points.push_back(KeyPixel(layout, maxHeight, key));
    // n keys give n - 1 segments; a single key gives none.
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
      curve.Segments.push_back(
          CurveSegment(points[k], points[k + 1], track.Keys[k], track.Keys[k + 1]));
    if (EditorOpen) {
      // Counts the shown tracks that carry takeable marks. For example, X and Y of a selected
      // node's Position give 2, so CurrentTrack stays null.
      if (SelectedMesh) {
        markedTrack = &track;
        ++marked;
      }
      for (std::size_t k = 0; k < points.size(); ++k) {
        TAnimKey* key = &track.Keys[k];
        const TPixelRect rect = KeyMarkRect(points[k]);
        // Without a selected node the marks of several nodes are shown but cannot be taken.
        TRGB fill = kFixedKeyFill;
        if (SelectedMesh) {
          fill = key == SelectedKey ? kSelectedKeyFill : kKeyFill;
          KeyHitList.push_back({key, rect});
        }
        curve.Marks.push_back({rect, fill});
      }
    }
    picture_.Curves.push_back(std::move(curve));
  }
  // A double-click adds keys only while exactly one track is shown with marks.
  CurrentTrack = marked == 1 ? markedTrack : nullptr;
}

// ---- The track panel's mouse --------------------------------------------------------------------

void TAnimEditor::MouseDown(int x, int y) {
  (void)y;
  // The cursor, set by MouseMove, decides the action. The default cursor clears the selected key,
  // key-move starts a drag of the selected key, key-select takes the hovered key, and stretch-grab
  // records the start time.
  CheckLibrary();
  switch (panel_.PanelCursor()) {
    case crPanelDefault:
      SelectedKey = nullptr;
      RepaintPanel();
      break;
    case crKeyMove:
      if (ValidKey(SelectedKey)) KeyDragging = true;
      break;
    case crKeySelect:
      SelectedKey = ValidKey(HoveredKey);
      UpdateGraph();
      HoveredKey = nullptr;
      break;
    case crStretchGrab: {
      // A clip changes only while the editor is open; the cursor may be left from before.
      if (!EditorOpen) break;
      const TGraphLayout layout = panel_.Layout();
      if (layout.XScale == 0) break;  // no time to grab on a panel too small for its grid
      Stretching = true;
      StretchStartTime = PanelTimeAt(layout, x);
      panel_.SetPanelCursor(crStretching);
      break;
    }
    default: break;
  }
}

// Hovering over a mark only changes the cursor and HoveredKey. A drag moves the selected key to
// the pointer's time and value. A stretch sets the duration from the pointer and shows it in the
// time label.
void TAnimEditor::MouseMove(int x, int y) {
  CheckLibrary();
  const TGraphLayout layout = panel_.Layout();
  if (panel_.PanelCursor() == crPanelDefault) {
    if (TAnimKey* hit = KeyHitAt(KeyHitList, x, y)) {
      if (hit == SelectedKey) {
        panel_.SetPanelCursor(crKeyMove);
      } else {
        panel_.SetPanelCursor(crKeySelect);
        HoveredKey = hit;
      }
    }
  }
  // A scale of 0 would put the key at a time and value the panel cannot show.
  if (KeyDragging && ValidKey(SelectedKey) && layout.XScale != 0 && layout.YScale != 0) {
    DragKey(*SelectedKey, x, PanelTimeAt(layout, x), PanelValueAt(layout, panel_.AreaSize(), y),
            ChildsLimitOn, ChildsLimit);
    UpdateGraph();
  }
  if (EditorOpen && !Stretching && OverStretchStrip(x, y, layout.GraphRight, layout.ClientHeight))
    panel_.SetPanelCursor(crStretchGrab);
  TAnimClip* clip = animation_.CurrentClip();
  if (Stretching && EditorOpen && clip) {
    clip->Duration = StretchDuration(layout.GraphRight, x, StretchStartTime);
    panel_.SetPanelCursor(crStretching);
    host_.SetLabelTime(Format("%.2f sec", {clip->Duration}));
    UpdateGraph();
  }
}

void TAnimEditor::MouseUp() {
  Stretching = false;
  // After a drag the tree is rebuilt, because its key items show times and values.
  if (!KeyDragging) return;
  BuildAnimClipTree();
  KeyDragging = false;
  UpdateGraph();
}

void TAnimEditor::DblClick(int x, int y) {
  // On a selected key, a double-click deletes it. On an empty part of the panel, it adds a key to
  // the one marked track at the pointer's time and value. OwnsTrack is checked because
  // CurrentTrack may be left over from an earlier picture.
  TAnimClip* clip = Clip();
  if (!clip) return;
  const int cursor = panel_.PanelCursor();
  if (cursor == crKeyMove) {
    if (TAnimKey* key = ValidKey(SelectedKey)) clip->DeleteKey(key);
    SelectedKey = nullptr;
    HoveredKey = nullptr;
    KeyDragging = false;
    BuildAnimClipTree();
    UpdateGraph();
    return;
  }
  if (cursor != crPanelDefault || !CurrentTrack || !clip->OwnsTrack(CurrentTrack)) return;
  const TGraphLayout layout = panel_.Layout();
  if (layout.XScale == 0 || layout.YScale == 0) return;
  TKeyEditContext ctx = EditContext();
  // The track's own channel: with no channel chosen in the tree the base clip's offset would
  // otherwise be looked up for channel 0 and left out of the stored value.
  clip->SetKey(CurrentTrack, CurrentTrack->TypeKey.KeyType, PanelTimeAt(layout, x), 0,
               PanelValueAt(layout, panel_.AreaSize(), y), ctx);
  // The context comes back from SetKey holding the key it set, which becomes the selection.
  SelectedKey = ctx.SelectedKey;
  HoveredKey = nullptr;
  BuildAnimClipTree();
  UpdateGraph();
}

// ---- The 3D view's selection and drags ----------------------------------------------------------

std::optional<int> TAnimEditor::SelectViewNode(std::int32_t id) {
  // Returns the node's TransformKind, or nothing when there is no scene or no node with that
  // index.
  TMesh* root = host_.SceneRoot();
  SelectedMesh = root ? root->FindByIndex(id) : nullptr;
  if (!SelectedMesh) return std::nullopt;
  return SelectedMesh->TransformKind;
}

void TAnimEditor::RecordDrag(TNavigationState& drag) {
  // Records the 3D view's drag as key edits on the current clip; the tree and graph are rebuilt
  // afterwards.
  TAnimClip* clip = Clip();
  if (!clip) return;
  TKeyEditContext ctx = EditContext();
  clip->RecordEdit(drag, ctx);
  // New tracks may have moved the clip's tracks: nothing that points into them is kept but the
  // key the recording set last (a track's keys stay where they are when its track moves), which
  // is the selected one, as after any key set.
  ForgetClipRefs();
  SelectedKey = ValidKey(ctx.SelectedKey);
  UpdateGraph();
  BuildAnimClipTree();
}

// ---- Clipboard ----------------------------------------------------------------------------------

std::optional<std::string> TAnimEditor::CopyText() {
  // Needs a channel chosen in the tree. The track is found by SelectedTrackNode, the node chosen
  // with the channel, not by SelectedMesh.
  TAnimClip* clip = Clip();
  if (!clip || SelectedKeyType == 0) return std::nullopt;
  const TKeyData* track = clip->FindTrack(SelectedTrackNode, SelectedKeyType);
  if (!track) return std::nullopt;
  return KeysToClipboardText(track->Keys);
}

// Pastes into the chosen channel's track. When nothing changed, the result returns with every
// pointer left as it was.
TPasteResult TAnimEditor::Paste(std::string_view text) {
  TAnimClip* clip = Clip();
  if (!clip || SelectedKeyType == 0) return {};
  TKeyData* track = clip->FindTrack(SelectedTrackNode, SelectedKeyType);
  if (!track) return {};
  SelectedKey = ValidKey(SelectedKey);
  TPasteResult pasted = PasteKeys(*track, text, SelectedKey);
  if (!pasted.Changed) return pasted;
  HoveredKey = nullptr;
  KeyHitList.clear();
  KeyDragging = false;
  UpdateGraph();
  BuildAnimClipTree();  // its key items named the keys that were replaced
  return pasted;
}

// Copy needs only a chosen channel. Paste also needs clipboard text that CanPasteKeys accepts.
TAnimContextMenu TAnimEditor::ContextPopup(std::optional<std::string_view> clipboardText) const {
  TAnimContextMenu menu;
  menu.CopyEnabled = SelectedKeyType != 0;
  menu.PasteEnabled = SelectedKeyType != 0 && clipboardText && CanPasteKeys(*clipboardText);
  return menu;
}

}  // namespace dravik
