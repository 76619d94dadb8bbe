// Scripts of animation and world data: the clip library, animation channels and infos, the
// exported level data with its building sites, the detail objects and the path-finder data.
#include <vector>

#include "document/Format.h"
#include "schema/AddValue.h"
#include "schema/ClipLibraryLayout.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

void SetNodeImage(TClassNode* node, TNodeImage image) { node->SetImage(image); }

// ---- Clip library -------------------------------------------------------------------------------

// The channel table and the clips, each clip without its tracks. The node keeps the caption it was
// added with: the library's name is read after it.
void ClipLibrary(TWalkState& st) {
  const TRefReaders refs = Refs(st);
  TContainer* c = st.Container;
  ByteReader& r = st.Cursor;
  const bool isQC = (st.Editions & kQC) != 0;

  std::string libraryName;
  refs.StringRef(r, c, libraryName);
  c->Name = std::move(libraryName);

  const std::uint32_t channels = ReadClipChannelCount(r);
  TClassNode* keyTypes = st.ContainerNode->Add(Format("\"%s\" KeyTypes[%d]", {c->Name, channels}));
  for (std::uint32_t i = 0; i < channels; ++i) {
    const TClipChannelLayout ch = ReadClipChannel(r, refs, c);
    const std::string text = Format("%s.%s", {ch.NodeName, KeyTypeName(ch.KeyType)});
    keyTypes->Add(Format("#%d = %s", {i, text}), kImgChannel);
  }

  const std::uint32_t clips = ReadClipCount(r);
  TClassNode* clipsNode = st.ContainerNode->Add(Format("Clips[%d]", {clips}));
  for (std::uint32_t i = 0; i < clips; ++i) {
    const TClipLayout clip = ReadClipHead(r, refs, c, channels, isQC);
    clipsNode->Add(Format("\"%s\" (%.2fs)", {clip.Name, clip.Duration}), kImgClip);
    for (std::uint32_t t = 0; t < clip.TrackCount; ++t) ReadClipTrack(r, clip, t);
  }
}

// Library name, channel count and clip count of an empty library.
void ClipLibrarySynth(std::vector<std::uint8_t>& body, std::uint8_t) {
  body.insert(body.end(), 1 + 4 + 4, 0);
}

// ---- Parallel lists -----------------------------------------------------------------------------

// A list stored as a count and its values. The count comes from the file: the values it stands
// for must fit in the bytes left (a value of a string index takes at least one) before anything
// is made for them.
std::int32_t ListCount(TWalkState& st, TValueKind kind) {
  const std::int32_t count = ReadVarInt(st.Cursor);
  st.Count = count;
  const std::uint64_t least = IsVarIntKind(kind) ? 1 : KindSize(kind);
  st.Cursor.Need(static_cast<std::uint64_t>(count) * least);
  return count;
}

// The first list of a parallel group, its count already read: its values under `under`, labelled
// "%s [%d]" with their number from 1 when `numbered`, else with the label alone. The value nodes
// are returned, for the later lists of the group to hang their values under.
std::vector<TClassNode*> FirstList(TWalkState& st, std::int32_t count, TClassNode* under,
                                   const char* label, TValueKind kind, bool numbered) {
  std::vector<TClassNode*> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string caption = numbered ? Format("%s [%d]", {label, i}) : std::string(label);
    entries.push_back(AddValue(st, under, caption, kind, false));
  }
  return entries;
}

// A later list of a parallel group: value i hangs under entry i of the first list. A list longer
// than the first has no entry for its extra values; they hang under the container node.
// `each(i, value)` follows every value that has an entry, with a cursor at the value's first byte
// in the body as it is after the value was read (a remap walk may have given it a new one).
template <typename Each>
void LaterList(TWalkState& st, const std::vector<TClassNode*>& entries, const char* label,
               TValueKind kind, Each&& each) {
  const std::int32_t count = ListCount(st, kind);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::size_t start = st.Cursor.Pos();
    if (at < entries.size()) {
      AddValue(st, entries[at], label, kind, false);
      each(at, st.Container->Reader(start));
    } else {
      AddValue(st, st.ContainerNode, label, kind, false);
    }
  }
}

void LaterList(TWalkState& st, const std::vector<TClassNode*>& entries, const char* label,
               TValueKind kind) {
  LaterList(st, entries, label, kind, [](std::size_t, const ByteReader&) {});
}

