// The readers that fill scene nodes from geometry containers, and the two conversions between
// triangle lists and strips. Every body is read through a bounded cursor: a count that promises
// more than the body holds ends the node's reading before anything is allocated for it, and what
// was read before stays in the node.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/ZypCntrLib.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// ---- Small bounded reads -----------------------------------------------------------------------

ByteReader BodyReader(const TContainer& c) { return c.Reader(TContainer::Body()); }

// A StripLength array: its count and that many 16-bit lengths.
void SkipStripLengths(ByteReader& r) { r.Skip(ReadVarIntCount(r) * 2); }

TVec3 Point(ByteReader& r) {
  const float x = r.F32();
  const float y = r.F32();
  const float z = r.F32();
  return {x, y, z};
}

// n records copied as they lie: the stored points, vectors, coordinate pairs and colours have the
// layout of the node's arrays (little-endian, as the reader assumes). One check covers the whole
// run, so a count the data does not hold ends the reading before anything is allocated.
template <typename T>
std::vector<T> Records(ByteReader& r, std::uint64_t n) {
  static_assert(std::is_trivially_copyable_v<T>);
  const std::span<const std::uint8_t> bytes = r.Take(n * sizeof(T));
  std::vector<T> out(static_cast<std::size_t>(n));
  if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}
static_assert(sizeof(TVec3) == 12 && sizeof(TTCoord) == 8 && sizeof(TUColor) == 4 &&
              sizeof(TFColor) == 16);

AVer Points(ByteReader& r, std::uint64_t n) { return Records<TVec3>(r, n); }
ATCoord TexCoords(ByteReader& r, std::uint64_t n) { return Records<TTCoord>(r, n); }
AFColor FloatColors(ByteReader& r, std::uint64_t n) { return Records<TFColor>(r, n); }

// A varint count and that many points of three floats.
AVer CountedPoints(ByteReader& r) { return Points(r, ReadVarIntCount(r)); }

// A scale byte e, a varint count and that many points of three signed 16-bit values, each worth
// value x 2^-e (value / 32768 x 2^(15 - e)); scaling by a power of two is exact for any e.
AVer ScaledPoints(ByteReader& r) {
  const int e = r.U8();
  const std::uint64_t n = ReadVarIntCount(r);
  const auto values = Records<std::int16_t>(r, n * 3);
  AVer out(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].x = std::ldexp(static_cast<float>(values[3 * i]), -e);
    out[i].y = std::ldexp(static_cast<float>(values[3 * i + 1]), -e);
    out[i].z = std::ldexp(static_cast<float>(values[3 * i + 2]), -e);
  }
  return out;
}

// A varint count and that many 16-bit indices.
IFace CountedWords(ByteReader& r) { return Records<std::uint16_t>(r, ReadVarIntCount(r)); }

// n / 3 faces of three indices each from n stored indices of type T (bytes or words); a last
// incomplete face is passed over.
template <typename T>
AFace IndexedFaces(ByteReader& r, std::uint64_t n) {
  const std::span<const std::uint8_t> bytes = r.Take(n * sizeof(T));
  AFace faces(static_cast<std::size_t>(n / 3));
  const std::uint8_t* at = bytes.data();
  const auto next = [&at] {
    T v;
    std::memcpy(&v, at, sizeof(T));
    at += sizeof(T);
    return static_cast<std::uint16_t>(v);
  };
  for (TFace& f : faces) {
    f.a = next();
    f.b = next();
    f.c = next();
  }
  return faces;
}

bool IsDegenerate(const TFace& f) { return f.a == f.b || f.b == f.c || f.c == f.a; }

// ---- Geometry sets ------------------------------------------------------------------------------

// The index lists of a multi-index set; all empty without one.
struct TIndexLists {
  IFace position, normal, colour, texCoord;
};

// One reading of a geometry container into a node. Each step answers false when it meets a
// container of a type it does not expect, which ends the reading there.
class TGeometryReading {
 public:
  TGeometryReading(TMesh& node, const TEdition& edition) : node_(node), edition_(edition) {}

