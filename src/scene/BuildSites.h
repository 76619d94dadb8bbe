// The building-site editor of edition-QB levels, apart from any window: the site record the
// class-tree walk fills (document/QBBuilds.h), its write-back into the level-data container,
// duplicating a site under a free name, the 600-unit grid, what a site's marker draws, and the
// logic of the side panel.
//
// Wiring of the window:
//   ShowBuildClick, button down   the site panel replaces the tree panel; show ShowBuildSite
//   "QB Build" going up (by the user, or by the program when the animation editor opens)
//                                 the tree panel comes back, TViewNavigator::BuildViewClosed,
//                                 then StoreChangedSites: when it stored, the string-table editor
//                                 is refilled if RefillStrings (TZyp::ShowStrings), the container
//                                 Rebuild names is rebuilt in place in the class tree, saving is
//                                 enabled
//   before every save             StoreChangedSites, with the same follow-up
//   ShowBuildSite                 SitePanelFor(doc.QBBuilds, SelectedId) into the controls
//   UpdateBuildClick ("Update")   UpdateSelectedSite with the controls as shown and as they are now
//   BuildDeleteClick ("Delete")   DeleteSelectedSite, then repaint the view
//   PaintLinesPaint               ConnectionLines(the picture's size, the eight check boxes)
//   ChLink00Click                 repaint the picture PaintLines
// The frame draws each site through DrawBuildSite (IScenePasses::DrawSite); its pick id is its
// index + 1. While the selected site is dragged, EvaluateSiteDrag places it before each frame,
// and the view's controller moves it on release (MoveSelectedSite).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/QBBuilds.h"
#include "scene/Primitives.h"
#include "scene/SceneMath.h"