template <std::size_t N>
void EmptyCounts(std::vector<std::uint8_t>& body, std::uint8_t) {
  body.insert(body.end(), N, 0);
}

// ---- Exported level data ------------------------------------------------------------------------

// Reference points: their names under "wfRef", then their positions and orientations under them.
void BroltReferencePoints(TWalkState& st) {
  TClassNode* group = st.ContainerNode->Add("wfRef");
  const std::int32_t count = ListCount(st, vkString);
  const auto points = FirstList(st, count, group, "RefPointName", vkString, true);
  LaterList(st, points, "RefPointPosition", vkVector3);
  LaterList(st, points, "RefPointOrientation", vkVector3);
}

// The building sites: the names under "buildHere", then eight lists of their values. A display
// walk also copies them into the document's site record for the building-site editor. The record
// is taken over only once the whole block has been read, so that a block that fails part-way
// never leaves the editor a record whose end it does not know; a remap walk leaves it alone.
void BroltBuildingSites(TWalkState& st) {
  TZyp& doc = *st.Doc;
  const std::size_t start = st.Cursor.Pos();
  const std::int32_t count = ListCount(st, vkString);
  const bool fill = count > 0 && !st.Remap;
  TQBBuilds builds;
  if (fill) {
    builds.Count = count;
    builds.Container = st.Container;
    builds.Node = st.ContainerNode;
    builds.BlockStart = start;
    builds.Sites.resize(static_cast<std::size_t>(count));
  }
  auto site = [&](std::size_t i) -> TBuildData* { return fill ? &builds.Sites[i] : nullptr; };

  TClassNode* group = st.ContainerNode->Add("buildHere");
  std::vector<TClassNode*> nodes;
  nodes.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 1; i <= count; ++i) {
    TClassNode* node = AddValue(st, group, Format("BPName [%d]", {i}), vkString, false);
    SetNodeImage(node, kImgBuildSite);
    nodes.push_back(node);
    if (TBuildData* s = site(nodes.size() - 1)) {
      s->Name = st.LastString;
      s->Label = s->Name.size() > 9 ? s->Name.substr(9) : std::string();
    }
  }

  LaterList(st, nodes, "BPPosition", vkVector3, [&](std::size_t i, ByteReader v) {
    if (TBuildData* s = site(i))
      for (float& f : s->Position) f = v.F32();
  });
  LaterList(st, nodes, "BPVictoryLocation", vkBool, [&](std::size_t i, ByteReader v) {
    const std::uint8_t victory = v.U8();
    if (victory != 0) SetNodeImage(nodes[i], kImgVictorySite);
    if (TBuildData* s = site(i)) s->Victory = victory;
  });
  LaterList(st, nodes, "BPBuildingType", vkEnum8, [&](std::size_t i, ByteReader v) {
    const std::uint8_t type = v.U8();
    if (type == kBuildingStronghold) SetNodeImage(nodes[i], kImgStrongholdSite);
    if (type == kBuildingLight) SetNodeImage(nodes[i], kImgLightSite);
    if (TBuildData* s = site(i)) s->BuildingType = type;
  });
  LaterList(st, nodes, "BPBonusType", vkInt8, [&](std::size_t i, ByteReader v) {
    if (TBuildData* s = site(i)) s->BonusType = v.U8();
  });
  LaterList(st, nodes, "BPBuildingName", vkString, [&](std::size_t i, const ByteReader&) {
    if (TBuildData* s = site(i)) s->BuildingName = st.LastString;
  });
  LaterList(st, nodes, "BPBuildingPlayerId", vkInt32, [&](std::size_t i, ByteReader v) {
    if (TBuildData* s = site(i)) s->PlayerId = v.I32();
  });
  LaterList(st, nodes, "BPBuildingOrientation", vkFloat, [&](std::size_t i, ByteReader v) {
    if (TBuildData* s = site(i)) s->Orientation = v.F32();
  });
  LaterList(st, nodes, "BPBuildingConnections", vkInt8, [&](std::size_t i, ByteReader v) {
    if (TBuildData* s = site(i)) s->Connections = v.U8();
  });

  if (fill) {
    builds.BlockEnd = st.Cursor.Pos();
    builds.ContainerSerial = st.Container->Serial();
    builds.BodyVersion = st.Container->Version();
    // The flags belong to the editing session, not to what was read.
    builds.Changed = doc.QBBuilds.Changed;
    builds.NamesAdded = doc.QBBuilds.NamesAdded;
    doc.QBBuilds = std::move(builds);
    // The record names this node: a walk of the container elsewhere must name its own.
    MarkOutsideEffect(st);
  }
}

