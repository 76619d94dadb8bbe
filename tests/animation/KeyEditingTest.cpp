/*
 * Tests the key-editing operations of animation clips: adding a track seeded from a scene node's
 * current transform, setting keys with and without a base-clip correction, deleting keys and
 * tracks, sorting tracks and keys, and the lookup helpers. Tests that touch the scene build a
 * fresh Scene, whose edit context points at a small mesh tree, so the node and key an edit selects
 * can be checked. Most tests are tables of cases; each case edits a new clip and compares the
 * resulting key times, values and selection.
 */
#include "animation/KeyEditing.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "animation/AnimTestSupport.h"
#include "scene/ZypMeshLib.h"

namespace dravik {
namespace {

using test::Clip;
using test::K;
using test::Track;

// The position channel on axis 0, which most cases below edit.
const std::uint32_t kPosX = MakeKeyType(kkPos, 0);

// A scene root with a plain node "hip" and a joint "knee".
struct Scene {
  std::unique_ptr<TMesh> root = std::make_unique<TMesh>(nullptr);
  TMesh* hip = nullptr;
  TMesh* knee = nullptr;
  // Passed to every clip call; the constructor sets its SceneRoot, and each test sets the
  // selection, base clip or slider it needs.
  TKeyEditContext ctx;

  Scene() {
    root->Name = "root";
    auto h = std::make_unique<TMesh>(nullptr);
    h->Name = "hip";
    h->TransformKind = 2;
    h->Position = {1, 2, 3};
    h->Rotation = {0.1f, 0.2f, 0.3f};
    h->Scale = {4, 5, 6};
    auto k = std::make_unique<TMesh>(nullptr);
    k->Name = "knee";
    // Kind 3 marks the joint: the rotation seed case below expects knee's JointOrient.z (0.9), not
    // its Rotation.z (0.3).
    k->TransformKind = 3;
    k->Rotation = {0.1f, 0.2f, 0.3f};
    k->JointOrient = {0.7f, 0.8f, 0.9f};
    // The raw pointers are taken before ownership moves into Children; moving a unique_ptr leaves
    // the node where it is, so they stay valid.
    hip = h.get();
    knee = k.get();
    h->Children.push_back(std::move(k));
    root->Children.push_back(std::move(h));
    ctx.SceneRoot = root.get();
  }
};

// Times and Values flatten a track's keys so that a whole track can be compared with a vector
// literal.
std::vector<float> Times(const TKeyData& t) {
  std::vector<float> v;
  for (const TAnimKey& k : t.Keys) v.push_back(k.Time);
  return v;
}
std::vector<float> Values(const TKeyData& t) {
  std::vector<float> v;
  for (const TAnimKey& k : t.Keys) v.push_back(k.Value);
  return v;
}

TEST(KeyEditing, AddTrackSeedsTheNodesCurrentValue) {
  const struct {
    const char* node;
    std::uint32_t keyType;
    float seed;
  } cases[] = {
      {"hip", MakeKeyType(kkPos, 2), 3},          {"hip", MakeKeyType(kkRotation, 1), 0.2f},
      {"knee", MakeKeyType(kkRotation, 2), 0.9f},  // a joint turns by its JointOrient
      {"hip", MakeKeyType(kkScale, 1), 5},        {"hip", MakeKeyType(kkRescale, 0), 0},
      {"hip", MakeKeyType(kkTexPos, 0), 0},       {"hip", kkChildsEdited, 0},
  };
  // A new Scene and clip for each case, so no selection or track is carried over from the case
  // before.
  for (const auto& c : cases) {
    Scene s;
    TAnimClip clip = Clip("c", 1, {});
    ASSERT_TRUE(clip.AddTrack({c.node, false, c.keyType}, s.ctx)) << c.node << c.keyType;
    ASSERT_EQ(clip.Tracks.size(), 1u);
    const TKeyData& t = clip.Tracks[0];
    EXPECT_EQ(t.TypeKey, (TTypeKey{c.node, false, c.keyType}));
    // A new track holds two keys at time 0 with the node's current value, for example 3 for hip's
    // Position.z, and the second key ends up selected.
    EXPECT_EQ(t.Keys, (std::vector<TAnimKey>{K(0, c.seed), K(0, c.seed)})) << c.keyType;
    EXPECT_EQ(s.ctx.SelectedMesh, s.root->FindByName(c.node));
    EXPECT_EQ(s.ctx.SelectedKey, &t.Keys[1]);
  }
  // A channel of a node the scene does not have changes nothing.
  Scene s;
  s.ctx.SelectedMesh = s.hip;
  TAnimClip clip = Clip("c", 1, {});
  // AddTrack fails for a node the scene lacks and leaves the selected mesh as it was.
  EXPECT_FALSE(clip.AddTrack({"gone", false, kPosX}, s.ctx));
  EXPECT_TRUE(clip.Tracks.empty());
  EXPECT_EQ(s.ctx.SelectedMesh, s.hip);
}

TEST(KeyEditing, SetKeyOnANewTrackAndTheBaseCorrection) {
  const TAnimClip base = Clip("Base", 1,
                              {
                                  Track("hip", kPosX, {K(0, 5), K(1, 50)}),
                                  Track("hip", MakeKeyType(kkRescale, 0), {K(0, 3)}),
                                  Track("knee", kPosX, {K(0, 100)}),
                              });
  // Without a base both values are kept as given. With one, the dragged value is stored so that
  // evaluation with the base gives it back: 7 less the base's first x key 5 gives 2. Rescale
  // evaluates as the mean with the base, so dragging to 1 over a base of 3 stores 2 × 1 − 3 = −1.
  // A channel the base has no track for is left uncorrected.
  const struct {
    const char* what;
    const TAnimClip* base;
    std::uint32_t keyType;
    float stored, dragged;
    std::vector<float> values;
  } cases[] = {
      {"no base", nullptr, kPosX, 1, 7, {1, 7}},
      {"base x 5", &base, kPosX, 1, 7, {0, 2}},
      {"rescale", &base, MakeKeyType(kkRescale, 0), 1, 1, {2, -1}},
      {"other axis", &base, MakeKeyType(kkPos, 1), 2, 7, {2, 7}},
  };
  for (const auto& c : cases) {
    Scene s;
    s.ctx.SelectedMesh = s.hip;
    s.ctx.BaseClip = c.base;
    TAnimClip clip = Clip("walk", 1, {});
    clip.SetKey(nullptr, c.keyType, 0.5f, c.stored, c.dragged, s.ctx);
    ASSERT_EQ(clip.Tracks.size(), 1u) << c.what;
    EXPECT_EQ(clip.Tracks[0].TypeKey, (TTypeKey{"hip", false, c.keyType})) << c.what;
    EXPECT_EQ(Times(clip.Tracks[0]), (std::vector<float>{0, 0.5f})) << c.what;
    EXPECT_EQ(Values(clip.Tracks[0]), c.values) << c.what;
    EXPECT_EQ(s.ctx.SelectedKey, &clip.Tracks[0].Keys[1]) << c.what;
  }
  // The base clip itself is edited without correction.
  Scene s;
  s.ctx.SelectedMesh = s.hip;
  TAnimClip self = base;
  s.ctx.BaseClip = &self;
  // The clip being edited is the base itself, so 9 replaces the key at time 1 as given, with
  // nothing taken away.
  self.SetKey(&self.Tracks[0], kPosX, 1, 0, 9, s.ctx);
  EXPECT_EQ(Values(self.Tracks[0]), (std::vector<float>{5, 9}));
}

TEST(KeyEditing, SetKeyOnAnExistingTrack) {
  // The track holds keys at 0 and 1 (values 0 and 10); the selection and slider vary.
  const struct {
    const char* what;
    int selected;  // index of the selected key, -1 for none
    float slider, time, value;
    std::vector<float> times, values;
    int selectedAfter;
  } cases[] = {
      {"selected key on the slider", 1, 1, 0.3f, 4, {0, 1}, {0, 4}, 1},
      {"selected key off the slider", 1, 0.5f, 0.5f, 4, {0, 0.5f, 1}, {0, 4, 10}, 1},
      {"a key at that time", -1, 0, 0, 6, {0, 1}, {6, 10}, -1},
      {"between", -1, 0, 0.25f, 3, {0, 0.25f, 1}, {0, 3, 10}, 1},
      {"after the end", -1, 0, 2, 3, {0, 1, 2}, {0, 10, 3}, 2},
      {"before the start", -1, 0, -1, 3, {-1, 0, 1}, {3, 0, 10}, 0},
  };
  for (const auto& c : cases) {
    Scene s;
    s.ctx.SelectedMesh = s.hip;
    s.ctx.Slider = c.slider;
    TAnimClip clip = Clip("walk", 1, {Track("hip", kPosX, {K(0, 0), K(1, 10)})});
    TKeyData& t = clip.Tracks[0];
    // −1 stands for no selected key, so only non-negative indices become pointers.
    s.ctx.SelectedKey = c.selected < 0 ? nullptr : &t.Keys[static_cast<std::size_t>(c.selected)];
    clip.SetKey(&t, kPosX, c.time, 0, c.value, s.ctx);
    EXPECT_EQ(Times(t), c.times) << c.what;
    EXPECT_EQ(Values(t), c.values) << c.what;
    // The selection is compared by index because an insertion can move the keys in the vector.
    const int selectedAfter = s.ctx.SelectedKey ? TAnimClip::IndexOfKey(t, s.ctx.SelectedKey) : -1;
    EXPECT_EQ(selectedAfter, c.selectedAfter) << c.what;
  }
}

TEST(KeyEditing, SetKeyIgnoresWhatItCannotRecord) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  Scene s;
  s.ctx.SelectedMesh = s.hip;
  TAnimClip clip = Clip("walk", 1, {Track("hip", kPosX, {K(0, 0), K(1, 10)})});
  TAnimClip other = Clip("other", 1, {Track("hip", kPosX, {K(0, 0), K(1, 10)})});
  const TAnimClip before = clip;