  void Read(const TContainer& c) {
    switch (c.Type) {
      case XTypes::XPsGeoSet: PsGeoSet(c); break;
      case XTypes::XIndexedCustomTriangleSet:
      case XTypes::XIndexedCustomTriangleStripSet:
        strip_ = c.Type == XTypes::XIndexedCustomTriangleStripSet;
        if (!CustomSet(c)) return;
        break;
      case XTypes::XIndexedTriangleSet:
      case XTypes::XIndexedTriangleStripSet:
        strip_ = c.Type == XTypes::XIndexedTriangleStripSet;
        if (!IndexedSet(c)) return;
        break;
      default: return;
    }
    if (weightRef_ != 0) Weights();
    if (!Faces()) return;
    GrowBox(node_.BoundsMin, node_.BoundsMax, node_.Vertices);
  }

 private:
  const TContainer* At(std::int32_t id) const { return node_.ContainerAt(id); }
  std::uint64_t VertexCount() const { return node_.Vertices.size(); }

  void PsGeoSet(const TContainer& c) {
    ByteReader r = BodyReader(c);
    r.Skip(4);  // PrimitiveCount
    const std::uint64_t n = ReadVarIntCount(r);
    r.Need(n);
    std::vector<std::int32_t> refs(static_cast<std::size_t>(n));
    for (auto& id : refs) id = ReadVarInt(r);

    std::span<const std::uint8_t> skinIndices;
    bool haveSkinIndices = false;
    for (std::int32_t id : refs) {
      const TContainer* set = At(id);
      if (!set || set->Type != XTypes::XPsVertexDataSet) continue;
      ByteReader sr = BodyReader(*set);
      ReadVarInt(sr);  // its name
      const std::uint64_t size = ReadVarIntCount(sr);
      const std::span<const std::uint8_t> data = sr.Take(size);
      ByteReader d(data);
      const std::string_view name = set->Name;
      if (name == "INvert.Position") {
        node_.Vertices = Points(d, size / 12);
      } else if (name == "INvert.Normal") {
        node_.Normals = Points(d, size / 12);
      } else if (name == "INvert.Colour") {
        node_.FColors = FloatColors(d, size / 16);
      } else if (name == "INvert.TexCoord1") {
        node_.TexCoords1 = TexCoords(d, size / 8);
      } else if (name == "INvert.TexCoord2") {
        node_.TexCoords2 = TexCoords(d, size / 8);
      } else if (name == "INvert.skinIndxs") {
        skinIndices = data;
        haveSkinIndices = true;
      } else if (name == "INvert.skinWeights" && haveSkinIndices && !node_.Bones.empty()) {
        // Three (bone number, weight) pairs a row; the bone numbers come from the index stream,
        // which must hold a byte for every weight.
        const std::uint64_t rows = size / 12;
        const std::size_t columns = node_.Bones.size();
        ByteReader bones(skinIndices);
        bones.Need(rows * 3);
        node_.Weights.assign(static_cast<std::size_t>(rows), Aval(columns, 0.0f));
        for (auto& row : node_.Weights)
          for (int k = 0; k < 3; ++k) {
            const std::uint8_t b = bones.U8();
            const float w = d.F32();
            if (b < columns) row[b] = w;
          }
      }
    }
    faceRef_ = ReadVarInt(r);
  }

  bool CustomSet(const TContainer& c) {
    ByteReader r = BodyReader(c);
    if (strip_) SkipStripLengths(r);
    faceRef_ = ReadVarInt(r);
    r.Skip(4);  // PrimitiveCount
    const TContainer* streams = At(ReadVarInt(r));
    if (!streams || streams->Type != XTypes::XStreamSet) return false;

    ByteReader sr = BodyReader(*streams);
    const std::uint64_t systemCount = ReadVarIntCount(sr);
    std::int32_t systemRef = 0;
    if (systemCount >= 1) {
      systemRef = ReadVarInt(sr);
      SkipVarInts(sr, systemCount - 1);  // only the first system stream is shown
    }
    SkipVarInts(sr, ReadVarIntCount(sr));  // VertexStreams
    weightRef_ = ReadVarInt(sr);

    const TContainer* system = At(systemRef);
    if (system && system->Type == XTypes::XSystemStream) SystemStream(*system);
    return true;
  }

