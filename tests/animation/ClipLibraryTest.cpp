#include "animation/AnimClips.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "animation/AnimTestSupport.h"
#include "animation/AnimationState.h"
#include "document/Errors.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::K;

// ---- A library body from a description ----------------------------------------------------------

struct LibTrack {
  bool empty = false;
  std::uint16_t channel = 0;  // written in the explicit layout only
  std::uint16_t flag = 0;
  std::vector<TAnimKey> keys;
};
struct LibClip {
  float duration = 0;
  std::uint32_t name = 0;  // string index
  bool compact = false;
  std::vector<LibTrack> tracks;
};
using Channels = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // key type, node string
const LibTrack kEmptyTrack{true, 0, 0, {}};
const LibTrack kNoKeys{false, 0, 0, {}};  // of the channel at its place in a compact list

void PutKey(Bytes& b, const TAnimKey& k) {
  for (float f : {k.InWeight, k.InAngle, k.OutWeight, k.OutAngle, k.Time, k.Value})
    test::PutF32(b, f);
}

Bytes Library(std::uint32_t name, const Channels& channels, const std::vector<LibClip>& clips,
              std::uint16_t reserved = 0xAAAA) {
  Bytes b;
  test::PutVar(b, name);
  test::PutU32(b, static_cast<std::uint32_t>(channels.size()));
  for (auto [type, node] : channels) {
    test::PutU32(b, type);
    test::PutVar(b, node);
  }
  test::PutU32(b, static_cast<std::uint32_t>(clips.size()));
  for (const LibClip& c : clips) {
    test::PutF32(b, c.duration);
    test::PutVar(b, c.name);
    if (!c.compact) test::PutU32(b, static_cast<std::uint32_t>(c.tracks.size()));
    for (const LibTrack& t : c.tracks) {
      if (t.empty) {
        test::PutU16(b, 0x100);
        b.insert(b.end(), 14, 0xEE);
        continue;
      }
      test::PutU32(b, 0x101);
      if (!c.compact) test::PutU16(b, t.channel);
      test::PutU16(b, t.flag);
      test::PutU16(b, reserved);
      test::PutU32(b, reserved ? 0xBBBBBBBB : 0);
      test::PutU32(b, static_cast<std::uint32_t>(t.keys.size()));
      for (const TAnimKey& k : t.keys) PutKey(b, k);
    }
  }
  return b;
}

// Strings of the sample document; "hip" is not among them until a library write adds it.
enum : std::uint32_t { sEmpty, sLib, sHipPath, sArm, sBase, sWalk, sBaseLower, sRun, sHip };
std::vector<std::string> SampleStrings() {
  return {"", "lib", "root|body|hip", "arm", "Base", "walk", "base", "run"};
}

const TAnimKey kA{0.5f, 0.1f, 2, -0.2f, 0, 1};
const TAnimKey kB = K(1, 3);
const TAnimKey kC = K(0.5f, -4);

// Two channels; a compact clip with an empty and a full track, an explicit clip, and a clip
// named "base" after them, whose name reads right only if both track scans took their bytes.
Bytes SampleBody() {
  return Library(sLib, {{0x102, sHipPath}, {0x01000103, sArm}},
                 {{2.0f, sBase, true, {kEmptyTrack, {false, 0, 2, {kA, kB}}}},
                  {1.5f, sWalk, false, {{false, 1, 0, {kC}}, {false, 0, 7, {}}}},
                  {0.5f, sBaseLower, false, {}}});
}

struct LibraryDoc {
  test::WalkDoc d{SampleStrings()};
  TAnimationState animation;
  TAnimClips& clips = animation.Clips;
};

