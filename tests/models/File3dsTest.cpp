#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "models/ModelCommands.h"
#include "scene/GeometryDamage.h"
#include "support/CubeModel.h"
#include "support/FakeUiLinks.h"
#include "support/SampleFile.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using namespace test;

// The chunk tree of a file as text, one chunk a line: id and length, indented by depth. Chunks
// that hold chunks are entered (an object after its name, a face list after its faces).
void DumpChunks(const Bytes& b, std::size_t from, std::size_t to, int depth, std::string& out) {
  while (from + 6 <= to) {
    const std::uint16_t id = static_cast<std::uint16_t>(b[from] | b[from + 1] << 8);
    const std::uint32_t length = static_cast<std::uint32_t>(b[from + 2] | b[from + 3] << 8 |
                                                            b[from + 4] << 16 | b[from + 5] << 24);
    out += std::string(2 * depth, ' ') + Format("%.4x %d\n", {id, length});
    std::size_t inner = from + 6;
    if (id == 0x4000)
      while (b[inner++] != 0) {
      }
    if (id == 0x4120) inner += 2 + 8 * static_cast<std::size_t>(b[inner] | b[inner + 1] << 8);
    if (id == 0x4D4D || id == 0x3D3D || id == 0xAFFF || id == 0xA010 || id == 0xA020 ||
        id == 0xA030 || id == 0xA050 || id == 0xA200 || id == 0x4000 || id == 0x4100 ||
        id == 0x4120)
      DumpChunks(b, inner, from + length, depth + 1, out);
    from += length;
  }
}
std::string Chunks(const Bytes& b) {
  std::string out;
  DumpChunks(b, 0, b.size(), 0, out);
  return out;
}

std::unique_ptr<TMesh> Triangle(bool material, bool texture) {
  auto mesh = std::make_unique<TMesh>(nullptr);
  TMesh& n = *mesh;
  n.Name = "tri";
  n.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  n.Faces = {{0, 1, 2, 0}};
  n.TexCoords1 = {{0, 0}, {1, 0}, {0, 1}};
  n.Attr.Material.HasMaterial = material;
  n.Attr.Material.Ambient = {1, 0.5f, 0, 1};
  n.Attr.Texture = texture ? 3 : 0;
  n.Attr.ImageIndex = 12;
  return mesh;
}

