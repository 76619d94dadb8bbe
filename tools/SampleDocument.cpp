// The sample document of make-sample and of the fuzz targets that need a model to import into,
// built with the program's own document API: a graph set whose entries are a textured model (a
// group tree with transforms and two shapes sharing one shader and one geometry set), the model's
// clip library, a sound whose samples lie in the file itself and three more pictures.
#include "SampleDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/ByteWriter.h"
#include "document/ZypLib.h"
#include "document/ZypRemap.h"
#include "exchange/ImageBodies.h"

namespace dravik {

namespace {

// How a record is stored. Most bodies are tagged and start with 3 header bytes; a few types are
// stored bare, without tag and header, and the loader can only find their end by measuring them.
enum class Record { Tagged, Bare };

// Collects typed containers and lays them out grouped by type, as a container file needs them.
// Slots are reserved first, so that bodies can refer to containers written after them.
class SampleWriter {
 public:
  explicit SampleWriter(TZyp& doc) : doc_(doc) {
    doc_.InitHeader();
    doc_.Strings.emplace_back();
    doc_.Containers.Add(std::make_unique<TContainer>(&doc_.Containers, 0));
  }

  // The index of a text in the string table, added when new.
  std::uint32_t Str(const std::string& text) {
    for (std::size_t i = 0; i < doc_.Strings.size(); ++i)
      if (doc_.Strings[i] == text) return static_cast<std::uint32_t>(i);
    doc_.Strings.push_back(text);
    return static_cast<std::uint32_t>(doc_.Strings.size() - 1);
  }

  // Reserves the next slot for a container of a type and returns its Id. Slots must be reserved
  // grouped by type, in the order wanted. A scanned record ends where the next tag starts, so a
  // bare record after it would be swallowed: bare records come first.
  std::uint32_t Reserve(XTypes type, Record record = Record::Tagged) {
    if (doc_.Types.empty() || doc_.Types.back().Name() != XTypeName(type)) {
      for (const auto& rec : doc_.Types)
        if (rec.Name() == XTypeName(type)) throw std::logic_error("types must stay grouped");
      TZypTypeRecord rec;
      std::memcpy(rec.Bytes.data(), "TYPE", 4);
      rec.SetName(XTypeName(type));
      for (std::size_t i = 0; i < 16; ++i)
        rec.Bytes[16 + i] = static_cast<std::uint8_t>(static_cast<unsigned>(type) * 31 + i);
      doc_.Types.push_back(rec);
    }
    if (record == Record::Bare && sawTagged_) throw std::logic_error("bare records come first");
    sawTagged_ = sawTagged_ || record == Record::Tagged;
    doc_.Types.back().SetCount(doc_.Types.back().Count() + 1);
    auto c = std::make_unique<TContainer>(&doc_.Containers, doc_.Containers.Count());
    c->Type = type;
    c->HasTag = record == Record::Tagged;
    doc_.Containers.Add(std::move(c));
    filled_.push_back(false);
    return static_cast<std::uint32_t>(doc_.Containers.Count() - 1);
  }

  // Gives a reserved container its body. A tagged body must not hold the tag itself: the loader
  // would end the record there.
  void Fill(std::uint32_t id, std::vector<std::uint8_t> body) {
    TContainer* c = doc_.Containers[static_cast<std::int32_t>(id)];
    if (c->HasTag && std::search(body.begin(), body.end(), std::begin(kContainerTag),
                                 std::end(kContainerTag)) != body.end())
      throw std::logic_error("a tagged body holds the container tag");
    c->LoadFromStream(std::move(body));
    filled_[id - 1] = true;
  }

  void Finish(std::uint32_t root) {
    if (std::find(filled_.begin(), filled_.end(), false) != filled_.end())
      throw std::logic_error("a reserved container was never filled");
    doc_.Header.SetTypeCount(static_cast<std::uint32_t>(doc_.Types.size()));
    doc_.Header.SetContainerCount(static_cast<std::uint32_t>(doc_.Containers.Count() - 1));
    doc_.Header.SetRootIndex(root);
    doc_.Root = doc_.Containers[static_cast<std::int32_t>(root)];
    if (const std::string broken = CheckDocumentConsistency(doc_); !broken.empty())
      throw std::logic_error(broken);
  }

