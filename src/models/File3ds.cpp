/*
 * Reads and writes 3DS mesh files. Reading walks the chunk tree with TChunks, which cuts over-long
 * lengths to their parent and records a length below the header; TWalk carries whether a mesh
 * object has been read, which decides whether such a broken chunk refuses the file or only ends
 * the walk. The first material and the first object with a mesh fill a scratch TMesh, whose vertex
 * normals are then averaged from its faces. Writing computes every chunk length from the vertex
 * and face counts first, then emits one main chunk with at most one material and one object, and
 * Export3ds writes the texture as a TGA file beside it.
 */
#include "models/File3ds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// Counts in 3DS lists are 16-bit, so a mesh may have at most this many vertices and this many
// faces.
constexpr std::size_t kMaxCount = 65535;
// Every chunk starts with a 16-bit id and a 32-bit length, and that length includes these 6 bytes.
constexpr std::size_t kChunkHeader = 6;
// Written as the flag word of every exported face, whatever flag the face held.
constexpr std::uint16_t kFaceFlags = 7;

// Chunk ids.
constexpr std::uint16_t kMain = 0x4D4D, kVersion = 0x0002, kEditor = 0x3D3D, kMeshVersion = 0x3D3E;
constexpr std::uint16_t kMaterialBlock = 0xAFFF, kMaterialName = 0xA000, kAmbient = 0xA010,
                        kDiffuse = 0xA020, kSpecular = 0xA030, kTransparency = 0xA050,
                        kTextureMap = 0xA200, kMapName = 0xA300;
constexpr std::uint16_t kColor24 = 0x0011, kPercent = 0x0030;
constexpr std::uint16_t kObject = 0x4000, kTriangles = 0x4100, kVertexList = 0x4110,
                        kTexCoords = 0x4140, kFaceList = 0x4120, kFaceMaterial = 0x4130;

