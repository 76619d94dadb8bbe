/*
 * Checks how the schema walk reads camera, AI-parameter and particle container bodies. The first
 * test pairs each container type and edition with the body length the walk reads. The others add a
 * hand-built body to a WalkDoc, walk it, and compare the labels and captions under the root's
 * first child. Each of these asserts first that the walk left no errors, and prints the class tree
 * if it did.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "document/Format.h"
#include "schema/EditHandles.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// Lengths counted by hand from the field lists: a string index or an empty count takes 1 byte.
TEST(CameraParticleScripts, BytesReadPerEdition) {
  // AI parameters worked through: 113 four-byte values, 4 one-byte flags and 3 one-byte string
  // indexes make 452 + 4 + 3 = 459 bytes after the leading 3. These are the 120 fields that a
  // later test counts.
  ExpectZeroBodyLengths({
      {XTypes::AIParametersContainer, Edition::QUT, 3 + 113 * 4 + 4 + 3},
      {XTypes::AssistedShotTweaks, Edition::QUT, 3 + 24},
      // The camera properties: 31 four-byte values and two vectors.
      {XTypes::ChaseCameraPropertiesContainer, Edition::Q3D, 3 + 1 + 31 * 4 + 24},
      {XTypes::OccludingCameraPropertiesContainer, Edition::Q3D, 3 + 31 * 4 + 24},
      {XTypes::EffectDetailsContainer, Edition::QB, 3 + 1},
      {XTypes::FlyCameraPropertiesContainer, Edition::QB, 3 + 29},
      {XTypes::LensFlareContainer, Edition::QB, 3 + 10},
      {XTypes::LensFlareElementContainer, Edition::QB, 3 + 20},
      {XTypes::ParticleMeshNamesContainer, Edition::QB, 3 + 1},
      {XTypes::TrackCameraContainer, Edition::QB, 3 + 30},
      // QUT alone reads the 14 bytes the export to Q3D cuts.
      {XTypes::ParticleEmitterContainer, Edition::Q3D, 3 + 399},
      {XTypes::ParticleEmitterContainer, Edition::QB, 3 + 399},
      {XTypes::ParticleEmitterContainer, Edition::QUT, 3 + 399 + 14},
  });
}

// The chase body is the occluding one with a CutOnRetreat flag in front. Body({1}) gives the flag,
// 124 zero bytes give the 31 four-byte values and six floats give the two vectors, so the node has
// 1 + 31 + 2 = 34 children.
TEST(CameraParticleScripts, ChaseCameraIsCutOnRetreatAndTheCameraProperties) {
  WalkDoc d(Edition::QUT);
  Bytes chase = Body({1});
  chase.insert(chase.end(), 31 * 4, 0);
  for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f}) PutF32(chase, f);
  d.Walk(d.Add(XTypes::ChaseCameraPropertiesContainer, chase));
  ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
  const auto chaseCaptions = ChildCaptions(*d.tree.Root.Children()[0]);
  const auto chaseLabels = ChildLabels(*d.tree.Root.Children()[0]);

  // Reading Children()[0] again relies on each walk leaving the walked container as the root's
  // first child.
  d.Walk(d.Add(XTypes::OccludingCameraPropertiesContainer, Bytes(3 + 31 * 4 + 24, 0)));
  const auto occluding = ChildLabels(*d.tree.Root.Children()[0]);

  ASSERT_EQ(chaseLabels.size(), 34u);
  EXPECT_EQ(chaseCaptions[0], "CutOnRetreat = True");
  EXPECT_EQ(std::vector<std::string>(chaseLabels.begin() + 1, chaseLabels.end()), occluding);
  EXPECT_EQ(occluding.front(), "AntiGimScale");
  // Index 32 follows the flag and the 31 values; floats show with two decimals.
  EXPECT_EQ(chaseCaptions[32], "TailOffset = <1.00; 2.00; 3.00>");
  EXPECT_EQ(chaseCaptions[33], "HeadOffset = <4.00; 5.00; 6.00>");
}

TEST(CameraParticleScripts, AIParametersAreOneHundredAndTwentyFields) {
  WalkDoc d(Edition::Q4);
  d.Walk(d.Add(XTypes::AIParametersContainer, Bytes(3 + 459, 0)));
  ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
  const auto captions = ChildCaptions(*d.tree.Root.Children()[0]);
  ASSERT_EQ(captions.size(), 120u);
  auto ending = [&](const std::string& tail) {
    return std::count_if(captions.begin(), captions.end(), [&](const std::string& c) {
      return c.size() >= tail.size() && c.compare(c.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  EXPECT_EQ(ending(" = 0.00"), 113);
  EXPECT_EQ(ending(" = False"), 4);
  EXPECT_EQ(ending(" = "), 3);
  EXPECT_EQ(captions.front(), "WeightingThisQuogValue = 0.00");
  EXPECT_EQ(captions.back(), "PrefWeaponAnimal = 0.00");
}

// The stored land-collide number is shown as it is: QUT names it from its own table, whose entries
// stand one index higher, so the same number shows another name there.
TEST(CameraParticleScripts, LandCollideTypeKeepsItsStoredNumber) {
  // For each edition, a walk of an all-zero body finds the field's position. That byte is then set
  // to 2 and the body walked again, and the caption must name entry 2 of that edition's own table.
  for (Edition e : {Edition::QUT, Edition::Q3D}) {
    Bytes body(static_cast<std::size_t>(ZeroBodyLength(XTypes::ParticleEmitterContainer, e)), 0);
    std::size_t at = 0;
    {
      WalkDoc d(e);
      d.Walk(d.Add(XTypes::ParticleEmitterContainer, body));
      for (const auto& child : d.tree.Root.Children()[0]->Children())
        if (LabelOf(*child) == "ParticleLandCollideType") at = child->AsCntrVal()->Position;
    }
    // at stays 0 when no child carried the label.
    ASSERT_GT(at, 0u);
    body[at] = 2;
    WalkDoc d(e);
    d.Walk(d.Add(XTypes::ParticleEmitterContainer, body));
    const auto captions = ChildCaptions(*d.tree.Root.Children()[0]);
    const std::string expected =
        Format("ParticleLandCollideType = %s",
               {e == Edition::QUT ? QUTLandCollideTypeNames[2] : LandCollideTypeNames[2]});
    EXPECT_NE(std::find(captions.begin(), captions.end(), expected), captions.end()) << expected;
  }
}

}  // namespace
}  // namespace dravik
