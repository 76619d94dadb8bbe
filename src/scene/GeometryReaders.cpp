// The readers that fill scene nodes from geometry containers, and the two conversions between
// triangle lists and strips. Every body is read through a bounded cursor. A count that promises
// more than its body holds gives what the body holds, and the container is reported as damaged:
// a damaged file shows what can be read of it, and says which containers are damaged. Which
// containers a set reads is GeometrySources' to say, where the arrays lie in their bodies
// GeometryBodies'; the open's check of a document takes both from there too.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/ZypCntrLib.h"
#include "scene/GeometryBodies.h"
#include "scene/GeometryDamage.h"
#include "scene/GeometrySources.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// ---- Records ------------------------------------------------------------------------------------

// The records of a run copied as they lie into an array: the stored points, vectors, coordinate
// pairs and colours have the layout of the node's arrays (little-endian, as the reader assumes).
// The array keeps its memory: a node of a scene built before comes with the arrays it had, and
// filling them again touches no fresh pages.
template <typename T>
void FillRecords(std::vector<T>& out, std::span<const std::uint8_t> bytes) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.resize(bytes.size() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
}
template <typename T>
std::vector<T> Records(std::span<const std::uint8_t> bytes) {
  std::vector<T> out;
  FillRecords(out, bytes);
  return out;
}
static_assert(sizeof(TVec3) == 12 && sizeof(TTCoord) == 8 && sizeof(TUColor) == 4 &&
              sizeof(TFColor) == 16);

// The points of a set of three floats, or of three signed 16-bit values each worth
// value x 2^-Scale (value / 32768 x 2^(15 - Scale)); scaling by a power of two is exact.
void FillPoints(AVer& out, const TStoredArray& a) {
  if (a.RecordSize == 12) return FillRecords(out, a.Held);
  const auto values = Records<std::int16_t>(a.Held);
  out.resize(values.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].x = std::ldexp(static_cast<float>(values[3 * i]), -a.Scale);
    out[i].y = std::ldexp(static_cast<float>(values[3 * i + 1]), -a.Scale);
    out[i].z = std::ldexp(static_cast<float>(values[3 * i + 2]), -a.Scale);
  }
}

// Widened indices of an index set's array.
IFace Indices(const TStoredArray& a) {
  if (a.RecordSize == 2) return Records<std::uint16_t>(a.Held);
  return IFace(a.Held.begin(), a.Held.end());
}

// The bytes of 16-bit indices in memory, which lie as a body stores them.
std::span<const std::uint8_t> WordBytes(std::span<const std::uint16_t> words) {
  return {reinterpret_cast<const std::uint8_t*>(words.data()), words.size() * 2};
}

// The faces of stored indices (bytes or words, as they lie in a body), n / 3 faces of three, or
// the faces of a strip, into an array that keeps its memory; `used` becomes one past the highest
// index a face names (0 without faces).
void FillFaces(AFace& faces, std::span<const std::uint8_t> bytes, std::size_t indexSize, bool strip,
               std::size_t& used) {
  const std::size_t n = bytes.size() / indexSize;
  const std::uint8_t* at = bytes.data();
  faces.clear();
  std::uint16_t highest = 0;
  if (strip) {
    // At most a face per window: growing by doubling would copy the faces and touch twice the
    // memory.
    faces.reserve(n > 2 ? n - 2 : 0);
    for (std::size_t j = 0; j + 2 < n; ++j) {
      std::uint16_t a = IndexAt(at + j * indexSize, indexSize);
      const std::uint16_t b = IndexAt(at + (j + 1) * indexSize, indexSize);
      std::uint16_t c = IndexAt(at + (j + 2) * indexSize, indexSize);
      if (j % 2 == 1) std::swap(a, c);
      if (b == a || b == c) continue;
      faces.push_back({a, b, c, 0});
      highest = std::max({highest, a, b, c});
    }
  } else {
    faces.resize(n / 3);
    for (TFace& f : faces) {
      f = {IndexAt(at, indexSize), IndexAt(at + indexSize, indexSize),
           IndexAt(at + 2 * indexSize, indexSize), 0};
      at += 3 * indexSize;
      highest = std::max({highest, f.a, f.b, f.c});
    }
  }
  used = faces.empty() ? 0 : std::size_t{highest} + 1;
}

bool IsDegenerate(const TFace& f) { return f.a == f.b || f.b == f.c || f.c == f.a; }

// ---- Geometry sets ------------------------------------------------------------------------------

// The index lists of a multi-index set; all empty without one.
struct TIndexLists {
  IFace position, normal, colour, texCoord;
};