// Rounds to the nearest of 0 to 255: 0.5 gives 127.5, rounded to 128; NaN and values at or below 0
// give 0, values at or above 1 give 255.
std::uint8_t ColorByte(float c) {
  const double v = std::round(static_cast<double>(c) * 255.0);
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

void Header(ByteWriter& w, std::uint16_t id, std::uint32_t length) { w.U16(id).U32(length); }

// A 15-byte colour chunk: its own 6-byte header and a 9-byte 24-bit colour chunk holding red,
// green and blue from the low three bytes of packed; the alpha byte is not written.
void Color24(ByteWriter& w, std::uint16_t id, std::uint32_t packed) {
  Header(w, id, 15);
  Header(w, kColor24, 9);
  w.U8(static_cast<std::uint8_t>(packed)).U8(static_cast<std::uint8_t>(packed >> 8));
  w.U8(static_cast<std::uint8_t>(packed >> 16));
}

// ---- Reading ------------------------------------------------------------------------------------

// A file refused as no 3DS file this reader takes; the message says what was wrong with it.
[[noreturn]] void Bad(const std::string& why) { throw ERefused(why); }

// How far the walk has come. A chunk whose length is below its own header cannot be passed over;
// until the first object with a mesh is read that refuses the file, afterwards it only ends the
// walk (the files of some programs end in such chunks).
struct TWalk {
  // Set once the first object with a mesh is read; from then on a broken chunk ends the walk
  // instead of refusing the file.
  bool Object = false;
  // Checked by the loops of ReadMaterial and Walk3ds, so a broken chunk found deep inside stops
  // every level of the walk.
  bool Ended = false;
};

struct TChunk {
  std::uint16_t Id = 0;
  // Kept so that refusal messages can give the byte at which a chunk starts.
  std::size_t At = 0;                  // the header's offset in the file
  std::span<const std::uint8_t> Data;  // after the header, within the chunk
};

// The chunks of a span, one after the other. A length beyond the span is cut to it: other programs
// write lengths past their parents, the main chunk's often past the end of the file. A length
// below 6 ends the chunks; Settle says what that means for the walk.
class TChunks {
 public:
  TChunks(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {}
  explicit TChunks(const TChunk& parent) : TChunks(parent.Data, parent.At + kChunkHeader) {}

  bool Next(TChunk& chunk) {
    // Fewer than 6 bytes left ends the chunks quietly; only a stated length below 6 marks them
    // broken.
    if (broken_ || bytes_.size() - pos_ < kChunkHeader) return false;
    ByteReader r(bytes_, pos_);
    chunk.Id = r.U16();
    const std::uint32_t length = r.U32();
    chunk.At = at_ + pos_;
    // Such a length could not move pos_ on, so the chunks stop here; pos_ stays at the broken
    // chunk, which is the offset Settle reports.
    if (length < kChunkHeader) {
      broken_ = length;
      return false;
    }
    // A chunk stating 1000 bytes with 40 left in its span gets those 40 bytes, 34 of them data,
    // and ends the span.
    const std::size_t size = std::min<std::size_t>(length, bytes_.size() - pos_);
    chunk.Data = bytes_.subspan(pos_ + kChunkHeader, size - kChunkHeader);
    pos_ += size;
    return true;
  }
  bool Broken() const { return broken_.has_value(); }
  // Meant for after Next returned false; it throws only while no mesh object has been read.
  void Settle(TWalk& walk) const {
    if (!Broken()) return;
    if (!walk.Object)
      Bad(Format("the chunk at byte %d gives the length %d, less than its own 6-byte header",
                 {at_ + pos_, *broken_}));
    walk.Ended = true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_;  // the offset of the span in the file
  std::size_t pos_ = 0;
  std::optional<std::uint32_t> broken_;  // the length below 6 that ended the chunks
};

// Returns the first child with the id; only a search that runs to the end of the children settles
// a broken chunk, so a match found before it is still used.
bool FindChunk(const TChunk& parent, std::uint16_t id, TChunk& found, TWalk& walk) {
  TChunks chunks(parent);
  TChunk c;
  while (chunks.Next(c))
    if (c.Id == id) {
      found = c;
      return true;
    }
  chunks.Settle(walk);
  return false;
}

// A zero-terminated text at the start of a chunk's data.
std::string Text(const TChunk& c, const char* what) {
  ByteReader r(c.Data);
  // Looking for the zero inside the data before CString keeps the text within the chunk; an empty
  // chunk is refused as well.
  if (r.AtEnd() || !std::memchr(r.Here(), 0, r.Left()))
    Bad(Format("%s in the chunk at byte %d has no terminating zero", {what, c.At}));
  return r.CString();
}

TFColor Color(const TChunk& chunk, const TFColor& old, TWalk& walk) {
  TChunk rgb;
  // A missing or short 24-bit colour chunk keeps the old colour; the alpha is always 1.
  if (!FindChunk(chunk, kColor24, rgb, walk) || rgb.Data.size() < 3) return old;
  return {rgb.Data[0] / 255.0f, rgb.Data[1] / 255.0f, rgb.Data[2] / 255.0f, 1.0f};
}

void ReadMaterial(TMesh& scratch, const TChunk& block, TWalk& walk) {
  TMaterial& m = scratch.Attr.Material;
  // Set even when the block holds none of the chunks below, so an empty material block still
  // counts as a material.
  m.HasMaterial = true;
  TChunks chunks(block);
  TChunk c;
  // walk.Ended can be set by a FindChunk inside Color or the texture map case; the loop then stops
  // instead of reading on.
  while (!walk.Ended && chunks.Next(c)) {
    switch (c.Id) {
      case kMaterialName: m.Name = Text(c, "the material name"); break;
      case kAmbient: m.Ambient = Color(c, m.Ambient, walk); break;
      case kDiffuse: m.Diffuse = Color(c, m.Diffuse, walk); break;
      case kSpecular: m.Specular = Color(c, m.Specular, walk); break;
      case kTextureMap: {
        TChunk name;
        if (FindChunk(c, kMapName, name, walk))
          scratch.Attr.TextureFile = Text(name, "the texture file name");
        break;
      }
      default: break;
    }
  }
  chunks.Settle(walk);
}

// The numbers of a list: as many as the chunk says, each one finite.
class TNumbers {
 public:
  TNumbers(const TChunk& chunk, const std::string& list) : r_(chunk.Data), list_(list) {}
  // The count in front of the list, and room for that many items of a size.
  std::size_t Count(std::size_t itemSize) {
    // Count checks room for every item before any is read, so the Number and Word calls that
    // follow stay inside the chunk: a vertex list counting 10 needs 120 bytes after its count.
    if (!r_.Has(2)) Bad(Format("%s ends before its count", {list_}));
    const std::size_t n = r_.U16();
    if (!r_.Has(std::uint64_t{n} * itemSize))
      Bad(Format("%s counts %d, but its chunk has room for %d", {list_, n, r_.Left() / itemSize}));
    return n;
  }
  float Number(std::size_t item) {
    const float f = r_.F32();
    // NaN and infinities refuse the file with the entry number and the list named in the message.
    if (!std::isfinite(f))
      Bad(Format("entry %d of %s is %s",
                 {item, list_, std::isnan(f) ? "not a number" : "infinite"}));
    return f;
  }
  std::uint16_t Word() { return r_.U16(); }

 private:
  ByteReader r_;
  std::string list_;
};

// The mesh of an object; false when the object holds none (a camera, a light).
bool ReadObject(TMesh& scratch, const TChunk& object, TWalk& walk) {
  const std::string name = Text(object, "the object name");
  // The mesh chunks follow the zero-terminated name, so the search goes on in a chunk starting
  // after it, its offset moved by the name's length and the zero so that messages keep file
  // offsets.
  const TChunk rest{object.Id, object.At + name.size() + 1, object.Data.subspan(name.size() + 1)};
  TChunk mesh;
  if (!FindChunk(rest, kTriangles, mesh, walk)) return false;

  TChunk vertices, coords, faces, c;
  bool hasVertices = false, hasCoords = false, hasFaces = false;
  TChunks parts(mesh);
  // Keeps the first chunk of each kind; a second vertex, coordinate or face list is passed over.
  const auto first = [&c](TChunk& kept, bool& has) {
    if (!has) kept = c;
    has = true;
  };
  while (parts.Next(c)) {
    if (c.Id == kVertexList) first(vertices, hasVertices);
    if (c.Id == kTexCoords) first(coords, hasCoords);
    if (c.Id == kFaceList) first(faces, hasFaces);
  }
  // With both lists at hand the object can be read: a broken chunk after them ends the walk.
  if (parts.Broken() && hasVertices && hasFaces) walk.Ended = true;
  else parts.Settle(walk);
  const std::string quoted = "\"" + name + "\"";
  if (!hasVertices) Bad(Format("the mesh of the object %s has no vertex list", {quoted}));

  TNumbers vr(vertices, "the vertex list of the object " + quoted);
  // Three floats per vertex, 12 bytes each.
  const std::size_t v = vr.Count(12);
  AVer points(v);
  for (std::size_t i = 0; i < v; ++i) {
    points[i].x = vr.Number(i);
    points[i].y = vr.Number(i);
    points[i].z = vr.Number(i);
  }
  ATCoord uv;
  if (hasCoords) {
    TNumbers tr(coords, "the texture coordinates of the object " + quoted);
    const std::size_t n = tr.Count(8);
    uv.resize(v);  // as many as vertices: cut, or padded with (0, 0)
    // Every pair the count names is read and checked, even past the vertex count; only the first v
    // are kept.
    for (std::size_t i = 0; i < n; ++i) {
      const float u = tr.Number(i);
      const float t = tr.Number(i);
      if (i < v) uv[i] = {u, t};
    }
  }
  if (!hasFaces) Bad(Format("the mesh of the object %s has no face list", {quoted}));
  TNumbers fr(faces, "the face list of the object " + quoted);
  // Eight bytes per face: three corner indices and a flag word.
  const std::size_t f = fr.Count(8);
  AFace list(f);
  for (std::size_t i = 0; i < f; ++i) {
    TFace& face = list[i];
    face.a = fr.Word();
    face.b = fr.Word();
    face.c = fr.Word();
    face.flag = fr.Word();
    // Checking corners against the vertex count here means every face of an accepted mesh names an
    // existing vertex.
    for (std::uint16_t corner : {face.a, face.b, face.c})
      if (corner >= v)
        Bad(Format("face %d of the object %s names vertex %d, but the object has %d vertices",
                   {i, quoted, corner, v}));
  }
  // The name, vertices, coordinates and faces of scratch change only after both lists were read
  // without a refusal.
  scratch.Name = name;
  scratch.Vertices = std::move(points);
  scratch.TexCoords1 = std::move(uv);
  scratch.Faces = std::move(list);
  return true;
}

void Walk3ds(TMesh& scratch, std::span<const std::uint8_t> file) {
  TWalk walk;
  TChunks top(file, 0);
  TChunk main;
  // A broken main chunk is refused by Settle with its length, since no object has been read yet; a
  // file under 6 bytes passes Settle and gets the message below.
  if (!top.Next(main)) {
    top.Settle(walk);
    Bad(Format("it is too short for a chunk (%d bytes)", {file.size()}));
  }
  TChunk editor;
  // The main chunk's own id is not checked; only its editor child is required.
  if (!FindChunk(main, kEditor, editor, walk)) Bad("it holds no 3D editor chunk (0x3D3D)");
  TChunks chunks(editor);
  TChunk c;
  bool material = false;
  // Only the first material and the first object with a mesh are read.
  while (!walk.Ended && !(material && walk.Object) && chunks.Next(c)) {
    if (c.Id == kMaterialBlock && !material) {
      ReadMaterial(scratch, c, walk);
      material = true;
    } else if (c.Id == kObject && !walk.Object) {
      // An object without a mesh, such as a camera or a light, returns false, so the search goes
      // on to the next object.
      walk.Object = ReadObject(scratch, c, walk);
    }
  }
  chunks.Settle(walk);
  if (!walk.Object) Bad("it holds no object with a mesh");
}

TVec3 Sub(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Why a textured node's texture coordinates cannot go into the file, the vertices its faces use
// being `used`; empty when they can.
std::string MissingTexCoords(const TMesh& node, std::size_t used) {
  // Faces whose highest index is 9 use 10 vertices; a node with 8 texture coordinates then has its
  // texture left out.
  const std::size_t coords = node.TexCoords1.size();
  if (!node.Faces.empty())
    return coords < used ? Format("its faces use %d vertices, and it has %d texture coordinates",
                                  {used, coords})
                         : std::string();
  // Without faces, only a node that has vertices and no coordinates at all is reported.
  return coords == 0 && !node.Vertices.empty()
             ? Format("it has %d vertices and no texture coordinates", {node.Vertices.size()})
             : std::string();
}

}  // namespace

bool Takes3dsImport(XTypes type) {
  return type == XTypes::XShape || type == XTypes::XCollisionGeometry;
}

// Red in the low byte, then green, blue and alpha; Color24 writes only the low three.
std::uint32_t Pack3dsColor(const TFColor& c) {
  return std::uint32_t{ColorByte(c.R)} | std::uint32_t{ColorByte(c.G)} << 8 |
         std::uint32_t{ColorByte(c.B)} << 16 | std::uint32_t{ColorByte(c.A)} << 24;
}

T3dsMaterial Make3dsMaterial(const TMaterial& material, const std::string& mapName) {
  T3dsMaterial m;
  m.Ambient = Pack3dsColor(material.Ambient);
  m.Diffuse = Pack3dsColor(material.Diffuse);
  m.Specular = Pack3dsColor(material.Specular);
  if (!mapName.empty()) {
    m.MapName = mapName;
    // One more than the name for its terminating zero.
    m.MapNameSize = static_cast<std::uint32_t>(mapName.size() + 1);
    // The texture map chunk: its 6-byte header, an 8-byte percent chunk and a map name chunk of 6
    // + name + 1 bytes; "#5.tga" with its 6 characters gives 27.
    m.TextureChunk = static_cast<std::uint32_t>(mapName.size() + 21);
  }
  return m;
}

std::string ObjectName3ds(const std::string& name) {
  // At most ten characters, spaces made underscores: "front wheel left" gives "front_whee".
  std::string cut = name.substr(0, 10);
  for (char& c : cut)
    if (c == ' ') c = '_';
  return cut;
}

std::string TextureName3ds(std::int32_t imageIndex) { return Format("#%d.tga", {imageIndex}); }

T3dsEncoding Encode3ds(const TMesh& node) {
  const std::size_t v = node.Vertices.size();
  const std::size_t f = node.Faces.size();
  if (v > kMaxCount || f > kMaxCount)
    throw ERefused(
        Format("%d vertices and %d faces do not fit a 3DS mesh (at most 65535 each)", {v, f}));
  std::size_t used = 0;  // the vertices the faces use: one past their highest index
  for (const TFace& face : node.Faces) {
    const std::uint16_t highest = std::max({face.a, face.b, face.c});
    if (highest >= v)
      throw ERefused(Format("a face of \"%s\" names vertex %d, but it has %d vertices",
                            {node.Name, highest, v}));
    // A face with corners 4, 9 and 2 raises used to at least 10.
    used = std::max(used, std::size_t{highest} + 1);
  }

  T3dsEncoding e;
  const TMaterial& material = node.Attr.Material;
  const bool hasMaterial = material.HasMaterial;
  // The texture needs a material, since its map chunk is written inside the material block.
  bool textured = hasMaterial && node.Attr.Texture > 0;
  if (textured) {
    const std::string missing = MissingTexCoords(node, used);
    if (!missing.empty()) {
      // The model is still written without the texture; LeftOut only becomes a warning in
      // Export3ds.
      e.LeftOut = Format("the texture %s of %s: %s",
                         {TextureName3ds(node.Attr.ImageIndex), node.Caption(), missing});
      textured = false;
    }
  }
  if (textured) e.Image = node.Attr.ImageIndex;
  const T3dsMaterial mat = Make3dsMaterial(material, textured ? TextureName3ds(e.Image) : "");
  const std::string name = ObjectName3ds(node.Name);

  // Every length first.
  const auto V = static_cast<std::uint32_t>(v), F = static_cast<std::uint32_t>(f);
  // Each length includes its chunk's 6-byte header: X is header, count and 8 bytes per vertex; L
  // is header, count, 8 bytes per face and the material group; T is the triangle header, the
  // vertex list of 6 + 2 + 12V bytes, X and L; O is the name, its zero, the header and T.
  const std::uint32_t M = hasMaterial ? mat.Size() : 0;
  const std::uint32_t X = textured ? 8 * V + 8 : 0;
  const std::uint32_t G = hasMaterial ? 2 * F + 12 : 0;
  const std::uint32_t L = 8 * F + G + 8;
  const std::uint32_t T = 14 + 12 * V + X + L;
  // Three vertices and one face, without material or texture, named "box": L = 16, T = 14 + 36 +
  // 16 = 66, O = 3 + 7 + 66 = 76, and the main chunk below is 32 + 76 = 108 bytes.
  const std::uint32_t O = static_cast<std::uint32_t>(name.size()) + 7 + T;

  ByteWriter w(e.Bytes);
  w.Reserve(32 + M + O);
  // The 32 covers the main header, the 10-byte version chunk, the editor header and the 10-byte
  // mesh version chunk.
  Header(w, kMain, 32 + M + O);
  Header(w, kVersion, 10);
  w.U32(3);
  Header(w, kEditor, 16 + M + O);
  Header(w, kMeshVersion, 10);
  w.U32(3);
  if (hasMaterial) {
    Header(w, kMaterialBlock, M);
    Header(w, kMaterialName, 6 + mat.NameSize);
    w.CString(mat.Name);
    Color24(w, kAmbient, mat.Ambient);
    Color24(w, kDiffuse, mat.Diffuse);
    Color24(w, kSpecular, mat.Specular);
    Header(w, kTransparency, 14);
    Header(w, kPercent, 8);
    w.U16(mat.Transparency);
    if (textured) {
      Header(w, kTextureMap, mat.TextureChunk);
      Header(w, kPercent, 8);
      w.U16(50);
      Header(w, kMapName, 6 + mat.MapNameSize);
      w.CString(mat.MapName);
    }
  }
  Header(w, kObject, O);
  w.CString(name);
  Header(w, kTriangles, T);
  Header(w, kVertexList, 12 * V + 8);
  w.U16(static_cast<std::uint16_t>(V));
  for (const TVec3& p : node.Vertices) w.F32(p.x).F32(p.y).F32(p.z);
  if (textured) {
    Header(w, kTexCoords, X);
    w.U16(static_cast<std::uint16_t>(V));
    // Only vertices no face uses can be past the coordinates here: (0, 0) stands for theirs.
    for (std::size_t i = 0; i < v; ++i) {
      const TTCoord t = i < node.TexCoords1.size() ? node.TexCoords1[i] : TTCoord{};
      w.F32(t.u).F32(t.v);
    }
  }
  Header(w, kFaceList, L);
  w.U16(static_cast<std::uint16_t>(F));
  // Every face gets kFaceFlags instead of its own flag.
  for (const TFace& face : node.Faces) w.U16(face.a).U16(face.b).U16(face.c).U16(kFaceFlags);
  if (hasMaterial) {
    // One group named as the material, holding every face in order.
    Header(w, kFaceMaterial, G);
    w.CString(mat.Name);
    w.U16(static_cast<std::uint16_t>(F));
    for (std::uint32_t i = 0; i < F; ++i) w.U16(static_cast<std::uint16_t>(i));
  }
  return e;
}

bool Export3ds(const TMesh& node, const TZyp& doc, const std::string& fileName, TUiLinks& ui,
               std::int32_t* texture) {
  // Zero until the model file is written, so a caller sees 0 after any failure.
  if (texture) *texture = 0;
  T3dsEncoding e;
  try {
    e = Encode3ds(node);
  } catch (const ERefused& refused) {
    ui.ShowMessage(Format("Can not export %s: %s", {fileName, refused.what()}), kCaptionError);
    return false;
  }
  // The model file goes first: when it cannot be written the export leaves the folder as it was,
  // a texture of an earlier export beside it included.
  try {
    ReplaceFileBytes(fileName, e.Bytes);
  } catch (const EFileError& error) {
    ui.ShowMessage(error.what(), kCaptionError);
    return false;
  }
  if (!e.LeftOut.empty())
    ui.ShowMessage(Format("%s is written without %s", {fileName, e.LeftOut}), kCaptionWarning);
  if (texture) *texture = e.Image;
  // A model written as "models/car.3ds" with image 5 gets its texture as "models/#5.tga".
  if (e.Image != 0) {
    const std::string path =
        (std::filesystem::path(fileName).parent_path() / TextureName3ds(e.Image)).string();
    const TContainer* image = ImageAt(&doc.Containers, e.Image);
    // The model file stays written and the call still returns true when the image is missing or
    // its file cannot be written; only messages report that.
    if (!image) {
      ui.ShowMessage(Format("Can not write %s: container %d is no image", {path, e.Image}),
                     kCaptionError);
    } else {
      const TImageExport written = SaveImageTGA(*image, doc.GetEdition(), path);
      // A failed TGA export with an empty message shows nothing.
      if (!written.Saved && !written.Message.Empty())
        ui.ShowMessage(written.Message.Text, written.Message.Caption);
    }
  }
  return true;
}

void Read3ds(TMesh& scratch, std::span<const std::uint8_t> file) {
  try {
    Walk3ds(scratch, file);
  } catch (const EReadError& e) {
    Bad(e.what());
  }
  // Normals are computed only after the whole walk succeeded.
  ComputeVertexNormals(scratch);
}

void ComputeVertexNormals(TMesh& node) {
  const std::size_t v = node.Vertices.size();
  AVer sums(v);
  std::vector<std::uint32_t> counts(v, 0);
  for (const TFace& f : node.Faces) {
    // Faces naming a vertex outside the list are skipped instead of indexing past it.
    if (f.a >= v || f.b >= v || f.c >= v) continue;
    const TVec3& p0 = node.Vertices[f.a];
    const TVec3 e1 = Sub(node.Vertices[f.b], p0);
    const TVec3 e2 = Sub(node.Vertices[f.c], p0);
    // The cross product of the two edges, in double; its length is twice the face's area.
    const double x = double{e1.y} * e2.z - double{e1.z} * e2.y;
    const double y = double{e1.z} * e2.x - double{e1.x} * e2.z;
    const double z = double{e1.x} * e2.y - double{e1.y} * e2.x;
    const double length = std::sqrt(x * x + y * y + z * z);
    // Faces of zero area and non-finite results add nothing to any vertex.
    if (!(length > 0) || !std::isfinite(length)) continue;
    const TVec3 unit{static_cast<float>(x / length), static_cast<float>(y / length),
                     static_cast<float>(z / length)};
    // Each corner gets the face's unit normal, so every face weighs the same whatever its size.
    for (std::uint16_t i : {f.a, f.b, f.c}) {
      sums[i] = AddVec(sums[i], unit);
      ++counts[i];
    }
  }
  for (std::size_t i = 0; i < v; ++i)
    if (counts[i] > 0) sums[i] = ScaleVec(sums[i], 1.0f / static_cast<float>(counts[i]));
  node.Normals = std::move(sums);
}

TWriteBack Import3ds(TZyp& doc, TContainer& target, const std::string& fileName,
                     const TAskYesNo& ask, TUiLinks& ui) {
  // Every refusal below goes through this and returns before anything in the document is changed.
  const auto fail = [&ui](const std::string& why) {
    TWriteBack refused;
    static_cast<TEditResult&>(refused) = Refusal(ui, why);
    return refused;
  };
  if (!Takes3dsImport(target.Type))
    return fail(
        Format("Can not import a mesh into %s: only an XShape or an XCollisionGeometry "
               "takes one",
               {ContainerCaption(target)}));
  std::vector<std::uint8_t> file;
  try {
    file = ReadFileBytes(fileName);
  } catch (const EFileError&) {
    return fail(Format("Can not open %s!!!", {fileName}));
  }
  // The scratch mesh is filled from the file first; the target is handed to WriteBackMesh only
  // after the whole file was read.
  TMesh scratch(&doc.Containers);
  try {
    Read3ds(scratch, file);
  } catch (const ERefused& e) {
    return fail(WithReason(kBad3ds, Format("%s: %s", {fileName, e.what()})));
  }
  const std::string folder = std::filesystem::path(fileName).parent_path().string();
  return WriteBackMesh(doc, scratch, target, folder, ask, ui);
}

}  // namespace dravik
