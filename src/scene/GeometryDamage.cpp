#include "scene/GeometryDamage.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "scene/GeometryBodies.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

std::string EndsAfter(const TContainer& c, const TStoredArray& a) {
  return Format("%s ends after %d of its %d %s",
                {DamagedContainerName(c), a.HeldCount(), a.Claimed, a.What});
}

// The reference lists of the sets that only lead to other sets, as the readers take them.
void ReadLinkFields(const TContainer& c) {
  ByteReader r = c.Reader(TContainer::Body());
  if (c.Type == XTypes::XMultiIndexSet) {
    SkipVarInts(r, 4);
  } else {
    const std::uint64_t n = ReadVarIntCount(r);
    SkipVarInts(r, n < 2 ? n : 2);
  }
}

bool IsLinkSetType(XTypes type) {
  return type == XTypes::XMultiIndexSet || type == XTypes::XMultiTexCoordSet;
}

// Whether the damage check looks at a container of this type.
bool IsChecked(XTypes type) {
  return IsStoredArrayType(type) || IsGeometrySetType(type) || IsLinkSetType(type) ||
         type == XTypes::XSystemStream || type == XTypes::XCollisionGeometry ||
         type == XTypes::XStreamSet;
}

// The vertices a geometry set draws its faces with: the container they are stored in (the set
// itself for a stream set without positions) and how many it holds; none when the readers would
// find no vertices to draw faces with at all.
struct TVertexSource {
  const TContainer* Container = nullptr;
  std::size_t Held = 0;
};

const TContainer* At(const TZyp& doc, std::int32_t id) {
  return id > 0 && id < doc.Containers.Count() ? doc.Containers[id] : nullptr;
}

TVertexSource VerticesOf(const TZyp& doc, const TContainer& set, const TGeometrySetFields& f) {
  TVertexSource v;
  const auto take = [&v](const TContainer& c, std::size_t held) {
    v.Container = &c;
    v.Held = held;
  };
  if (set.Type == XTypes::XIndexedTriangleSet || set.Type == XTypes::XIndexedTriangleStripSet) {
    const TContainer* coords = At(doc, f.Coords);
    if (!coords ||
        (coords->Type != XTypes::XCoord3fSet && coords->Type != XTypes::XCoord3sSet_1uScale))
      return v;
    take(*coords, StoredArray(*coords).HeldCount());
  } else if (set.Type == XTypes::XPsGeoSet) {
    // The last position stream of the list is the one the reader keeps.
    v.Container = &set;
    ByteReader refs(f.VertexData);
    for (std::uint64_t i = 0; i < f.VertexDataCount; ++i) {
      const TContainer* data = At(doc, ReadVarInt(refs));
      if (!data || data->Type != XTypes::XPsVertexDataSet ||
          std::string_view(data->Name) != "INvert.Position")
        continue;
      take(*data, StoredArray(*data).Held.size() / 12);
    }
  } else {
    const TContainer* streams = At(doc, f.Streams);
    if (!streams || streams->Type != XTypes::XStreamSet) return v;
    const TContainer* system = At(doc, StreamSetFields(*streams).System);
    if (!system || system->Type != XTypes::XSystemStream) return v;
    take(*system, SystemStreamLayout(*system).Vertices.HeldCount());
  }
  return v;
}

// The index list a geometry set's faces are read from; null when its faces are not read from one.
const TContainer* IndexListOf(const TZyp& doc, const TContainer& set, const TGeometrySetFields& f) {
  const TContainer* faces = At(doc, f.Faces);
  if (!faces) return nullptr;
  if (faces->Type == XTypes::XMultiIndexSet && set.Type == XTypes::XIndexedTriangleStripSet) {
    ByteReader r = faces->Reader(TContainer::Body());
    faces = At(doc, ReadVarInt(r));  // the position index list
    return faces && (faces->Type == XTypes::XIndexSet || faces->Type == XTypes::XIndexSet8)
               ? faces
               : nullptr;
  }
  // A strip of bytes is read only through a multi-index set.
  if (faces->Type == XTypes::XIndexSet8 && f.Strip) return nullptr;
  return faces->Type == XTypes::XIndexSet || faces->Type == XTypes::XIndexSet8 ? faces : nullptr;
}

