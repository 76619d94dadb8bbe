// The readers that fill scene nodes from geometry containers, and the two conversions between
// triangle lists and strips. Every body is read through a bounded cursor. A count that promises
// more than its body holds gives what the body holds, and the container is reported as damaged:
// a damaged file shows what can be read of it, and says which containers are damaged. Where the
// arrays lie in the bodies is GeometryBodies' to say.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "scene/GeometryBodies.h"
#include "scene/GeometryDamage.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// ---- Records ------------------------------------------------------------------------------------

// The records of a run copied as they lie: the stored points, vectors, coordinate pairs and
// colours have the layout of the node's arrays (little-endian, as the reader assumes).
template <typename T>
std::vector<T> Records(std::span<const std::uint8_t> bytes) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}
static_assert(sizeof(TVec3) == 12 && sizeof(TTCoord) == 8 && sizeof(TUColor) == 4 &&
              sizeof(TFColor) == 16);

// The points of a set of three floats, or of three signed 16-bit values each worth
// value x 2^-Scale (value / 32768 x 2^(15 - Scale)); scaling by a power of two is exact.
AVer Points(const TStoredArray& a) {
  if (a.RecordSize == 12) return Records<TVec3>(a.Held);
  const auto values = Records<std::int16_t>(a.Held);
  AVer out(values.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].x = std::ldexp(static_cast<float>(values[3 * i]), -a.Scale);
    out[i].y = std::ldexp(static_cast<float>(values[3 * i + 1]), -a.Scale);
    out[i].z = std::ldexp(static_cast<float>(values[3 * i + 2]), -a.Scale);
  }
  return out;
}

// Widened indices of an index set's array.
IFace Indices(const TStoredArray& a) {
  if (a.RecordSize == 2) return Records<std::uint16_t>(a.Held);
  return IFace(a.Held.begin(), a.Held.end());
}

