#include "animation/AnimEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimTestSupport.h"
#include "animation/AnimationState.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "scene/SceneRoot.h"
#include "scene/ViewNavigation.h"
#include "scene/ZypMeshLib.h"
#include "support/FakeUiLinks.h"
#include "support/SampleFile.h"
#include "support/TempDir.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Clip;
using test::K;
using test::Track;

const std::uint32_t kPosX = MakeKeyType(kkPos, 0);
const std::uint32_t kPosY = MakeKeyType(kkPos, 1);
const std::uint32_t kRotZ = MakeKeyType(kkRotation, 2);

// ---- Fakes of the window ------------------------------------------------------------------------

// The track panel as the window sets it up, at a fixed size. Like the real panel it leaves its
// cursor to its users; tests put it back to the default where the panel would.
struct FakePanel : ITrackPanel {
  TSingleRectPers area;
  float slider = 0;
  bool canSlide = false;
  int cursor = crPanelDefault;
  int width = 607, height = 230, textHeight = 13;
  int repaints = 0;

  FakePanel() {
    area.SetMinHeight(-100);
    area.SetMinWidth(0);
    area.SetMaxHeight(100);
    area.SetMaxWidth(1);
  }
  TSingleRectPers& AreaSize() override { return area; }
  float Slider() const override { return slider; }
  void SetSlider(float time) override { slider = time; }
  bool CanSlide() const override { return canSlide; }
  void SetCanSlide(bool on) override { canSlide = on; }
  int PanelCursor() const override { return cursor; }
  void SetPanelCursor(int c) override { cursor = c; }
  TGraphLayout Layout() const override { return GraphLayout(width, height, textHeight, area); }
  void Repaint() override { ++repaints; }

  TPixel At(const TAnimKey& key) const { return KeyPixel(Layout(), area.MaxHeight(), key); }
};

struct FakeHost : IAnimEditorHost {
  TMesh* root = nullptr;
  int treeChanges = 0, menuChanges = 0, writes = 0;
  std::vector<std::string> boxNames;
  int boxIndex = -1;
  std::string label;
  std::int32_t selectedId = -1;  // the view's SelectedId as the editor last set it
  TMesh* SceneRoot() override { return root; }
  void SetSelectedId(std::int32_t id) override { selectedId = id; }
  void AnimTreeChanged() override { ++treeChanges; }
  void TrackMenusChanged() override { ++menuChanges; }
  void SetLabelTime(const std::string& text) override { label = text; }
  void SetClipBox(const std::vector<std::string>& names, int index) override {
    boxNames = names;
    boxIndex = index;
  }
  void LibraryWritten() override { ++writes; }
};

TMesh* AddNode(TMesh& parent, const std::string& name, const std::string& kind,
               std::uint8_t transformKind = 2) {
  auto node = std::make_unique<TMesh>(nullptr);
  node->Name = name;
  node->Kind = kind;
  node->TransformKind = transformKind;
  TMesh* raw = node.get();
  parent.Children.push_back(std::move(node));
  return raw;
}

// A scene: "hip" with a child switch "switch" (three children), and "arm".
struct Scene {
  std::unique_ptr<TMesh> root = std::make_unique<TMesh>(nullptr);
  TMesh* hip;
  TMesh* sw;
  TMesh* arm;
  Scene() {
    root->Name = "Scene";
    root->Kind = "GR";
    hip = AddNode(*root, "hip", "GR");
    hip->Index = 7;
    sw = AddNode(*hip, "switch", "CS", 0);
    for (const char* n : {"a", "b", "c"}) AddNode(*sw, n, "GR", 0);
    arm = AddNode(*root, "arm", "GR");
  }
};

// A library bound to a container of an in-memory document, an editor over it and the fakes.
struct EditorFixture {
  test::WalkDoc d{{""}};
  TContainer* container = nullptr;
  TAnimationState animation;
  TAnimClips& clips = animation.Clips;
  FakePanel panel;
  FakeHost host;
  Scene scene;
  TAnimEditor editor{animation, panel, host};

