// The clip library of the sample file that make-sample writes: it reads, plays and is written
// back byte for byte, since the tool lays it out as the writer does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>

#include "animation/AnimTestSupport.h"
#include "animation/AnimationState.h"
#include "animation/Interpolation.h"
#include "document/ZypLib.h"
#include "support/FakeUiLinks.h"
#include "support/SampleFile.h"
#include "support/TempDir.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

TEST(SampleLibrary, ReadsPlaysAndWritesBackUnchanged) {
  test::TempDir dir;
  const std::string file = dir.File("demo.zyp");
  ASSERT_TRUE(test::WriteSampleFile(file));
  TZyp doc;
  std::string caption;
  ASSERT_TRUE(doc.LoadZypFileName(file, Edition::Q3D, caption, false, test::QuietLinks()));

  TContainer* library = nullptr;
  for (const auto& c : doc.Containers)
    if (c && c->Type == XTypes::XAnimClipLibrary) library = c.get();
  ASSERT_NE(library, nullptr);
  const std::vector<std::uint8_t> stored(library->Bytes().begin(), library->Bytes().end());

  TAnimationState animation;
  TAnimClips& clips = animation.Clips;
  ASSERT_EQ(animation.LoadLibrary(doc, *library), 2);
  EXPECT_EQ(clips.LibraryName, "Demo clips");
  EXPECT_EQ(clips.Names, (std::vector<std::string>{"Spin", "Hop"}));
  EXPECT_EQ(animation.BaseClip(), nullptr);

  // Half way through the spin the model has turned half way round (the ease is symmetric) and
  // the arm is at the top of its swing.
  const TAnimClip& spin = *clips.GetClip(0);
  EXPECT_EQ(spin.Duration, 2.0f);
  TNodeTransform root, arm;
  TNodeAnimation rootOut, armOut;
  EvaluateTracks(spin, nullptr, "Root", 1.0f, root, rootOut, false);
  EvaluateTracks(spin, nullptr, "Left arm", 1.0f, arm, armOut, false);
  EXPECT_TRUE(rootOut.Animated && armOut.Animated);
  EXPECT_NEAR(root.Rotation.y, std::numbers::pi_v<float>, 1e-4f);
  EXPECT_NEAR(arm.Rotation.z, 0.6f, 1e-4f);

  const std::size_t strings = doc.Strings.size();
  clips.SaveToContainer();
  EXPECT_EQ(std::vector<std::uint8_t>(library->Bytes().begin(), library->Bytes().end()), stored);
  EXPECT_EQ(doc.Strings.size(), strings);
}

}  // namespace
}  // namespace dravik
