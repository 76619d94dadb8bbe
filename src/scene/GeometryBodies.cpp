/*
 * Each reader opens its own ByteReader over the container's body, steps over fixed fields, reads
 * counts with ReadVarIntCount and passes them to Run, which keeps only the whole records the body
 * holds. The functions share no state, so they can be called in any order and on any thread that
 * may read the container. A reader throws EReadError only where a field that places the rest is
 * missing; a count larger than the body instead gives a shorter Held, which callers see through
 * Short().
 */
#include "scene/GeometryBodies.h"

#include <algorithm>
#include <cstring>

#include "document/Errors.h"
#include "document/ZypCntrLib.h"

namespace dravik {

namespace {

// The records a count claims from the cursor on, as many whole ones as the body holds.
TStoredArray Run(ByteReader& r, const char* what, std::size_t size, std::uint64_t claimed) {
  TStoredArray a;
  a.What = what;
  a.RecordSize = size;
  a.Claimed = claimed;
  // The count is clamped before it is multiplied, so a huge claimed count cannot overflow held *
  // size. For example, 24 texture coordinates of 8 bytes with 190 bytes left gives 23 records and
  // 184 bytes taken, and Short() is then true.
  const std::uint64_t held = std::min<std::uint64_t>(claimed, r.Left() / size);
  a.Held = r.Take(held * size);
  return a;
}

TStoredArray Counted(ByteReader& r, const char* what, std::size_t size) {
  const std::uint64_t n = ReadVarIntCount(r);
  return Run(r, what, size, n);
}

}  // namespace

std::uint16_t IndexAt(const std::uint8_t* at, std::size_t size) {
  // Two-byte indices are copied out in host byte order, since an index list need not be 2-byte
  // aligned in the buffer.
  if (size == 1) return *at;
  std::uint16_t v;
  std::memcpy(&v, at, 2);
  return v;
}

namespace {

struct TArrayLayout {
  const char* What = "";
  std::size_t RecordSize = 0;  // 0: no counted array
};

// RecordSize 0 stands for "not a counted array", which IsStoredArrayType tests. Sizes follow the
// record shape: three floats make 12 bytes, three 16-bit values make 6.
TArrayLayout ArrayLayout(XTypes type) {
  switch (type) {
    case XTypes::XCoord3fSet: return {"vertices", 12};
    case XTypes::XNormal3fSet: return {"normals", 12};
    case XTypes::XColor4ubSet: return {"colours", 4};
    case XTypes::XTexCoord2fSet: return {"texture coordinates", 8};
    case XTypes::XIndexSet: return {"indices", 2};
    case XTypes::XIndexSet8: return {"indices", 1};
    case XTypes::XCoord3sSet_1uScale: return {"vertices", 6};
    case XTypes::XNormal3sSet_1uScale: return {"normals", 6};
    case XTypes::XPsVertexDataSet: return {"bytes of data", 1};
    default: return {};
  }
}

}  // namespace

bool IsStoredArrayType(XTypes type) { return ArrayLayout(type).RecordSize != 0; }

const char* StoredArrayWhat(XTypes type) { return ArrayLayout(type).What; }

TStoredArray StoredArray(const TContainer& c) {
  const TArrayLayout layout = ArrayLayout(c.Type);
  if (layout.RecordSize == 0) throw EReadError("no counted array in a container of this type");
  ByteReader r = c.Reader(TContainer::Body());
  // In the two 16-bit sets a scale byte comes before the count, and in XPsVertexDataSet a name
  // varint does, so both must be passed before Counted reads the count.
  std::uint8_t scale = 0;
  if (c.Type == XTypes::XCoord3sSet_1uScale || c.Type == XTypes::XNormal3sSet_1uScale)
    scale = r.U8();
  if (c.Type == XTypes::XPsVertexDataSet) ReadVarInt(r);  // its name
  TStoredArray a = Counted(r, layout.What, layout.RecordSize);
  a.Scale = scale;
  return a;
}

TSystemStreamLayout SystemStreamLayout(const TContainer& c) {
  ByteReader r = c.Reader(TContainer::Body());
  r.Skip(10);  // FourCC, Stride, FVF
  // The vertex count, which Run later applies to the interleaved records.
  const std::uint64_t v = r.U32();
  const std::uint64_t components = ReadVarIntCount(r);
  // All component codes must be present before the loop reads them; otherwise EReadError is thrown
  // here.
  r.Need(components * 4);
  TSystemStreamLayout s;
  for (std::uint64_t i = 0; i < components; ++i) {
    const std::uint32_t code = r.U32();
    if (code == 0x4E4F524D) s.Normals = true;                          // "NORM"
    if (code == 0x54455830 || code == 0x4F555454) s.TexCoords = true;  // "TEX0", "OUTT"
  }
  r.Skip(ReadVarIntCount(r));  // ComponentOffset
  r.Skip(12);                  // BoundsComponentOffset and the two masks
  ReadVarInt(r);               // Data
  // A position is 12 bytes, a normal 12 more and texture coordinates 8, so a stream with both
  // holds records of 32 bytes.
  const std::size_t stride = 12 + (s.Normals ? 12 : 0) + (s.TexCoords ? 8 : 0);
  s.Vertices = Run(r, "vertices", stride, v);
  return s;
}

TCollisionLayout CollisionLayout(const TContainer& c) {
  ByteReader r = c.Reader(TContainer::Body());
  r.Skip(12);  // Restitution, Friction, Mass
  TCollisionLayout l;
  const std::uint64_t n = ReadVarIntCount(r);
  // The body is marked without reading further when it has no indices or when the index data
  // starts with 0xFF.
  if (n == 0 || (r.Has(1) && *r.Here() == 0xFF)) {
    l.Marked = true;
    return l;
  }
  l.Indices = Run(r, "indices", 2, n);
  // When the indices run short, the value count cannot be placed, so HasValues stays false.
  if (l.Indices.Short()) return l;
  l.HasValues = true;
  l.Values = Counted(r, "vertex values", 4);
  return l;
}

bool IsGeometrySetType(XTypes type) {
  switch (type) {
    case XTypes::XPsGeoSet:
    case XTypes::XIndexedCustomTriangleSet:
    case XTypes::XIndexedCustomTriangleStripSet:
    case XTypes::XIndexedTriangleSet:
    case XTypes::XIndexedTriangleStripSet: return true;
    default: return false;
  }
}

TGeometrySetFields GeometrySetFields(const TContainer& c) {
  ByteReader r = c.Reader(TContainer::Body());
  TGeometrySetFields f;
  // A StripLength array: its count and that many 16-bit lengths.
  const auto stripLengths = [&r] { r.Skip(ReadVarIntCount(r) * 2); };
  switch (c.Type) {
    case XTypes::XPsGeoSet: {
      r.Skip(4);  // PrimitiveCount
      f.VertexDataCount = ReadVarIntCount(r);
      const std::size_t start = r.Pos();
      SkipVarInts(r, f.VertexDataCount);
      // VertexData holds the raw varint references, from the first byte after the count to the end
      // of the last reference.
      f.VertexData = r.Bytes().subspan(start, r.Pos() - start);
      f.Faces = ReadVarInt(r);
      return f;
    }
    case XTypes::XIndexedCustomTriangleSet:
    case XTypes::XIndexedCustomTriangleStripSet:
      f.Strip = c.Type == XTypes::XIndexedCustomTriangleStripSet;
      if (f.Strip) stripLengths();
      f.Faces = ReadVarInt(r);
      r.Skip(4);  // PrimitiveCount
      f.Streams = ReadVarInt(r);
      return f;
    case XTypes::XIndexedTriangleSet:
    case XTypes::XIndexedTriangleStripSet:
      f.Strip = c.Type == XTypes::XIndexedTriangleStripSet;
      if (f.Strip) stripLengths();
      f.Faces = ReadVarInt(r);
      r.Skip(8);  // Flags, PrimitiveCount
      // The five references are read in this fixed order: coordinates, normals, colours, texture
      // coordinates, weights.
      for (std::int32_t* ref : {&f.Coords, &f.Normals, &f.Colours, &f.TexCoords, &f.Weights})
        *ref = ReadVarInt(r);
      for (float& v : f.Box) v = r.F32();
      return f;
    default: break;
  }
  throw EReadError("no geometry set fields in a container of this type");
}

TStreamSetFields StreamSetFields(const TContainer& c) {
  ByteReader r = c.Reader(TContainer::Body());
  TStreamSetFields f;
  const std::uint64_t systems = ReadVarIntCount(r);
  // With no system streams, System stays 0.
  if (systems >= 1) {
    f.System = ReadVarInt(r);
    SkipVarInts(r, systems - 1);  // only the first system stream is shown
  }
  SkipVarInts(r, ReadVarIntCount(r));  // VertexStreams
  f.Weights = ReadVarInt(r);
  return f;
}

TWeightLayout WeightLayout(const TContainer& c, std::uint64_t vertices, std::size_t paletteColumns,
                           bool editionQUT) {
  ByteReader r = c.Reader(TContainer::Body());
  TWeightLayout w;
  if (c.Type == XTypes::XWeightSet) {
    w.Columns = r.U16();
    ReadVarInt(r);
    w.Values = r.Bytes().subspan(r.Pos());
    // Columns 0 means each vertex gets a row, and it avoids dividing by zero. With 2 columns and
    // 100 bytes of values, 100 / 8 gives 12 rows, limited further by vertices.
    w.Rows = w.Columns == 0 ? vertices
                            : std::min<std::uint64_t>(vertices, w.Values.size() / (w.Columns * 4));
    return w;
  }
  if (c.Type != XTypes::XPaletteWeightSet)
    throw EReadError("no weights in a container of this type");
  // The bone numbers start after the count n; n + 2 bytes after their start stands a varint, and
  // the float weights follow it.
  w.Palette = true;
  const std::uint64_t n = ReadVarIntCount(r);
  const std::size_t boneStart = r.Pos();
  r.Skip(n + 2);
  w.Bones = r.Bytes().subspan(boneStart, r.Pos() - boneStart);
  ReadVarInt(r);
  w.Values = r.Bytes().subspan(r.Pos());
  w.Columns = paletteColumns;
  w.Pairs = editionQUT && paletteColumns > 2 ? 3 : 2;
  // For example, with Pairs 2, 10 bone bytes give 5, 36 value bytes give 4 and 6 vertices give 6,
  // so Rows is 4.
  w.Rows = std::min<std::uint64_t>(
      {vertices, w.Bones.size() / w.Pairs, w.Values.size() / (w.Pairs * 4)});
  return w;
}

std::size_t VerticesUsed(std::span<const std::uint8_t> indices, std::size_t indexSize, bool strip) {
  const std::size_t n = indices.size() / indexSize;
  const std::uint8_t* at = indices.data();
  std::size_t highest = 0;
  bool faces = false;
  if (strip) {
    // The j + 2 < n test yields no window when n < 3, and it cannot underflow.
    for (std::size_t j = 0; j + 2 < n; ++j) {
      const std::uint16_t a = IndexAt(at + j * indexSize, indexSize);
      const std::uint16_t b = IndexAt(at + (j + 1) * indexSize, indexSize);
      const std::uint16_t c = IndexAt(at + (j + 2) * indexSize, indexSize);
      // A window whose middle index repeats one of its ends forms no face. For 0, 1, 1, 2 both
      // windows are skipped, so the result is 0.
      if (b == a || b == c) continue;
      highest = std::max<std::size_t>({highest, a, b, c});
      faces = true;
    }
  } else if (indexSize == 2) {
    // Through a small buffer of aligned words, which the compiler scans many at a time: the index
    // lists are most of a model's bytes, and this runs on every open.
    const std::size_t words = n / 3 * 3;
    // Only whole triples are scanned. With 7 indices, 6 are scanned and the trailing index is
    // ignored, as on the 8-bit path below.
    std::uint16_t chunk[1024];
    std::uint16_t top = 0;
    for (std::size_t done = 0; done < words;) {
      const std::size_t k = std::min<std::size_t>(words - done, 1024);
      std::memcpy(chunk, at + done * 2, k * 2);
      for (std::size_t i = 0; i < k; ++i) top = std::max(top, chunk[i]);
      done += k;
    }
    highest = top;
    faces = n >= 3;
  } else {
    for (std::size_t i = 0; i < n / 3 * 3; ++i) highest = std::max<std::size_t>(highest, at[i]);
    faces = n >= 3;
  }
  // If the highest index is 23, the faces use 24 vertices. A list of faces naming only index 0
  // still gives 1.
  return faces ? highest + 1 : 0;
}

}  // namespace dravik
