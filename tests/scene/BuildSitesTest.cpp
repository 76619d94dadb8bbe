/*
 * These tests drive build-site editing. A level file made by the test fixtures is loaded and
 * walked into a TQBBuilds record of sites; the tests then edit, copy, move and delete sites and
 * store them back into the level container's body. Storing must replace only the recorded block,
 * add new names to the string table, and refuse, leaving everything as it was, when the record no
 * longer matches the body. A store needs a record from a walk of that same unchanged container;
 * walking again rereads the sites from the body as written. The remaining tests cover the pure
 * helpers: copy naming, snapping to a 600 grid, dragging, the side panel, the connection picture
 * and the site marker.
 */
#include "scene/BuildSites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/Format.h"
#include "document/ZypLib.h"
#include "scene/ViewMaths.h"
#include "scene/ViewNavigation.h"
#include "schema/SchemaWalk.h"
#include "support/ContainerBodies.h"
#include "support/FakeUiLinks.h"
#include "support/WalkFixture.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Level;
using test::Site;

// Strings 1 to 4 of the level files below.
const std::vector<std::string> kStrings = {"buildHere001", "buildHere002", "Castle", "Tower"};
// These are the default sites of a LevelDoc. The deletion test expects the body written for the
// first site alone once the second is deleted.
const std::vector<Site> kTwoSites = {{1, 600, 0, 1200, 1, 14, 5, 3, 3, 1.5f, 0x81},
                                     {2, -600, 10, 0, 0, 255, -1, 0, 0, 0, 0}};

// A level file made by the fixture writer, opened and its level data walked as the window does.
struct LevelDoc {
  // Collects the messages shown by the code under test; tests count them and read their captions
  // to see that an error was reported.
  test::FakeUiLinks ui;
  TZyp doc;
  TClassTree tree;
  // This is doc.Containers[1] after a load, and Open resets it.
  TContainer* level = nullptr;

  explicit LevelDoc(const std::vector<Site>& sites = kTwoSites) {
    test::ZypFileBuilder file;
    file.strings = kStrings;
    file.AddType("XBroltExportedData").records.push_back({true, Level(sites).bytes});
    // Loading and walking in the constructor fills doc.QBBuilds, so the sites are ready to edit as
    // soon as the object exists.
    Open(file.Build());
  }
  // Also used to reopen saved bytes in a fresh LevelDoc. The load uses the QB edition and must
  // succeed.
  void Open(std::vector<std::uint8_t> bytes) {
    EXPECT_TRUE(doc.LoadZypBuffer(std::move(bytes), TEdition(Edition::QB), false, ui));
    level = doc.Containers[1];
    Walk();
  }
  // Rebuilding the class tree rereads the sites from the current body. Tests call this after a
  // store to see what a fresh read finds.
  void Walk() {
    BuildClassTree(doc, level, tree);
    EXPECT_TRUE(tree.Errors.empty());
  }
  // Returns a copy, so a snapshot stays fixed while the body is written.
  std::vector<std::uint8_t> Body() const { return {level->Data(), level->Data() + level->Size()}; }
  TQBBuilds& Sites() { return doc.QBBuilds; }
};

// The fields of the sites; labels as a read derives them from the names unless `labels` is false.
void ExpectSameSites(const std::vector<TBuildData>& got, const std::vector<TBuildData>& want,
                     bool labels = true) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const TBuildData& a = got[i];
    const TBuildData& b = want[i];
    EXPECT_EQ(a.Name, b.Name) << i;
    if (labels) {
      // A read takes the label from the name past its first nine characters, so "buildHere003"
      // gives "003". A name of nine characters or fewer gives an empty label.
      EXPECT_EQ(a.Label, b.Name.size() > 9 ? b.Name.substr(9) : "") << i;
    }
    EXPECT_EQ(a.Position, b.Position) << i;
    EXPECT_EQ(a.Victory, b.Victory) << i;
    EXPECT_EQ(a.BuildingType, b.BuildingType) << i;
    EXPECT_EQ(a.BonusType, b.BonusType) << i;
    EXPECT_EQ(a.BuildingName, b.BuildingName) << i;
    EXPECT_EQ(a.PlayerId, b.PlayerId) << i;
    EXPECT_EQ(a.Orientation, b.Orientation) << i;
    EXPECT_EQ(a.Connections, b.Connections) << i;
  }
}

