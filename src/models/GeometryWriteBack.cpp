/*
 * Writes an imported mesh back into the containers behind a shown model, and imports vertex
 * colours, staging every body in a TStagedEdits so nothing reaches the document until
 * WriteBackMesh commits. StageWriteBackMesh checks the mesh, then hands a collision geometry to
 * CollisionGeometry, or a shape to Shape, which follows the shape's links to Shader (material
 * colours, texture jobs) and Geometry (indices, strip length or face count, and the linked sets).
 * Texture jobs are collected during that walk and imported by StageTextures only after the
 * geometry is staged. Each body is parsed inside ReadFields and rebuilt from the bytes as staged
 * so far, so later steps build on earlier edits. LoadVertexColors fills a scratch node from a .vc
 * file, and ApplyVertexColors copies its face colours onto a shown tree.
 */
#include "models/GeometryWriteBack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "models/GeometryConversions.h"

namespace dravik {

namespace {

// 65536 because a 16-bit index reaches 0 to 65535; StageWriteBackMesh refuses meshes with more
// vertices than this.
constexpr std::size_t kMaxVertices = 65536;  // indices are 16-bit

// The container that id names in from's table, or null when from has no table or id is 0, negative
// or past the end, so a zero link reads as no link.
TContainer* At(const TContainer& from, std::int32_t id) {
  return from.Owner && id > 0 && id < from.Owner->Count() ? from.Owner->Get(id) : nullptr;
}

// Reads a varint count truncated to 32 bits, then that many varint ids. Need(n) is asked before
// the vector is sized: each id takes at least one byte, so a count larger than the rest of the
// body is checked before n ids are allocated.
std::vector<std::int32_t> ReadRefList(ByteReader& r) {
  const std::uint64_t n = static_cast<std::uint32_t>(ReadVarInt(r));
  r.Need(n);  // a byte each at least
  std::vector<std::int32_t> refs(static_cast<std::size_t>(n));
  for (auto& id : refs) id = ReadVarInt(r);
  return refs;
}

// Three floats per point, x, y and z, 12 bytes each; StagePoints passes that 12 as the element
// size.
std::vector<std::uint8_t> PointBytes(const AVer& points) {
  std::vector<std::uint8_t> bytes;
  ByteWriter w(bytes);
  for (const TVec3& p : points) w.F32(p.x).F32(p.y).F32(p.z);
  return bytes;
}

void StagePoints(TStagedEdits& edits, TContainer& c, const AVer& points) {
  edits.SetArray(c, PointBytes(points), static_cast<std::uint32_t>(points.size()), 12);
}

// Colours go in as R, G, B, A bytes in that order, 4 per colour.
void StageColors(TStagedEdits& edits, TContainer& c, const AUColor& colors) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(colors.size() * 4);
  for (const TUColor& col : colors) bytes.insert(bytes.end(), {col.R, col.G, col.B, col.A});
  edits.SetArray(c, bytes, static_cast<std::uint32_t>(colors.size()), 4);
}

// Each index is one 16-bit value, element size 2.
void StageIndices(TStagedEdits& edits, TContainer& c, const IFace& indices) {
  std::vector<std::uint8_t> bytes;
  ByteWriter w(bytes);
  for (std::uint16_t i : indices) w.U16(i);
  edits.SetArray(c, bytes, static_cast<std::uint32_t>(indices.size()), 2);
}

// Faces, vertices and the tail after the vertex list of a collision geometry.
void CollisionGeometry(TStagedEdits& edits, const TMesh& scratch, TContainer& c) {
  // Byte offsets into the old body: ListsStart is where the index list's count begins, TailStart
  // is just past the vertex floats, and Stride is the number of floats per vertex.
  struct TOld {
    std::size_t ListsStart, TailStart, Stride;
  };
  // The body as staged so far, so an edit already staged for c is built on.
  const std::span<const std::uint8_t> old = edits.Bytes(c);
  const TOld at = ReadFields(c, [&] {
    ByteReader r(old, TContainer::Body());
    r.Skip(12);  // Restitution, Friction, Mass
    TOld o{};
    o.ListsStart = r.Pos();
    // The index list's count of 16-bit entries; with none there is no largest index to take the
    // vertex count from.
    const std::uint64_t n = static_cast<std::uint32_t>(ReadVarInt(r));
    if (n == 0) RefuseFor(c, "it has no indices to tell its vertex count");
    r.Need(n * 2);
    std::uint64_t w = 0;
    // The largest index, pad entries included, gives the vertex count: largest index 9 means 10
    // vertices, and 40 floats over them give stride 4.
    for (std::uint64_t i = 0; i < n; ++i) w = std::max<std::uint64_t>(w, r.U16());
    w += 1;  // the old vertex count
    const std::uint64_t m = static_cast<std::uint32_t>(ReadVarInt(r));
    // Integer division: 31 floats over 10 vertices give 3; only 3 or 4 is taken.
    o.Stride = static_cast<std::size_t>(m / w);
    if (o.Stride != 3 && o.Stride != 4)
      RefuseFor(c, Format("its vertices hold %d floats each, not 3 or 4", {o.Stride}));
    r.Skip(m * 4);
    o.TailStart = r.Pos();
    return o;
  });
  const std::uint64_t s = at.Stride;
  // Readers take the vertex count as the largest index plus 1 and the stride from it, so vertices
  // after the last one a face uses must not be written: they would change the stride read back.
  std::size_t vertices = scratch.Vertices.size();
  // With faces, only vertices up to the largest corner are written: 100 vertices whose faces use
  // at most index 49 write 50. With no faces every vertex is written.
  if (!scratch.Faces.empty()) {
    std::size_t used = 0;
    for (const TFace& f : scratch.Faces)
      used = std::max<std::size_t>(
          {used, f.a + std::size_t{1}, f.b + std::size_t{1}, f.c + std::size_t{1}});
    vertices = std::min(vertices, used);
  }
  // Both counts are written as varints below, so each must fit kMaxVarInt.
  if (s * scratch.Faces.size() > kMaxVarInt || s * vertices > kMaxVarInt)
    RefuseFor(c, "the mesh is too large for its lists");
  // The header and the three skipped fields stay as they were; the two lists are rebuilt after
  // them.
  std::vector<std::uint8_t> body(old.begin(),
                                 old.begin() + static_cast<std::ptrdiff_t>(at.ListsStart));
  ByteWriter w(body);
  // Stride 4 writes four 16-bit entries per face, a 0 before the three corners, so 2 faces give a
  // count of 8; stride 3 writes three entries per face.
  w.VarInt(static_cast<std::uint32_t>(s * scratch.Faces.size()));
  for (const TFace& f : scratch.Faces) {
    if (s == 4) w.U16(0);
    w.U16(f.a).U16(f.b).U16(f.c);
  }
  // At stride 4 each vertex gets w = 1.0 after x, y and z, so the float count is 4 per vertex.
  w.VarInt(static_cast<std::uint32_t>(s * vertices));
  for (std::size_t i = 0; i < vertices; ++i) {
    const TVec3& p = scratch.Vertices[i];
    w.F32(p.x).F32(p.y).F32(p.z);
    if (s == 4) w.F32(1.0f);
  }
  // Whatever followed the old vertex list is kept unchanged.
  w.Bytes(old.subspan(at.TailStart));
  edits.SetBody(c, std::move(body));
}

// Follows the shader's two link lists. Each stage that is an XOglTextureMap linking an XImage
// becomes a texture job named with the scratch node's texture file, so every such image gets the
// same name. When the scratch node has a material, each XMaterial attribute gets its first 48 body
// bytes replaced by ambient, diffuse and specular, four floats each.
void Shader(TStagedEdits& edits, const TMesh& scratch, TContainer& shader,
            std::vector<TTextureJob>& textures) {
  struct TLists {
    std::vector<std::int32_t> Stages, Attributes;
  };
  const TLists lists = ReadFields(shader, [&] {
    ByteReader r(edits.Bytes(shader), TContainer::Body());
    TLists l;
    l.Stages = ReadRefList(r);
    l.Attributes = ReadRefList(r);
    return l;
  });
  for (std::int32_t id : lists.Stages) {
    TContainer* map = At(shader, id);
    if (!map || map->Type != XTypes::XOglTextureMap) continue;
    const std::int32_t imageId = ReadFields(*map, [&] {
      ByteReader r(edits.Bytes(*map), TContainer::Body());
      r.Skip(20);  // Blend, BlendColor
      return ReadVarInt(r);
    });
    TContainer* image = At(*map, imageId);
    if (image && image->Type == XTypes::XImage)
      textures.push_back({image, scratch.Attr.TextureFile});
  }
  if (!scratch.Attr.Material.HasMaterial) return;
  for (std::int32_t id : lists.Attributes) {
    TContainer* material = At(shader, id);
    if (!material || material->Type != XTypes::XMaterial) continue;
    std::vector<std::uint8_t> body(edits.Bytes(*material).begin(), edits.Bytes(*material).end());
    // Three colours of four floats are 48 bytes; anything after them in the body is copied
    // unchanged.
    if (body.size() < TContainer::Body() + 48)
      RefuseFor(*material, "its body ends before its colours");
    std::vector<std::uint8_t> colours;
    ByteWriter w(colours);
    const TMaterial& m = scratch.Attr.Material;
    for (const TFColor& c : {m.Ambient, m.Diffuse, m.Specular})
      w.F32(c.R).F32(c.G).F32(c.B).F32(c.A);
    std::copy(colours.begin(), colours.end(), body.begin() + TContainer::Body());
    edits.SetBody(*material, std::move(body));
  }
}

// The indices are built before the body is read, because the strip set's StripLength entry and the
// triangle set's face count are patched with their size while the body is parsed. The linked index
// set and sets are then rewritten, each only after TSetUsers has found no other container linking
// to it.
void Geometry(TStagedEdits& edits, const TMesh& scratch, TContainer& geometry) {
  const bool strip = geometry.Type == XTypes::XIndexedTriangleStripSet;
  std::vector<std::uint8_t> body(edits.Bytes(geometry).begin(), edits.Bytes(geometry).end());
  IFace indices;
  if (strip) {
    indices = StripOfFaces(geometry, scratch.Faces);
  } else {
    indices.reserve(3 * scratch.Faces.size());
    for (const TFace& f : scratch.Faces) indices.insert(indices.end(), {f.a, f.b, f.c});
  }
  struct TRefs {
    std::int32_t IndexSet = 0;
    std::array<std::int32_t, 5> Sets{};
  };
  const TRefs refs = ReadFields(geometry, [&] {
    ByteReader r(body, TContainer::Body());
    TRefs t;
    if (strip) {
      // Only a single strip can be written, so exactly one StripLength entry is required; Need(2)
      // makes sure its two bytes are present before the new length is copied over them.
      if (ReadVarInt(r) != 1) RefuseFor(geometry, "its StripLength list does not hold one entry");
      r.Need(2);
      // StripOfFaces refuses strips over 65535, so the size fits 16 bits.
      const auto length = static_cast<std::uint16_t>(indices.size());
      std::memcpy(body.data() + r.Pos(), &length, 2);
      r.Skip(2);
      t.IndexSet = ReadVarInt(r);
      r.Skip(8);  // Flags, PrimitiveCount
    } else {
      t.IndexSet = ReadVarInt(r);
      r.Skip(4);  // Flags
      r.Need(4);
      // The face count is written into the 4 bytes after Flags.
      const auto count = static_cast<std::uint32_t>(scratch.Faces.size());
      std::memcpy(body.data() + r.Pos(), &count, 4);
      r.Skip(4);
    }
    // The five set links follow; Sets[0] to Sets[3] are used below as vertices, normals, colours
    // and texture coordinates.
    for (auto& id : t.Sets) id = ReadVarInt(r);
    return t;
  });
  // The patched body is staged even when no set link below resolves.
  edits.SetBody(geometry, std::move(body));

  // A set is rewritten only when it is this geometry's alone.
  const TSetUsers users(edits.Doc());
  // Returns the linked container when it exists and has one of the types, else null, and then
  // nothing is staged for that link. Any container other than this geometry that links to it
  // refuses the whole write-back.
  const auto owned = [&](std::int32_t id, std::initializer_list<XTypes> types,
                         const char* what) -> TContainer* {
    TContainer* c = At(geometry, id);
    if (!c || std::find(types.begin(), types.end(), c->Type) == types.end()) return nullptr;
    users.RefuseShared(
        geometry, *c, what, [&geometry](const TContainer& user) { return &user == &geometry; },
        "the import does not change");
    return c;
  };
  if (TContainer* c = owned(refs.IndexSet, {XTypes::XIndexSet}, "index set"))
    StageIndices(edits, *c, indices);
  if (TContainer* c = owned(refs.Sets[0], {XTypes::XCoord3fSet}, "vertices"))
    StagePoints(edits, *c, scratch.Vertices);
  if (TContainer* c = owned(refs.Sets[1], {XTypes::XNormal3fSet}, "normals"))
    StagePoints(edits, *c, scratch.Normals);
  if (TContainer* c = owned(refs.Sets[2], {XTypes::XCoord3fSet, XTypes::XColor4ubSet}, "colours")) {
    // The third set may hold points or colours: points get one zero vector per vertex, colours get
    // opaque white per vertex.
    if (c->Type == XTypes::XCoord3fSet) StagePoints(edits, *c, AVer(scratch.Vertices.size()));
    else StageColors(edits, *c, AUColor(scratch.Vertices.size(), TUColor{255, 255, 255, 255}));
  }
  if (TContainer* c = owned(refs.Sets[3], {XTypes::XTexCoord2fSet}, "texture coordinates")) {
    // A mesh without texture coordinates gives the set a zero pair for every vertex: a textured
    // shape's faces read one for each of their corners.
    const ATCoord zeros(scratch.TexCoords1.empty() ? scratch.Vertices.size() : 0);
    const ATCoord& coords = scratch.TexCoords1.empty() ? zeros : scratch.TexCoords1;
    std::vector<std::uint8_t> bytes;
    ByteWriter w(bytes);
    for (const TTCoord& t : coords) w.F32(t.u).F32(t.v);
    // Two floats per coordinate, 8 bytes each.
    edits.SetArray(*c, bytes, static_cast<std::uint32_t>(coords.size()), 8);
  }
}

// Reads the shader and geometry links after four skipped bytes. A missing link, or one of another
// type, is passed over, so a shape whose geometry is neither a strip set nor a triangle set stages
// only its shader edits.
void Shape(TStagedEdits& edits, const TMesh& scratch, TContainer& shape,
           std::vector<TTextureJob>& textures) {
  struct TRefs {
    std::int32_t Shader, Geometry;
  };
  const TRefs refs = ReadFields(shape, [&] {
    ByteReader r(edits.Bytes(shape), TContainer::Body());
    r.Skip(4);
    TRefs t{};
    t.Shader = ReadVarInt(r);
    t.Geometry = ReadVarInt(r);
    return t;
  });
  if (TContainer* shader = At(shape, refs.Shader); shader && shader->Type == XTypes::XSimpleShader)
    Shader(edits, scratch, *shader, textures);
  TContainer* geometry = At(shape, refs.Geometry);
  if (geometry && (geometry->Type == XTypes::XIndexedTriangleStripSet ||
                   geometry->Type == XTypes::XIndexedTriangleSet))
    Geometry(edits, scratch, *geometry);
}

}  // namespace

