// Scripts of cut-scene event containers: movies and tracks with their events. Every event ends
// with the shared event fields (tag, time, critical flag).
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// A counted reference list shown without a list node: the referenced containers hang directly
// under the container's own node. The count still gets its edit handle.
void ChildrenWithoutListNode(TWalkState& st) {
  // The count read here is kept in st.Count as well as returned, so the check and the loop below
  // use the same value.
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  // A zero or negative count walks no references and leaves the cursor just after the count
  // varint.
  if (count <= 0) return;
  // Every reference takes at least one byte: a count beyond the bytes left is a broken body,
  // reported before any child is walked.
  st.Cursor.Need(static_cast<std::uint64_t>(count));
  // The references are walked in stored order, exactly `count` of them; a count of 3 gives three
  // child nodes under st.ParentNode.
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, st.ParentNode);
}

// This is the synthesis step paired with ChildrenWithoutListNode: it appends one 0 byte, a count
// varint of zero, so a made-up movie or track body has no references to walk. The byte argument is
// ignored.
void EmptyCount(std::vector<std::uint8_t>& body, std::uint8_t) { body.push_back(0); }

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterCutSceneScripts(TScriptSet& set) {
  // Each script's steps are read from the body in the order listed. Moving a line changes which
  // bytes each field takes, not just where it is shown.
  set.Add({XTypes::EFMV_AnimateCustomHudGraphicEventContainer}, {
      Field("AnimName", vkString),
      Field("Loop", vkBool),
      Field("QueueAtEnd", vkBool),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_AnimateDetailEventContainer}, {
      Field("FourCC", vkString),
      Field("AnimName", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CastActorEventContainer}, {
      Field("ActorName", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CommentEventContainer}, {
      Field("Comment", vkString),
      Field("Duration", vkInt32),
      Group(AddFmvEvent)});
  // Both border types share one script: their bodies hold nothing before the event fields.
  set.Add({XTypes::EFMV_CreateBordersEventContainer,
           XTypes::EFMV_DeleteBordersEventContainer}, {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateCustomHudGraphicEventContainer}, {
      Field("X", vkFloat),
      Field("Y", vkFloat),
      Field("GraphicName", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateEmitterEventContainer}, {
      Field("EmitterName", vkString),
      Field("Location", vkString),
      Field("Locator", vkString),
      Field("UserId", vkInt32),
      Group(AddFmvEvent)});
  // The eight explosion fields are all fixed in order; the strings and floats alternate, so a
  // misplaced float would misread the string lengths after it.
  set.Add({XTypes::EFMV_CreateExplosionEventContainer}, {
      Field("Location", vkString),
      Field("QuogDamageMagnitude", vkFloat),
      Field("ImpulseMagnitude", vkFloat),
      Field("QuogDamageRadius", vkFloat),
      Field("LandDamageRadius", vkFloat),
      Field("ImpulseRadius", vkFloat),
      Field("ParticleEffect", vkString),
      Field("ImpulseOffset", vkFloat),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CreateQXBriefingBoxEventContainer}, {
      Field("Type", vkString),
      Field("TextId", vkString),
      Field("Image", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_CutCameraEventContainer}, {
      Field("Position", vkString),
      Field("LookAt", vkString),
      Group(AddFmvEvent)});
  // This event has no fields of its own.
  set.Add({XTypes::EFMV_DeleteCustomHudGraphicEventContainer}, {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_DeleteEmitterEventContainer}, {
      Field("UserId", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_DeleteLandframeEventContainer}, {
      Field("Code", vkString),
      Group(AddFmvEvent)});
  // Unlike the plain comment event, only Duration precedes the event fields; there is no Comment
  // string.
  set.Add({XTypes::EFMV_FailureCommentEventContainer}, {
      Field("Duration", vkInt32),
      Group(AddFmvEvent)});
  // Movies and tracks are not events: they end with their counted references instead of the event
  // group. DRAVIK_SPECIAL_SYNTH pairs the walk step with EmptyCount, which builds the bytes for a
  // synthesised body.
  set.Add({XTypes::EFMV_MovieContainer, XTypes::EFMV_TrackContainer}, {
      Field("Tag", vkString),
      DRAVIK_SPECIAL_SYNTH(ChildrenWithoutListNode, EmptyCount)});
  // Here the step and tension fields are int32. The timed path camera below uses the same names
  // with strings and floats, so the two scripts cannot be swapped.
  set.Add({XTypes::EFMV_PathCameraEventContainer}, {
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
  set.Add({XTypes::EFMV_PlayAnimationEventContainer}, {
      Field("Animation", vkString),
      Group(AddFmvEvent)});
  // This event has no fields of its own, and neither does the stop event.
  set.Add({XTypes::EFMV_QuogBaseEventContainer}, {
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_QuogEmoteEventContainer}, {
      Field("Emote", vkString),
      Field("PermittedEyeMovement", vkInt32),
      Field("BlendTime", vkFloat),
      Field("Coyness", vkInt32),
      Field("AllowBlink", vkBool),
      Group(AddFmvEvent)});
  // Gesture and look-at events share a layout: a single 8-bit target before the event fields.
  set.Add({XTypes::EFMV_QuogGestureAtEventContainer,
           XTypes::EFMV_QuogLookAtEventContainer}, {
      Field("TargetCastMember", vkInt8),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_ShakeCameraEventContainer}, {
      Field("Duration", vkInt32),
      Field("Magnitude", vkFloat),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_SpawnQuogEventContainer}, {
      Field("QuogId", vkInt32),
      Field("DataId", vkString),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_StopAnimationEventContainer}, {
      Field("BlendTime", vkFloat),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_StopEventContainer}, {
      Group(AddFmvEvent)});
  // PositionSteps and LookAtSteps are strings, and the tensions are floats, unlike the untimed
  // path camera.
  set.Add({XTypes::EFMV_TimedPathCameraEventContainer}, {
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
  // The int32 named "?" is read only when Ed(kQUT) holds. In other editions Looping is followed
  // directly by the event fields.
  set.Add({XTypes::EFMV_TriggerSoundEffectEventContainer}, {
      Field("EffectName", vkString),
      Field("Location", vkString),
      Field("Looping", vkBool),
      If(Ed(kQUT), {
        Field("?", vkInt32)}),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_TriggerSpeechEventContainer}, {
      Field("Speech", vkString),
      Field("FullVolume", vkBool),
      Field("Duration", vkInt32),
      Group(AddFmvEvent)});
  set.Add({XTypes::EFMV_UnspawnQuogEventContainer}, {
      Field("QuogId", vkInt32),
      Group(AddFmvEvent)});
}
// clang-format on

}  // namespace dravik
