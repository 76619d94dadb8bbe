// Scripts of game schemes and game set-up.
#include "document/Format.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// A fixed run of references with no count in the body, one per weapon; each referenced
// container's node gets the weapon's name from the table.
void NamedReferences(TWalkState& st, NameTable names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    TClassNode* node = WalkChildRef(st, st.ParentNode);
    if (node && node != st.ParentNode)
      node->SetCaption(Format("%s \"%s\"", {node->Caption(), names[i]}));
  }
}

void SchemeDataWeapons(TWalkState& st) {
  if (st.Editions & kQUT) NamedReferences(st, QUTSchemeWeaponNames);
  else if (st.Editions & kQ4) NamedReferences(st, Q4SchemeWeaponNames);
  else NamedReferences(st, SchemeWeaponNames);
}

void SchemeDataWeaponsSynth(std::vector<std::uint8_t>& body, std::uint8_t editions) {
  const std::size_t n = (editions & kQUT)  ? QUTSchemeWeaponNames.size()
                        : (editions & kQ4) ? Q4SchemeWeaponNames.size()
                                           : SchemeWeaponNames.size();
  body.insert(body.end(), n, 0);
}

// The container form of a scheme has one weapon list in every edition.
void SchemeDataContainerWeapons(TWalkState& st) { NamedReferences(st, QBSchemeWeaponNames); }