// Cuts at the last '/' or '\': "maps/wood.tga" gives "wood.tga", and a name ending in a separator
// gives "".
std::string TextureBaseName(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  // "." and ".." name folders, not files, so they import nothing.
  if (base == "." || base == "..") base.clear();
  return base;
}

void StageTextures(TStagedEdits& edits, const std::vector<TTextureJob>& jobs,
                   const std::string& folder, const TAskYesNo& ask, TUiLinks& ui) {
  for (const TTextureJob& job : jobs) {
    const std::string base = TextureBaseName(job.Name);
    if (base.empty() || !job.Image) continue;
    // The import works on a copy of the body as staged so far.
    const std::span<const std::uint8_t> bytes = edits.Bytes(*job.Image);
    // A detached container with the image's id and type takes the import, so an import that does
    // not replace leaves the staged image untouched. Because it starts from the staged bytes, a
    // second job for the same image imports over the first one's result, and the last job wins.
    TContainer scratch(nullptr, job.Image->Id);
    scratch.Type = job.Image->Type;
    scratch.LoadFromStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Joining a base name to an empty folder gives the bare base name.
    const std::string path = (std::filesystem::path(folder) / base).string();
    const TImageImport result = ImportImageTGA(scratch, edits.Doc().GetEdition(), path, ask);
    // The message is shown whether or not the image was replaced.
    if (!result.Message.Empty()) ui.ShowMessage(result.Message.Text, result.Message.Caption);
    if (result.Replaced)
      edits.SetBody(*job.Image,
                    std::vector<std::uint8_t>(scratch.Bytes().begin(), scratch.Bytes().end()));
  }
}