TEST(ClipLibrary, ReadsCompactAndExplicitTrackLists) {
  LibraryDoc f;
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, SampleBody());
  ASSERT_EQ(f.animation.LoadLibrary(f.d.doc, *c), 3);

  EXPECT_EQ(f.clips.LibraryName, "lib");
  EXPECT_EQ(f.clips.LibraryIndex, c->Id);
  EXPECT_EQ(f.clips.Names, (std::vector<std::string>{"Base", "walk", "base"}));
  const TAnimClip& base = *f.clips.GetClip(0);
  EXPECT_EQ(f.animation.BaseClip(), &base);  // "base" differs in case: not the base clip
  EXPECT_EQ(base.Duration, 2.0f);
  ASSERT_EQ(base.Tracks.size(), 2u);
  EXPECT_EQ(base.Tracks[0], TKeyData{});                                   // the empty track
  EXPECT_EQ(base.Tracks[1].TypeKey, (TTypeKey{"arm", true, 0x01000103}));  // compact: entry 1
  EXPECT_EQ(base.Tracks[1].Keys, (std::vector<TAnimKey>{kA, kB}));

  const TAnimClip& walk = *f.clips.GetClip(1);
  EXPECT_EQ(walk.Duration, 1.5f);
  ASSERT_EQ(walk.Tracks.size(), 2u);
  EXPECT_EQ(walk.Tracks[0].TypeKey, (TTypeKey{"arm", false, 0x01000103}));
  EXPECT_EQ(walk.Tracks[0].Keys, std::vector<TAnimKey>{kC});
  EXPECT_EQ(walk.Tracks[1].TypeKey, (TTypeKey{"hip", false, 0x102}));  // flag 7 is not set
  EXPECT_TRUE(walk.Tracks[1].Keys.empty());
  EXPECT_EQ(f.clips.GetClip(2)->Duration, 0.5f);
  EXPECT_THROW(f.clips.GetClip(3), EListError);
  EXPECT_THROW(f.clips.GetClip(-1), EListError);
}

TEST(ClipLibrary, NodeNamesKeepTheTextAfterTheirLastBar) {
  LibraryDoc f;
  f.d.doc.Strings = {"", "a|b|c", "plain", "ends|", "|lead"};
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary,
                          Library(0, {{0x102, 1}, {0x102, 2}, {0x102, 3}, {0x102, 4}},
                                  {{1, 0, true, {kNoKeys, kNoKeys, kNoKeys, kNoKeys}}}));
  f.clips.LoadFromContainer(f.d.doc, *c);
  std::vector<std::string> names;
  for (const TKeyData& t : f.clips.GetClip(0)->Tracks) names.push_back(t.TypeKey.NodeName);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "plain", "", "lead"}));
}

TEST(ClipLibrary, TheQCEditionsAlwaysStoreTheTrackCount) {
  // 257 empty tracks: the count's first bytes 01 01 are those of a list without a count.
  LibClip many{1, sWalk, false, std::vector<LibTrack>(257, kEmptyTrack)};
  const Bytes body = Library(sLib, {}, {many, {2, sRun, false, {}}});
  {
    LibraryDoc f;
    f.d.doc.SetEdition(Edition::QC);
    TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, body);
    ASSERT_EQ(f.clips.LoadFromContainer(f.d.doc, *c), 2);
    EXPECT_EQ(f.clips.GetClip(0)->Tracks.size(), 257u);
    EXPECT_EQ(f.clips.Names[1], "run");
  }
  {
    // Elsewhere the same bytes start a list without a count, and the body no longer adds up.
    LibraryDoc f;
    TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, body);
    EXPECT_THROW(f.clips.LoadFromContainer(f.d.doc, *c), EReadError);
    EXPECT_EQ(f.clips.Count(), 0);
  }
}

TEST(ClipLibrary, WritingBackNormalisesTheBody) {
  LibraryDoc f;
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, SampleBody());
  f.clips.LoadFromContainer(f.d.doc, *c);
  f.clips.SaveToContainer();

  // The channel table holds each (key type, node) once, sorted: the empty track's channel, then
  // "arm" (named by two clips), then "hip" without its path. Every list is explicit, reserved
  // fields are zero, flags 2 or 0.
  ASSERT_EQ(f.d.doc.Strings.size(), SampleStrings().size() + 1);
  EXPECT_EQ(f.d.doc.Strings.back(), "hip");
  const Bytes expected =
      Library(sLib, {{0, sEmpty}, {0x01000103, sArm}, {0x102, sHip}},
              {{2.0f, sBase, false, {{false, 0, 0, {}}, {false, 1, 2, {kA, kB}}}},
               {1.5f, sWalk, false, {{false, 1, 0, {kC}}, {false, 2, 0, {}}}},
               {0.5f, sBaseLower, false, {}}},
              0);
  EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), expected);

  // And it reads back to the same clips.
  std::vector<TAnimClip> first;
  for (const auto& clip : f.clips.Clips) first.push_back(*clip);
  TAnimClips again;
  ASSERT_EQ(again.LoadFromContainer(f.d.doc, *c), 3);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again.Clips[i]->Name, first[i].Name);
    EXPECT_EQ(again.Clips[i]->Duration, first[i].Duration);
    EXPECT_EQ(again.Clips[i]->Tracks, first[i].Tracks);
  }
}

