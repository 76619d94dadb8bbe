// Scripts of particle effects and scenery effects.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterEffectScripts(TScriptSet& set) {
  // This type has only the shared emitter fields, under the same literal caption as the other
  // emitters.
  set.Add({XTypes::XParticleEmitter}, CaptionLiteral("XContainer::"), {
      Group(AddParticleEmitter)});
  // The Names step stands just before RotationDirection, the vkEnum32 field read with
  // RotationDirectionNames.
  set.Add({XTypes::XBasicEmitter}, CaptionLiteral("XContainer::"), {
      Field("MinRotationRate", vkFloat),
      Field("MaxRotationRate", vkFloat),
      Names(RotationDirectionNames, 4),
      Field("RotationDirection", vkEnum32),
      Field("FinalSpeedFactor", vkFloat),
      Field("NumFrames", vkInt32),
      Field("RandomStartFrame", vkBool),
      Field("AnimationFrameRate", vkFloat),
      Field("TargetSizeFactor", vkFloat),
      Field("FirstSizeChangeStart", vkFloat),
      Field("FirstSizeChangeEnd", vkFloat),
      Field("SecondSizeChangeStart", vkFloat),
      Field("SecondSizeChangeEnd", vkFloat),
      Field("InitialColour", vkVector4),
      Field("TargetColour", vkVector4),
      Field("FinalColour", vkVector4),
      Field("FirstColourChangeStart", vkFloat),
      Field("FirstColourChangeEnd", vkFloat),
      Field("SecondColourChangeStart", vkFloat),
      Field("SecondColourChangeEnd", vkFloat),
      Group(AddParticleEmitter)});
  // The field names mostly match the basic emitter's, but the colours come earlier and the sizes
  // later. Each script must follow its own body's order. The two particle fields are extra and
  // come last before the shared group.
  set.Add({XTypes::XMissileTrailEmitter}, CaptionLiteral("XContainer::"), {
      Field("MinRotationRate", vkFloat),
      Field("MaxRotationRate", vkFloat),
      Names(RotationDirectionNames, 4),
      Field("RotationDirection", vkEnum32),
      Field("InitialColour", vkVector4),
      Field("TargetColour", vkVector4),
      Field("FinalColour", vkVector4),
      Field("NumFrames", vkInt32),
      Field("RandomStartFrame", vkBool),
      Field("AnimationFrameRate", vkFloat),
      Field("FirstColourChangeStart", vkFloat),
      Field("FirstColourChangeEnd", vkFloat),
      Field("SecondColourChangeStart", vkFloat),
      Field("SecondColourChangeEnd", vkFloat),
      Field("TargetSizeFactor", vkFloat),
      Field("FirstSizeChangeStart", vkFloat),
      Field("FirstSizeChangeEnd", vkFloat),
      Field("SecondSizeChangeStart", vkFloat),
      Field("SecondSizeChangeEnd", vkFloat),
      Field("MaxParticleGap", vkFloat),
      Field("RandomParticleOffset", vkFloat),
      Group(AddParticleEmitter)});
  // Four camera-relative floats come before the shared emitter fields.
  set.Add({XTypes::XSnowEmitter}, CaptionLiteral("XContainer::"), {
      Field("MinDistanceFromCamera", vkFloat),
      Field("HeightAboveCamera", vkFloat),
      Field("MaxDisturbAmount", vkFloat),
      Field("DisturbIntervalEnergy", vkFloat),
      Group(AddParticleEmitter)});
  // Skip(28) passes 28 bytes that are not shown, then the emitter references follow as a list.
  // Skip(5) passes five more hidden bytes before the shapes list. This script has no shared group.
  set.Add({XTypes::XPfxParticleEffect}, {
      Skip(28),
      List("Emitters", kImgPlain),
      Field("CastShadows", vkBool),
      Field("StartTime", vkFloat),
      Field("MaxDuration", vkFloat),
      Field("LayerNames", vkString),
      Field("Initialized", vkBool),
      Field("IsPaused", vkBool),
      Field("StartNow", vkBool),
      Field("CurrentEffectTime", vkFloat),
      Field("TotalPausedTime", vkFloat),
      Field("TimePaused", vkFloat),
      Field("PauseCount", vkInt16),
      Field("Active", vkBool),
      Field("AutoDisable", vkBool),
      Skip(5),
      List("shapes", kImgPlain)});
  // The plain geometry has only the shared geometry group.
  set.Add({XTypes::XPfxEmitterGeom}, {
      Group(AddPfxEmitterGeom)});
  // Two references are read before the geometry's own fields and before the shared group.
  set.Add({XTypes::XPfxEmissionEmitterGeom}, {
      Ref(),
      Ref(),
      Field("MaxNumEmitters", vkInt32),
      Field("EmittedEmissionPassTag", vkFourCC),
      Group(AddPfxEmitterGeom)});
  // The emission ends with three references after its floats and vectors. No group follows.
  set.Add({XTypes::XPfxBasicEmission}, {
      Field("MinScaleVelocity", vkVector3),
      Field("MaxScaleVelocity", vkVector3),
      Field("MinRotVelocity", vkVector3),
      Field("MaxRotVelocity", vkVector3),
      Field("MinLifeSpan", vkFloat),
      Field("MaxLifeSpan", vkFloat),
      Field("MinInitialPosition", vkVector3),
      Field("MaxInitialPosition", vkVector3),
      Field("MinInitialRotation", vkVector3),
      Field("MaxInitialRotation", vkVector3),
      Field("MinInitialScale", vkVector3),
      Field("MaxInitialScale", vkVector3),
      Field("ScaleProportionally", vkBool),
      Field("MinSpread", vkFloat),
      Field("MaxSpread", vkFloat),
      Field("SpreadAdjust", vkVector3),
      Field("EmissionRateMult", vkFloat),
      Field("ParentAgeSizeMult", vkFloat),
      Field("ParentAgeVelocityMult", vkFloat),
      Field("ParentVelocitySizeMult", vkFloat),
      Field("ParentVelocityRateMult", vkFloat),
      Field("MinRand1", vkFloat),
      Field("MaxRand1", vkFloat),
      Ref(),
      Ref(),
      Ref()});
  // One reference is read after the cache flags.
  set.Add({XTypes::XPfxSizeLifeModule}, {
      Field("Effect", vkVector3),
      Field("bUseCache", vkBool),
      Field("bCacheValid", vkBool),
      Ref()});
  // These types share an empty script: no step reads anything from their bodies.
  set.Add({XTypes::XPfxCubeEmission, XTypes::XPfxDragModule, XTypes::XPfxFollowEmitterModule,
           XTypes::XPfxGravityModule, XTypes::XPfxRingEmission, XTypes::XPfxSphereEmission,
           XTypes::XPfxVelocityAlignModule, XTypes::XPfxWindModule}, {});
  // Each Array is a value array, a count varint followed by elements of the given kind.
  // EmitterNames holds strings and EmitterRotation holds vectors. The fixed fields follow after
  // both arrays.
  set.Add({XTypes::XSceneryEffectData}, {
      Field("ScriptName", vkString),
      Rename(),
      Array("EmitterNames", vkString),
      Array("EmitterRotation", vkVector3),
      Field("Position", vkVector3),
      Field("RotationSpeed", vkVector3),
      Field("MinActiveTime", vkFloat),
      Field("MaxActiveTime", vkFloat),
      Field("MinInactiveTime", vkFloat),
      Field("MaxInactiveTime", vkFloat),
      Field("TimerActivated", vkBool),
      Field("SoundEffectName", vkString),
      Field("WindFactor", vkFloat)});
}
// clang-format on

}  // namespace dravik
