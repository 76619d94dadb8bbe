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
      node->Caption = Format("%s \"%s\"", {node->Caption, names[i]});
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

}  // namespace

void RegisterSchemeScripts(TScriptSet& set) {
  set.Add({XTypes::SchemeData}, Image(0), {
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
}

}  // namespace dravik