// Faces of three indices each from an index list; a last incomplete face is passed over.
AFace IndexedFaces(const IFace& indices) {
  AFace faces(indices.size() / 3);
  for (std::size_t f = 0; f < faces.size(); ++f)
    faces[f] = {indices[3 * f], indices[3 * f + 1], indices[3 * f + 2], 0};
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
  TGeometryReading(TMesh& node, const TEdition& edition, TGeometryDamage* damage)
      : node_(node), edition_(edition), damage_(damage) {}

  void Read(const TContainer& c) {
    set_ = &c;
    faceFrom_ = &c;
    weightFrom_ = &c;
    TGeometrySetFields f;
    if (!Guard(c, [&] { f = GeometrySetFields(c); })) return;
    strip_ = f.Strip;
    faceRef_ = f.Faces;
    switch (c.Type) {
      case XTypes::XPsGeoSet: PsGeoSet(f); break;
      case XTypes::XIndexedCustomTriangleSet:
      case XTypes::XIndexedCustomTriangleStripSet:
        if (!CustomSet(f)) return;
        break;
      case XTypes::XIndexedTriangleSet:
      case XTypes::XIndexedTriangleStripSet:
        if (!IndexedSet(f)) return;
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

  void Damaged(const TContainer& c, std::string message) {
    if (!damage_) return;
    for (const TDamagedContainer& d : *damage_)
      if (d.Container == &c) return;
    damage_->push_back({&c, std::move(message)});
  }
  // Runs one step of the reading on a container's body. A body that ends before the fields the
  // step reads damages the container, and the step's result is what it had read by then.
  template <typename Step>
  bool Guard(const TContainer& c, Step&& step) {
    try {
      step();
      return true;
    } catch (const EReadError&) {
      Damaged(c, DamagedBodyMessage(c));
      return false;
    }
  }
  // The container a reference names; a reference to a container the file does not hold damages
  // the container that makes it.
  const TContainer* Linked(const TContainer& from, std::int32_t id, const char* what) {
    const TContainer* c = At(id);
    if (id != 0 && !c) Damaged(from, MissingContainerMessage(from, id, what));
    return c;
  }
  // The array of a counted set, as much as its body holds; a short one damages the container.
  TStoredArray Array(const TContainer& c) {
    TStoredArray a = StoredArray(c);
    if (a.Short()) Damaged(c, DamagedBodyMessage(c));
    return a;
  }
  IFace IndexList(const TContainer& multi, std::int32_t id) {
    const TContainer* c = Linked(multi, id, "index list");
    bool complete = true;
    IFace list = ReadIndexList(c, &complete);
    if (!complete) Damaged(*c, DamagedBodyMessage(*c));
    return list;
  }

  void PsGeoSet(const TGeometrySetFields& f) {
    ByteReader refs(f.VertexData);
    std::span<const std::uint8_t> skinIndices;
    const TContainer* skinIndexSet = nullptr;
    for (std::uint64_t i = 0; i < f.VertexDataCount; ++i) {
      const TContainer* set = Linked(*set_, ReadVarInt(refs), "vertex data");
      if (!set || set->Type != XTypes::XPsVertexDataSet) continue;
      Guard(*set, [&] {
        const std::span<const std::uint8_t> data = Array(*set).Held;
        const std::string_view name = set->Name;
        if (name == "INvert.Position") {
          node_.Vertices = Records<TVec3>(data);
        } else if (name == "INvert.Normal") {
          node_.Normals = Records<TVec3>(data);
        } else if (name == "INvert.Colour") {
          node_.FColors = Records<TFColor>(data);
        } else if (name == "INvert.TexCoord1") {
          node_.TexCoords1 = Records<TTCoord>(data);
        } else if (name == "INvert.TexCoord2") {
          node_.TexCoords2 = Records<TTCoord>(data);
        } else if (name == "INvert.skinIndxs") {
          skinIndices = data;
          skinIndexSet = set;
        } else if (name == "INvert.skinWeights" && skinIndexSet && !node_.Bones.empty()) {
          SkinWeights(data, *set, skinIndices, *skinIndexSet);
        }
      });
    }
  }

  // Three (bone number, weight) pairs a row, the bone numbers from the index stream, a byte for
  // every weight. Rows the index stream holds no numbers for get no weights.
  void SkinWeights(std::span<const std::uint8_t> weights, const TContainer& weightSet,
                   std::span<const std::uint8_t> bones, const TContainer& boneSet) {
    const std::size_t stored = weights.size() / 12;
    const std::size_t rows = std::min(stored, bones.size() / 3);
    if (rows < stored)
      Damaged(boneSet, Format("%s holds the bone numbers of %d vertices, but %s weighs %d",
                              {DamagedContainerName(boneSet), rows, DamagedContainerName(weightSet),
                               stored}));
    const std::size_t columns = node_.Bones.size();
    node_.Weights.assign(rows, Aval(columns, 0.0f));
    ByteReader w(weights);
    for (std::size_t v = 0; v < rows; ++v)
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint8_t b = bones[3 * v + k];
        const float weight = w.F32();
        if (b < columns) node_.Weights[v][b] = weight;
      }
  }

  bool CustomSet(const TGeometrySetFields& f) {
    const TContainer* streams = Linked(*set_, f.Streams, "streams");
    if (!streams || streams->Type != XTypes::XStreamSet) return false;
    TStreamSetFields s;
    if (!Guard(*streams, [&] { s = StreamSetFields(*streams); })) return false;
    weightRef_ = s.Weights;
    weightFrom_ = streams;
    const TContainer* system = Linked(*streams, s.System, "system stream");
    if (system && system->Type == XTypes::XSystemStream)
      Guard(*system, [&] { SystemStream(*system); });
    return true;
  }

  // The interleaved vertices of a system stream: position, then a normal and texture coordinates
  // when its component codes name them.
  void SystemStream(const TContainer& c) {
    const TSystemStreamLayout layout = SystemStreamLayout(c);
    if (layout.Vertices.Short()) Damaged(c, DamagedBodyMessage(c));
    const std::size_t stride = layout.Vertices.RecordSize;
    const auto n = static_cast<std::size_t>(layout.Vertices.HeldCount());
    const std::uint8_t* at = layout.Vertices.Held.data();
    AVer positions(n);
    AVer normalList(layout.Normals ? n : 0);
    ATCoord coordList(layout.TexCoords ? n : 0);
    for (std::size_t i = 0; i < n; ++i, at += stride) {
      std::memcpy(&positions[i], at, 12);
      if (layout.Normals) std::memcpy(&normalList[i], at + 12, 12);
      if (layout.TexCoords) std::memcpy(&coordList[i], at + stride - 8, 8);
    }
    node_.Vertices = std::move(positions);
    if (layout.Normals) node_.Normals = std::move(normalList);
    if (layout.TexCoords) node_.TexCoords1 = std::move(coordList);
  }

  bool IndexedSet(const TGeometrySetFields& f) {
    if (strip_) {
      const TContainer* faces = Linked(*set_, faceRef_, "faces");
      if (faces && faces->Type == XTypes::XMultiIndexSet) {
        std::int32_t refs[4] = {};
        Guard(*faces, [&] {
          ByteReader mr = faces->Reader(TContainer::Body());
          for (auto& id : refs) id = ReadVarInt(mr);
        });
        lists_.position = IndexList(*faces, refs[0]);
        lists_.normal = IndexList(*faces, refs[1]);
        lists_.colour = IndexList(*faces, refs[2]);
        lists_.texCoord = IndexList(*faces, refs[3]);
        faceRef_ = refs[0];
        faceFrom_ = faces;
      }
    }
    weightRef_ = f.Weights;
    node_.ColorSetIndex = f.Colours;
    node_.BoundsMin = {f.Box[0], f.Box[1], f.Box[2]};
    node_.BoundsMax = {f.Box[3], f.Box[4], f.Box[5]};

    const TContainer* coords = Linked(*set_, f.Coords, "vertices");
    if (!coords ||
        (coords->Type != XTypes::XCoord3fSet && coords->Type != XTypes::XCoord3sSet_1uScale))
      return false;
    Guard(*coords, [&] { node_.Vertices = Points(Array(*coords)); });

    // A set the file does not hold is passed over: the faces do not need it.
    if (const TContainer* normals = Linked(*set_, f.Normals, "normals")) {
      if (normals->Type != XTypes::XNormal3fSet && normals->Type != XTypes::XNormal3sSet_1uScale)
        return false;
      Guard(*normals, [&] { node_.Normals = Points(Array(*normals)); });
      if (normals->Type == XTypes::XNormal3sSet_1uScale && !lists_.normal.empty())
        Reindex(node_.Normals, lists_.normal);
    }

    if (const TContainer* colours = Linked(*set_, f.Colours, "colours")) {
      if (colours->Type == XTypes::XColor4ubSet) {
        Guard(*colours, [&] { node_.Colors = Records<TUColor>(Array(*colours).Held); });
        if (!lists_.colour.empty()) Reindex(node_.Colors, lists_.colour);
      } else if (colours->Type != XTypes::XConstColorSet) {
        return false;
      }
    }

    if (const TContainer* coordSet = Linked(*set_, f.TexCoords, "texture coordinates")) {
      if (coordSet->Type == XTypes::XTexCoord2fSet) {
        node_.TexCoords1 = TexCoordSet(coordSet);
        if (!lists_.texCoord.empty()) Reindex(node_.TexCoords1, lists_.texCoord);
      } else if (coordSet->Type == XTypes::XMultiTexCoordSet) {
        // Unit 1 from the second set, unit 0 from the first; only the sets the list holds.
        std::int32_t first = 0, second = 0;
        Guard(*coordSet, [&] {
          ByteReader mr = coordSet->Reader(TContainer::Body());
          const std::uint64_t count = ReadVarIntCount(mr);
          if (count >= 1) first = ReadVarInt(mr);
          if (count >= 2) second = ReadVarInt(mr);
        });
        node_.TexCoords2 = TexCoordSet(Linked(*coordSet, second, "texture coordinates"));
        node_.TexCoords1 = TexCoordSet(Linked(*coordSet, first, "texture coordinates"));
      } else {
        return false;
      }
    }
    return true;
  }

  // The pairs of a texture-coordinate set; none for a container of another type.
  ATCoord TexCoordSet(const TContainer* c) {
    ATCoord pairs;
    if (c && c->Type == XTypes::XTexCoord2fSet)
      Guard(*c, [&] { pairs = Records<TTCoord>(Array(*c).Held); });
    return pairs;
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

  // Weight sets of other types are passed over; the faces are still read. A set that holds the
  // weights of fewer vertices than the node has gives those; the others get no row.
  void Weights() {
    const TContainer* c = Linked(*weightFrom_, weightRef_, "weights");
    if (!c) return;
    const std::uint64_t v = VertexCount();
    std::uint64_t rows = v;
    if (c->Type == XTypes::XWeightSet) {
      Guard(*c, [&] {
        ByteReader r = c->Reader(TContainer::Body());
        const std::uint16_t k = r.U16();
        ReadVarInt(r);
        if (k > 0) rows = std::min<std::uint64_t>(v, r.Left() / (std::uint64_t{k} * 4));
        AAval weights(static_cast<std::size_t>(rows), Aval(k));
        for (auto& row : weights)
          for (auto& w : row) w = r.F32();
        node_.Weights = std::move(weights);
      });
    } else if (c->Type == XTypes::XPaletteWeightSet) {
      // The bone numbers (a byte per weight) start after the count n; n + 2 bytes after their
      // start stands a varint, and the float weights follow it.
      Guard(*c, [&] {
        ByteReader r = c->Reader(TContainer::Body());
        const std::uint64_t n = ReadVarIntCount(r);
        const std::size_t boneStart = r.Pos();
        r.Skip(n + 2);
        ByteReader bones(r.Bytes().subspan(boneStart, r.Pos() - boneStart));
        ReadVarInt(r);
        ByteReader floats(r.Bytes().subspan(r.Pos()));
        const std::size_t columns = node_.Bones.empty() ? 100 : node_.Bones.size();
        const unsigned pairs = edition_.IsQUT() && columns > 2 ? 3 : 2;
        rows = std::min<std::uint64_t>({v, bones.Left() / pairs, floats.Left() / (pairs * 4)});
        node_.Weights.assign(static_cast<std::size_t>(rows), Aval(columns, 0.0f));
        for (auto& row : node_.Weights)
          for (unsigned k = 0; k < pairs; ++k) {
            const std::uint8_t b = bones.U8();
            const float w = floats.F32();
            if (b < columns) row[b] = w;
          }
      });
    } else {
      return;
    }
    if (rows < v)
      Damaged(*c, Format("%s ends after the weights of %d of its %d vertices",
                         {DamagedContainerName(*c), rows, v}));
  }

  bool Faces() {
    const TContainer* c = Linked(*faceFrom_, faceRef_, "faces");
    if (!c) return false;
    if (c->Type == XTypes::XIndexSet8 && strip_) {
      node_.Faces = StripToFaces(lists_.position);
    } else if (c->Type == XTypes::XIndexSet8 || c->Type == XTypes::XIndexSet) {
      IFace indices;
      if (!Guard(*c, [&] { indices = Indices(Array(*c)); })) return false;
      node_.Faces = strip_ ? StripToFaces(indices) : IndexedFaces(indices);
    } else {
      return false;
    }
    return true;
  }

  TMesh& node_;
  const TEdition edition_;
  TGeometryDamage* damage_;
  const TContainer* set_ = nullptr;
  const TContainer* faceFrom_ = nullptr;    // the container that names the faces
  const TContainer* weightFrom_ = nullptr;  // the container that names the weights
  bool strip_ = false;
  std::int32_t faceRef_ = 0;
  std::int32_t weightRef_ = 0;
  TIndexLists lists_;
};

}  // namespace

// ---- Index lists and strips ---------------------------------------------------------------------

IFace ReadIndexList(const TContainer* container, bool* complete) {
  if (complete) *complete = true;
  if (!container || (container->Type != XTypes::XIndexSet8 && container->Type != XTypes::XIndexSet))
    return {};
  try {
    const TStoredArray a = StoredArray(*container);
    if (complete) *complete = !a.Short();
    return Indices(a);
  } catch (const EReadError&) {
    if (complete) *complete = false;
    return {};
  }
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

void TMesh::ReadGeometry(const TContainer* container, const TEdition& edition,
                         TGeometryDamage* damage) {
  if (!container) return;
  TGeometryReading(*this, edition, damage).Read(*container);
}

namespace {

// Framing keeps a single point (or a box of no extent) in front of the eye, not inside it.
constexpr float kMinFrameDistance = 1.0f;

// Reads an XCollisionGeometry body into a node; true when it got to the vertices (and so to the
// framing). Throws EReadError for a body that ends before its index count.
bool ReadCollisionBody(TMesh& node, const TContainer& c, bool& damaged) {
  const TCollisionLayout layout = CollisionLayout(c);
  if (layout.Marked) return false;
  damaged = layout.Indices.Short() || (layout.HasValues && layout.Values.Short());
  const IFace indices = Records<std::uint16_t>(layout.Indices.Held);
  const std::uint64_t n = indices.size();
  if (n == 0) return false;
  // Without every index the value count cannot be found: the faces stay without vertices.
  const std::uint64_t v = std::uint64_t{*std::max_element(indices.begin(), indices.end())} + 1;
  const std::uint64_t m = layout.HasValues ? layout.Values.Claimed : 0;
  const std::uint64_t stride = layout.HasValues ? m / v : 3;  // floats per vertex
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
    node.Faces = IndexedFaces(IFace(indices.begin(), indices.begin() + 3 * held));
    if (held < wanted) return false;
  }
  if (!layout.HasValues) return false;

  // Whole groups of `stride` floats, as many as the body holds. A vertex is the first three floats
  // of its group: with fewer floats to a group it runs on into the next group, and the last one
  // into the body after the values, as far as the body goes.
  const std::span<const std::uint8_t> values = layout.Values.Held;
  const std::size_t groupBytes = static_cast<std::size_t>(stride) * 4;
  std::size_t count = values.size() / groupBytes;
  if (count > 0) {
    const auto readable =
        static_cast<std::size_t>(c.Bytes().data() + c.Bytes().size() - values.data());
    count = readable < 12 ? 0 : std::min(count, (readable - 12) / groupBytes + 1);
  }
  AVer vertices(count);
  for (std::size_t i = 0; i < vertices.size(); ++i)
    std::memcpy(&vertices[i], values.data() + i * groupBytes, 12);
  node.Vertices = std::move(vertices);
  node.ResetBounds();
  for (const TVec3& p : node.Vertices) node.AddBoundsPoint(p);
  return true;
}

}  // namespace

void TMesh::ReadCollisionGeometry(const TContainer* container, TViewCamera& camera,
                                  TGeometryDamage* damage) {
  if (!container) return;
  bool framed = false;
  bool damaged = false;
  try {
    framed = ReadCollisionBody(*this, *container, damaged);
  } catch (const EReadError&) {
    damaged = true;
  }
  if (damaged && damage) damage->push_back({container, DamagedBodyMessage(*container)});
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