// A site of a name and nothing else.
TBuildData Named(const std::string& name) {
  TBuildData site;
  site.Name = name;
  return site;
}

// ---- Write-back ---------------------------------------------------------------------------------
TEST(BuildSites, EditedSitesReadBackAsTheyWereWritten) {
  LevelDoc d;
  ASSERT_EQ(d.Sites().Sites.size(), 2u);
  const std::vector<std::uint8_t> before = d.Body();
  // The block's bounds in the body before the edit. Bytes before start and after end must come
  // through the store unchanged.
  const std::size_t start = d.Sites().BlockStart, end = d.Sites().BlockEnd;

  TQBBuilds& b = d.Sites();
  b.Sites[0].Position = {1.25f, -2, 3e6f};
  b.Sites[0].PlayerId = -7;
  b.Sites[0].Connections = 0x5A;
  b.Sites[0].BuildingName = "Tower";
  b.Sites[1].Orientation = 0.5f;
  b.Sites[1].BonusType = 200;
  // Copies the site at index 0 and returns the new site's index. The copy takes the first free
  // name.
  ASSERT_EQ(AddBuildSite(b, 0), 2);  // "buildHere003", a name the table does not have
  b.Sites[2].Position[1] = 99;
  const std::vector<TBuildData> edited = b.Sites;
  // The string count before the store; the one new name must add exactly one entry.
  const std::size_t strings = d.doc.Strings.size();

  ASSERT_TRUE(StoreBuildSites(d.doc, d.ui));
  EXPECT_TRUE(d.ui.messages.empty());
  ASSERT_EQ(d.doc.Strings.size(), strings + 1);
  EXPECT_EQ(d.doc.Strings.back(), "buildHere003");
  // Only the block changed.
  const std::vector<std::uint8_t> after = d.Body();
  // tail is the number of bytes after the old block. After the store the body must exceed start
  // plus tail, so the new block is not empty.
  const std::size_t tail = before.size() - end;
  ASSERT_GT(after.size(), start + tail);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(start),
                         after.begin()));
  EXPECT_TRUE(std::equal(before.end() - static_cast<std::ptrdiff_t>(tail), before.end(),
                         after.end() - static_cast<std::ptrdiff_t>(tail)));

  // The record describes the new block: a second write gives the same bytes.
  ASSERT_TRUE(StoreBuildSites(d.doc, d.ui));
  EXPECT_EQ(d.Body(), after);

  // A fresh walk reads the sites back from the written body instead of keeping the edited list in
  // memory.
  d.Walk();
  ExpectSameSites(d.Sites().Sites, edited);
  EXPECT_EQ(d.Sites().Count, 3);

  // And through a saved file.
  LevelDoc again;
  // Saving and opening in a new document checks that the edit survives a full file round trip, not
  // just the body in memory.
  again.Open(d.doc.SaveToBytes());
  ExpectSameSites(again.Sites().Sites, edited);
}

TEST(BuildSites, UnchangedSitesWriteTheSameBytes) {
  LevelDoc d;
  const std::vector<std::uint8_t> before = d.Body();
  // The container's version; if it is unchanged afterwards, no write took place.
  const std::uint32_t version = d.level->Version();
  // Switching the view off without a change writes nothing.
  EXPECT_FALSE(StoreChangedSites(d.doc, d.ui).Stored);
  EXPECT_EQ(d.level->Version(), version);
  // Written all the same, the sites come out byte for byte.
  ASSERT_TRUE(StoreBuildSites(d.doc, d.ui));
  EXPECT_EQ(d.Body(), before);
  // kStrings fills entries 1 to 4, so the loaded table already holds one entry more. Storing the
  // same names adds none.
  EXPECT_EQ(d.doc.Strings.size(), kStrings.size() + 1);
}