 private:
  TZyp& doc_;
  std::vector<bool> filled_;
  bool sawTagged_ = false;
};

struct Body {
  std::vector<std::uint8_t> bytes{0, 0, 0};
  // A body of a bare record: no header bytes.
  static Body Bare() {
    Body b;
    b.bytes.clear();
    return b;
  }

  // Each appends through the one byte writer and returns the body, so that fields chain.
  Body& Var(std::uint32_t v) { return Then(Out().VarInt(v)); }
  Body& U8(std::uint8_t v) { return Then(Out().U8(v)); }
  Body& U16(std::uint16_t v) { return Then(Out().U16(v)); }
  Body& U32(std::uint32_t v) { return Then(Out().U32(v)); }
  Body& I32(std::int32_t v) { return Then(Out().I32(v)); }
  Body& F32(float f) { return Then(Out().F32(f)); }
  Body& Zeros(std::size_t n) { return Then(Out().Zeros(n)); }
  Body& Bytes(std::span<const std::uint8_t> b) { return Then(Out().Bytes(b)); }

 private:
  // A body is returned by value, so it keeps no writer over its own bytes.
  ByteWriter Out() { return ByteWriter(bytes); }
  Body& Then(ByteWriter&) { return *this; }
};

struct Vec3 {
  float x, y, z;
};

// The bounds that end every scene-graph node: a sphere (centre, radius), its update mode, its name.
void NodeBounds(Body& b, SampleWriter& w, Vec3 centre, float radius, const std::string& name) {
  b.F32(centre.x).F32(centre.y).F32(centre.z).F32(radius).I32(0).Var(w.Str(name));
}

// ---- Scene graph --------------------------------------------------------------------------------

// A group node: a transform reference, its children, its bounds, bound mode and name.
Body Group(SampleWriter& w, std::uint32_t transform, std::vector<std::uint32_t> childs,
           float radius, const std::string& name) {
  Body b;
  b.Var(transform).Var(static_cast<std::uint32_t>(childs.size()));
  for (auto c : childs) b.Var(c);
  NodeBounds(b, w, {0, 0, 0}, radius, name);
  return b;
}

// Translate, rotate (radians, x first, then y, then z), scale, and the matrix they make, stored
// as four rows of three: the images of the three axes, then the translation.
Body Transform(Vec3 t, Vec3 r, float scale) {
  Body b;
  b.F32(t.x).F32(t.y).F32(t.z);
  b.F32(r.x).F32(r.y).F32(r.z);
  b.F32(scale).F32(scale).F32(scale);
  b.I32(0);  // kRotateOrderXYZ
  const double cx = std::cos(r.x), sx = std::sin(r.x), cy = std::cos(r.y), sy = std::sin(r.y);
  const double cz = std::cos(r.z), sz = std::sin(r.z);
  // Columns of Rz . Ry . Rx, each the image of one axis.
  const double axes[3][3] = {{cy * cz, cy * sz, -sy},
                             {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                             {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
  for (const auto& axis : axes)
    for (double e : axis) b.F32(static_cast<float>(e * scale));
  b.F32(t.x).F32(t.y).F32(t.z);
  return b;
}

// A shape: 4 bytes, its shader, its geometry, 5 bytes, then its bounds.
Body Shape(SampleWriter& w, std::uint32_t shader, std::uint32_t geometry, const std::string& name) {
  Body b;
  b.Zeros(4).Var(shader).Var(geometry).Zeros(5);
  NodeBounds(b, w, {0, 0, 0}, 0.87f, name);
  return b;
}

// ---- Render state -------------------------------------------------------------------------------

Body SimpleShader(SampleWriter& w, std::uint32_t textureMap, std::uint32_t material,
                  const std::string& name) {
  Body b;
  b.Var(1).Var(textureMap);  // TextureStages
  b.Var(1).Var(material);    // Attributes
  b.Zeros(4).Var(w.Str(name));
  return b;
}

Body Material() {
  Body b;
  for (float f : {1.0f, 1.0f, 1.0f, 1.0f}) b.F32(f);  // Diffuse
  for (float f : {0.6f, 0.6f, 0.6f, 1.0f}) b.F32(f);  // Ambient
  for (float f : {0.2f, 0.2f, 0.2f, 1.0f}) b.F32(f);  // Specular
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f}) b.F32(f);  // Emissive
  for (int i = 0; i < 4; ++i) b.I32(0);               // colour sources: the material
  b.F32(16);                                          // Power
  return b;
}

// A repeating, linearly filtered texture map of one image. Enabled, texture coordinate set 0: the
// measured end of a texture map counts on exactly these two bytes.
Body TextureMap(std::uint32_t image) {
  Body b;
  b.I32(1);                       // kOglBlendModulate
  b.F32(1).F32(1).F32(1).F32(1);  // BlendColor
  b.Var(image);
  b.F32(1);                // MaxAnisotropy
  b.U8(1).U8(0);           // Enable, TexCoordIndex
  b.I32(1).I32(1);         // kAddressModeRepeat on both axes
  b.I32(2).I32(2).I32(2);  // kFilterModeLinear: magnification, minification, mip levels
  b.Var(0);
  return b;
}

// ---- Images -------------------------------------------------------------------------------------

constexpr int kTextureSize = 16;

// A crate side in R, G, B: a dark frame, planks with a seam between them, and a brace from corner
// to corner. Rows count from the bottom, as images store them.
std::array<std::uint8_t, 3> CratePixel(int x, int y) {
  const int last = kTextureSize - 1;
  if (x < 2 || y < 2 || x > last - 2 || y > last - 2) return {92, 58, 28};
  if (std::abs(x - y) <= 1) return {150, 102, 52};
  if (y == kTextureSize / 2) return {120, 80, 40};
  const std::uint8_t grain = (x * 7 + y * 3) % 5 == 0 ? 14 : 0;
  return {static_cast<std::uint8_t>(196 - grain), static_cast<std::uint8_t>(146 - grain),
          static_cast<std::uint8_t>(84 - grain)};
}

// An uncompressed 24-bit image (format 0) with its whole mip chain, each level the 2 x 2 average
// of the one above.
Body CrateImage(SampleWriter& w, const std::string& name) {
  std::vector<std::vector<std::uint8_t>> levels(1);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x)
      for (std::uint8_t c : CratePixel(x, y)) levels[0].push_back(c);
  for (int size = kTextureSize / 2; size >= 1; size /= 2) {
    const std::vector<std::uint8_t>& above = levels.back();
    const auto at = [&](int x, int y, int c) {
      return above[static_cast<std::size_t>((y * size * 2 + x) * 3 + c)];
    };
    std::vector<std::uint8_t> level;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        for (int c = 0; c < 3; ++c) {
          const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                          at(2 * x + 1, 2 * y + 1, c);
          level.push_back(static_cast<std::uint8_t>((sum + 2) / 4));
        }
    levels.push_back(std::move(level));
  }

  const auto count = static_cast<std::uint8_t>(levels.size());
  Body b;
  b.Var(w.Str(name)).U16(kTextureSize).U16(kTextureSize).U16(count).U16(0);
  b.U8(count);
  for (std::size_t k = 0; k < levels.size(); ++k)
    b.U32(static_cast<std::uint32_t>(std::max(kTextureSize >> k, 1) * 3));
  b.U8(count);
  std::uint32_t offset = 0;
  for (const auto& level : levels) {
    b.U32(offset);
    offset += static_cast<std::uint32_t>(level.size());
  }
  b.U32(0);  // R8G8B8; no compression field follows a format below 9
  b.Var(offset);
  for (const auto& level : levels) b.Bytes(level);
  b.Var(0);  // no palette
  return b;
}

// ---- Geometry -----------------------------------------------------------------------------------

// A unit cube around the origin: four corners a side, so that every side has its own normal,
// colour and texture coordinates; two triangles a side, counter-clockwise seen from outside.
struct CubeSide {
  Vec3 normal, u, v;  // u x v = normal
  std::array<std::uint8_t, 4> colour;
};
constexpr CubeSide kCubeSides[] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {255, 236, 214, 255}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {255, 236, 214, 255}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {255, 255, 255, 255}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {170, 160, 150, 255}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {240, 246, 255, 255}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {240, 246, 255, 255}},
};
constexpr std::uint32_t kCubeVertices = 4 * std::size(kCubeSides);
constexpr std::uint32_t kCubeFaces = 2 * std::size(kCubeSides);
constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

