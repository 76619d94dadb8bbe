#include "scene/GeometryDamage.h"

#include <cstdint>
#include <unordered_set>
#include <utility>

#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "scene/GeometryBodies.h"
#include "scene/GeometrySources.h"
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

std::string SkinBonesMessage(const TContainer& bones, std::size_t held, const TContainer& weights,
                             std::size_t weighed) {
  return Format("%s holds the bone numbers of %d vertices, but %s weighs %d",
                {DamagedContainerName(bones), held, DamagedContainerName(weights), weighed});
}

std::string MissingContainerMessage(const TContainer& from, std::int32_t id, const char* what) {
  return Format("%s names container %d for its %s, which the file does not hold",
                {DamagedContainerName(from), id, what});
}

namespace {

// One check of a document. The loop goes through the runs of the types it looks at; a geometry set
// looks at the containers it reads where they lie, so that the loop then passes over them without
// touching them again.
class TDamageCheck : public IGeometryDamageNames {
 public:
  explicit TDamageCheck(const TZyp& doc)
      : doc_(doc), state_(static_cast<std::size_t>(doc.Containers.Count()), 0) {}

  std::vector<std::string> Run() {
    for (const auto& [begin, end] : CheckedRuns(doc_))
      for (std::int32_t slot = begin; slot < end; ++slot) {
        if (state_[static_cast<std::size_t>(slot)] & kBodyDone) continue;
        const TContainer* c = doc_.Containers[slot];
        if (!c || !IsChecked(c->Type)) continue;
        if (IsGeometrySetType(c->Type)) GeometrySet(*c);
        else Body(*c);
      }
    return std::move(messages_);
  }

  void Body(const TContainer& c) override {
    std::uint32_t& state = State(c);
    if (state & kBodyDone) return;
    state |= kBodyDone;
    // What the array holds is kept for the sets that read it; an index list keeps what its faces
    // use instead.
    if (IsHeldKept(c.Type)) {
      const std::optional<THeldRecords> held = HeldRecords(c);
      if (held && held->Whole) {
        state |= kWholeBody;
        if (held->Count < kNumber) state |= static_cast<std::uint32_t>(held->Count + 1);
        return;
      }
      if (held && held->Count < kNumber) state |= static_cast<std::uint32_t>(held->Count + 1);
    }
    if (std::optional<std::string> message = ShortGeometryBody(c)) Name(c, std::move(*message));
  }
  void Name(const TContainer&, std::string message) override {
    if (named_.insert(message).second) messages_.push_back(std::move(message));
  }
  std::optional<THeldRecords> Held(const TContainer& c) override {
    if (!IsHeldKept(c.Type)) return HeldRecords(c);
    Body(c);
    const std::uint32_t state = State(c);
    if ((state & kNumber) == 0) return HeldRecords(c);  // no count, or a count past the bits
    return THeldRecords{(state & kNumber) - 1, (state & kWholeBody) != 0};
  }

 private:
  // Per container: its body was looked at, and whether it holds all it claims; for an index list
  // what its faces use (plus one, 0 until worked out), as a strip or not as the first set read it,
  // for another array what it holds (plus one).
  static constexpr std::uint32_t kBodyDone = 0x80000000u;
  static constexpr std::uint32_t kWholeBody = 0x40000000u;
  static constexpr std::uint32_t kStrip = 0x20000000u;
  static constexpr std::uint32_t kNumber = 0x1FFFFFFFu;

  static bool IsHeldKept(XTypes type) {
    return (IsStoredArrayType(type) && type != XTypes::XIndexSet && type != XTypes::XIndexSet8) ||
           type == XTypes::XSystemStream;
  }

  std::uint32_t& State(const TContainer& c) { return state_[static_cast<std::size_t>(c.Id)]; }

  void GeometrySet(const TContainer& set) {
    const TGeometrySources sources = GeometrySources(&doc_.Containers, set);
    const TContainer* list = FaceIndexList(sources);
    const std::size_t used = list ? Used(*list, sources.Strip) : 0;
    // Palette weights are judged as for a node without bones: the check builds no skins.
    NameGeometrySetDamage(sources, used, 0, doc_.GetEdition(), *this);
  }

  // What the faces of an index list use, worked out once for a list many sets share; 0 for a
  // body that ends before its count.
  std::size_t Used(const TContainer& list, bool strip) {
    std::uint32_t& state = State(list);
    const std::uint32_t known = state & kNumber;
    if (known != 0 && ((state & kStrip) != 0) == strip) return known - 1;
    std::size_t used = 0;
    try {
      const TStoredArray indices = StoredArray(list);
      used = VerticesUsed(indices.Held, indices.RecordSize, strip);
    } catch (const EReadError&) {
      return 0;
    }
    if (known == 0) state |= static_cast<std::uint32_t>(used + 1) | (strip ? kStrip : 0);
    return used;
  }

  const TZyp& doc_;
  std::vector<std::uint32_t> state_;
  std::vector<std::string> messages_;
  std::unordered_set<std::string> named_;
};

}  // namespace

std::vector<std::string> FindGeometryDamage(const TZyp& doc) { return TDamageCheck(doc).Run(); }

}  // namespace dravik