  explicit EditorFixture(std::initializer_list<TAnimClip> start) {
    container = d.Add(XTypes::XAnimClipLibrary, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    clips.LoadFromContainer(d.doc, *container);
    for (const TAnimClip& c : start) {
      auto clip = std::make_unique<TAnimClip>();
      clip->Assign(c);
      clips.AddClip(std::move(clip));
    }
    host.root = scene.root.get();
    animation.SetCurrentClip(clips.Count() ? clips.GetClip(0) : nullptr);
    editor.LibraryChanged();
    editor.ChooseClip(0);
  }

  // The library as it now stands in its container.
  std::vector<TAnimClip> Stored() {
    TAnimClips again;
    again.LoadFromContainer(d.doc, *container);
    std::vector<TAnimClip> out;
    for (const auto& c : again.Clips) {
      out.emplace_back();
      out.back().Assign(*c);
    }
    return out;
  }
  TAnimClip* Current() const { return animation.CurrentClip(); }

  // The first item of the tree at a level with a caption.
  const TAnimTreeItem* Item(int level, const std::string& caption,
                            const TAnimTreeItem* from = nullptr) const {
    const TAnimTreeItem& at = from ? *from : editor.Tree();
    if (at.Level == level && at.Caption == caption) return &at;
    for (const TAnimTreeItem& child : at.Items)
      if (const TAnimTreeItem* found = Item(level, caption, &child)) return found;
    return nullptr;
  }
  void Select(int level, const std::string& caption) {
    const TAnimTreeItem* item = Item(level, caption);
    ASSERT_NE(item, nullptr) << caption;
    editor.TreeChanging(*item);
    editor.TreeMouseUp();
  }
  // A mouse move as the panel passes it on: its cursor back to the default first.
  void Move(TPixel p) {
    panel.cursor = crPanelDefault;
    editor.MouseMove(p.X, p.Y);
  }
};

std::string Dump(const TMenuItemDesc& item) {
  std::string s = item.Caption;
  if (item.Items.empty()) return s;
  s += "{";
  for (std::size_t i = 0; i < item.Items.size(); ++i) s += (i ? " " : "") + Dump(item.Items[i]);
  return s + "}";
}

std::string Dump(const TAnimTreeItem& item) {
  std::string s = item.Caption;
  if (item.Items.empty()) return s;
  s += "{";
  for (std::size_t i = 0; i < item.Items.size(); ++i) s += (i ? " " : "") + Dump(item.Items[i]);
  return s + "}";
}

const TMenuItemDesc* FindMenuItem(const TMenuItemDesc& menu, const std::string& node,
                                  const std::string& caption) {
  for (const TMenuItemDesc& n : menu.Items)
    if (n.Caption == node)
      for (const TMenuItemDesc& item : n.Items)
        if (item.Caption == caption) return &item;
  return nullptr;
}

// Times to within what the panel's pixels can say.
void ExpectTimes(const TKeyData& t, const std::vector<float>& times) {
  ASSERT_EQ(t.Keys.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(t.Keys[i].Time, times[i], 1e-4f) << i;
}

// ---- Pure builders ------------------------------------------------------------------------------

TEST(AnimEditor, ExportNames) {
  const struct {
    const char* lastOpen;
    const char* clip;
    const char* proposed;
  } cases[] = {
      {"/data/levels/level.zyp", "Walk", "level.zyp[Walk].zac"},
      {"", "Walk", "[Walk].zac"},  // opened from the command line
      {"", "a/b", "[a_b].zac"},
      {"x.zyp", "c:\\d/../e", "x.zyp[c__d_.._e].zac"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnimExportFileName(c.lastOpen, c.clip), c.proposed) << c.clip;
}

TEST(AnimEditor, TrackMenusOfferWhatCanBeDone) {
  Scene s;
  TMesh* skin = AddNode(*s.root, "skin", "SS");
  skin->Attr.HasTextureMatrix = true;
  TMesh* shape = AddNode(*s.root, "shape", "SH");  // restricted: no entries of its own...
  AddNode(*shape, "inner", "GR", 0)->Kind = "CS";  // ...but its children are visited
  AddNode(*AddNode(*s.root, "bone", "BO"), "boneChild", "CS", 0);  // not visited
  AddNode(*s.root, "hip", "CS", 0);                                // a name already listed
  AddNode(*s.root, "plain", "GR", 0);                              // nothing to offer

  TAnimClip clip = Clip("c", 1, {Track("hip", kPosX, {K(0, 1)}, true)});
  const TTrackMenus menus = BuildAnimTrackMenus(s.root.get(), &clip);
  std::vector<std::string> nodes;
  for (const TMenuItemDesc& n : menus.Add.Items) nodes.push_back(n.Caption);
  EXPECT_EQ(nodes, (std::vector<std::string>{"hip", "switch", "arm", "skin", "inner"}));
  EXPECT_EQ(Dump(menus.Add.Items[0]),
            "hip{Position{Y Z} Rotate{X Y Z} Scale{X Y Z} ReScale{X Y Z}}");
  EXPECT_EQ(Dump(menus.Add.Items[3]),
            "skin{Position{X Y Z} Rotate{X Y Z} Scale{X Y Z} ReScale{X Y Z} Texture{X Y}}");
  EXPECT_EQ(Dump(menus.Delete), "Delete{hip{Position{X}}}");

  const TMenuItemDesc* del = FindMenuItem(menus.Delete, "hip", "Position");
  EXPECT_EQ(del->Items[0].Action, TMenuAction::DeleteTrack);
  EXPECT_EQ(del->Items[0].TypeKey, (TTypeKey{"hip", true, kPosX}));  // the track's, flag and all
  const TMenuItemDesc* childs = FindMenuItem(menus.Add, "switch", "Childs");
  ASSERT_NE(childs, nullptr);
  EXPECT_EQ(childs->Action, TMenuAction::AddTrack);
  EXPECT_EQ(childs->TypeKey, (TTypeKey{"switch", false, kkChildsEdited}));
  const TMenuItemDesc* texture = FindMenuItem(menus.Add, "skin", "Texture");
  EXPECT_EQ(texture->Items[1].TypeKey.KeyType, MakeKeyType(kkTexPos, 1));

  // Without a clip everything can be added; without a scene there is nothing.
  EXPECT_TRUE(BuildAnimTrackMenus(s.root.get(), nullptr).Delete.Items.empty());
  EXPECT_TRUE(BuildAnimTrackMenus(nullptr, &clip).Add.Items.empty());
}

TEST(AnimEditor, MeshDescriptorMenuListsTheDescriptors) {
  test::WalkDoc d;
  d.Add(XTypes::XMeshDescriptor, test::Header())->Name = "crate";
  d.Add(XTypes::XImage, test::Header())->Name = "image";
  d.Add(XTypes::XMeshDescriptor, test::Header())->Name = "barrel";
  TMenuItemDesc menu = MenuItem("Select XMesh ");
  AddMenuItem(menu, "stale");
  BuildMeshDescMenu(menu, d.doc.Containers);
  ASSERT_EQ(Dump(menu), "Select XMesh {crate barrel}");
  EXPECT_EQ(menu.Items[0].ContainerIndex, 1);
  EXPECT_EQ(menu.Items[1].ContainerIndex, 3);
  EXPECT_EQ(menu.Items[1].Action, TMenuAction::AttachMesh);
}

TEST(AnimEditor, DummyTreeAndAttachments) {
  Scene s;
  TMesh* holder = AddNode(*s.root, "holder", "SH");
  TMesh* deep = AddNode(*holder, "deep", "GR");
  AddNode(*deep, "deeper", "GR");
  s.arm->Kind = "BG";
  const std::optional<TAnimTreeItem> tree = BuildDummyTree(s.root.get());
  ASSERT_TRUE(tree);
  // Dummies hang under the nearest dummy above them; other nodes add no level.
  EXPECT_EQ(Dump(*tree), "Dummys{hip{a b c} deep{deeper}}");
  EXPECT_EQ(tree->ImageIndex, 4);
  EXPECT_EQ(tree->Items[1].Mesh, deep);
  EXPECT_EQ(tree->Items[1].Items[0].Level, 2);
  EXPECT_FALSE(BuildDummyTree(nullptr));

  TSceneRoot sceneRoot(nullptr);
  const struct {
    int children;
    TDummyMenuState state;
  } cases[] = {{0, {true, false}}, {1, {true, true}}, {2, {true, false}}};
  for (const auto& c : cases) {
    TMesh dummy(nullptr);
    for (int i = 0; i < c.children; ++i) AddNode(dummy, "m", "GR");
    EXPECT_EQ(DummyMenuState(&dummy), c.state) << c.children;
  }
  EXPECT_EQ(DummyMenuState(nullptr), (TDummyMenuState{false, false}));

  TMesh dummy(nullptr);
  TMesh* first = AddNode(dummy, "first", "GR");
  TMesh* second = AddNode(dummy, "second", "GR");
  s.hip->Bones.push_back(second);  // a bone list still names the dropped node
  std::unique_ptr<TMesh>& slot = DummyAttachSlot(dummy, sceneRoot);
  EXPECT_EQ(slot.get(), first);
  ASSERT_EQ(dummy.Children.size(), 1u);
  EXPECT_EQ(s.hip->Bones[0]->Name, "second");  // alive in the scene root
  DetachDummyMeshes(dummy, sceneRoot);
  EXPECT_TRUE(dummy.Children.empty());
  EXPECT_EQ(first->Name, "first");
  EXPECT_EQ(DummyAttachSlot(dummy, sceneRoot).get(), nullptr);  // an empty list gets one empty slot
  EXPECT_EQ(dummy.Children.size(), 1u);
}

// ---- The editor ---------------------------------------------------------------------------------

TAnimClip WalkClip() {
  return Clip("Walk", 1,
              {
                  Track("hip", kPosX, {K(0, 1), K(0.5f, 3)}),
                  Track("hip", kPosY, {K(0, 2), K(1, 4)}),
                  Track("hip", kRotZ, {K(0, 0), K(1, 1)}),
                  Track("hip", MakeKeyType(0x555, 0), {K(0, 9)}),
                  Track("switch", kkChildsEdited, {K(0, 0), K(1, 2)}),
              });
}

TEST(AnimEditor, ClipTreeListsNodesPropertiesAxesAndKeys) {
  EditorFixture f{WalkClip()};
  EXPECT_EQ(f.editor.OpenEditor(TEditChoice::Edit, "ignored"), -1);
  EXPECT_TRUE(f.panel.canSlide);
  // Nothing selected: nodes and properties only; a kind the editor does not know is not listed.
  EXPECT_EQ(Dump(f.editor.Tree()), "Walk{hip{Position Rotate} switch{Childs}}");
  EXPECT_EQ(f.Item(1, "hip")->Mesh, f.scene.hip);

  f.Select(1, "hip");
  EXPECT_EQ(f.editor.SelectedMesh, f.scene.hip);
  EXPECT_EQ(f.host.selectedId, 7);
  EXPECT_EQ(Dump(f.editor.Tree()),
            "Walk{hip{Position{X{0.00s = 1.00 0.50s = 3.00} Y{0.00s = 2.00 1.00s = 4.00}} "
            "Rotate{Z{0.00s = 0.00 1.00s = 1.00}}}}");
  EXPECT_TRUE(f.editor.AnimToolsEnabled);
  EXPECT_FALSE(f.editor.ChildsLimitOn);
  const TAnimTreeItem* y = f.Item(3, "Y");
  EXPECT_EQ(y->KeyType, kPosY);
  EXPECT_EQ(y->Items[1].Key, &f.Current()->Tracks[1].Keys[1]);

  f.Select(3, "Y");
  EXPECT_EQ(f.editor.SelectedKeyType, kPosY);
  EXPECT_EQ(f.editor.SelectedTrackNode, "hip");
  EXPECT_EQ(Dump(f.editor.Tree()), "Walk{hip{Position{Y{0.00s = 2.00 1.00s = 4.00}} Rotate}}");
  f.Select(4, "1.00s = 4.00");
  EXPECT_EQ(f.editor.SelectedKey, &f.Current()->Tracks[1].Keys[1]);
  EXPECT_EQ(f.panel.slider, 1);

  // Back to the root: all nodes and channels again.
  f.editor.TreeChanging(f.editor.Tree());
  f.editor.TreeDblClick();
  EXPECT_EQ(f.editor.SelectedMesh, nullptr);
  EXPECT_EQ(f.host.selectedId, 0);
  EXPECT_EQ(f.editor.SelectedKeyType, 0u);
  EXPECT_EQ(f.editor.SelectedKey, nullptr);
  EXPECT_EQ(Dump(f.editor.Tree()), "Walk{hip{Position Rotate} switch{Childs}}");

  // A childs channel limits dragged values to the node's child count; no tools for it.
  f.Select(1, "switch");
  EXPECT_TRUE(f.editor.ChildsLimitOn);
  EXPECT_EQ(f.editor.ChildsLimit, 3);
  EXPECT_FALSE(f.editor.AnimToolsEnabled);
}

TEST(AnimEditor, ChannelsAreAddedAndDeletedThroughTheMenus) {
  EditorFixture f{WalkClip()};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  const TMenuItemDesc* add = FindMenuItem(f.editor.Menus().Add, "switch", "Childs");
  EXPECT_EQ(add, nullptr);  // the clip has the track
  const TMenuItemDesc* del = FindMenuItem(f.editor.Menus().Delete, "switch", "Childs");
  ASSERT_NE(del, nullptr);
  f.editor.DelElement(del->TypeKey);
  EXPECT_EQ(f.Current()->FindTrack("switch", kkChildsEdited), nullptr);
  add = FindMenuItem(f.editor.Menus().Add, "switch", "Childs");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(FindMenuItem(f.editor.Menus().Delete, "switch", "Childs"), nullptr);

  f.Select(1, "hip");
  f.editor.AddElement(add->TypeKey);
  EXPECT_NE(f.Current()->FindTrack("switch", kkChildsEdited), nullptr);
  EXPECT_NE(FindMenuItem(f.editor.Menus().Delete, "switch", "Childs"), nullptr);
  // The selection is cleared and the tree shows every node again, in channel order.
  EXPECT_EQ(f.editor.SelectedMesh, nullptr);
  EXPECT_EQ(f.editor.SelectedKey, nullptr);
  EXPECT_EQ(Dump(f.editor.Tree()), "Walk{hip{Position Rotate} switch{Childs}}");

  // A channel whose track has gone deletes nothing.
  const std::size_t tracks = f.Current()->Tracks.size();
  f.editor.DelElement({"nobody", false, kPosX});
  EXPECT_EQ(f.Current()->Tracks.size(), tracks);
}

TEST(AnimEditor, CloneAndNewClipsAreWrittenBackOnClosing) {
  EditorFixture f{WalkClip()};
  TAnimClip* source = f.Current();
  EXPECT_EQ(f.editor.OpenEditor(TEditChoice::Clone, "NewClone"), 1);
  EXPECT_NE(f.Current(), source);
  EXPECT_EQ(f.Current()->Name, "NewClone");
  EXPECT_EQ(f.host.boxNames, (std::vector<std::string>{"Walk", "NewClone"}));
  EXPECT_EQ(f.host.boxIndex, 1);
  EXPECT_TRUE(f.editor.AnimDirty);
  EXPECT_FALSE(f.editor.DummyAllowed());  // the dummy tree would take the animation tree's place

  // Editing the clone leaves the source alone.
  f.Select(1, "hip");
  f.Select(3, "X");
  f.editor.DblClick(f.panel.At(K(0.25f, 2)).X, f.panel.At(K(0.25f, 2)).Y);
  ExpectTimes(*f.Current()->FindTrack("hip", kPosX), {0, 0.25f, 0.5f});
  EXPECT_EQ(source->FindTrack("hip", kPosX)->Keys.size(), 2u);
  f.editor.CloseEditor();
  EXPECT_FALSE(f.panel.canSlide);
  EXPECT_TRUE(f.editor.DummyAllowed());
  EXPECT_EQ(f.host.writes, 1);

  std::vector<TAnimClip> stored = f.Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Name, "Walk");
  EXPECT_EQ(stored[0].FindTrack("hip", kPosX)->Keys.size(), 2u);
  EXPECT_EQ(stored[1].Name, "NewClone");
  EXPECT_EQ(stored[1].FindTrack("hip", kPosX)->Keys.size(), 3u);
  EXPECT_EQ(f.Current(), f.clips.GetClip(1));  // shown again after the write

  // A new clip is written even when nothing else is done.
  EXPECT_EQ(f.editor.OpenEditor(TEditChoice::New, "NewAnim"), 2);
  EXPECT_EQ(f.Current()->Duration, 1.0f);
  EXPECT_TRUE(f.Current()->Tracks.empty());
  f.editor.CloseEditor();
  EXPECT_EQ(f.host.writes, 2);
  ASSERT_EQ(f.Stored().size(), 3u);
  EXPECT_EQ(f.Stored()[2].Name, "NewAnim");
  EXPECT_EQ(f.Stored()[2].Duration, 1.0f);
}

// Closing writes the library only where the clips differ from its container. The fixture's clips
// are not in the container yet, so the first close after a look at them writes them; looking again,
// even at a track whose stored keys the graph puts in time order, writes nothing; a key added does.
TEST(AnimEditor, ClosingWritesOnlyClipsThatDifferFromTheContainer) {
  TAnimClip walk = WalkClip();
  std::swap(walk.Tracks[0].Keys[0], walk.Tracks[0].Keys[1]);  // stored out of time order
  EditorFixture f{walk};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.editor.CloseEditor();
  EXPECT_EQ(f.host.writes, 0);
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");
  f.editor.CloseEditor();
  EXPECT_EQ(f.host.writes, 1);
  const test::Bytes written(f.container->Bytes().begin(), f.container->Bytes().end());

  // The container now holds the keys in time order; put them back as a file may store them.
  f.clips.GetClip(0)->Tracks[0] = walk.Tracks[0];
  f.clips.SaveToContainer();
  const test::Bytes unsorted(f.container->Bytes().begin(), f.container->Bytes().end());
  ASSERT_NE(unsorted, written);
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");
  f.Select(3, "X");
  ExpectTimes(*f.Current()->FindTrack("hip", kPosX), {0, 0.5f});
  f.editor.TreeDblClick();
  f.editor.CloseEditor();
  EXPECT_EQ(f.host.writes, 1);
  EXPECT_EQ(test::Bytes(f.container->Bytes().begin(), f.container->Bytes().end()), unsorted);

  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");
  f.Select(3, "X");
  f.editor.DblClick(f.panel.At(K(0.25f, 2)).X, f.panel.At(K(0.25f, 2)).Y);
  f.editor.CloseEditor();
  EXPECT_EQ(f.host.writes, 2);
  ExpectTimes(*f.Stored()[0].FindTrack("hip", kPosX), {0, 0.25f, 0.5f});
}

TEST(AnimEditor, GraphPictureMarksAndDoubleClick) {
  EditorFixture f{WalkClip()};
  // The editor closed: curves without marks, pens by track position.
  const TGraphPicture& closed = f.editor.Graph();
  ASSERT_EQ(closed.Curves.size(), 5u);
  EXPECT_EQ(closed.Curves[2].Pen, TrackPenColor(2));
  EXPECT_EQ(closed.Curves[0].Segments.size(), 1u);
  EXPECT_TRUE(closed.Curves[3].Segments.empty());  // one key, no curve
  EXPECT_TRUE(closed.Curves[0].Marks.empty());
  EXPECT_EQ(f.panel.area.MaxHeight(), 9);
  EXPECT_EQ(f.panel.area.MinHeight(), 0);
  EXPECT_EQ(f.animation.Clock.Duration, 1);
  EXPECT_EQ(f.host.label, "1.00 sec");

  // Open, nothing selected: marks of every node, none selectable; a double-click adds nothing.
  f.editor.OpenEditor(TEditChoice::Edit, "");
  EXPECT_EQ(f.editor.Graph().Curves[0].Marks[0].Fill, kFixedKeyFill);
  EXPECT_TRUE(f.editor.KeyHitList.empty());
  EXPECT_EQ(f.editor.CurrentTrack, nullptr);
  const std::size_t keys = f.Current()->Tracks[0].Keys.size();
  f.editor.DblClick(300, 100);
  EXPECT_EQ(f.Current()->Tracks[0].Keys.size(), keys);

  // One node with several tracks: selectable marks, still no track to add to.
  f.Select(1, "hip");
  EXPECT_EQ(f.editor.Graph().Curves.size(), 4u);
  EXPECT_EQ(f.editor.KeyHitList.size(), 7u);
  EXPECT_EQ(f.editor.CurrentTrack, nullptr);

  // One channel: that track takes a key where the double-click is, which becomes the selected one.
  f.Select(3, "Y");
  TKeyData* posY = f.Current()->FindTrack("hip", kPosY);
  EXPECT_EQ(f.editor.CurrentTrack, posY);
  EXPECT_EQ(f.editor.Graph().Curves[0].Marks[0].Fill, kKeyFill);
  const TPixel p = f.panel.At(K(0.5f, 3));
  f.editor.MouseDown(p.X, p.Y);
  f.editor.DblClick(p.X, p.Y);
  ASSERT_EQ(posY->Keys.size(), 3u);
  EXPECT_NEAR(posY->Keys[1].Time, 0.5f, 0.01f);
  EXPECT_NEAR(posY->Keys[1].Value, 3, 0.1f);
  EXPECT_EQ(f.editor.SelectedKey, &posY->Keys[1]);
  EXPECT_EQ(f.editor.Graph().Curves[0].Marks[1].Fill, kSelectedKeyFill);
  EXPECT_EQ(f.Item(3, "Y")->Items.size(), 3u);  // the tree lists the new key

  // Over the selected key the panel shows the move cursor; a double-click there deletes it.
  f.Move(p);
  EXPECT_EQ(f.panel.cursor, crKeyMove);
  f.editor.MouseDown(p.X, p.Y);
  f.editor.DblClick(p.X, p.Y);
  EXPECT_EQ(posY->Keys.size(), 2u);
  EXPECT_EQ(f.editor.SelectedKey, nullptr);
  EXPECT_FALSE(f.editor.KeyDragging);
}

TEST(AnimEditor, DoubleClickStoresTheValueTheBaseClipIsAddedTo) {
  TAnimClip base = Clip("Base", 1, {Track("hip", kPosX, {K(0, 5)})});
  EditorFixture f{Clip("Walk", 1, {Track("hip", kPosX, {K(0, 0), K(1, 0)})}), base};
  f.animation.SetBaseClip(f.clips.GetClip(1));
  f.editor.ChooseClip(0);
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");  // no channel chosen: the node's one track is shown
  ASSERT_NE(f.editor.CurrentTrack, nullptr);
  const TGraphLayout l = f.panel.Layout();
  const int x = l.GraphLeft + 270;
  const int y = l.ValueTop + l.Value.Pixels;
  const float shown = PanelValueAt(l, f.panel.area, y);
  f.editor.DblClick(x, y);
  const TKeyData& track = f.Current()->Tracks[0];
  ASSERT_EQ(track.Keys.size(), 3u);
  EXPECT_FLOAT_EQ(track.Keys[1].Value, shown - 5);
}

TEST(AnimEditor, ADraggedKeyPassesItsNeighboursAndKeepsThem) {
  EditorFixture f{Clip("c", 2, {Track("hip", kPosX, {K(0, 0), K(0.5f, 5), K(1, 10)})})};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");
  TKeyData& track = f.Current()->Tracks[0];
  const TPixel middle = f.panel.At(track.Keys[1]);
  f.Move(middle);
  EXPECT_EQ(f.panel.cursor, crKeySelect);
  EXPECT_EQ(f.editor.HoveredKey, &track.Keys[1]);
  f.editor.MouseDown(middle.X, middle.Y);
  EXPECT_EQ(f.editor.SelectedKey, &track.Keys[1]);
  f.Move(middle);
  EXPECT_EQ(f.panel.cursor, crKeyMove);
  f.editor.MouseDown(middle.X, middle.Y);
  EXPECT_TRUE(f.editor.KeyDragging);

  const TGraphLayout l = f.panel.Layout();
  const auto xAt = [&](float t) {
    return l.GraphLeft + static_cast<int>(std::lround(t * l.XScale));
  };
  // Past the key at 1 s, then back past it and past the key at 0 s (left of the graph: time 0).
  f.editor.MouseMove(xAt(1.5f), middle.Y);
  ExpectTimes(track, {0, 1, 1.5f});
  EXPECT_EQ(f.editor.SelectedKey, &track.Keys[2]);
  f.editor.MouseMove(xAt(0.2f), middle.Y);
  ExpectTimes(track, {0, 0.2f, 1});
  f.editor.MouseMove(10, middle.Y);
  ExpectTimes(track, {0, 0, 1});
  f.editor.MouseUp();
  EXPECT_FALSE(f.editor.KeyDragging);
  // Both neighbours kept their values; the dragged key kept its own.
  EXPECT_EQ(track.Keys[0].Value, 0);
  EXPECT_NEAR(track.Keys[1].Value, 5, 0.5f);
  EXPECT_EQ(track.Keys[2].Value, 10);
  EXPECT_EQ(f.editor.SelectedKey, &track.Keys[1]);
  EXPECT_EQ(f.Item(3, "X")->Items[1].Key, &track.Keys[1]);  // the tree was rebuilt
}

TEST(AnimEditor, DragsWaitForAGridThatHasAScale) {
  EditorFixture f{Clip("c", 1, {Track("hip", kPosX, {K(0, 0), K(0.5f, 5), K(1, 10)})})};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");
  TKeyData& track = f.Current()->Tracks[0];
  f.editor.SelectedKey = &track.Keys[1];
  f.panel.cursor = crKeyMove;
  f.editor.MouseDown(0, 0);
  f.panel.width = 50;  // too narrow for the time grid
  ASSERT_EQ(f.panel.Layout().XScale, 0);
  f.editor.MouseMove(45, 60);
  EXPECT_EQ(track.Keys[1], K(0.5f, 5));
  f.editor.MouseUp();
  f.panel.cursor = crPanelDefault;
  f.editor.DblClick(45, 60);
  EXPECT_EQ(track.Keys.size(), 3u);
  f.panel.cursor = crStretchGrab;
  f.editor.MouseDown(45, 225);
  EXPECT_FALSE(f.editor.Stretching);
}

TEST(AnimEditor, StretchingKeepsTheGrabbedTimeUnderTheMouse) {
  EditorFixture f{Clip("c", 1, {Track("hip", kPosX, {K(0, 0), K(1, 1)})})};
  f.panel.width = 640;  // 600 px of time axis, ten ticks of 6 px per tenth of a second
  f.editor.OpenEditor(TEditChoice::Edit, "");
  const int strip = f.panel.height - 5;
  f.Move({340, strip});
  EXPECT_EQ(f.panel.cursor, crStretchGrab);
  f.editor.MouseDown(340, strip);
  EXPECT_TRUE(f.editor.Stretching);
  EXPECT_FLOAT_EQ(f.editor.StretchStartTime, 0.5f);
  EXPECT_EQ(f.panel.cursor, crStretching);
  f.editor.MouseMove(190, strip);  // where 0.25 s was shown
  EXPECT_FLOAT_EQ(f.Current()->Duration, 2);
  EXPECT_EQ(f.host.label, "2.00 sec");
  EXPECT_FLOAT_EQ(f.panel.area.MaxWidth(), 2);
  EXPECT_FLOAT_EQ(f.animation.Clock.Duration, 2);
  EXPECT_EQ(f.Current()->Tracks[0].Keys[1].Time, 1);  // the keys stay where they are
  f.editor.MouseUp();
  EXPECT_FALSE(f.editor.Stretching);
}

// The stretch changes the clip only while the editor is open, also with the panel's cursor left
// on the strip's from before the editor closed.
TEST(AnimEditor, NoStretchWithTheEditorClosed) {
  EditorFixture f{Clip("c", 1, {Track("hip", kPosX, {K(0, 0), K(1, 1)})})};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  const int strip = f.panel.height - 5;
  f.Move({300, strip});
  ASSERT_EQ(f.panel.cursor, crStretchGrab);
  f.editor.CloseEditor();
  EXPECT_EQ(f.panel.cursor, crPanelDefault);
  f.panel.cursor = crStretchGrab;  // as a panel that kept it would have it
  f.editor.MouseDown(300, strip);
  f.editor.MouseMove(150, strip);
  f.editor.MouseUp();
  EXPECT_FALSE(f.editor.Stretching);
  EXPECT_FLOAT_EQ(f.Current()->Duration, 1);
}

// A new clip's time label shows its own 1 s, not the duration of the clip it was made beside.
TEST(AnimEditor, ANewClipShowsItsOwnDuration) {
  EditorFixture f{Clip("long", 2, {Track("hip", kPosX, {K(0, 0), K(2, 1)})})};
  EXPECT_EQ(f.host.label, "2.00 sec");
  f.editor.OpenEditor(TEditChoice::New, "Hop");
  EXPECT_EQ(f.host.label, "1.00 sec");
  f.editor.CloseEditor();
  f.editor.OpenEditor(TEditChoice::Clone, "Copy");
  EXPECT_EQ(f.host.label, "1.00 sec");
}

TEST(AnimEditor, ClipboardCopiesAndPastesAChannel) {
  EditorFixture f{WalkClip()};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  EXPECT_FALSE(f.editor.CopyText());
  EXPECT_EQ(f.editor.ContextPopup("1\t2"), (TAnimContextMenu{false, false}));
  f.Select(1, "hip");
  f.Select(3, "X");
  const std::optional<std::string> text = f.editor.CopyText();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, KeysToClipboardText(f.Current()->FindTrack("hip", kPosX)->Keys));

  const struct {
    const char* clipboard;
    TAnimContextMenu menu;
  } menus[] = {{"1.5\tx", {true, true}}, {"x\t1", {true, false}}, {"", {true, false}}};
  for (const auto& c : menus) EXPECT_EQ(f.editor.ContextPopup(c.clipboard), c.menu) << c.clipboard;
  EXPECT_EQ(f.editor.ContextPopup(std::nullopt), (TAnimContextMenu{true, false}));

  // Into another channel: first garbage, which leaves it, then LF-ended lines.
  f.editor.TreeChanging(f.editor.Tree());
  f.editor.TreeDblClick();
  f.Select(1, "hip");
  f.Select(3, "Y");
  TKeyData* posY = f.Current()->FindTrack("hip", kPosY);
  f.editor.SelectedKey = &posY->Keys[1];
  const std::vector<TAnimKey> before = posY->Keys;
  const TPasteResult garbage = f.editor.Paste("garbage\r\n");
  EXPECT_FALSE(garbage.Changed);
  EXPECT_EQ(garbage.Message,
            "Nothing was pasted: the clipboard's text holds no key\n"
            "Line 1: its in-handle weight \"garbage\" is not a number");
  EXPECT_EQ(posY->Keys, before);
  EXPECT_EQ(f.editor.SelectedKey, &posY->Keys[1]);
  EXPECT_TRUE(f.editor.Paste("1\t0\t1\t0\t0.8\t6\n1\t0\t1\t0\t0.2\t-6").Changed);
  EXPECT_EQ(posY->Keys, (std::vector<TAnimKey>{K(0.2f, -6), K(0.8f, 6)}));  // sorted
  EXPECT_EQ(f.editor.SelectedKey, nullptr);
  EXPECT_EQ(Dump(*f.Item(3, "Y")), "Y{0.20s = -6.00 0.80s = 6.00}");
  EXPECT_EQ(f.panel.area.MinHeight(), -6);

  EXPECT_TRUE(f.editor.Paste(*text).Changed);
  EXPECT_EQ(posY->Keys, f.Current()->FindTrack("hip", kPosX)->Keys);
}

TEST(AnimEditor, PointersIntoAFormerLibraryAreDropped) {
  EditorFixture f{Clip("c", 1, {Track("hip", kPosX, {K(0, 0), K(1, 10)})})};
  f.clips.SaveToContainer();
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.Select(1, "hip");
  const TPixel p = f.panel.At(f.Current()->Tracks[0].Keys[1]);
  f.Move(p);
  ASSERT_NE(f.editor.HoveredKey, nullptr);
  ASSERT_NE(f.editor.CurrentTrack, nullptr);

  // The library is read again (a scene build) and the view shows its first clip, new objects
  // in place of those the editor pointed into.
  f.clips.LoadFromContainer(f.d.doc, *f.container);
  f.animation.SetCurrentClip(f.clips.GetClip(0));
  f.panel.cursor = crPanelDefault;
  const TPixel middle = f.panel.At(K(0.5f, 5));
  f.editor.DblClick(middle.X, middle.Y);  // no track to add to until the graph is made again
  EXPECT_EQ(f.Current()->Tracks[0].Keys.size(), 2u);
  EXPECT_EQ(f.editor.CurrentTrack, nullptr);
  EXPECT_TRUE(f.editor.KeyHitList.empty());
  f.panel.cursor = crKeySelect;  // the cursor still says "over a key"
  f.editor.MouseDown(p.X, p.Y);
  EXPECT_EQ(f.editor.SelectedKey, nullptr);
  EXPECT_EQ(f.editor.HoveredKey, nullptr);
}

TEST(AnimEditor, ImportReplacesTheClipAndWritesTheLibrary) {
  EditorFixture f{WalkClip(), Clip("Run", 2, {})};
  test::TempDir dir;
  const TAnimClip imported =
      Clip("Jump", 3, {Track("arm", kRotZ, {K(0, 1), K(3, 2)}), Track("arm", kPosX, {K(0, 1)})});
  imported.SaveToFile(dir.File("jump.zac"));
  f.editor.ChooseClip(1);

  EXPECT_ANY_THROW(f.editor.ImportClip(dir.File("missing.zac")));
  EXPECT_EQ(f.Current()->Name, "Run");
  EXPECT_EQ(f.host.writes, 0);

  f.editor.ImportClip(dir.File("jump.zac"));
  EXPECT_EQ(f.Current(), f.clips.GetClip(1));
  EXPECT_EQ(f.Current()->Name, "Jump");
  EXPECT_EQ(f.Current()->Tracks[0].TypeKey.KeyType, kPosX);  // sorted
  EXPECT_EQ(f.host.boxNames, (std::vector<std::string>{"Walk", "Jump"}));
  EXPECT_EQ(f.host.boxIndex, 1);
  EXPECT_EQ(f.host.label, "3.00 sec");
  EXPECT_EQ(f.host.writes, 1);
  const std::vector<TAnimClip> stored = f.Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].Name, "Jump");
  EXPECT_EQ(stored[1].Tracks, f.Current()->Tracks);
}

