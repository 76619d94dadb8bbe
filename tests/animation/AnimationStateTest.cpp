#include "animation/AnimationState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/AnimTestSupport.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

// A clip library container holding clips of these names.
TContainer* LibraryOf(test::WalkDoc& d, const std::vector<std::string>& names) {
  TContainer* c = d.Add(XTypes::XAnimClipLibrary, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  TAnimClips clips;
  clips.LoadFromContainer(d.doc, *c);
  for (const std::string& name : names)
    clips.AddClip(std::make_unique<TAnimClip>(test::Clip(name, 1, {})));
  clips.SaveToContainer();
  return c;
}

// Each state keeps its own clips: a library read anywhere else (another model's, a clip file's
// check, a test's) leaves the shown model's current and base clips alone, and reading the
// shown library again forgets the clips it freed.
TEST(AnimationState, ALibraryReadElsewhereLeavesTheShownClipsAlone) {
  test::WalkDoc d{{""}};
  TContainer* shown = LibraryOf(d, {"Walk", "Base", "Run"});
  TContainer* other = LibraryOf(d, {"Base", "Jump"});

  TAnimationState animation;
  ASSERT_EQ(animation.LoadLibrary(d.doc, *shown), 3);
  TAnimClip* walk = animation.Clips.GetClip(0);
  TAnimClip* base = animation.Clips.GetClip(1);
  EXPECT_EQ(animation.CurrentClip(), walk);
  EXPECT_EQ(animation.BaseClip(), base);

  TAnimationState elsewhere;
  ASSERT_EQ(elsewhere.LoadLibrary(d.doc, *other), 2);
  TAnimClips plain;
  ASSERT_EQ(plain.LoadFromContainer(d.doc, *other), 2);
  EXPECT_EQ(elsewhere.BaseClip(), elsewhere.Clips.GetClip(0));
  EXPECT_EQ(animation.CurrentClip(), walk);
  EXPECT_EQ(animation.BaseClip(), base);

  // A clip that is not the library's stays chosen; the library's own are gone with them.
  TAnimClip loose = test::Clip("loose", 1, {});
  animation.SetCurrentClip(&loose);
  animation.Clips.LoadFromContainer(d.doc, *other);
  EXPECT_EQ(animation.CurrentClip(), &loose);
  EXPECT_EQ(animation.BaseClip(), nullptr);
}

}  // namespace
}  // namespace dravik
