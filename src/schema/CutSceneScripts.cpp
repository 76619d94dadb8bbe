// Scripts of cut-scene event containers: movies and tracks with their events. Every event ends
// with the shared event fields (tag, time, critical flag).
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// A counted reference list shown without a list node: the referenced containers hang directly
// under the container's own node. The count still gets its edit handle.
void ChildrenWithoutListNode(TWalkState& st) {
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  if (count <= 0) return;
  // Every reference takes at least one byte: a count beyond the bytes left is a broken body,
  // reported before any child is walked.
  st.Cursor.Need(static_cast<std::uint64_t>(count));
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, st.ParentNode);
}

void EmptyCount(std::vector<std::uint8_t>& body, std::uint8_t) { body.push_back(0); }

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterCutSceneScripts(TScriptSet& set) {
  set.Add({XTypes::EFMV_AnimateCustomHudGraphicEventContainer}, Image(0), {
      Field("AnimName", vkString),
      Field("Loop", vkBool),
      Field("QueueAtEnd", vkBool),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_AnimateDetailEventContainer}, Image(0), {
      Field("FourCC", vkString),
      Field("AnimName", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CastActorEventContainer}, Image(0), {
      Field("ActorName", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CommentEventContainer}, Image(0), {
      Field("Comment", vkString),
      Field("Duration", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateBordersEventContainer,
           XTypes::EFMV_DeleteBordersEventContainer}, Image(0), {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateCustomHudGraphicEventContainer}, Image(0), {
      Field("X", vkFloat),
      Field("Y", vkFloat),
      Field("GraphicName", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateEmitterEventContainer}, Image(0), {
      Field("EmitterName", vkString),
      Field("Location", vkString),
      Field("Locator", vkString),
      Field("UserId", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateExplosionEventContainer}, Image(0), {
      Field("Location", vkString),
      Field("QuogDamageMagnitude", vkFloat),
      Field("ImpulseMagnitude", vkFloat),
      Field("QuogDamageRadius", vkFloat),
      Field("LandDamageRadius", vkFloat),
      Field("ImpulseRadius", vkFloat),
      Field("ParticleEffect", vkString),
      Field("ImpulseOffset", vkFloat),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateQXBriefingBoxEventContainer}, Image(0), {
      Field("Type", vkString),
      Field("TextId", vkString),
      Field("Image", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CutCameraEventContainer}, Image(0), {
      Field("Position", vkString),
      Field("LookAt", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_DeleteCustomHudGraphicEventContainer}, Image(0), {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_DeleteEmitterEventContainer}, Image(0), {
      Field("UserId", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_DeleteLandframeEventContainer}, Image(0), {
      Field("Code", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_FailureCommentEventContainer}, Image(0), {
      Field("Duration", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_MovieContainer, XTypes::EFMV_TrackContainer}, Image(0), {
      Field("Tag", vkString),
      DRAVIK_SPECIAL_SYNTH(ChildrenWithoutListNode, EmptyCount)});
  set.Add({XTypes::EFMV_PathCameraEventContainer}, Image(0), {
      Field("PositionKnotList", vkString),
      Field("LookAtKnotList", vkString),
      Field("LoopPosition", vkBool),
      Field("LoopLookAt", vkBool),
      Field("PositionSteps", vkInt32),
      Field("LookAtSteps", vkInt32),
      Field("PositionTension", vkInt32),
      Field("LookAtTension", vkInt32),
      Field("DrawDebugDots", vkBool),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_PlayAnimationEventContainer}, Image(0), {
      Field("Animation", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_QuogBaseEventContainer}, Image(0), {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_QuogEmoteEventContainer}, Image(0), {
      Field("Emote", vkString),
      Field("PermittedEyeMovement", vkInt32),
      Field("BlendTime", vkFloat),
      Field("Coyness", vkInt32),
      Field("AllowBlink", vkBool),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_QuogGestureAtEventContainer,
           XTypes::EFMV_QuogLookAtEventContainer}, Image(0), {
      Field("TargetCastMember", vkInt8),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_ShakeCameraEventContainer}, Image(0), {
      Field("Duration", vkInt32),
      Field("Magnitude", vkFloat),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_SpawnQuogEventContainer}, Image(0), {
      Field("QuogId", vkInt32),
      Field("DataId", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_StopAnimationEventContainer}, Image(0), {
      Field("BlendTime", vkFloat),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_StopEventContainer}, Image(0), {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_TimedPathCameraEventContainer}, Image(0), {
      Field("PositionKnotList", vkString),
      Field("LookAtKnotList", vkString),
      Field("LoopPosition", vkBool),
      Field("LoopLookAt", vkBool),
      Field("PositionSteps", vkString),
      Field("LookAtSteps", vkString),
      Field("PositionTension", vkFloat),
      Field("LookAtTension", vkFloat),
      Field("DrawDebugDots", vkBool),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_TriggerSoundEffectEventContainer}, Image(0), {
      Field("EffectName", vkString),
      Field("Location", vkString),
      Field("Looping", vkBool),
      If(Ed(kQUT), {
        Field("?", vkInt32)}),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_TriggerSpeechEventContainer}, Image(0), {
      Field("Speech", vkString),
      Field("FullVolume", vkBool),
      Field("Duration", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_UnspawnQuogEventContainer}, Image(0), {
      Field("QuogId", vkInt32),
      Group(AddFmvEvent)});
}
// clang-format on

}  // namespace dravik