TEST(File3ds, ExportWritesTheChunkTable) {
  const std::string head = "4D4D %d\n  0002 10\n  3D3D %d\n    3D3E 10\n";
  const std::string material =
      "    AFFF %d\n      A000 10\n      A010 15\n        0011 9\n      A020 15\n        0011 9\n"
      "      A030 15\n        0011 9\n      A050 14\n        0030 8\n";
  struct Case {
    const char* what;
    bool material, texture;
    std::string chunks;
  };
  const Case cases[] = {
      {"no material", false, false,
       Format(head, {108, 92}) + "    4000 76\n      4100 66\n        4110 44\n        4120 16\n"},
      {"a material without a texture", true, false,
       Format(head, {197, 181}) + Format(material, {75}) +
           "    4000 90\n      4100 80\n        4110 44\n        4120 30\n          4130 14\n"},
      {"a material with a texture", true, true,
       Format(head, {257, 241}) + Format(material, {103}) +
           "      A200 28\n        0030 8\n        A300 14\n"
           "    4000 122\n      4100 112\n        4110 44\n        4140 32\n        4120 30\n"
           "          4130 14\n"},
      // A texture without a material is no texture for this format.
      {"a texture without a material", false, true,
       Format(head, {108, 92}) + "    4000 76\n      4100 66\n        4110 44\n        4120 16\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const T3dsEncoding e = Encode3ds(*Triangle(c.material, c.texture));
    EXPECT_EQ(Chunks(e.Bytes), c.chunks);
    EXPECT_EQ(e.Image, c.material && c.texture ? 12 : 0);
    const std::string text(e.Bytes.begin(), e.Bytes.end());
    // The face's flag word, and the ambient colour packed as bytes.
    EXPECT_NE(text.find(std::string("\0\0\1\0\2\0\7\0", 8)), std::string::npos);
    if (c.material) {
      EXPECT_NE(text.find(std::string("\x11\0\x09\0\0\0\xFF\x80\0", 9)), std::string::npos);
      EXPECT_NE(text.find(std::string("mat\0\1\0\0\0", 8)), std::string::npos);  // the group
    }
    if (c.material && c.texture) {
      EXPECT_NE(text.find(std::string("\x30\0\x08\0\0\0\x32\0\0\xA3\x0E\0\0\0#12.tga\0", 22)),
                std::string::npos);
    }
  }
}

TEST(File3ds, ObjectNamesAreCutToTenCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Big Rock Model 01", "Big_Rock_M"}, {"box", "box"}, {" a b ", "_a_b_"}, {"", ""}};
  for (const auto& [name, cut] : cases) EXPECT_EQ(ObjectName3ds(name), cut) << name;
}

TEST(File3ds, AnExportReadsBack) {
  const auto mesh = Triangle(true, true);
  TMesh& n = *mesh;
  n.Name = "Big Rock Model 01";
  n.Vertices.push_back({2, 3, 4});
  n.TexCoords1 = {{0.25f, 0.5f}, {1, 0}, {0, 1}, {0.75f, 0.125f}};
  n.Faces.push_back({3, 2, 1, 0});
  n.Attr.Material.Diffuse = {0.2f, 0.4f, 0.6f, 0.5f};
  n.Attr.Material.Specular = {1, 1, 1, 1};
  TMesh back(nullptr);
  Read3ds(back, Encode3ds(n).Bytes);
  EXPECT_EQ(back.Name, "Big_Rock_M");
  EXPECT_EQ(back.Vertices, n.Vertices);
  EXPECT_EQ(back.Faces, (AFace{{0, 1, 2, 7}, {3, 2, 1, 7}}));
  EXPECT_EQ(back.TexCoords1, n.TexCoords1);
  const TMaterial& m = back.Attr.Material;
  EXPECT_TRUE(m.HasMaterial);
  EXPECT_EQ(m.Name, "mat");
  EXPECT_EQ(m.Ambient, (TFColor{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(m.Diffuse, (TFColor{51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}));
  EXPECT_EQ(m.Specular, (TFColor{1, 1, 1, 1}));
  EXPECT_EQ(back.Attr.TextureFile, "#12.tga");
  ASSERT_EQ(back.Normals.size(), 4u);
}

TEST(File3ds, NormalsAverageTheUnitNormalsOfTheFacesAtAVertex) {
  TMesh n(nullptr);
  n.Vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 3}, {9, 9, 9}, {1, 1, 1}};
  n.Faces = {{0, 1, 2, 0}, {0, 3, 1, 0}, {4, 4, 5, 0}};  // the last has no area
  ComputeVertexNormals(n);
  EXPECT_EQ(n.Normals[0], (TVec3{0, 0.5f, 0.5f}));  // not made unit length again
  EXPECT_EQ(n.Normals[2], (TVec3{0, 0, 1}));
  EXPECT_EQ(n.Normals[3], (TVec3{0, 1, 0}));
  EXPECT_EQ(n.Normals[4], (TVec3{0, 0, 0}));
  EXPECT_EQ(n.Normals[5], (TVec3{0, 0, 0}));
}

// The sample file of make-sample, loaded with its class tree, and the scene of its crate shape.
struct Sample {
  TempDir dir;
  TZyp doc;
  TClassTree tree;
  TContainer* crate = nullptr;
  ModelScene view;  // its host and texture queue

  Sample() {
    const std::string file = dir.File("demo.zyp");
    if (!WriteSampleFile(file)) throw std::runtime_error("make-sample failed");
    std::string caption;
    if (!doc.LoadZypFileName(file, TEdition(Edition::Q4), caption, false, QuietLinks()))
      throw std::runtime_error("load failed");
    BuildClassTree(doc, doc.Root, tree);
    for (const auto& c : doc.Containers)
      if (c && c->Type == XTypes::XShape && c->Name == "Crate") crate = c.get();
    if (!crate) throw std::runtime_error("no crate");
  }
  TMeshBuild Build(TSceneRoot& root) {
    return BuildMesh(doc, root, view.host, view.textures, *crate);
  }
};

TEST(File3ds, FilesOfOtherProgramsImportTheirFirstObjectIntoTheSample) {
  struct Case {
    const char* file;
    std::size_t vertices, faces;
  };
  const Case cases[] = {
      {"cube_with_diffuse_texture.3DS", 32, 12},
      {"cubes_with_alpha.3DS", 26, 12},
      {"RotatingCube.3DS", 26, 12},
      {"CameraRollAnimWithChildObject.3ds", 26, 12},
      {"TargetCameraAnim.3ds", 26, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Sample s;
    TSceneRoot root(&s.doc.Containers);
    ASSERT_EQ(s.Build(root).Error, "");
    FakeUiLinks ui;
    const std::string path = std::string(DRAVIK_SHARED_DATA) + "/3ds/" + c.file;
    const TWriteBack r = Import3ds(s.doc, *s.doc.Containers[root.Mesh()->Index], path, {}, ui);
    ASSERT_TRUE(r.Done()) << r.Error;
    EXPECT_TRUE(r.Changed);
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.rfind("Can not open ", 0), 0u) << m.text;
    root.Clear();
    ASSERT_EQ(s.Build(root).Error, "");
    EXPECT_EQ(root.Mesh()->Vertices.size(), c.vertices);
    EXPECT_EQ(root.Mesh()->Faces.size(), c.faces);
    EXPECT_EQ(root.Mesh()->Normals.size(), c.vertices);
    EXPECT_EQ(root.Mesh()->TexCoords1.size(), c.vertices);
    EXPECT_EQ(FindGeometryDamage(s.doc), std::vector<std::string>{});
    // What the import wrote is whole: the crate goes out again with its texture, and not a word.
    FakeUiLinks out;
    ASSERT_TRUE(Export3ds(*root.Mesh(), s.doc, s.dir.File("again.3ds"), out));
    EXPECT_TRUE(out.messages.empty()) << out.messages[0].text;
    EXPECT_TRUE(std::filesystem::exists(s.dir.File(TextureName3ds(root.Mesh()->Attr.ImageIndex))));
    // The document still saves and loads.
    TZyp again;
    EXPECT_TRUE(again.LoadZypBuffer(s.doc.SaveToBytes(), s.doc.GetEdition(), false, QuietLinks()));
  }
}

// A mesh without texture coordinates gives a textured shape's set a zero pair for each vertex, so
// that its faces find one for every corner, and the shape is drawn whole; nothing the import
// writes reads as damage.
TEST(File3ds, AMeshWithoutTextureCoordinatesGivesZeroPairs) {
  for (bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "strip set" : "triangle set");
    ModelScene scene;
    const ModelScene::Shape s = scene.AddShape(strip);
    TempDir dir;
    WriteFileBytes(dir.File("cube.3ds"), UntexturedCube3ds());
    FakeUiLinks ui;
    ASSERT_TRUE(Import3ds(scene.d.doc, *s.shape, dir.File("cube.3ds"), {}, ui).Done());
    EXPECT_TRUE(ui.messages.empty());
    ByteReader coords = s.texCoords->Reader(TContainer::Body());
    ASSERT_EQ(ReadVarInt(coords), 8);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(coords.F32(), 0.0f);
    EXPECT_EQ(FindGeometryDamage(scene.d.doc), std::vector<std::string>{});
    const TMesh* shown = scene.Build(s.shape);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->LeftOut, 0);
    EXPECT_EQ(scene.host.damage, std::vector<std::string>{});
  }
}

