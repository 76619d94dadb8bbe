/*
 * Checks how the schema walker reads scheme, game-init and weapon-settings containers in each
 * edition. Each test builds a WalkDoc for one edition, adds containers with hand-made bodies,
 * walks one of them and compares the resulting class tree: child labels or captions, errors, or
 * the text Walk returns. Containers are numbered in the order they are added, so a reference value
 * of 2 points at the second container, an empty XNone added for that purpose.
 */
#include <gtest/gtest.h>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// Lengths counted by hand from the field lists: a string index or an empty count takes 1 byte.
TEST(SchemeScripts, BytesReadPerEdition) {
  // Each entry gives a type, an edition and how many bytes a zero-filled body must use up when
  // read in that edition; every sum starts with the same 3 bytes ahead of the fields.
  ExpectZeroBodyLengths({
      {XTypes::GameInitData, Edition::Q3D, 3 + 24 + 4 * 35},
      {XTypes::GameInitData, Edition::QUT, 3 + 24 + 4 * 35},
      {XTypes::HighScoreData, Edition::QB, 3 + 15},
      {XTypes::PlayerList, Edition::QP, 3 + 1},
      {XTypes::QuogPotContainer, Edition::Q4, 3 + 20 + 27},
      // Name, Permanent, Available or Lock; the weapons; eight, then fourteen integers; the QUT and
      // Q4 extras.
      {XTypes::SchemeData, Edition::Q3D, 3 + 3 + 54 + 32 + 56},
      {XTypes::SchemeData, Edition::QGC, 3 + 3 + 54 + 32 + 56},
      {XTypes::SchemeData, Edition::QB, 3 + 3 + 54 + 32 + 56},
      {XTypes::SchemeData, Edition::QS, 3 + 3 + 54 + 32 + 56},
      {XTypes::SchemeData, Edition::Q4, 3 + 3 + 57 + 32 + 8 + 56 + 10},
      {XTypes::SchemeData, Edition::QUT, 3 + 3 + 58 + 1 + 32 + 8 + 56 + 10},
      {XTypes::SchemeDataContainer, Edition::Q3D, 3 + 94 + 55},
      {XTypes::SchemeDataContainer, Edition::QUT, 3 + 94 + 55},
      {XTypes::SchemeDataContainer, Edition::QB, 3 + 94 + 55},
      {XTypes::WeaponSettingsData, Edition::Q3D, 3 + 16},
      {XTypes::WeaponSettingsData, Edition::QGC, 3 + 16},
      {XTypes::WeaponSettingsData, Edition::QB, 3 + 3},
      {XTypes::WeaponSettingsData, Edition::QUT, 3 + 12},
      {XTypes::WeaponSettingsData, Edition::QC, 3 + 12},
  });
}

TEST(SchemeScripts, GameInitDataReadsFourTeamsOfSeventeenFields) {
  WalkDoc d(Edition::QB);
  // 164 is 24 + 4 * 35, the GameInitData length from the table, so the zero body holds every field
  // with nothing left over.
  TContainer* c = d.Add(XTypes::GameInitData, Bytes(3 + 164, 0));
  d.Walk(c);
  const auto labels = ChildLabels(*d.tree.Root.Children()[0]);
  // 6 leading fields plus four teams of 17 give 74 labels: T1_Name at 6, T2_Name 17 further on,
  // and the fourth team's last field at 73.
  ASSERT_EQ(labels.size(), 74u);
  EXPECT_EQ(labels[6], "T1_Name");
  EXPECT_EQ(labels[6 + 17], "T2_Name");
  EXPECT_EQ(labels[73], "T4_FirstQuog");
}

// The container form of a scheme: 55 weapon references named from one table in every edition, a
// zero reference showing nothing but still taking its name's place, and the loaded name kept.
TEST(SchemeScripts, SchemeDataContainerNamesItsFiftyFiveWeapons) {
  for (Edition e : {Edition::QB, Edition::QUT, Edition::Q3D}) {
    WalkDoc d(e);
    Bytes b = Header();
    PutVar(b, 1);  // Name
    // With the 1-byte Name and the 4-byte FortModeC, these 89 bytes make up the 94 the table
    // counts before the weapons.
    b.insert(b.end(), 89, 0);
    PutI32(b, 7);  // FortModeC, the field before the weapons
    // Every weapon refers to container 2 except slot 3, which holds a zero reference.
    for (int i = 0; i < 55; ++i) PutVar(b, i == 3 ? 0u : 2u);
    TContainer* scheme = d.Add(XTypes::SchemeDataContainer, b);
    d.Add(XTypes::XNone, Header());
    d.Walk(scheme);
    ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
    const TClassNode& node = *d.tree.Root.Children()[0];
    EXPECT_EQ(node.Caption(), "SchemeDataContainer [1]");
    EXPECT_EQ(node.Children()[0]->Caption(), "Name = alpha");
    const auto captions = ChildCaptions(node);
    // 34 fields up to and including FortModeC, then 54 weapon captions, because the zero reference
    // in slot 3 adds none.
    ASSERT_EQ(captions.size(), 34u + 54u);
    EXPECT_EQ(captions[33], "FortModeC = 7");
    ASSERT_EQ(QBSchemeWeaponNames.size(), 55u);
    std::size_t at = 34;
    for (std::size_t i = 0; i < 55; ++i) {
      if (i == 3) continue;
      // The name index follows the weapon slot, not the caption position, so slots after 3 keep
      // their own names across the gap.
      EXPECT_EQ(captions[at++], Format("XNone [2] \"%s\"", {QBSchemeWeaponNames[i]})) << i;
    }
  }
}

TEST(SchemeScripts, WeaponSettingsHaveThreeLayouts) {
  auto ints = [](std::initializer_list<std::int32_t> values) {
    Bytes b = Header();
    for (auto v : values) PutI32(b, v);
    return b;
  };
  struct Case {
    Edition edition;
    Bytes body;
    const char* shown;
  };
  const std::string q3d =
      "WeaponSettingsData [1]\n  Ammo = 1\n  Crate = 2\n  Power = 3\n  Delay = 4\n";
  const std::string others = "WeaponSettingsData [1]\n  Weapon = 5\n  Crates = 6\n  Delay = 7\n";
  const Case cases[] = {
      {Edition::Q3D, ints({1, 2, 3, 4}), q3d.c_str()},
      {Edition::QGC, ints({1, 2, 3, 4}), q3d.c_str()},
      {Edition::QB, Body({5, 6, 7}), others.c_str()},
      {Edition::QUT, ints({5, 6, 7}), others.c_str()},
      {Edition::QP, ints({5, 6, 7}), others.c_str()},
  };
  for (const auto& c : cases) {
    WalkDoc d(c.edition);
    EXPECT_EQ(d.Walk(d.Add(XTypes::WeaponSettingsData, c.body)), c.shown)
        << static_cast<int>(c.edition);
  }
}

}  // namespace
}  // namespace dravik
