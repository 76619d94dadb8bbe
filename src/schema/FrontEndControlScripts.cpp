// Scripts of front-end control descriptors: menu descriptions, buttons, check and combo boxes,
// list controls and their columns, text boxes, picture views, frame boxes, the chat window and the
// input mapping. Most descriptors end with the shared control fields, which name the container.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterFrontEndControlScripts(TScriptSet& set) {
  // Steps are read in the order listed, at the cursor the previous step left, so fields must keep
  // this order. AddControlBase comes last here, as in most control scripts, and reads its shared
  // run right after the two message strings.
  set.Add({XTypes::AcceptCancelButtonDesc}, {
      Field("AcceptMessage", vkString),
      Field("CancelMessage", vkString),
      Group(AddControlBase)});
  // Five int16 arrays read back to back with no shared group. Unlike most descriptors in this set,
  // the chat container does not end with AddControlBase.
  set.Add({XTypes::ChatMessagesContainer}, {
      Array("Sender", vkInt16),
      Array("Content", vkInt16),
      Array("SenderColour", vkInt16),
      Array("ContentColour", vkInt16),
      Array("Scope", vkInt16)});
  // Twelve plain fields and no group. Position and window sizes are read as vkVector3, while the
  // name width, font sizes, border sizes and slide speed are single floats.
  set.Add({XTypes::ChatMessagesWindowDetails}, {
      Field("NameWidthPercent", vkFloat),
      Field("DefaultPos", vkVector3),
      Field("MainChatWindowSize", vkVector3),
      Field("PlayersWindowSize", vkVector3),
      Field("InputMsgWindowSize", vkVector3),
      Field("PlayersFontSize", vkFloat),
      Field("InputMsgFontSize", vkFloat),
      Field("MessageFontSize", vkFloat),
      Field("MainChatWindowBorderSize", vkFloat),
      Field("PlayersWindowBorderSize", vkFloat),
      Field("InputMsgWindowBorderSize", vkFloat),
      Field("SlideInOutSpeed", vkFloat)});
  // Two groups in a row. AddButton reads right after ChangeValue, and AddControlBase starts where
  // AddButton stops, so swapping them would shift every later read.
  set.Add({XTypes::CheckBoxDesc}, {
      Field("DataResourceID", vkString),
      Field("ChangeValue", vkBool),
      Group(AddButton),
      Group(AddControlBase)});
  // Each Names step stands directly before the enum field it precedes: ButtonColourNames with 5
  // before BorderColour, then BackgroundTypeNames with 3 before BackGroundType.
  set.Add({XTypes::ComboControlDesc}, {
      Field("GameDataId", vkString),
      Field("DataIndexId", vkString),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Field("ControlHighlightMessage", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("SliderAlwaysOn", vkBool),
      Field("SliderTabExpand", vkBool),
      Names(BackgroundTypeNames, 3),
      Field("BackGroundType", vkEnum32),
      Field("DropDownSize", vkFloat),
      Field("ItemHeight", vkFloat),
      Field("ButtonArea", vkFloat),
      Field("ControlFontSize", vkFloat),
      Field("OpenAudio", vkString),
      Field("CloseAudio", vkString),
      Field("KeepComboOpen", vkBool),
      Field("BorderSize", vkFloat),
      Group(AddControlBase)});
  // An empty step list: the type is registered, but no field is read for it.
  set.Add({XTypes::ControlSetupDesc}, {});
  // The text colour comes as three separate vkInt32 channels, where TitleTextDesc further down
  // reads a single vkInt32 Colour.
  set.Add({XTypes::FrameBoxDesc}, {
      Field("ResourceName", vkString),
      Field("TextGameDataId", vkString),
      Field("TextRed", vkInt32),
      Field("TextGreen", vkInt32),
      Field("TextBlue", vkInt32),
      Field("BorderWidth", vkFloat),
      Names(TextPosNames, 5),
      Field("TextPlacement", vkEnum32),
      Field("FrameOffset", vkInt32),
      Group(AddControlBase)});
  set.Add({XTypes::GraphicEqualiserDesc}, {
      Field("ResourceName", vkString),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Field("BorderResource", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("SquareButton", vkBool),
      Field("BorderBehind", vkBool),
      Field("MinOffset", vkFloat),
      Field("MaxOffset", vkFloat),
      Field("VolumeId", vkString),
      Field("AudioData", vkString),
      Group(AddControlBase)});
  // The field keys carry the container name as a prefix, unlike the keys in the other scripts. The
  // 15-entry input type table stands just before the Type enum.
  set.Add({XTypes::InputDetailsContainer}, {
      Names(InputTypeNames, 15),
      Field("InputDetailsContainer.Type", vkEnum32),
      Field("InputDetailsContainer.Key", vkInt32),
      Field("InputDetailsContainer.JoystickAxis", vkInt32)});
  // The plain list of nested entries sits between the int8 array and the trailing int8 Group
  // field, so Group is read only once the list is done.
  set.Add({XTypes::InputEventMappingContainer}, {
      Field("Message", vkString),
      Field("FEResourceID", vkString),
      Array("AllowedDuplacates", vkInt8),
      List("InputMappings", kImgPlain),
      Field("Group", vkInt8)});
  // Holds only a list of event mappings. The event mapping container above carries its own nested
  // InputMappings list in turn.
  set.Add({XTypes::InputMappingDetails}, {
      List("InputEventMappings", kImgPlain)});
  set.Add({XTypes::LandscapeBoxDesc}, {
      Field("LumpFileId", vkString),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Field("ChangedRenderState", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("TimerPosition", vkVector3),
      Field("TimerScale", vkVector3),
      Group(AddControlBase)});
  // The column list is read first, then the message array, font resource and font size.
  set.Add({XTypes::ListBoxData}, {
      List("Columns", kImgPlain),
      Array("Messages", vkString),
      Field("FontResource", vkString),
      Field("FontSize", vkFloat)});
  // The icon column is nothing but the shared list column fields. The string column below reads
  // its Colour array before the same group.
  set.Add({XTypes::ListBoxIconColumn}, {
      Group(AddListColumn)});
  set.Add({XTypes::ListBoxStringColumn}, {
      Array("Colour", vkColor4ub),
      Group(AddListColumn)});
  // The list control is just the two shared groups. The header variant below reads its three
  // header fields first and then the same pair, in the same order.
  set.Add({XTypes::ListControlDesc}, {
      Group(AddListControl),
      Group(AddControlBase)});
  set.Add({XTypes::ListHeaderControlDesc}, {
      Field("HeaderDataId", vkString),
      Field("HeaderHeight", vkFloat),
      Field("HeaderFontSize", vkFloat),
      Group(AddListControl),
      Group(AddControlBase)});
  set.Add({XTypes::MenuButtonDesc}, {
      Group(AddButton),
      Group(AddControlBase)});
  // NoCaption() is passed here and nowhere else in this set. Three Ed(kQB) blocks add fields for
  // that edition only. PreventActiveUpdate is read as vkInt32 under kQB and as vkInt8 under kQ3D,
  // so the width of that field depends on the edition. Rename() comes right after MenuName, the
  // last string read before it.
  set.Add({XTypes::MenuDescription}, NoCaption(), {
      If(Ed(kQB), {
        Field("PopUpPosition", vkVector3),
        Field("PopUpScale", vkVector3)}),
      Field("ActiveItem", vkString),
      Field("DefaultCancelItem", vkString),
      Field("DefaultAcceptItem", vkString),
      If(Ed(kQB), {
        Field("AcceptEnableSwitch", vkString)}),
      Field("MenuName", vkString),
      Rename(),
      Field("InitMessages", vkString),
      If(Ed(kQB), {
        Field("InitAlwaysMessages", vkString),
        Field("BackgroundImage", vkString),
        Field("PreventActiveUpdate", vkInt32),
        Field("BackgroundShade", vkInt8)}),
      If(Ed(kQ3D), {
        Field("PreventActiveUpdate", vkInt8)}),
      List("MenuItems", kImgPlain)});
  // Same border colour table as the combo and equaliser scripts, followed by three bools and then
  // the shared control fields.
  set.Add({XTypes::MultiStateButtonDesc}, {
      Field("ResourceName", vkString),
      Field("GameDataId", vkString),
      Field("BorderResource", vkString),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("SquareButton", vkBool),
      Field("BorderBehind", vkBool),
      Field("LoopValues", vkBool),
      Group(AddControlBase)});
  // When Ed(kQB) does not hold, the If runs End() before any of the four fields below. This script
  // has no AddControlBase.
  set.Add({XTypes::MultiStateTextButtonDesc}, {
      If(!Ed(kQB), {
        End()}),
      Field("TableResourceId", vkString),
      Field("IntResourceId", vkString),
      Field("LeftPressedMessage", vkString),
      Field("RightPressedMessage", vkString)});
  // Six own fields, then AddButton and AddControlBase in the same order as the check box and menu
  // button scripts.
  set.Add({XTypes::PercentButtonDesc}, {
      Field("DataResourceName", vkString),
      Field("LimitResource", vkString),
      Field("ExpandingImage", vkBool),
      Field("IncreaseAudio", vkString),
      Field("FontResourceName", vkString),
      Field("BorderSize", vkFloat),
      Group(AddButton),
      Group(AddControlBase)});
  set.Add({XTypes::PictureViewDesc}, {
      Field("GfxResource", vkString),
      Field("DisabledGfxResource", vkString),
      Field("NewGfxInAnim", vkString),
      Field("NewGfxOutAnim", vkString),
      Group(AddControlBase)});
  // Eleven string fields ahead of the shared control run; reel resources and tooltips are read in
  // fixed order.
  set.Add({XTypes::QuogPotControlDesc}, {
      Field("HighlightedMessage", vkString),
      Field("Reel_1_Resource", vkString),
      Field("Reel_2_Resource", vkString),
      Field("Reel_3_Resource", vkString),
      Field("ToolTip_NudgeUp1", vkString),
      Field("ToolTip_NudgeUp2", vkString),
      Field("ToolTip_NudgeUp3", vkString),
      Field("ToolTip_NudgeDown1", vkString),
      Field("ToolTip_NudgeDown2", vkString),
      Field("ToolTip_NudgeDown3", vkString),
      Field("ToolTip_Arm", vkString),
      Group(AddControlBase)});
  // Only the text box and control groups. TextEditBoxDesc below reads nine fields of its own first
  // and then ends with the same pair.
  set.Add({XTypes::TextBoxDesc}, {
      Group(AddTextBox),
      Group(AddControlBase)});
  // Uses the same edition guard as the multi-state text button. Here OnRelease is read as vkHex32.
  set.Add({XTypes::TextButtonDesc}, {
      If(!Ed(kQB), {
        End()}),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Field("BorderScaleResource", vkString),
      Field("BorderHighlight", vkInt32),
      Field("OnRelease", vkHex32),
      Field("WrapText", vkString)});
  set.Add({XTypes::TextEditBoxDesc}, {
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Field("EditedMessage", vkString),
      Field("NewCharMessage", vkString),
      Field("MaxTextWidthChars", vkInt32),
      Field("MaxTextWidthPixels", vkInt32),
      Field("PassWord", vkBool),
      Field("InvalidChars", vkString),
      Field("AutoActive", vkBool),
      Group(AddTextBox),
      Group(AddControlBase)});
  set.Add({XTypes::TitleTextDesc}, {
      Field("FontResource", vkString),
      Field("TextResource", vkString),
      Field("Colour", vkInt32),
      Field("Underline", vkBool),
      Field("BorderOn", vkBool),
      Field("BorderSize", vkFloat),
      Group(AddControlBase)});
  // The last control script in this set keeps the common shape: own fields, one colour table with
  // its enum, then AddControlBase.
  set.Add({XTypes::WeaponControlDesc}, {
      Field("WeaponGrafixID", vkString),
      Field("DataContainerID", vkString),
      Field("LockedID", vkString),
      Field("PageID", vkString),
      Field("TypeID", vkString),
      Field("ToolTipID", vkString),
      Field("BorderResource", vkString),
      Names(ButtonColourNames, 5),
      Field("BorderColour", vkEnum32),
      Field("HighlightedMessage", vkString),
      Field("SelectedMessage", vkString),
      Group(AddControlBase)});
}
// clang-format on

}  // namespace dravik