// Every face corner is checked against the vertex count before anything is staged, so
// CollisionGeometry and Geometry can index Vertices by corner without checking: with 10 vertices,
// a corner of 10 refuses.
bool StageWriteBackMesh(TStagedEdits& edits, const TMesh& scratch, TContainer& target,
                        std::vector<TTextureJob>& textures) {
  // A target of any other type returns false with nothing staged.
  if (target.Type != XTypes::XCollisionGeometry && target.Type != XTypes::XShape) return false;
  const std::size_t v = scratch.Vertices.size();
  if (v > kMaxVertices)
    RefuseFor(target, Format("the mesh has %d vertices, more than 16-bit indices reach", {v}));
  for (const TFace& f : scratch.Faces)
    if (f.a >= v || f.b >= v || f.c >= v) RefuseFor(target, "a face names a vertex the mesh lacks");
  if (target.Type == XTypes::XCollisionGeometry) CollisionGeometry(edits, scratch, target);
  else Shape(edits, scratch, target, textures);
  return true;
}

TWriteBack WriteBackMesh(TZyp& doc, const TMesh& scratch, TContainer& target,
                         const std::string& textureFolder, const TAskYesNo& ask, TUiLinks& ui) {
  TWriteBack result;
  TStagedEdits edits(doc);
  // All staging goes into one TStagedEdits; a refusal returns before Commit, so the document keeps
  // every body, and the refusal goes to ui.
  try {
    std::vector<TTextureJob> textures;
    result.Changed = StageWriteBackMesh(edits, scratch, target, textures);
    // Textures are staged only after the geometry walk has collected their jobs.
    StageTextures(edits, textures, textureFolder, ask, ui);
  } catch (const ERefused& e) {
    // Assigns only the TEditResult part, then clears Changed, since nothing was written.
    static_cast<TEditResult&>(result) =
        Refusal(ui, Format("Can not import the mesh: %s", {e.what()}));
    result.Changed = false;
    return result;
  }
  edits.Commit();
  return result;
}

