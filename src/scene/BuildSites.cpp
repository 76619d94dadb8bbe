/*
 * Implements the building-site editor's logic: player colours and selection lookup, the write-back
 * of the site record into its container, duplicating, snapping, moving, editing and deleting
 * sites, the per-frame drag placement, the marker primitives and the connection picture. Every
 * edit works on doc.QBBuilds.Sites and sets Changed (and NamesAdded when a name may need a new
 * string); StoreChangedSites later serialises the list through StoreBuildSites. StoreBuildSites
 * first checks with StaleReason that the record still matches its container's body. Selection ids
 * are always the site index plus one, resolved by SelectedSite.
 */
#include "scene/BuildSites.h"

#include <algorithm>
#include <cmath>

#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "scene/ViewMaths.h"
#include "scene/ViewNavigation.h"

namespace dravik {

namespace {

// Half the edge of the cube and pyramid markers.
constexpr float kMarkerHalfSize = 100;
constexpr TRGBA kWhite{1, 1, 1, 1};
constexpr TRGBA kYellow{1, 1, 0, 1};

// Maps 0–255 channels to 0–1 with full alpha, e.g. Rgb(255, 0, 0) is {1, 0, 0, 1}.
constexpr TRGBA Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, 1};
}

// The site's label: its name without the first 9 characters ("buildHere").
std::string LabelOf(const std::string& name) { return name.size() > 9 ? name.substr(9) : ""; }

// The record still describes the body of a container of the document.
const char* StaleReason(const TZyp& doc) {
  const TQBBuilds& b = doc.QBBuilds;
  // Compared by address only: a container that left the document must not be read.
  const auto it = std::find_if(doc.Containers.begin(), doc.Containers.end(),
                               [&](const auto& c) { return c.get() == b.Container; });
  // No container at the recorded address is left in the document.
  if (it == doc.Containers.end()) return "their container is no longer in the document";
  const TContainer& c = **it;
  // A container is at that address but its serial differs, so it is not the one the walk read.
  if (c.Serial() != b.ContainerSerial) return "their container is no longer in the document";
  // The body was changed after the walk read it, so BlockStart and BlockEnd may no longer point at
  // the sites.
  if (c.Version() != b.BodyVersion) return "their container was changed since they were read";
  // The block must lie inside the body: BlockStart ≤ BlockEnd ≤ Size.
  if (b.BlockStart > b.BlockEnd || b.BlockEnd > static_cast<std::size_t>(c.Size()))
    return "their place lies outside their container";
  return nullptr;
}

}  // namespace

// Only ids 0 to 4 have a colour; any other id gives none, and the marker keeps the frame's colour.
std::optional<TRGBA> PlayerColor(std::int32_t playerId) {
  switch (playerId) {
    case 0: return Rgb(187, 186, 41);
    case 1: return Rgb(46, 166, 47);
    case 2: return Rgb(181, 37, 37);
    case 3: return Rgb(37, 102, 181);
    case 4: return Rgb(124, 139, 138);
    default: return std::nullopt;
  }
}

// Ids are one-based: with 3 sites, id 3 gives index 2, while 0, negatives and 4 give none.
std::optional<std::size_t> SelectedSite(const TQBBuilds& builds, int selectedId) {
  if (selectedId < 1 || static_cast<std::size_t>(selectedId) > builds.Sites.size())
    return std::nullopt;
  return static_cast<std::size_t>(selectedId - 1);
}

// ---- Write-back ---------------------------------------------------------------------------------

bool StoreBuildSites(TZyp& doc, TUiLinks& ui) {
  TQBBuilds& b = doc.QBBuilds;
  // A record with no container fails silently, without a message.
  if (!b.Container) return false;
  if (const char* reason = StaleReason(doc)) {
    ui.ShowMessage(Format("The building sites were not written: %s.", {std::string(reason)}),
                   kCaptionError);
    return false;
  }

  std::vector<std::uint8_t> block;
  // The same count n starts each of the nine lists.
  const auto n = static_cast<std::uint32_t>(b.Sites.size());
  ByteWriter w(block);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) doc.WriteStringRef(block, s.Name);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites)
    for (float f : s.Position) w.F32(f);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) w.U8(s.Victory);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) w.U8(s.BuildingType);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) w.U8(s.BonusType);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) doc.WriteStringRef(block, s.BuildingName);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) w.I32(s.PlayerId);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) w.F32(s.Orientation);
  w.VarInt(n);
  for (const TBuildData& s : b.Sites) w.U8(s.Connections);

  // Only the range [BlockStart, BlockEnd) is replaced; bytes before and after it stay.
  b.Container->Splice(b.BlockStart, b.BlockEnd, block);
  b.Count = static_cast<std::int32_t>(n);
  // The new block may be longer or shorter, so BlockEnd follows its size for the next splice.
  b.BlockEnd = b.BlockStart + block.size();
  // The version after the splice is recorded, so the next StaleReason check still passes.
  b.BodyVersion = b.Container->Version();
  return true;
}

