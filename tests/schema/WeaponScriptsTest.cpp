// The weapon property containers, weapon data, inventories and weapon factories: the bytes each
// script reads per edition, the edition-dependent fields of guns and melee weapons, weapon naming,
// the per-weapon byte tables and the factory's payload names.
#include <gtest/gtest.h>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::ExpectFieldBytes;
using test::Header;
using test::PutVar;
using test::WalkDoc;

// Each row gives a container type, an edition and the number of body bytes its script is expected
// to read in that edition. WeaponDataCtr reads 725 in all three editions listed, while the weapon
// property containers change size between editions.
TEST(WeaponScripts, BytesReadPerEdition) {
  // The weapon base fields are 70 bytes, 66 in QUT; the payload fields before them 218, 257 in QUT.
  ExpectFieldBytes({
      {XTypes::BaseWeaponContainer, Edition::Q3D, 70},
      {XTypes::BaseWeaponContainer, Edition::QUT, 66},
      {XTypes::FlyingPayloadWeaponPropertiesContainer, Edition::Q3D, 395},
      {XTypes::FlyingPayloadWeaponPropertiesContainer, Edition::QUT, 430},
      {XTypes::GunWeaponPropertiesContainer, Edition::Q3D, 191},
      {XTypes::GunWeaponPropertiesContainer, Edition::QUT, 184},
      {XTypes::HomingPayloadWeaponPropertiesContainer, Edition::QB, 329},
      {XTypes::HomingPayloadWeaponPropertiesContainer, Edition::QUT, 364},
      {XTypes::JumpingPayloadWeaponPropertiesContainer, Edition::Q4, 324},
      {XTypes::JumpingPayloadWeaponPropertiesContainer, Edition::QUT, 359},
      {XTypes::MeleeWeaponPropertiesContainer, Edition::Q3D, 145},
      {XTypes::MeleeWeaponPropertiesContainer, Edition::QUT, 144},
      {XTypes::MineFactoryContainer, Edition::Q3D, 26},
      {XTypes::PayloadWeaponPropertiesContainer, Edition::QP, 288},
      {XTypes::PayloadWeaponPropertiesContainer, Edition::QUT, 323},
      {XTypes::SentryGunWeaponPropertiesContainer, Edition::QC, 171},
      {XTypes::SentryGunWeaponPropertiesContainer, Edition::QUT, 167},
      {XTypes::StoreWeaponFactory, Edition::Q3D, 3},
      {XTypes::WeaponDataCtr, Edition::Q3D, 725},
      {XTypes::WeaponDataCtr, Edition::QUT, 725},
      {XTypes::WeaponDataCtr, Edition::QS, 725},
      // One byte per weapon, read only where the Q3D flag is set (Q3D and QGC).
      {XTypes::WeaponDelays, Edition::Q3D, 51},
      {XTypes::WeaponDelays, Edition::QGC, 51},
      {XTypes::WeaponDelays, Edition::QUT, 0},
      {XTypes::WeaponInventory, Edition::QGC, 51},
      {XTypes::WeaponInventory, Edition::QB, 0},
      {XTypes::WeaponFactoryAirstrikeCostContainer, Edition::Q3D, 32},
      {XTypes::WeaponFactoryCollective, Edition::Q3D, 1},
      {XTypes::WeaponFactoryContainer, Edition::Q3D, 72},
      {XTypes::WeaponFactoryLanchedCostContainer, Edition::Q3D, 68},
      {XTypes::WeaponFactoryThrownCostContainer, Edition::Q3D, 68},
  });
}

// The captions of a node's children whose label is `label`, joined by "|".
std::string Shown(const TClassNode& node, const std::string& label) {
  // The prefix test on label + " = " keeps "AnimDraw" from matching "QXAnimDraw". Joining all
  // matches means a field shown twice makes the result differ from a single caption, and no match
  // gives "".
  std::string out;
  for (const auto& child : node.Children()) {
    if (child->Caption().rfind(label + " = ", 0) != 0) continue;
    if (!out.empty()) out += "|";
    out += child->Caption();
  }
  return out;
}