  // The interleaved vertices of a system stream: position, then a normal and texture coordinates
  // when its component codes name them.
  void SystemStream(const TContainer& c) {
    ByteReader r = BodyReader(c);
    r.Skip(10);  // FourCC, Stride, FVF
    const std::uint64_t v = r.U32();
    const std::uint64_t components = ReadVarIntCount(r);
    r.Need(components * 4);
    bool normals = false;
    bool texCoords = false;
    for (std::uint64_t i = 0; i < components; ++i) {
      const std::uint32_t code = r.U32();
      if (code == 0x4E4F524D) normals = true;                          // "NORM"
      if (code == 0x54455830 || code == 0x4F555454) texCoords = true;  // "TEX0", "OUTT"
    }
    r.Skip(ReadVarIntCount(r));  // ComponentOffset
    r.Skip(12);                  // BoundsComponentOffset and the two masks
    ReadVarInt(r);               // Data
    const std::size_t stride = 12 + (normals ? 12 : 0) + (texCoords ? 8 : 0);
    const std::uint8_t* at = r.Take(v * stride).data();
    const auto n = static_cast<std::size_t>(v);
    AVer positions(n);
    AVer normalList(normals ? n : 0);
    ATCoord coordList(texCoords ? n : 0);
    for (std::size_t i = 0; i < n; ++i, at += stride) {
      std::memcpy(&positions[i], at, 12);
      if (normals) std::memcpy(&normalList[i], at + 12, 12);
      if (texCoords) std::memcpy(&coordList[i], at + stride - 8, 8);
    }
    node_.Vertices = std::move(positions);
    if (normals) node_.Normals = std::move(normalList);
    if (texCoords) node_.TexCoords1 = std::move(coordList);
  }

  bool IndexedSet(const TContainer& c) {
    ByteReader r = BodyReader(c);
    if (strip_) {
      SkipStripLengths(r);
      faceRef_ = ReadVarInt(r);
      const TContainer* faces = At(faceRef_);
      if (faces && faces->Type == XTypes::XMultiIndexSet) {
        ByteReader mr = BodyReader(*faces);
        std::int32_t refs[4];
        for (auto& id : refs) id = ReadVarInt(mr);
        lists_.position = node_.ReadIndexList(refs[0]);
        lists_.normal = node_.ReadIndexList(refs[1]);
        lists_.colour = node_.ReadIndexList(refs[2]);
        lists_.texCoord = node_.ReadIndexList(refs[3]);
        faceRef_ = refs[0];
      }
    } else {
      faceRef_ = ReadVarInt(r);
    }
    r.Skip(8);  // Flags, PrimitiveCount
    const std::int32_t coordRef = ReadVarInt(r);
    const std::int32_t normalRef = ReadVarInt(r);
    const std::int32_t colourRef = ReadVarInt(r);
    const std::int32_t texRef = ReadVarInt(r);
    weightRef_ = ReadVarInt(r);
    node_.ColorSetIndex = colourRef;
    node_.BoundsMin = Point(r);
    node_.BoundsMax = Point(r);

    const TContainer* coords = At(coordRef);
    if (!coords) return false;
    if (coords->Type == XTypes::XCoord3fSet) {
      ByteReader cr = BodyReader(*coords);
      node_.Vertices = CountedPoints(cr);
    } else if (coords->Type == XTypes::XCoord3sSet_1uScale) {
      ByteReader cr = BodyReader(*coords);
      node_.Vertices = ScaledPoints(cr);
    } else {
      return false;
    }

    if (normalRef != 0) {
      const TContainer* normals = At(normalRef);
      if (!normals) return false;
      if (normals->Type == XTypes::XNormal3fSet) {
        ByteReader nr = BodyReader(*normals);
        node_.Normals = CountedPoints(nr);
      } else if (normals->Type == XTypes::XNormal3sSet_1uScale) {
        ByteReader nr = BodyReader(*normals);
        node_.Normals = ScaledPoints(nr);
        if (!lists_.normal.empty()) Reindex(node_.Normals, lists_.normal);
      } else {
        return false;
      }
    }

    if (colourRef != 0) {
      const TContainer* colours = At(colourRef);
      if (!colours) return false;
      if (colours->Type == XTypes::XColor4ubSet) {
        ByteReader cr = BodyReader(*colours);
        node_.Colors = Records<TUColor>(cr, ReadVarIntCount(cr));
        if (!lists_.colour.empty()) Reindex(node_.Colors, lists_.colour);
      } else if (colours->Type != XTypes::XConstColorSet) {
        return false;
      }
    }

    if (texRef != 0) {
      const TContainer* coordSet = At(texRef);
      if (!coordSet) return false;
      if (coordSet->Type == XTypes::XTexCoord2fSet) {
        ByteReader tr = BodyReader(*coordSet);
        node_.TexCoords1 = TexCoords(tr, ReadVarIntCount(tr));
        if (!lists_.texCoord.empty()) Reindex(node_.TexCoords1, lists_.texCoord);
      } else if (coordSet->Type == XTypes::XMultiTexCoordSet) {
        // Unit 1 from the second set, unit 0 from the first; only the sets the list holds.
        ByteReader mr = BodyReader(*coordSet);
        const std::uint64_t count = ReadVarIntCount(mr);
        std::int32_t first = 0, second = 0;
        if (count >= 1) first = ReadVarInt(mr);
        if (count >= 2) second = ReadVarInt(mr);
        if (const TContainer* set = At(second)) {
          ByteReader sr = BodyReader(*set);
          node_.TexCoords2 = TexCoords(sr, ReadVarIntCount(sr));
        }
        if (const TContainer* set = At(first)) {
          ByteReader sr = BodyReader(*set);
          node_.TexCoords1 = TexCoords(sr, ReadVarIntCount(sr));
        }
      } else {
        return false;
      }
    }
    return true;
  }