TEST(AnimEditor, TheSampleClipTakesAKeyAndReadsItBack) {
  test::TempDir dir;
  const std::string file = dir.File("demo.zyp");
  ASSERT_TRUE(test::WriteSampleFile(file));
  TZyp doc;
  std::string caption;
  ASSERT_TRUE(
      doc.LoadZypFileName(file, TEdition(Edition::Q3D), caption, false, test::QuietLinks()));
  TContainer* library = nullptr;
  for (const auto& c : doc.Containers)
    if (c && c->Type == XTypes::XAnimClipLibrary) library = c.get();
  ASSERT_NE(library, nullptr);

  TAnimationState animation;
  TAnimClips& clips = animation.Clips;
  clips.LoadFromContainer(doc, *library);
  animation.SetCurrentClip(clips.GetClip(0));
  TMesh root(nullptr);
  root.Name = "Root";
  AddNode(root, "Left arm", "GR");
  FakePanel panel;
  FakeHost host;
  host.root = &root;
  TAnimEditor editor(animation, panel, host);
  editor.ChooseClip(0);
  editor.OpenEditor(TEditChoice::Edit, "");
  // The library's tracks come in stored order.
  EXPECT_EQ(Dump(editor.Tree()), "Spin{Root{Rotate} Left arm{Rotate}}");

  const TAnimTreeItem& arm = editor.Tree().Items[1];
  editor.TreeChanging(arm);
  editor.TreeMouseUp();
  const TGraphLayout l = panel.Layout();
  editor.DblClick(l.GraphLeft + static_cast<int>(0.5f * l.XScale), l.GraphTop + 40);
  editor.CloseEditor();
  EXPECT_EQ(host.writes, 1);

  TAnimClips again;
  again.LoadFromContainer(doc, *library);
  const TKeyData* track = again.GetClip(0)->FindTrack("Left arm", kRotZ);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->Keys.size(), 4u);
  EXPECT_NEAR(track->Keys[1].Time, 0.5f, 0.01f);
}