TStoredSites StoreChangedSites(TZyp& doc, TUiLinks& ui) {
  TStoredSites result;
  TQBBuilds& b = doc.QBBuilds;
  // When the store is refused, Changed stays set, so the next close or save tries again.
  if (!b.Changed || !StoreBuildSites(doc, ui)) return result;
  b.Changed = false;
  result.Stored = true;
  result.RefillStrings = b.NamesAdded;
  result.Rebuild = b.Container;
  return result;
}

// ---- Editing ------------------------------------------------------------------------------------

int AddBuildSite(TQBBuilds& builds, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= builds.Sites.size()) return -1;
  // There are fewer sites than candidates, so a free name is always found.
  std::string name;
  // Takes the least free n, e.g. with buildHere001 and buildHere002 taken it picks buildHere003; n
  // = 10 gives "buildHere0010".
  for (int n = 1;; ++n) {
    name = Format("buildHere00%d", {n});
    const bool taken = std::any_of(builds.Sites.begin(), builds.Sites.end(),
                                   [&](const TBuildData& s) { return s.Name == name; });
    if (!taken) break;
  }
  // Every other field is copied, position included, so the copy stands on the original until it is
  // moved.
  TBuildData copy = builds.Sites[static_cast<std::size_t>(index)];
  copy.Name = name;
  copy.Label = LabelOf(name);
  builds.Sites.push_back(std::move(copy));
  // Count is kept equal to the number of sites.
  builds.Count = static_cast<std::int32_t>(builds.Sites.size());
  builds.NamesAdded = true;
  return builds.Count - 1;
}

void SnapToGrid(TVec3D& point) {
  // Example: x = 900 gives 1.5, which rounds to 2, giving 1200; x = 1500 gives 2.5, which also
  // rounds to 2, giving 1200.
  point.x = kSiteGrid * RoundHalfEven(point.x / kSiteGrid);
  point.z = kSiteGrid * RoundHalfEven(point.z / kSiteGrid);
}

bool MoveSelectedSite(TQBBuilds& builds, int& selectedId, bool ctrlHeld, TVec3D offset) {
  const auto selected = SelectedSite(builds, selectedId);
  if (!selected) return false;
  std::size_t index = *selected;
  if (ctrlHeld) {
    // The site stays where it was; its copy moves.
    index = static_cast<std::size_t>(AddBuildSite(builds, static_cast<int>(index)));
    // The selection follows the copy: its index + 1.
    selectedId = static_cast<int>(SitePickId(index));
  }
  // Only the offset is snapped, not the resulting position, so a site off the grid keeps its
  // remainder; y is never snapped.
  SnapToGrid(offset);
  auto& p = builds.Sites[index].Position;
  // Added in double precision, then stored back as float.
  p[0] = static_cast<float>(p[0] + offset.x);
  p[1] = static_cast<float>(p[1] + offset.y);
  p[2] = static_cast<float>(p[2] + offset.z);
  builds.Changed = true;
  return true;
}

TSiteDrag EvaluateSiteDrag(TNavigationState& state, const TVec3D& sitePosition, bool moveToolDown) {
  TSiteDrag drag;
  // The camera is the frame's to change (its yaw wraps once a frame): a copy places the drag.
  TViewCamera camera = state.ViewCamera;
  const auto frame = FrameProjection(camera, state.ViewWidth, state.ViewHeight);
  // A view of no size leaves the drag empty and the state untouched.
  if (!frame) return drag;
  // A site is drawn at the site origin (-300, 0, -300) plus its position.
  TMatrixD at = GLProductD(TranslationMatrixD(kSiteOriginX, 0, kSiteOriginZ),
                           TranslationMatrixD(sitePosition.x, sitePosition.y, sitePosition.z));
  if (state.Moving) {
    PickManipulatorPoint(state.RestrictAxis, state.ManipHitPoint, state.DragPoint.X,
                         state.DragPoint.Y, {at, frame->Projection, frame->Viewport});
    // On the first frame of a move the start is the hit point itself, so DragOffset is zero then.
    if (state.MoveStarted) {
      state.MoveStarted = false;
      state.DragStart = state.ManipHitPoint;
      drag.Started = true;
    }
    state.DragOffset = state.ManipHitPoint - state.DragStart;
    // Only the drawn site and gizmo follow the offset; the stored position changes on release,
    // through MoveSelectedSite.
    at = GLProductD(at,
                    TranslationMatrixD(state.DragOffset.x, state.DragOffset.y, state.DragOffset.z));
  }
  if (moveToolDown) drag.GizmoMatrix = ToMatrix(at);
  return drag;
}

// ---- The marker ---------------------------------------------------------------------------------