// Chunks written by hand: id, length from what follows, the bytes.
Bytes Chunk(std::uint16_t id, const Bytes& data, std::int64_t length = -1) {
  Bytes b;
  PutU16(b, id);
  PutU32(b, length >= 0 ? static_cast<std::uint32_t>(length)
                        : static_cast<std::uint32_t>(data.size() + 6));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
// The mesh of a triangle: three vertices (the values given), the texture coordinates when there
// are any, and one face whose third corner is faceIndex; `after` follows the face list.
Bytes Mesh(std::uint16_t faceIndex, std::vector<float> points = {0, 1, 2, 3, 4, 5, 6, 7, 8},
           std::vector<float> coords = {}, const Bytes& after = {}) {
  Bytes v;
  PutU16(v, 3);
  for (float p : points) PutF32(v, p);
  Bytes t;
  PutU16(t, static_cast<std::uint16_t>(coords.size() / 2));
  for (float p : coords) PutF32(t, p);
  Bytes f;
  PutU16(f, 1);
  for (std::uint16_t i : {std::uint16_t{0}, std::uint16_t{1}, faceIndex, std::uint16_t{0}})
    PutU16(f, i);
  return Chunk(0x4100, Concat({Chunk(0x4110, v), coords.empty() ? Bytes{} : Chunk(0x4140, t),
                               Chunk(0x4120, f), after}));
}
Bytes Object(const Bytes& inner) { return Chunk(0x4000, Concat({{'o', 0}, inner})); }
Bytes Main(const Bytes& editor, std::int64_t length = -1) {
  const Bytes inner = Chunk(0x3D3D, editor);
  return Chunk(0x4D4D, inner,
               length < 0 ? -1 : static_cast<std::int64_t>(inner.size()) + 6 + length);
}
// A material block naming its texture.
Bytes Material(const Bytes& after = {}) {
  return Chunk(0xAFFF, Concat({Chunk(0xA000, {'m', 0}),
                               Chunk(0xA200, Chunk(0xA300, {'t', '.', 't', 'g', 'a', 0})), after}));
}

// An import of a 3DS file into a shape over the quad, with what became of it.
struct Imported3ds {
  ModelScene scene;
  ModelScene::Shape s = scene.AddShape(false);
  TMesh* shown = scene.Build(s.shape);
  std::vector<std::pair<XTypes, Bytes>> before = scene.Snapshot();
  TempDir dir;
  std::string file = dir.File("in.3ds");
  FakeUiLinks ui;
  TWriteBack result;

  explicit Imported3ds(const Bytes& bytes) {
    WriteFileBytes(file, bytes);
    result = Import3ds(scene.d.doc, *s.shape, file, {}, ui);
  }
};

TEST(File3ds, MalformedFilesAreRefusedWithTheirReasonAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"a chunk length below 6 before the object",
       Main(Concat({Chunk(0x0100, {}, 4), Object(Mesh(2))})),
       "the chunk at byte 12 gives the length 4, less than its own 6-byte header"},
      {"a chunk length below 6 in the mesh before its face list",
       Main(Object(Chunk(0x4100, Concat({Chunk(0x4110, Bytes{0, 0}), Chunk(0x4160, {}, 2)})))),
       "the chunk at byte 34 gives the length 2, less than its own 6-byte header"},
      {"a chunk past its parent swallowing the object",
       Main(Concat({Chunk(0x0100, {1, 2}, 5000), Object(Mesh(2))})),
       "it holds no object with a mesh"},
      {"no object", Main(Chunk(0x3D3E, {3, 0, 0, 0})), "it holds no object with a mesh"},
      {"an object without a mesh", Main(Object(Chunk(0x4700, {1, 2, 3}))),
       "it holds no object with a mesh"},
      {"a face index at the vertex count", Main(Object(Mesh(3))),
       "face 0 of the object \"o\" names vertex 3, but the object has 3 vertices"},
      {"no editor", Chunk(0x4D4D, Chunk(0x0002, {3, 0, 0, 0})),
       "it holds no 3D editor chunk (0x3D3D)"},
      {"vertices past their chunk", Truncate(Main(Object(Mesh(2))), 40),
       "the vertex list of the object \"o\" counts 3, but its chunk has room for 0"},
      {"empty", {}, "it is too short for a chunk (0 bytes)"},
      {"a vertex that is not a number", Main(Object(Mesh(2, {0, 1, 2, 3, nan, 5, 6, 7, 8}))),
       "entry 1 of the vertex list of the object \"o\" is not a number"},
      {"an infinite vertex", Main(Object(Mesh(2, {0, 1, 2, 3, 4, 5, 6, 7, -inf}))),
       "entry 2 of the vertex list of the object \"o\" is infinite"},
      {"an infinite texture coordinate",
       Main(Object(Mesh(2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, inf, 0, 1, 1}))),
       "entry 1 of the texture coordinates of the object \"o\" is infinite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Imported3ds in(c.file);
    EXPECT_FALSE(in.result.Done());
    ASSERT_EQ(in.ui.messages.size(), 1u);
    EXPECT_EQ(in.ui.messages[0].text, "Bad format 3DS!!!\n" + in.file + ": " + c.reason);
    EXPECT_EQ(in.scene.Snapshot(), in.before);
  }
  // The same file with a good face imports.
  Imported3ds good(Main(Object(Mesh(2))));
  EXPECT_TRUE(good.result.Done());
}

