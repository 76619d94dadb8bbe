/*
 * Checks the walker on team, quog, campaign, level and lock containers across editions. Byte-count
 * tables pin down how much of a zero body each type uses up; other tests write bodies field by
 * field and compare child labels, captions, node naming and read errors. Bodies are built from
 * Header() plus PutVar, PutI32 and raw bytes, and string indexes 1, 2 and 3 show as alpha, beta
 * and gamma, so captions can be compared as text. Where a body holds a reference, a bare XNone is
 * added next so that the reference to container 2 resolves.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;
using Labels = std::vector<std::string>;

// Linear search, for labels or captions whose position differs between editions.
bool Contains(const Labels& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Lengths counted by hand from the field lists: a string index or an empty count takes 1 byte.
TEST(TeamScripts, BytesReadPerEdition) {
  // An empty count takes one byte, so a zero body is shorter than one whose lists have entries, as
  // the StoredTeamData layouts below show.
  ExpectZeroBodyLengths({
      {XTypes::QuogCareerStats, Edition::Q3D, 3 + 36},
      {XTypes::QuogStatsContainer, Edition::QUT, 3 + 48},
      {XTypes::TeamCareerStats, Edition::QB, 3 + 52},
      {XTypes::TeamDataColective, Edition::QB, 3 + 2},
      {XTypes::TeamDataCollective, Edition::QUT, 3 + 2},
      {XTypes::TeamPersistDataContainer, Edition::QP, 3 + 4},
      // 125 bytes in every edition; Q3D adds 84, QUT 185 (Armoured included).
      {XTypes::QuogDataContainer, Edition::Q3D, 3 + 125 + 84},
      {XTypes::QuogDataContainer, Edition::QGC, 3 + 125 + 84},
      {XTypes::QuogDataContainer, Edition::QUT, 3 + 125 + 185},
      {XTypes::QuogDataContainer, Edition::QB, 3 + 125},
      {XTypes::QuogDataContainer, Edition::QC, 3 + 125},
      {XTypes::StoredTeamData, Edition::QUT, 3 + 2 + 27},
      {XTypes::StoredTeamData, Edition::QB, 3 + 2 + 39},
      {XTypes::StoredTeamData, Edition::Q3D, 3 + 2 + 25},
      {XTypes::StoredTeamData, Edition::Q4, 3 + 2 + 25},
      {XTypes::TeamDataContainer, Edition::QUT, 3 + 21 + 13},
      {XTypes::TeamDataContainer, Edition::Q3D, 3 + 20},
      {XTypes::TeamDataContainer, Edition::QB, 3 + 20},
  });
}

TEST(TeamScripts, QuogDataLayoutFollowsTheEdition) {
  struct Case {
    Edition edition;
    std::size_t fields;
    const char* weaponIndex;  // the caption of WeaponIndex = 0, or null when not read
    const char* wobble;       // the caption of GunWobblePitch = 0, or null
    const char* initial;      // the label of the initial energy, or null
    const char* last;
    bool uzi, flood;
  };
  // The first weapon name differs between the QUT and Q3D tables, so each expected caption is
  // built from its edition's table.
  const std::string qut = Format("WeaponIndex = %s", {QUTWeaponNames[0]});
  const std::string q3d = Format("WeaponIndex = %s", {Q3DWeaponNames[0]});
  const Case cases[] = {
      {Edition::QUT, 106, qut.c_str(), "GunWobblePitch = 0", "InitialEnergy", "Armoured", false,
       true},
      {Edition::Q3D, 91, q3d.c_str(), "GunWobblePitch = 0.00", "InitialEnegry", "HasDrunkRedbull",
       true, false},
      {Edition::QB, 47, nullptr, nullptr, nullptr, "HasDrunkRedbull", false, false},
  };
  for (const auto& c : cases) {
    WalkDoc d(c.edition);
    // 400 bytes exceed the longest layout, 3 + 125 + 185 = 313 in QUT, so no edition runs out of
    // body.
    d.Walk(d.Add(XTypes::QuogDataContainer, Bytes(400, 0)));
    const TClassNode& node = *d.tree.Root.Children()[0];
    const Labels labels = ChildLabels(node);
    const Labels captions = ChildCaptions(node);
    SCOPED_TRACE(static_cast<int>(c.edition));
    EXPECT_EQ(labels.size(), c.fields);
    EXPECT_EQ(labels.back(), c.last);
    EXPECT_EQ(Contains(labels, "WeaponIndex"), c.weaponIndex != nullptr);
    if (c.weaponIndex) {
      EXPECT_TRUE(Contains(captions, c.weaponIndex));
    }
    if (c.wobble) {
      EXPECT_TRUE(Contains(captions, c.wobble));
    }
    if (c.initial) {
      EXPECT_TRUE(Contains(labels, c.initial));
    }
    // Q3D spells its label InitialEnegry; each edition must lack the other spelling, and QB has
    // neither.
    EXPECT_FALSE(Contains(labels, c.edition == Edition::QUT ? "InitialEnegry" : "InitialEnergy"));
    EXPECT_EQ(Contains(labels, "AllowUzi"), c.uzi);
    EXPECT_EQ(Contains(labels, "AllowFlood"), c.flood);
    EXPECT_TRUE(Contains(labels, "AllowRedbull"));
  }
}

// The three layouts after the common start, with their references and lists walked.
TEST(TeamScripts, StoredTeamDataHasThreeLayouts) {
  struct Case {
    Edition edition;
    Bytes tail;  // after TeamName = alpha and Quog = [beta]
    Labels labels;
    const char* flag;
  };
  // Builds a tail by letting the given lambda append to an empty buffer.
  auto tail = [](auto fill) {
    Bytes b;
    fill(b);
    return b;
  };
  const Case cases[] = {
      {Edition::QUT,
       tail([](Bytes& b) {
         // QUT tail: 16 + 1 + 3 + 1 + 1 + 5 = 27 bytes, the QUT length in the table; the reference
         // to 2 shows as its target, XNone [2].
         for (int i = 0; i < 4; ++i) PutI32(b, 0);
         PutVar(b, 3);  // Flag
         b.insert(b.end(), {0, 1, 0});
         PutVar(b, 2);  // a reference
         PutVar(b, 0);  // an empty one
         b.insert(b.end(), 5, 0);
       }),
       {"TeamName", "Quog [1]", "NewTeam", "Skill", "Grave", "SWeapon", "Flag", "Speech", "InGame",
        "Player", "XNone [2]", "CustomWeapon", "Hat", "Gloves", "Glasses", "Tash"},
       "Flag = gamma"},
      {Edition::QB,
       tail([](Bytes& b) {
         // QB tail is 41 bytes; with both career lists empty each count takes one byte instead of
         // two, giving the 39 of the table.
         for (int i = 0; i < 5; ++i) PutI32(b, 0);
         PutI32(b, 9);  // Flag
         PutVar(b, 0);
         PutI32(b, 0);  // Hat
         b.insert(b.end(), {0, 0, 0, 0, 1, 0, 0, 0});
         PutVar(b, 1);  // TeamCareer
         PutVar(b, 2);
         PutVar(b, 1);  // QuogCareer
         PutVar(b, 2);
       }),
       {"TeamName", "Quog [1]", "TutorialsDone", "NewTeam", "Skill", "Grave", "SpecialWeapon",
        "Flag", "Fanfare", "Hat", "Speech", "SpeechSet", "Allegiance", "InGame", "IsLocal",
        "QuogsInGame", "Player", "TeamCareer [1]", "QuogCareer [1]"},
       "Flag = 9"},
      {Edition::Q3D,
       tail([](Bytes& b) {
         // Q3D tail: the one-entry Campaign list takes 2 bytes where an empty one takes 1, so 26
         // bytes here against 25 in the table.
         PutVar(b, 1);  // Campaign
         PutVar(b, 2);
         for (int i = 0; i < 5; ++i) PutI32(b, 0);
         PutVar(b, 3);  // Flag
         b.insert(b.end(), {0, 1, 0});
       }),
       {"TeamName", "Quog [1]", "Campaign [1]", "TutorialsDone", "NewTeam", "Skill", "Grave",
        "SpecialWeapon", "Flag", "Speech", "InGame", "Player"},
       "Flag = gamma"},
  };
  for (const auto& c : cases) {
    WalkDoc d(c.edition);
    Bytes b = Header();
    // Common start of all three layouts: TeamName as string 1, then a Quog list of one entry
    // referring to container 2; with an empty list it is the 3 + 2 of the table.
    PutVar(b, 1);
    PutVar(b, 1);
    PutVar(b, 2);
    b.insert(b.end(), c.tail.begin(), c.tail.end());
    TContainer* team = d.Add(XTypes::StoredTeamData, b);
    // Container 2, the target of the Quog entry and of any reference to 2 in the tail.
    d.Add(XTypes::XNone, Header());
    d.Walk(team);
    SCOPED_TRACE(static_cast<int>(c.edition));
    ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
    const TClassNode& node = *d.tree.Root.Children()[0];
    // StoredTeamData puts its name into the node caption in all three editions.
    EXPECT_EQ(node.Caption(), "StoredTeamData [1] \"alpha\"");
    EXPECT_EQ(ChildLabels(node), c.labels);
    EXPECT_TRUE(Contains(ChildCaptions(node), c.flag));
  }
}

TEST(TeamScripts, TeamDataReadsItsQUTFieldsOnlyThere) {
  for (Edition e : {Edition::QUT, Edition::QB}) {
    WalkDoc d(e);
    // 40 bytes cover the QUT length, 3 + 21 + 13 = 37.
    d.Walk(d.Add(XTypes::TeamDataContainer, Bytes(40, 0)));
    const Labels labels = ChildLabels(*d.tree.Root.Children()[0]);
    ASSERT_GE(labels.size(), 2u);
    // QUT inserts ?Player second and reads on to DefaultCameraDistance; QB ends at IsLocal.
    EXPECT_EQ(labels[1], e == Edition::QUT ? "?Player" : "Active");
    EXPECT_EQ(labels.back(), e == Edition::QUT ? "DefaultCameraDistance" : "IsLocal");
  }
}

TEST(CampaignScripts, BytesReadPerEdition) {
  ExpectZeroBodyLengths({
      {XTypes::Campaign, Edition::Q3D, 3 + 23},
      {XTypes::CampaignData, Edition::QUT, 3 + 8},
      {XTypes::FlagDataContainer, Edition::QB, 3 + 2},
      {XTypes::FlagLockIdentifier, Edition::QB, 3 + 5},
      {XTypes::GSProfile, Edition::QP, 3 + 2},
      {XTypes::IntegerArray, Edition::QP, 3 + 1},
      {XTypes::LevelDetails, Edition::QUT, 3 + 22 + 1 + 5},
      {XTypes::LevelDetails, Edition::Q3D, 3 + 22 + 5},
      {XTypes::LevelDetails, Edition::QS, 3 + 22 + 5},
      {XTypes::LevelDetails, Edition::QB, 3 + 22},
      {XTypes::LevelLock, Edition::Q3D, 3 + 8 + 7},
      {XTypes::Lock, Edition::Q3D, 3 + 7},
      {XTypes::LockedBitmapDesc, Edition::Q4, 3 + 7},
      {XTypes::LockedContainer, Edition::Q3D, 3 + 6},
      {XTypes::LockedContainer, Edition::QB, 3 + 6},
      {XTypes::Mission, Edition::QUT, 3 + 22},
      {XTypes::Movie, Edition::QUT, 3 + 8},
      {XTypes::MovieLock, Edition::QUT, 3 + 4 + 7},
      {XTypes::QuogapediaDetails, Edition::Q3D, 3 + 9},
      {XTypes::QuogpaediaDetails, Edition::QUT, 3 + 9},
      {XTypes::SavedLevel, Edition::Q3D, 3 + 6},
      {XTypes::SoundBankData, Edition::Q3D, 3 + 4},
      {XTypes::StringQueue, Edition::Q3D, 3 + 17},
      {XTypes::StringStack, Edition::Q3D, 3 + 5},
  });
}

TEST(CampaignScripts, CollectivesAreOneReferenceList) {
  const XTypes collectives[] = {
      XTypes::BrickBuildingList,   XTypes::CampaignCollective,  XTypes::GSNetworkGameList,
      XTypes::GSProfileList,       XTypes::GSRoomList,          XTypes::GSTeamList,
      XTypes::LockedBitmapArray,   XTypes::SchemeColective,     XTypes::SchemeCollective,
      XTypes::SoundBankColective,  XTypes::SoundBankCollective, XTypes::QuogapediaCollective,
      XTypes::QuogpaediaColective, XTypes::TeamDataColective,   XTypes::TeamDataCollective};
  for (XTypes t : collectives) {
    WalkDoc d(Edition::QUT);
    // The entries refer to container 2, so the same XNone shows twice under the list node.
    TContainer* c = d.Add(t, Body({2, 2, 2, 0}));
    d.Add(XTypes::XNone, Header());
    const std::string name(XTypeName(t));
    // Only the two team collectives call their list Teams.
    const bool teams = t == XTypes::TeamDataColective || t == XTypes::TeamDataCollective;
    const std::string list = teams ? "Teams" : "Collection";
    EXPECT_EQ(d.Walk(c), name + " [1]\n  " + list + " [2]\n    XNone [2]\n    XNone [2]\n");
    // Container 3 with a zero count shows the type's node and no list beneath it.
    EXPECT_EQ(d.Walk(d.Add(t, Body({0, 0}))), name + " [3]\n") << "an empty list shows no node";
  }
}

// Which types rename their node, which only take the name, and the lock types whose node has no
// caption until the lock's name is read.
TEST(CampaignScripts, NamingAndCaptions) {
  struct Case {
    XTypes type;
    Bytes body;
    const char* caption;
    const char* firstChild;
  };
  auto body = [](std::initializer_list<std::uint8_t> fields, std::size_t zeros) {
    // Leading field bytes, then zeros up to the type's table length, e.g. Campaign 2 + 21 = 23.
    Bytes b = Body(fields);
    b.insert(b.end(), zeros, 0);
    return b;
  };
  // QuogpaediaDetails takes its name from its second field while its first child shows the first;
  // LevelLock has 8 bytes (Medal = 2, then seven zeros) and MovieLock 4 (PlayCount) before the
  // lock's own fields, so string 1 is the 9th and 5th byte, and the caption still carries the name
  // read there.
  const Case cases[] = {
      {XTypes::Campaign, body({0, 1}, 21), "Campaign [1]", "LevelName = alpha"},
      {XTypes::LevelDetails, body({1}, 26), "LevelDetails [1]", "LevelName = alpha"},
      {XTypes::Mission, body({1}, 21), "Mission [1] \"alpha\"", "LevelName = alpha"},
      {XTypes::Movie, body({1}, 7), "Movie [1] \"alpha\"", "DescID = alpha"},
      {XTypes::QuogpaediaDetails, body({2, 1}, 7), "QuogpaediaDetails [1] \"alpha\"",
       "TitleID = beta"},
      {XTypes::SoundBankData, body({1}, 3), "SoundBankData [1] \"alpha\"", "NameID = alpha"},
      {XTypes::Lock, body({1}, 6), "Lock [1] \"alpha\"", "Name = alpha"},
      {XTypes::LevelLock, body({2, 0, 0, 0, 0, 0, 0, 0, 1}, 6), "LevelLock [1] \"alpha\"",
       "Medal = 2"},
      {XTypes::MovieLock, body({0, 0, 0, 0, 1}, 6), "MovieLock [1] \"alpha\"", "PlayCount = 0"},
  };
  for (const auto& c : cases) {
    WalkDoc d(Edition::Q3D);
    TContainer* container = d.Add(c.type, c.body);
    d.Walk(container);
    SCOPED_TRACE(XTypeName(c.type));
    ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
    const TClassNode& node = *d.tree.Root.Children()[0];
    EXPECT_EQ(node.Caption(), c.caption);
    EXPECT_EQ(node.Children()[0]->Caption(), c.firstChild);
    // Every case stores alpha as the container's Name, whether or not the caption shows it.
    EXPECT_EQ(container->Name, "alpha");
  }
}

TEST(CampaignScripts, LevelDetailsFieldsPerEdition) {
  struct Case {
    Edition edition;
    Bytes head;  // LevelName, ScriptName and what follows up to LevelType
    Labels labels;
  };
  const Labels tail = {"LevelType",
                       "Brief",
                       "Image",
                       "LevelNumber",
                       "Lock",
                       "LongestWins",
                       "AIPathNodeStartYOffset",
                       "AIPathNodeCollisionStep"};
  auto join = [&](Labels head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Head lengths: QUT 8 (LevelName 1, ScriptName 0, DataBank 5, five zeros), QGC 7, QB 2; with the
  // 4-byte LevelType and 16 zeros the bodies use 28, 27 and 22 bytes, the table's lengths.
  const Case cases[] = {
      {Edition::QUT,
       {1, 0, 5, 0, 0, 0, 0, 0},
       join({"LevelName", "ScriptName", "DataBank", "Theme", "CustomTheme", "LandFile", "TimeOfDay",
             "Particles"})},
      {Edition::QGC,
       {1, 0, 0, 0, 0, 0, 0},
       join({"LevelName", "ScriptName", "Theme", "CustomTheme", "LandFile", "TimeOfDay",
             "Particles"})},
      {Edition::QB, {1, 0}, join({"LevelName", "ScriptName"})},
  };
  for (const auto& c : cases) {
    WalkDoc d(c.edition);
    Bytes b = Header();
    b.insert(b.end(), c.head.begin(), c.head.end());
    PutI32(b, 1);  // LevelType
    b.insert(b.end(), 16, 0);
    d.Walk(d.Add(XTypes::LevelDetails, b));
    SCOPED_TRACE(static_cast<int>(c.edition));
    ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
    const TClassNode& node = *d.tree.Root.Children()[0];
    EXPECT_EQ(ChildLabels(node), c.labels);
    const Labels captions = ChildCaptions(node);
    // The 1 written as LevelType is shown through the LevelTypeNames table.
    EXPECT_TRUE(Contains(captions, Format("LevelType = %s", {LevelTypeNames[1]})));
    // The data bank is an Id shown as a number: nothing is linked or walked, so the missing
    // container 5 is no error.
    if (c.edition == Edition::QUT) {
      EXPECT_EQ(captions[2], "DataBank = #5");
    }
    EXPECT_TRUE(d.doc.Containers[1]->Childs.empty());
  }
}

TEST(CampaignScripts, LockedContainerHasTwoLayouts) {
  for (Edition e : {Edition::QGC, Edition::QB}) {
    WalkDoc d(e);
    // Two 1-byte fields and one 4-byte field, the 6 bytes of the table in both layouts.
    Bytes b = Body({1, 1});
    PutI32(b, 2);
    const std::string dump = d.Walk(d.Add(XTypes::LockedContainer, b));
    // QGC shows the bytes as a boolean, a title string and an icon name; QB shows the same bytes
    // as Lock, LockKey and a plain Type number.
    EXPECT_EQ(dump, e == Edition::QGC
                        ? Format("LockedContainer [1]\n  Locked = True\n  LockedTitle = alpha\n"
                                 "  LockedIcon = %s\n",
                                 {LockedIconNames[2]})
                        : "LockedContainer [1]\n  Lock = True\n  LockKey = alpha\n  Type = 2\n");
  }
}

TEST(CampaignScripts, StringStackEntriesAreCountedFromOne) {
  // Writes the count, the given entry bytes and whatever follows; MaxSize is read from the 4 bytes
  // after the entries.
  auto stack = [](std::uint32_t count, Bytes entries) {
    Bytes b = Header();
    PutVar(b, count);
    b.insert(b.end(), entries.begin(), entries.end());
    return b;
  };
  struct Case {
    Bytes body;
    const char* shown;
  };
  const std::string refused =
      "StringStack [1]\n  error: Error \"EReadError\" in AddClassTree() on StringStack [1] \n";
  // With count 0 only MaxSize is read, 1 + 4 bytes, the 3 + 5 of the table; counts of 0x0FFFFFFF
  // and 7 each ask for more entries than the 6 bytes left can hold.
  const Case cases[] = {
      {stack(0, {9, 0, 0, 0}), "StringStack [1]\n  MaxSize = 9\n"},
      {stack(2, {1, 2, 9, 0, 0, 0}),
       "StringStack [1]\n  Stack[1] = alpha\n  Stack[2] = beta\n  MaxSize = 9\n"},
      // A count no body of this size can hold is refused before any entry is shown.
      {stack(0x0FFFFFFF, {1, 2, 9, 0, 0, 0}), refused.c_str()},
      {stack(7, {1, 2, 9, 0, 0, 0}), refused.c_str()},
      // A count that fits the bytes left but leaves no room for MaxSize fails at MaxSize.
      {stack(2, {1, 2}),
       "StringStack [1]\n  Stack[1] = alpha\n  Stack[2] = beta\n"
       "  error: Error \"EReadError\" in AddClassTree() on StringStack [1] \n"},
  };
  for (const auto& c : cases) {
    WalkDoc d(Edition::QUT);
    // Entries are labelled Stack[1], Stack[2] and so on, counted from one.
    EXPECT_EQ(d.Walk(d.Add(XTypes::StringStack, c.body)), c.shown);
  }
}

}  // namespace
}  // namespace dravik