// The array of a counted set as much as its body holds; none for a body that ends before its
// count (the damage of the set names it).
std::optional<TStoredArray> HeldArray(const TContainer& c) {
  try {
    return StoredArray(c);
  } catch (const EReadError&) {
    return std::nullopt;
  }
}

// Collects the damage of one reading, each message once.
class TReadingDamage : public IGeometryDamageNames {
 public:
  explicit TReadingDamage(TGeometryDamage& damage) : damage_(damage) {}
  void Body(const TContainer& c) override {
    if (std::optional<std::string> message = ShortGeometryBody(c)) Name(c, std::move(*message));
  }
  void Name(const TContainer& c, std::string message) override {
    for (const TDamagedContainer& d : damage_)
      if (d.Message == message) return;
    damage_.push_back({&c, std::move(message)});
  }

 private:
  TGeometryDamage& damage_;
};

// One reading of a geometry set into a node, from the containers its sources name. Each step reads
// what its source's body holds; the sources end where the reading stops at a container of a type
// it does not expect.
class TGeometryReading {
 public:
  TGeometryReading(TMesh& node, const TEdition& edition) : node_(node), edition_(edition) {}

  // Reads the set; what the faces read use (one past their highest index), 0 without faces.
  std::size_t Read(const TGeometrySources& s) {
    if (s.FieldsCut) return 0;
    TIndexLists lists;
    switch (s.Set->Type) {
      case XTypes::XPsGeoSet: PsGeoSet(s); break;
      case XTypes::XIndexedCustomTriangleSet:
      case XTypes::XIndexedCustomTriangleStripSet:
        if (s.Positions) SystemStream(*s.Positions);
        break;
      case XTypes::XIndexedTriangleSet:
      case XTypes::XIndexedTriangleStripSet: lists = IndexedSet(s); break;
      default: return 0;
    }
    if (s.Weights) Weights(*s.Weights);
    std::size_t used = 0;
    if (!Faces(s, lists.position, used)) return 0;
    GrowBox(node_.BoundsMin, node_.BoundsMax, node_.Vertices);
    return used;
  }

  // Palette weights spread over the node's bones, or 100 columns without bones.
  std::size_t PaletteColumns() const { return node_.Bones.empty() ? 100 : node_.Bones.size(); }

 private:
  void PsGeoSet(const TGeometrySources& s) {
    const auto bytes = [](const TContainer* c) {
      std::optional<TStoredArray> a = c ? HeldArray(*c) : std::nullopt;
      return a ? a->Held : std::span<const std::uint8_t>();
    };
    if (s.Positions) FillRecords(node_.Vertices, bytes(s.Positions));
    if (s.Normals) FillRecords(node_.Normals, bytes(s.Normals));
    if (s.Colours) FillRecords(node_.FColors, bytes(s.Colours));
    if (s.TexCoords1) FillRecords(node_.TexCoords1, bytes(s.TexCoords1));
    if (s.TexCoords2) FillRecords(node_.TexCoords2, bytes(s.TexCoords2));
    if (s.SkinWeights && !node_.Bones.empty())
      SkinWeights(bytes(s.SkinWeights), bytes(s.SkinIndices));
  }