// Writes v little-endian at a field offset past the body header. The cast to unsigned makes -1
// come out as four 0xFF bytes. The caller must size b to hold fieldOffset + 4.
void PutI32At(Bytes& b, std::size_t fieldOffset, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[kBodyHeaderSize + fieldOffset + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST(WeaponScripts, GunAndMeleeFieldsFollowTheEdition) {
  struct Probe {
    std::size_t index;
    const char* caption;
  };
  // `bytes` and `ints` patch a zeroed body. `probes` pins the caption of a child at a given index,
  // `retreat` is the joined text of every RetreatTimeOverride child (so exactly one must exist),
  // and `qutAnims` says whether the QX animation fields replace the plain ones.
  struct Case {
    XTypes type;
    Edition edition;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::int32_t>> bytes;  // one-byte values at field offsets
    std::vector<std::pair<std::size_t, std::int32_t>> ints;   // 4-byte values at field offsets
    std::vector<Probe> probes;                                // child index and caption
    const char* retreat;                                      // every RetreatTimeOverride shown
    bool qutAnims;
  };
  const Case cases[] = {
      // 8 flags, then the 4-byte RetreatTimeOverride; the graphics resource after the 121 bytes
      // of gun fields and 6 of the base's.
      {XTypes::GunWeaponPropertiesContainer,
       Edition::Q3D,
       191,
       {{127, 2}},
       {{8, 5}},
       {{8, "RetreatTimeOverride = 5"}, {9, "NumberOfBullets = 0"}},
       "RetreatTimeOverride = 5",
       false},
      // QUT: the 1-byte Sniper flag in its place; RetreatTimeOverride comes late in the base.
      {XTypes::GunWeaponPropertiesContainer,
       Edition::QUT,
       184,
       {{8, 1}, {119, 2}},
       {{171, 9}},
       {{8, "Sniper = True"}, {9, "NumberOfBullets = 0"}},
       "RetreatTimeOverride = 9",
       true},
      {XTypes::MeleeWeaponPropertiesContainer,
       Edition::Q3D,
       145,
       {{81, 2}},
       {{3, 5}},
       {{3, "RetreatTimeOverride = 5"}, {4, "Radius = 0.00"}},
       "RetreatTimeOverride = 5",
       false},
      {XTypes::MeleeWeaponPropertiesContainer,
       Edition::QUT,
       144,
       {{3, 1}, {79, 2}},
       {{5, 2}, {131, 9}},
       {{3, "InstantKill = True"},
        {4, "AccuracyMeter = False"},
        {5, "MeleeType = kMeleeFirepunch"},
        {6, "Radius = 0.00"},
        {13, "QXAnimWindup = "}},
       "RetreatTimeOverride = 9",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Format("%s in edition %d", {XTypeName(c.type), static_cast<int>(c.edition)}));
    WalkDoc d(c.edition);
    // The body is all zero apart from the patched values, so unpatched fields show as 0, False or
    // empty strings.
    Bytes b(kBodyHeaderSize + c.size, 0);
    for (auto [at, v] : c.bytes) b[kBodyHeaderSize + at] = static_cast<std::uint8_t>(v);
    for (auto [at, v] : c.ints) PutI32At(b, at, v);
    d.Walk(d.Add(c.type, b));
    // On failure, prints the whole tree so the field where the walk went wrong can be seen.
    ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
    const TClassNode& node = *d.tree.Root.Children()[0];
    EXPECT_EQ(node.Caption(), Format("%s [1] \"beta\"", {XTypeName(c.type)}));
    for (const auto& p : c.probes) {
      ASSERT_LT(p.index, node.Children().size());
      EXPECT_EQ(node.Children()[p.index]->Caption(), p.caption);
    }
    EXPECT_EQ(Shown(node, "RetreatTimeOverride"), c.retreat);
    EXPECT_EQ(Shown(node, "AnimDraw"), c.qutAnims ? "" : "AnimDraw = ");
    EXPECT_EQ(Shown(node, "QXAnimDraw"), c.qutAnims ? "QXAnimDraw = " : "");
    // In QUT at least one of Sniper, MeleeType and QXAnimWindup must appear; in the other editions
    // none may.
    EXPECT_EQ(Shown(node, "Sniper").empty() && Shown(node, "MeleeType").empty() &&
                  Shown(node, "QXAnimWindup").empty(),
              !c.qutAnims);
  }
}

// String 1 shows as "alpha" and string 3 as "gamma", so the expected name tells which field named
// the container: the payload kinds take their earliest resource field, and the others take the
// weapon graphics field.
TEST(WeaponScripts, WeaponsAreNamedAfterTheirOwnGraphicsResource) {
  // Offsets of the resource strings in Q3D bodies; each set to a different string.
  struct Case {
    XTypes type;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::uint8_t>> strings;
    const char* name;
  };
  const Case cases[] = {
      // FlyingGraphicsResourceID, PayloadGraphicsResourceID, WeaponGraphicsResourceID.
      {XTypes::FlyingPayloadWeaponPropertiesContainer, 395, {{66, 1}, {125, 2}, {331, 3}}, "alpha"},
      // PayloadGraphicsResourceID, WeaponGraphicsResourceID.
      {XTypes::PayloadWeaponPropertiesContainer, 288, {{18, 1}, {224, 3}}, "alpha"},
      {XTypes::HomingPayloadWeaponPropertiesContainer, 329, {{59, 1}, {265, 3}}, "alpha"},
      {XTypes::JumpingPayloadWeaponPropertiesContainer, 324, {{54, 1}, {260, 3}}, "alpha"},
      // WeaponGraphicsResourceID.
      {XTypes::BaseWeaponContainer, 70, {{6, 3}}, "gamma"},
      {XTypes::GunWeaponPropertiesContainer, 191, {{127, 3}}, "gamma"},
      {XTypes::MeleeWeaponPropertiesContainer, 145, {{81, 3}}, "gamma"},
      {XTypes::SentryGunWeaponPropertiesContainer, 171, {{107, 3}}, "gamma"},
  };
  for (const auto& c : cases) {
    WalkDoc d(Edition::Q3D);
    Bytes b(kBodyHeaderSize + c.size, 0);
    for (auto [at, v] : c.strings) b[kBodyHeaderSize + at] = v;
    TContainer* w = d.Add(c.type, b);
    d.Walk(w);
    EXPECT_TRUE(d.tree.Errors.empty()) << XTypeName(c.type);
    // The walk writes the chosen name into the container itself, not only into the caption.
    EXPECT_EQ(w->Name, c.name) << XTypeName(c.type);
    EXPECT_EQ(d.tree.Root.Children()[0]->Caption(),
              Format("%s [1] \"%s\"", {XTypeName(c.type), c.name}));
  }

  // The mine factory keeps its literal and is never named.
  WalkDoc d(Edition::Q3D);
  // Filling the body with 1s means every field is nonzero. The float from four 0x01 bytes is about
  // 2.4e-38, which still shows as 0.00.
  Bytes mine(kBodyHeaderSize + 26, 1);
  d.Walk(d.Add(XTypes::MineFactoryContainer, mine));
  const TClassNode& node = *d.tree.Root.Children()[0];
  // The caption keeps the "XContainer::" prefix and no quoted name, even though every byte is set.
  EXPECT_EQ(node.Caption(), "XContainer::MineFactoryContainer [1]");
  ASSERT_EQ(node.Children().size(), 8u);
  EXPECT_EQ(node.Children()[2]->Caption(), "SafeRadiusPadding? = 0.00");
}

TEST(WeaponScripts, InventoriesHoldOneByteAWeaponInQ3DOnly) {
  // Bytes 1..51 let each child's value give its position: child i shows i+1.
  Bytes b = Header();
  for (int i = 1; i <= 51; ++i) b.push_back(static_cast<std::uint8_t>(i));
  for (Edition e : {Edition::Q3D, Edition::QGC, Edition::QUT, Edition::QB}) {
    for (XTypes type : {XTypes::WeaponDelays, XTypes::WeaponInventory}) {
      WalkDoc d(e);
      d.Walk(d.Add(type, b));
      EXPECT_TRUE(d.tree.Errors.empty());
      const TClassNode& node = *d.tree.Root.Children()[0];
      if (e == Edition::Q3D || e == Edition::QGC) {
        ASSERT_EQ(node.Children().size(), 51u);
        EXPECT_EQ(node.Children()[0]->Caption(), "Bazooka = 1");
        EXPECT_EQ(node.Children()[50]->Caption(), "Redbull = 51");
      } else {
        // The 51 bytes are present in every edition, but QUT and QB read none of them and add no
        // children.
        EXPECT_TRUE(node.Children().empty()) << static_cast<int>(e);
      }
    }
  }
}

TEST(WeaponScripts, StoreFactoryFollowsTwoReferences) {
  // The body is a flag byte (1, so StockWeapon is True), a reference to container 2, and a
  // reference 0, which follows nothing.
  WalkDoc d;
  Bytes b = Header();
  b.push_back(1);
  PutVar(b, 2);
  PutVar(b, 0);
  TContainer* store = d.Add(XTypes::StoreWeaponFactory, b);
  d.Add(XTypes::WeaponFactoryCollective, Bytes(kBodyHeaderSize + 1, 0));
  EXPECT_EQ(d.Walk(store),
            "StoreWeaponFactory [1]\n"
            "  StockWeapon = True\n"
            "  WeaponFactoryCollective [2]\n");
  // Both references are kept in Childs in order; the 0 reference becomes nullptr and adds nothing
  // to the dump.
  ASSERT_EQ(store->Childs.size(), 2u);
  EXPECT_EQ(store->Childs[0], d.doc.Containers[2]);
  EXPECT_EQ(store->Childs[1], nullptr);
}

TEST(WeaponScripts, FactoryPayloadIdsOutsideTheTableShowTheirNumber) {
  // PayloadResourceId follows 47 bytes of factory fields.
  const std::pair<std::int32_t, std::string> cases[] = {
      {62, Format("PayloadResourceId = %s", {PayloadNames[62]})},
      {63, "PayloadResourceId = [OUT]63"},
      {-1, "PayloadResourceId = [OUT]-1"}};
  for (const auto& [id, shown] : cases) {
    WalkDoc d;
    // The 72 zeroed bytes match the factory's full read, so a short body cannot cause an error
    // here.
    Bytes b(kBodyHeaderSize + 72, 0);
    PutI32At(b, 47, id);
    d.Walk(d.Add(XTypes::WeaponFactoryContainer, b));
    ASSERT_TRUE(d.tree.Errors.empty());
    EXPECT_EQ(Shown(*d.tree.Root.Children()[0], "PayloadResourceId"), shown);
  }
  // The stored type names are matched as the files spell them.
  EXPECT_EQ(XTypeFromName("WeaponFactoryLanchedCostContainer"),
            XTypes::WeaponFactoryLanchedCostContainer);
  // Type names must match the stored spelling exactly; the corrected spelling is not recognised
  // and gives XNone.
  EXPECT_EQ(XTypeFromName("WeaponFactoryLaunchedCostContainer"), XTypes::XNone);
}

}  // namespace
}  // namespace dravik