// ---- Vertex colours -----------------------------------------------------------------------------

void LoadVertexColors(TMesh& scratch, std::span<const std::uint8_t> file) {
  // Reads three counted lists in order: vertices of 12 bytes, faces of three 16-bit corners, and
  // colour faces of three RGB corners (9 bytes). Results go into locals and reach scratch only at
  // the end, so a refused file leaves scratch as it was.
  ByteReader r(file);
  // A count and room for that many entries of a size.
  const auto count = [&r](const char* list, std::size_t size) {
    if (!r.Has(4)) throw ERefused(Format("the file ends before its count of %s", {list}));
    const std::uint64_t n = r.U32();
    // n is 64-bit, so n * size cannot overflow for a 32-bit count; with 5 vertices and 30 bytes
    // left, 60 bytes are needed and the message says there is room for 2.
    if (!r.Has(n * size))
      throw ERefused(Format("the count of %s is %d, but the file has room for %d",
                            {list, n, r.Left() / size}));
    return static_cast<std::size_t>(n);
  };
  const std::size_t v = count("vertices", 12);
  AVer vertices(v);
  for (std::size_t i = 0; i < v; ++i) {
    float* xyz[] = {&vertices[i].x, &vertices[i].y, &vertices[i].z};
    for (float* p : xyz) {
      *p = r.F32();
      if (!std::isfinite(*p))
        throw ERefused(
            Format("vertex %d is %s", {i, std::isnan(*p) ? "not a number" : "infinite"}));
    }
  }
  const std::size_t f = count("faces", 6);
  AFace faces(f);
  for (std::size_t i = 0; i < f; ++i) {
    TFace& face = faces[i];
    face.a = r.U16();
    face.b = r.U16();
    face.c = r.U16();
    // Corners are checked against the vertex count read above: with 4 vertices, a corner of 4
    // refuses.
    for (std::uint16_t corner : {face.a, face.b, face.c})
      if (corner >= v)
        throw ERefused(
            Format("face %d names vertex %d, but the file has %d vertices", {i, corner, v}));
  }
  const std::size_t n = count("coloured faces", 9);
  // Colours are given per face, so their count must equal the face count.
  if (n != f)
    throw ERefused(Format("the count of coloured faces is %d, not the face count %d", {n, f}));
  AUColor colors(3 * n);
  for (TUColor& c : colors) {
    c.R = r.U8();
    c.G = r.U8();
    c.B = r.U8();
    // The file holds no alpha, so every corner is opaque.
    c.A = 255;
  }
  scratch.Vertices = std::move(vertices);
  scratch.Faces = std::move(faces);
  scratch.Colors = std::move(colors);
}

