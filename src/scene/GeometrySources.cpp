#include "scene/GeometrySources.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "scene/GeometryBodies.h"
#include "scene/GeometryDamage.h"

namespace dravik {

namespace {

bool Is(const TContainer* c, XTypes type) { return c && c->Type == type; }
bool IsIndexList(const TContainer* c) {
  return Is(c, XTypes::XIndexSet) || Is(c, XTypes::XIndexSet8);
}

// Whether a body holds the count of its array: a vertex data set that does not gives nothing, and
// one of the same name before it stays.
bool CountReadable(const TContainer& c) {
  try {
    StoredArray(c);
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

// One set's sources, step by step as the readers go.
class TSourceSteps {
 public:
  TSourceSteps(const TContainers* list, const TContainer& set) : list_(list) {
    s_.Containers = list;
    s_.Set = &set;
  }

  TGeometrySources Run() {
    const TContainer& set = *s_.Set;
    TGeometrySetFields f;
    try {
      f = GeometrySetFields(set);
    } catch (const EReadError&) {
      s_.FieldsCut = true;
      return std::move(s_);
    }
    s_.Strip = f.Strip;
    faceFrom_ = &set;
    faceRef_ = f.Faces;
    weightFrom_ = &set;
    switch (set.Type) {
      case XTypes::XPsGeoSet: PsGeoSet(f); break;
      case XTypes::XIndexedCustomTriangleSet:
      case XTypes::XIndexedCustomTriangleStripSet:
        if (!CustomSet(f)) return std::move(s_);
        break;
      case XTypes::XIndexedTriangleSet:
      case XTypes::XIndexedTriangleStripSet:
        if (!IndexedSet(f)) return std::move(s_);
        break;
      default: return std::move(s_);
    }
    if (const TContainer* w = Linked(*weightFrom_, weightRef_, "weights");
        Is(w, XTypes::XWeightSet) || Is(w, XTypes::XPaletteWeightSet))
      s_.Weights = w;
    Faces();
    return std::move(s_);
  }

 private:
  // The container a reference names. One the file does not hold is named for the container that
  // makes the reference, its first such reference only.
  const TContainer* Linked(const TContainer& from, std::int32_t id, const char* what) {
    const TContainer* c = ContainerAt(list_, id);
    if (id != 0 && !c &&
        std::none_of(s_.Missing.begin(), s_.Missing.end(),
                     [&from](const TDamagedContainer& d) { return d.Container == &from; }))
      s_.Missing.push_back({&from, MissingContainerMessage(from, id, what)});
    return c;
  }

  // The streams are taken by their containers' names; the last readable one of a name is read.
  // Skin weights are read with the bone numbers met before them, if any.
  void PsGeoSet(const TGeometrySetFields& f) {
    s_.VertexDataCount = f.VertexDataCount;
    s_.VertexData = f.VertexData;
    ByteReader refs(f.VertexData);
    const TContainer* skinIndices = nullptr;
    for (std::uint64_t i = 0; i < f.VertexDataCount; ++i) {
      const TContainer* data = Linked(*s_.Set, ReadVarInt(refs), "vertex data");
      if (!Is(data, XTypes::XPsVertexDataSet) || !CountReadable(*data)) continue;
      // Read without keeping a built name: the damage check reads these sets on several threads
      // while zypdump's listing reads the same names.
      const std::string name = data->Name.Text();
      if (name == "INvert.Position") s_.Positions = data;
      else if (name == "INvert.Normal") s_.Normals = data;
      else if (name == "INvert.Colour") s_.Colours = data;
      else if (name == "INvert.TexCoord1") s_.TexCoords1 = data;
      else if (name == "INvert.TexCoord2") s_.TexCoords2 = data;
      else if (name == "INvert.skinIndxs") skinIndices = data;
      else if (name == "INvert.skinWeights" && skinIndices) {
        s_.SkinIndices = skinIndices;
        s_.SkinWeights = data;
      }
    }
  }

  // The vertices of the first system stream of the stream set; the weights the stream set names.
  bool CustomSet(const TGeometrySetFields& f) {
    const TContainer* streams = Linked(*s_.Set, f.Streams, "streams");
    if (!Is(streams, XTypes::XStreamSet)) return false;
    s_.StreamSet = streams;
    TStreamSetFields fields;
    try {
      fields = StreamSetFields(*streams);
    } catch (const EReadError&) {
      return false;
    }
    weightFrom_ = streams;
    weightRef_ = fields.Weights;
    if (const TContainer* system = Linked(*streams, fields.System, "system stream");
        Is(system, XTypes::XSystemStream))
      s_.Positions = system;
    return true;
  }

  bool IndexedSet(const TGeometrySetFields& f) {
    const TContainer& set = *s_.Set;
    if (s_.Strip) {
      const TContainer* faces = Linked(set, faceRef_, "faces");
      if (Is(faces, XTypes::XMultiIndexSet)) MultiIndexSet(*faces);
    }
    s_.HasBox = true;
    s_.Box = f.Box;
    s_.ColourSetId = f.Colours;
    weightRef_ = f.Weights;

    const TContainer* coords = Linked(set, f.Coords, "vertices");
    if (!Is(coords, XTypes::XCoord3fSet) && !Is(coords, XTypes::XCoord3sSet_1uScale)) return false;
    s_.Positions = coords;

    // A set the file does not hold is passed over: the faces do not need it.
    if (const TContainer* normals = Linked(set, f.Normals, "normals")) {
      if (!Is(normals, XTypes::XNormal3fSet) && !Is(normals, XTypes::XNormal3sSet_1uScale))
        return false;
      s_.Normals = normals;
    }
    if (const TContainer* colours = Linked(set, f.Colours, "colours")) {
      if (Is(colours, XTypes::XColor4ubSet)) s_.Colours = colours;
      else if (!Is(colours, XTypes::XConstColorSet)) return false;
    }
    if (const TContainer* coordSet = Linked(set, f.TexCoords, "texture coordinates")) {
      if (Is(coordSet, XTypes::XTexCoord2fSet)) {
        s_.TexCoords1 = coordSet;
      } else if (Is(coordSet, XTypes::XMultiTexCoordSet)) {
        MultiTexCoordSet(*coordSet);
      } else {
        return false;
      }
    }
    return true;
  }

  // Its four index lists, as many as its body holds references for; the faces are the position
  // list.
  void MultiIndexSet(const TContainer& multi) {
    s_.MultiIndex = &multi;
    std::int32_t refs[4] = {};
    try {
      ByteReader r = multi.Reader(TContainer::Body());
      for (std::int32_t& id : refs) id = ReadVarInt(r);
    } catch (const EReadError&) {
      // The references after the end are none.
    }
    for (std::size_t i = 0; i < 4; ++i) s_.IndexLists[i] = Linked(multi, refs[i], "index list");
    faceRef_ = refs[0];
    faceFrom_ = &multi;
  }

  // Unit 1 from the second set, unit 0 from the first; only the sets the list holds.
  void MultiTexCoordSet(const TContainer& coordSet) {
    s_.MultiTexCoords = &coordSet;
    std::int32_t first = 0, second = 0;
    try {
      ByteReader r = coordSet.Reader(TContainer::Body());
      const std::uint64_t count = ReadVarIntCount(r);
      if (count >= 1) first = ReadVarInt(r);
      if (count >= 2) second = ReadVarInt(r);
    } catch (const EReadError&) {
      // The sets after the end are none.
    }
    const TContainer* unit1 = Linked(coordSet, second, "texture coordinates");
    const TContainer* unit0 = Linked(coordSet, first, "texture coordinates");
    if (Is(unit1, XTypes::XTexCoord2fSet)) s_.TexCoords2 = unit1;
    if (Is(unit0, XTypes::XTexCoord2fSet)) s_.TexCoords1 = unit0;
  }

  void Faces() {
    // The position list of a multi-index set was named already when the file lacks it.
    const TContainer* list = faceFrom_ == s_.MultiIndex && s_.MultiIndex
                                 ? ContainerAt(list_, faceRef_)
                                 : Linked(*faceFrom_, faceRef_, "faces");
    if (!IsIndexList(list)) return;
    s_.Faces = list;
    // A strip of bytes is read only as the position list of a multi-index set.
    s_.FacesFromPositionList = list->Type == XTypes::XIndexSet8 && s_.Strip;
  }

  const TContainers* list_;
  TGeometrySources s_;
  const TContainer* faceFrom_ = nullptr;
  std::int32_t faceRef_ = 0;
  const TContainer* weightFrom_ = nullptr;
  std::int32_t weightRef_ = 0;
};

}  // namespace

TGeometrySources GeometrySources(const TContainers* containers, const TContainer& set) {
  return TSourceSteps(containers, set).Run();
}

const TContainer* FaceIndexList(const TGeometrySources& s) {
  if (s.FacesFromPositionList) return s.MultiIndex ? s.IndexLists[0] : nullptr;
  return s.Faces;
}

// ---- Damage -------------------------------------------------------------------------------------

std::optional<THeldRecords> HeldRecords(const TContainer& c) {
  try {
    const TStoredArray a =
        c.Type == XTypes::XSystemStream ? SystemStreamLayout(c).Vertices : StoredArray(c);
    return THeldRecords{static_cast<std::size_t>(a.HeldCount()), !a.Short()};
  } catch (const EReadError&) {
    return std::nullopt;
  }
}

namespace {

// What an array a set reads holds, in records of its role (a vertex data set's bytes divided by
// `psRecordSize`).
std::optional<THeldRecords> HeldArray(IGeometryDamageNames& names, const TContainer& c,
                                      std::size_t psRecordSize) {
  std::optional<THeldRecords> held = names.Held(c);
  if (held && c.Type == XTypes::XPsVertexDataSet) held->Count /= psRecordSize;
  return held;
}

// Whether an index list of a multi-index set holds indices: an attribute is then put at the
// positions its list and the position list give, one for each vertex.
bool ListHoldsIndices(const TContainer* list) {
  if (!IsIndexList(list)) return false;
  const std::optional<THeldRecords> held = HeldRecords(*list);
  return held && held->Count > 0;
}

std::string FacesPastArrayMessage(const TContainer& indexSet, std::size_t used,
                                  const TContainer& array, std::size_t held, const char* what) {
  return Format("%s has faces that use %d vertices, but %s holds %d %s",
                {DamagedContainerName(indexSet), used, DamagedContainerName(array), held, what});
}

void NameFaceDamage(const TGeometrySources& s, std::size_t used, IGeometryDamageNames& names) {
  const TContainer* list = FaceIndexList(s);
  if (!list || used == 0) return;
  const std::optional<THeldRecords> positions =
      s.Positions ? HeldArray(names, *s.Positions, 12) : THeldRecords{0, true};
  if (!positions) return;
  const std::size_t vertices = positions->Count;
  if (used > vertices) {
    if (positions->Whole)
      names.Name(*list, FacesPastVerticesMessage(*list, used, s.Positions ? *s.Positions : *s.Set,
                                                 vertices));
    return;
  }
  struct TFacesArray {
    const TContainer* Array;
    std::size_t PsRecordSize;
    const char* What;
    bool Reindexed;  // one for each vertex
  };
  const TFacesArray attributes[] = {
      {s.Normals, 12, "normals",
       Is(s.Normals, XTypes::XNormal3sSet_1uScale) && ListHoldsIndices(s.IndexLists[1])},
      {s.Colours, 16, "colours",
       Is(s.Colours, XTypes::XColor4ubSet) && ListHoldsIndices(s.IndexLists[2])},
      {s.TexCoords1, 8, "texture coordinates",
       !s.MultiTexCoords && Is(s.TexCoords1, XTypes::XTexCoord2fSet) &&
           ListHoldsIndices(s.IndexLists[3])},
      {s.TexCoords2, 8, "texture coordinates", false},
  };
  // A set stored empty is taken as none, as the drawing takes empty normals and colours: an
  // untextured shape may well name an empty set of texture coordinates.
  for (const TFacesArray& a : attributes) {
    if (!a.Array || a.Reindexed) continue;
    const std::optional<THeldRecords> held = HeldArray(names, *a.Array, a.PsRecordSize);
    if (held && held->Whole && held->Count > 0 && held->Count < used)
      names.Name(*list, FacesPastArrayMessage(*list, used, *a.Array, held->Count, a.What));
  }
}

void NameWeightDamage(const TGeometrySources& s, std::size_t weightColumns, const TEdition& edition,
                      IGeometryDamageNames& names) {
  if (!s.Weights) return;
  std::uint64_t vertices = 0;
  if (s.Positions)
    if (const std::optional<THeldRecords> positions = HeldArray(names, *s.Positions, 12))
      vertices = positions->Count;
  // With the bones unknown a vertex may hold as few as two pairs (a node of one or two bones):
  // only weights short even of those are named.
  try {
    const TWeightLayout w =
        WeightLayout(*s.Weights, vertices, weightColumns ? weightColumns : 2, edition.IsQUT());
    if (w.Rows < vertices)
      names.Name(*s.Weights, Format("%s ends after the weights of %d of its %d vertices",
                                    {DamagedContainerName(*s.Weights), w.Rows, vertices}));
  } catch (const EReadError&) {
    names.Name(*s.Weights, DamagedBodyMessage(*s.Weights));
  }
}

void NameSkinDamage(const TGeometrySources& s, IGeometryDamageNames& names) {
  if (!s.SkinIndices || !s.SkinWeights) return;
  const std::optional<THeldRecords> weights = HeldArray(names, *s.SkinWeights, 12);
  const std::optional<THeldRecords> bones = HeldArray(names, *s.SkinIndices, 3);
  if (!weights || !bones || bones->Count >= weights->Count) return;
  names.Name(*s.SkinIndices,
             SkinBonesMessage(*s.SkinIndices, bones->Count, *s.SkinWeights, weights->Count));
}

}  // namespace

void NameGeometrySetDamage(const TGeometrySources& s, std::size_t used, std::size_t weightColumns,
                           const TEdition& edition, IGeometryDamageNames& names) {
  if (s.FieldsCut) {
    names.Name(*s.Set, Format("%s ends before its fields", {DamagedContainerName(*s.Set)}));
    return;
  }
  for (const TDamagedContainer& d : s.Missing) names.Name(*d.Container, d.Message);
  for (const TContainer* c : {s.MultiIndex, s.StreamSet, s.Positions, s.Normals, s.Colours,
                              s.MultiTexCoords, s.TexCoords2, s.TexCoords1})
    if (c) names.Body(*c);
  for (const TContainer* list : s.IndexLists)
    if (IsIndexList(list)) names.Body(*list);
  // Every vertex data set of the list is read, whatever its name.
  ByteReader refs(s.VertexData);
  for (std::uint64_t i = 0; i < s.VertexDataCount; ++i)
    if (const TContainer* data = ContainerAt(s.Containers, ReadVarInt(refs));
        Is(data, XTypes::XPsVertexDataSet))
      names.Body(*data);
  if (s.Faces && !s.FacesFromPositionList) names.Body(*s.Faces);
  NameWeightDamage(s, weightColumns, edition, names);
  NameSkinDamage(s, names);
  NameFaceDamage(s, used, names);
}

}  // namespace dravik