  // These calls in turn give a NaN value, a NaN time, a NaN stored value for a new track, a track
  // of another clip, and no selected mesh; none of them may change either clip.
  clip.SetKey(&clip.Tracks[0], kPosX, 0.5f, 0, nan, s.ctx);
  clip.SetKey(&clip.Tracks[0], kPosX, nan, 0, 1, s.ctx);
  clip.SetKey(nullptr, MakeKeyType(kkPos, 1), 0.5f, nan, 1, s.ctx);
  clip.SetKey(&other.Tracks[0], kPosX, 0.5f, 0, 1, s.ctx);  // not a track of this clip
  s.ctx.SelectedMesh = nullptr;
  clip.SetKey(nullptr, kPosX, 0.5f, 0, 1, s.ctx);
  clip.SetKey(&clip.Tracks[0], kPosX, 0.5f, 0, 1, s.ctx);
  EXPECT_EQ(clip.Tracks, before.Tracks);
  EXPECT_EQ(other.Tracks, before.Tracks);
}

TEST(KeyEditing, DeleteKeyKeepsTwoKeyTracks) {
  TAnimClip clip = Clip("walk", 1,
                        {
                            Track("a", kPosX, {K(0, 0), K(1, 1)}),
                            Track("b", kPosX, {K(0, 0), K(1, 1), K(2, 2)}),
                            Track("c", kPosX, {K(0, 5)}),
                        });
  // A track with two keys refuses to lose one, a longer track drops the key, and a lone key may be
  // deleted; a key outside every track and null are both refused.
  EXPECT_FALSE(clip.DeleteKey(&clip.Tracks[0].Keys[0]));
  EXPECT_EQ(clip.Tracks[0].Keys.size(), 2u);
  EXPECT_TRUE(clip.DeleteKey(&clip.Tracks[1].Keys[1]));
  EXPECT_EQ(Times(clip.Tracks[1]), (std::vector<float>{0, 2}));
  EXPECT_TRUE(clip.DeleteKey(&clip.Tracks[2].Keys[0]));  // a lone key may go
  EXPECT_TRUE(clip.Tracks[2].Keys.empty());
  const TAnimKey stranger = K(0, 0);
  EXPECT_FALSE(clip.DeleteKey(&stranger));
  EXPECT_FALSE(clip.DeleteKey(nullptr));
}

TEST(KeyEditing, TracksSortByNodeBytesThenKindAndFindDeleteFirstOfAChannel) {
  TAnimClip clip =
      Clip("walk", 1,
           {
               Track("b", kPosX, {K(0, 1)}), Track("a", MakeKeyType(kkPos, 2), {}),
               Track("A", kPosX, {}), Track("a", MakeKeyType(kkRotation, 0), {}),
               Track("a", MakeKeyType(kkPos, 1), {}),
               Track("b", kPosX, {K(0, 2)}),  // the same channel: keeps its place after the first
               Track("\xE9", kPosX, {}),      // bytes above 127 sort last
           });
  // Tracks sort by the unsigned bytes of the node name, so "A" comes before "a" and 0xE9 comes
  // last, then by key type; tracks of the same channel keep their order.
  clip.SortTracks();
  std::vector<std::pair<std::string, std::uint32_t>> order;
  for (const TKeyData& t : clip.Tracks) order.emplace_back(t.TypeKey.NodeName, t.TypeKey.KeyType);
  EXPECT_EQ(order, (std::vector<std::pair<std::string, std::uint32_t>>{
                       {"A", kPosX},
                       {"a", MakeKeyType(kkPos, 1)},
                       {"a", MakeKeyType(kkPos, 2)},
                       {"a", MakeKeyType(kkRotation, 0)},
                       {"b", kPosX},
                       {"b", kPosX},
                       {"\xE9", kPosX},
                   }));
  EXPECT_EQ(Values(clip.Tracks[4]), std::vector<float>{1});

  // FindTrack returns the first track of a channel, and matches the name with case.
  EXPECT_EQ(clip.FindTrack("b", kPosX), &clip.Tracks[4]);
  EXPECT_EQ(clip.FindTrack("B", kPosX), nullptr);
  // Only the first "b" track goes, so the one holding 2 moves to index 4.
  EXPECT_TRUE(clip.DeleteTrack({"b", true, kPosX}));  // the flag does not matter
  ASSERT_EQ(clip.Tracks.size(), 6u);
  EXPECT_EQ(Values(clip.Tracks[4]), std::vector<float>{2});
  EXPECT_EQ(clip.Tracks[5].TypeKey.NodeName, "\xE9");
  EXPECT_FALSE(clip.DeleteTrack({"zz", false, kPosX}));

  const TKeyData keys = Track("n", kPosX, {K(0, 0), K(1, 1), K(1, 2), K(2, 3)});
  // KeyAtTime gives the first key at exactly that time, here index 1 of the two keys at 1, and −1
  // when no key matches.
  EXPECT_EQ(TAnimClip::KeyAtTime(keys, 1), 1);
  EXPECT_EQ(TAnimClip::KeyAtTime(keys, 1.5f), -1);
  EXPECT_EQ(TAnimClip::IndexOfKey(keys, &keys.Keys[2]), 2);
}

TEST(KeyEditing, SortKeysIsStableAndFollowsTheSelectedKey) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  TKeyData t = Track("n", kPosX, {K(2, 0), K(nan, 1), K(1, 2), K(1, 3), K(0, 4)});
  TAnimKey* follow = &t.Keys[0];
  const TAnimKey* storage = t.Keys.data();
  // The sort is stable with NaN times last, it updates the followed pointer to where that key
  // lands, and it keeps the same storage.
  TAnimClip::SortKeys(t, &follow);
  EXPECT_EQ(Values(t), (std::vector<float>{4, 2, 3, 0, 1}));  // NaN times last
  EXPECT_EQ(follow, &t.Keys[3]);
  EXPECT_EQ(t.Keys.data(), storage);  // other pointers into the track still name its keys

  // A key dragged past its neighbour stays the one followed.
  t = Track("n", kPosX, {K(0, 0), K(1, 1), K(2, 2)});
  follow = &t.Keys[0];
  // A key dragged in place: only its time changes before the sort puts it back in order.
  follow->Time = 1.5f;
  TAnimClip::SortKeys(t, &follow);
  EXPECT_EQ(Times(t), (std::vector<float>{1, 1.5f, 2}));
  EXPECT_EQ(follow->Value, 0);
  // A pointer into another track is left alone.
  const TAnimKey elsewhere = K(0, 0);
  const TAnimKey* kept = &elsewhere;
  // The cast only fits the parameter type; the pointer names a key outside the track, so the sort
  // must leave it unchanged.
  TAnimKey* probe = const_cast<TAnimKey*>(kept);
  TAnimClip::SortKeys(t, &probe);
  EXPECT_EQ(probe, kept);
}

}  // namespace
}  // namespace dravik
