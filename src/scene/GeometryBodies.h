// Where the arrays of the geometry containers lie in their bodies: what each count claims and how
// much of it the body really holds. The geometry readers take what a body holds; the check of an
// opened document (GeometryDamage.h) reports the bodies that hold less than they claim and the
// faces that name vertices their coordinates lack. Both read the layouts from here, so they never
// disagree on what a body holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "document/ByteReader.h"
#include "document/XTypes.h"

namespace dravik {

class TContainer;

// A counted run of records in a body: as many whole records as the body holds, at most as many
// as its count claims.
struct TStoredArray {
  const char* What = "";  // what the records are, plural: "vertices", "texture coordinates", ...
  std::size_t RecordSize = 1;
  std::uint64_t Claimed = 0;
  std::span<const std::uint8_t> Held;
  std::uint8_t Scale = 0;  // of the 16-bit sets: a stored value is worth value x 2^-Scale

  std::uint64_t HeldCount() const { return Held.size() / RecordSize; }
  bool Short() const { return HeldCount() < Claimed; }
};

// Whether a type is one of the counted arrays below.
bool IsStoredArrayType(XTypes type);
// What the records of such an array are, plural ("" for other types).
const char* StoredArrayWhat(XTypes type);
// The array of an XCoord3fSet, XNormal3fSet, XColor4ubSet, XTexCoord2fSet, XIndexSet, XIndexSet8,
// XCoord3sSet_1uScale or XNormal3sSet_1uScale, or the data bytes of an XPsVertexDataSet. Throws
// EReadError when the body ends before its count (a container of another type has none either).
TStoredArray StoredArray(const TContainer& c);

// The interleaved vertices of an XSystemStream: a position, then a normal and texture coordinates
// when its component codes name them.
struct TSystemStreamLayout {
  bool Normals = false;
  bool TexCoords = false;
  TStoredArray Vertices;  // records of Stride bytes
};
// Throws EReadError when the body ends before its vertex data.
TSystemStreamLayout SystemStreamLayout(const TContainer& c);

// The two lists of an XCollisionGeometry: 16-bit indices, then float values. Marked: the index
// data begins with 0xFF, or there is none, and the body holds no mesh.
struct TCollisionLayout {
  bool Marked = false;
  TStoredArray Indices;
  // Read only when every index is there: where the value count lies depends on them.
  bool HasValues = false;
  TStoredArray Values;
};
// Throws EReadError when the body ends before its index count.
TCollisionLayout CollisionLayout(const TContainer& c);

// The fields of a geometry set that its faces, vertices and other arrays come from, in the layout
// of its type.
struct TGeometrySetFields {
  bool Strip = false;
  std::int32_t Faces = 0;  // an index set; of an indexed strip set, maybe a multi-index set
  // XIndexedTriangleSet, XIndexedTriangleStripSet: the five sets and the stored box (minimum x, y,
  // z, maximum x, y, z).
  std::int32_t Coords = 0, Normals = 0, Colours = 0, TexCoords = 0, Weights = 0;
  std::array<float, 6> Box{};
  // XIndexedCustomTriangleSet, XIndexedCustomTriangleStripSet: the stream set.
  std::int32_t Streams = 0;
  // XPsGeoSet: its vertex data sets, as many references as VertexDataCount.
  std::uint64_t VertexDataCount = 0;
  std::span<const std::uint8_t> VertexData;
};
// Whether a type is a geometry set the 3D view reads.
bool IsGeometrySetType(XTypes type);
// Throws EReadError when the body ends before them (a container of another type has none).
TGeometrySetFields GeometrySetFields(const TContainer& c);

// The system stream (the first of its list) and the weight set of an XStreamSet. Throws
// EReadError when the body ends before them.
struct TStreamSetFields {
  std::int32_t System = 0;
  std::int32_t Weights = 0;
};
TStreamSetFields StreamSetFields(const TContainer& c);

// The weights of an XWeightSet or XPaletteWeightSet, for a node of `vertices` vertices: the rows
// the body holds, at most one a vertex. An XWeightSet stores Columns floats a vertex; a palette
// set stores Pairs (bone number, weight) pairs a vertex, the bone numbers (a byte each) and the
// floats in two runs, and spreads them over `paletteColumns` columns.
struct TWeightLayout {
  bool Palette = false;
  std::size_t Columns = 0;
  unsigned Pairs = 0;
  std::uint64_t Rows = 0;
  std::span<const std::uint8_t> Bones;   // of a palette set: its bone numbers
  std::span<const std::uint8_t> Values;  // the floats, from the first on
};
// Palette sets take three pairs a vertex in edition QUT when they have more than two columns, else
// two. Throws EReadError when the body ends before the fields that place the weights.
TWeightLayout WeightLayout(const TContainer& c, std::uint64_t vertices, std::size_t paletteColumns,
                           bool editionQUT);

// The index stored at `at` in an index list of `size`-byte indices (1 or 2).
std::uint16_t IndexAt(const std::uint8_t* at, std::size_t size);

// What the faces of a stored index list use of the vertices: the highest index a face names plus
// one, 0 without faces. A list is read as n / 3 faces of three indices, or as a strip (the faces
// of every window of three whose middle index differs from its ends), of 8-bit or 16-bit indices.
std::size_t VerticesUsed(std::span<const std::uint8_t> indices, std::size_t indexSize, bool strip);

}  // namespace dravik