TSiteMarker DrawBuildSite(const TBuildData& site, bool pick) {
  TSiteMarker m;
  // Pick frames draw everything unlit in the pick colour the frame set.
  auto add = [&](TPrimitive p, std::optional<TRGBA> colour) {
    // In pick frames the colour is dropped so the frame's pick colour stays.
    p.Color = pick ? std::nullopt : colour;
    p.Unlit = pick;
    m.Body.push_back(std::move(p));
  };
  const std::optional<TRGBA> player = PlayerColor(site.PlayerId);
  switch (site.BuildingType) {
    case kBuildingStronghold:
      for (TPrimitive& p : DrawPyramid(TPrimitiveMode::Quads, kMarkerHalfSize))
        add(std::move(p), player);
      break;
    case kBuildingLight:
      add(DrawLampHead(), player);
      add(DrawLampPost(), kWhite);
      break;
    default:
      for (TPrimitive& p : DrawCube(TPrimitiveMode::Quads, kMarkerHalfSize))
        add(std::move(p), player);
      break;
  }
  if (site.Victory != 0) add(DrawStar(), kYellow);
  // Pick frames return the body only: Links and Label stay empty.
  if (pick) return m;

  TPrimitive links;
  links.Mode = TPrimitiveMode::Lines;
  links.Unlit = true;
  // Each set bit adds one origin-to-end pair, e.g. Connections 0b101 gives lines to (0, 0, 300)
  // and (0, 0, -300).
  for (std::size_t bit = 0; bit < kConnectionEnds.size(); ++bit) {
    if ((site.Connections & (1u << bit)) == 0) continue;
    links.Vertices.push_back({});
    links.Vertices.push_back(kConnectionEnds[bit]);
  }
  // With no bits set, no line primitive is added at all.
  if (!links.Vertices.empty()) m.Links.push_back(std::move(links));
  m.Label = site.Label;
  return m;
}

// ---- The side panel -----------------------------------------------------------------------------

TSitePanelView SitePanelFor(const TQBBuilds& builds, int selectedId) {
  TSitePanelView view;
  const auto selected = SelectedSite(builds, selectedId);
  if (!selected) return view;
  const TBuildData& s = builds.Sites[*selected];
  view.Enabled = true;
  view.Controls.Name = s.Name;
  view.Controls.HaveStar = s.Victory != 0;
  // Types 16 and above show on the last entry, e.g. 255 or 20 both show as index 16.
  view.Controls.TypeIndex = std::min<int>(s.BuildingType, kFreeTypeIndex);
  // The player is held to 0–4, e.g. 7 shows as 4.
  view.Controls.PlayerId = std::clamp<double>(s.PlayerId, 0, 4);
  view.Controls.Connections = s.Connections;
  return view;
}

bool UpdateSelectedSite(TQBBuilds& builds, int selectedId, const TSiteControls& shown,
                        const TSiteControls& now) {
  const auto selected = SelectedSite(builds, selectedId);
  if (!selected) return false;
  TBuildData& s = builds.Sites[*selected];
  bool written = false;
  // Each control is compared with what was shown, not with the stored value, so a type of 20 shown
  // as 16 stays 20 unless the user changes it.
  if (now.Name != shown.Name) {
    // The label stays until the sites are read again.
    s.Name = now.Name;
    builds.NamesAdded = true;
    written = true;
  }
  if (now.HaveStar != shown.HaveStar) {
    s.Victory = now.HaveStar ? 1 : 0;
    written = true;
  }
  if (now.TypeIndex != shown.TypeIndex) {
    const int index = std::clamp(now.TypeIndex, 0, kFreeTypeIndex);
    // Index 16 stores kFreeBuildingType; every other index is stored as itself.
    s.BuildingType = index == kFreeTypeIndex ? kFreeBuildingType : static_cast<std::uint8_t>(index);
    written = true;
  }
  if (now.PlayerId != shown.PlayerId) {
    // Clamped first, then rounded half to even: 2.5 gives 2 and 3.5 gives 4.
    s.PlayerId = static_cast<std::int32_t>(RoundHalfEven(std::clamp(now.PlayerId, 0.0, 4.0)));
    written = true;
  }
  if (now.Connections != shown.Connections) {
    s.Connections = now.Connections;
    written = true;
  }
  if (written) builds.Changed = true;
  return written;
}

bool DeleteSelectedSite(TQBBuilds& builds, int selectedId) {
  const auto selected = SelectedSite(builds, selectedId);
  if (!selected) return false;
  // Later sites shift down by one, so the same id now names the next site.
  builds.Sites.erase(builds.Sites.begin() + static_cast<std::ptrdiff_t>(*selected));
  builds.Count = static_cast<std::int32_t>(builds.Sites.size());
  builds.Changed = true;
  return true;
}

std::vector<TPanelLine> ConnectionLines(int width, int height, std::uint8_t connections) {
  // Integer centre, e.g. width 101 gives cx 50; right and bottom are the last pixel, or 0 for an
  // empty picture.
  const int cx = width / 2, cy = height / 2;
  const int left = 0, top = 0, right = std::max(width - 1, 0), bottom = std::max(height - 1, 0);
  // By bit: right, down, left, up, down right, up right, down left, up left.
  const std::array<std::array<int, 2>, 8> ends = {{{right, cy},
                                                   {cx, bottom},
                                                   {left, cy},
                                                   {cx, top},
                                                   {right, bottom},
                                                   {right, top},
                                                   {left, bottom},
                                                   {left, top}}};
  std::vector<TPanelLine> lines;
  for (std::size_t bit = 0; bit < ends.size(); ++bit)
    if (connections & (1u << bit)) lines.push_back({cx, cy, ends[bit][0], ends[bit][1]});
  return lines;
}

}  // namespace dravik
