/*
 * Defines the reusable field groups that container schemas pull in with Group(...). Each group is
 * a named FieldGroup that holds a function returning a static step list, and the walk reads those
 * steps in order against a container body. Field, Array and List read values. A Names step comes
 * before the enum fields that share its table. If picks a branch by edition or condition, Skip
 * passes bytes, and Rename renames the container from the string just read. The special steps pair
 * a walk function with a body function: BoundBoxNodes with SixFloats, and NodeBoundsSuffix and
 * RenameWithSuffix with Nothing. AllFieldGroups exposes every group defined here.
 */
#include "schema/FieldGroups.h"

#include "document/Format.h"

namespace dravik {

namespace {

// The bound box: six floats shown as two plain nodes under a "BoundBox" node, then the bound mode
// beside it.
void BoundBoxNodes(TWalkState& st) {
  // The six floats come straight from st.Cursor, so each F32 moves it on and the group has used 24
  // bytes once the loop ends. The min corner is read first (f[0..2]), then the max corner
  // (f[3..5]), and this order must match the file layout.
  TClassNode* box = AddPlainNode(st, "BoundBox");
  float f[6];
  for (float& v : f) v = st.Cursor.F32();
  // %.2f rounds for display only; nothing is written back, so rounding never changes the document.
  box->Add(Format("MinVertex = <%.2f; %.2f; %.2f>", {f[0], f[1], f[2]}));
  box->Add(Format("MaxVertex = <%.2f; %.2f; %.2f>", {f[3], f[4], f[5]}));
}

// In edition QC the node's caption carries the four floats before the bound box; the `skip 16`
// that follows passes them.
void NodeBoundsSuffix(TWalkState& st) {
  // Reads from a copy of the cursor, so st.Cursor still points at the four floats afterwards. This
  // is why the step list needs Skip(16) next. If the floats were read from st.Cursor itself, that
  // skip would pass 16 bytes of the bound box instead.
  ByteReader r = st.Cursor;
  float f[4];
  for (float& v : f) v = r.F32();
  // Plain %f prints six decimals, unlike the bound box nodes. The suffix waits in st.CaptionSuffix
  // until RenameWithSuffix runs at the end of the QC branch.
  st.CaptionSuffix = Format(" [%f; %f; %f; %f]", {f[0], f[1], f[2], f[3]});
}

// Combines st.LastString, the Name field read just before this step, with the suffix
// NodeBoundsSuffix stored earlier in the same branch. Both Field("Name") and NodeBoundsSuffix must
// run before this step, or the caption takes a stale string or suffix.
void RenameWithSuffix(TWalkState& st) {
  RenameContainer(st, st.LastString, false, st.CaptionSuffix);
}

// Body function paired with BoundBoxNodes: 24 zero bytes are six 4-byte floats, exactly what the
// walk function reads, so a synthesized body gets a zero bound box. The second parameter is
// ignored.
void SixFloats(std::vector<std::uint8_t>& body, std::uint8_t) { body.insert(body.end(), 24, 0); }
// Body function for special steps that take no bytes of their own. NodeBoundsSuffix only peeks
// through a copy, leaving Skip(16) to account for the floats, and RenameWithSuffix reads nothing,
// so neither has anything to add.
void Nothing(std::vector<std::uint8_t>&, std::uint8_t) {}

// The step lists are laid out by hand, one step a line.
// clang-format off
const Steps& AddBoundBoxSteps() {
  // A function-local static, built once on first call; C++ guarantees that this one-time
  // initialization is thread-safe. The two-entry name table covers the BoundMode enum that follows
  // the box.
  static const Steps steps = {
      DRAVIK_SPECIAL_SYNTH(BoundBoxNodes, SixFloats),
      Names(UpdateModeNames, 2),
      Field("BoundMode", vkEnum32)};
  return steps;
}

// The QC branch reads, in order: four floats peeked for the caption and then skipped (16 bytes),
// the bound box with its mode, 4 more skipped bytes, and the name, which gets the caption suffix.
// Every other edition keeps the bounds as one vector4B field, then BoundMode and Name, and uses a
// plain Rename. Only one branch runs, so the two layouts must not be mixed.
const Steps& AddNodeBoundsSteps() {
  static const Steps steps = {
      If(Ed(kQC), {
        DRAVIK_SPECIAL_SYNTH(NodeBoundsSuffix, Nothing),
        Skip(16),
        Group(AddBoundBox),
        Skip(4),
        Field("Name", vkString),
        DRAVIK_SPECIAL_SYNTH(RenameWithSuffix, Nothing)}, {
        Field("Bounds", vkVector4B),
        Names(UpdateModeNames, 2),
        Field("BoundMode", vkEnum32),
        Field("Name", vkString),
        Rename()})};
  return steps;
}

// A plain three-field record: a tag string, a 32-bit time and a bool, read in that order.
const Steps& AddFmvEventSteps() {
  static const Steps steps = {
      Field("Tag", vkString),
      Field("Time", vkInt32),
      Field("Critical", vkBool)};
  return steps;
}

// Rename comes right after Name, so the lock's caption is its Name field; moving Rename below Icon
// would still use Name, since Icon and the bools are not strings.
const Steps& AddLockSteps() {
  static const Steps steps = {
      Field("Name", vkString),
      Rename(),
      Field("Icon", vkInt32),
      Field("Locked", vkBool),
      Field("DisplayInList", vkBool)};
  return steps;
}

// Fields follow the byte layout, not the alphabet. TimeBeforeZoomOut is an int32 between floats,
// and the two vector3 offsets close the record, so reordering would misread every later value.
const Steps& AddCameraPropertiesSteps() {
  static const Steps steps = {
      Field("AntiGimScale", vkFloat),
      Field("DblHitThres", vkInt32),
      Field("DefaultHeight", vkFloat),
      Field("DistFromObject", vkFloat),
      Field("HeightSpeed", vkFloat),
      Field("LkAboveSpdScale", vkFloat),
      Field("LookAboveObject", vkFloat),
      Field("LookAheadScale", vkFloat),
      Field("LookAheadSpeed", vkFloat),
      Field("LookUpdateSpeed", vkFloat),
      Field("MaxHeight", vkFloat),
      Field("MaxLkAheadDist", vkFloat),
      Field("MaxLookAboveObj", vkFloat),
      Field("MinHeight", vkFloat),
      Field("MinLookAt", vkFloat),
      Field("MinPosition", vkFloat),
      Field("MinZoomDist", vkFloat),
      Field("MouseXSpeed", vkFloat),
      Field("MouseYSpeed", vkFloat),
      Field("OccDestSize", vkFloat),
      Field("OccHeightSpeed", vkFloat),
      Field("OcclusionSize", vkFloat),
      Field("OccYawSpeed", vkFloat),
      Field("OccZoomInSpeed", vkFloat),
      Field("OccZoomOutSpeed", vkFloat),
      Field("TimeBeforeZoomOut", vkInt32),
      Field("PosUpdateSpeed", vkFloat),
      Field("StartYaw", vkFloat),
      Field("UpUpdateSpeed", vkFloat),
      Field("YawSpeed", vkFloat),
      Field("ZoomOffsetDist", vkFloat),
      Field("TailOffset", vkVector3),
      Field("HeadOffset", vkVector3)};
  return steps;
}

// Rename sits just after ItemName, so the caption comes from ItemName and not from the four
// animation strings read before it.
const Steps& AddControlBaseSteps() {
  static const Steps steps = {
      Field("StartDelay", vkInt32),
      Field("EndDelay", vkInt32),
      Field("Position", vkVector3),
      Field("Scale", vkVector3),
      Field("IncomingAnimation", vkString),
      Field("OutgoingAnimation", vkString),
      Field("HighlightedAnimation", vkString),
      Field("ActivatedAnimation", vkString),
      Field("ItemName", vkString),
      Rename(),
      Field("LeftItem", vkString),
      Field("RightItem", vkString),
      Field("UpItem", vkString),
      Field("DownItem", vkString),
      Field("ToolTipId", vkString),
      Field("FontSizeOverride", vkFloat),
      Field("EnableSwitch", vkString),
      Field("IncomingAudio", vkString),
      Field("OutgoingAudio", vkString),
      Field("HighlightedAudio", vkString),
      Field("ActivatedAudio", vkString)};
  return steps;
}

// ButtonColourNames has five entries and serves the BorderColour enum that follows it.
const Steps& AddButtonSteps() {
  static const Steps steps = {
      Field("ResourceName", vkString),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Field("BorderResource", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("SquareButton", vkBool),
      Field("BorderBehind", vkBool),
      Field("HighlightSize", vkFloat),
      Field("OnRelease", vkBool)};
  return steps;
}

// Each Names step comes before the enum it names: ButtonColourNames (5) for BorderColour,
// BackgroundTypeNames (3) for BackGroundType.
const Steps& AddListControlSteps() {
  static const Steps steps = {
      Field("TextColourResource", vkString),
      Field("GameDataId", vkString),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("SliderAlwaysOn", vkBool),
      Field("SliderTabExpand", vkBool),
      Names(BackgroundTypeNames, 3),
      Field("BackGroundType", vkEnum32),
      Field("ItemHeight", vkFloat),
      Field("BorderSize", vkFloat),
      Field("AlwaysActive", vkBool),
      Field("AutoScroll", vkBool)};
  return steps;
}

// ColumnName gives the caption. Values and Data are arrays of strings read after the fixed fields.
const Steps& AddListColumnSteps() {
  static const Steps steps = {
      Field("ColumnName", vkString),
      Rename(),
      Field("WidthPercent", vkFloat),
      Field("Ratio", vkFloat),
      Names(EdgeJustifyNames, 8),
      Field("Justification", vkEnum32),
      Field("UnevenColumns", vkBool),
      Array("Values", vkString),
      Array("Data", vkString)};
  return steps;
}

// The two editions share little of this layout. QUT has four border enums under one 47-entry
// table, four front colours and four back colours, text animation and a visibility id. Other
// editions have a shorter record ending in Colour (int32) and Animate. The back colour fields
// appear in file order (Highlight, Disabled, Edit, then Back) and must stay so.
const Steps& AddTextBoxSteps() {
  static const Steps steps = {
      If(Ed(kQUT), {
    Field("FontName", vkString),
    Field("TextGameDataId", vkString),
    Names(BorderNames, 47),
    Field("Border_Normal", vkEnum32),
    Field("Border_Disabled", vkEnum32),
    Field("Border_Highlight", vkEnum32),
    Field("Border_Active", vkEnum32),
    Names(EdgeJustifyNames, 8),
    Field("Justification", vkEnum32),
    Field("BorderSize", vkFloat),
    Field("AutoScrollSpeed", vkFloat),
    Field("AutoScrollDelay", vkInt32),
    Field("AutoScale", vkBool),
    Names(FrontColourNames, 34),
    Field("Colour_Front", vkEnum32),
    Field("Colour_Front_Edit", vkEnum32),
    Field("Colour_Front_Highlight", vkEnum32),
    Field("Colour_Front_Disabled", vkEnum32),
    Names(BackColourNames, 7),
    Field("Colour_Back_Highlight", vkEnum32),
    Field("Colour_Back_Disabled", vkEnum32),
    Field("Colour_Back_Edit", vkEnum32),
    Field("Colour_Back", vkEnum32),
    Names(TextAnimNames, 5),
    Field("TextAnim", vkEnum32),
    Field("TextAnimSeed", vkInt32),
    Field("VisibilityId", vkString)}, {
    Field("ResourceName", vkString),
    Field("TextGameDataId", vkString),
    Field("TextColourResource", vkString),
    Names(ButtonColourNames, 5),
    Field("BorderColour", vkEnum32),
    Names(EdgeJustifyNames, 8),
    Field("Justification", vkEnum32),
    Field("BorderSize", vkFloat),
    Field("AutoScroll", vkBool),
    Field("AutoScale", vkBool),
    Field("Colour", vkInt32),
    Field("Animate", vkString)})};
  return steps;
}

// The base of the item chain. Its list of children comes last, so any group that ends with
// Group(AddItemBase) reads the item name and children after its own fields.
const Steps& AddItemBaseSteps() {
  static const Steps steps = {
      Field("ItemName", vkString),
      Rename(),
      Field("EnableId", vkString),
      Field("ControllerId", vkString),
      List("ChildrenItems", kImgPlain)};
  return steps;
}

// Ends with Group(AddItemBase), so a front-end item's body is these fields followed by the item
// base. Each Names table is set once and covers both enums after it: incoming and outgoing
// animation share MenuAnimNames (29) and the two audio enums share MenuAudioNames (41).
const Steps& AddFrontEndItemSteps() {
  static const Steps steps = {
      Field("Position", vkVector3),
      Field("Scale", vkVector3),
      Field("Orientation", vkVector3),
      Names(MenuAnimNames, 29),
      Field("Anim_Incoming", vkEnum32),
      Field("Anim_Outgoing", vkEnum32),
      Field("Anim_Spot", vkString),
      Names(MenuAudioNames, 41),
      Field("Audio_Incoming", vkEnum32),
      Field("Audio_Outgoing", vkEnum32),
      Field("Audio_Spot", vkString),
      Field("Delay_Incoming", vkInt32),
      Field("Delay_Outgoing", vkInt32),
      Field("FontSizeOverride", vkFloat),
      Field("LayerOffset", vkInt32),
      Field("LOCKED", vkBool),
      Group(AddItemBase)};
  return steps;
}

// Ends with Group(AddFrontEndItem), so a navigable item reads three layers in this order:
// navigation fields, front-end fields, then the item base. The name tables are set again before
// their enums because this group's fields come before the ones set inside AddFrontEndItem.
const Steps& AddNavigableItemSteps() {
  static const Steps steps = {
      Field("ToolTipId", vkString),
      Field("Navigate_Left", vkString),
      Field("Navigate_Right", vkString),
      Field("Navigate_Up", vkString),
      Field("Navigate_Down", vkString),
      Names(MenuAnimNames, 29),
      Field("Anim_Activated", vkEnum32),
      Field("Anim_Highlighted", vkEnum32),
      Names(MenuAudioNames, 41),
      Field("Audio_Activated", vkEnum32),
      Field("Audio_Highlighted", vkEnum32),
      Group(AddFrontEndItem)};
  return steps;
}

// Mesh fields come first, then the whole front-end layer and, through it, the item base. This
// gives the same chain as AddNavigableItem with a different head.
const Steps& AddMeshObjectItemSteps() {
  static const Steps steps = {
      Field("MeshName", vkString),
      Field("Anim_In_Mesh", vkString),
      Field("Audio_In_Mesh", vkString),
      Field("Delay_In_Mesh", vkInt32),
      Field("Anim_Spot_Mesh", vkString),
      Field("Audio_Spot_Mesh", vkString),
      Field("Anim_Out_Mesh", vkString),
      Field("Audio_Out_Mesh", vkString),
      Field("Delay_Out_Mesh", vkInt32),
      Field("Anim_Looping_Mesh", vkString),
      Field("Audio_Looping_Mesh", vkString),
      Field("Lighting", vkBool),
      Field("ScaleResourceID", vkString),
      Field("PositionResourceID", vkString),
      Field("OrientationResourceID", vkString),
      Field("WaitingGfxResource", vkString),
      Field("WaitingScale", vkVector3),
      Field("WaitingPosition", vkVector3),
      Field("WaitTime", vkInt32),
      Group(AddFrontEndItem)};
  return steps;
}

// RandomAnims is a string array between the floats and the two int32 timers. The front-end and
// item-base layers follow.
const Steps& AddCharacterItemSteps() {
  static const Steps steps = {
      Field("Hat", vkString),
      Field("Glasses", vkString),
      Field("Tash", vkString),
      Field("Gloves", vkString),
      Field("Interest", vkString),
      Field("Mood", vkString),
      Field("Anim", vkString),
      Field("Coyness", vkFloat),
      Field("EyeZone", vkFloat),
      Field("BlendRate", vkFloat),
      Array("RandomAnims", vkString),
      Field("MinElapsTimeSecs", vkInt32),
      Field("MaxElapsTimeSecs", vkInt32),
      Group(AddFrontEndItem)};
  return steps;
}

// The three colours are vkColor4ub values, not enums, so no name table is set for them. Messages
// is a trailing string array.
const Steps& AddIconColumnsSteps() {
  static const Steps steps = {
      Field("IconName", vkString),
      Rename(),
      Field("ScaleX", vkFloat),
      Field("ScaleY", vkFloat),
      Field("AutoScale", vkBool),
      Field("WidthAdjust", vkFloat),
      Field("InvisibleToBorder", vkBool),
      Field("Colour_Normal", vkColor4ub),
      Field("Colour_Highlight", vkColor4ub),
      Field("Colour_Disabled", vkColor4ub),
      Array("Messages", vkString)};
  return steps;
}

// Each name table comes before the three enums it serves, from front colours (34 entries) through
// back colours (7) to text animation (5). Text gives the caption.
const Steps& AddStringColumnsSteps() {
  static const Steps steps = {
      Field("Text", vkString),
      Rename(),
      Field("Font", vkString),
      Field("FontSize", vkFloat),
      Field("Width", vkFloat),
      Field("WidthIsInPercent", vkBool),
      Field("ScaleTextToFit", vkBool),
      Field("KeepWhiteSpace", vkBool),
      Names(EdgeJustifyNames, 8),
      Field("Justification", vkEnum32),
      Names(FrontColourNames, 34),
      Field("ColourFRONT_Normal", vkEnum32),
      Field("ColourFRONT_Highlight", vkEnum32),
      Field("ColourFRONT_Disabled", vkEnum32),
      Names(BackColourNames, 7),
      Field("ColourBACK_Normal", vkEnum32),
      Field("ColourBACK_Highlight", vkEnum32),
      Field("ColourBACK_Disabled", vkEnum32),
      Names(TextAnimNames, 5),
      Field("TextAnim", vkEnum32),
      Field("TextAnimSeed", vkInt32),
      Field("KeepJustification", vkBool)};
  return steps;
}

// The edition picks between two blocks. Editions other than QUT read five animation strings after
// DisplayName and later the first-person animation set. QUT skips the first block and reads its
// own tail with particle, QX animation and sound strings. The two later If steps test opposite
// conditions, so exactly one tail runs. Rename, when KeepNameCond is false, takes
// WeaponGraphicsResourceID as the caption because it is the last string read.
const Steps& AddWeaponBaseSteps() {
  static const Steps steps = {
      Field("DisplayName", vkString),
      If(!Ed(kQUT), {
    Field("AnimDraw", vkString),
    Field("AnimAim", vkString),
    Field("AnimFire", vkString),
    Field("AnimHolding", vkString),
    Field("AnimEndFire", vkString)}),
      Field("WeaponGraphicsResourceID", vkString),
      If(!KeepNameCond, {Rename()}),
      Names(WeaponTypeNames, 11),
      Field("WeaponType", vkEnum32),
      Field("DefaultPreference", vkFloat),
      Field("CurrentPreference", vkFloat),
      Field("LaunchDelay", vkInt32),
      Field("PostLaunchDelay", vkInt32),
      Field("FirstPersonOffset", vkVector3),
      Field("FirstPersonScale", vkVector3),
      If(!Ed(kQUT), {
    Field("FirstPersonFiringParticleEffect", vkString),
    Field("FirstPersonDrawAnim", vkString),
    Field("FirstPersonWindUpAnim", vkString),
    Field("FirstPersonFireAnim", vkString),
    Field("FirstPersonWindDownAnim", vkString),
    Field("FirstPersonReloadAnim", vkString),
    Field("FirstPersonHideAnim", vkString),
    Field("FirstPersonIdleAnim", vkString),
    Field("FirstPersonHandDrawAnim", vkString),
    Field("FirstPersonHandWindUpAnim", vkString),
    Field("FirstPersonHandFireAnim", vkString),
    Field("FirstPersonHandWindDownAnim", vkString),
    Field("FirstPersonHandReloadAnim", vkString),
    Field("FirstPersonHandHideAnim", vkString),
    Field("FirstPersonHandIdleAnim", vkString),
    Field("DisplayInFirstPerson", vkBool),
    Field("CanBeFiredWhenQuogMoving", vkBool),
    Field("RumbleLight", vkInt8),
    Field("RumbleHeavy", vkInt8)}),
      If(Ed(kQUT), {
    Field("FirstPersonFiringParticleEffect", vkString),
    Field("HoldParticleFX", vkString),
    Field("DisplayInFirstPerson", vkBool),
    Field("CanBeFiredWhenQuogMoving", vkBool),
    Field("RumbleLight", vkInt8),
    Field("RumbleHeavy", vkInt8),
    Field("CanBeUsedWhenTailNailed", vkBool),
    Field("RetreatTimeOverride", vkInt32),
    Field("QXAnimDraw", vkString),
    Field("QXAnimAim", vkString),
    Field("QXAnimFire", vkString),
    Field("QXAnimHolding", vkString),
    Field("QXAnimEndFire", vkString),
    Field("QXAnimTaunt", vkString),
    Field("QXAnimTargetSelected", vkString),
    Field("HoldLoopSfx", vkString),
    Field("EquipSfx", vkString)})};
  return steps;
}

// QUT adds fields at many places in the layout, each wrapped in its own If(Ed(kQUT)), so the
// shared fields keep their relative order in both editions. The last If has both branches: QUT
// reads ArmOnImpact (bool) where other editions read RetreatTimeOverride (int32). The conditional
// Rename follows PayloadGraphicsResourceID and is gated by the same KeepNameCond as the one inside
// AddWeaponBase, which is read last.
const Steps& AddPayloadWeaponSteps() {
  static const Steps steps = {
      Field("IsAimedWeapon", vkBool),
      Field("IsPoweredWeapon", vkBool),
      Field("IsTargetingWeapon", vkBool),
      If(Ed(kQUT), {
    Field("IsControlledBomber", vkBool)}),
      Field("IsBomberWeapon", vkBool),
      Field("IsDirectionalWeapon", vkBool),
      Field("IsHoming", vkBool),
      Field("IsLowGravity", vkBool),
      Field("IsLaunchedFromQuog", vkBool),
      Field("HasAdjustableFuse", vkBool),
      Field("HasAdjustableBounce", vkBool),
      Field("HasAdjustableHerd", vkBool),
      Field("IsAffectedByGravity", vkBool),
      Field("IsAffectedByWind", vkBool),
      If(Ed(kQUT), {
    Field("EndTurnImmediate", vkBool),
    Field("UseParabolicRetical", vkBool)}),
      Field("ColliderFlags", vkInt32),
      Array("CameraID", vkString),
      Field("PayloadGraphicsResourceID", vkString),
      If(!KeepNameCond, {Rename()}),
      If(Ed(kQUT), {
    Field("Payload2ndGraphicsResourceID", vkString)}),
      Field("Scale", vkFloat),
      Field("Radius", vkFloat),
      Field("AnimTravel", vkString),
      Field("AnimSmallJump", vkString),
      Field("AnimBigJump", vkString),
      Field("AnimArm", vkString),
      Field("AnimSplashdown", vkString),
      Field("AnimSink", vkString),
      If(Ed(kQUT), {
    Field("AnimIntermediate", vkString),
    Field("AnimImpact", vkString)}),
      Field("DirectionBlend", vkFloat),
      If(Ed(kQUT), {
    Field("FuseTimerGraphicOffset", vkFloat),
    Field("FuseTimerScale", vkFloat)}),
      Field("BasePower", vkFloat),
      Field("MaxPower", vkFloat),
      Field("MinTerminalVelocity", vkFloat),
      Field("MaxTerminalVelocity", vkFloat),
      Field("LogicalLaunchZOffset", vkFloat),
      If(Ed(kQUT), {
    Field("LogicalLaunchYOffset", vkFloat)}),
      Field("OrientationOption", vkInt32),
      Field("SpinSpeed", vkFloat),
      Field("InterPayloadDelay", vkInt32),
      If(Ed(kQUT), {
    Field("MinAimAngle", vkFloat),
    Field("MaxAimAngle", vkFloat)}),
      Field("DetonatesOnLandImpact", vkBool),
      Field("DetonatesOnExpiry", vkBool),
      Field("DetonatesOnObjectImpact", vkBool),
      Field("DetonatesOnQuogImpact", vkBool),
      Field("DetonatesAtRest", vkBool),
      Field("DetonatesOnFirePress", vkBool),
      Field("DetonatesWhenCantJump", vkBool),
      If(Ed(kQUT), {
    Field("DetonateMultiEffect", vkInt32),
    Field("QuogCollideResponse", vkFloat)}),
      Field("QuogDamageMagnitude", vkFloat),
      Field("ImpulseMagnitude", vkFloat),
      Field("QuogDamageRadius", vkFloat),
      Field("LandDamageRadius", vkFloat),
      Field("ImpulseRadius", vkFloat),
      Field("ImpulseOffset", vkFloat),
      Field("Mass", vkFloat),
      If(Ed(kQUT), {
    Field("QuogImpactDamage", vkFloat)}),
      Field("MaxPowerUp", vkInt32),
      Field("TangentialMinBounceDamping", vkFloat),
      Field("ParallelMinBounceDamping", vkFloat),
      Field("TangentialMaxBounceDamping", vkFloat),
      Field("ParallelMaxBounceDamping", vkFloat),
      Field("SkimsOnWater", vkBool),
      Field("MinSpeedForSkim", vkFloat),
      Field("MaxAngleForSkim", vkFloat),
      Field("SkimDamping", vkVector3),
      Field("SinkDepth", vkFloat),
      If(Ed(kQUT), {
    Field("NumStrikeBombs", vkInt32)}),
      Field("NumBomblets", vkInt32),
      Field("BombletMaxConeAngle", vkFloat),
      Field("BombletMaxSpeed", vkFloat),
      Field("BombletMinSpeed", vkFloat),
      Field("BombletWeaponName", vkString),
      Field("FxLocator", vkString),
      Field("ArielFx", vkString),
      Field("DetonationFx", vkString),
      Field("DetonationSfx", vkString),
      Field("ExpiryFx", vkString),
      Field("SplashFx", vkString),
      Field("SplishFx", vkString),
      Field("SinkingFx", vkString),
      Field("BounceFx", vkString),
      Field("StopFxAtRest", vkBool),
      Field("BounceSfx", vkString),
      Field("PreDetonationSfx", vkString),
      Field("ArmSfx1Shot", vkString),
      Field("ArmSfxLoop", vkString),
      Field("LaunchSfx", vkString),
      Field("LoopSfx", vkString),
      Field("BigJumpSfx", vkString),
      Field("WalkSfx", vkString),
      Field("TrailBitmap", vkString),
      Field("TrailLocator1", vkString),
      Field("TrailLocator2", vkString),
      Field("TrailLength", vkInt32),
      Field("AttachedMesh", vkString),
      Field("AttachedMeshScale", vkFloat),
      Field("StartsArmed", vkBool),
      If(Ed(kQUT), {
    Field("ArmOnImpact", vkBool)}, {
    Field("RetreatTimeOverride", vkInt32)}),
      Field("ArmingCourtesyTime", vkInt32),
      Field("PreDetonationTime", vkInt32),
      Field("ArmingRadius", vkFloat),
      Field("LifeTime", vkInt32),
      Field("IsFuseDisplayed", vkBool),
      Group(AddWeaponBase, 1)};
  return steps;
}

// GravityMatrix appears three times on purpose: three vector3 reads in a row, each 12 bytes, under
// one caption. Dropping a copy would shift every later field. BlendModeNames holds one entry. The
// record ends with the bound box group, which brings its six floats and BoundMode.
const Steps& AddParticleEmitterSteps() {
  static const Steps steps = {
      List("ParticleSet", kImgPlain),
      Field("Name", vkString),
      Field("Active", vkBool),
      Field("MaxParticles", vkInt32),
      Field("LifeSpan", vkFloat),
      Field("EmitterStaysAliveWhenExpired", vkBool),
      Field("GraphicalResource", vkString),
      Names(BlendModeNames, 1),
      Field("BlendMode", vkEnum32),
      Field("EmitterUsesWorldSpace", vkBool),
      Field("EmitterXForm", vkMatrix43),
      Field("GravityMatrix", vkVector3),
      Field("GravityMatrix", vkVector3),
      Field("GravityMatrix", vkVector3),
      Field("CameraMatrix", vkMatrix43),
      Field("MinSpreadAngle", vkFloat),
      Field("MaxSpreadAngle", vkFloat),
      Field("Gravity", vkFloat),
      Field("Rate", vkFloat),
      Field("RateDeviation", vkFloat),
      Names(FadeModeNames, 3),
      Field("FadeMode", vkEnum32),
      Names(ColourChangeNames, 3),
      Field("ColourChange", vkEnum32),
      Names(SizeChangeNames, 2),
      Field("SizeChange", vkEnum32),
      Names(EmitterShapeNames, 3),
      Field("EmitterShape", vkEnum32),
      Field("MaxEmitterRadius", vkFloat),
      Field("MinEmitterRadius", vkFloat),
      Field("BoundsSphereRadius", vkFloat),
      Field("CylinderEmitterMinHeight", vkFloat),
      Field("CylinderEmitterMaxHeight", vkFloat),
      Field("InitialSpeed", vkFloat),
      Field("InitialSpeedDeviation", vkFloat),
      Field("InitialEnergy", vkFloat),
      Field("EnergyDeviation", vkFloat),
      Field("InitialSize", vkFloat),
      Field("InitialSizeDeviation", vkFloat),
      Field("FinalSizeFactor", vkFloat),
      Field("InitialAlpha", vkFloat),
      Field("TargetAlpha", vkFloat),
      Field("FinalAlpha", vkFloat),
      Field("FadeInEnergy", vkFloat),
      Field("FadeOutEnergy", vkFloat),
      Field("LinearVelocity", vkVector3),
      Field("RecurringLinearVelocityUpdate", vkBool),
      Field("WindVector", vkVector3),
      Field("SecondaryEmitterContainerName", vkString),
      Field("ParticleDeathEmitterContainerName", vkString),
      Group(AddBoundBox)};
  return steps;
}

// The layout has 28 bytes after Enabled that are passed without display. Ref() reads one container
// reference between the module lists and RenderAsFlags, and trackingEmitters is the last list.
const Steps& AddPfxEmitterGeomSteps() {
  static const Steps steps = {
      Field("Enabled", vkBool),
      Skip(28),
      Field("EmitterPosition", vkVector3),
      Field("EmitterRotation", vkVector3),
      Field("EmitterRotationQuat", vkFloat),
      Field("InheritPositionalVelocity", vkFloat),
      Field("InheritRotationalVelocity", vkFloat),
      Field("Visible", vkBool),
      Field("CastShadows", vkBool),
      Field("DrawAsMesh", vkBool),
      Field("StartEmitterOnBirth", vkBool),
      Field("MaxParticles", vkInt32),
      Field("StartTimeDelay", vkFloat),
      List("EmissionModules", kImgPlain),
      List("Modules", kImgPlain),
      Ref(),
      Field("RenderAsFlags", vkInt32),
      Field("PromoteToSmokeAge", vkFloat),
      Field("ParticlesLoop", vkBool),
      Field("ParticlesLoopStartAge", vkFloat),
      Field("ParticlesLoopEndAge", vkFloat),
      Field("ParticlesLoopQuickEnd", vkBool),
      Field("EmitterLifeSpan", vkFloat),
      List("trackingEmitters", kImgPlain)};
  return steps;
}
// clang-format on

}  // namespace

// Each group pairs its name with the function that builds its steps, so a list is built only when
// first asked for, not while globals are initialized. This is why a step list can name another
// group's object, such as Group(AddBoundBox), without depending on static initialization order.
const FieldGroup AddFmvEvent{"AddFmvEvent", &AddFmvEventSteps};
const FieldGroup AddLock{"AddLock", &AddLockSteps};
const FieldGroup AddCameraProperties{"AddCameraProperties", &AddCameraPropertiesSteps};
const FieldGroup AddControlBase{"AddControlBase", &AddControlBaseSteps};
const FieldGroup AddButton{"AddButton", &AddButtonSteps};
const FieldGroup AddListControl{"AddListControl", &AddListControlSteps};
const FieldGroup AddListColumn{"AddListColumn", &AddListColumnSteps};
const FieldGroup AddTextBox{"AddTextBox", &AddTextBoxSteps};
const FieldGroup AddItemBase{"AddItemBase", &AddItemBaseSteps};
const FieldGroup AddFrontEndItem{"AddFrontEndItem", &AddFrontEndItemSteps};
const FieldGroup AddNavigableItem{"AddNavigableItem", &AddNavigableItemSteps};
const FieldGroup AddMeshObjectItem{"AddMeshObjectItem", &AddMeshObjectItemSteps};
const FieldGroup AddCharacterItem{"AddCharacterItem", &AddCharacterItemSteps};
const FieldGroup AddIconColumns{"AddIconColumns", &AddIconColumnsSteps};
const FieldGroup AddStringColumns{"AddStringColumns", &AddStringColumnsSteps};
const FieldGroup AddWeaponBase{"AddWeaponBase", &AddWeaponBaseSteps};
const FieldGroup AddPayloadWeapon{"AddPayloadWeapon", &AddPayloadWeaponSteps};
const FieldGroup AddBoundBox{"AddBoundBox", &AddBoundBoxSteps};
const FieldGroup AddNodeBounds{"AddNodeBounds", &AddNodeBoundsSteps};
const FieldGroup AddParticleEmitter{"AddParticleEmitter", &AddParticleEmitterSteps};
const FieldGroup AddPfxEmitterGeom{"AddPfxEmitterGeom", &AddPfxEmitterGeomSteps};

// Returns a view over a static array, so the span stays valid for the whole program. It holds all
// 21 groups defined above, in the order they are defined. A new group must be added here as well
// as defined.
std::span<const FieldGroup* const> AllFieldGroups() {
  static const FieldGroup* const groups[] = {
      &AddFmvEvent,       &AddLock,         &AddCameraProperties, &AddControlBase,
      &AddButton,         &AddListControl,  &AddListColumn,       &AddTextBox,
      &AddItemBase,       &AddFrontEndItem, &AddNavigableItem,    &AddMeshObjectItem,
      &AddCharacterItem,  &AddIconColumns,  &AddStringColumns,    &AddWeaponBase,
      &AddPayloadWeapon,  &AddBoundBox,     &AddNodeBounds,       &AddParticleEmitter,
      &AddPfxEmitterGeom,
  };
  return groups;
}

}  // namespace dravik