Body CubeCoords() {
  Body b;
  b.Var(kCubeVertices);
  for (const CubeSide& s : kCubeSides)
    for (const auto& k : kCorners)
      b.F32(0.5f * (s.normal.x + k[0] * s.u.x + k[1] * s.v.x))
          .F32(0.5f * (s.normal.y + k[0] * s.u.y + k[1] * s.v.y))
          .F32(0.5f * (s.normal.z + k[0] * s.u.z + k[1] * s.v.z));
  return b;
}

Body CubeNormals() {
  Body b;
  b.Var(kCubeVertices);
  for (const CubeSide& s : kCubeSides)
    for (int k = 0; k < 4; ++k) b.F32(s.normal.x).F32(s.normal.y).F32(s.normal.z);
  return b;
}

Body CubeColours() {
  Body b;
  b.Var(kCubeVertices);
  for (const CubeSide& s : kCubeSides)
    for (int k = 0; k < 4; ++k)
      for (std::uint8_t c : s.colour) b.U8(c);
  return b;
}

Body CubeTexCoords() {
  Body b;
  b.Var(kCubeVertices);
  for (std::size_t s = 0; s < std::size(kCubeSides); ++s)
    for (const auto& k : kCorners) b.F32((k[0] + 1) / 2).F32((k[1] + 1) / 2);
  return b;
}