// Files of other programs: lengths past their parents (the main chunk's past the end of the
// file), and chunks of broken lengths once the first material and object are read.
TEST(File3ds, TheWalkCutsLengthsToTheirParentsAndEndsAtABrokenChunkAfterTheObject) {
  const Bytes object = Object(Mesh(2));
  struct Case {
    const char* what;
    Bytes file;
    bool material;
  };
  const Case cases[] = {
      {"a main chunk longer than the file", Main(Concat({Material(), object}), 5000), true},
      {"a broken chunk after the object", Main(Concat({object, Chunk(0x0100, {}, 0)})), false},
      {"a broken chunk after the material and the object",
       Main(Concat({Material(), object, Chunk(0xAFFF, {}, 3), Object(Mesh(9))})), true},
      {"a broken chunk in the mesh after its lists",
       Main(Object(Mesh(2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, Chunk(0x4160, {}, 1)))), false},
      {"a chunk after the object longer than the editor",
       Main(Concat({object, Chunk(0x0100, {1}, 900)})), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Imported3ds in(c.file);
    ASSERT_TRUE(in.result.Done()) << in.result.Error;
    EXPECT_TRUE(in.result.Changed);
    // The face and the points of the first object, in the shape's sets.
    EXPECT_EQ(BodyOf(in.s.indices), IndexSet({0, 1, 2}));
    EXPECT_EQ(BodyOf(in.s.coords), PointSet({{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
    // The material named a texture: its import was tried (and said it found none).
    ASSERT_EQ(in.ui.messages.size(), c.material ? 1u : 0u);
    if (c.material) {
      EXPECT_EQ(in.ui.messages[0].text, Format("Can not open %s!!!", {in.dir.File("t.tga")}));
    }
  }
}

// A shape whose drawing left an array out: the file holds only what is sound. Texture coordinates
// that do not reach every vertex the faces use take the texture out of the file (the material
// stays) and the export says so by name; normals, colours and the second texture's coordinates are
// not part of a 3DS file, so their damage changes nothing; faces naming a vertex the shape lacks
// leave nothing sound to write.
TEST(File3ds, AnExportOfADamagedShapeLeavesOutWhatIsMissingAndSaysSo) {
  struct Case {
    const char* what;
    std::function<void(TMesh&)> spoil;
    const char* caption;  // of the one message, empty for none
    std::string message;  // after the file's name, or after "Can not export <file>: "
    bool textured;        // the file names the texture, which is written beside it
    bool asWhole;         // the file is the one the undamaged shape gives
  };
  const std::string without = " is written without the texture #%d.tga of XShape [%d] \"box\": ";
  const Case cases[] = {
      {"no texture coordinates", [](TMesh& n) { n.TexCoords1.clear(); }, "Warning!!!",
       without + "its faces use 4 vertices, and it has 0 texture coordinates", false, false},
      {"texture coordinates short of the faces", [](TMesh& n) { n.TexCoords1.resize(3); },
       "Warning!!!", without + "its faces use 4 vertices, and it has 3 texture coordinates", false,
       false},
      {"no faces and no texture coordinates",
       [](TMesh& n) {
         n.Faces.clear();
         n.TexCoords1.clear();
       },
       "Warning!!!", without + "it has 4 vertices and no texture coordinates", false, false},
      {"a vertex no face uses without texture coordinates",
       [](TMesh& n) {
         n.Vertices.push_back({5, 5, 5});
       },
       "", "", true, false},
      {"an untextured shape without texture coordinates",
       [](TMesh& n) {
         n.Attr.Texture = 0;
         n.TexCoords1.clear();
       },
       "", "", false, false},
      {"normals short of the faces", [](TMesh& n) { n.Normals.resize(1); }, "", "", true, true},
      {"colours short of the faces", [](TMesh& n) { n.Colors.resize(1); }, "", "", true, true},
      {"the second texture's coordinates short of the faces",
       [](TMesh& n) {
         n.Attr.MultiTexture = true;
         n.TexCoords2 = {{1, 1}};
       },
       "", "", true, true},
      {"faces naming a vertex the shape lacks", [](TMesh& n) { n.Vertices.resize(3); }, "Error",
       "a face of \"box\" names vertex 3, but it has 3 vertices", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelScene scene;
    const ModelScene::Shape s = scene.AddShape(false);
    TMesh* shown = scene.Build(s.shape);
    ASSERT_TRUE(shown);
    const Bytes whole = Encode3ds(*shown).Bytes;
    c.spoil(*shown);
    TempDir dir;
    const std::string file = dir.File("box.3ds");
    const std::string texture = Format("#%d.tga", {s.image->Id});
    FakeUiLinks ui;
    std::int32_t named = -1;
    const bool written = Export3ds(*shown, scene.d.doc, file, ui, &named);
    if (*c.caption == 0) {
      EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    } else {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].caption, c.caption);
    }
    if (c.caption == std::string("Error")) {
      EXPECT_FALSE(written);
      EXPECT_EQ(ui.messages[0].text, "Can not export " + file + ": " + c.message);
      EXPECT_TRUE(dir.Listing().empty());
      continue;
    }
    ASSERT_TRUE(written);
    if (*c.caption != 0) {
      EXPECT_EQ(ui.messages[0].text, file + Format(c.message, {s.image->Id, s.shape->Id}));
    }
    EXPECT_EQ(named, c.textured ? s.image->Id : 0);
    std::set<std::string> listing{"box.3ds"};
    if (c.textured) listing.insert(texture);
    EXPECT_EQ(dir.Listing(), listing);
    const Bytes bytes = ReadFileBytes(file);
    if (c.asWhole) {
      EXPECT_EQ(bytes, whole);
    }
    TMesh back(nullptr);
    Read3ds(back, bytes);
    EXPECT_EQ(back.Attr.TextureFile, c.textured ? texture : "");
    EXPECT_EQ(back.TexCoords1.size(), c.textured ? back.Vertices.size() : 0u);
    // The material's colours go out all the same.
    EXPECT_TRUE(back.Attr.Material.HasMaterial);
    EXPECT_EQ(back.Attr.Material.Ambient, (TFColor{1, 0, 0, 1}));
  }
}

TEST(File3ds, ExportWritesTheTextureBeside) {
  ModelScene scene;
  const ModelScene::Shape s = scene.AddShape(false);
  TMesh* shown = scene.Build(s.shape);
  TempDir dir;
  FakeUiLinks ui;
  ASSERT_TRUE(Export3ds(*shown, scene.d.doc, dir.File("box.3ds"), ui));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"box.3ds", Format("#%d.tga", {s.image->Id})}));
  EXPECT_EQ(Export3dsBaseName(*shown), "box");
}

}  // namespace
}  // namespace dravik