  // Puts the attribute of each corner at its position: new[position[i]] := old[attribute[i]].
  // Corners whose position or attribute lies outside the arrays are passed over.
  template <typename T>
  void Reindex(std::vector<T>& values, const IFace& attribute) const {
    const IFace& position = lists_.position;
    std::vector<T> out(node_.Vertices.size());
    for (std::size_t i = 0; i < position.size() && i < attribute.size(); ++i)
      if (position[i] < out.size() && attribute[i] < values.size())
        out[position[i]] = values[attribute[i]];
    values = std::move(out);
  }

  // Weight sets of other types are passed over; the faces are still read.
  void Weights() {
    const TContainer* c = At(weightRef_);
    if (!c) return;
    const std::uint64_t v = VertexCount();
    if (c->Type == XTypes::XWeightSet) {
      ByteReader r = BodyReader(*c);
      const std::uint16_t k = r.U16();
      ReadVarInt(r);
      r.Need(v * k * 4);
      AAval weights(static_cast<std::size_t>(v), Aval(k));
      for (auto& row : weights)
        for (auto& w : row) w = r.F32();
      node_.Weights = std::move(weights);
    } else if (c->Type == XTypes::XPaletteWeightSet) {
      // The bone numbers (a byte per weight) start after the count n; n + 2 bytes after their
      // start stands a varint, and the float weights follow it.
      ByteReader r = BodyReader(*c);
      const std::uint64_t n = ReadVarIntCount(r);
      const std::size_t boneStart = r.Pos();
      r.Skip(n + 2);
      ByteReader bones(r.Bytes().subspan(boneStart, r.Pos() - boneStart));
      ReadVarInt(r);
      ByteReader floats(r.Bytes().subspan(r.Pos()));
      const std::size_t columns = node_.Bones.empty() ? 100 : node_.Bones.size();
      const int pairs = edition_.IsQUT() && columns > 2 ? 3 : 2;
      bones.Need(v * pairs);
      floats.Need(v * pairs * 4);
      node_.Weights.assign(static_cast<std::size_t>(v), Aval(columns, 0.0f));
      for (auto& row : node_.Weights)
        for (int k = 0; k < pairs; ++k) {
          const std::uint8_t b = bones.U8();
          const float w = floats.F32();
          if (b < columns) row[b] = w;
        }
    }
  }

