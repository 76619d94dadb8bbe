// The constant name tables of enumerated fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// A table of names, index 0 first. Its highest valid index is its size minus one.
using NameTable = std::span<const char* const>;

// Scene graph, geometry and render states.
extern const NameTable RotateOrderNames;
extern const NameTable MaterialColorSourceNames;
extern const NameTable CompareFunctionNames;
extern const NameTable CullModeNames;
extern const NameTable NormalizeNames;
extern const NameTable FilterModeNames;
extern const NameTable AddressModeNames;
extern const NameTable TextureBlendNames;
extern const NameTable BlendFactorNames;
extern const NameTable InfinityNames;
extern const NameTable UpdateModeNames;

// Particle effects.
extern const NameTable RotationDirectionNames;
extern const NameTable FadeModeNames;
extern const NameTable BlendModeNames;
extern const NameTable ColourChangeNames;
extern const NameTable SizeChangeNames;
extern const NameTable EmitterShapeNames;
extern const NameTable EmitterTypeNames;
extern const NameTable QuogCollisionTypeNames;
extern const NameTable LandCollideTypeNames;
extern const NameTable QUTLandCollideTypeNames;
extern const NameTable RenderSceneNames;
extern const NameTable LensElementTypeNames;

// Front-end screens.
extern const NameTable ButtonColourNames;
extern const NameTable EdgeJustifyNames;
extern const NameTable TextPosNames;
extern const NameTable BackgroundTypeNames;
extern const NameTable BorderNames;
extern const NameTable FrontColourNames;
extern const NameTable BackColourNames;
extern const NameTable TextAnimNames;
extern const NameTable MenuAnimNames;
extern const NameTable MenuAudioNames;
extern const NameTable GapTypeNames;
extern const NameTable PowerColumnStyleNames;
extern const NameTable UnlockableTypeNames;
extern const NameTable UnlockableStateNames;
extern const NameTable LockedIconNames;

// Levels, landscapes and buildings.
extern const NameTable LevelTypeNames;
extern const NameTable MedalNames;
extern const NameTable FrontEndLevelTypeNames;
extern const NameTable ThemeTypeNames;
extern const NameTable PreviewTypeNames;
extern const NameTable LevelSectionNames;
extern const NameTable LumpTypeNames;
extern const NameTable PlacementTypeNames;
extern const NameTable EpochNames;
extern const NameTable SkyBoxNames;
extern const NameTable WaterTypeNames;
extern const NameTable BuildingTypeNames;

// Weapons and characters.
extern const NameTable Q3DWeaponNames;
extern const NameTable QUTWeaponNames;
extern const NameTable PhysicsStateNames;
extern const NameTable WeaponTypeNames;
extern const NameTable MeleeTypeNames;
extern const NameTable FactoryWeaponTypeNames;
extern const NameTable DetonateNames;
extern const NameTable PayloadNames;
extern const NameTable LaunchTypeNames;
extern const NameTable InputTypeNames;

// Read by index outside the walk's name selection: the reference slots of the game-scheme
// bodies, the captions of a data bank's resource lists, and the image format and DXT mode of
// an image container.
extern const NameTable SchemeWeaponNames;
extern const NameTable QUTSchemeWeaponNames;
extern const NameTable Q4SchemeWeaponNames;
extern const NameTable QBSchemeWeaponNames;
extern const NameTable ResourceKindNames;
extern const NameTable ImageFormatNames;
extern const NameTable ImageFormatNamesOld;
extern const NameTable DxtModeNames;

// The entry at a stored index, or "[OUT]%d" with the value when it lies below 0 or above the
// table's highest index. Every value read from a file goes through here before it indexes a table.
std::string EnumName(NameTable table, std::int64_t value);

// Entries 0 to highestIndex in order, for the value editor's list. A highest index beyond the
// table stops at its last entry; a negative one gives an empty list.
std::vector<std::string> ArrayToStringList(NameTable table, std::int64_t highestIndex);

// A table under the name the field scripts use for it.
struct TNamedTable {
  std::string_view Name;
  NameTable Table;
};

// Every table above, in declaration order.
std::span<const TNamedTable> AllNameTables();

// The table of that exact (case-sensitive) name, if there is one.
std::optional<NameTable> FindNameTable(std::string_view name);

}  // namespace dravik