  // Three (bone number, weight) pairs a row, the bone numbers from the index stream, a byte for
  // every weight. Rows the index stream holds no numbers for get no weights.
  void SkinWeights(std::span<const std::uint8_t> weights, std::span<const std::uint8_t> bones) {
    const std::size_t rows = std::min(weights.size() / 12, bones.size() / 3);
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

  // The interleaved vertices of a system stream: position, then a normal and texture coordinates
  // when its component codes name them.
  void SystemStream(const TContainer& c) {
    TSystemStreamLayout layout;
    try {
      layout = SystemStreamLayout(c);
    } catch (const EReadError&) {
      return;
    }
    const std::size_t stride = layout.Vertices.RecordSize;
    const auto n = static_cast<std::size_t>(layout.Vertices.HeldCount());
    const std::uint8_t* at = layout.Vertices.Held.data();
    node_.Vertices.resize(n);
    if (layout.Normals) node_.Normals.resize(n);
    if (layout.TexCoords) node_.TexCoords1.resize(n);
    for (std::size_t i = 0; i < n; ++i, at += stride) {
      std::memcpy(&node_.Vertices[i], at, 12);
      if (layout.Normals) std::memcpy(&node_.Normals[i], at + 12, 12);
      if (layout.TexCoords) std::memcpy(&node_.TexCoords1[i], at + stride - 8, 8);
    }
  }

  TIndexLists IndexedSet(const TGeometrySources& s) {
    TIndexLists lists;
    if (s.MultiIndex) {
      lists.position = ReadIndexList(s.IndexLists[0]);
      lists.normal = ReadIndexList(s.IndexLists[1]);
      lists.colour = ReadIndexList(s.IndexLists[2]);
      lists.texCoord = ReadIndexList(s.IndexLists[3]);
    }
    node_.ColorSetIndex = s.ColourSetId;
    node_.BoundsMin = {s.Box[0], s.Box[1], s.Box[2]};
    node_.BoundsMax = {s.Box[3], s.Box[4], s.Box[5]};
    if (!s.Positions) return lists;
    if (auto a = HeldArray(*s.Positions)) FillPoints(node_.Vertices, *a);
    if (s.Normals) {
      if (auto a = HeldArray(*s.Normals)) FillPoints(node_.Normals, *a);
      if (s.Normals->Type == XTypes::XNormal3sSet_1uScale && !lists.normal.empty())
        Reindex(node_.Normals, lists.position, lists.normal);
    }
    if (s.Colours) {
      if (auto a = HeldArray(*s.Colours)) FillRecords(node_.Colors, a->Held);
      if (!lists.colour.empty()) Reindex(node_.Colors, lists.position, lists.colour);
    }
    if (s.MultiTexCoords) {
      FillTexCoords(node_.TexCoords2, s.TexCoords2);
      FillTexCoords(node_.TexCoords1, s.TexCoords1);
    } else if (s.TexCoords1) {
      FillTexCoords(node_.TexCoords1, s.TexCoords1);
      if (!lists.texCoord.empty()) Reindex(node_.TexCoords1, lists.position, lists.texCoord);
    }
    return lists;
  }

  // The pairs of a texture-coordinate set; none without one.
  static void FillTexCoords(ATCoord& out, const TContainer* c) {
    std::optional<TStoredArray> a = c ? HeldArray(*c) : std::nullopt;
    FillRecords(out, a ? a->Held : std::span<const std::uint8_t>());
  }

  // Puts the attribute of each corner at its position: new[position[i]] := old[attribute[i]].
  // Corners whose position or attribute lies outside the arrays are passed over.
  template <typename T>
  void Reindex(std::vector<T>& values, const IFace& position, const IFace& attribute) const {
    std::vector<T> out(node_.Vertices.size());
    for (std::size_t i = 0; i < position.size() && i < attribute.size(); ++i)
      if (position[i] < out.size() && attribute[i] < values.size())
        out[position[i]] = values[attribute[i]];
    values = std::move(out);
  }

  // A set that holds the weights of fewer vertices than the node has gives those; the others get
  // no row. A body that ends before the fields placing its weights gives none.
  void Weights(const TContainer& c) {
    TWeightLayout w;
    try {
      w = WeightLayout(c, node_.Vertices.size(), PaletteColumns(), edition_.IsQUT());
    } catch (const EReadError&) {
      return;
    }
    const auto rows = static_cast<std::size_t>(w.Rows);
    ByteReader values(w.Values);
    if (!w.Palette) {
      AAval weights(rows, Aval(w.Columns));
      for (auto& row : weights)
        for (auto& v : row) v = values.F32();
      node_.Weights = std::move(weights);
      return;
    }
    ByteReader bones(w.Bones);
    node_.Weights.assign(rows, Aval(w.Columns, 0.0f));
    for (auto& row : node_.Weights)
      for (unsigned k = 0; k < w.Pairs; ++k) {
        const std::uint8_t b = bones.U8();
        const float v = values.F32();
        if (b < w.Columns) row[b] = v;
      }
  }

  // False when the reading gets no faces: no face list, or one whose body ends before its count.
  bool Faces(const TGeometrySources& s, const IFace& positionList, std::size_t& used) {
    if (!s.Faces) return false;
    if (s.FacesFromPositionList) {
      FillFaces(node_.Faces, WordBytes(positionList), 2, true, used);
      return true;
    }
    const std::optional<TStoredArray> indices = HeldArray(*s.Faces);
    if (!indices) return false;
    FillFaces(node_.Faces, indices->Held, indices->RecordSize, s.Strip, used);
    return true;
  }

  TMesh& node_;
  const TEdition edition_;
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
  std::size_t used = 0;
  FillFaces(faces, WordBytes(strip), 2, true, used);
  return faces;
}

namespace {

// The untaken faces around each vertex, found without sorting: every face with three different
// corners holds a vertex once as the start of an edge and once as its end, so one count per
// vertex sizes both the vertex's run of faces and its run of outgoing edges, and two stable
// counting passes fill them. The first pass visits faces in array order and files each face
// under the end of each of its edges: that is the vertex's faces in array order. The second
// visits those runs vertex by vertex and files each edge under its start: a vertex's outgoing
// edges then come ordered by end vertex, and the faces of one directed edge in array order.
// Build time and memory grow with the faces (and the highest vertex, at most 65536); a lookup
// searches one vertex's run only, so a vertex held by very many faces costs a logarithm, not a
// scan. The greedy builder always wants the first untaken face of a list, and faces are only ever
// taken, never given back, so each list keeps a cursor that moves past taken faces once.
//
// Everything lies in one block of words: a build of many faces then asks the allocator for one
// large block, which it can keep and give to the next build, instead of several that each come
// from the system as fresh pages and go back to it.
class TFaceIndex {
 public:
  // A face met at a vertex, with the corners before and after that vertex in the face's winding.
  struct TCorner {
    std::uint32_t face;
    std::uint16_t before, after;
  };
  // A face met along a directed edge, with its remaining corner.
  struct TEdge {
    std::uint32_t face;
    std::uint16_t third;
  };