  bool Faces() {
    const TContainer* c = At(faceRef_);
    if (!c) return false;
    if (c->Type == XTypes::XIndexSet8) {
      if (strip_) {
        node_.Faces = StripToFaces(lists_.position);
      } else {
        ByteReader r = BodyReader(*c);
        node_.Faces = IndexedFaces<std::uint8_t>(r, ReadVarIntCount(r));
      }
    } else if (c->Type == XTypes::XIndexSet) {
      ByteReader r = BodyReader(*c);
      if (strip_) {
        node_.Faces = StripToFaces(CountedWords(r));
      } else {
        node_.Faces = IndexedFaces<std::uint16_t>(r, ReadVarIntCount(r));
      }
    } else {
      return false;
    }
    return true;
  }

  TMesh& node_;
  const TEdition edition_;
  bool strip_ = false;
  std::int32_t faceRef_ = 0;
  std::int32_t weightRef_ = 0;
  TIndexLists lists_;
};

}  // namespace

// ---- Index lists and strips ---------------------------------------------------------------------

IFace ReadIndexList(const TContainer* container) {
  if (!container) return {};
  if (container->Type == XTypes::XIndexSet8) {
    ByteReader r = BodyReader(*container);
    const std::uint64_t n = ReadVarIntCount(r);
    const std::span<const std::uint8_t> bytes = r.Take(n);
    return IFace(bytes.begin(), bytes.end());
  }
  if (container->Type == XTypes::XIndexSet) {
    ByteReader r = BodyReader(*container);
    return CountedWords(r);
  }
  return {};
}

IFace TMesh::ReadIndexList(std::int32_t index) const {
  return dravik::ReadIndexList(ContainerAt(index));
}

AFace StripToFaces(std::span<const std::uint16_t> strip) {
  AFace faces;
  // At most a face per window: growing by doubling would copy the faces and touch twice the memory.
  faces.reserve(strip.size() > 2 ? strip.size() - 2 : 0);
  for (std::size_t j = 0; j + 2 < strip.size(); ++j) {
    std::uint16_t a = strip[j];
    const std::uint16_t b = strip[j + 1];
    std::uint16_t c = strip[j + 2];
    if (j % 2 == 1) std::swap(a, c);
    if (b != a && b != c) faces.push_back({a, b, c, 0});
  }
  return faces;
}

