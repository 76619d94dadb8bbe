#include "scene/GeometryDamage.h"

#include <cstdint>

#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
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

std::string MissingContainerMessage(const TContainer& from, std::int32_t id, const char* what) {
  return Format("%s names container %d for its %s, which the file does not hold",
                {DamagedContainerName(from), id, what});
}

}  // namespace dravik
