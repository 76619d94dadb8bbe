// Scripts of the item-based front-end descriptors: menu items, buttons, text and edit boxes,
// list boxes with their rows and column kinds, scrolling texts, images, meshes and characters
// placed in a menu, trophies, unlockable items and level details.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// The level details take their name from the front-end name, but the node keeps the caption it
// was added with: the name shows from the next walk on.
void NameKeepingCaption(TWalkState& st) { st.Container->Name = st.LastString; }

// Takes the byte buffer and a byte and leaves the buffer unchanged, so the special step that pairs
// it with NameKeepingCaption adds no bytes of its own.
void NoBytes(std::vector<std::uint8_t>&, std::uint8_t) {}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterFrontEndItemScripts(TScriptSet& set) {
  // Both types listed in one Add share this script: AddTextBox is read first, then
  // AddNavigableItem.
  set.Add({XTypes::QXFE_ButtonHelpDesc, XTypes::QXFE_TextBoxDesc}, {
      Group(AddTextBox),
      Group(AddNavigableItem)});
  // The 47-name border table serves all three border enums after it. Here they come as Normal,
  // Disabled, Highlight, while the gallery thumb reads Normal, Highlight, Disabled, so each script
  // keeps its own order.
  set.Add({XTypes::QXFE_FlagObjectDesc}, {
      Field("FlagID", vkString),
      Field("Lighting", vkBool),
      Field("FlagScale", vkVector3),
      Field("FlagPosition", vkVector3),
      Field("FlagOrientation", vkVector3),
      Array("Messages_Highlighted", vkString),
      Array("Messages_Selected", vkString),
      Names(BorderNames, 47),
      Field("Border_Normal", vkEnum32),
      Field("Border_Disabled", vkEnum32),
      Field("Border_Highlight", vkEnum32),
      Group(AddNavigableItem)});
  set.Add({XTypes::QXFE_GalleryImageDesc}, {
      Names(BorderNames, 47),
      Field("Border", vkEnum32),
      Field("GalleryId", vkInt32),
      Group(AddFrontEndItem)});
  set.Add({XTypes::QXFE_GalleryThumbDesc}, {
      Field("GalleryId", vkInt32),
      Array("Messages_Highlighted", vkString),
      Array("Messages_Selected", vkString),
      Array("Messages_RightMouse", vkString),
      Names(BorderNames, 47),
      Field("Border_Normal", vkEnum32),
      Field("Border_Highlight", vkEnum32),
      Field("Border_Disabled", vkEnum32),
      Group(AddNavigableItem)});
  // A column kind with no shared group. One three-name table precedes GapType, then three colours
  // for normal, highlight and disabled.
  set.Add({XTypes::QXFE_GapColumns}, {
      Field("GapWidth", vkFloat),
      Field("ExpandToFitAvailableSpace", vkBool),
      Names(GapTypeNames, 3),
      Field("GapType", vkEnum32),
      Field("Colour_Normal", vkColor4ub),
      Field("Colour_Highlight", vkColor4ub),
      Field("Colour_Disabled", vkColor4ub)});
  // Reads one bool and then the shared icon columns. The plain icon column below is that group
  // alone.
  set.Add({XTypes::QXFE_HighlightIconColumns}, {
      Field("TakeUpSpaceWhenNotHighlight", vkBool),
      Group(AddIconColumns)});
  set.Add({XTypes::QXFE_IconColumns}, {
      Group(AddIconColumns)});
  // The border table and enum come first here, ahead of the image ids, colour and wait time, and
  // then the front-end item fields.
  set.Add({XTypes::QXFE_ImageViewDesc}, {
      Names(BorderNames, 47),
      Field("Border", vkEnum32),
      Field("ImageId", vkString),
      Field("DefaultImageId", vkString),
      Field("Colour", vkColor4ub),
      Field("WaitTime", vkInt32),
      Group(AddFrontEndItem)});
  set.Add({XTypes::QXFE_LandscapeBoxDesc}, {
      Field("ResourceId", vkString),
      Field("SeedId", vkString),
      Array("Messages_Highlighted", vkString),
      Array("Messages_Selected", vkString),
      Array("Messages_RightMouse", vkString),
      Field("FinishedRenderingID", vkString),
      Names(BorderNames, 47),
      Field("Border_Normal", vkEnum32),
      Field("Border_Highlight", vkEnum32),
      Field("Border_Disabled", vkEnum32),
      Group(AddNavigableItem)});
  // The special step must stay directly after Frontend_Name, so that the LastString it copies into
  // the container's Name is taken at that point. NoBytes gives the step no byte output. This
  // script ends without any shared group.
  set.Add({XTypes::QXFE_LevelDetails}, {
      Field("Frontend_Name", vkString),
      DRAVIK_SPECIAL_SYNTH(NameKeepingCaption, NoBytes),
      Field("Frontend_Briefing", vkString),
      Field("Frontend_Image", vkString),
      Field("Level_ScriptName", vkString),
      Field("Level_FileName", vkString),
      Field("Objectives", vkString),
      Field("Level_Number", vkInt32),
      Names(FrontEndLevelTypeNames, 18),
      Field("Level_Type", vkEnum32),
      Field("Lock", vkString),
      Names(ThemeTypeNames, 12),
      Field("Theme_Type", vkEnum32),
      Names(PreviewTypeNames, 2),
      Field("Preview_Type", vkEnum32),
      Field("BonusTime", vkInt32),
      Names(LevelSectionNames, 4),
      Field("LevelSection", vkEnum32)});
  // The row list is read first, then the four virtual-list fields.
  set.Add({XTypes::QXFE_ListBoxContents}, {
      List("Rows", kImgPlain),
      Field("TotalRows", vkInt32),
      Field("VirtualOffset", vkInt32),
      Field("VirtualEnabled", vkBool),
      Field("CallBack", vkInt32)});
  // Two name tables in one script: BorderNames before three border enums, and MenuAnimNames of 29
  // before the two anim enums. The nested Columns list is the last step, after every other row
  // field.
  set.Add({XTypes::QXFE_ListBoxRows}, {
      Names(BorderNames, 47),
      Field("Border_Normal", vkEnum32),
      Field("Border_Highlight", vkEnum32),
      Field("Border_Disabled", vkEnum32),
      Field("BorderFitContents", vkBool),
      Names(MenuAnimNames, 29),
      Field("Anim_Highlight", vkEnum32),
      Field("Anim_Clicked", vkEnum32),
      Array("Messages_Selected", vkString),
      Array("Messages_RightClick", vkString),
      Array("Messages_Highlighted", vkString),
      Array("Messages_Left", vkString),
      Array("Messages_Right", vkString),
      Field("Orientation", vkVector3),
      Field("RowHeight", vkFloat),
      Field("BorderHeightAdjust", vkFloat),
      Field("BorderWidthAdjust", vkFloat),
      Field("GapBetweenItems", vkFloat),
      Field("Decorative", vkBool),
      Field("Sort", vkString),
      Field("Index", vkString),
      Field("Enable", vkString),
      List("Columns", kImgPlain)});
  // Border enums are read in the order Normal, Disabled, Highlight, then arrow scale and four
  // arrow colours, before the navigable item run.
  set.Add({XTypes::QXFE_ListControlDesc}, {
      Field("GameDataId", vkString),
      Array("Messages_Highlighted", vkString),
      Field("BorderSize", vkFloat),
      Field("AutoScroll", vkBool),
      Field("LoopContents", vkFloat),
      Field("SortContents", vkBool),
      Names(BorderNames, 47),
      Field("Border_Normal", vkEnum32),
      Field("Border_Disabled", vkEnum32),
      Field("Border_Highlight", vkEnum32),
      Field("Arrow_ScaleX", vkFloat),
      Field("Arrow_ScaleY", vkFloat),
      Field("Arrow_Colour_Normal", vkColor4ub),
      Field("Arrow_Colour_Highlight", vkColor4ub),
      Field("Arrow_Colour_ShadowNormal", vkColor4ub),
      Field("Arrow_Colour_ShadowHighlight", vkColor4ub),
      Field("IndexID", vkString),
      Group(AddNavigableItem)});
  set.Add({XTypes::QXFE_ListDetailDesc}, {
      Field("ListDataId", vkString),
      Array("Messages_Highlighted", vkString),
      Field("Index", vkInt32),
      Group(AddNavigableItem)});
  // Two colour tables, each followed by three state enums: FrontColourNames with 34 entries and
  // BackColourNames with 7.
  set.Add({XTypes::QXFE_MenuButtonDesc}, {
      Field("ResourceName", vkString),
      Array("Messages_Highlighted", vkString),
      Array("Messages_Selected", vkString),
      Names(BorderNames, 47),
      Field("Border_Normal", vkEnum32),
      Field("Border_Disabled", vkEnum32),
      Field("Border_Highlight", vkEnum32),
      Field("SquareButton", vkBool),
      Field("BorderBehind", vkBool),
      Field("OnRelease", vkBool),
      Names(FrontColourNames, 34),
      Field("ColourFRONT_Normal", vkEnum32),
      Field("ColourFRONT_Highlight", vkEnum32),
      Field("ColourFRONT_Disabled", vkEnum32),
      Names(BackColourNames, 7),
      Field("ColourBACK_Normal", vkEnum32),
      Field("ColourBACK_Highlight", vkEnum32),
      Field("ColourBACK_Disabled", vkEnum32),
      Group(AddNavigableItem)});
  // Five message arrays for the menu's life stages sit between the border settings and the default
  // item, and AddFrontEndItem comes last.
  set.Add({XTypes::QXFE_MenuDescription}, {
      Names(BorderNames, 47),
      Field("BorderType", vkEnum32),
      Field("BorderAutoSize", vkBool),
      Field("BorderEdgeSize", vkFloat),
      Array("Messages_BeforeMenuDisplayed", vkString),
      Array("Messages_AfterMenuDisplayed", vkString),
      Array("Messages_MenuGoingAway", vkString),
      Array("Messages_CancelPressed", vkString),
      Array("Messages_AcceptPressed", vkString),
      Field("DefaultSelectedItem", vkString),
      Field("FullScreenColour", vkColor4ub),
      Group(AddFrontEndItem)});
  set.Add({XTypes::QXFE_MeshObjectDesc}, {
      Group(AddMeshObjectItem)});
  // The particle variant reads four arrays and an offset, then the same mesh group that the plain
  // mesh object uses alone.
  set.Add({XTypes::QXFE_MeshObjectParticleDesc}, {
      Array("EffectNames", vkString),
      Array("LocatorNames", vkString),
      Array("SpawnDelay", vkInt32),
      Array("SpawnLoopTime", vkInt32),
      Field("ParticleLayerOffset", vkInt32),
      Group(AddMeshObjectItem)});
  // Two scrolling text types share this script. Three tables each precede one enum: border, front
  // colour and back colour.
  set.Add({XTypes::QXFE_NewsFeedScrollingTextDesc, XTypes::QXFE_ScrollingTextDesc}, {
      Names(BorderNames, 47),
      Field("Border", vkEnum32),
      Field("TextResourceID", vkString),
      Field("Font", vkString),
      Names(FrontColourNames, 34),
      Field("Colour_Front", vkEnum32),
      Names(BackColourNames, 7),
      Field("Colour_Back", vkEnum32),
      Field("Speed", vkFloat),
      Field("Wrap", vkBool),
      Field("ScrollForward", vkBool),
      Field("AlwaysScroll", vkBool),
      Field("DisplayInvites", vkBool),
      Field("DisplayFriendRequest", vkBool),
      Group(AddFrontEndItem)});
  // Another column kind with no shared group. Its message array is the last step.
  set.Add({XTypes::QXFE_PowerColumns}, {
      Field("PowerNumber", vkFloat),
      Field("PowerResource", vkString),
      Field("ScaleY", vkFloat),
      Field("ScaleX", vkFloat),
      Names(PowerColumnStyleNames, 4),
      Field("Style", vkEnum32),
      Array("Messages", vkString)});
  set.Add({XTypes::QXFE_QuogDesc}, {
      Group(AddCharacterItem)});
  // Ref() is read before the navigable item run, as in the trophy cabinet below.
  set.Add({XTypes::QXFE_QuogPotControlDesc}, {
      Ref(),
      Group(AddNavigableItem)});
  // The shop reads four fields of its own and then the character group, which the plain character
  // item uses alone.
  set.Add({XTypes::QXFE_ShopDesc}, {
      Field("ShopMeshName", vkString),
      Field("DissapointingSale", vkInt32),
      Field("ExceptionalSale", vkInt32),
      Field("QuogOffset", vkVector3),
      Group(AddCharacterItem)});
  set.Add({XTypes::QXFE_StringColumns}, {
      Group(AddStringColumns)});
  // The table column reads one CallBack bool and then the same string column group as the plain
  // string column above.
  set.Add({XTypes::QXFE_StringTableColumns}, {
      Field("CallBack", vkBool),
      Group(AddStringColumns)});
  // Four message arrays and seven edit settings come first, then AddTextBox and AddNavigableItem,
  // in the same order as the text box script.
  set.Add({XTypes::QXFE_TextEditBoxDesc}, {
      Array("Messages_Highlighted", vkString),
      Array("Messages_Selected", vkString),
      Array("Messages_Edited", vkString),
      Array("Messages_NewChar", vkString),
      Field("MaxTextWidthChars", vkInt32),
      Field("MaxTextWidthPixels", vkInt32),
      Field("PassWord", vkBool),
      Field("InvalidChars", vkString),
      Field("AutoActive", vkBool),
      Field("NumbersOnly", vkBool),
      Field("SoftwareKeyboardTitleID", vkString),
      Group(AddTextBox),
      Group(AddNavigableItem)});
  set.Add({XTypes::QXFE_TitleControlDesc}, {
      Field("TextResourceID", vkString),
      Names(FrontColourNames, 34),
      Field("FrontColour", vkEnum32),
      Names(BackColourNames, 7),
      Field("BackColour", vkEnum32),
      Names(TextAnimNames, 5),
      Field("TextAnim", vkEnum32),
      Field("TextAnimSeed", vkInt32),
      Group(AddFrontEndItem)});
  // After Ref(), the trophy list is read before the navigable item run. Each trophy only adds an
  // AwardIndex to that same run.
  set.Add({XTypes::QXFE_TrophyCabinetDesc}, {
      Ref(),
      List("Trophies", kImgPlain),
      Group(AddNavigableItem)});
  set.Add({XTypes::QXFE_TrophyDesc}, {
      Field("AwardIndex", vkInt32),
      Group(AddNavigableItem)});
  // Two tables, with 12 and 2 names, each precede a single enum. Like the item set below, this
  // script ends without a shared group.
  set.Add({XTypes::QXFE_UnlockableItem}, {
      Names(UnlockableTypeNames, 12),
      Field("Type", vkEnum32),
      Names(UnlockableStateNames, 2),
      Field("State", vkEnum32),
      Field("DescriptionName", vkString),
      Field("Value", vkInt32),
      Array("UnlockRequirements", vkString),
      Field("UnlockRequirementsMet", vkBool),
      Field("DLCPack", vkInt32),
      Field("UnlockedAttachments", vkString)});
  set.Add({XTypes::QXFE_UnlockableItemSet}, {
      Array("CharacterSetItems", vkString)});
  // The factory mesh is only the shared front-end item fields.
  set.Add({XTypes::QXFE_WeaponFactoryMeshDesc}, {
      Group(AddFrontEndItem)});
}
// clang-format on

}  // namespace dravik
