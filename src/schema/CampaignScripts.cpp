// Scripts of campaigns, levels, locks and collections.
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "schema/AddValue.h"
#include "schema/CountedSkips.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// Levels are named after their level name for the type tree and later walks, but keep the
// caption their node was made with.
void NameKeepingCaption(TWalkState& st) { st.Container->Name = st.LastString; }

// The stack's entries, counted by a varint that gets no node of its own. Each entry takes at least
// its one-byte string index, so a count above the bytes left cannot be right: it is refused before
// a single entry is shown.
void StackEntries(TWalkState& st) {
  // The count is read straight from the cursor and gets no node, so the entries follow one another
  // directly under st.ParentNode.
  const std::int32_t count = ReadVarInt(st.Cursor);
  // The count is cast to unsigned, so a negative count becomes a huge number and is refused as
  // well. For example, a count of 5 with 3 bytes left throws here, and so does a count of -1.
  if (static_cast<std::uint64_t>(count) > st.Cursor.Left())
    throw EReadError(Format("a stack of %d entries does not fit in the %d bytes left",
                            {count, static_cast<std::int64_t>(st.Cursor.Left())}));
  // Entries are numbered from 1, so a count of 3 shows Stack[1], Stack[2] and Stack[3]. A count of
  // 0 adds nothing.
  for (std::int32_t i = 1; i <= count; ++i)
    AddValue(st, st.ParentNode, Format("Stack[%d]", {i}), vkString, false);
}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterCampaignScripts(TScriptSet& set) {
  // Every type in this set shares one script: a single list named Collection, shown with the plain
  // image.
  set.Add({XTypes::BrickBuildingList, XTypes::CampaignCollective, XTypes::GSNetworkGameList,
           XTypes::GSProfileList, XTypes::GSRoomList, XTypes::GSTeamList, XTypes::LockedBitmapArray,
           XTypes::SchemeColective, XTypes::SchemeCollective, XTypes::SoundBankColective,
           XTypes::SoundBankCollective, XTypes::QuogapediaCollective,
           XTypes::QuogpaediaColective}, {
      List("Collection", kImgPlain)});
  // Steps run in the order of the bytes. The synth step comes right after LevelName, so the
  // LastString it copies is the level name and not ScriptName. It is marked NoBytes, so it reads
  // nothing.
  set.Add({XTypes::Campaign}, {
      List("Missions", kImgPlain),
      Field("LevelName", vkString),
      DRAVIK_SPECIAL_SYNTH(NameKeepingCaption, NoBytes),
      Field("ScriptName", vkString),
      Field("LevelType", vkInt32),
      Field("Brief", vkString),
      Field("Image", vkString),
      Field("LevelNumber", vkInt32),
      Field("Lock", vkString),
      Field("LongestWins", vkBool),
      Field("AIPathNodeStartYOffset", vkFloat),
      Field("AIPathNodeCollisionStep", vkFloat)});
  // Names gives the name table, with 3 as its bound, to the enum field after it. Medal is
  // therefore shown by name here, while LevelLock reads its Medal as a plain int32.
  set.Add({XTypes::CampaignData}, {
      Names(MedalNames, 3),
      Field("Medal", vkEnum32),
      Field("Retries", vkInt32)});
  set.Add({XTypes::FlagDataContainer}, {
      Field("TextResource", vkString),
      Field("TargaName", vkString)});
  set.Add({XTypes::FlagLockIdentifier}, {
      Field("Lock", vkString),
      Field("FlagIndex", vkInt32)});
  set.Add({XTypes::GSProfile}, {
      Field("Nick", vkString),
      Field("E-mail", vkString)});
  set.Add({XTypes::IntegerArray}, {
      Array("Integers", vkInt32)});
  // DataBank is read only when Ed(kQUT) holds. The five theme fields are read unless Ed(kQB)
  // holds. Because the fields follow one another in the bytes, each If decides where every later
  // field is read from. LevelType is an enum here with a 7-entry table, but a plain int32 in
  // Campaign and Mission.
  set.Add({XTypes::LevelDetails}, {
      Field("LevelName", vkString),
      DRAVIK_SPECIAL_SYNTH(NameKeepingCaption, NoBytes),
      Field("ScriptName", vkString),
      If(Ed(kQUT), {
        Field("DataBank", vkRef)}),
      If(!Ed(kQB), {
        Field("Theme", vkString),
        Field("CustomTheme", vkString),
        Field("LandFile", vkString),
        Field("TimeOfDay", vkString),
        Field("Particles", vkString)}),
      Names(LevelTypeNames, 7),
      Field("LevelType", vkEnum32),
      Field("Brief", vkString),
      Field("Image", vkString),
      Field("LevelNumber", vkInt32),
      Field("Lock", vkString),
      Field("LongestWins", vkBool),
      Field("AIPathNodeStartYOffset", vkFloat),
      Field("AIPathNodeCollisionStep", vkFloat)});
  // LevelLock, Lock and MovieLock all end in the same AddLock group, after their own leading
  // fields.
  set.Add({XTypes::LevelLock}, NoCaption(), {
      Field("Medal", vkInt32),
      Field("Retries", vkInt32),
      Group(AddLock)});
  set.Add({XTypes::Lock}, NoCaption(), {
      Group(AddLock)});
  set.Add({XTypes::LockedBitmapDesc}, {
      Field("BitmapID", vkString),
      Field("ToolTipID", vkString),
      Field("Value", vkFloat),
      Field("Lock", vkString)});
  // This If has an else branch. Under Ed(kQ3D) four fields are read, with an enum icon; otherwise
  // three different fields take their place.
  set.Add({XTypes::LockedContainer}, {
      If(Ed(kQ3D), {
        Field("Locked", vkBool),
        Field("LockedTitle", vkString),
        Names(LockedIconNames, 6),
        Field("LockedIcon", vkEnum32)}, {
        Field("Lock", vkBool),
        Field("LockKey", vkString),
        Field("Type", vkInt32)})});
  // Rename() sits right after the first string field, in the same place NameKeepingCaption takes
  // for levels. Movie, QuogapediaDetails and SoundBankData keep the same pattern.
  set.Add({XTypes::Mission}, NoCaption(), {
      Field("LevelName", vkString),
      Rename(),
      Field("ScriptName", vkString),
      Field("LevelType", vkInt32),
      Field("Brief", vkString),
      Field("Image", vkString),
      Field("LevelNumber", vkInt32),
      Field("Lock", vkString),
      Field("Movie", vkString),
      Field("AIPathNodeStartYOffset", vkFloat),
      Field("AIPathNodeCollisionStep", vkFloat)});
  set.Add({XTypes::Movie}, NoCaption(), {
      Field("DescID", vkString),
      Rename(),
      Field("ImageID", vkString),
      Field("MovieID", vkString),
      Field("Lock", vkString),
      Field("ItemNumber", vkInt32)});
  set.Add({XTypes::MovieLock}, NoCaption(), {
      Field("PlayCount", vkInt32),
      Group(AddLock)});
  set.Add({XTypes::QuogapediaDetails, XTypes::QuogpaediaDetails}, {
      Field("TitleID", vkString),
      Field("DescID", vkString),
      Rename(),
      Field("ImageID", vkString),
      Field("MovieID", vkString),
      Field("Lock", vkString),
      Field("ItemNumber", vkInt32)});
  set.Add({XTypes::SavedLevel}, {
      Field("seed", vkInt32),
      Field("levelName", vkString),
      Field("theme", vkString)});
  set.Add({XTypes::SoundBankData}, NoCaption(), {
      Field("NameID", vkString),
      Rename(),
      Field("RealName", vkString),
      Field("Lock", vkString),
      Field("LanguageBank", vkInt8)});
  // The layout here is the Size field, then the Queue array, then the three int32 fields that
  // follow it.
  set.Add({XTypes::StringQueue}, {
      Field("Size", vkInt32),
      Array("Queue", vkString),
      Field("Front", vkInt32),
      Field("Back", vkInt32),
      Field("Count", vkInt32)});
  // StackEntries reads the entry count itself, and MaxSize is read only after all the entries.
  set.Add({XTypes::StringStack}, {
      DRAVIK_SPECIAL_SYNTH(StackEntries, OneEmptyCount),
      Field("MaxSize", vkInt32)});
}
// clang-format on

}  // namespace dravik