namespace {

// The untaken faces that hold a directed edge, and those that hold a vertex, each list in array
// order. The greedy builder always wants the first untaken face of a list; faces are only ever
// taken, never given back, so each list keeps a cursor that moves past taken faces once. That
// keeps the whole build near-linear in faces where a scan of the array per index is quadratic.
class TFaceIndex {
 public:
  explicit TFaceIndex(const AFace& faces) : faces_(faces) {
    // The edge (u, v) of face i is the key u << 16 | v; sorting key and face together keeps each
    // key's faces in array order.
    std::vector<std::uint64_t> edges;
    edges.reserve(3 * faces.size());
    std::size_t vertices = 0;
    for (const TFace& f : faces)
      vertices = std::max<std::size_t>({vertices, f.a + 1u, f.b + 1u, f.c + 1u});
    std::vector<std::uint32_t> perVertex(vertices, 0);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const TFace& f = faces[i];
      if (f.flag == kFaceTaken) continue;
      for (auto [u, v] : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}})
        edges.push_back(std::uint64_t{Key(u, v)} << 32 | i);
      for (std::uint16_t u : {f.a, f.b, f.c}) ++perVertex[u];
    }
    std::sort(edges.begin(), edges.end());
    edgeFaces_.reserve(edges.size());
    for (std::uint64_t e : edges) {
      const auto key = static_cast<std::uint32_t>(e >> 32);
      if (edgeKeys_.empty() || edgeKeys_.back() != key) {
        edgeKeys_.push_back(key);
        edgeCursor_.push_back(static_cast<std::uint32_t>(edgeFaces_.size()));
      }
      edgeFaces_.push_back(static_cast<std::uint32_t>(e));
    }
    edgeCursor_.push_back(static_cast<std::uint32_t>(edgeFaces_.size()));
    edgeEnd_.assign(edgeCursor_.begin() + 1, edgeCursor_.end());
    edgeCursor_.pop_back();

    // Vertex lists by counting: faces are visited in array order, so each list is in order too.
    vertexCursor_.resize(perVertex.size() + 1, 0);
    for (std::size_t u = 0; u < perVertex.size(); ++u)
      vertexCursor_[u + 1] = vertexCursor_[u] + perVertex[u];
    vertexEnd_.assign(vertexCursor_.begin() + 1, vertexCursor_.end());
    vertexCursor_.pop_back();
    vertexFaces_.resize(vertexCursor_.empty() ? 0 : vertexEnd_.back());
    std::vector<std::uint32_t> fill(vertexCursor_);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const TFace& f = faces[i];
      if (f.flag == kFaceTaken) continue;
      for (std::uint16_t u : {f.a, f.b, f.c})
        vertexFaces_[fill[u]++] = static_cast<std::uint32_t>(i);
    }
  }

  // The first untaken face holding the directed edge (u, v); faces.size() when none does.
  std::size_t FirstWithEdge(std::uint16_t u, std::uint16_t v) {
    const auto at = std::lower_bound(edgeKeys_.begin(), edgeKeys_.end(), Key(u, v));
    if (at == edgeKeys_.end() || *at != Key(u, v)) return faces_.size();
    const auto k = static_cast<std::size_t>(at - edgeKeys_.begin());
    return FirstUntaken(edgeFaces_, edgeCursor_[k], edgeEnd_[k]);
  }
  // The first untaken face holding the vertex u; faces.size() when none does.
  std::size_t FirstWithVertex(std::uint16_t u) {
    if (u >= vertexEnd_.size()) return faces_.size();
    return FirstUntaken(vertexFaces_, vertexCursor_[u], vertexEnd_[u]);
  }

 private:
  static std::uint32_t Key(std::uint16_t u, std::uint16_t v) { return std::uint32_t{u} << 16 | v; }
  std::size_t FirstUntaken(const std::vector<std::uint32_t>& list, std::uint32_t& cursor,
                           std::uint32_t end) const {
    while (cursor < end && faces_[list[cursor]].flag == kFaceTaken) ++cursor;
    return cursor < end ? list[cursor] : faces_.size();
  }

  const AFace& faces_;
  std::vector<std::uint32_t> edgeKeys_, edgeCursor_, edgeEnd_, edgeFaces_;
  std::vector<std::uint32_t> vertexCursor_, vertexEnd_, vertexFaces_;
};

}  // namespace

IFace FacesToStrip(AFace& faces) {
  IFace strip;
  if (faces.empty()) return strip;
  strip.reserve(faces.size() * 4);
  for (std::size_t i = 1; i < faces.size(); ++i)
    if (IsDegenerate(faces[i])) faces[i].flag = kFaceTaken;
  faces[0].flag = kFaceTaken;
  strip = {faces[0].a, faces[0].b, faces[0].c};
  // Untaken faces hold three different corners, so a directed edge or a vertex matches at most
  // one corner of each: the first face of a list is the first face of the array that matches.
  TFaceIndex index(faces);

  std::size_t firstOpen = 1;  // every face before it is taken
  bool facesLeft = true;
  while (facesLeft) {
    const std::size_t k = strip.size();
    const bool odd = k % 2 == 1;
    std::uint16_t a = strip[k - 2];
    std::uint16_t b = strip[k - 1];
    if (odd) std::swap(a, b);
    std::uint16_t next = b;
    while (firstOpen < faces.size() && faces[firstOpen].flag == kFaceTaken) ++firstOpen;
    facesLeft = firstOpen < faces.size();
    if (facesLeft && a != b) {
      // Continue across an edge (a, b) of an untaken face, in the face's own winding.
      const std::size_t i = index.FirstWithEdge(a, b);
      if (i < faces.size()) {
        TFace& f = faces[i];
        next = f.a == a ? f.c : f.b == a ? f.a : f.b;
        f.flag = kFaceTaken;
      }
    } else if (facesLeft) {
      // The strip was just broken: lead it into a face that holds a (taken by the next step), or
      // else to the first untaken face.
      next = faces[firstOpen].a;
      const std::size_t i = index.FirstWithVertex(a);
      if (i < faces.size()) {
        const TFace& f = faces[i];
        if (f.a == a) {
          next = odd ? f.b : f.c;
        } else if (f.b == a) {
          next = odd ? f.c : f.a;
        } else {
          next = odd ? f.a : f.b;
        }
      }
    }
    strip.push_back(next);
  }
  return strip;
}

