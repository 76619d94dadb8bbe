/*
 * Tests how the schema walk reads effect-related container types and renders them as an indented
 * text tree. Each test builds a body from test Header() followed by the fields in the order the
 * type's script is expected to read them. It adds the body to a WalkDoc, walks it, and compares
 * the text and the tree's error list. Emitter types read their own fields first and then the
 * shared emitter group, XPfxParticleEffect passes over opaque byte blocks and follows two
 * reference lists, and XSceneryEffectData is captioned with its script name.
 */
#include <gtest/gtest.h>

#include "schema/SchemaWalk.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Header;
using test::PutF32;
using test::PutI32;
using test::PutU16;
using test::PutVar;
using test::WalkDoc;

// The shared emitter fields as zero values and empty lists, as the group reads them in the walk
// documents' edition.
Bytes EmitterGroupTail() {
  bool complete = true;
  // The tail is synthesized for the edition the walk documents use, so it holds exactly the shared
  // fields that edition reads.
  Bytes tail = SynthesizeBody(*Scripts().Find(XTypes::XParticleEmitter), XTypes::XParticleEmitter,
                              TEdition().Bits(), complete);
  // The leading three header bytes are dropped, since each case's own part already begins with
  // Header().
  tail.erase(tail.begin(), tail.begin() + 3);
  return tail;
}

void PutFloats(Bytes& b, std::initializer_list<float> values) {
  for (float f : values) PutF32(b, f);
}