TEST(ClipLibrary, EmptyAndEditedLibrariesWriteWhatTheyHold) {
  LibraryDoc f;
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, Library(sLib, {{0x102, sArm}}, {}));
  ASSERT_EQ(f.animation.LoadLibrary(f.d.doc, *c), 0);
  EXPECT_EQ(f.animation.BaseClip(), nullptr);
  f.clips.SaveToContainer();
  EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), Library(sLib, {}, {}));

  // A clip added by the editor is written, its new name added to the strings.
  auto added = std::make_unique<TAnimClip>(
      test::Clip("NewAnim", 1,
                 {
                     test::Track("arm", 0x102, {K(0, 1), K(1, 2)}),
                     test::Track("arm", 0x102, {K(0, 5)}),  // the same channel: one table entry
                 }));
  EXPECT_EQ(f.clips.AddClip(std::move(added)), 0);
  EXPECT_EQ(f.clips.Names, std::vector<std::string>{"NewAnim"});
  f.clips.SaveToContainer();
  const auto sNew = static_cast<std::uint32_t>(f.d.doc.Strings.size() - 1);
  EXPECT_EQ(f.d.doc.Strings[sNew], "NewAnim");
  EXPECT_EQ(
      Bytes(c->Bytes().begin(), c->Bytes().end()),
      Library(sLib, {{0x102, sArm}},
              {{1, sNew, false, {{false, 0, 0, {K(0, 1), K(1, 2)}}, {false, 0, 0, {K(0, 5)}}}}},
              0));
}

TEST(ClipLibrary, MalformedBodiesAreRefused) {
  const Bytes good = SampleBody();
  std::vector<std::pair<const char*, Bytes>> bad;
  // A channel index beyond the table (explicit list of the second clip, first track).
  Bytes index = Library(sLib, {{0x102, sHipPath}}, {{1, sWalk, false, {{false, 1, 0, {}}}}});
  bad.emplace_back("channel index", index);
  Bytes longer = good;
  longer.push_back(0);
  bad.emplace_back("a byte after the last clip", longer);
  // Numbers no clip can be timed or played with.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  bad.emplace_back("a duration that is not a number",
                   Library(sLib, {{0x102, sHipPath}}, {{nan, sWalk, false, {}}}));
  bad.emplace_back("an infinite key time",
                   Library(sLib, {{0x102, sHipPath}},
                           {{1, sWalk, false, {{false, 0, 0, {kA, {1, 0, 1, 0, inf, 2}}}}}}));
  bad.emplace_back("a key value that is not a number",
                   Library(sLib, {{0x102, sHipPath}},
                           {{1, sWalk, true, {{false, 0, 0, {{1, 0, 1, 0, 0.5f, -nan}}}}}}));
  for (std::size_t n = 0; n < good.size(); ++n)
    bad.emplace_back("truncated", test::Truncate(good, n));

  for (const auto& [what, body] : bad) {
    LibraryDoc f;
    TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, body);
    TAnimClip other;
    f.animation.SetBaseClip(&other);
    EXPECT_THROW(f.animation.LoadLibrary(f.d.doc, *c), EReadError) << what << body.size();
    EXPECT_EQ(f.clips.Count(), 0) << what;
    EXPECT_EQ(f.animation.BaseClip(), nullptr) << what;
    // Nothing was taken in, so nothing can be written over the body.
    EXPECT_EQ(f.clips.Container(), nullptr) << what;
    EXPECT_THROW(f.clips.SaveToContainer(), EListError) << what;
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), body) << what;
  }
}