// ---- Readers ------------------------------------------------------------------------------------

void TMesh::DropFacesPastVertices() {
  const std::size_t v = Vertices.size();
  std::erase_if(Faces, [v](const TFace& f) { return f.a >= v || f.b >= v || f.c >= v; });
}

void TMesh::ReadGeometry(const TContainer* container, const TEdition& edition) {
  if (!container) return;
  try {
    TGeometryReading(*this, edition).Read(*container);
  } catch (const EReadError&) {
    // The data ended before its counts: the reading ends here and keeps what it read.
  }
  DropFacesPastVertices();
}

namespace {

// Framing keeps a single point (or a box of no extent) in front of the eye, not inside it.
constexpr float kMinFrameDistance = 1.0f;

// Reads an XCollisionGeometry body into a node; true when it got to the vertices (and so to the
// framing).
bool ReadCollisionBody(TMesh& node, const TContainer& c) {
  ByteReader r = BodyReader(c);
  r.Skip(12);  // Restitution, Friction, Mass
  const std::uint64_t n = ReadVarIntCount(r);
  if (n == 0) return false;
  r.Need(1);
  if (*r.Here() == 0xFF) return false;
  r.Need(n * 2);
  IFace indices(static_cast<std::size_t>(n));
  for (auto& i : indices) i = r.U16();
  const std::uint64_t v = std::uint64_t{*std::max_element(indices.begin(), indices.end())} + 1;
  const std::uint64_t m = ReadVarIntCount(r);
  const std::uint64_t stride = m / v;  // floats per vertex
  if (stride == 0) return false;

  if (stride == 4) {
    // Stored as records (0, a, b, c): taken from the second word on as (a, b, c, flag), the last
    // flag lying past the index data.
    AFace faces(static_cast<std::size_t>(n / 4));
    for (std::size_t f = 0; f < faces.size(); ++f) {
      faces[f].a = indices[4 * f + 1];
      faces[f].b = indices[4 * f + 2];
      faces[f].c = indices[4 * f + 3];
      faces[f].flag = f + 1 < faces.size() ? indices[4 * f + 4] : std::uint16_t{0};
    }
    node.Faces = std::move(faces);
  } else {
    // n div stride faces of three indices; a stride below 3 would need more indices than there
    // are, and the reading ends with the faces the index data holds.
    const std::uint64_t wanted = n / stride;
    const std::uint64_t held = std::min(wanted, n / 3);
    AFace faces(static_cast<std::size_t>(held));
    for (std::size_t f = 0; f < faces.size(); ++f)
      faces[f] = {indices[3 * f], indices[3 * f + 1], indices[3 * f + 2], 0};
    node.Faces = std::move(faces);
    if (held < wanted) return false;
  }

  const std::size_t floatStart = r.Pos();
  r.Need(m * 4);
  AVer vertices(static_cast<std::size_t>(m / stride));
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    r.Seek(floatStart + i * static_cast<std::size_t>(stride) * 4);
    vertices[i] = Point(r);
  }
  node.Vertices = std::move(vertices);
  node.ResetBounds();
  for (const TVec3& p : node.Vertices) node.AddBoundsPoint(p);
  return true;
}

}  // namespace

void TMesh::ReadCollisionGeometry(const TContainer* container, TViewCamera& camera) {
  if (!container) return;
  bool framed = false;
  try {
    framed = ReadCollisionBody(*this, *container);
  } catch (const EReadError&) {
    // The data ended before its counts: the reading ends here and keeps what it read.
  }
  DropFacesPastVertices();
  if (!framed) return;
  camera.PanX = -(BoundsMin.x + BoundsMax.x) / 2;
  camera.PanY = -(BoundsMin.y + BoundsMax.y) / 2;
  camera.PanZ = -(BoundsMin.z + BoundsMax.z) / 2;
  const float extent =
      std::max({BoundsMax.x - BoundsMin.x, BoundsMax.y - BoundsMin.y, BoundsMax.z - BoundsMin.z});
  camera.Distance = 3 * extent;
  if (!(camera.Distance > 0)) camera.Distance = kMinFrameDistance;
}

}  // namespace dravik