Body CubeIndices() {
  Body b;
  b.Var(3 * kCubeFaces);
  for (std::uint16_t s = 0; s < std::size(kCubeSides); ++s) {
    const auto first = static_cast<std::uint16_t>(4 * s);
    for (int k : {0, 1, 2, 0, 2, 3}) b.U16(static_cast<std::uint16_t>(first + k));
  }
  return b;
}

struct GeometryRefs {
  std::uint32_t indices, coords, normals, colours, texCoords;
};

// The triangle set: its index set, flags, primitive count, the five vertex streams (no weights)
// and the stored box.
Body TriangleSet(const GeometryRefs& r) {
  Body b;
  b.Var(r.indices).I32(0).I32(static_cast<std::int32_t>(kCubeFaces));
  b.Var(r.coords).Var(r.normals).Var(r.colours).Var(r.texCoords).Var(0);
  b.F32(-0.5f).F32(-0.5f).F32(-0.5f).F32(0.5f).F32(0.5f).F32(0.5f).I32(0);
  return b;
}

// ---- Clips --------------------------------------------------------------------------------------

// Key type codes: the kind in the low 16 bits, the axis in the high byte.
constexpr std::uint32_t kPosY = 0x102 | 1u << 24;
constexpr std::uint32_t kRotationY = 0x103 | 1u << 24;
constexpr std::uint32_t kRotationZ = 0x103 | 2u << 24;

struct Channel {
  std::uint32_t keyType;
  const char* node;  // the name the scene gives the node: its group's name
};
struct Key {
  float time, value;
};
struct Track {
  std::uint32_t channel;
  std::vector<Key> keys;
};
struct Clip {
  const char* name;
  float duration;
  std::vector<Track> tracks;
};

// The library as the animation editor writes it back: channels sorted by node name, then kind,
// then code; every track list with its count; flat key handles of the default length.
Body ClipLibrary(SampleWriter& w, const std::string& name, const std::vector<Channel>& channels,
                 const std::vector<Clip>& clips) {
  Body b = Body::Bare();
  b.Var(w.Str(name)).U32(static_cast<std::uint32_t>(channels.size()));
  for (const Channel& ch : channels) b.U32(ch.keyType).Var(w.Str(ch.node));
  b.U32(static_cast<std::uint32_t>(clips.size()));
  for (const Clip& clip : clips) {
    b.F32(clip.duration).Var(w.Str(clip.name)).U32(static_cast<std::uint32_t>(clip.tracks.size()));
    for (const Track& t : clip.tracks) {
      b.U32(0x101).U16(static_cast<std::uint16_t>(t.channel)).U16(0).U16(0).U32(0);
      b.U32(static_cast<std::uint32_t>(t.keys.size()));
      for (const Key& k : t.keys) b.F32(1).F32(0).F32(1).F32(0).F32(k.time).F32(k.value);
    }
  }
  return b;
}