  // `taken` holds one entry per face; only faces not taken are indexed.
  TFaceIndex(const AFace& faces, const std::vector<std::uint8_t>& taken) : taken_(taken) {
    std::size_t indexed = 0;
    for (std::size_t i = 0; i < faces.size(); ++i)
      if (!taken[i]) {
        ++indexed;
        vertices_ =
            std::max<std::size_t>({vertices_, faces[i].a + 1u, faces[i].b + 1u, faces[i].c + 1u});
      }
    if (indexed == 0) return;
    const std::size_t entries = 3 * indexed;
    words_ = std::make_unique_for_overwrite<std::uint32_t[]>(
        2 * vertices_ + 1 + kCornerWords * entries + kEdgeWords * entries);
    start_ = words_.get();
    cursor_ = start_ + vertices_ + 1;
    corners_ = cursor_ + vertices_;
    edges_ = corners_ + kCornerWords * entries;

    std::fill_n(start_, vertices_ + 1, 0u);
    for (std::size_t i = 0; i < faces.size(); ++i)
      if (!taken[i])
        for (std::uint16_t u : {faces[i].a, faces[i].b, faces[i].c}) ++start_[u + 1u];
    for (std::size_t u = 0; u < vertices_; ++u) start_[u + 1] += start_[u];

    // The cursors serve as the fill positions of both passes.
    std::copy_n(start_, vertices_, cursor_);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (taken[i]) continue;
      const TFace& f = faces[i];
      const auto face = static_cast<std::uint32_t>(i);
      PutCorner(cursor_[f.b]++, face, f.a, f.c);
      PutCorner(cursor_[f.c]++, face, f.b, f.a);
      PutCorner(cursor_[f.a]++, face, f.c, f.b);
    }
    // The corner (u, v, w) filed under v is the edge (u, v) with third corner w.
    std::copy_n(start_, vertices_, cursor_);
    for (std::size_t v = 0; v < vertices_; ++v)
      for (std::uint32_t k = start_[v]; k < start_[v + 1]; ++k) {
        const TCorner c = Corner(k);
        const std::uint32_t at = cursor_[c.before]++;
        std::uint32_t* e = edges_ + kEdgeWords * at;
        e[0] = c.face;
        e[1] = at;
        e[2] = static_cast<std::uint32_t>(v) << 16 | c.after;
      }
    std::copy_n(start_, vertices_, cursor_);
  }