TEST(EffectScripts, EmittersReadTheirOwnFieldsInTheirOwnOrderBeforeTheSharedOnes) {
  struct Case {
    XTypes type;
    Bytes own;
    const char* expected;  // the first lines of the tree
  };
  // Every field gets a distinct value, so a field read out of order shows up as a wrong number in
  // the tree. The flag byte 1 reads as RandomStartFrame = True.
  Bytes basic = Header();
  PutFloats(basic, {1, 2});
  PutI32(basic, 1);
  PutFloats(basic, {3});
  PutI32(basic, 4);
  basic.push_back(1);
  PutFloats(basic, {5, 6, 7, 8, 9, 10});
  PutFloats(basic, {0.5f, 0.5f, 0.5f, 1, 0.25f, 0.25f, 0.25f, 1, 0, 0, 0, 0});
  PutFloats(basic, {11, 12, 13, 14});
  // The trail emitter reads the colours right after RotationDirection and puts its size fields
  // after the colour times. It ends with two fields of its own, MaxParticleGap and
  // RandomParticleOffset.
  Bytes trail = Header();
  PutFloats(trail, {1, 2});
  // A value outside the enum's table is shown as [OUT]5; the test also expects no walk error for
  // it.
  PutI32(trail, 5);  // past the table
  PutFloats(trail, {0.5f, 0.5f, 0.5f, 1, 0.25f, 0.25f, 0.25f, 1, 0, 0, 0, 0});
  PutI32(trail, 4);
  trail.push_back(0);
  // In reading order these are AnimationFrameRate, the four colour change times, TargetSizeFactor
  // with the four size change times, and the two trail fields, as the expected text lists them.
  PutFloats(trail, {5, 11, 12, 13, 14, 6, 7, 8, 9, 10, 15, 16});
  // The snow emitter has only four floats of its own.
  Bytes snow = Header();
  PutFloats(snow, {1, 2, 3, 4});
  const Case cases[] = {
      {XTypes::XBasicEmitter, basic,
       "XContainer::XBasicEmitter [1]\n"
       "  MinRotationRate = 1.00\n"
       "  MaxRotationRate = 2.00\n"
       "  RotationDirection = kRotationDirectionClockwise\n"
       "  FinalSpeedFactor = 3.00\n"
       "  NumFrames = 4\n"
       "  RandomStartFrame = True\n"
       "  AnimationFrameRate = 5.00\n"
       "  TargetSizeFactor = 6.00\n"
       "  FirstSizeChangeStart = 7.00\n"
       "  FirstSizeChangeEnd = 8.00\n"
       "  SecondSizeChangeStart = 9.00\n"
       "  SecondSizeChangeEnd = 10.00\n"
       "  InitialColour = <0.50; 0.50; 0.50; 1.00>\n"
       "  TargetColour = <0.25; 0.25; 0.25; 1.00>\n"
       "  FinalColour = <0.00; 0.00; 0.00; 0.00>\n"
       "  FirstColourChangeStart = 11.00\n"
       "  FirstColourChangeEnd = 12.00\n"
       "  SecondColourChangeStart = 13.00\n"
       "  SecondColourChangeEnd = 14.00\n"},
      {XTypes::XMissileTrailEmitter, trail,
       "XContainer::XMissileTrailEmitter [1]\n"
       "  MinRotationRate = 1.00\n"
       "  MaxRotationRate = 2.00\n"
       "  RotationDirection = [OUT]5\n"
       "  InitialColour = <0.50; 0.50; 0.50; 1.00>\n"
       "  TargetColour = <0.25; 0.25; 0.25; 1.00>\n"
       "  FinalColour = <0.00; 0.00; 0.00; 0.00>\n"
       "  NumFrames = 4\n"
       "  RandomStartFrame = False\n"
       "  AnimationFrameRate = 5.00\n"
       "  FirstColourChangeStart = 11.00\n"
       "  FirstColourChangeEnd = 12.00\n"
       "  SecondColourChangeStart = 13.00\n"
       "  SecondColourChangeEnd = 14.00\n"
       "  TargetSizeFactor = 6.00\n"
       "  FirstSizeChangeStart = 7.00\n"
       "  FirstSizeChangeEnd = 8.00\n"
       "  SecondSizeChangeStart = 9.00\n"
       "  SecondSizeChangeEnd = 10.00\n"
       "  MaxParticleGap = 15.00\n"
       "  RandomParticleOffset = 16.00\n"},
      {XTypes::XSnowEmitter, snow,
       "XContainer::XSnowEmitter [1]\n"
       "  MinDistanceFromCamera = 1.00\n"
       "  HeightAboveCamera = 2.00\n"
       "  MaxDisturbAmount = 3.00\n"
       "  DisturbIntervalEnergy = 4.00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(XTypeName(c.type));
    Bytes body = c.own;
    const Bytes tail = EmitterGroupTail();
    body.insert(body.end(), tail.begin(), tail.end());
    WalkDoc d;
    const std::string shown = d.Walk(d.Add(c.type, body));
    EXPECT_TRUE(d.tree.Errors.empty()) << shown;
    // Only the own fields are compared as a prefix, because the shared group's lines follow them.
    EXPECT_EQ(shown.substr(0, std::string(c.expected).size()), c.expected);
    // The search starts after the prefix, so finding a shared field there shows the group was read
    // after the own fields.
    EXPECT_NE(shown.find("  Active = False\n", std::string(c.expected).size()), std::string::npos)
        << "the shared fields follow";
  }
}

TEST(EffectScripts, ParticleEffectPassesItsOpaqueBlocksAndWalksBothLists) {
  Bytes b = Header();
  // Twenty-eight opaque bytes that the walk must pass over without showing them.
  b.insert(b.end(), 28, 0xEE);
  PutVar(b, 1);
  PutVar(b, 2);  // an emitter
  // The flag byte, then StartTime and MaxDuration; varint 3 is the string index that shows as
  // LayerNames = gamma.
  b.push_back(1);
  PutFloats(b, {1, 2});
  PutVar(b, 3);
  // Three flag bytes: Initialized False, IsPaused True, StartNow False.
  b.insert(b.end(), {0, 1, 0});
  PutFloats(b, {3, 4, 5});
  PutU16(b, 7);
  // Active True and AutoDisable False, then five more opaque bytes before the second list.
  b.insert(b.end(), {1, 0});
  b.insert(b.end(), 5, 0xEE);
  PutVar(b, 2);
  PutVar(b, 3);  // two shapes
  PutVar(b, 2);
  WalkDoc d;
  TContainer* effect = d.Add(XTypes::XPfxParticleEffect, b);
  TContainer* wind = d.Add(XTypes::XPfxWindModule, Header());
  TContainer* drag = d.Add(XTypes::XPfxDragModule, Header());
  // Both lists show their referenced containers nested under them; the shapes list keeps its
  // order, 3 then 2.
  EXPECT_EQ(d.Walk(effect),
            "XPfxParticleEffect [1]\n"
            "  Emitters [1]\n"
            "    XPfxWindModule [2]\n"
            "  CastShadows = True\n"
            "  StartTime = 1.00\n"
            "  MaxDuration = 2.00\n"
            "  LayerNames = gamma\n"
            "  Initialized = False\n"
            "  IsPaused = True\n"
            "  StartNow = False\n"
            "  CurrentEffectTime = 3.00\n"
            "  TotalPausedTime = 4.00\n"
            "  TimePaused = 5.00\n"
            "  PauseCount = 7\n"
            "  Active = True\n"
            "  AutoDisable = False\n"
            "  shapes [2]\n"
            "    XPfxDragModule [3]\n"
            "    XPfxWindModule [2]\n");
  EXPECT_TRUE(d.tree.Errors.empty());
  // Childs records every reference in walk order, and keeps Id 2 twice because the two lists both
  // reach it.
  EXPECT_EQ(effect->Childs, (std::vector<TContainer*>{wind, drag, wind}));
}

TEST(EffectScripts, SceneryEffectIsNamedAfterItsScript) {
  Bytes b = Header();
  // String index 2 is both the ScriptName field and the caption shown after the Id.
  PutVar(b, 2);  // ScriptName
  PutVar(b, 1);  // one emitter name
  PutVar(b, 1);
  PutVar(b, 0);  // no rotations
  // Position, then RotationSpeed, then the four active and inactive times.
  PutFloats(b, {1, 2, 3, 0, 0, 0, 4, 5, 6, 7});
  b.push_back(1);
  PutVar(b, 3);
  PutFloats(b, {0.5f});
  WalkDoc d;
  EXPECT_EQ(d.Walk(d.Add(XTypes::XSceneryEffectData, b)),
            "XSceneryEffectData [1] \"beta\"\n"
            "  ScriptName = beta\n"
            "  EmitterNames [1]\n"
            "    EmitterNames = alpha\n"
            "  Position = <1.00; 2.00; 3.00>\n"
            "  RotationSpeed = <0.00; 0.00; 0.00>\n"
            "  MinActiveTime = 4.00\n"
            "  MaxActiveTime = 5.00\n"
            "  MinInactiveTime = 6.00\n"
            "  MaxInactiveTime = 7.00\n"
            "  TimerActivated = True\n"
            "  SoundEffectName = gamma\n"
            "  WindFactor = 0.50\n");
  EXPECT_TRUE(d.tree.Errors.empty());
}

}  // namespace
}  // namespace dravik