// ---- Sound --------------------------------------------------------------------------------------

constexpr std::int32_t kSampleRate = 22050;

// Half a second of 16-bit mono: two bell partials dying away.
std::vector<std::uint8_t> ChimeSamples() {
  const double pi = std::acos(-1.0);
  std::vector<std::uint8_t> pcm;
  for (int i = 0; i < kSampleRate / 2; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double s =
        std::exp(-6 * t) * (0.6 * std::sin(2 * pi * 880 * t) + 0.25 * std::sin(2 * pi * 2217 * t));
    const auto v = static_cast<std::int16_t>(std::lround(s * 32767 * 0.8));
    ByteWriter(pcm).I16(v);
  }
  return pcm;
}

// The samples as the audio page plays them: their byte count, the bytes, then 12 bytes of which
// nothing is read.
Body InternalSample(const std::vector<std::uint8_t>& pcm) {
  Body b = Body::Bare();
  b.U32(static_cast<std::uint32_t>(pcm.size())).Bytes(pcm).Zeros(12);
  return b;
}

// A sound whose samples lie in another container: name, that container, loop flag, two bytes, two
// floats, the sample rate, the priority, three floats and four integers.
Body SampleData(SampleWriter& w, const std::string& name, std::uint32_t samples) {
  Body b = Body::Bare();
  b.Var(w.Str(name)).Var(samples);
  b.U8(0).U8(0).U8(0);
  b.F32(1).F32(1);
  b.I32(kSampleRate).I32(0);
  b.F32(0).F32(0).F32(0);
  b.I32(0).I32(0).I32(0).I32(0);
  return b;
}

// ---- The graph set ------------------------------------------------------------------------------

struct Entry {
  std::uint32_t id;
  std::string name;
};

// The entry list: per entry a GUID, the container and a name.
Body GraphSet(SampleWriter& w, const std::vector<Entry>& entries) {
  Body b = Body::Bare();
  b.Var(static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t k = 0; k < 16; ++k) b.U8(static_cast<std::uint8_t>(0xA0 + 16 * i + k));
    b.Var(entries[i].id).Var(w.Str(entries[i].name));
  }
  return b;
}

}  // namespace

