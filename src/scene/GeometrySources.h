// Which containers a geometry set's reading takes its arrays and faces from. Each kind of set has
// its own step here, which follows the set's references as the readers do and stops where they
// stop; the readers that fill a node (TMesh::ReadGeometry) and the check of an opened document
// (FindGeometryDamage) both take the containers from here, so a change to what a set reads is
// made once and the open's report cannot drift from what the 3D view builds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "document/Edition.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

class TContainer;
class TContainers;

// What a geometry set reads, each a container of the file or none. A step that meets a container
// of a type it does not expect ends the reading there: the arrays after it and the faces are none.
struct TGeometrySources {
  const TContainers* Containers = nullptr;  // where the references were looked up
  const TContainer* Set = nullptr;
  // The set's body ends before the fields that name its references: nothing else is read.
  bool FieldsCut = false;
  bool Strip = false;

  // XIndexedTriangleSet, XIndexedTriangleStripSet: the stored box (minimum x, y, z, maximum x, y,
  // z) and the Id of the colour set, which the colour write-back needs.
  bool HasBox = false;
  std::array<float, 6> Box{};
  std::int32_t ColourSetId = 0;

  // Of a strip set whose faces are an XMultiIndexSet: that set and its four index lists (position,
  // normal, colour, texture coordinate; a list may be of any type, which then reads as empty).
  const TContainer* MultiIndex = nullptr;
  std::array<const TContainer*, 4> IndexLists{};

  // Of a custom set: its XStreamSet.
  const TContainer* StreamSet = nullptr;
  // Of a set that takes its texture coordinates from an XMultiTexCoordSet: that set.
  const TContainer* MultiTexCoords = nullptr;
  // Of an XPsGeoSet: its list of vertex data references, as many as VertexDataCount.
  std::uint64_t VertexDataCount = 0;
  std::span<const std::uint8_t> VertexData;

  // The arrays. Positions: an XCoord3fSet, XCoord3sSet_1uScale, XPsVertexDataSet or XSystemStream
  // (whose interleaved vertices also hold the normals and texture coordinates its component codes
  // name). Normals: an XNormal3fSet, XNormal3sSet_1uScale or XPsVertexDataSet. Colours: an
  // XColor4ubSet or XPsVertexDataSet (float colours). Texture coordinates of each unit: an
  // XTexCoord2fSet or XPsVertexDataSet.
  const TContainer* Positions = nullptr;
  const TContainer* Normals = nullptr;
  const TContainer* Colours = nullptr;
  const TContainer* TexCoords1 = nullptr;
  const TContainer* TexCoords2 = nullptr;
  // Of an XPsGeoSet: the skin weights and the bone numbers met before them.
  const TContainer* SkinIndices = nullptr;
  const TContainer* SkinWeights = nullptr;
  // An XWeightSet or XPaletteWeightSet.
  const TContainer* Weights = nullptr;
  // The index list the faces are read from: an XIndexSet, or an XIndexSet8 (of a strip set only
  // as the position list of its multi-index set). None when the reading does not get to faces.
  const TContainer* Faces = nullptr;
  // The faces are the strip of the multi-index set's position list: an XIndexSet8 of a strip set.
  // Without a multi-index set there are none.
  bool FacesFromPositionList = false;

  // References to containers the file does not hold, the first of each referring container, in
  // the order the reading meets them.
  TGeometryDamage Missing;
};

// The sources of a geometry set (XPsGeoSet, XIndexedCustomTriangleSet,
// XIndexedCustomTriangleStripSet, XIndexedTriangleSet, XIndexedTriangleStripSet), its references
// looked up in `containers` (none finds nothing). Reads only reference fields and counts; never
// throws for a body too short for them.
TGeometrySources GeometrySources(const TContainers* containers, const TContainer& set);

// The index list whose indices the faces are made of; none when the reading gets no faces.
const TContainer* FaceIndexList(const TGeometrySources& sources);

// What the array of a counted set or a system stream holds: its records (the bytes of an
// XPsVertexDataSet), and whether its body holds all its count claims.
struct THeldRecords {
  std::size_t Count = 0;
  bool Whole = false;
};
// None when the body ends before its count, or the container holds no such array.
std::optional<THeldRecords> HeldRecords(const TContainer& c);

// The damage of a geometry set's reading, as the open's check and the readers both name it.
class IGeometryDamageNames {
 public:
  virtual ~IGeometryDamageNames() = default;
  // A container the reading takes fields or an array from: named when its body ends before them.
  virtual void Body(const TContainer& c) = 0;
  // Damage named with its message.
  virtual void Name(const TContainer& c, std::string message) = 0;
  // HeldRecords of a container; the check of a document works it out once for all the sets that
  // read the container.
  virtual std::optional<THeldRecords> Held(const TContainer& c) { return HeldRecords(c); }
};

// Names the damage of a geometry set's reading: references to containers the file lacks, bodies
// that end before what they claim, faces (using `used` vertices: one past the highest index they
// name) past the vertices or past another array read with them, weights for fewer vertices than
// there are, and skin weights for more vertices than bone numbers. An array whose body ends before
// its count is named by that alone, which says how much it holds; one whose body is whole but
// holds less than the faces use is named with the faces. Palette weights take `weightColumns`
// columns (0: as for a node without bones) and three pairs a vertex in edition QUT.
void NameGeometrySetDamage(const TGeometrySources& sources, std::size_t used,
                           std::size_t weightColumns, const TEdition& edition,
                           IGeometryDamageNames& names);

}  // namespace dravik