TEST(BuildSites, DeletingTheLastSiteLowersTheNineCounts) {
  LevelDoc d;
  // Selections count from 1, so 2 is the second and last site.
  ASSERT_TRUE(DeleteSelectedSite(d.Sites(), 2));
  EXPECT_FALSE(SitePanelFor(d.Sites(), 2).Enabled);  // the selection names no site now
  const TStoredSites stored = StoreChangedSites(d.doc, d.ui);
  EXPECT_TRUE(stored.Stored);
  // Rebuild points at the container the store wrote, here the level itself.
  EXPECT_EQ(stored.Rebuild, d.level);
  EXPECT_FALSE(d.Sites().Changed);
  // The block the fixture writes for the first site alone: every list one shorter.
  EXPECT_EQ(d.Body(), Level({kTwoSites[0]}).bytes);
}

TEST(BuildSites, AStaleRecordIsRefusedAndNothingChanges) {
  // Each case spoils either the record or the body after the walk. The store must then leave the
  // body, version and strings as they were, keep Changed set, and show exactly one error.
  const struct {
    const char* name;
    void (*spoil)(LevelDoc&);
  } cases[] = {
      {"the body changed after the walk",
       [](LevelDoc& d) { d.level->Splice(3, 4, std::vector<std::uint8_t>{2}); }},
      {"a block past the body's end", [](LevelDoc& d) { d.Sites().BlockEnd = 100000; }},
      {"a block that ends before it starts",
       [](LevelDoc& d) { d.Sites().BlockStart = d.Sites().BlockEnd + 1; }},
      {"another container", [](LevelDoc& d) { d.Sites().ContainerSerial = d.level->Serial() + 1; }},
  };
  for (const auto& c : cases) {
    LevelDoc d;
    // This is a real edit with Changed set, so a refusal can only come from the spoiled record,
    // not from having nothing to store.
    d.Sites().Sites[0].PlayerId = 4;
    d.Sites().Changed = true;
    c.spoil(d);
    // The snapshot is taken after spoil, because the first case alters the body itself.
    const std::vector<std::uint8_t> body = d.Body();
    const std::uint32_t version = d.level->Version();
    EXPECT_FALSE(StoreChangedSites(d.doc, d.ui).Stored) << c.name;
    EXPECT_EQ(d.Body(), body) << c.name;
    EXPECT_EQ(d.level->Version(), version) << c.name;
    EXPECT_EQ(d.doc.Strings.size(), kStrings.size() + 1) << c.name;
    EXPECT_TRUE(d.Sites().Changed) << c.name;  // the edits are kept
    ASSERT_EQ(d.ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(d.ui.messages[0].caption, "Error") << c.name;
  }

  // A container that is not the document's is not even looked at.
  LevelDoc d;
  TContainer stranger(&d.doc.Containers, 1);
  d.Sites().Container = &stranger;
  EXPECT_FALSE(StoreBuildSites(d.doc, d.ui));
  // A size of 0 shows that nothing was written into the foreign container.
  EXPECT_EQ(stranger.Size(), 0);
  EXPECT_EQ(d.ui.messages.size(), 1u);
}

// ---- Names, grid and moves ----------------------------------------------------------------------
TEST(BuildSites, ACopyTakesTheFirstFreeName) {
  // Every site gets the same fields, so only the copy's name and label depend on the case.
  auto named = [](std::vector<std::string> names) {
    TQBBuilds b;
    for (auto& n : names) b.Sites.push_back({n, "", {1, 2, 3}, 1, 14, 5, "Castle", 3, 0.5f, 7});
    b.Count = static_cast<std::int32_t>(b.Sites.size());
    return b;
  };
  std::vector<std::string> nine;
  // Gives buildHere001 to buildHere009. The number follows "00" without padding, so the tenth name
  // is "buildHere0010", the one the case expects.
  for (int n = 1; n <= 9; ++n) nine.push_back(Format("buildHere00%d", {n}));
  std::vector<std::string> all200;
  for (int n = 1; n <= 200; ++n) all200.push_back(Format("buildHere00%d", {n}));
  const struct {
    std::vector<std::string> names;
    std::string name, label;
  } cases[] = {
      {{"buildHere001", "buildHere002"}, "buildHere003", "003"},
      {{"buildHere001", "buildHere003"}, "buildHere002", "002"},
      {{"buildHere002"}, "buildHere001", "001"},
      {{"BuildHere001"}, "buildHere001", "001"},  // names compare case-sensitively
      {nine, "buildHere0010", "0010"},
      {all200, "buildHere00201", "00201"},  // never a name a site has
  };
  for (const auto& c : cases) {
    TQBBuilds b = named(c.names);
    const int at = AddBuildSite(b, 0);
    // The copy is appended, so its index equals the number of sites before it.
    ASSERT_EQ(at, static_cast<int>(c.names.size())) << c.name;
    const TBuildData& copy = b.Sites.back();
    EXPECT_EQ(copy.Name, c.name);
    EXPECT_EQ(copy.Label, c.label);
    EXPECT_EQ(copy.Position, b.Sites[0].Position);
    EXPECT_EQ(copy.BuildingName, "Castle");
    EXPECT_EQ(copy.Connections, 7);
    EXPECT_EQ(b.Count, at + 1);
    EXPECT_TRUE(b.NamesAdded);
  }
  TQBBuilds b = named({"a"});
  // With one site, index 1 is past the end and -1 is negative: both copy nothing and return -1.
  EXPECT_EQ(AddBuildSite(b, 1), -1);
  EXPECT_EQ(AddBuildSite(b, -1), -1);
  EXPECT_EQ(b.Sites.size(), 1u);
}

TEST(BuildSites, SnapToGridTakesTheNearestMultipleOf600) {
  // A value halfway between grid points goes to the even multiple. 300 (0.5 of 600) and -300 go to
  // 0, 900 (1.5) to 1200, 1500 (2.5) to 1200, and -900 to -1200.
  const struct {
    double from, to;
  } cases[] = {{899, 600},   {-301, -600},  {300, 0}, {900, 1200}, {-300, 0},
               {1500, 1200}, {-900, -1200}, {0, 0},   {600, 600}};
  for (const auto& c : cases) {
    // All three axes get the same value, so one case checks that x and z snap while y does not.
    TVec3D p{c.from, c.from, c.from};
    SnapToGrid(p);
    EXPECT_EQ(p.x, c.to) << c.from;
    EXPECT_EQ(p.z, c.to) << c.from;
    EXPECT_EQ(p.y, c.from) << c.from;  // the height is free
  }
}

TEST(BuildSites, AMovedSiteLandsOnTheGrid) {
  TQBBuilds b;
  b.Sites = {Named("buildHere001"), Named("buildHere002")};
  b.Sites[1].Position = {600, 5, 0};
  b.Count = 2;
  // Passed by reference, because a Ctrl move selects the new copy.
  int selected = 2;
  // The offset is added and then x and z are snapped. 600 + 899 = 1499 is about 2.5 steps less a
  // little and goes to 1200; 0 - 301 goes to -600; the height 5 + 10 = 15 stays free.
  EXPECT_TRUE(MoveSelectedSite(b, selected, false, {899, 10, -301}));
  EXPECT_EQ(b.Sites[1].Position, (std::array<float, 3>{1200, 15, -600}));
  // 1200 + 300 = 1500 is exactly 2.5 steps and rounds to the even 2, giving 1200. The site stays
  // where it was, yet the call still reports a move.
  EXPECT_TRUE(MoveSelectedSite(b, selected, false, {300, 0, 0}));
  EXPECT_EQ(b.Sites[1].Position, (std::array<float, 3>{1200, 15, -600}));
  EXPECT_TRUE(b.Changed);

  // With Ctrl the copy moves and is selected.
  EXPECT_TRUE(MoveSelectedSite(b, selected, true, {-600, 0, 0}));
  ASSERT_EQ(b.Sites.size(), 3u);
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(b.Sites[1].Position, (std::array<float, 3>{1200, 15, -600}));
  EXPECT_EQ(b.Sites[2].Position, (std::array<float, 3>{600, 15, -600}));

  // 0, 4 and -1 name no site among three: nothing moves or is copied, and the selection is left
  // unchanged.
  for (int none : {0, 4, -1}) {
    int id = none;
    EXPECT_FALSE(MoveSelectedSite(b, id, true, {600, 0, 0})) << none;
    EXPECT_EQ(id, none);
  }
  EXPECT_EQ(b.Sites.size(), 3u);
}

// A move drag of a site along X: its first frame takes the start, a later one the displacement
// along X alone, with the manipulator at the moved site.
TEST(BuildSites, TheDragOfASiteFollowsTheMouseAlongItsAxis) {
  // A 640 x 480 view, level at yaw 0 and distance 100, with the drag held to X, in the state just
  // after the move began.
  TNavigationState s;
  s.ViewWidth = 640;
  s.ViewHeight = 480;
  s.ViewCamera.Pitch = 0;
  s.ViewCamera.Yaw = 0;
  s.ViewCamera.Distance = 100;
  s.RestrictAxis = AxisX;
  s.Moving = s.MoveStarted = true;
  const TVec3D site{-kSiteOriginX, 0, -kSiteOriginZ};  // at the world's origin
  // Places the mouse at the pixel where a world point projects, rounded, using the view's own
  // frame projection with an identity model matrix.
  const auto dragTo = [&](const TVec3D& world) {
    TViewCamera camera = s.ViewCamera;
    const auto frame = FrameProjection(camera, s.ViewWidth, s.ViewHeight);
    ASSERT_TRUE(frame);
    const TVec3D at = *Project(world, {IdentityMatrixD(), frame->Projection, frame->Viewport});
    s.DragPoint = {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
  };

  dragTo({0, 0, 0});
  // The first frame records the start and clears MoveStarted, so later frames measure displacement
  // from it.
  EXPECT_TRUE(EvaluateSiteDrag(s, site, true).Started);
  EXPECT_FALSE(s.MoveStarted);
  // (5, 3, 0) has a Y part that the X restriction must drop. The 0.2 tolerance covers the rounding
  // to whole pixels.
  dragTo({5, 3, 0});
  const TSiteDrag drag = EvaluateSiteDrag(s, site, true);
  EXPECT_FALSE(drag.Started);
  EXPECT_NEAR(s.DragOffset.x, 5, 0.2);
  EXPECT_EQ(s.DragOffset.y, 0);
  EXPECT_EQ(s.DragOffset.z, 0);
  ASSERT_TRUE(drag.GizmoMatrix);
  // With the site at the world origin, the matrix's X translation equals the drag offset.
  EXPECT_NEAR((*drag.GizmoMatrix)[12], s.DragOffset.x, 1e-4);

  // The manipulator stands there only while the Move tool is down; a view of no size places
  // nothing.
  EXPECT_FALSE(EvaluateSiteDrag(s, site, false).GizmoMatrix);
  // A view of zero width gives no projection, so no start is taken and MoveStarted stays set for a
  // later frame.
  s.ViewWidth = 0;
  s.MoveStarted = true;
  EXPECT_FALSE(EvaluateSiteDrag(s, site, true).Started);
  EXPECT_TRUE(s.MoveStarted);
}

// ---- The side panel -----------------------------------------------------------------------------
TEST(BuildSites, ThePanelShowsTheSelectedSite) {
  TQBBuilds b;
  // The fields run: name, label, position, victory, building type, bonus, building name, player,
  // orientation, connections. Site 1 has victory 2, type 255 and player 7; site 2 has type 15 and
  // player -1; site 3 has type 200, which the panel also shows as the free entry.
  b.Sites = {{"buildHere001", "001", {}, 2, 255, 0, "", 7, 0, 0x11},
             {"buildHere002", "002", {}, 0, 15, 0, "", -1, 0, 0},
             {"buildHere003", "003", {}, 0, 200, 0, "", 2, 0, 0}};
  b.Count = 3;
  for (int none : {0, 4, -3}) EXPECT_FALSE(SitePanelFor(b, none).Enabled) << none;

  const TSitePanelView a = SitePanelFor(b, 1);
  EXPECT_TRUE(a.Enabled);
  EXPECT_EQ(a.Controls.Name, "buildHere001");
  EXPECT_TRUE(a.Controls.HaveStar);
  EXPECT_STREQ(kBuildingTypeBoxItems[static_cast<std::size_t>(a.Controls.TypeIndex)], "-1 - Free");
  EXPECT_EQ(a.Controls.PlayerId, 4);  // the edit holds 0 to 4
  EXPECT_EQ(a.Controls.Connections, 0x11);
  EXPECT_STREQ(
      kBuildingTypeBoxItems[static_cast<std::size_t>(SitePanelFor(b, 2).Controls.TypeIndex)],
      "15 - Light");
  // Player -1 shows as 0, the low end of the edit's range.
  EXPECT_EQ(SitePanelFor(b, 2).Controls.PlayerId, 0);
  EXPECT_EQ(SitePanelFor(b, 3).Controls.TypeIndex, kFreeTypeIndex);
}

TEST(BuildSites, UpdateWritesOnlyWhatTheUserChanged) {
  auto site = [] {
    TQBBuilds b;
    b.Sites = {{"buildHere001", "001", {}, 2, 200, 0, "", 7, 0, 0x11}};
    b.Count = 1;
    return b;
  };
  // Each case changes one control from what the panel showed. The site must change in that field
  // alone, and only a rename sets NamesAdded.
  const struct {
    const char* name;
    void (*edit)(TSiteControls&);
    TBuildData want;
    bool namesAdded;
  } cases[] = {
      {"nothing",
       [](TSiteControls&) {},
       {"buildHere001", "001", {}, 2, 200, 0, "", 7, 0, 0x11},
       false},
      {"connections",
       [](TSiteControls& c) { c.Connections = 0x80; },
       {"buildHere001", "001", {}, 2, 200, 0, "", 7, 0, 0x80},
       false},
      {"star off",
       [](TSiteControls& c) { c.HaveStar = false; },
       {"buildHere001", "001", {}, 0, 200, 0, "", 7, 0, 0x11},
       false},
      {"keep",
       [](TSiteControls& c) { c.TypeIndex = 1; },
       {"buildHere001", "001", {}, 2, 1, 0, "", 7, 0, 0x11},
       false},
      {"player, half to even",
       [](TSiteControls& c) { c.PlayerId = 2.5; },
       {"buildHere001", "001", {}, 2, 200, 0, "", 2, 0, 0x11},
       false},
      {"name, the label stays",
       [](TSiteControls& c) { c.Name = "buildHere0042"; },
       {"buildHere0042", "001", {}, 2, 200, 0, "", 7, 0, 0x11},
       true},
  };
  for (const auto& c : cases) {
    TQBBuilds b = site();
    const TSiteControls shown = SitePanelFor(b, 1).Controls;
    TSiteControls now = shown;
    c.edit(now);
    // Only controls that differ from what was shown are written. In the "nothing" case the player
    // shows as 4 but stays 7, because that control was not touched.
    EXPECT_EQ(UpdateSelectedSite(b, 1, shown, now), now != shown) << c.name;
    EXPECT_EQ(b.Changed, now != shown) << c.name;
    EXPECT_EQ(b.NamesAdded, c.namesAdded) << c.name;
    ExpectSameSites({b.Sites[0]}, {c.want}, false);
    // A rename keeps the old label, since only a read derives labels from names; that is why
    // labels are left out of the comparison above.
    EXPECT_EQ(b.Sites[0].Label, "001") << c.name;
  }
  // The last entry stores the free type.
  TQBBuilds b = site();
  b.Sites[0].BuildingType = 2;
  const TSiteControls shown = SitePanelFor(b, 1).Controls;
  TSiteControls now = shown;
  // The free entry at kFreeTypeIndex stores kFreeBuildingType, not the index itself.
  now.TypeIndex = kFreeTypeIndex;
  EXPECT_TRUE(UpdateSelectedSite(b, 1, shown, now));
  EXPECT_EQ(b.Sites[0].BuildingType, kFreeBuildingType);

  b = site();
  TSiteControls changed;
  changed.Connections = 1;
  // Selection 2 names no site in a one-site record, so nothing is written and Changed stays false.
  EXPECT_FALSE(UpdateSelectedSite(b, 2, {}, changed));
  EXPECT_FALSE(b.Changed);
}

TEST(BuildSites, DeleteMovesTheNextSiteIntoTheSelection) {
  TQBBuilds b;
  b.Sites = {Named("buildHere001"), Named("buildHere002"), Named("buildHere003")};
  b.Count = 3;
  EXPECT_FALSE(DeleteSelectedSite(b, 0));
  EXPECT_FALSE(DeleteSelectedSite(b, 4));
  EXPECT_FALSE(b.Changed);
  // Deleting the second site shifts the third into its place, so the same selection now shows
  // buildHere003.
  ASSERT_TRUE(DeleteSelectedSite(b, 2));
  EXPECT_EQ(b.Count, 2);
  EXPECT_TRUE(b.Changed);
  EXPECT_EQ(SitePanelFor(b, 2).Controls.Name, "buildHere003");
  // At this point selection 2 is the last site; once it is deleted, the selection names nothing.
  ASSERT_TRUE(DeleteSelectedSite(b, 2));
  EXPECT_FALSE(SitePanelFor(b, 2).Enabled);
  EXPECT_EQ(b.Sites.size(), 1u);
}

TEST(BuildSites, TheConnectionPicture) {
  // A 41 x 31 picture: centre (20, 15), last column 40, last row 30.
  const std::vector<TPanelLine> all = ConnectionLines(41, 31, 0xFF);
  // From bit 0 to bit 7 the lines run: right, down, left, up, down-right, up-right, down-left,
  // up-left. Picture y grows downward.
  const std::vector<TPanelLine> want = {{20, 15, 40, 15}, {20, 15, 20, 30}, {20, 15, 0, 15},
                                        {20, 15, 20, 0},  {20, 15, 40, 30}, {20, 15, 40, 0},
                                        {20, 15, 0, 30},  {20, 15, 0, 0}};
  EXPECT_EQ(all, want);
  // 0x24 sets bits 2 and 5, giving the left and up-right lines in bit order.
  EXPECT_EQ(ConnectionLines(41, 31, 0x24), (std::vector<TPanelLine>{want[2], want[5]}));
  EXPECT_TRUE(ConnectionLines(41, 31, 0).empty());
  // The picture's directions are the view's: +Z right, +X up.
  for (std::size_t bit = 0; bit < 8; ++bit) {
    const TPanelLine& l = want[bit];
    const TVec3& end = kConnectionEnds[bit];
    EXPECT_EQ(l.X1 - l.X0 > 0, end.z > 0) << bit;
    EXPECT_EQ(l.X1 - l.X0 < 0, end.z < 0) << bit;
    EXPECT_EQ(l.Y1 - l.Y0<0, end.x> 0) << bit;
    EXPECT_EQ(l.Y1 - l.Y0 > 0, end.x < 0) << bit;
  }
}

// ---- The marker ---------------------------------------------------------------------------------
TEST(BuildSites, TheMarkerShowsTypeVictoryPlayerAndConnections) {
  const struct {
    std::uint8_t type;
    std::size_t shapes;  // batches before the star
    TPrimitiveMode firstMode;
  } shapes[] = {{0, 6, TPrimitiveMode::Quads},
                {255, 6, TPrimitiveMode::Quads},
                {kBuildingStronghold, 5, TPrimitiveMode::Triangles},
                {kBuildingLight, 2, TPrimitiveMode::Triangles}};
  for (const auto& s : shapes) {
    // Victory 1 adds the star as the last batch, player 2 colours the first batch, and connections
    // 0x81 set bits 0 and 7.
    TBuildData site{"buildHere007", "007", {}, 1, s.type, 0, "", 2, 0, 0x81};
    const TSiteMarker m = DrawBuildSite(site, false);
    ASSERT_EQ(m.Body.size(), s.shapes + 1) << int{s.type};
    EXPECT_EQ(m.Body[0].Mode, s.firstMode) << int{s.type};
    EXPECT_EQ(m.Body[0].Color, PlayerColor(2)) << int{s.type};
    EXPECT_EQ(m.Body.back().Color, (TRGBA{1, 1, 0, 1}));  // the victory star
    EXPECT_EQ(m.Body.back().Vertices.size(), 36u * 3);
    if (s.type == kBuildingLight) {
      EXPECT_EQ(m.Body[1].Color, (TRGBA{1, 1, 1, 1}));  // the post
    }
    EXPECT_EQ(m.Label, "007");
    ASSERT_EQ(m.Links.size(), 1u);
    EXPECT_TRUE(m.Links[0].Unlit);
    EXPECT_FALSE(m.Links[0].Color);  // the frame's white or yellow
    // There are two segments from the site's origin: bit 0 runs 300 along +Z, and bit 7 runs 300
    // along +X and -Z, matching the picture's right and up-left.
    EXPECT_EQ(m.Links[0].Vertices, (std::vector<TVec3>{{}, {0, 0, 300}, {}, {300, 0, -300}}));

    // A pick frame: the shapes alone, unlit, in the pick colour.
    const TSiteMarker pick = DrawBuildSite(site, true);
    EXPECT_EQ(pick.Body.size(), m.Body.size());
    for (const TPrimitive& p : pick.Body) {
      EXPECT_FALSE(p.Color);
      EXPECT_TRUE(p.Unlit);
    }
    EXPECT_TRUE(pick.Links.empty());
    EXPECT_TRUE(pick.Label.empty());
  }

  TBuildData plain = Named("buildHere001");
  plain.PlayerId = 9;
  // A site with only a name draws six batches with no star or links. Player 9 has no colour, so
  // the first batch keeps the frame's colour.
  const TSiteMarker m = DrawBuildSite(plain, false);
  EXPECT_EQ(m.Body.size(), 6u);   // no star
  EXPECT_FALSE(m.Body[0].Color);  // an unknown player keeps the frame's colour
  EXPECT_TRUE(m.Links.empty());
  EXPECT_EQ(PlayerColor(0), (TRGBA{187 / 255.0f, 186 / 255.0f, 41 / 255.0f, 1}));
  EXPECT_EQ(PlayerColor(4), (TRGBA{124 / 255.0f, 139 / 255.0f, 138 / 255.0f, 1}));
  // Players 0 and 4 have colours; 5 and -1 have none.
  EXPECT_FALSE(PlayerColor(5));
  EXPECT_FALSE(PlayerColor(-1));
}

}  // namespace
}  // namespace dravik
