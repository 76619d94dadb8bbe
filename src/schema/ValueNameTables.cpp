/*
 * Holds the name lists for enumerated values: position i of an array names value i, as EnumName
 * shows by indexing with the value itself. Each array is reachable both as a constinit global and
 * through kNamedTables, where FindNameTable looks it up by its key text and AllNameTables lists
 * every entry in declaration order. ArrayToStringList copies a table's leading names into strings.
 * Since values index the arrays directly, inserting, dropping or reordering a name changes what
 * every later stored value shows.
 */
#include "schema/ValueNameTables.h"

#include <algorithm>

#include "document/Format.h"

namespace dravik {

namespace {

// Spellings are part of what the program shows and searches; keep them exactly, misspellings
// included.
// The tables are filled by hand, as many names a line as fit.
// clang-format off
constexpr const char* kRotateOrderNames[] = {
    "kRotateOrderXYZ", "kRotateOrderYZX", "kRotateOrderZXY", "kRotateOrderXZY", "kRotateOrderYXZ",
    "kRotateOrderZYX"};
// Three names, so values 0 to 2 are named and EnumName gives 3 or more its [OUT] text.
constexpr const char* kMaterialColorSourceNames[] = {
    "kMaterialColorSourceMaterial", "kMaterialColorSourceColor1", "kMaterialColorSourceColor2"};
constexpr const char* kCompareFunctionNames[] = {
    "kCompareFunctionNever", "kCompareFunctionLess", "kCompareFunctionEqual",
    "kCompareFunctionLessEqual", "kCompareFunctionGreater", "kCompareFunctionNotEqual",
    "kCompareFunctionGreaterEqual", "kCompareFunctionAlways"};
// The Force variants come after the three plain modes, so Back is 2, ForceFront 3 and ForceBack 4.
constexpr const char* kCullModeNames[] = {
    "kCullModeOff", "kCullModeFront", "kCullModeBack", "kCullModeForceFront", "kCullModeForceBack"};
constexpr const char* kNormalizeNames[] = {
    "kNormalizeNever", "kNormalizeAlways", "kNormalizeIfRequired"};
// kFilterMode_Count at 4 is an ordinary entry to EnumName and ArrayToStringList: value 4 shows
// that name instead of [OUT], and a list built with highestIndex 4 or more includes it. The same
// holds for every closing Count, LAST or NumTypes entry below.
constexpr const char* kFilterModeNames[] = {
    "kFilterModeNone", "kFilterModeNearest", "kFilterModeLinear", "kFilterModeAnisotropic",
    "kFilterMode_Count"};
// kAddressModeInvalid holds 0, so a zero value shows it and Repeat starts at 1.
constexpr const char* kAddressModeNames[] = {
    "kAddressModeInvalid", "kAddressModeRepeat", "kAddressModeMirror", "kAddressModeClamp",
    "kAddressModeBorder"};
// The entries' prefix differs from the key TextureBlendNames; FindNameTable matches only the key,
// never an entry.
constexpr const char* kTextureBlendNames[] = {
    "kOglBlendReplace", "kOglBlendModulate", "kOglBlendDecal", "kOglBlendBlend"};
// From 2 to 9 each factor is followed by its OneMinus form, so DestColor is 2 and
// OneMinusDestColor 3, up to OneMinusDestAlpha at 9; MinusOne at 11 closes the twelve.
constexpr const char* kBlendFactorNames[] = {
    "kBlendFactorZero", "kBlendFactorOne", "kBlendFactorDestColor", "kBlendFactorOneMinusDestColor",
    "kBlendFactorSrcColor", "kBlendFactorOneMinusSrcColor", "kBlendFactorSrcAlpha",
    "kBlendFactorOneMinusSrcAlpha", "kBlendFactorDestAlpha", "kBlendFactorOneMinusDestAlpha",
    "kBlendFactorSrcAlphaSaturate", "kBlendFactorMinusOne"};
constexpr const char* kInfinityNames[] = {
    "kInfinityConstant", "kInfinityLinear", "kInfinityCycle", "kInfinityCycleRelative",
    "kInfinityOscillate", "kInfinityInvalid"};
constexpr const char* kUpdateModeNames[] = {
    "kUpdateModeStatic", "kUpdateModeDynamic", "kUpdateModeIgnore"};
// None is 0; Any (3) and Static (4) follow the two turning directions at 1 and 2.
constexpr const char* kRotationDirectionNames[] = {
    "kRotationDirectionNone", "kRotationDirectionClockwise", "kRotationDirectionCounterClockwise",
    "kRotationDirectionAny", "kRotationDirectionStatic"};
constexpr const char* kFadeModeNames[] = {
    "kFadeModeNone", "kFadeModeFadeIn", "kFadeModeFadeOut", "kFadeModeFadeInOut"};
// Only two names: any value from 2 up shows as [OUT], and ArrayToStringList yields at most two.
constexpr const char* kBlendModeNames[] = {"kBlendModeNormal", "kBlendModeAdditive"};
constexpr const char* kColourChangeNames[] = {
    "kColourChangeNone", "kColourChangeSingleStage", "kColourChangeTwoStage",
    "kColourChangeStatic"};
// The first three names match the colour-change list above, which adds Static at 3; value 3 is
// named there and [OUT] here.
constexpr const char* kSizeChangeNames[] = {
    "kSizeChangeNone", "kSizeChangeSingleStage", "kSizeChangeTwoStage"};
constexpr const char* kEmitterShapeNames[] = {
    "kEmitterShapePoint", "kEmitterShapeDisc", "kEmitterShapeSphere", "kEmitterShapeCylinder"};
constexpr const char* kEmitterTypeNames[] = {"kNormal", "kSnow", "kRain", "kTrail"};
constexpr const char* kQuogCollisionTypeNames[] = {
    "kWC_Standard", "kWC_Expire", "kWC_Lightside", "kWC_Darkside"};
// kLC_Bounce is 0 here, while the next list puts kLC_None first, so each shared name sits one
// index higher there: kLC_Expire is 1 here and 2 there.
constexpr const char* kLandCollideTypeNames[] = {
    "kLC_Bounce", "kLC_Expire", "kLC_StopMoving", "kLC_StopMovingAndAttach"};
constexpr const char* kQUTLandCollideTypeNames[] = {
    "kLC_None", "kLC_Bounce", "kLC_Expire", "kLC_StopMoving", "kLC_StopMovingAndAttach"};
// kPS_Default is 0 and each numbered scene sits at the index of its number.
constexpr const char* kRenderSceneNames[] = {
    "kPS_Default", "kPS_Scene1", "kPS_Scene2", "kPS_Scene3", "kPS_Scene4", "kPS_Scene5"};
constexpr const char* kLensElementTypeNames[] = {
    "kLens_SunGlow", "kLens_Circle", "kLens_FadedRing", "kLens_Ring", "kLens_FadedHex", "kLens_Hex",
    "kLens_RainbowRing", "kLens_NumElementTypes"};
// Invisible is 0; the five colours follow at 1 to 5.
constexpr const char* kButtonColourNames[] = {
    "kButtonColourInvisible", "kButtonColourBlue", "kButtonColourGreen", "kButtonColourRedBlue",
    "kButtonColourPurple", "kButtonColourRed"};
// Nine positions in rows of three, top, centre, bottom, each left, centre, right, so the index is
// row * 3 + column: CentreRight is 1 * 3 + 2 = 5.
constexpr const char* kEdgeJustifyNames[] = {
    "kEdgeJustifyTopLeft", "kEdgeJustifyTopCentre", "kEdgeJustifyTopRight",
    "kEdgeJustifyCentreLeft", "kEdgeJustifyCentreCentre", "kEdgeJustifyCentreRight",
    "kEdgeJustifyBottomLeft", "kEdgeJustifyBottomCentre", "kEdgeJustifyBottomRight"};
// Only top and bottom rows, three each: BottomLeft is 3 and BottomRight 5, so a value of the
// nine-entry justify list does not carry over, as its 3 is CentreLeft.
constexpr const char* kTextPosNames[] = {
    "kTextPosTopLeft", "kTextPosTopCentre", "kTextPosTopRight", "kTextPosBottomLeft",
    "kTextPosBottomCentre", "kTextPosBottomRight"};
constexpr const char* kBackgroundTypeNames[] = {
    "kBackNone", "kBackSolid", "kBackBars", "kBackBlocks"};
// Forty-eight names, kMT_LAST at 47. The Nav groups from 18 to 29 run Normal, Disabled, Highlight,
// but the two arrow groups from 30 to 35 run Norm, Highlight, Disabled, so an entry's place within
// its group does not give the same state throughout.
constexpr const char* kBorderNames[] = {
    "kMT_NoBorder", "kMT_FrameBorder", "kMT_BasicBorder", "kMT_ArmouryBorder", "kMT_BlueListBorder",
    "kMT_OrangeListBorder", "kMT_TextNormalBorder", "kMT_TextDisabledBorder", "kMT_TextEditBorder",
    "kMT_TextHighlightBorder", "kMT_TextActiveBorder", "kMT_TextCharcoalBorder",
    "kMT_ButtonSmallNormal", "kMT_ButtonSmallDisabled", "kMT_ButtonSmallHighlight",
    "kMT_ButtonBigNormal", "kMT_ButtonBigDisabled", "kMT_ButtonBigHighlight", "kMT_NavStartNormal",
    "kMT_NavStartDisabled", "kMT_NavStartHighlight", "kMT_NavTickNormal", "kMT_NavTickDisabled",
    "kMT_NavTickHighlight", "kMT_NavBackNormal", "kMT_NavBackDisabled", "kMT_NavBackHighlight",
    "kMT_NavCrossNormal", "kMT_NavCrossDisabled", "kMT_NavCrossHighlight", "kMT_NavArrowLeftNorm",
    "kMT_NavArrowLeftHighlight", "kMT_NavArrowLeftDisabled", "kMT_NavArrowRightNorm",
    "kMT_NavArrowRightHighlight", "kMT_NavArrowRightDisabled", "kMT_BubbleBorder",
    "kMT_BubbleBorderNoPointer", "kMT_PaperBorder", "kMT_BorderNamePlate", "kMT_ComPanelBorder",
    "kMT_PaperNormalBorder", "kMT_PaperShadowBorder", "kMT_MemoryNormalBorder",
    "kMT_MemoryHighlightBorder", "kMT_MemoryHighlightDisabled", "kMT_ComPanelBorderTrans",
    "kMT_LAST"};
// Thirty-five names, kGC_LAST_Dont_Use at 34. The Solid_Team colours at 4 to 7 run Blue, Red,
// Green, Yellow, while the Team colours at 15 to 18 run Red, Blue, Green, Yellow, so one group is
// not the other at a fixed offset.
constexpr const char* kFrontColourNames[] = {
    "kGC_Invalid", "kGC_Blank", "kGC_Solid_White", "kGC_Solid_Black", "kGC_Solid_Team_Blue",
    "kGC_Solid_Team_Red", "kGC_Solid_Team_Green", "kGC_Solid_Team_Yellow", "kGC_Header_Orange",
    "kGC_SubHeader_Blue", "kGC_TextBox_Yellow", "kGC_List_Lable_Blue", "kGC_List_Data_Orange",
    "kGC_Button_Yellow", "kGC_Quogpot_Orange", "kGC_Team_Red", "kGC_Team_Blue", "kGC_Team_Green",
    "kGC_Team_Yellow", "kGC_Disabled_Grey", "kGC_Disabled_Grey_Light", "kGC_PressFire_Turquoise",
    "kGC_TextEdit_Turquoise", "kGC_Book_Brown", "kGC_PopUp_Red", "kGC_PopUp_Blue",
    "kGC_PopUp_Brown", "kGC_PopUp_LightBrown", "kGC_PopUp_Green", "kGC_ScrollText",
    "kGC_TextBox_Green", "kGC_ERROR_RED", "kGC_List_Lable_Cluster", "kGC_ControllerUndefined",
    "kGC_LAST_Dont_Use"};
// kBC_Invalid is 0 and kBC_Blank 1, as in the front-colour list.
constexpr const char* kBackColourNames[] = {
    "kBC_Invalid", "kBC_Blank", "kBC_Black", "kBC_White", "kBC_Dark", "kBC_ScrollText",
    "kBC_ControllerUndefined", "kBC_LAST_Dont_Use"};
// kTA_MediumWobble is 4, after TitleRandom, not beside the other two wobbles.
constexpr const char* kTextAnimNames[] = {
    "kTA_None", "kTA_LargeWobble", "kTA_SmallWobble", "kTA_TitleRandom", "kTA_MediumWobble",
    "kTA_LAST_DontUse"};
// Thirty names, kANIM_LAST at 29. The In_ and Out_ runs span 4 to 23, but kANIM_In_Chat and
// kANIM_Out_Chat sit at 27 and 28, after Reset, Title_Scroll and Wide_Highlight at 24 to 26;
// grouping or sorting would renumber stored values.
constexpr const char* kMenuAnimNames[] = {
    "kANIM_None", "kANIM_Click", "kANIM_Click_Error", "kANIM_Highlight", "kANIM_In_BigBounce",
    "kANIM_In_Flipy", "kANIM_In_Next", "kANIM_In_Prev", "kANIM_In_ScaleHitXY", "kANIM_In_ScaleY",
    "kANIM_In_SlideX", "kANIM_In_Speech", "kANIM_In_SpringX", "kANIM_In_SpringXY",
    "kANIM_In_TitleUnderline", "kANIM_In_ToolTip", "kANIM_Out_Next", "kANIM_Out_Prev",
    "kANIM_Out_ScaleX", "kANIM_Out_ScaleXY", "kANIM_Out_ScaleY", "kANIM_Out_Speech",
    "kANIM_Out_TitleUnderline", "kANIM_Out_ToolTip", "kANIM_Reset", "kANIM_Title_Scroll",
    "kANIM_Wide_Highlight", "kANIM_In_Chat", "kANIM_Out_Chat", "kANIM_LAST"};
// Forty-two names, kAUDIO_LAST at 41. Click (2), Click2 (3) and Click3 (4) are three separate
// values, and Typewriter_Delete at 40 lies apart from Typewriter at 30.
constexpr const char* kMenuAudioNames[] = {
    "kAUDIO_None", "kAUDIO_Cancel", "kAUDIO_Click", "kAUDIO_Click2", "kAUDIO_Click3",
    "kAUDIO_Error", "kAUDIO_Grenade", "kAUDIO_Highlight", "kAUDIO_In_BigBounce", "kAUDIO_In_Book",
    "kAUDIO_In_Controller", "kAUDIO_In_CrateDice", "kAUDIO_In_Custom", "kAUDIO_In_Net",
    "kAUDIO_In_Next", "kAUDIO_In_Prev", "kAUDIO_In_ScaleHitXY", "kAUDIO_In_ScaleY",
    "kAUDIO_In_SlideX", "kAUDIO_In_SoundVid", "kAUDIO_In_Speech", "kAUDIO_In_SpringX",
    "kAUDIO_In_WeaponFactory", "kAUDIO_In_QuogPot", "kAUDIO_Out_Book", "kAUDIO_Out_Next",
    "kAUDIO_Out_Prev", "kAUDIO_Out_Scale", "kAUDIO_Out_ScaleXY", "kAUDIO_Out_ScaleY",
    "kAUDIO_Typewriter", "kAUDIO_QuogPot_Button", "kAUDIO_QuogPot_HandlePull",
    "kAUDIO_QuogPot_Intro", "kAUDIO_QuogPot_Nudge", "kAUDIO_QuogPot_Outro",
    "kAUDIO_QuogPot_Spin_Loop", "kAUDIO_QuogPot_Spin_Start", "kAUDIO_QuogPot_Spin_Stop",
    "kAUDIO_Page_Turn", "kAUDIO_Typewriter_Delete", "kAUDIO_LAST"};
constexpr const char* kGapTypeNames[] = {"kGAP_Normal", "kGAP_Dots", "kGAP_Line", "kGAP_LAST"};
// Normal 0 and Grow 1 come first, their ZeroDisable forms at 2 and 3.
constexpr const char* kPowerColumnStyleNames[] = {
    "kPCS_Normal", "kPCS_Grow", "kPCS_NormalZeroDisable", "kPCS_GrowZeroDisable", "kPCS_LAST"};
// kURT_Unknown at 0 and kURT_NumTypes at 12 enclose the eleven other names at 1 to 11.
constexpr const char* kUnlockableTypeNames[] = {
    "kURT_Unknown", "kURT_SoundBank", "kURT_Map", "kURT_Hat", "kURT_Spectacles", "kURT_Hands",
    "kURT_FacialHair", "kURT_Weapon", "kURT_WeaponScheme", "kURT_CharacterSet",
    "kURT_CharacterSetItem", "kURT_Loyalty", "kURT_NumTypes"};
constexpr const char* kUnlockableStateNames[] = {"kUS_Hidden", "kUS_Purchasable", "kUS_Unlocked"};
constexpr const char* kLockedIconNames[] = {
    "kLockSoundBank", "kLockScheme", "kLockWeapon", "kLockChallenge", "kLockQuogPaedia",
    "kLockLandscape", "kLockLast"};
constexpr const char* kLevelTypeNames[] = {
    "kCampagne", "kRandom", "kCustom", "kTutorial", "kChallenge", "kMultiplayer", "kAttract",
    "kLast"};
// kNoMedal is 0, so Bronze, Silver and Gold are 1 to 3.
constexpr const char* kMedalNames[] = {"kNoMedal", "kBronzeMedal", "kSilverMedal", "kGoldMedal"};
// Nineteen names sharing the kLT_ prefix, but no full name, with the lump-type list below; the
// prefix alone does not tell the tables apart. kLT_ERROR at 17 and kLT_Last at 18 are named values
// too.
constexpr const char* kFrontEndLevelTypeNames[] = {
    "kLT_Multiplayer", "kLT_MultiplayerDestruction", "kLT_MultiplayerDefend",
    "kLT_MultiplayerSurvivor", "kLT_Story", "kLT_Random", "kLT_Tutorial", "kLT_Challenge_Endurance",
    "kLT_Challenge_Quickest", "kLT_Deathmatch", "kLT_ChallengeRESERVED", "kLT_MultiplayerFort",
    "kLT_Network", "kLT_NetworkDemo", "kLT_ChallengeQ3D", "kLT_StoryQ3D", "kLT_Outtake",
    "kLT_ERROR", "kLT_Last"};
// kTT_Last_Do_Not_Select is 12 and appears in any list whose highestIndex reaches 12.
constexpr const char* kThemeTypeNames[] = {
    "kTT_Ababian", "kTT_Wildwest", "kTT_Camelot", "kTT_Prehistoric", "kTT_Building",
    "kTT_PreSelectedTheme", "kTT_Arctic", "kTT_England", "kTT_Horror", "kTT_Lunar", "kTT_Pirate",
    "kTT_War", "kTT_Last_Do_Not_Select"};
constexpr const char* kPreviewTypeNames[] = {
    "kPT_ImagePreview", "kPT_GeneratePreview", "kPT_Last_Do_Not_Select"};
constexpr const char* kLevelSectionNames[] = {
    "kLS_Undefined", "kLS_RandomTheme", "kLS_TazzlePreBuilt", "kLS_Quogs3DPreBuilt", "kLS_Saved"};
// Twenty-four names. The first nine are size by height, Small, Med, Big times Flat, Med, Tall, so
// the index is size * 3 + height: kLT_BigMedLand is 2 * 3 + 1 = 7. kLT_NumTypes closes at 23.
constexpr const char* kLumpTypeNames[] = {
    "kLT_SmallFlatLand", "kLT_SmallMedLand", "kLT_SmallTallLand", "kLT_MedFlatLand",
    "kLT_MedMedLand", "kLT_MedTallLand", "kLT_BigFlatLand", "kLT_BigMedLand", "kLT_BigTallLand",
    "kLT_SmallBeach", "kLT_MedBeach", "kLT_BigBeach", "kLT_SmallGap", "kLT_MedGap", "kLT_LongGap",
    "kLT_SmallPillarGap", "kLT_MedPillarGap", "kLT_TallPillarGap", "kLT_SmallBridge",
    "kLT_MedBridge", "kLT_LongBridge", "kLT_SmallObject", "kLT_LargeObject", "kLT_NumTypes"};
// None is 0, the Low and High pairs for land and beach take 1 to 4, then Bridge 5 and Float 6.
constexpr const char* kPlacementTypeNames[] = {
    "kPT_None", "kPT_LandLow", "kPT_LandHigh", "kPT_BeachLow", "kPT_BeachHigh", "kPT_Bridge",
    "kPT_Float"};
// Medieval 0, Oriental 1, Egypt 2, Greek 3; the sky-box list orders these differently.
constexpr const char* kEpochNames[] = {"Medieval", "Oriental", "Egypt", "Greek"};
// The first twelve go three to an epoch in the order Medieval, Greek, Oriental, Egypt, not the
// epoch list's order, and Greek runs Evening, Day, Night while the others run Day, Evening, Night,
// so a sky index cannot be computed from an epoch index and a time of day. Entries 12 to 19 each
// name a single sky.
constexpr const char* kSkyBoxNames[] = {
    "Medieval(Day)", "Medieval(Evening)", "Medieval(Night)", "Greek(Evening)", "Greek(Day)",
    "Greek(Night)", "Oriental(Day)", "Oriental(Evening)", "Oriental(Night)", "Egypt(Day)",
    "Egypt(Evening)", "Egypt(Night)", "Coliseum of Doom Sky(Day)", "Unused Red Sky(Evening)",
    "Mordred And Morgana(Hell)", "A Quest(Day)", "Pharaoh enough!(Day)",
    "The Kingdom is Born(Night)", "Tower of Power Sky (Evening)", "Chess Mate Sky (Evening)"};
constexpr const char* kWaterTypeNames[] = {"WATER", "LAVA", "CLOUD", "SAND"};
// Seventeen names. Indices 9 to 13 all hold "-", so EnumName shows the same text for five values
// and a search by text cannot tell them apart; STRONGHOLD is 14, LIGHT 15, NONE 16.
constexpr const char* kBuildingTypeNames[] = {
    "TOWER", "KEEP", "CASTLE", "CITADEL", "WALL", "HOSPITAL", "REFINERY", "SCIENCELAB", "WONDER",
    "-", "-", "-", "-", "-", "STRONGHOLD", "LIGHT", "NONE"};
// Sixty-two names, kWeaponTerminal at 61. kWeapon and kUtility names interleave:
// kUtilityBinoculars sits at 35 between StickyBomb and ClusterBomb, and the kUtility run starts at
// 39. The spelling kWeaponHomingPidgeon (16) differs from HomingPigeon in the scheme lists, so
// matching across tables by text misses it.
constexpr const char* kQ3DWeaponNames[] = {
    "kWeaponBazooka", "kWeaponGrenade", "kWeaponClusterGrenade", "kWeaponAirstrike",
    "kWeaponDynamite", "kWeaponHolyHandGrenade", "kWeaponBananaBomb", "kWeaponLandmine",
    "kWeaponShotgun", "kWeaponUzi", "kWeaponBaseballBat", "kWeaponProd", "kWeaponVikingAxe",
    "kWeaponFirePunch", "kWeaponHomingMissile", "kWeaponMortar", "kWeaponHomingPidgeon",
    "kWeaponEarthquake", "kWeaponSheep", "kWeaponMineStrike", "kWeaponPetrolBomb",
    "kWeaponGasCanister", "kWeaponSheepStrike", "kWeaponMadCow", "kWeaponOldWoman",
    "kWeaponConcreteDonkey", "kWeaponNuclearBomb", "kWeaponArmageddon", "kWeaponMagicBullet",
    "kWeaponSuperSheep", "kWeaponBlowpipe", "kWeaponLotteryStrike", "kWeaponDoctorsStrike",
    "kWeaponMegaMine", "kWeaponStickyBomb", "kUtilityBinoculars", "kWeaponClusterBomb",
    "kWeaponBananette", "kWeaponMortarBomblet", "kUtilityGirder", "kUtilityBridgeKit",
    "kUtilityNinjaRope", "kUtilityParachute", "kUtilityScalesOfJustice", "kUtilityLowGravity",
    "kUtilityQuickWalk", "kUtilityLaserSight", "kUtilityTeleport", "kUtilityJetpack",
    "kUtilitySkipGo", "kUtilitySurrender", "kUtilityChangeQuog", "kUtilityFreeze",
    "kUtilityRedbull", "kUtilityDoubleDamage", "kUtilityDoubleTurnTime", "kUtilityCrateShower",
    "kUtilityCrateSpy", "kUtilityBuffalo", "kInventorySize", "kWeaponUndefined", "kWeaponTerminal"};
// Sixty-nine names. Each group has its own OneBeforeFirst and OneAfterLast entries, which take
// indices too: the kWeapon names lie at 1 to 31, kUtility at 34 to 47, kMystery at 50 to 64.
// Because of the entry at 0, kWeaponBazooka is 1 here but 0 in the list above.
constexpr const char* kQUTWeaponNames[] = {
    "kWeaponOneBeforeFirst", "kWeaponBazooka", "kWeaponGrenade", "kWeaponClusterGrenade",
    "kWeaponAirstrike", "kWeaponDynamite", "kWeaponHolyHandGrenade", "kWeaponBananaBomb",
    "kWeaponLandmine", "kWeaponShotgun", "kWeaponBaseballBat", "kWeaponProd", "kWeaponFirePunch",
    "kWeaponHomingMissile", "kWeaponFlood", "kWeaponSheep", "kWeaponGasCanister", "kWeaponOldWoman",
    "kWeaponConcreteDonkey", "kWeaponSuperSheep", "kWeaponStarburst", "kWeaponFactoryWeapon",
    "kWeaponAlienAbduction", "kWeaponFatkins", "kWeaponScouser", "kWeaponNoMoreNails",
    "kWeaponPoisonArrow", "kWeaponSentryGun", "kWeaponSniperRifle", "kWeaponSuperAirstrike",
    "kWeaponClusterBomb", "kWeaponBananette", "kWeaponOneAfterLast", "kUtilityOneBeforeFirst",
    "kUtilityGirder", "kUtilityNinjaRope", "kUtilityParachute", "kUtilityJetpack", "kUtilitySkipGo",
    "kUtilitySurrender", "kUtilityChangeQuog", "kUtilityRedbull", "kUtilityBubbleTrouble",
    "kUtilityBinoculars", "kUtilityDoubleDamage", "kUtilityCrateShower", "kUtilityCrateSpy",
    "kUtilityArmour", "kUtilityOneAfterLast", "kMysteryOneBeforeFirst", "kMysteryMineLayer",
    "kMysteryMineTriplet", "kMysteryBarrelTriplet", "kMysteryFlood", "kMysteryDisarm",
    "kMysteryTeleport", "kMysteryQuickWalk", "kMysteryLowGravity", "kMysteryDoubleTurnTime",
    "kMysteryHealth", "kMysteryDamage", "kMysterySuperHealth", "kMysterySpecialWeapon",
    "kMysteryBadPoison", "kMysteryGoodPoison", "kMysteryOneAfterLast", "kInventorySize",
    "kWeaponUndefined", "kWeaponTerminal"};
constexpr const char* kPhysicsStateNames[] = {
    "kWPS_Ambulatory", "kWPS_DetectJump", "kWPS_Ballistic", "kWPS_Sliding", "kWPS_Vaulting",
    "kWPS_Override", "kWPS_Passive", "kWPS_DeathThroes", "kWPS_DrownFloat", "kWPS_Undefined"};
constexpr const char* kWeaponTypeNames[] = {
    "kNoType", "kUtility", "kProjectile", "kTargetted", "kThrown", "kMelee", "kEnvironment",
    "kHitscan", "kAnimal", "kControlled", "kStrike", "kMovement"};
constexpr const char* kMeleeTypeNames[] = {
    "kNoMeleeType", "kMeleeBaseballBat", "kMeleeFirepunch", "kMeleeProd", "kMeleeTailNail"};
constexpr const char* kFactoryWeaponTypeNames[] = {"kWT_Projectile", "kWT_Cluster"};
constexpr const char* kDetonateNames[] = {"kWD_Impact", "kWD_Fused", "kWD_FirePress", "kWD_AtRest"};
// Sixty-three names, kWP_LAST at 62. kWP_Bomb2 (6) and kWP_Bomb (59) are distinct values, and the
// five numbered payloads sit at 53 to 57.
constexpr const char* kPayloadNames[] = {
    "kWP_8ball", "kWP_Banana", "kWP_Baseball", "kWP_Bazookashell", "kWP_Beans", "kWP_Beechball",
    "kWP_Bomb2", "kWP_Book", "kWP_Boot", "kWP_BowlingBall", "kWP_Brick", "kWP_Burger", "kWP_C4",
    "kWP_Canary", "kWP_Cheese", "kWP_Chicken", "kWP_Classic", "kWP_Cluster", "kWP_Dice", "kWP_Doll",
    "kWP_Donut", "kWP_Dumbell", "kWP_Easterhead", "kWP_Eyeball", "kWP_Fish", "kWP_Foot",
    "kWP_Globe", "kWP_Grenade", "kWP_Hamster", "kWP_Hotdog", "kWP_Kitten", "kWP_Looroll",
    "kWP_MagicBullet", "kWP_Meat", "kWP_Mingvase", "kWP_Monkey", "kWP_MorningStar", "kWP_Nut",
    "kWP_Parcel", "kWP_Penguin", "kWP_Pineapple", "kWP_Poo", "kWP_Present", "kWP_Rabbit",
    "kWP_RazorBall", "kWP_Rubikcube", "kWP_ShrunkenHead", "kWP_Sickbucket", "kWP_Skull",
    "kWP_Snowglobe", "kWP_Teeth", "kWP_Tonweight", "kWP_USfootball", "kWP_DLC1Payload1",
    "kWP_DLC1Payload2", "kWP_DLC1Payload3", "kWP_DLC1Payload4", "kWP_DLC1Payload5", "kWP_Bullet",
    "kWP_Bomb", "kWP_Rocket", "kWP_Lazer", "kWP_LAST"};
constexpr const char* kLaunchTypeNames[] = {
    "kWL_Bomber", "kWL_Launched", "kWL_Thrown", "kWL_Dropped", "kWL_LauchLAST"};
// Sixteen names: kIM_Undefined at 10 is not the end, as InvertYFP to UndefinedButAllowed follow at
// 11 to 14 and kIM_LAST at 15.
constexpr const char* kInputTypeNames[] = {
    "kIM_Keyboard", "kIM_MouseButton", "kIM_JoystickButton", "kIM_JoystickAxis",
    "kIM_MouseSensitivity", "kIM_InvertX", "kIM_InvertY", "kIM_BackFlip", "kIM_Vibration",
    "kIM_Other", "kIM_Undefined", "kIM_InvertYFP", "kIM_JoystickPov", "kIM_PreSetJoypadConfig",
    "kIM_UndefinedButAllowed", "kIM_LAST"};
// Fifty-four names in nearly alphabetical order, but SkipGo (45) precedes Shotgun (46), Surrender
// (47) precedes StickyBomb (48) and Redbull ends the list at 53; positions are the stored values,
// so the list must not be sorted.
constexpr const char* kSchemeWeaponNames[] = {
    "Airstrike", "Armageddon", "BananaBomb", "BaseballBat", "Bazooka", "Binoculars", "Blowpipe",
    "BridgeKit", "ClusterGrenade", "ConcreteDonkey", "CrateShower", "CrateSpy", "DoctorsStrike",
    "DoubleDamage", "DoubleTurnTime", "Dynamite", "Earthquake", "FirePunch", "Freeze",
    "GasCanister", "Girder", "Grenade", "HolyHandGrenade", "HomingMissile", "HomingPigeon",
    "Jetpack", "Landmine", "LaserSight", "LotteryStrike", "LowGravity", "MadCow", "MagicBullet",
    "MegaMine", "MineStrike", "Mortar", "NinjaRope", "NuclearBomb", "OldWoman", "Parachute",
    "PetrolBomb", "Prod", "QuickWalk", "ScalesOfJustice", "SelectQuog", "Sheep", "SkipGo",
    "Shotgun", "Surrender", "StickyBomb", "SuperSheep", "Teleport", "Uzi", "VikingAxe", "Redbull"};
// Fifty-eight names. Entry 42 is the literal "?", between Surrender (41) and MineLayerMystery
// (43); apart from it this list matches the next one name for name.
constexpr const char* kQUTSchemeWeaponNames[] = {
    "Airstrike", "BananaBomb", "BaseballBat", "Bazooka", "ClusterGrenade", "ConcreteDonkey",
    "CrateShower", "CrateSpy", "DoubleDamage", "Dynamite", "FirePunch", "GasCanister", "Girder",
    "Grenade", "HolyHandGrenade", "HomingMissile", "Jetpack", "Landmine", "NinjaRope", "OldWoman",
    "Parachute", "Prod", "SelectQuog", "Sheep", "Shotgun", "SkipGo", "SuperSheep", "Redbull",
    "Flood", "Armour", "WeaponFactoryWeapon", "AlienAbduction", "Fatkins", "Scouser", "NoMoreNails",
    "PoisonArrow", "SentryGun", "SniperRifle", "SuperAirstrike", "BubbleTrouble", "Starburst",
    "Surrender", "?", "MineLayerMystery", "MineTripletMystery", "BarrelTripletMystery",
    "FloodMystery", "DisarmMystery", "TeleportMystery", "QuickWalkMystery", "LowGravityMystery",
    "DoubleTurnTimeMystery", "HealthMystery", "DamageMystery", "SuperHealthMystery",
    "SpecialWeaponMystery", "BadPoisonMystery", "GoodPoisonMystery"};
// The previous list without its "?" entry, so from MineLayerMystery on each name is one index
// lower: MineLayerMystery is 42 here and 43 there, GoodPoisonMystery 56 and 57.
constexpr const char* kQ4SchemeWeaponNames[] = {
    "Airstrike", "BananaBomb", "BaseballBat", "Bazooka", "ClusterGrenade", "ConcreteDonkey",
    "CrateShower", "CrateSpy", "DoubleDamage", "Dynamite", "FirePunch", "GasCanister", "Girder",
    "Grenade", "HolyHandGrenade", "HomingMissile", "Jetpack", "Landmine", "NinjaRope", "OldWoman",
    "Parachute", "Prod", "SelectQuog", "Sheep", "Shotgun", "SkipGo", "SuperSheep", "Redbull",
    "Flood", "Armour", "WeaponFactoryWeapon", "AlienAbduction", "Fatkins", "Scouser", "NoMoreNails",
    "PoisonArrow", "SentryGun", "SniperRifle", "SuperAirstrike", "BubbleTrouble", "Starburst",
    "Surrender", "MineLayerMystery", "MineTripletMystery", "BarrelTripletMystery", "FloodMystery",
    "DisarmMystery", "TeleportMystery", "QuickWalkMystery", "LowGravityMystery",
    "DoubleTurnTimeMystery", "HealthMystery", "DamageMystery", "SuperHealthMystery",
    "SpecialWeaponMystery", "BadPoisonMystery", "GoodPoisonMystery"};
// Fifty-five names whose spellings differ from the other scheme lists, such as AirStrike with a
// capital S and QuogSelect for SelectQuog, so exact text matching across these tables finds
// neither; Surrender closes at 54.
constexpr const char* kQBSchemeWeaponNames[] = {
    "Bazooka", "Mortar", "FireWeapon", "HomingPigeon", "RocketLauncher", "Grenade",
    "ClusterLauncher", "FireGrenadeLauncher", "BananaBombLauncher", "Trebuchet", "Canary",
    "OldLady", "BatteringRam", "SuperHippo", "MonkeyHerd", "AirStrike", "NapalmStrike",
    "MineStrike", "AnimalStrike", "TrojanDonkey", "ElectricalStorm", "Earthquake", "Flood",
    "NuclearStrike", "Armageddon", "FirePunch", "Ballista", "MiniGun", "GiantCrossbow",
    "GiantLaser", "Tower", "Keep", "Castle", "Citadel", "Wall", "Hospital", "Refinery",
    "ScienceLab", "Wonder", "Farm", "SiegeWorkshop", "Storehouse", "MasonsGuild", "Market",
    "Stronghold", "Jetpack", "Freeze", "QuogSelect", "Parachute", "Girder", "RepairBuilding",
    "SpawnQuog", "SkipGo", "Suicide", "Surrender"};
constexpr const char* kResourceKindNames[] = {
    "IntResources", "UintResources", "StringResources", "FloatResources", "VectorResources",
    "ContainerResources", "StringTableResources", "ColorResources"};
// Forty names, Count at 39. DXT5 at 11 puts every later name one index above its place in the next
// list, which also lacks F16RGB to X8R8G8B8_LE.
constexpr const char* kImageFormatNames[] = {
    "R8G8B8", "A8R8G8B8", "X8R8G8B8", "X1R5G5B5", "A1R5G5B5", "R5G6B5", "A8", "P8", "P4", "DXT1",
    "DXT3", "DXT5", "NgcRGBA8", "NgcRGB5A3", "NgcR5G6B5", "NgcIA8", "NgcIA4", "NgcI8", "NgcI4",
    "NgcCI12A4", "NgcCI8", "NgcCI4", "NgcCMPR", "NgcIndirect", "P2P8", "P2P4", "Linear", "F16RGB",
    "F16RGBA", "F32RGB", "F32RGBA", "F16RG", "D16", "D24", "D32", "FD32", "D24S8", "A8R8G8B8_SCE",
    "X8R8G8B8_LE", "Count"};
// Twenty-seven names. Up to DXT3 the indices 0 to 10 match the list above; from NgcRGBA8 on each
// name is one lower (11 here, 12 there), and Count is 26 here while 26 is Linear there.
constexpr const char* kImageFormatNamesOld[] = {
    "R8G8B8", "A8R8G8B8", "X8R8G8B8", "X1R5G5B5", "A1R5G5B5", "R5G6B5", "A8", "P8", "P4", "DXT1",
    "DXT3", "NgcRGBA8", "NgcRGB5A3", "NgcR5G6B5", "NgcIA8", "NgcIA4", "NgcI8", "NgcI4", "NgcCI12A4",
    "NgcCI8", "NgcCI4", "NgcCMPR", "NgcIndirect", "P2P8", "P2P4", "Linear", "Count"};
// None is 0, and the three Force modes at 2 to 4 do not share indices with the DXT names of the
// image-format lists.
constexpr const char* kDxtModeNames[] = {"None", "UseBest", "ForceDXT1", "ForceDXT3", "ForceDXT5"};
// clang-format on

constexpr TNamedTable kNamedTables[] = {
    {"RotateOrderNames", NameTable(kRotateOrderNames)},
    {"MaterialColorSourceNames", NameTable(kMaterialColorSourceNames)},
    {"CompareFunctionNames", NameTable(kCompareFunctionNames)},
    {"CullModeNames", NameTable(kCullModeNames)},
    {"NormalizeNames", NameTable(kNormalizeNames)},
    {"FilterModeNames", NameTable(kFilterModeNames)},
    {"AddressModeNames", NameTable(kAddressModeNames)},
    {"TextureBlendNames", NameTable(kTextureBlendNames)},
    {"BlendFactorNames", NameTable(kBlendFactorNames)},
    {"InfinityNames", NameTable(kInfinityNames)},
    {"UpdateModeNames", NameTable(kUpdateModeNames)},
    {"RotationDirectionNames", NameTable(kRotationDirectionNames)},
    {"FadeModeNames", NameTable(kFadeModeNames)},
    {"BlendModeNames", NameTable(kBlendModeNames)},
    {"ColourChangeNames", NameTable(kColourChangeNames)},
    {"SizeChangeNames", NameTable(kSizeChangeNames)},
    {"EmitterShapeNames", NameTable(kEmitterShapeNames)},
    {"EmitterTypeNames", NameTable(kEmitterTypeNames)},
    {"QuogCollisionTypeNames", NameTable(kQuogCollisionTypeNames)},
    {"LandCollideTypeNames", NameTable(kLandCollideTypeNames)},
    {"QUTLandCollideTypeNames", NameTable(kQUTLandCollideTypeNames)},
    {"RenderSceneNames", NameTable(kRenderSceneNames)},
    {"LensElementTypeNames", NameTable(kLensElementTypeNames)},
    {"ButtonColourNames", NameTable(kButtonColourNames)},
    {"EdgeJustifyNames", NameTable(kEdgeJustifyNames)},
    {"TextPosNames", NameTable(kTextPosNames)},
    {"BackgroundTypeNames", NameTable(kBackgroundTypeNames)},
    {"BorderNames", NameTable(kBorderNames)},
    {"FrontColourNames", NameTable(kFrontColourNames)},
    {"BackColourNames", NameTable(kBackColourNames)},
    {"TextAnimNames", NameTable(kTextAnimNames)},
    {"MenuAnimNames", NameTable(kMenuAnimNames)},
    {"MenuAudioNames", NameTable(kMenuAudioNames)},
    {"GapTypeNames", NameTable(kGapTypeNames)},
    {"PowerColumnStyleNames", NameTable(kPowerColumnStyleNames)},
    {"UnlockableTypeNames", NameTable(kUnlockableTypeNames)},
    {"UnlockableStateNames", NameTable(kUnlockableStateNames)},
    {"LockedIconNames", NameTable(kLockedIconNames)},
    {"LevelTypeNames", NameTable(kLevelTypeNames)},
    {"MedalNames", NameTable(kMedalNames)},
    {"FrontEndLevelTypeNames", NameTable(kFrontEndLevelTypeNames)},
    {"ThemeTypeNames", NameTable(kThemeTypeNames)},
    {"PreviewTypeNames", NameTable(kPreviewTypeNames)},
    {"LevelSectionNames", NameTable(kLevelSectionNames)},
    {"LumpTypeNames", NameTable(kLumpTypeNames)},
    {"PlacementTypeNames", NameTable(kPlacementTypeNames)},
    {"EpochNames", NameTable(kEpochNames)},
    {"SkyBoxNames", NameTable(kSkyBoxNames)},
    {"WaterTypeNames", NameTable(kWaterTypeNames)},
    {"BuildingTypeNames", NameTable(kBuildingTypeNames)},
    {"Q3DWeaponNames", NameTable(kQ3DWeaponNames)},
    {"QUTWeaponNames", NameTable(kQUTWeaponNames)},
    {"PhysicsStateNames", NameTable(kPhysicsStateNames)},
    {"WeaponTypeNames", NameTable(kWeaponTypeNames)},
    {"MeleeTypeNames", NameTable(kMeleeTypeNames)},
    {"FactoryWeaponTypeNames", NameTable(kFactoryWeaponTypeNames)},
    {"DetonateNames", NameTable(kDetonateNames)},
    {"PayloadNames", NameTable(kPayloadNames)},
    {"LaunchTypeNames", NameTable(kLaunchTypeNames)},
    {"InputTypeNames", NameTable(kInputTypeNames)},
    {"SchemeWeaponNames", NameTable(kSchemeWeaponNames)},
    {"QUTSchemeWeaponNames", NameTable(kQUTSchemeWeaponNames)},
    {"Q4SchemeWeaponNames", NameTable(kQ4SchemeWeaponNames)},
    {"QBSchemeWeaponNames", NameTable(kQBSchemeWeaponNames)},
    {"ResourceKindNames", NameTable(kResourceKindNames)},
    {"ImageFormatNames", NameTable(kImageFormatNames)},
    {"ImageFormatNamesOld", NameTable(kImageFormatNamesOld)},
    {"DxtModeNames", NameTable(kDxtModeNames)},
};

}  // namespace

// Initialised at compile time, so static objects of other units may read them safely.
constinit const NameTable RotateOrderNames{kRotateOrderNames};
// Each global wraps the same array as its kNamedTables entry and has the same spelling as its key.
// A new table needs its array, a kNamedTables entry and a global here; without the entry
// FindNameTable and AllNameTables do not see it.
constinit const NameTable MaterialColorSourceNames{kMaterialColorSourceNames};
constinit const NameTable CompareFunctionNames{kCompareFunctionNames};
constinit const NameTable CullModeNames{kCullModeNames};
constinit const NameTable NormalizeNames{kNormalizeNames};
constinit const NameTable FilterModeNames{kFilterModeNames};
constinit const NameTable AddressModeNames{kAddressModeNames};
constinit const NameTable TextureBlendNames{kTextureBlendNames};
constinit const NameTable BlendFactorNames{kBlendFactorNames};
constinit const NameTable InfinityNames{kInfinityNames};
constinit const NameTable UpdateModeNames{kUpdateModeNames};
constinit const NameTable RotationDirectionNames{kRotationDirectionNames};
constinit const NameTable FadeModeNames{kFadeModeNames};
constinit const NameTable BlendModeNames{kBlendModeNames};
constinit const NameTable ColourChangeNames{kColourChangeNames};
constinit const NameTable SizeChangeNames{kSizeChangeNames};
constinit const NameTable EmitterShapeNames{kEmitterShapeNames};
constinit const NameTable EmitterTypeNames{kEmitterTypeNames};
constinit const NameTable QuogCollisionTypeNames{kQuogCollisionTypeNames};
constinit const NameTable LandCollideTypeNames{kLandCollideTypeNames};
constinit const NameTable QUTLandCollideTypeNames{kQUTLandCollideTypeNames};
constinit const NameTable RenderSceneNames{kRenderSceneNames};
constinit const NameTable LensElementTypeNames{kLensElementTypeNames};
constinit const NameTable ButtonColourNames{kButtonColourNames};
constinit const NameTable EdgeJustifyNames{kEdgeJustifyNames};
constinit const NameTable TextPosNames{kTextPosNames};
constinit const NameTable BackgroundTypeNames{kBackgroundTypeNames};
constinit const NameTable BorderNames{kBorderNames};
constinit const NameTable FrontColourNames{kFrontColourNames};
constinit const NameTable BackColourNames{kBackColourNames};
constinit const NameTable TextAnimNames{kTextAnimNames};
constinit const NameTable MenuAnimNames{kMenuAnimNames};
constinit const NameTable MenuAudioNames{kMenuAudioNames};
constinit const NameTable GapTypeNames{kGapTypeNames};
constinit const NameTable PowerColumnStyleNames{kPowerColumnStyleNames};
constinit const NameTable UnlockableTypeNames{kUnlockableTypeNames};
constinit const NameTable UnlockableStateNames{kUnlockableStateNames};
constinit const NameTable LockedIconNames{kLockedIconNames};
constinit const NameTable LevelTypeNames{kLevelTypeNames};
constinit const NameTable MedalNames{kMedalNames};
constinit const NameTable FrontEndLevelTypeNames{kFrontEndLevelTypeNames};
constinit const NameTable ThemeTypeNames{kThemeTypeNames};
constinit const NameTable PreviewTypeNames{kPreviewTypeNames};
constinit const NameTable LevelSectionNames{kLevelSectionNames};
constinit const NameTable LumpTypeNames{kLumpTypeNames};
constinit const NameTable PlacementTypeNames{kPlacementTypeNames};
constinit const NameTable EpochNames{kEpochNames};
constinit const NameTable SkyBoxNames{kSkyBoxNames};
constinit const NameTable WaterTypeNames{kWaterTypeNames};
constinit const NameTable BuildingTypeNames{kBuildingTypeNames};
constinit const NameTable Q3DWeaponNames{kQ3DWeaponNames};
constinit const NameTable QUTWeaponNames{kQUTWeaponNames};
constinit const NameTable PhysicsStateNames{kPhysicsStateNames};
constinit const NameTable WeaponTypeNames{kWeaponTypeNames};
constinit const NameTable MeleeTypeNames{kMeleeTypeNames};
constinit const NameTable FactoryWeaponTypeNames{kFactoryWeaponTypeNames};
constinit const NameTable DetonateNames{kDetonateNames};
constinit const NameTable PayloadNames{kPayloadNames};
constinit const NameTable LaunchTypeNames{kLaunchTypeNames};
constinit const NameTable InputTypeNames{kInputTypeNames};
constinit const NameTable SchemeWeaponNames{kSchemeWeaponNames};
constinit const NameTable QUTSchemeWeaponNames{kQUTSchemeWeaponNames};
constinit const NameTable Q4SchemeWeaponNames{kQ4SchemeWeaponNames};
constinit const NameTable QBSchemeWeaponNames{kQBSchemeWeaponNames};
constinit const NameTable ResourceKindNames{kResourceKindNames};
constinit const NameTable ImageFormatNames{kImageFormatNames};
constinit const NameTable ImageFormatNamesOld{kImageFormatNamesOld};
constinit const NameTable DxtModeNames{kDxtModeNames};

// Names a value by its position. The negative test comes first, and the unsigned cast lets the
// upper test compare without a sign mismatch, so only 0 to size - 1 index the table. On a
// four-name table 3 gives the last name, while 4 and -1 go to Format with the [OUT] pattern and
// the value as a long long.
std::string EnumName(NameTable table, std::int64_t value) {
  if (value < 0 || static_cast<std::uint64_t>(value) >= table.size()) {
    return Format("[OUT]%d", {static_cast<long long>(value)});
  }
  return table[static_cast<std::size_t>(value)];
}

// Copies names 0 to highestIndex into new strings, capped at the table's length, never padding
// with [OUT] texts. A negative highestIndex returns empty before any cast; otherwise count is
// min(size, highestIndex + 1), so on a five-name table 2 gives three names and 9 gives five.
std::vector<std::string> ArrayToStringList(NameTable table, std::int64_t highestIndex) {
  std::vector<std::string> list;
  if (highestIndex < 0) return list;
  const std::size_t count = std::min(table.size(), static_cast<std::size_t>(highestIndex) + 1);
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.emplace_back(table[i]);
  return list;
}

// Returns a view of kNamedTables, whose static storage keeps it valid for the program's run;
// entries come in declaration order, one per table.
std::span<const TNamedTable> AllNameTables() { return kNamedTables; }

// A linear search for an exact match of the key, such as "BorderNames"; the first match wins. Any
// other text, including a name held inside a table such as "kMT_LAST", gives nullopt.
std::optional<NameTable> FindNameTable(std::string_view name) {
  for (const TNamedTable& entry : kNamedTables) {
    if (entry.Name == name) return entry.Table;
  }
  return std::nullopt;
}

}  // namespace dravik