void SchemeDataContainerWeaponsSynth(std::vector<std::uint8_t>& body, std::uint8_t) {
  body.insert(body.end(), QBSchemeWeaponNames.size(), 0);
}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterSchemeScripts(TScriptSet& set) {
  set.Add({XTypes::GameInitData}, {
      Field("NumberOfTeams", vkInt32),
      Field("AllyToStart", vkInt32),
      Field("AllyTeam0", vkInt32),
      Field("AllyTeam1", vkInt32),
      Field("AllyTeam2", vkInt32),
      Field("AllyTeam3", vkInt32),
      Field("T1_Name", vkString),
      Field("T1_Player", vkString),
      Field("T1_NumOfQuogs", vkInt32),
      Field("T1_Q1_Name", vkString),
      Field("T1_Q2_Name", vkString),
      Field("T1_Q3_Name", vkString),
      Field("T1_Q4_Name", vkString),
      Field("T1_Q5_Name", vkString),
      Field("T1_Q6_Name", vkString),
      Field("T1_Skill", vkInt32),
      Field("T1_Grave", vkInt32),
      Field("T1_SWeapon", vkInt32),
      Field("T1_Flag", vkString),
      Field("T1_Speech", vkString),
      Field("T1_IsLocal", vkBool),
      Field("T1_AlliedGroup", vkInt32),
      Field("T1_FirstQuog", vkInt32),
      Field("T2_Name", vkString),
      Field("T2_Player", vkString),
      Field("T2_NumOfQuogs", vkInt32),
      Field("T2_Q1_Name", vkString),
      Field("T2_Q2_Name", vkString),
      Field("T2_Q3_Name", vkString),
      Field("T2_Q4_Name", vkString),
      Field("T2_Q5_Name", vkString),
      Field("T2_Q6_Name", vkString),
      Field("T2_Skill", vkInt32),
      Field("T2_Grave", vkInt32),
      Field("T2_SWeapon", vkInt32),
      Field("T2_Flag", vkString),
      Field("T2_Speech", vkString),
      Field("T2_IsLocal", vkBool),
      Field("T2_AlliedGroup", vkInt32),
      Field("T2_FirstQuog", vkInt32),
      Field("T3_Name", vkString),
      Field("T3_Player", vkString),
      Field("T3_NumOfQuogs", vkInt32),
      Field("T3_Q1_Name", vkString),
      Field("T3_Q2_Name", vkString),
      Field("T3_Q3_Name", vkString),
      Field("T3_Q4_Name", vkString),
      Field("T3_Q5_Name", vkString),
      Field("T3_Q6_Name", vkString),
      Field("T3_Skill", vkInt32),
      Field("T3_Grave", vkInt32),
      Field("T3_SWeapon", vkInt32),
      Field("T3_Flag", vkString),
      Field("T3_Speech", vkString),
      Field("T3_IsLocal", vkBool),
      Field("T3_AlliedGroup", vkInt32),
      Field("T3_FirstQuog", vkInt32),
      Field("T4_Name", vkString),
      Field("T4_Player", vkString),
      Field("T4_NumOfQuogs", vkInt32),
      Field("T4_Q1_Name", vkString),
      Field("T4_Q2_Name", vkString),
      Field("T4_Q3_Name", vkString),
      Field("T4_Q4_Name", vkString),
      Field("T4_Q5_Name", vkString),
      Field("T4_Q6_Name", vkString),
      Field("T4_Skill", vkInt32),
      Field("T4_Grave", vkInt32),
      Field("T4_SWeapon", vkInt32),
      Field("T4_Flag", vkString),
      Field("T4_Speech", vkString),
      Field("T4_IsLocal", vkBool),
      Field("T4_AlliedGroup", vkInt32),
      Field("T4_FirstQuog", vkInt32)});
  set.Add({XTypes::HighScoreData}, {
      Field("Gold", vkString),
      Field("GoldTime", vkInt32),
      Field("Silver", vkString),
      Field("SilverTime", vkInt32),
      Field("Bronze", vkString),
      Field("BronzeTime", vkInt32)});
  set.Add({XTypes::PlayerList}, {
      Array("Players", vkString)});
  set.Add({XTypes::QuogPotContainer}, {
      Field("PowerScale", vkFloat),
      Field("SuperScale", vkFloat),
      Field("FallingScale", vkFloat),
      Field("SlippyModeScale", vkFloat),
      Field("StickyModeScale", vkFloat),
      Field("SlippyMode", vkBool),
      Field("StickyMode", vkBool),
      Field("DavidAndGoliath", vkBool),
      Field("OneShotOneKill", vkBool),
      Field("CratesContaineSheep", vkBool),
      Field("GodMode", vkBool),
      Field("SpecialistQuogs", vkBool),
      Field("NoRetreatTime", vkBool),
      Field("DoubleHealthCrates", vkBool),
      Field("WindEffectMore", vkBool),
      Field("EnergyOrEnemy", vkBool),
      Field("EarthquakeEveryTurn", vkBool),
      Field("FallingHurtsMore", vkBool),
      Field("CratesOnly", vkBool),
      Field("LotsOfCrates", vkBool),
      Field("SuperHand", vkBool),
      Field("SuperFirearms", vkBool),
      Field("SuperAnimals", vkBool),
      Field("SuperClusters", vkBool),
      Field("SuperFire", vkBool),
      Field("SuperExplosives", vkBool),
      Field("PowerHand", vkBool),
      Field("PowerFirearms", vkBool),
      Field("PowerAnimals", vkBool),
      Field("PowerClusters", vkBool),
      Field("PowerFire", vkBool),
      Field("PowerExplosives", vkBool)});
  set.Add({XTypes::SchemeData}, {
      Field("Name", vkString),
      Rename(),
      Field("Permanent", vkBool),
      If(Ed(kQ3D), {
        Field("Available", vkString)}, {
        Field("Lock", vkString)}),
      DRAVIK_SPECIAL_SYNTH(SchemeDataWeapons, SchemeDataWeaponsSynth),
      If(Ed(kQUT), {
        Field("AssistedShotLevel", vkString)}),
      Field("ArtileryMode", vkInt32),
      Field("TeleportIn", vkInt32),
      Field("Wins", vkInt32),
      Field("QuogSelect", vkInt32),
      Field("QuogHealth", vkInt32),
      Field("RoundTime", vkInt32),
      Field("TurnTime", vkInt32),
      Field("Objects", vkInt32),
      If(Ed(kQUT | kQ4), {
        Field("RandomCrateChancePerTurn", vkInt32),
        Field("MysteryChance", vkInt32)}),
      Field("WeaponChance", vkInt32),
      Field("UtilityChance", vkInt32),
      Field("HealthChance", vkInt32),
      Field("HealthInCrates", vkInt32),
      Field("Stockpiling", vkInt32),
      Field("SuddenDeath", vkInt32),
      Field("WaterSpeed", vkInt32),
      Field("DisplayTime", vkInt32),
      Field("LandTime", vkInt32),
      Field("RopeTime", vkInt32),
      Field("FallDamage", vkInt32),
      Field("HotSeat", vkInt32),
      Field("Special", vkInt32),
      Field("MineFuse", vkInt32),
      If(Ed(kQUT | kQ4), {
        Field("HelpPanelDelay", vkInt32),
        Field("MineFactoryOn", vkBool),
        Field("TelepadsOn", vkBool),
        Field("WindMaxStrength", vkInt32)})});
  set.Add({XTypes::SchemeDataContainer}, {
      Field("Name", vkString),
      Field("Lock", vkString),
      Field("ToolTip", vkString),
      Field("Available", vkBool),
      Field("OverrideInventory", vkBool),
      Field("QuogSelectMode", vkBool),
      Field("HealthInCrates", vkInt32),
      Field("CrateProbability", vkInt32),
      Field("BoobyTrapProbability", vkInt32),
      Field("TurnTime", vkInt32),
      Field("SuddenDeathTime", vkInt32),
      Field("RetreatTime", vkInt32),
      Field("HotSeatTime", vkInt32),
      Field("SuddenDeathMode", vkInt32),
      Field("ResourceMax", vkInt32),
      Field("NumRandomMines", vkInt32),
      Field("NumRandomOilDrums", vkInt32),
      Field("DoubleDamageCrate", vkBool),
      Field("DoubleTimeCrate", vkBool),
      Field("CrateShowerCrate", vkBool),
      Field("CrateSpyCrate", vkBool),
      Field("WeaponProbability", vkInt8),
      Field("UtilityProbability", vkInt8),
      Field("BuildingProbability", vkInt8),
      Field("HealthProbability", vkInt8),
      Field("ArtilleryMode", vkInt32),
      Field("FallDamage", vkInt32),
      Field("Stockpiling", vkInt32),
      Field("Wins", vkInt32),
      Field("QuogHealth", vkInt32),
      Field("MineFuseTime", vkFloat),
      Field("FortModeA", vkInt32),
      Field("FortModeB", vkInt32),
      Field("FortModeC", vkInt32),
      DRAVIK_SPECIAL_SYNTH(SchemeDataContainerWeapons, SchemeDataContainerWeaponsSynth)});
  set.Add({XTypes::WeaponSettingsData}, {
      If(Ed(kQ3D), {
        Field("Ammo", vkInt32),
        Field("Crate", vkInt32),
        Field("Power", vkInt32),
        Field("Delay", vkInt32)}, {
        If(Ed(kQB), {
          Field("Weapon", vkInt8),
          Field("Crates", vkInt8),
          Field("Delay", vkInt8)}, {
          Field("Weapon", vkInt32),
          Field("Crates", vkInt32),
          Field("Delay", vkInt32)})})});
}
// clang-format on

}  // namespace dravik