namespace dravik {

class TZyp;
class TContainer;
class TUiLinks;
struct TNavigationState;

// ---- Tables -------------------------------------------------------------------------------------
// The panel's building types: an entry's index is the stored value, but the last entry's is 255.
inline constexpr std::array<const char*, 17> kBuildingTypeBoxItems = {
    "0 - Tower",     "1 - Keep",      "2 - Castle",      "3 - Citadel", "4 - Wall",
    "5  - Hospital", "6  - Refinery", "7  - ScienceLab", "8  - Wonder", "9  - Error",
    "10 - Error",    "11 - Error",    "12 - Error",      "13 - Error",  "14 - Stronghold",
    "15 - Light",    "-1 - Free"};
inline constexpr int kFreeTypeIndex = 16;

// Sites move on a grid of this spacing in x and z.
inline constexpr double kSiteGrid = 600;

// The end point of each connection bit's line from the site's centre (bit i is 1 << i).
inline constexpr std::array<TVec3, 8> kConnectionEnds = {{{0, 0, 300},
                                                          {-300, 0, 0},
                                                          {0, 0, -300},
                                                          {300, 0, 0},
                                                          {-300, 0, 300},
                                                          {300, 0, 300},
                                                          {-300, 0, -300},
                                                          {300, 0, -300}}};

// A site's marker colour by its player; none for other values (the frame's colour stays).
std::optional<TRGBA> PlayerColor(std::int32_t playerId);

// ---- Picking and selection ----------------------------------------------------------------------
constexpr std::uint32_t SitePickId(std::size_t index) {
  return static_cast<std::uint32_t>(index + 1);
}
// The site a selection id names (index + 1), or none.
std::optional<std::size_t> SelectedSite(const TQBBuilds& builds, int selectedId);

// ---- Write-back ---------------------------------------------------------------------------------
// Writes the sites back into their container as the walk reads them: nine lists, each the site
// count and one value per site, names and building names as string-table indices (a text not in
// the table is appended to it). The rest of the body stays as it was, and the record then
// describes the new block. Before anything is read or written the record must still describe its
// container's body: the same container, still in the document, its body at the version the walk
// read, the block inside it. Otherwise nothing is written and `ui` is told why. False then, and
// for a record without a container.
bool StoreBuildSites(TZyp& doc, TUiLinks& ui);

// What the window does after StoreChangedSites.
struct TStoredSites {
  bool Stored = false;            // the container changed: saving is enabled
  bool RefillStrings = false;     // names may have added strings: the string-table editor refills
  TContainer* Rebuild = nullptr;  // the container whose class-tree nodes are rebuilt in place
};
// Stores the sites when they changed (StoreBuildSites) and clears Changed once they are written.
TStoredSites StoreChangedSites(TZyp& doc, TUiLinks& ui);

// ---- Editing ------------------------------------------------------------------------------------
// Appends a copy of site `index` named "buildHere00<n>" for the least n from 1 that no site has
// (its label "00<n>"); NamesAdded is set. Returns the new site's index, or -1 for an index that
// names no site.
int AddBuildSite(TQBBuilds& builds, int index);
// Moves x and z to the nearest multiples of 600, a half going to the even multiple; y stays.
void SnapToGrid(TVec3D& point);
// The release of a site's move drag: with Ctrl the selected site is first duplicated and the copy
// becomes the selection; the offset is snapped to the grid and added to the selected site's
// position. False, changing nothing, when the selection names no site.
bool MoveSelectedSite(TQBBuilds& builds, int& selectedId, bool ctrlHeld, TVec3D offset);

// Where the building sites stand: every site is drawn relative to this point.
inline constexpr double kSiteOriginX = -300, kSiteOriginZ = -300;

// The move drag of the selected site at `sitePosition`, once a frame before the frame draws it:
// while state.Moving, the point under the mouse on the restricted axis or plane at the site
// (ManipHitPoint; a ray that meets nothing keeps the last one), the drag's start on its first
// frame (MoveStarted is cleared, DragStart set) and the displacement since (DragOffset), which the
// frame draws the site moved by. Placed at the frame projection of the state's camera; a view of
// no size places nothing.
struct TSiteDrag {
  // The manipulator's modelview, at the site as dragged, while the Move tool is down.
  std::optional<TMatrix> GizmoMatrix;
  // This frame took the drag's start: the sites are about to change.
  bool Started = false;
};
TSiteDrag EvaluateSiteDrag(TNavigationState& state, const TVec3D& sitePosition, bool moveToolDown);

// ---- The marker ---------------------------------------------------------------------------------
// What one site draws at its place (the frame has translated there and set the colour: white,
// yellow for the selected site, or its pick colour in pick frames). Outside pick frames the caller
// saves the current colour and lighting before Body and restores them after it, then draws Links
// with lighting and the depth test off, then the label.
struct TSiteMarker {
  // The shape by building type (14 a pyramid, 15 a lamp with a white post, else a cube, half size
  // 100) in the player's colour, and a yellow star for a victory location. In a pick frame
  // everything is unlit and keeps the pick colour.
  TPrimitives Body;
  // Normal frames only: a line per connection bit in the frame's colour, to be drawn with lighting
  // and the depth test off.
  TPrimitives Links;
  // Normal frames only: the label beside the origin (DrawTextLabel); empty draws nothing.
  std::string Label;
};
TSiteMarker DrawBuildSite(const TBuildData& site, bool pick);

// ---- The side panel -----------------------------------------------------------------------------
// The values of the panel's controls.
struct TSiteControls {
  std::string Name;
  bool HaveStar = false;
  int TypeIndex = 0;             // entry of kBuildingTypeBoxItems
  double PlayerId = 0;           // the edit holds 0 to 4
  std::uint8_t Connections = 0;  // the eight check boxes, ChLink00 in bit 0
  friend bool operator==(const TSiteControls&, const TSiteControls&) = default;
};
struct TSitePanelView {
  bool Enabled = false;  // the controls and the Update and Delete buttons
  TSiteControls Controls;
};
// What the panel shows: the selected site, with types above 16 on the last entry and the player
// held to the edit's range, as the controls will hold them. Disabled when no site is selected.
TSitePanelView SitePanelFor(const TQBBuilds& builds, int selectedId);
// The selected site takes the values of the controls that differ from what the panel showed:
// Name (NamesAdded set), Victory, BuildingType (the last entry stores 255), PlayerId (rounded to
// the nearest integer) and Connections. A control left alone leaves its field as stored. Changed
// is set when a field was written; true then.
bool UpdateSelectedSite(TQBBuilds& builds, int selectedId, const TSiteControls& shown,
                        const TSiteControls& now);
// Removes the selected site; the selection then names the site that moved into its place (none
// after the last). False when no site is selected.
bool DeleteSelectedSite(TQBBuilds& builds, int selectedId);

// A line of the connection picture, end points included, in its pixels.
struct TPanelLine {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  friend bool operator==(const TPanelLine&, const TPanelLine&) = default;
};
// The connection picture: a line from the centre (width div 2, height div 2) to the edge or
// corner of each ticked direction, +Z to the right and +X up, in bit order.
std::vector<TPanelLine> ConnectionLines(int width, int height, std::uint8_t connections);

}  // namespace dravik