// The 3D view's pick selects the editor's node, and a finished move along X becomes keys at the
// slider's time on the clip the editor shows; the editor keeps no pointer into keys that moved.
TEST(AnimEditor, AViewDragIsRecordedOnTheShownClip) {
  EditorFixture f{Clip("c", 1, {})};
  f.editor.OpenEditor(TEditChoice::Edit, "");
  f.scene.hip->Position = {1, 2, 3};
  EXPECT_EQ(f.editor.SelectViewNode(42), std::nullopt);
  EXPECT_EQ(f.editor.SelectedMesh, nullptr);
  ASSERT_EQ(f.editor.SelectViewNode(7), std::optional<int>(2));
  EXPECT_EQ(f.editor.SelectedMesh, f.scene.hip);

  f.panel.slider = 0.5f;
  TNavigationState drag;
  drag.SelectedId = 7;
  drag.RestrictAxis = AxisX;
  drag.MoveHover = drag.Moving = true;
  drag.DragValue = {4, 9, 9};
  f.editor.RecordDrag(drag);
  EXPECT_FALSE(drag.Moving);
  ASSERT_EQ(f.Current()->Tracks.size(), 1u);
  const TKeyData& track = f.Current()->Tracks[0];
  EXPECT_EQ(track.TypeKey.NodeName, "hip");
  EXPECT_EQ(track.TypeKey.KeyType, kPosX);
  EXPECT_EQ(track.Keys, (std::vector<TAnimKey>{NewKey(0, 1), NewKey(0.5f, 4)}));
  // The key the drag set is the selected one, as after any key set.
  EXPECT_EQ(f.editor.SelectedKey, &track.Keys[1]);
  EXPECT_TRUE(!f.editor.CurrentTrack || f.editor.CurrentTrack == &track);

  // A second drag on another axis adds a track before this one's (the tracks are sorted again):
  // its own second key is the selection.
  drag.RestrictAxis = AxisXY;
  drag.MoveHover = drag.Moving = true;
  drag.DragValue = {5, 6, 9};
  f.editor.RecordDrag(drag);
  ASSERT_EQ(f.Current()->Tracks.size(), 2u);
  const TKeyData& y = f.Current()->Tracks[1];
  ASSERT_EQ(y.TypeKey.KeyType, kPosY);
  EXPECT_EQ(f.editor.SelectedKey, &y.Keys[1]);
  EXPECT_EQ(y.Keys[1], NewKey(0.5f, 6));
}

}  // namespace
}  // namespace dravik
