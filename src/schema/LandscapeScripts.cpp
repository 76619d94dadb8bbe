// Scripts of landscape, buildings and level objects.
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "schema/CountedSkips.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// The frame geometry is passed over, not shown: runs of K-byte items, each led by its count.
template <std::uint64_t K>
void SkipRun(TWalkState& st) {
  // The count is read from the cursor just before its items, unlike the geometry skips that take
  // st.LastVarInt, so count and items are passed in one step; with K = 8 and a count of 3, the 24
  // bytes after the count are skipped.
  SkipCounted(st, ReadVarInt(st.Cursor), K);
}

// A run whose count is one more than the items it holds. A count of 0 would mean a run of minus
// one item; no frame is stored that way, so it is taken as a corrupt body rather than a step back.
template <std::uint64_t K>
void SkipRunLessOne(TWalkState& st) {
  // The count is kept signed so that a negative value read here can be caught by the check below
  // instead of wrapping.
  const std::int32_t n = ReadVarInt(st.Cursor);
  // Both 0 and negative counts stop the walk here; cast unchecked to an unsigned type, either
  // would become an enormous skip.
  if (n <= 0)
    throw EReadError(Format("a run counted %d cannot hold one item less than its count", {n}));
  // The check above leaves n at 1 or more, so n - 1 cannot underflow, and the product is taken in
  // 64 bits; with K = 4 and a count of 5, 16 bytes are skipped.
  st.Cursor.Skip((static_cast<std::uint64_t>(n) - 1) * K);
}

// References counted like a list, with the count's handle on the container, but shown straight
// under the container's node.
void RefsWithoutListNode(TWalkState& st) {
  // The container is passed so that the count's handle belongs to it, not to a list node of its
  // own.
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  // The count is kept in st.Count for the steps that follow.
  st.Count = count;
  // Each reference is walked with st.ParentNode as its parent, so the children sit level with the
  // container's other fields; a count of 0 walks nothing.
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, st.ParentNode);
}

// A synthesised body gets a count byte of 1, which SkipRunLessOne reads as a run of no items;
// writing 0 would make that step throw.
void CountOfNoItems(std::vector<std::uint8_t>& body, std::uint8_t) { body.push_back(1); }

// A frame store holds its frame runs when the byte 76 bytes on, their first count, is not 0. A
// body too short to hold that byte fails here, like any read past its end.
bool FrameRunsFollow(const TWalkState& st) {
  // The peek works on a copy of the cursor, so st.Cursor is not moved and the script's own
  // Skip(76) still starts from the same place.
  ByteReader peek = st.Cursor;
  peek.Skip(76);
  // A nonzero count selects the branch that walks the frame runs; a zero selects the fixed 96-byte
  // skip.
  return peek.U8() != 0;
}

