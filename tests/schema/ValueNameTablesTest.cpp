/*
 * Checks the named value tables that give enum captions their text: each table's entry count and
 * non-null entries, lookup by exact name through FindNameTable and the AllNameTables registry,
 * chosen spellings, the index alignment between edition variants, EnumName's "[OUT]" form for
 * values outside a table, and ArrayToStringList's cut-off. A NameTable acts as a view with data(),
 * size(), iteration and indexing, and a default-constructed one stands for no table. Lookups are
 * compared by data pointer and size, so they must return the very array named, not a copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "schema/ValueNameTables.h"

namespace dravik {
namespace {

// One row per table: the name scripts select it by, the table itself, and the entry count it must
// have.
struct SizeRow {
  std::string_view name;
  NameTable table;
  std::size_t size;
};

// Every table with the number of entries it must hold; the scripts select by these names.
const SizeRow kSizes[] = {
    {"RotateOrderNames", RotateOrderNames, 6},
    {"MaterialColorSourceNames", MaterialColorSourceNames, 3},
    {"CompareFunctionNames", CompareFunctionNames, 8},
    {"CullModeNames", CullModeNames, 5},
    {"NormalizeNames", NormalizeNames, 3},
    {"FilterModeNames", FilterModeNames, 5},
    {"AddressModeNames", AddressModeNames, 5},
    {"TextureBlendNames", TextureBlendNames, 4},
    {"BlendFactorNames", BlendFactorNames, 12},
    {"InfinityNames", InfinityNames, 6},
    {"UpdateModeNames", UpdateModeNames, 3},
    {"RotationDirectionNames", RotationDirectionNames, 5},
    {"FadeModeNames", FadeModeNames, 4},
    {"BlendModeNames", BlendModeNames, 2},
    {"ColourChangeNames", ColourChangeNames, 4},
    {"SizeChangeNames", SizeChangeNames, 3},
    {"EmitterShapeNames", EmitterShapeNames, 4},
    {"EmitterTypeNames", EmitterTypeNames, 4},
    {"QuogCollisionTypeNames", QuogCollisionTypeNames, 4},
    {"LandCollideTypeNames", LandCollideTypeNames, 4},
    {"QUTLandCollideTypeNames", QUTLandCollideTypeNames, 5},
    {"RenderSceneNames", RenderSceneNames, 6},
    {"LensElementTypeNames", LensElementTypeNames, 8},
    {"ButtonColourNames", ButtonColourNames, 6},
    {"EdgeJustifyNames", EdgeJustifyNames, 9},
    {"TextPosNames", TextPosNames, 6},
    {"BackgroundTypeNames", BackgroundTypeNames, 4},
    {"BorderNames", BorderNames, 48},
    {"FrontColourNames", FrontColourNames, 35},
    {"BackColourNames", BackColourNames, 8},
    {"TextAnimNames", TextAnimNames, 6},
    {"MenuAnimNames", MenuAnimNames, 30},
    {"MenuAudioNames", MenuAudioNames, 42},
    {"GapTypeNames", GapTypeNames, 4},
    {"PowerColumnStyleNames", PowerColumnStyleNames, 5},
    {"UnlockableTypeNames", UnlockableTypeNames, 13},
    {"UnlockableStateNames", UnlockableStateNames, 3},
    {"LockedIconNames", LockedIconNames, 7},
    {"LevelTypeNames", LevelTypeNames, 8},
    {"MedalNames", MedalNames, 4},
    {"FrontEndLevelTypeNames", FrontEndLevelTypeNames, 19},
    {"ThemeTypeNames", ThemeTypeNames, 13},
    {"PreviewTypeNames", PreviewTypeNames, 3},
    {"LevelSectionNames", LevelSectionNames, 5},
    {"LumpTypeNames", LumpTypeNames, 24},
    {"PlacementTypeNames", PlacementTypeNames, 7},
    {"EpochNames", EpochNames, 4},
    {"SkyBoxNames", SkyBoxNames, 20},
    {"WaterTypeNames", WaterTypeNames, 4},
    {"BuildingTypeNames", BuildingTypeNames, 17},
    {"Q3DWeaponNames", Q3DWeaponNames, 62},
    {"QUTWeaponNames", QUTWeaponNames, 69},
    {"PhysicsStateNames", PhysicsStateNames, 10},
    {"WeaponTypeNames", WeaponTypeNames, 12},
    {"MeleeTypeNames", MeleeTypeNames, 5},
    {"FactoryWeaponTypeNames", FactoryWeaponTypeNames, 2},
    {"DetonateNames", DetonateNames, 4},
    {"PayloadNames", PayloadNames, 63},
    {"LaunchTypeNames", LaunchTypeNames, 5},
    {"InputTypeNames", InputTypeNames, 16},
    {"SchemeWeaponNames", SchemeWeaponNames, 54},
    {"QUTSchemeWeaponNames", QUTSchemeWeaponNames, 58},
    {"Q4SchemeWeaponNames", Q4SchemeWeaponNames, 57},
    {"QBSchemeWeaponNames", QBSchemeWeaponNames, 55},
    {"ResourceKindNames", ResourceKindNames, 8},
    {"ImageFormatNames", ImageFormatNames, 40},
    {"ImageFormatNamesOld", ImageFormatNamesOld, 27},
    {"DxtModeNames", DxtModeNames, 5},
};

// For every row, checks the size, that no entry is null, and that the lookup by name returns the
// same storage. Collecting the names into a set also proves that kSizes lists no name twice.
TEST(ValueNameTables, EveryTableHasItsSizeAndIsFoundByName) {
  std::set<std::string_view> names;
  for (const SizeRow& row : kSizes) {
    EXPECT_EQ(row.table.size(), row.size) << row.name;
    for (const char* entry : row.table) EXPECT_NE(entry, nullptr) << row.name;

    const auto found = FindNameTable(row.name);
    ASSERT_TRUE(found.has_value()) << row.name;
    EXPECT_EQ(found->data(), row.table.data()) << row.name;
    EXPECT_EQ(found->size(), row.table.size()) << row.name;
    names.insert(row.name);
  }
  EXPECT_EQ(names.size(), std::size(kSizes));

  // The lookup knows exactly these tables, each once.
  std::set<std::string_view> registered;
  // Every registered name must appear in kSizes and be registered only once; together with the
  // equal sizes, this makes the registry and kSizes the same set of tables.
  for (const TNamedTable& entry : AllNameTables()) {
    EXPECT_TRUE(names.count(entry.Name)) << entry.Name;
    EXPECT_TRUE(registered.insert(entry.Name).second) << entry.Name;
  }
  EXPECT_EQ(registered.size(), names.size());
}

// Matching is case-sensitive and does no trimming; an empty or unknown name gives an empty
// optional rather than a table.
TEST(ValueNameTables, FindNameTableIsExact) {
  EXPECT_EQ(FindNameTable("CompareFunctionNames")->size(), 8u);
  EXPECT_FALSE(FindNameTable("comparefunctionnames").has_value());
  EXPECT_FALSE(FindNameTable("CompareFunctionNames ").has_value());
  EXPECT_FALSE(FindNameTable("").has_value());
  EXPECT_FALSE(FindNameTable("NoSuchNames").has_value());
}

// Entries must match character for character, including odd spellings and placeholder entries such
// as "-" and "?"; the ASSERT guards the index before the table is read.
TEST(ValueNameTables, SpellingsAreKept) {
  struct Case {
    NameTable table;
    std::size_t index;
    std::string_view text;
  };
  const Case cases[] = {
      {RotateOrderNames, 0, "kRotateOrderXYZ"},
      {RotateOrderNames, 5, "kRotateOrderZYX"},
      {FilterModeNames, 4, "kFilterMode_Count"},
      {BlendFactorNames, 11, "kBlendFactorMinusOne"},
      {LensElementTypeNames, 7, "kLens_NumElementTypes"},
      {BorderNames, 0, "kMT_NoBorder"},
      {BorderNames, 47, "kMT_LAST"},
      {FrontColourNames, 11, "kGC_List_Lable_Blue"},
      {FrontColourNames, 34, "kGC_LAST_Dont_Use"},
      {MenuAudioNames, 41, "kAUDIO_LAST"},
      {LevelTypeNames, 0, "kCampagne"},
      {LevelTypeNames, 7, "kLast"},
      {SkyBoxNames, 16, "Pharaoh enough!(Day)"},
      {SkyBoxNames, 19, "Chess Mate Sky (Evening)"},
      {BuildingTypeNames, 9, "-"},
      {BuildingTypeNames, 13, "-"},
      {BuildingTypeNames, 16, "NONE"},
      {Q3DWeaponNames, 0, "kWeaponBazooka"},
      {Q3DWeaponNames, 16, "kWeaponHomingPidgeon"},
      {Q3DWeaponNames, 61, "kWeaponTerminal"},
      {QUTWeaponNames, 0, "kWeaponOneBeforeFirst"},
      {QUTWeaponNames, 68, "kWeaponTerminal"},
      {PayloadNames, 0, "kWP_8ball"},
      {PayloadNames, 62, "kWP_LAST"},
      {LaunchTypeNames, 4, "kWL_LauchLAST"},
      {InputTypeNames, 15, "kIM_LAST"},
      {SchemeWeaponNames, 0, "Airstrike"},
      {SchemeWeaponNames, 53, "Redbull"},
      {QUTSchemeWeaponNames, 42, "?"},
      {QUTSchemeWeaponNames, 57, "GoodPoisonMystery"},
      {Q4SchemeWeaponNames, 42, "MineLayerMystery"},
      {QBSchemeWeaponNames, 0, "Bazooka"},
      {QBSchemeWeaponNames, 54, "Surrender"},
      {ResourceKindNames, 7, "ColorResources"},
      {ImageFormatNames, 11, "DXT5"},
      {ImageFormatNames, 39, "Count"},
      {ImageFormatNamesOld, 11, "NgcRGBA8"},
      {ImageFormatNamesOld, 26, "Count"},
      {DxtModeNames, 0, "None"},
      {DxtModeNames, 4, "ForceDXT5"},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.index, c.table.size()) << c.text;
    EXPECT_EQ(std::string_view(c.table[c.index]), c.text) << c.index;
  }
}

// With a variant offset by one, a Q3D-style index read against the QUT table would land on the
// neighbouring name.
TEST(ValueNameTables, EditionVariantsDifferOnlyWhereExpected) {
  // The QUT land-collide table has one extra entry in front; the rest sit one index higher.
  ASSERT_EQ(QUTLandCollideTypeNames.size(), LandCollideTypeNames.size() + 1);
  EXPECT_EQ(std::string_view(QUTLandCollideTypeNames[0]), "kLC_None");
  for (std::size_t i = 0; i < LandCollideTypeNames.size(); ++i) {
    EXPECT_EQ(std::string_view(QUTLandCollideTypeNames[i + 1]), LandCollideTypeNames[i]) << i;
  }

  // The Q4 scheme slots are the QUT ones without the unnamed slot at 42.
  ASSERT_EQ(QUTSchemeWeaponNames.size(), Q4SchemeWeaponNames.size() + 1);
  for (std::size_t i = 0; i < Q4SchemeWeaponNames.size(); ++i) {
    // For example, Q4 index 42 ("MineLayerMystery") pairs with QUT index 43, because QUT index 42
    // holds "?".
    const std::size_t qut = i < 42 ? i : i + 1;
    EXPECT_EQ(std::string_view(QUTSchemeWeaponNames[qut]), Q4SchemeWeaponNames[i]) << i;
  }
}

// EnumName takes a 64-bit value and shows the table entry only for 0..size-1. LevelTypeNames has 8
// entries, so 7 is "kLast" and 8 is out. Any value with an empty table is out.
TEST(ValueNameTables, EnumNameShowsOutOfRangeValues) {
  struct Case {
    NameTable table;
    std::int64_t value;
    std::string_view text;
  };
  const Case cases[] = {
      {LevelTypeNames, -1, "[OUT]-1"},
      {LevelTypeNames, 0, "kCampagne"},
      {LevelTypeNames, 7, "kLast"},
      {LevelTypeNames, 8, "[OUT]8"},
      {LevelTypeNames, -2147483648LL, "[OUT]-2147483648"},
      {LevelTypeNames, 4294967303LL, "[OUT]4294967303"},  // would wrap to 7 in 32 bits
      {QUTLandCollideTypeNames, 0, "kLC_None"},
      {LandCollideTypeNames, 0, "kLC_Bounce"},
      {ImageFormatNames, 11, "DXT5"},
      {ImageFormatNamesOld, 11, "NgcRGBA8"},
      {NameTable{}, 0, "[OUT]0"},  // no table selected
  };
  // The same index 11 gives different names in the two image format tables, so callers must choose
  // the table that matches the file.
  for (const Case& c : cases) EXPECT_EQ(EnumName(c.table, c.value), c.text) << c.value;
}

// ArrayToStringList(table, max) returns entries 0..max inclusive, clamped to the table's end. Max
// 2 gives three names, 7 or 100 gives all eight, and -1 or an empty table gives none.
TEST(ValueNameTables, ArrayToStringListStopsAtTheTable) {
  const std::vector<std::string> all(CompareFunctionNames.begin(), CompareFunctionNames.end());
  EXPECT_EQ(ArrayToStringList(CompareFunctionNames, 7), all);
  EXPECT_EQ(ArrayToStringList(CompareFunctionNames, 2),
            std::vector<std::string>(all.begin(), all.begin() + 3));
  EXPECT_EQ(ArrayToStringList(CompareFunctionNames, 100), all);
  EXPECT_TRUE(ArrayToStringList(CompareFunctionNames, -1).empty());
  EXPECT_TRUE(ArrayToStringList(NameTable{}, 3).empty());
}

}  // namespace
}  // namespace dravik