void BuildSampleDocument(TZyp& doc) {
  SampleWriter w(doc);
  // Slots, grouped by type; Ids follow the order of reservation.
  const std::uint32_t graph = w.Reserve(XTypes::XGraphSet, Record::Bare);
  const std::uint32_t clips = w.Reserve(XTypes::XAnimClipLibrary, Record::Bare);
  const std::uint32_t chime = w.Reserve(XTypes::XSampleData, Record::Bare);
  const std::uint32_t chimeSamples = w.Reserve(XTypes::XInternalSampleData, Record::Bare);
  const std::uint32_t root = w.Reserve(XTypes::XGroup);
  const std::uint32_t leftArm = w.Reserve(XTypes::XGroup);
  const std::uint32_t rightArm = w.Reserve(XTypes::XGroup);
  const std::uint32_t rootTransform = w.Reserve(XTypes::XTransform);
  const std::uint32_t armTransform = w.Reserve(XTypes::XTransform);
  const std::uint32_t crate = w.Reserve(XTypes::XShape);
  const std::uint32_t smallCrate = w.Reserve(XTypes::XShape);
  const std::uint32_t shader = w.Reserve(XTypes::XSimpleShader);
  const std::uint32_t material = w.Reserve(XTypes::XMaterial);
  const std::uint32_t textureMap = w.Reserve(XTypes::XOglTextureMap);
  const std::uint32_t texture = w.Reserve(XTypes::XImage);
  // Compressed and paletted pictures for the image page, each listed as a graph entry.
  const std::uint32_t dxt1 = w.Reserve(XTypes::XImage);
  const std::uint32_t dxt5 = w.Reserve(XTypes::XImage);
  const std::uint32_t bands = w.Reserve(XTypes::XImage);
  const std::uint32_t palette = w.Reserve(XTypes::XPalette);
  const std::uint32_t cube = w.Reserve(XTypes::XIndexedTriangleSet);
  GeometryRefs streams;
  streams.indices = w.Reserve(XTypes::XIndexSet);
  streams.coords = w.Reserve(XTypes::XCoord3fSet);
  streams.normals = w.Reserve(XTypes::XNormal3fSet);
  streams.colours = w.Reserve(XTypes::XColor4ubSet);
  streams.texCoords = w.Reserve(XTypes::XTexCoord2fSet);

  // The entries: the model first and its clip library second, as the 3D view expects of an
  // animated model; then what the other pages show.
  w.Fill(graph, GraphSet(w, {{root, "Model"},
                             {clips, "Clips"},
                             {chime, "Chime"},
                             {dxt1, "DXT1"},
                             {dxt5, "DXT5"},
                             {bands, "Paletted"}})
                    .bytes);
  w.Fill(dxt1, SampleDxtImageBody(w.Str("dxt1.tga"), false));
  w.Fill(dxt5, SampleDxtImageBody(w.Str("dxt5.tga"), true));
  w.Fill(bands, SamplePalettedImageBody(w.Str("bands.tga"), palette));
  w.Fill(palette, SamplePaletteBody());

  // The channel names are the names of the groups whose transforms they move.
  const std::vector<Channel> channels = {
      {kRotationZ, "Left arm"}, {kPosY, "Root"}, {kRotationY, "Root"}};
  const float turn = 6.2831855f;
  w.Fill(clips, ClipLibrary(
                    w, "Demo clips", channels,
                    {{"Spin", 2.0f, {{2, {{0, 0}, {2, turn}}}, {0, {{0, 0}, {1, 0.6f}, {2, 0}}}}},
                     {"Hop",
                      1.0f,
                      {{1, {{0, 0}, {0.5f, 0.6f}, {1, 0}}}, {0, {{0, 0}, {0.5f, -0.4f}, {1, 0}}}}}})
                    .bytes);
  w.Fill(chime, SampleData(w, "Chime", chimeSamples).bytes);
  w.Fill(chimeSamples, InternalSample(ChimeSamples()).bytes);

  w.Fill(root, Group(w, rootTransform, {crate, leftArm, rightArm}, 1.7f, "Root").bytes);
  w.Fill(leftArm, Group(w, armTransform, {smallCrate}, 0.87f, "Left arm").bytes);
  w.Fill(rightArm, Group(w, 0, {}, 0, "Right arm").bytes);
  w.Fill(rootTransform, Transform({0, 0, 0}, {0, 0, 0}, 1).bytes);
  w.Fill(armTransform, Transform({-1.2f, 0.6f, 0}, {0, 0, 0}, 0.4f).bytes);

  // Both crates share the shader and the geometry.
  w.Fill(crate, Shape(w, shader, cube, "Crate").bytes);
  w.Fill(smallCrate, Shape(w, shader, cube, "Small crate").bytes);
  w.Fill(shader, SimpleShader(w, textureMap, material, "Crate shader").bytes);
  w.Fill(material, Material().bytes);
  w.Fill(textureMap, TextureMap(texture).bytes);
  w.Fill(texture, CrateImage(w, "crate.tga").bytes);

  w.Fill(cube, TriangleSet(streams).bytes);
  w.Fill(streams.indices, CubeIndices().bytes);
  w.Fill(streams.coords, CubeCoords().bytes);
  w.Fill(streams.normals, CubeNormals().bytes);
  w.Fill(streams.colours, CubeColours().bytes);
  w.Fill(streams.texCoords, CubeTexCoords().bytes);
  w.Finish(graph);
}

}  // namespace dravik
