#include "scene/GeometryDamage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>

#include "document/Errors.h"
#include "document/FileBuffer.h"
#include "document/Format.h"
#include "document/Processors.h"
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
  // `state` holds a zero for each slot of the document's list.
  TDamageCheck(const TZyp& doc, std::span<std::uint32_t> state) : doc_(doc), state_(state) {}

  // The check of the containers in `runs`.
  std::vector<std::string> Run(const std::vector<std::pair<std::int32_t, std::int32_t>>& runs) {
    for (const auto& [begin, end] : runs)
      for (std::int32_t slot = begin; slot < end; ++slot) {
        AskAhead(slot, end);
        if (state_[static_cast<std::size_t>(slot)] & kBodyDone) continue;
        const TContainer* c = doc_.Containers[slot];
        if (!c || !IsChecked(c->Type)) continue;
        if (IsGeometrySetType(c->Type)) GeometrySet(slot, *c);
        else Body(*c);
      }
    return std::exchange(messages_, {});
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

  // In a large file the bodies a set's check reads lie far apart, and the wait for the first bytes
  // of each is most of the check. While one slot is checked, the containers the set kAhead slots
  // on will read are found, kept for its check, and their first bytes asked for; so is the body of
  // the set twice as far on, which that finding reads.
  static constexpr std::int32_t kAhead = 8;
  void AskAhead(std::int32_t slot, std::int32_t end) {
    if (end - slot > 2 * kAhead)
      if (const TContainer* far = doc_.Containers[slot + 2 * kAhead])
        __builtin_prefetch(far->Data());
    if (end - slot <= kAhead) return;
    const TContainer* set = doc_.Containers[slot + kAhead];
    if (!set || !IsGeometrySetType(set->Type)) return;
    TAhead& found = ahead_[static_cast<std::size_t>(slot + kAhead) % ahead_.size()];
    found.Slot = slot + kAhead;
    found.Sources = GeometrySources(&doc_.Containers, *set);
    const TGeometrySources& s = found.Sources;
    for (const TContainer* read : {s.Faces, s.Positions, s.Normals, s.Colours, s.TexCoords1,
                                   s.TexCoords2, s.Weights, s.SkinIndices, s.SkinWeights})
      if (read) __builtin_prefetch(read->Data());
  }

  void GeometrySet(std::int32_t slot, const TContainer& set) {
    TAhead& found = ahead_[static_cast<std::size_t>(slot) % ahead_.size()];
    const TGeometrySources sources =
        found.Slot == slot ? std::move(found.Sources) : GeometrySources(&doc_.Containers, set);
    found.Slot = -1;
    const TContainer* list = FaceIndexList(sources);
    const std::size_t used = list ? Used(*list, sources.Strip) : 0;
    // The check builds no skins: palette weights are judged with the bones unknown.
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

  // What AskAhead found for a slot, until that slot is checked: room for twice kAhead slots, so
  // that the slot asked ahead for never takes the place of the one being checked.
  struct TAhead {
    std::int32_t Slot = -1;
    TGeometrySources Sources;
  };

  const TZyp& doc_;
  std::span<std::uint32_t> state_;
  std::array<TAhead, 2 * kAhead> ahead_;
  std::vector<std::string> messages_;
  std::unordered_set<std::string> named_;
};

}  // namespace

namespace {
// Below this many slots a part is not worth a thread of its own.
constexpr std::int64_t kSlotsPerPart = 1024;
}  // namespace

std::vector<std::string> FindGeometryDamage(const TZyp& doc, unsigned threads) {
  using TRuns = std::vector<std::pair<std::int32_t, std::int32_t>>;
  const TRuns runs = CheckedRuns(doc);
  std::int64_t slots = 0;
  for (const auto& [begin, end] : runs) slots += end - begin;
  const auto parts = static_cast<std::size_t>(std::min<std::int64_t>(
      std::max(threads, 1u), std::max<std::int64_t>(1, slots / kSlotsPerPart)));
  // One number per slot for each part, in one block: a block of several parts lies in huge pages,
  // where the 4 KiB pages of a part's own would each cost a fault.
  const auto perPart = static_cast<std::size_t>(doc.Containers.Count());
  const std::size_t bytes = std::max<std::size_t>(parts * perPart, 1) * sizeof(std::uint32_t);
  const auto release = [bytes](std::uint32_t* block) { FreeBlock(block, bytes); };
  const std::unique_ptr<std::uint32_t, decltype(release)> state(
      static_cast<std::uint32_t*>(AllocateZeroedBlock(bytes)), release);
  const auto stateOf = [&](std::size_t k) {
    return std::span<std::uint32_t>(state.get() + k * perPart, perPart);
  };
  if (parts == 1) return TDamageCheck(doc, stateOf(0)).Run(runs);
  // Part k of the check takes the k-th of `parts` slices of every run, in the runs' order: the
  // runs of different types cost very differently (a geometry set reads the arrays of the runs
  // after it). Each part remembers only what it met itself, so what an earlier slice of another
  // part already named is named again, and dropped below. A message is its containers' alone, and
  // a slice meets it where the whole check would, so the first of each, taking the slices in the
  // whole check's order, stands where the whole check puts it.
  std::vector<std::vector<std::vector<std::string>>> found(
      runs.size(), std::vector<std::vector<std::string>>(parts));
  std::vector<std::exception_ptr> failed(parts);
  const auto check = [&](std::size_t k) {
    try {
      TDamageCheck part(doc, stateOf(k));
      for (std::size_t r = 0; r < runs.size(); ++r) {
        const auto [begin, end] = runs[r];
        const std::int64_t length = end - begin;
        const auto from = static_cast<std::int32_t>(begin + length * static_cast<std::int64_t>(k) /
                                                                static_cast<std::int64_t>(parts));
        const auto to = static_cast<std::int32_t>(
            begin + length * static_cast<std::int64_t>(k + 1) / static_cast<std::int64_t>(parts));
        found[r][k] = part.Run({{from, to}});
      }
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  RunInParts(parts, check);
  for (const std::exception_ptr& error : failed)
    if (error) std::rethrow_exception(error);
  std::vector<std::string> messages;
  std::unordered_set<std::string> named;
  for (auto& slices : found)
    for (auto& slice : slices)
      for (std::string& message : slice)
        if (named.insert(message).second) messages.push_back(std::move(message));
  return messages;
}

}  // namespace dravik