bool CornersMatch(const TVec3& a, const TVec3& b) {
  return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f &&
         std::fabs(a.z - b.z) < 0.001f;
}

// For each node face whose corners lie within both the vertex list and the colour list, scans the
// scratch faces in order and takes the first one whose corners match one of the three rotations of
// the node face. Its corner colours are written onto the node's vertices. A vertex shared by
// several matched faces keeps the colour of the last face matched; vertices on no matched face
// keep their colours.
int ApplyVertexColors(TStagedEdits& edits, const TMesh& node, const TMesh& scratch) {
  int stored = 0;
  if (!node.Colors.empty()) {
    AUColor colors = node.Colors;
    const std::size_t bound = std::min(node.Vertices.size(), colors.size());
    bool matched = false;
    for (const TFace& f : node.Faces) {
      if (f.a >= bound || f.b >= bound || f.c >= bound) continue;
      const TVec3& pa = node.Vertices[f.a];
      const TVec3& pb = node.Vertices[f.b];
      const TVec3& pc = node.Vertices[f.c];
      for (std::size_t s = 0; s < scratch.Faces.size(); ++s) {
        const TFace& g = scratch.Faces[s];
        const std::size_t sv = scratch.Vertices.size();
        // The scan stops at the first scratch face that lacks three colours or names a missing
        // vertex; faces after it are not tried.
        if (3 * s + 2 >= scratch.Colors.size() || g.a >= sv || g.b >= sv || g.c >= sv) break;
        const TVec3& q0 = scratch.Vertices[g.a];
        const TVec3& q1 = scratch.Vertices[g.b];
        const TVec3& q2 = scratch.Vertices[g.c];
        const TUColor* corner = &scratch.Colors[3 * s];
        // The corners of the node's face, in the order that lies on the scratch face's.
        const std::uint16_t* order = nullptr;
        // Only rotations are tried, not reversed orders: node face (4,7,9) whose positions lie on
        // the scratch corners in the order 7, 9, 4 matches at k = 1, so colors[7], colors[9] and
        // colors[4] take corners 0, 1 and 2.
        const std::uint16_t rotations[3][3] = {{f.a, f.b, f.c}, {f.b, f.c, f.a}, {f.c, f.a, f.b}};
        const TVec3* points[3][3] = {{&pa, &pb, &pc}, {&pb, &pc, &pa}, {&pc, &pa, &pb}};
        for (int k = 0; k < 3 && !order; ++k)
          if (CornersMatch(*points[k][0], q0) && CornersMatch(*points[k][1], q1) &&
              CornersMatch(*points[k][2], q2))
            order = rotations[k];
        if (!order) continue;
        for (int k = 0; k < 3; ++k) colors[order[k]] = corner[k];
        matched = true;
        break;
      }
    }
    // The colour set is staged only when some face matched, ColorSetIndex names a container in the
    // table (1 to Count-1), and that container is an XColor4ubSet; the whole list goes in, changed
    // entries or not.
    const std::int32_t id = node.ColorSetIndex;
    TContainer* set = matched && node.Containers && id > 0 && id < node.Containers->Count()
                          ? node.Containers->Get(id)
                          : nullptr;
    if (set && set->Type == XTypes::XColor4ubSet) {
      StageColors(edits, *set, colors);
      ++stored;
    }
  }
  // Children are visited whether or not this node had colours; null children are skipped.
  for (const auto& child : node.Children)
    if (child) stored += ApplyVertexColors(edits, *child, scratch);
  return stored;
}

}  // namespace dravik