// What tells the window that closing the animation editor would change the document: every kind
// of edit the editor makes counts, a write-back makes the library match again, and a container
// that is gone matches nothing.
TEST(ClipLibrary, MatchesItsContainerUntilEdited) {
  const struct {
    const char* what;
    std::function<void(TAnimClips&)> edit;
  } edits[] = {
      {"a key moved", [](TAnimClips& c) { c.GetClip(0)->Tracks[1].Keys[1].Time = 1.25f; }},
      {"a key added", [](TAnimClips& c) { c.GetClip(1)->Tracks[0].Keys.push_back(kB); }},
      {"a track removed", [](TAnimClips& c) { c.GetClip(1)->Tracks.pop_back(); }},
      {"a flag", [](TAnimClips& c) { c.GetClip(0)->Tracks[1].TypeKey.Flag = false; }},
      {"a duration", [](TAnimClips& c) { c.GetClip(2)->Duration = 3; }},
      {"a clip renamed", [](TAnimClips& c) { c.GetClip(1)->Name = "walk 2"; }},
      {"a clip added",
       [](TAnimClips& c) { c.AddClip(std::make_unique<TAnimClip>(test::Clip("new", 1, {}))); }},
  };
  for (const auto& e : edits) {
    LibraryDoc f;
    TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, SampleBody());
    f.clips.LoadFromContainer(f.d.doc, *c);
    EXPECT_TRUE(f.clips.MatchesContainer()) << e.what;
    e.edit(f.clips);
    EXPECT_FALSE(f.clips.MatchesContainer()) << e.what;
    f.clips.SaveToContainer();
    EXPECT_TRUE(f.clips.MatchesContainer()) << e.what;
  }
  LibraryDoc f;
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, SampleBody());
  f.clips.LoadFromContainer(f.d.doc, *c);
  const std::unique_ptr<TContainer> gone = f.d.doc.Containers.Extract(c->Id);
  EXPECT_FALSE(f.clips.MatchesContainer());
}

TEST(ClipLibrary, ABaseClipLaterInTheBodyWins) {
  LibraryDoc f;
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary,
                          Library(0, {}, {{1, sBase, false, {}}, {2, sBase, false, {}}}));
  f.animation.LoadLibrary(f.d.doc, *c);
  EXPECT_EQ(f.animation.BaseClip(), f.clips.GetClip(1));
  f.animation.SetCurrentClip(f.clips.GetClip(0));
  f.clips.Clear();  // the state must not outlive the clips it names
  EXPECT_EQ(f.animation.BaseClip(), nullptr);
  EXPECT_EQ(f.animation.CurrentClip(), nullptr);
}

TEST(ClipLibrary, TheLibraryIsBoundToItsContainerObject) {
  LibraryDoc f;
  f.d.Add(XTypes::XImage, {0, 0, 0});
  TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, SampleBody());
  f.clips.LoadFromContainer(f.d.doc, *c);
  EXPECT_EQ(f.clips.LibraryIndex, 2);

  // Renumbered (a container removed before it): the same container is written.
  f.d.doc.Containers.Extract(1);
  f.d.doc.Containers.Pack();
  f.d.doc.Renumber();
  ASSERT_EQ(c->Id, 1);
  f.clips.SaveToContainer();
  EXPECT_EQ(f.clips.LibraryIndex, 1);

  // Replaced (a reload puts another container where it was): nothing is written anywhere.
  auto replacement = std::make_unique<TContainer>(&f.d.doc.Containers, 1);
  replacement->Type = XTypes::XAnimClipLibrary;
  replacement->LoadFromStream(Library(0, {}, {}));
  TContainer* other = replacement.get();
  f.d.doc.Containers.Put(1, std::move(replacement));
  EXPECT_EQ(f.clips.Container(), nullptr);
  EXPECT_THROW(f.clips.SaveToContainer(), EListError);
  EXPECT_EQ(Bytes(other->Bytes().begin(), other->Bytes().end()), Library(0, {}, {}));
}

TEST(ClipLibrary, ClipsTheLayoutCannotTellApartAreNotWritten) {
  for (std::size_t tracks : {256u, 257u}) {
    LibraryDoc f;
    TContainer* c = f.d.Add(XTypes::XAnimClipLibrary, SampleBody());
    f.clips.LoadFromContainer(f.d.doc, *c);
    auto big = std::make_unique<TAnimClip>(test::Clip("fresh", 1, {}));
    big->Tracks.resize(tracks);
    f.clips.AddClip(std::move(big));
    EXPECT_THROW(f.clips.SaveToContainer(), ERangeError) << tracks;
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), SampleBody());
    EXPECT_EQ(f.d.doc.Strings, SampleStrings());  // no string was added for it
    {
      // With the count always stored, the same clip is written and reads back.
      f.d.doc.SetEdition(Edition::QC);
      f.clips.SaveToContainer();
      TAnimClips again;
      ASSERT_EQ(again.LoadFromContainer(f.d.doc, *c), 4);
      EXPECT_EQ(again.GetClip(3)->Tracks.size(), tracks);
    }
  }
}

}  // namespace
}  // namespace dravik
