/*
 * Writes a mesh tree as a Z3D model file, reads one back, and writes the imported data into the
 * document's containers when the two trees match. TZyp3DWriter emits the magic and then the nodes
 * depth first, refusing any value the format cannot hold. TZyp3DReader parses the same layout
 * twice: once to check the file, once to build a TMesh tree with labels. TStructBuilder labels a
 * container tree with the same texts, and CompareTrees requires the two label trees to agree in
 * text and shape. TZyp3DWriteBack then walks both trees in pairs and stages new set bodies,
 * transforms and textures in TStagedEdits, which commit only when nothing refused.
 */
#include "models/Zyp3DFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "models/GeometryConversions.h"
#include "models/GeometryWriteBack.h"

namespace dravik {

namespace {

// The largest count a U16 field can hold; faces, vertices, children and bones are each written as
// one.
constexpr std::size_t kMaxCount = 65535;

// SH and SS records carry geometry instead of a child list; only SS adds bones and weights.
bool IsShapeKind(const std::string& kind) { return kind == "SH" || kind == "SS"; }

// A colour component stored as a byte: rounded, then held to 0..255.
std::uint8_t ColorByte(float c) {
  // Example: 0.5 * 255 = 127.5 rounds to 128. The negated comparison sends NaN to 0 as well as
  // negatives.
  const double v = std::round(static_cast<double>(c) * 255.0);
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

// ---- Writing ------------------------------------------------------------------------------------

class TZyp3DWriter {
 public:
  explicit TZyp3DWriter(std::vector<std::uint8_t>& out) : w_(out) {}

  // Writes one record and then its children at depth + 1. A null node is written as the three-byte
  // XN record, which the reader skips without making a node.
  void Record(const TMesh* node, std::size_t depth) {
    if (depth > kZyp3DMaxDepth)
      throw ERefused(Format("the model nests deeper than %d levels", {kZyp3DMaxDepth}));
    if (!node) {
      w_.Bytes("XN", 2).U8(0);
      return;
    }
    const TMesh& n = *node;
    // XN is kept for the empty record, and a zero byte inside the kind would break the kind's
    // fixed three-byte form, so both are refused.
    if (n.Kind.size() != 2 || n.Kind == "XN" || n.Kind.find('\0') != std::string::npos)
      throw ERefused(Format("the node \"%s\" has no kind of two letters", {n.Name}));
    Name(n.Name);
    w_.Bytes(n.Kind.data(), 2).U8(0);
    w_.CString(n.Name);
    // A bone always takes this fixed form: transform kind 1, its bind matrix, and a child count of
    // 0, whatever its own transform kind or children hold.
    if (n.Kind == "BO") {
      w_.U8(1);
      Matrix(n.BindMatrix);
      w_.U16(0);
      return;
    }
    // The reader accepts only kinds 0 to 3; kind 0 writes no transform values.
    if (n.TransformKind > 3)
      throw ERefused(
          Format("the node \"%s\" has the transform kind %d", {n.Name, n.TransformKind}));
    w_.U8(n.TransformKind);
    switch (n.TransformKind) {
      case 1: Matrix(n.LocalMatrix); break;
      case 2:
        for (const TVec3& v : {n.Position, n.Rotation, n.Scale}) Vec(v);
        break;
      case 3:
        for (const TVec3& v : {n.Position, n.Rotation, n.JointOrient, n.RotOrient, n.Scale}) Vec(v);
        break;
      default: break;
    }
    // Shapes end with their geometry and write no child count.
    if (IsShapeKind(n.Kind)) {
      Shape(n);
      return;
    }
    // Checked before the cast, so a count above 65535 is refused instead of wrapping into the U16.
    Count(n.Children.size(), n, "children");
    w_.U16(static_cast<std::uint16_t>(n.Children.size()));
    for (const auto& child : n.Children) Record(child.get(), depth + 1);
  }

  const std::vector<std::int32_t>& Images() const { return images_; }

 private:
  void Name(const std::string& name) {
    if (name.find('\0') != std::string::npos) throw ERefused("a node name holds a zero byte");
  }
  static void Count(std::size_t n, const TMesh& node, const char* what) {
    if (n > kMaxCount)
      throw ERefused(Format("the node \"%s\" has %d %s, more than 65535", {node.Name, n, what}));
  }
  void Vec(const TVec3& v) { w_.F32(v.x).F32(v.y).F32(v.z); }
  // The first three values of each group of four.
  void Matrix(const TMatrix& m) {
    // Example: group 1 writes m[4], m[5] and m[6] and skips m[7], for 12 floats in all.
    for (int group = 0; group < 4; ++group)
      for (int k = 0; k < 3; ++k) w_.F32(m[static_cast<std::size_t>(group * 4 + k)]);
  }
  void Color(const TFColor& c) { w_.U8(ColorByte(c.R)).U8(ColorByte(c.G)).U8(ColorByte(c.B)); }

  // Every count and face index is checked before the first byte of the shape is written. The
  // writer then emits faces, vertices, and the optional lists, each behind a one-byte flag.
  void Shape(const TMesh& n) {
    const std::size_t v = n.Vertices.size();
    Count(n.Faces.size(), n, "faces");
    Count(v, n, "vertices");
    // The reader refuses a face that names a vertex past the list, so a file written with one
    // could not be read back.
    for (const TFace& f : n.Faces)
      if (f.a >= v || f.b >= v || f.c >= v)
        throw ERefused(
            Format("a face of the node \"%s\" names a vertex it does not have", {n.Name}));
    if (n.Kind == "SS") Count(n.Bones.size(), n, "bones");

    w_.U16(static_cast<std::uint16_t>(n.Faces.size()));
    for (const TFace& f : n.Faces) w_.U16(f.a).U16(f.b).U16(f.c);
    w_.U16(static_cast<std::uint16_t>(v));
    for (const TVec3& p : n.Vertices) Vec(p);
    // As many entries as vertices, whatever the lists hold.
    w_.U8(n.Normals.empty() ? 0 : 1);
    if (!n.Normals.empty())
      for (std::size_t i = 0; i < v; ++i) Vec(i < n.Normals.size() ? n.Normals[i] : TVec3{});
    w_.U8(n.Colors.empty() ? 0 : 1);
    if (!n.Colors.empty())
      for (std::size_t i = 0; i < v; ++i) {
        // Missing colours pad with a default TUColor. Only R, G and B go out; the reader sets
        // alpha to 255.
        const TUColor c = i < n.Colors.size() ? n.Colors[i] : TUColor{};
        w_.U8(c.R).U8(c.G).U8(c.B);
      }
    w_.U8(n.TexCoords1.empty() ? 0 : 1);
    if (!n.TexCoords1.empty())
      for (std::size_t i = 0; i < v; ++i) {
        const TTCoord t = i < n.TexCoords1.size() ? n.TexCoords1[i] : TTCoord{};
        w_.F32(t.u).F32(t.v);
      }
    const TMaterial& m = n.Attr.Material;
    // Material colours go out as bytes through ColorByte, so each float comes back quantised as
    // byte / 255.
    w_.U8(m.HasMaterial ? 1 : 0);
    if (m.HasMaterial) {
      Name(m.Name);
      w_.CString(m.Name);
      for (const TFColor& c : {m.Ambient, m.Diffuse, m.Specular, m.Emission}) Color(c);
    }
    // Only a positive Texture writes a texture. The file keeps a name built from the image index,
    // so index 7 gives XTexture#7.tga.
    w_.U8(n.Attr.Texture > 0 ? 1 : 0);
    if (n.Attr.Texture > 0) {
      w_.CString(Zyp3DTextureName(n.Attr.ImageIndex));
      // Each image index is listed once, in order of first use, so that SaveZyp3D writes each
      // texture file once.
      if (std::find(images_.begin(), images_.end(), n.Attr.ImageIndex) == images_.end())
        images_.push_back(n.Attr.ImageIndex);
    }
    if (n.Kind != "SS") return;
    w_.U16(static_cast<std::uint16_t>(n.Bones.size()));
    for (const TMesh* bone : n.Bones) {
      // A null bone writes an empty name; otherwise Zyp3DBoneName drops the node name's last five
      // characters.
      const std::string name = bone ? Zyp3DBoneName(bone->Name) : std::string();
      Name(name);
      w_.CString(name);
    }
    // Weights go out as a full vertices-by-bones grid; any row or entry the node lacks is written
    // as 0.
    for (std::size_t i = 0; i < v; ++i)
      for (std::size_t b = 0; b < n.Bones.size(); ++b)
        w_.F32(i < n.Weights.size() && b < n.Weights[i].size() ? n.Weights[i][b] : 0.0f);
  }

  ByteWriter w_;
  std::vector<std::int32_t> images_;
};

// ---- Reading ------------------------------------------------------------------------------------

const char* GroupLabel(const std::string& kind) {
  // Kinds named here get a label node of their own. Any other kind that is neither a shape nor a
  // bone gets null, and its contents hang under the current label.
  if (kind == "IN") return "Node";
  if (kind == "GR") return "Dummy";
  if (kind == "GO") return "Group";
  if (kind == "BM") return "BinModifier";
  if (kind == "BG") return "BoneGroup";
  if (kind == "GS") return "GroupShape";
  if (kind == "SK") return "Skin";
  return nullptr;
}

// Label leaves Container unset; on the container side, TStructBuilder fills it.
TTreeLabel Label(const char* text, TLabelData data = TLabelData::None,
                 const TMesh* mesh = nullptr) {
  TTreeLabel l;
  l.Text = text;
  l.Data = data;
  l.Mesh = mesh;
  return l;
}

// Where a reading that outgrew its limit stopped: a node that no container tree holds, so the cut
// tree never compares equal within the part the comparison looks at.
constexpr const char* kNotRead = "... (the rest of the file is not read)";

// Ends a reading that outgrew its limit; what was read stays.
struct TStopReading {};

// A model file is read twice. The first reading checks the whole file and keeps nothing but the
// node of each level it is in (reused record after record), so that a file of a great many small
// records is refused, or found sound, for the price of its bytes. The second builds the scratch
// tree and its labels, no further than the limits.
enum class TReading { Check, Build };

// Reads records recursively through a ByteReader. Part records what is being read, so a short file
// or a non-finite float yields a message that names the place.
class TZyp3DReader {
 public:
  TZyp3DReader(std::span<const std::uint8_t> file, TContainers* containers, TZyp3DModel& model,
               TReading reading, std::size_t maxLabels)
      : r_(file), containers_(containers), model_(model), build_(reading == TReading::Build),
        maxLabels_(maxLabels), maxNodes_(2 * maxLabels + 2) {}

  void Read() {
    try {
      // The magic is checked before any record is read; a file under four bytes fails the same
      // way.
      if (!r_.Has(4) || std::memcmp(r_.Take(4).data(), kZyp3DMagic, 4) != 0)
        Fail("it does not begin with \"Z3D\" and a zero byte");
      Record(model_.Root, model_.Labels, 1);
    } catch (const EReadError&) {
      // An EReadError from any depth becomes a refusal naming the part last announced through
      // Part.
      Fail(Format("the file ends inside %s", {Described()}));
    }
  }

 private:
  [[noreturn]] static void Fail(const std::string& why) { throw ERefused(why); }

  // What is being read, for the message of a file that ends in it or holds a value that is no
  // number there.
  void Part(const char* what, const TMesh* n = nullptr) {
    what_ = what;
    node_ = n;
  }
  std::string Described() const {
    if (node_) return Format("%s of the node \"%s\"", {what_, node_->Name});
    return Format("%s at byte %d", {what_, recordAt_});
  }

  // The node a record is read into: a new one in the tree, or while checking the one of its level.
  TMesh& NodeFor(std::unique_ptr<TMesh>& slot, std::size_t depth) {
    // Building gives each record a new node in the slot its parent owns.
    if (build_) {
      slot = std::make_unique<TMesh>(containers_);
      return *slot;
    }
    // Checking keeps one node per depth and reuses it record after record, so memory grows with
    // nesting rather than with the number of records.
    if (levels_.size() < depth) levels_.resize(depth);
    std::unique_ptr<TMesh>& level = levels_[depth - 1];
    if (!level) level = std::make_unique<TMesh>(containers_);
    return *level;
  }

  // Labels and nodes beyond the limits end the building with a label saying so. While checking a
  // forest holds only the label last added, for the records below it.
  void AddLabel(TLabelForest& under, TTreeLabel label, std::size_t at) {
    // While checking, only the newest label is kept, so the caller's under.back() stays valid
    // while the forest holds a single entry.
    if (!build_) {
      under.clear();
      under.push_back(std::move(label));
      return;
    }
    // Stop appends the cut marker and throws, so the label over the limit is never inserted.
    if (++labels_ > maxLabels_) Stop(under);
    // at lets Material and Texture go in front of the labels already there, at index 0.
    under.insert(under.begin() + static_cast<std::ptrdiff_t>(at), std::move(label));
  }
  void AddLabel(TLabelForest& under, TTreeLabel label) {
    AddLabel(under, std::move(label), under.size());
  }
  [[noreturn]] void Stop(TLabelForest& under) {
    TTreeLabel l;
    l.Text = kNotRead;
    under.push_back(std::move(l));
    model_.Cut = true;
    throw TStopReading{};
  }

  float Number() {
    const float f = r_.F32();
    // Every float read through Number must be finite; NaN or infinity refuses the file, and the
    // message names the current part.
    if (!std::isfinite(f))
      Fail(Format("a value in %s is %s",
                  {Described(), std::isnan(f) ? "not a number" : "infinite"}));
    return f;
  }
  TVec3 Vec() {
    const float x = Number();
    const float y = Number();
    const float z = Number();
    return {x, y, z};
  }
  TFColor Color() {
    TFColor c;
    // Colour bytes need no check: any byte maps into 0..1, and alpha is fixed at 1.
    c.R = r_.U8() / 255.0f;
    c.G = r_.U8() / 255.0f;
    c.B = r_.U8() / 255.0f;
    c.A = 1.0f;
    return c;
  }

  // Kinds 2 and 3 derive LocalMatrix from their parts. Kind 1 reads twelve values and leaves
  // entries 3, 7, 11 and 15 as the TMesh holds them.
  void Transform(TMesh& n, std::uint8_t kind) {
    n.TransformKind = kind;
    Part("the transform", &n);
    switch (kind) {
      case 0: break;
      case 1:
        for (int group = 0; group < 4; ++group)
          for (int k = 0; k < 3; ++k)
            n.LocalMatrix[static_cast<std::size_t>(group * 4 + k)] = Number();
        break;
      case 2:
        n.Position = Vec();
        n.Rotation = Vec();
        n.Scale = Vec();
        n.LocalMatrix = MakeTransformMatrix(n.Position, n.Rotation, n.Scale);
        break;
      case 3:
        n.Position = Vec();
        n.Rotation = Vec();
        n.JointOrient = Vec();
        n.RotOrient = Vec();
        n.Scale = Vec();
        n.LocalMatrix =
            MakeJointMatrix(n.Position, n.Rotation, n.JointOrient, n.RotOrient, n.Scale);
        break;
      default:
        Fail(
            Format("the node \"%s\" has the transform kind %d (0 to 3 are known)", {n.Name, kind}));
    }
  }

  void Record(std::unique_ptr<TMesh>& slot, TLabelForest& under, std::size_t depth) {
    // Depth is checked before reading, so a deeply nested file is refused instead of recursing
    // without bound.
    if (depth > kZyp3DMaxDepth)
      Fail(Format("its records nest deeper than %d levels", {kZyp3DMaxDepth}));
    recordAt_ = r_.Pos();
    Part("the record");
    const std::span<const std::uint8_t> kindBytes = r_.Take(3);
    // A kind is two bytes and a zero byte; a nonzero third byte refuses the file.
    if (kindBytes[2] != 0)
      Fail(Format("the record at byte %d has no kind of two letters and a zero byte", {recordAt_}));
    const std::string kind(reinterpret_cast<const char*>(kindBytes.data()), 2);
    // XN leaves the slot empty and adds no label.
    if (kind == "XN") return;
    // Only building counts nodes; the check pass reads the whole file whatever its size.
    if (build_ && ++nodes_ > maxNodes_) Stop(under);

    TMesh& n = NodeFor(slot, depth);
    n.Kind = kind;
    Part("the name of the record");
    n.Name = r_.CString();
    Part("the transform", &n);
    Transform(n, r_.U8());
    // SS adds its labels straight into the current forest; SH first adds a Shape label and puts
    // them under it.
    if (IsShapeKind(kind)) {
      TLabelForest* target = &under;
      if (kind == "SH") {
        AddLabel(under, Label("Shape"));
        target = &under.back().Children;
      }
      Shape(n, *target);
      return;
    }

    TLabelForest* target = &under;
    if (kind == "BO") {
      AddLabel(under, Label("Bone", TLabelData::Transform, &n));
      target = &under.back().Children;
    } else if (const char* text = GroupLabel(kind)) {
      AddLabel(under, Label(text));
      target = &under.back().Children;
      // A group that has a transform shows it as a Matrix label under the group's own label.
      if (n.TransformKind != 0) AddLabel(*target, Label("Matrix", TLabelData::Transform, &n));
    } else if (n.TransformKind != 0) {
      // A kind without a node of its own: its matrix and children go under the current node.
      AddLabel(under, Label("Matrix", TLabelData::Transform, &n));
    }
    Part("the children", &n);
    const std::size_t count = r_.U16();
    // Refuses a child count that the remaining bytes cannot hold before any child is read; 1000
    // children need at least 3000 bytes.
    r_.Need(count * 3);  // each child record takes its kind at least
    if (!build_) {
      // The children are checked one after the other at the next level; none is kept.
      std::unique_ptr<TMesh> none;
      for (std::size_t i = 0; i < count; ++i) Record(none, *target, depth + 1);
      return;
    }
    // Building sizes the child list first, so each child record is read straight into its own
    // slot, in file order.
    n.Children.resize(count);
    for (auto& child : n.Children) Record(child, *target, depth + 1);
  }

  void Shape(TMesh& n, TLabelForest& labels) {
    Part("the faces", &n);
    const std::size_t f = r_.U16();
    // Each Need call refuses a short file before the matching resize, so a large count backed by
    // few bytes allocates nothing.
    r_.Need(f * 6);
    n.Faces.resize(f);
    for (TFace& face : n.Faces) {
      face.a = r_.U16();
      face.b = r_.U16();
      face.c = r_.U16();
    }
    Part("the vertices", &n);
    const std::size_t v = r_.U16();
    r_.Need(v * 12);
    n.Vertices.resize(v);
    for (TVec3& p : n.Vertices) p = Vec();
    // Faces are checked only once the vertex count is known, because faces come first in the file.
    for (std::size_t i = 0; i < f; ++i)
      for (std::uint16_t corner : {n.Faces[i].a, n.Faces[i].b, n.Faces[i].c})
        if (corner >= v)
          Fail(Format("face %d of the node \"%s\" names vertex %d, but the node has %d vertices",
                      {i, n.Name, corner, v}));

    // Obj and its children are built aside and added at the end, because the children depend on
    // which optional lists the record holds.
    TTreeLabel obj = Label("Obj", TLabelData::FaceCount, &n);
    obj.Children.push_back(Label("Face", TLabelData::Faces, &n));
    obj.Children.push_back(Label("Vert", TLabelData::Vertices, &n));
    Part("the normals", &n);
    if (r_.U8() != 0) {
      r_.Need(v * 12);
      n.Normals.resize(v);
      for (TVec3& p : n.Normals) p = Vec();
      obj.Children.push_back(Label("Norm", TLabelData::Normals, &n));
    }
    Part("the colours", &n);
    if (r_.U8() != 0) {
      r_.Need(v * 3);
      n.Colors.resize(v);
      for (TUColor& c : n.Colors) {
        c.R = r_.U8();
        c.G = r_.U8();
        c.B = r_.U8();
        c.A = 255;
      }
      obj.Children.push_back(Label("Color", TLabelData::Colors, &n));
    }
    Part("the texture coordinates", &n);
    if (r_.U8() != 0) {
      r_.Need(v * 8);
      n.TexCoords1.resize(v);
      for (TTCoord& t : n.TexCoords1) {
        t.u = Number();
        t.v = Number();
      }
      obj.Children.push_back(Label("TextCoord", TLabelData::TexCoords, &n));
    }
    Part("the material", &n);
    const bool material = r_.U8() != 0;
    if (material) {
      TMaterial& m = n.Attr.Material;
      m.HasMaterial = true;
      m.Name = r_.CString();
      m.Ambient = Color();
      m.Diffuse = Color();
      m.Specular = Color();
      m.Emission = Color();
    }
    Part("the texture", &n);
    const bool texture = r_.U8() != 0;
    if (texture) {
      n.Attr.TextureFile = r_.CString();
      // ImageIndex is the number of texture names so far: 0 for the first texture, 1 for the
      // second. While checking, nothing is appended.
      n.Attr.ImageIndex = static_cast<std::int32_t>(model_.TextureNames.size());
      if (build_) model_.TextureNames.push_back(n.Attr.TextureFile);
    }
    std::vector<std::string> bones;
    if (n.Kind == "SS") {
      Part("the bones", &n);
      const std::size_t b = r_.U16();
      r_.Need(b);  // a zero byte each at least
      bones.reserve(b);
      for (std::size_t i = 0; i < b; ++i) bones.push_back(r_.CString());
      Part("the weights", &n);
      // Computed in 64 bits: 65535 vertices times 65535 bones times 4 bytes would not fit in 32.
      r_.Need(std::uint64_t{v} * b * 4);
      // Without bones there are no weights: no row a vertex either.
      n.Weights.assign(b > 0 ? v : 0, Aval(b));
      for (Aval& row : n.Weights)
        for (float& w : row) w = Number();
      if (v > 0 && b > 0) obj.Children.push_back(Label("Weight", TLabelData::Weights, &n));
    }

    // The "Obj" node with its children counts as one label each.
    labels_ += obj.Children.size();
    // Obj goes last. Material and then Texture go to the front, so the forest reads Texture,
    // Material, any earlier labels, Obj, and then one label per bone.
    AddLabel(labels, std::move(obj));
    if (material) AddLabel(labels, Label("Material", TLabelData::Material, &n), 0);
    if (texture) AddLabel(labels, Label("Texture", TLabelData::TextureFile, &n), 0);
    for (const std::string& bone : bones) {
      TTreeLabel l;
      l.Text = bone + "_bone";
      AddLabel(labels, std::move(l));
    }
  }

  ByteReader r_;
  TContainers* containers_;
  TZyp3DModel& model_;
  const bool build_;
  const std::size_t maxLabels_;
  const std::size_t maxNodes_;
  // Counts labels while building, against maxLabels_.
  std::size_t labels_ = 0;
  std::size_t nodes_ = 0;
  std::vector<std::unique_ptr<TMesh>> levels_;  // while checking: the node of each level
  const char* what_ = "the file";
  const TMesh* node_ = nullptr;
  std::size_t recordAt_ = 0;
};

// ---- The container tree -------------------------------------------------------------------------

// Beyond these the container tree cannot equal an imported one; a file's references may loop or
// fan out without end.
constexpr std::size_t kStructMaxDepth = kZyp3DMaxDepth + 8;

// Labels a container tree with the texts the reader gives to a model file, so that the two trees
// can be compared label by label.
class TStructBuilder {
 public:
  bool Overflow() const { return overflow_; }

  void Add(TContainer* c, TLabelForest& under, std::size_t depth) {
    // Once overflow is set, every later call returns at once; BuildMeshStructTree then drops the
    // partial forest.
    if (!c || overflow_ || depth > kStructMaxDepth) return;
    const char* text = nullptr;
    bool follow = false;
    TContainer* data = c;
    switch (c->Type) {
      case XTypes::XBinModifier: text = "BinModifier", follow = true; break;
      case XTypes::XBone: text = "Bone"; break;
      case XTypes::XColor4ubSet: text = "Color"; break;
      case XTypes::XCoord3fSet: text = "Vert"; break;
      case XTypes::XGroup: {
        // A group with one child reads as Dummy and any other as Group; a shape child turns it
        // into GroupShape. These texts are the ones the reader gives GR, GO and GS.
        text = c->Childs.size() == 1 ? "Dummy" : "Group";
        for (const TContainer* child : c->Childs)
          if (child && child->Type == XTypes::XShape) text = "GroupShape";
        follow = true;
        break;
      }
      case XTypes::XIndexSet: text = "Face"; break;
      case XTypes::XIndexedTriangleSet: text = "Obj", follow = true; break;
      case XTypes::XInteriorNode: text = "Node", follow = true; break;
      case XTypes::XMaterial: text = "Material"; break;
      case XTypes::XMatrix:
      case XTypes::XTransform: text = "Matrix"; break;
      case XTypes::XNormal3fSet: text = "Norm"; break;
      case XTypes::XOglTextureMap:
        text = "Texture";
        // The Texture label carries the texture map's first child, which is the container that
        // write-back looks for as an XImage.
        data = c->Childs.empty() ? nullptr : c->Childs[0];
        break;
      case XTypes::XShape: text = "Shape", follow = true; break;
      // A shader has no label of its own; its children hang under the label above it.
      case XTypes::XSimpleShader: follow = true; break;
      case XTypes::XSkin: text = "Skin", follow = true; break;
      case XTypes::XSkinShape: text = "SkinShape", follow = true; break;
      case XTypes::XTexCoord2fSet: text = "TextCoord"; break;
      case XTypes::XWeightSet: text = "Weight"; break;
      default: return;
    }
    TLabelForest* target = &under;
    if (text) {
      if (++nodes_ > kZyp3DMaxLabels) {
        overflow_ = true;
        return;
      }
      TTreeLabel l;
      l.Text = text;
      l.Container = data;
      under.push_back(std::move(l));
      target = &under.back().Children;
    }
    // path_ holds the containers on the current descent. A container already on it is labelled but
    // not entered again, which ends a reference loop. Erasing it afterwards lets a container
    // shared by two branches be entered from each.
    if (!follow || !path_.insert(c).second) return;
    for (TContainer* child : c->Childs) Add(child, *target, depth + 1);
    path_.erase(c);
  }

 private:
  std::unordered_set<const TContainer*> path_;
  std::size_t nodes_ = 0;
  bool overflow_ = false;
};

// Compares only text and child count, depth first. On the first mismatch, path holds the child
// indices down to it: {0, 2} is the third child of the first child.
bool CompareNodes(const TTreeLabel& a, const TTreeLabel& b, std::vector<std::size_t>& path) {
  if (a.Text != b.Text || a.Children.size() != b.Children.size()) return false;
  for (std::size_t i = 0; i < a.Children.size(); ++i) {
    path.push_back(i);
    if (!CompareNodes(a.Children[i], b.Children[i], path)) return false;
    path.pop_back();
  }
  return true;
}

// ---- Write-back ---------------------------------------------------------------------------------

template <typename T>
std::vector<std::uint8_t> Raw(const std::vector<T>& items) {
  std::vector<std::uint8_t> bytes(items.size() * sizeof(T));
  // memcpy is skipped for an empty list, whose data() may be null.
  if (!bytes.empty()) std::memcpy(bytes.data(), items.data(), bytes.size());
  return bytes;
}

// Twelve bytes a point, the element size that vertex and normal sets are staged with.
std::vector<std::uint8_t> PointBytes(const AVer& points) {
  std::vector<std::uint8_t> bytes;
  ByteWriter w(bytes);
  for (const TVec3& p : points) w.F32(p.x).F32(p.y).F32(p.z);
  return bytes;
}

class TZyp3DWriteBack {
 public:
  explicit TZyp3DWriteBack(TStagedEdits& edits) : edits_(edits), users_(edits.Doc()) {}

  // `owner` is the container of the label above, whose data the sets below it hold.
  void Pair(const TTreeLabel& in, const TTreeLabel& out, const TContainer* owner = nullptr) {
    // Writes only where the file side has a mesh and the container side has a container. Children
    // are paired by position up to the shorter list.
    if (out.Container && in.Mesh) Write(in, *out.Container, owner);
    for (std::size_t i = 0; i < in.Children.size() && i < out.Children.size(); ++i)
      Pair(in.Children[i], out.Children[i], out.Container);
  }
  const std::vector<TTextureJob>& Textures() const { return textures_; }

 private:
  void Write(const TTreeLabel& in, TContainer& c, const TContainer* owner) {
    // The mesh of the file-side label supplies every value staged for c.
    const TMesh& n = *in.Mesh;
    // With no owner above, the set itself stands as the owner argument; the predicate accepts only
    // owner as a user.
    if (const char* what = SetData(c.Type, in.Data)) {
      // A set is rewritten only when it holds the data of the container above it alone.
      users_.RefuseShared(
          owner ? *owner : c, c, what, [owner](const TContainer& user) { return &user == owner; },
          "the import does not change");
    }
    switch (c.Type) {
      case XTypes::XColor4ubSet:
        if (in.Data == TLabelData::Colors)
          edits_.SetArray(c, Raw(n.Colors), static_cast<std::uint32_t>(n.Colors.size()), 4);
        break;
      case XTypes::XCoord3fSet:
        if (in.Data == TLabelData::Vertices)
          edits_.SetArray(c, PointBytes(n.Vertices), static_cast<std::uint32_t>(n.Vertices.size()),
                          12);
        break;
      case XTypes::XNormal3fSet:
        if (in.Data == TLabelData::Normals)
          edits_.SetArray(c, PointBytes(n.Normals), static_cast<std::uint32_t>(n.Normals.size()),
                          12);
        break;
      case XTypes::XTexCoord2fSet:
        if (in.Data == TLabelData::TexCoords) {
          std::vector<std::uint8_t> bytes;
          ByteWriter w(bytes);
          for (const TTCoord& t : n.TexCoords1) w.F32(t.u).F32(t.v);
          edits_.SetArray(c, bytes, static_cast<std::uint32_t>(n.TexCoords1.size()), 8);
        }
        break;
      case XTypes::XIndexSet:
        if (in.Data == TLabelData::Faces) {
          std::vector<std::uint8_t> bytes;
          ByteWriter w(bytes);
          for (const TFace& f : n.Faces) w.U16(f.a).U16(f.b).U16(f.c);
          // An index set counts indices, not faces: 10 faces stage 30 entries of two bytes.
          edits_.SetArray(c, bytes, static_cast<std::uint32_t>(3 * n.Faces.size()), 2);
        }
        break;
      case XTypes::XIndexedTriangleSet:
        if (in.Data == TLabelData::FaceCount) PrimitiveCount(c, n);
        break;
      case XTypes::XTransform:
        if (in.Data == TLabelData::Transform) Transform(c, n);
        break;
      case XTypes::XImage:
        if (in.Data == TLabelData::TextureFile) textures_.push_back({&c, n.Attr.TextureFile});
        break;
      default: break;
    }
  }

  // What a set that a label writes holds, for a refusal's message; null for what is no such set.
  static const char* SetData(XTypes type, TLabelData data) {
    if (type == XTypes::XColor4ubSet && data == TLabelData::Colors) return "colours";
    if (type == XTypes::XCoord3fSet && data == TLabelData::Vertices) return "vertices";
    if (type == XTypes::XNormal3fSet && data == TLabelData::Normals) return "normals";
    if (type == XTypes::XTexCoord2fSet && data == TLabelData::TexCoords)
      return "texture coordinates";
    if (type == XTypes::XIndexSet && data == TLabelData::Faces) return "index set";
    return nullptr;
  }

  // Changes one field in place and keeps the rest of the body: after the index set's varint and
  // the four Flags bytes, PrimitiveCount takes the face count. Reading the staged body keeps any
  // earlier staging of the same container.
  void PrimitiveCount(TContainer& c, const TMesh& n) {
    std::vector<std::uint8_t> body(edits_.Bytes(c).begin(), edits_.Bytes(c).end());
    try {
      ByteReader r(body, TContainer::Body());
      ReadVarInt(r);  // the index set
      r.Skip(4);      // Flags
      r.Need(4);
      const auto count = static_cast<std::uint32_t>(n.Faces.size());
      std::memcpy(body.data() + r.Pos(), &count, 4);
    } catch (const EReadError&) {
      RefuseFor(c, "its body ends before its PrimitiveCount");
    }
    edits_.SetBody(c, std::move(body));
  }

  // Overwrites Translate, Rotate and Scale (36 bytes) at the start of the body and the 48-byte
  // matrix at offset 40, leaving RotateOrder at 36..39. A kind 1 node writes zero translate, zero
  // rotate and unit scale beside its matrix.
  void Transform(TContainer& c, const TMesh& n) {
    // Translate, Rotate, Scale, RotateOrder (kept), the 4 x 3 Matrix.
    constexpr std::size_t kFields = 12 + 12 + 12 + 4 + 48;
    std::vector<std::uint8_t> body(edits_.Bytes(c).begin(), edits_.Bytes(c).end());
    // The body must hold kFields = 88 bytes past the header.
    if (body.size() < TContainer::Body() + kFields) RefuseFor(c, "its body ends before its Matrix");
    const bool matrixOnly = n.TransformKind == 1;
    const TVec3 position = matrixOnly ? TVec3{} : n.Position;
    const TVec3 rotation = matrixOnly ? TVec3{} : n.Rotation;
    const TVec3 scale = matrixOnly ? TVec3{1, 1, 1} : n.Scale;
    std::vector<std::uint8_t> fields;
    ByteWriter w(fields);
    for (const TVec3& v : {position, rotation, scale}) w.F32(v.x).F32(v.y).F32(v.z);
    std::memcpy(body.data() + TContainer::Body(), fields.data(), fields.size());
    // Clearing the buffer lets the same writer reuse it for the matrix.
    fields.clear();
    for (int group = 0; group < 4; ++group)
      for (int k = 0; k < 3; ++k) w.F32(n.LocalMatrix[static_cast<std::size_t>(group * 4 + k)]);
    std::memcpy(body.data() + TContainer::Body() + 40, fields.data(), fields.size());
    edits_.SetBody(c, std::move(body));
  }

  TStagedEdits& edits_;
  const TSetUsers users_;
  std::vector<TTextureJob> textures_;
};

}  // namespace

std::string Zyp3DBoneName(const std::string& nodeName) {
  // A name of five characters or fewer gives an empty bone name.
  return nodeName.size() <= 5 ? std::string() : nodeName.substr(0, nodeName.size() - 5);
}

std::string Zyp3DTextureName(std::int32_t imageIndex) {
  return Format("XTexture#%d.tga", {imageIndex});
}

TZyp3DEncoding EncodeZyp3D(const TMesh& root) {
  TZyp3DEncoding e;
  // The magic is written first; the root record follows at depth 1.
  ByteWriter(e.Bytes).Bytes(kZyp3DMagic, 4);
  TZyp3DWriter writer(e.Bytes);
  writer.Record(&root, 1);
  e.Images = writer.Images();
  return e;
}

TZyp3DSave SaveZyp3D(const TMesh& root, const TZyp& doc, const std::string& fileName,
                     TUiLinks& ui) {
  const TContainers& containers = doc.Containers;
  TZyp3DSave result;
  TZyp3DEncoding encoding;
  try {
    encoding = EncodeZyp3D(root);
  } catch (const ERefused& e) {
    ui.ShowMessage(Format("Can not export %s: %s", {fileName, e.what()}), kCaptionError);
    return result;
  }
  // The model file goes first: when it cannot be written the export leaves the folder as it was,
  // the textures of an earlier export beside it included.
  try {
    ReplaceFileBytes(fileName, encoding.Bytes);
  } catch (const EFileError& e) {
    ui.ShowMessage(e.what(), kCaptionError);
    return result;
  }
  result.Saved = true;
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  for (std::int32_t index : encoding.Images) {
    // Index 0 and any index past the container list are treated as no image.
    const TContainer* image = index > 0 && index < containers.Count() ? containers[index] : nullptr;
    const std::string path = (folder / Zyp3DTextureName(index)).string();
    if (!image || image->Type != XTypes::XImage) {
      ui.ShowMessage(Format("Can not write %s: container %d is no image", {path, index}),
                     kCaptionError);
      continue;
    }
    const TImageExport written = SaveImageTGA(*image, doc.GetEdition(), path);
    if (written.Saved) result.Textures.push_back(path);
    else if (!written.Message.Empty())
      ui.ShowMessage(written.Message.Text, written.Message.Caption);
  }
  return result;
}

TZyp3DModel LoadZyp3D(std::span<const std::uint8_t> file, TContainers* containers,
                      std::size_t maxLabels) {
  TZyp3DModel model;
  try {
    TZyp3DReader(file, containers, model, TReading::Check, maxLabels).Read();
    // The check pass leaves its last labels behind; they are cleared before building.
    model.Labels.clear();
    // Only this pass can stop at a limit; the cut model is returned with Cut set.
    TZyp3DReader(file, containers, model, TReading::Build, maxLabels).Read();
  } catch (const TStopReading&) {
    // The tree holds what was read, ending in the node that says so.
  } catch (const std::exception& e) {
    // A refusal returns a fresh model, so no partial tree goes out with the error and its reason.
    TZyp3DModel refused;
    refused.Error = kBadZyp3D;
    refused.Reason = ErrorReason(e);
    return refused;
  }
  return model;
}

// Counts the labels at every depth.
std::size_t CountLabels(const TLabelForest& forest) {
  std::size_t n = forest.size();
  for (const TTreeLabel& l : forest) n += CountLabels(l.Children);
  return n;
}

TLabelForest BuildMeshStructTree(TContainer& container) {
  TLabelForest forest;
  TStructBuilder builder;
  builder.Add(&container, forest, 1);
  // An overflowing tree comes back empty, which CompareTrees does not compare.
  if (builder.Overflow()) return {};
  return forest;
}

// Only the first root of each forest is compared. If either forest is empty, the result is
// returned as default-constructed.
TTreeComparison CompareTrees(const TLabelForest& imported, const TLabelForest& containers) {
  TTreeComparison result;
  if (imported.empty() || containers.empty()) return result;
  result.Equal = CompareNodes(imported.front(), containers.front(), result.FirstDifference);
  if (result.Equal) result.FirstDifference.clear();
  return result;
}

TEditResult WriteBackZyp3D(TZyp& doc, const TLabelForest& imported, const TLabelForest& containers,
                           const std::string& modelFolder, const TAskYesNo& ask, TUiLinks& ui) {
  if (!CompareTrees(imported, containers).Equal)
    return Refusal(ui, "The model's structure differs from the container's: nothing was imported");
  // Everything is staged first. A refusal anywhere, texture staging included, returns before
  // Commit, so the document is left as it was.
  TStagedEdits edits(doc);
  try {
    TZyp3DWriteBack writeBack(edits);
    writeBack.Pair(imported.front(), containers.front());
    StageTextures(edits, writeBack.Textures(), modelFolder, ask, ui);
  } catch (const ERefused& e) {
    return Refusal(ui, Format("Can not import the model: %s", {e.what()}));
  }
  edits.Commit();
  return {};
}

}  // namespace dravik