  // The first untaken face holding the directed edge (u, v); none when no face does.
  std::optional<TEdge> FirstWithEdge(std::uint16_t u, std::uint16_t v) {
    if (u >= vertices_) return std::nullopt;
    // The end and third corners of an edge are one word, end in the high half: the edges to v
    // are those whose word lies in [v << 16, (v + 1) << 16).
    const std::uint32_t low = std::uint32_t{v} << 16;
    std::uint32_t first = start_[u], count = start_[u + 1] - first;
    while (count > 0) {
      const std::uint32_t half = count / 2;
      if (edges_[kEdgeWords * (first + half) + 2] < low) {
        first += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    const std::uint32_t stop = start_[u + 1];
    const auto toV = [&](std::uint32_t k) {
      return k < stop && edges_[kEdgeWords * k + 2] >> 16 == v;
    };
    if (!toV(first)) return std::nullopt;
    std::uint32_t& cursor = edges_[kEdgeWords * first + 1];
    while (toV(cursor) && taken_[edges_[kEdgeWords * cursor]]) ++cursor;
    if (!toV(cursor)) return std::nullopt;
    const std::uint32_t* e = edges_ + kEdgeWords * cursor;
    return TEdge{e[0], static_cast<std::uint16_t>(e[2])};
  }

  // The first untaken face holding the vertex u; none when no face does.
  std::optional<TCorner> FirstWithVertex(std::uint16_t u) {
    if (u >= vertices_) return std::nullopt;
    std::uint32_t& cursor = cursor_[u];
    while (cursor < start_[u + 1] && taken_[corners_[kCornerWords * cursor]]) ++cursor;
    if (cursor == start_[u + 1]) return std::nullopt;
    return Corner(cursor);
  }

 private:
  // A corner is the face and the corners before and after; an edge is the face, the cursor of
  // its directed edge's faces (kept by the first of them only), and the end and third corners.
  static constexpr std::size_t kCornerWords = 2, kEdgeWords = 3;

  void PutCorner(std::uint32_t at, std::uint32_t face, std::uint16_t before, std::uint16_t after) {
    corners_[kCornerWords * at] = face;
    corners_[kCornerWords * at + 1] = std::uint32_t{before} << 16 | after;
  }
  TCorner Corner(std::uint32_t at) const {
    const std::uint32_t* c = corners_ + kCornerWords * at;
    return {c[0], static_cast<std::uint16_t>(c[1] >> 16), static_cast<std::uint16_t>(c[1])};
  }

  const std::vector<std::uint8_t>& taken_;
  std::size_t vertices_ = 0;  // one past the highest vertex of an indexed face
  std::unique_ptr<std::uint32_t[]> words_;
  std::uint32_t* start_ = nullptr;    // where each vertex's runs begin, in both lists; vertices + 1
  std::uint32_t* cursor_ = nullptr;   // each vertex's first face that may be untaken
  std::uint32_t* corners_ = nullptr;  // each vertex's faces, in array order
  std::uint32_t* edges_ = nullptr;  // each vertex's outgoing edges, by end vertex, then array order
};

}  // namespace

IFace FacesToStrip(AFace& faces) {
  IFace strip;
  if (faces.empty()) return strip;
  strip.reserve(faces.size() * 4);
  // Whether a face is taken is kept apart from the faces: the walk asks it of faces all over the
  // array, and a byte each keeps those questions in the cache. Every face ends taken, so the
  // flags are written once at the end.
  std::vector<std::uint8_t> taken(faces.size());
  taken[0] = 1;
  for (std::size_t i = 1; i < faces.size(); ++i)
    taken[i] = faces[i].flag == kFaceTaken || IsDegenerate(faces[i]);
  strip = {faces[0].a, faces[0].b, faces[0].c};
  // Untaken faces hold three different corners, so a directed edge or a vertex matches at most
  // one corner of each: the first face of a list is the first face of the array that matches.
  TFaceIndex index(faces, taken);

  std::size_t firstOpen = 1;  // every face before it is taken
  bool facesLeft = true;
  while (facesLeft) {
    const std::size_t k = strip.size();
    const bool odd = k % 2 == 1;
    std::uint16_t a = strip[k - 2];
    std::uint16_t b = strip[k - 1];
    if (odd) std::swap(a, b);
    std::uint16_t next = b;
    while (firstOpen < faces.size() && taken[firstOpen]) ++firstOpen;
    facesLeft = firstOpen < faces.size();
    if (facesLeft && a != b) {
      // Continue across an edge (a, b) of an untaken face, in the face's own winding.
      if (const std::optional<TFaceIndex::TEdge> e = index.FirstWithEdge(a, b)) {
        next = e->third;
        taken[e->face] = 1;
      }
    } else if (facesLeft) {
      // The strip was just broken: lead it into a face that holds a (taken by the next step), or
      // else to the first untaken face.
      next = faces[firstOpen].a;
      if (const std::optional<TFaceIndex::TCorner> c = index.FirstWithVertex(a))
        next = odd ? c->after : c->before;
    }
    strip.push_back(next);
  }
  for (TFace& f : faces) f.flag = kFaceTaken;
  return strip;
}

// ---- Readers ------------------------------------------------------------------------------------

void TMesh::ReadGeometry(const TContainer* container, const TEdition& edition,
                         TGeometryDamage* damage) {
  if (!container) return;
  const TGeometrySources sources = GeometrySources(Containers, *container);
  TGeometryReading reading(*this, edition);
  const std::size_t used = reading.Read(sources);
  if (!damage) return;
  TReadingDamage names(*damage);
  NameGeometrySetDamage(sources, used, reading.PaletteColumns(), edition, names);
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
    std::size_t used = 0;
    FillFaces(node.Faces, layout.Indices.Held.first(static_cast<std::size_t>(6 * held)), 2, false,
              used);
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