// The two template types share a script: a QXTemplate stores its preview type in one byte, a
// Q3DTemplate as a named index followed by RandomRoot.
bool IsQXTemplate(const TWalkState& st) { return st.Container->Type == XTypes::QXTemplate; }

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterLandscapeScripts(TScriptSet& set) {
  // Names sets a 16-entry name table just before the BuildingType enum that uses it.
  set.Add({XTypes::BrickBuildingCtr}, {
      List("BrickLinkage", kImgPlain),
      Field("BoundingSphere", vkVector4),
      List("CollisionGeometry", kImgPlain),
      List("BrickShapes", kImgPlain),
      Field("BBMin", vkVector2),
      Field("BBMax", vkVector2),
      Field("Height", vkFloat),
      Names(BuildingTypeNames, 16),
      Field("BuildingType", vkEnum8),
      Field("NumFiringPlatformBricks", vkInt8)});
  set.Add({XTypes::BrickLinkage}, {
      Field("AttachedType", vkInt8),
      Field("BrickNum", vkInt8),
      Field("LinkName", vkString),
      Field("pos", vkVector3),
      Rename()});
  // Each Field reads at the cursor in the order listed, so moving a line changes which bytes every
  // later name shows.
  set.Add({XTypes::BuildingGlobalContainer}, {
      Field("LinkHeightDifference", vkFloat),
      Field("DistanceFromBuildingToDropCrates", vkFloat),
      Field("AdditionalStrongholdHealthPerVictoryPoint", vkInt16),
      Field("BuildDistance", vkInt8),
      Field("NumTurnsEarthRemainsScortched", vkInt8),
      Field("NumTurnsToHoldWonder", vkInt8),
      Field("MaxCratesToHoldAtRefinery", vkInt8),
      Field("NumCratesToSpawnAtRefineryPerTurn", vkInt8),
      Field("NumTurnsSuperScorchedMode", vkInt8)});
  // The floats come first and the two strings last, and the string reads depend on the fixed-size
  // fields before them having been passed exactly.
  set.Add({XTypes::BuildingSpecificContainer}, {
      Field("ProjectileSizeScale", vkFloat),
      Field("DamageIncrease", vkFloat),
      Field("DamageRadiusIncrease", vkFloat),
      Field("DeathExplosionDamage", vkFloat),
      Field("DeathExplosionRadius", vkFloat),
      Field("BuildingNum", vkInt8),
      Field("FiringPlatformSize", vkInt8),
      Field("ResourceCost", vkInt8),
      Field("AttachedToBuilding", vkInt8),
      Field("BuildingRequired", vkInt8),
      Field("MinPercentageBlocksRemainingBeforeDeath", vkInt8),
      Field("BuildingHealth", vkInt16),
      Field("Indestructible", vkBool),
      Field("fBlockHealthVariance", vkFloat),
      Field("ResourceName", vkString),
      Field("BrickifiedFileName", vkString)});
  // Most flags here are read as full 32-bit integers, not as bools or bytes, so each one takes its
  // own four bytes.
  set.Add({XTypes::CrateDataContainer}, {
      Field("Type", vkString),
      Field("Contents", vkString),
      Field("NumContents", vkInt32),
      Field("Index", vkInt32),
      Field("LifetimeSec", vkFloat),
      Field("GroundSnap", vkInt32),
      Field("Parachute", vkInt32),
      Field("Spawn", vkString),
      Field("FallSpeed", vkInt32),
      Field("Gravity", vkInt32),
      Field("TeamDestructible", vkInt32),
      Field("TeamCollectable", vkInt32),
      Field("UXB", vkInt32),
      Field("Hitpoints", vkInt32),
      Field("Pushable", vkInt32),
      Field("RandomSpawnPos", vkInt32),
      Field("CanDropFromChute", vkInt32),
      Field("WaitTillLanded", vkInt32),
      Field("TrackCam", vkInt32),
      Field("Scale", vkFloat6),
      Field("Showered", vkInt32),
      Field("DelayMillisec", vkInt32),
      Field("LifetimeTurns", vkInt32),
      Field("AddToQuogInventory", vkInt32),
      Field("CustomGraphic", vkString)});
  set.Add({XTypes::DetailEntityStore}, {
      Field("Name", vkString),
      Field("Lib", vkString)});
  // The predicate is tested after Skip(36), and the true branch then skips the same 76 bytes it
  // peeked past, so its first SkipRun<8> reads the count the predicate checked; the two offsets
  // must stay equal.
  set.Add({XTypes::LandFrameStore}, {
      NameString(),
      ContainerNode(),
      Skip(36),
      If(When(FrameRunsFollow), {
        Skip(76),
        DRAVIK_SPECIAL_SYNTH(SkipRun<8>, OneEmptyCount),
        DRAVIK_SPECIAL_SYNTH(SkipRun<8>, OneEmptyCount),
        Skip(3),
        DRAVIK_SPECIAL_SYNTH(SkipRun<4>, OneEmptyCount),
        Skip(12),
        DRAVIK_SPECIAL_SYNTH(SkipRun<4>, OneEmptyCount),
        DRAVIK_SPECIAL_SYNTH(RefsWithoutListNode, OneEmptyCount)}, {
        Skip(96)}),
      DRAVIK_SPECIAL_SYNTH(RefsWithoutListNode, OneEmptyCount)});
  // A land chunk gets only its caption and has no steps of its own.
  set.Add({XTypes::PC_LandChunk}, CaptionLiteral("LandChunk::"), {});
  // Besides the counted runs, the fixed skips here add up to 2 + 4 + 368 + 4 + 16 + 4 = 398 bytes;
  // the one run counted one over its items uses CountOfNoItems so that a synthesised body passes
  // its check.
  set.Add({XTypes::PC_LandFrame}, CaptionLiteral("LandFrame::"), {
      DRAVIK_SPECIAL_SYNTH(SkipRun<1>, OneEmptyCount),
      DRAVIK_SPECIAL_SYNTH(SkipRun<1>, OneEmptyCount),
      Skip(2),
      Skip(4),
      Skip(368),
      DRAVIK_SPECIAL_SYNTH(SkipRun<8>, OneEmptyCount),
      DRAVIK_SPECIAL_SYNTH(SkipRun<8>, OneEmptyCount),
      DRAVIK_SPECIAL_SYNTH(SkipRun<4>, OneEmptyCount),
      Skip(4),
      DRAVIK_SPECIAL_SYNTH(SkipRun<4>, OneEmptyCount),
      DRAVIK_SPECIAL_SYNTH(SkipRun<4>, OneEmptyCount),
      DRAVIK_SPECIAL_SYNTH(SkipRunLessOne<4>, CountOfNoItems),
      Skip(16),
      Skip(4),
      DRAVIK_SPECIAL_SYNTH(RefsWithoutListNode, OneEmptyCount),
      Group(AddNodeBounds)});
  // Both types are listed in one Add, so they are read with the same steps.
  set.Add({XTypes::Q3DLumpBoundBox, XTypes::QXLumpBoundBox}, {
      Field("Position", vkVector3),
      Field("Size", vkVector3),
      Field("Orientation", vkAngles3),
      Field("Type", vkInt8)});
  // The two flag words are read as separate 16-bit fields, each shown under its own indexed name.
  set.Add({XTypes::Q3DLumpConnector, XTypes::QXLumpConnector}, {
      Field("Flags[0]", vkInt16),
      Field("Flags[1]", vkInt16),
      Field("Position", vkVector3),
      Field("Size", vkVector3),
      Field("Orientation", vkAngles3)});
  // The If splits on the container's type: a QXTemplate reads PreviewType as one plain byte, while
  // a Q3DTemplate reads it as a 32-bit enum with 6 names followed by RandomRoot. The fields after
  // the If are shared.
  set.Add({XTypes::Q3DTemplate, XTypes::QXTemplate}, {
      List("Connectors", kImgPlain),
      List("Bounds", kImgPlain),
      Ref(),
      Field("PreviewPos", vkVector3),
      Field("PreviewOrientation", vkAngles3),
      Field("PreviewScale", vkVector3),
      If(When(IsQXTemplate), {
        Field("PreviewType", vkInt8)}, {
        Names(PlacementTypeNames, 6),
        Field("PreviewType", vkEnum32),
        Field("RandomRoot", vkBool)}),
      Field("LandCost", vkInt32),
      Field("Complexity", vkInt16),
      Field("EmitterCost", vkInt16),
      Names(LumpTypeNames, 23),
      Field("LumpType", vkEnum32),
      Field("YPlacement", vkFloat)});
  // NoCaption() is given for both template-set types, and the set's node bounds are added after
  // its templates.
  set.Add({XTypes::Q3DTemplateSet, XTypes::QXTemplateSet}, NoCaption(), {
      List("Templates", kImgPlain),
      Group(AddNodeBounds)});
  // As with crates, the flags here are read as 32-bit integers.
  set.Add({XTypes::TriggerDataContainer}, {
      Field("Spawn", vkString),
      Field("Radius", vkFloat),
      Field("Index", vkInt32),
      Field("TeamCollect", vkInt32),
      Field("TeamDestroy", vkInt32),
      Field("HitPoints", vkInt32),
      Field("SheepCollect", vkInt32),
      Field("PayloadCollect", vkInt32),
      Field("GirderCollect", vkInt32),
      Field("QuogCollect", vkInt32),
      Field("AffectsAI", vkInt32)});
  // The layout is 25 colours, four resource strings, one more colour and six texture-scale floats,
  // read strictly in that order.
  set.Add({XTypes::WaterPlaneTweaks}, CaptionLiteral("XContainer::"), {
      Field("GlintCentreColor", vkColor4ub),
      Field("GlintInnerColor", vkColor4ub),
      Field("GlintMiddleColor", vkColor4ub),
      Field("GlintOuterColor", vkColor4ub),
      Field("GlintRimColor", vkColor4ub),
      Field("ShadowCentreColor", vkColor4ub),
      Field("ShadowInnerColor", vkColor4ub),
      Field("ShadowMiddleColor", vkColor4ub),
      Field("ShadowOuterColor", vkColor4ub),
      Field("ShadowRimColor", vkColor4ub),
      Field("BlendCentreColor", vkColor4ub),
      Field("BlendInnerColor", vkColor4ub),
      Field("BlendMiddleColor", vkColor4ub),
      Field("BlendOuterColor", vkColor4ub),
      Field("BlendRimColor", vkColor4ub),
      Field("DetailCentreColor", vkColor4ub),
      Field("DetailInnerColor", vkColor4ub),
      Field("DetailMiddleColor", vkColor4ub),
      Field("DetailOuterColor", vkColor4ub),
      Field("DetailRimColor", vkColor4ub),
      Field("ExtraGlintCentreColor", vkColor4ub),
      Field("ExtraGlintInnerColor", vkColor4ub),
      Field("ExtraGlintMiddleColor", vkColor4ub),
      Field("ExtraGlintOuterColor", vkColor4ub),
      Field("ExtraGlintRimColor", vkColor4ub),
      Field("GlintResource", vkString),
      Field("ShadowResource", vkString),
      Field("SkyBlendResource", vkString),
      Field("DetailResource", vkString),
      Field("SkyBlendColor", vkColor4ub),
      Field("GlintTextureScaleA", vkFloat),
      Field("GlintTextureScaleB", vkFloat),
      Field("ShadowTextureScaleA", vkFloat),
      Field("ShadowTextureScaleB", vkFloat),
      Field("DetailTextureScaleA", vkFloat),
      Field("DetailTextureScaleB", vkFloat)});
}
// clang-format on

}  // namespace dravik