// Phantom shapes: sphere names under "pSphere", box names under "pCube", then their positions,
// radii and extents under them.
void BroltPhantomShapes(TWalkState& st) {
  const std::int32_t sphereCount = ListCount(st, vkString);
  TClassNode* sphereGroup = st.ContainerNode->Add("pSphere");
  const auto spheres = FirstList(st, sphereCount, sphereGroup, "PhantomSphereName", vkString, true);
  const std::int32_t boxCount = ListCount(st, vkString);
  TClassNode* boxGroup = st.ContainerNode->Add("pCube");
  const auto boxes = FirstList(st, boxCount, boxGroup, "PhantomBoxName", vkString, true);
  LaterList(st, spheres, "PhantomSpherePosition", vkVector3);
  LaterList(st, boxes, "PhantomBoxPosition", vkVector3);
  LaterList(st, spheres, "PhantomSphereRadius", vkFloat);
  LaterList(st, boxes, "PhantomBoxExtents", vkVector3);
}

// The scenery effects: a reference list whose node is there even when it is empty. Like any list
// node it carries the list's handle, so that containers can be inserted into the list.
void BroltSceneryEffects(TWalkState& st) {
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  st.Cursor.Need(static_cast<std::uint64_t>(count));  // a reference takes at least one byte
  TClassNode* node = st.ContainerNode->Add("SceneryEffects", kImgPlain, st.Container->SetHandle);
  st.ListNode = node;
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, node);
}

// ---- Detail objects -----------------------------------------------------------------------------

// The file paths under the container node, then four lists of values under them.
void DetailObjectLists(TWalkState& st) {
  const std::int32_t count = ListCount(st, vkString);
  const auto objects =
      FirstList(st, count, st.ContainerNode, "DetailObjectFilePath", vkString, false);
  LaterList(st, objects, "DetailObjectScriptName", vkString);
  LaterList(st, objects, "DetailObjectPosition", vkVector3);
  LaterList(st, objects, "DetailObjectOrientation", vkAngles3);
  LaterList(st, objects, "DetailObjectScale", vkVector3);
}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterAnimationWorldScripts(TScriptSet& set) {
  set.Add({XTypes::XAnimClipLibrary}, {
      ParentImage(kImgClipLibrary),
      DRAVIK_SPECIAL_SYNTH(ClipLibrary, ClipLibrarySynth)});
  set.Add({XTypes::XAnimChannel}, {
      Field("MustContribute", vkBool),
      Field("IsWeighted", vkBool),
      Field("IsStatic", vkBool),
      Field("IsLinear", vkBool),
      Names(InfinityNames, 5),
      Field("PreInfinity", vkEnum32),
      Field("PostInfinity", vkEnum32)});
  set.Add({XTypes::XAnimInfo}, {});
  set.Add({XTypes::XExpandedAnimInfo}, {});
  // Only edition QB stores the level data; the others read nothing.
  set.Add({XTypes::XBroltExportedData}, {
      If(Ed(kQB), {
        Names(EpochNames, 3),
        Field("Epoch", vkEnum8),
        Field("FogNear", vkFloat),
        Field("FogFar", vkFloat),
        Field("FogType", vkInt8),
        Names(SkyBoxNames, 19),
        Field("SkyBoxType", vkEnum8),
        Field("SkyBoxPosition", vkVector3),
        Names(WaterTypeNames, 3),
        Field("WaterType", vkEnum8),
        Field("WaterHeight", vkFloat),
        Names(BuildingTypeNames, 16),
        DRAVIK_SPECIAL_SYNTH(BroltReferencePoints, EmptyCounts<3>),
        DRAVIK_SPECIAL_SYNTH(BroltBuildingSites, EmptyCounts<9>),
        DRAVIK_SPECIAL_SYNTH(BroltPhantomShapes, EmptyCounts<6>),
        DRAVIK_SPECIAL_SYNTH(BroltSceneryEffects, EmptyCounts<1>)})});
  set.Add({XTypes::XDetailObjectsData}, {
      DRAVIK_SPECIAL_SYNTH(DetailObjectLists, EmptyCounts<5>)});
  set.Add({XTypes::XPathFinderData}, {});
}
// clang-format on

}  // namespace dravik