// The first reference of a geometry set to a container the file does not hold.
std::optional<std::string> MissingReference(const TZyp& doc, const TContainer& set,
                                            const TGeometrySetFields& f) {
  const std::pair<std::int32_t, const char*> refs[] = {{f.Faces, "faces"},
                                                       {f.Coords, "vertices"},
                                                       {f.Normals, "normals"},
                                                       {f.Colours, "colours"},
                                                       {f.TexCoords, "texture coordinates"},
                                                       {f.Weights, "weights"},
                                                       {f.Streams, "streams"}};
  for (const auto& [id, what] : refs)
    if (id != 0 && !At(doc, id)) return MissingContainerMessage(set, id, what);
  ByteReader data(f.VertexData);
  for (std::uint64_t i = 0; i < f.VertexDataCount; ++i)
    if (const std::int32_t id = ReadVarInt(data); id != 0 && !At(doc, id))
      return MissingContainerMessage(set, id, "vertex data");
  return std::nullopt;
}

// The runs of slots that can hold containers the check looks at. A document keeps its containers
// grouped by type in the order of its type table, each run as long as its record counts, so the
// runs of other types are passed over without touching their containers; a document whose runs
// do not add up to its containers is looked at whole.
std::vector<std::pair<std::int32_t, std::int32_t>> CheckedRuns(const TZyp& doc) {
  const std::int32_t count = doc.Containers.Count();
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;
  std::int64_t slot = 1;
  for (const TZypTypeRecord& type : doc.Types) {
    const std::int64_t end = slot + type.Count();
    if (end > count) break;
    if (IsChecked(XTypeFromName(type.Name())))
      runs.emplace_back(static_cast<std::int32_t>(slot), static_cast<std::int32_t>(end));
    slot = end;
  }
  if (slot != count) return {{1, count}};
  return runs;
}

}  // namespace

std::string DamagedContainerName(const TContainer& c) { return ContainerCaption(c, {}); }

std::optional<std::string> ShortGeometryBody(const TContainer& c) {
  try {
    if (IsStoredArrayType(c.Type)) {
      const TStoredArray a = StoredArray(c);
      if (a.Short()) return EndsAfter(c, a);
      return std::nullopt;
    }
    switch (c.Type) {
      case XTypes::XSystemStream: {
        const TSystemStreamLayout s = SystemStreamLayout(c);
        if (s.Vertices.Short()) return EndsAfter(c, s.Vertices);
        return std::nullopt;
      }
      case XTypes::XCollisionGeometry: {
        const TCollisionLayout l = CollisionLayout(c);
        if (l.Indices.Short()) return EndsAfter(c, l.Indices);
        if (l.HasValues && l.Values.Short()) return EndsAfter(c, l.Values);
        return std::nullopt;
      }
      case XTypes::XStreamSet: StreamSetFields(c); return std::nullopt;
      default: break;
    }
    if (IsGeometrySetType(c.Type)) GeometrySetFields(c);
    else if (IsLinkSetType(c.Type)) ReadLinkFields(c);
  } catch (const EReadError&) {
    if (IsStoredArrayType(c.Type))
      return Format("%s ends before its count of %s",
                    {DamagedContainerName(c), StoredArrayWhat(c.Type)});
    return Format("%s ends before its fields", {DamagedContainerName(c)});
  }
  return std::nullopt;
}

std::string DamagedBodyMessage(const TContainer& c) {
  if (auto message = ShortGeometryBody(c)) return *message;
  return Format("%s ends before its fields", {DamagedContainerName(c)});
}

std::string FacesPastVerticesMessage(const TContainer& indexSet, std::size_t used,
                                     const TContainer& vertices, std::size_t held) {
  return Format("%s has faces that use %d vertices, but %s holds %d",
                {DamagedContainerName(indexSet), used, DamagedContainerName(vertices), held});
}

