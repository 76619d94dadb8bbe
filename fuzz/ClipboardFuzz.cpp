// Fuzz target of pasting animation keys from the clipboard: takes the input as the clipboard's
// text. The keys it reads, copied as text and pasted again, must read as the same keys from then
// on. The text is then pasted into a channel of the animation editor as "Paste" does: the graph
// is drawn, the node evaluated at a few times along the clip, and on closing the editor the
// library is written back into its container, from which the channel reads back with the keys
// the editor holds.
//
// Seeds: keys copied by the editor's own writer (one key, several with negative and large
// values), and a line with one field missing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzTarget.h"
#include "animation/AnimEditor.h"
#include "animation/AnimationState.h"
#include "animation/Interpolation.h"
#include "scene/ZypMeshLib.h"

using namespace dravik;

// A key of 12 bytes of text is a key, its text when copied (up to 46 bytes a field for the
// largest values), its item in the animation tree and its piece of the curve.
const fuzz::THeapBound fuzz::kHeapBound{512, std::size_t{4} << 20};

namespace {

const std::uint32_t kPosX = MakeKeyType(kkPos, 0);

bool SameKeys(const std::vector<TAnimKey>& a, const std::vector<TAnimKey>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TAnimKey)) == 0);
}

// The track panel at the size the window gives it.
struct TPanel : ITrackPanel {
  TSingleRectPers area;
  float slider = 0;
  bool canSlide = false;
  int cursor = crPanelDefault;
  TSingleRectPers& AreaSize() override { return area; }
  float Slider() const override { return slider; }
  void SetSlider(float time) override { slider = time; }
  bool CanSlide() const override { return canSlide; }
  void SetCanSlide(bool on) override { canSlide = on; }
  int PanelCursor() const override { return cursor; }
  void SetPanelCursor(int c) override { cursor = c; }
  TGraphLayout Layout() const override { return GraphLayout(607, 230, 13, area); }
  void Repaint() override {}
};

struct THost : IAnimEditorHost {
  TMesh* root = nullptr;
  TMesh* SceneRoot() override { return root; }
};

// A library of one clip that moves the node "hip", bound to a container of a document, and the
// editor over it with the channel "hip" pos.x chosen.
struct TEditorScene {
  TZyp doc;
  TContainer* container = nullptr;
  TAnimationState animation;
  TAnimClips& clips = animation.Clips;
  TPanel panel;
  THost host;
  std::unique_ptr<TMesh> root = std::make_unique<TMesh>(nullptr);
  TMesh* hip = nullptr;
  std::unique_ptr<TAnimEditor> editor;

  TEditorScene() {
    fuzz::InitEmptyDocument(doc);
    doc.Strings = {"", "lib"};
    auto owned = std::make_unique<TContainer>(&doc.Containers, 1);
    container = owned.get();
    container->Type = XTypes::XAnimClipLibrary;
    container->LoadFromStream({1, 0, 0, 0, 0, 0, 0, 0, 0});  // "lib", no channels, no clips
    doc.Containers.Add(std::move(owned));
    clips.LoadFromContainer(doc, *container);
    auto clip = std::make_unique<TAnimClip>();
    clip->Name = "walk";
    clip->Duration = 2;
    clip->Tracks.push_back({{"hip", false, kPosX}, {NewKey(0, 0), NewKey(1, 2)}});
    clips.AddClip(std::move(clip));

    root->Name = "Scene";
    root->Kind = "GR";
    auto node = std::make_unique<TMesh>(nullptr);
    node->Name = "hip";
    node->Kind = "GR";
    node->TransformKind = 2;
    hip = node.get();
    root->Children.push_back(std::move(node));
    host.root = root.get();

    animation.SetCurrentClip(clips.GetClip(0));
    editor = std::make_unique<TAnimEditor>(animation, panel, host);
    editor->LibraryChanged();
    editor->ChooseClip(0);
    editor->OpenEditor(TEditChoice::Edit, "");
    editor->SelectedMesh = hip;
    editor->SelectedTrackNode = "hip";
    editor->SelectedKeyType = kPosX;
  }
  ~TEditorScene() { editor.reset(); }
};

}  // namespace

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  const std::vector<TAnimKey> keys = ParseClipboardKeys(text).Keys;
  const std::vector<TAnimKey> once = ParseClipboardKeys(KeysToClipboardText(keys)).Keys;
  if (once.size() != keys.size()) Broken("copied keys do not all paste again");
  if (!SameKeys(ParseClipboardKeys(KeysToClipboardText(once)).Keys, once))
    Broken("keys copied and pasted twice read as other keys");

  TEditorScene s;
  if (!s.editor->Paste(text).Changed) return;
  s.editor->RefreshGraph();
  const TAnimClip& clip = *s.clips.GetClip(0);
  const float duration = clip.Duration;
  for (float t : {0.0f, duration / 3, duration}) {
    TNodeTransform transform = TNodeTransform::Of(*s.hip);
    TNodeAnimation animation;
    EvaluateNode(&clip, nullptr, t, "hip", transform, animation, false);
  }
  const std::vector<TAnimKey> shown = clip.Tracks.front().Keys;
  s.editor->CloseEditor();

  TAnimClips stored;
  stored.LoadFromContainer(s.doc, *s.container);
  if (stored.Count() != 1 || stored.GetClip(0)->Tracks.size() != 1 ||
      !SameKeys(stored.GetClip(0)->Tracks.front().Keys, shown))
    Broken("a pasted channel reads back from the library with other keys");
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  const auto seed = [](const char* name, const std::string& text) {
    return TFuzzSeed{name, std::vector<std::uint8_t>(text.begin(), text.end())};
  };
  const std::string many =
      KeysToClipboardText(std::vector<TAnimKey>{{1, 0.5f, 1, -0.25f, 0, -3.5f},
                                                {0.3f, 1.2f, 2, 0, 0.75f, 12345.678f},
                                                {1, 0, 1, 0, 2.5f, -1e30f}});
  // Two keys, the second without its last field.
  std::string cut = KeysToClipboardText(std::vector<TAnimKey>{NewKey(0, 1), NewKey(1, 2)});
  const std::size_t end = cut.rfind('\r');
  const std::size_t tab = cut.rfind('\t', end);
  cut.erase(tab, end - tab);
  return {seed("one.txt", KeysToClipboardText(std::vector<TAnimKey>{NewKey(0.5f, 1)})),
          seed("many.txt", many), seed("five_fields.txt", cut)};
}
