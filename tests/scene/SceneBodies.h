// Bodies of the geometry containers, written byte by byte from their layouts, for the reader tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "scene/ZypMeshLib.h"
#include "support/WalkFixture.h"

namespace dravik::test {

// A document of geometry containers; Ids follow the order of addition, from 1.
struct GeoDoc {
  WalkDoc d;
  std::int32_t Add(XTypes type, Bytes body, const std::string& name = {}) {
    TContainer* c = d.Add(type, std::move(body));
    c->Name = name;
    return c->Id;
  }
};

inline void PutRefs(Bytes& b, std::initializer_list<std::int32_t> refs) {
  for (auto r : refs) PutVar(b, static_cast<std::uint32_t>(r));
}
inline void PutPoint(Bytes& b, const TVec3& p) {
  PutF32(b, p.x);
  PutF32(b, p.y);
  PutF32(b, p.z);
}

// XCoord3fSet, XNormal3fSet: a count and the points.
inline Bytes PointSet(const std::vector<TVec3>& points) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(points.size()));
  for (const auto& p : points) PutPoint(b, p);
  return b;
}
// XCoord3sSet_1uScale, XNormal3sSet_1uScale: a scale byte, a count and three 16-bit values each.
inline Bytes ScaledSet(std::uint8_t scale, const std::vector<std::int16_t>& values) {
  Bytes b = Header();
  PutU8(b, scale);
  PutVar(b, static_cast<std::uint32_t>(values.size() / 3));
  for (auto v : values) PutU16(b, static_cast<std::uint16_t>(v));
  return b;
}
inline Bytes ColorSet(const std::vector<TUColor>& colors) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(colors.size()));
  for (const auto& c : colors) b.insert(b.end(), {c.R, c.G, c.B, c.A});
  return b;
}
inline Bytes TexCoordSet(const std::vector<TTCoord>& coords) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(coords.size()));
  for (const auto& t : coords) {
    PutF32(b, t.u);
    PutF32(b, t.v);
  }
  return b;
}
inline Bytes IndexSet(const std::vector<std::uint16_t>& indices) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(indices.size()));
  for (auto i : indices) PutU16(b, i);
  return b;
}
inline Bytes IndexSet8(const std::vector<std::uint8_t>& indices) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(indices.size()));
  b.insert(b.end(), indices.begin(), indices.end());
  return b;
}
inline Bytes RefsBody(std::initializer_list<std::int32_t> refs) {
  Bytes b = Header();
  PutRefs(b, refs);
  return b;
}

struct TriangleSetRefs {
  std::int32_t faces = 0, coords = 0, normals = 0, colours = 0, texCoords = 0, weights = 0;
  TVec3 boxMin{}, boxMax{};
};
// XIndexedTriangleSet, or XIndexedTriangleStripSet with a StripLength array.
inline Bytes TriangleSet(const TriangleSetRefs& s, bool strip = false,
                         std::initializer_list<std::uint16_t> stripLengths = {0}) {
  Bytes b = Header();
  if (strip) {
    PutVar(b, static_cast<std::uint32_t>(stripLengths.size()));
    for (auto l : stripLengths) PutU16(b, l);
  }
  PutVar(b, static_cast<std::uint32_t>(s.faces));
  PutU32(b, 0x11);  // Flags
  PutU32(b, 0x22);  // PrimitiveCount
  PutRefs(b, {s.coords, s.normals, s.colours, s.texCoords, s.weights});
  PutPoint(b, s.boxMin);
  PutPoint(b, s.boxMax);
  PutU32(b, 0);  // bound mode, as the box group ends
  return b;
}

// XPsVertexDataSet: its name's string index, a byte count and the bytes.
inline Bytes PsVertexData(const Bytes& data, std::uint32_t nameIndex = 1) {
  Bytes b = Header();
  PutVar(b, nameIndex);
  PutVar(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
inline Bytes Floats(const std::vector<float>& values) {
  Bytes b;
  for (float f : values) PutF32(b, f);
  return b;
}
inline Bytes PsGeoSet(std::initializer_list<std::int32_t> vertexData, std::int32_t faces) {
  Bytes b = Header();
  PutU32(b, 1);  // PrimitiveCount
  PutVar(b, static_cast<std::uint32_t>(vertexData.size()));
  PutRefs(b, vertexData);
  PutVar(b, static_cast<std::uint32_t>(faces));
  PutU32(b, 0);  // Type
  return b;
}

// XIndexedCustomTriangleSet or, with strip, XIndexedCustomTriangleStripSet.
inline Bytes CustomSet(std::int32_t faces, std::int32_t streamSet, bool strip) {
  Bytes b = Header();
  if (strip) {
    PutVar(b, 1);
    PutU16(b, 3);
  }
  PutVar(b, static_cast<std::uint32_t>(faces));
  PutU32(b, 1);  // PrimitiveCount
  PutVar(b, static_cast<std::uint32_t>(streamSet));
  return b;
}
inline Bytes StreamSet(std::initializer_list<std::int32_t> system,
                       std::initializer_list<std::int32_t> vertex, std::int32_t weights) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(system.size()));
  PutRefs(b, system);
  PutVar(b, static_cast<std::uint32_t>(vertex.size()));
  PutRefs(b, vertex);
  PutVar(b, static_cast<std::uint32_t>(weights));
  return b;
}
// XSystemStream with its component codes and the interleaved vertex bytes.
inline Bytes SystemStream(std::uint32_t vertexCount, const std::vector<const char*>& codes,
                          const Bytes& vertices) {
  Bytes b = Header();
  PutText(b, "VTX0");
  PutU16(b, 32);
  PutU32(b, 0x112);
  PutU32(b, vertexCount);
  PutVar(b, static_cast<std::uint32_t>(codes.size()));
  for (const char* code : codes) PutText(b, code);
  PutVar(b, 2);
  b.insert(b.end(), {0, 12});
  PutU32(b, 0);
  PutU32(b, 0);
  PutU32(b, 0);
  PutVar(b, 0);  // Data
  b.insert(b.end(), vertices.begin(), vertices.end());
  return b;
}

// XCollisionGeometry: restitution, friction, mass, the indices and the floats, then node bounds.
inline Bytes CollisionGeometry(const std::vector<std::uint16_t>& indices,
                               const std::vector<float>& values) {
  Bytes b = Header();
  PutF32(b, 0.5f);
  PutF32(b, 0.25f);
  PutF32(b, 1);
  PutVar(b, static_cast<std::uint32_t>(indices.size()));
  for (auto i : indices) PutU16(b, i);
  PutVar(b, static_cast<std::uint32_t>(values.size()));
  for (float f : values) PutF32(b, f);
  for (int i = 0; i < 5; ++i) PutU32(b, 0);  // node bounds
  PutVar(b, 0);                              // name
  return b;
}

}  // namespace dravik::test