std::string MissingContainerMessage(const TContainer& from, std::int32_t id, const char* what) {
  return Format("%s names container %d for its %s, which the file does not hold",
                {DamagedContainerName(from), id, what});
}

namespace {

// One check of a document. The loop goes through the runs of the types it looks at; a geometry set
// reads its index list and vertices where they lie, so that the loop then passes over them
// without touching them again.
class TDamageCheck {
 public:
  explicit TDamageCheck(const TZyp& doc)
      : doc_(doc), state_(static_cast<std::size_t>(doc.Containers.Count()), 0) {}

  std::vector<std::string> Run() {
    for (const auto& [begin, end] : CheckedRuns(doc_))
      for (std::int32_t slot = begin; slot < end; ++slot) {
        if (state_[static_cast<std::size_t>(slot)] & (kWhole | kNamed)) continue;
        const TContainer* c = doc_.Containers[slot];
        if (!c || !IsChecked(c->Type)) continue;
        if (IsGeometrySetType(c->Type)) GeometrySet(*c);
        else Body(*c);
      }
    return std::move(messages_);
  }

 private:
  // Per container: its body was found whole, or a message named it; and for an index list what
  // its faces use (plus one, 0 until worked out), as a strip or not as the first set read it.
  static constexpr std::uint32_t kNamed = 0x80000000u;
  static constexpr std::uint32_t kWhole = 0x40000000u;
  static constexpr std::uint32_t kStrip = 0x20000000u;
  static constexpr std::uint32_t kUsed = 0x1FFFFFFFu;

  std::uint32_t& State(const TContainer& c) { return state_[static_cast<std::size_t>(c.Id)]; }
  void Name(const TContainer& c, std::string message) {
    State(c) |= kNamed;
    messages_.push_back(std::move(message));
  }
  // Whether a body holds what it claims; one that does not is named.
  bool Whole(const TContainer& c) {
    if (State(c) & kNamed) return false;
    if (State(c) & kWhole) return true;
    if (std::optional<std::string> message = ShortGeometryBody(c)) {
      Name(c, std::move(*message));
      return false;
    }
    State(c) |= kWhole;
    return true;
  }
  void Body(const TContainer& c) { Whole(c); }

  void GeometrySet(const TContainer& set) {
    TGeometrySetFields f;
    try {
      f = GeometrySetFields(set);
    } catch (const EReadError&) {
      Name(set, Format("%s ends before its fields", {DamagedContainerName(set)}));
      return;
    }
    State(set) |= kWhole;
    try {
      if (std::optional<std::string> missing = MissingReference(doc_, set, f)) {
        Name(set, std::move(*missing));
        return;
      }
      const TContainer* list = IndexListOf(doc_, set, f);
      if (!list || !Whole(*list)) return;
      const std::size_t used = Used(*list, f.Strip);
      if (used == 0) return;
      const TVertexSource vertices = VerticesOf(doc_, set, f);
      if (!vertices.Container || (vertices.Container != &set && !Whole(*vertices.Container)))
        return;
      if (used > vertices.Held)
        Name(*list, FacesPastVerticesMessage(*list, used, *vertices.Container, vertices.Held));
    } catch (const EReadError&) {
      // The sets it leads to name their own damage where the check meets them.
    }
  }

  // What the faces of a whole index list use, worked out once for a list many sets share.
  std::size_t Used(const TContainer& list, bool strip) {
    std::uint32_t& state = State(list);
    const std::uint32_t known = state & kUsed;
    if (known != 0 && ((state & kStrip) != 0) == strip) return known - 1;
    const TStoredArray indices = StoredArray(list);
    const std::size_t used = VerticesUsed(indices.Held, indices.RecordSize, strip);
    if (known == 0) state |= static_cast<std::uint32_t>(used + 1) | (strip ? kStrip : 0);
    return used;
  }

  const TZyp& doc_;
  std::vector<std::uint32_t> state_;
  std::vector<std::string> messages_;
};

}  // namespace

std::vector<std::string> FindGeometryDamage(const TZyp& doc) { return TDamageCheck(doc).Run(); }

}  // namespace dravik
