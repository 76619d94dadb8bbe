/*
 * Tests BuildMesh. BuildMesh takes a selected container of a scene document, and the containers it
 * links to, and builds a tree of TMesh nodes under the fixture's root. It reports errors, flags,
 * texture uploads and notes through its result, the host and the texture queue. SceneDoc builds
 * small documents through SceneFixture's Add, which numbers containers one after another in the
 * order they are added; the expected dumps and the counts back from a quad's Id rely on this. Each
 * case makes its containers, builds once through Build or BuildMesh, then compares the dump or
 * fields of the built nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimationState.h"
#include "document/Format.h"
#include "exchange/ImageBodies.h"
#include "scene/GeometryDamage.h"
#include "scene/MeshDump.h"
#include "scene/NodeDrawData.h"
#include "scene/SceneBodies.h"
#include "scenebuild/BuildMesh.h"
#include "schema/SchemaWalk.h"
#include "support/SceneFixture.h"

namespace dravik {
namespace {

using namespace test;

// The per-vertex sets a quad is given besides its points, each holding that many entries; none,
// no such set. The second coordinates come from a set of their own.
struct QuadArrays {
  std::size_t vertices = 4;  // the quad's four points, cut or followed by unused ones
  // Each count given becomes a set of that many default-constructed entries, so zero gives an
  // empty set, which is not the same as no set at all.
  std::optional<std::size_t> normals = std::nullopt;
  std::optional<std::size_t> colours = std::nullopt;
  std::optional<std::size_t> texCoords = std::nullopt;
  // When given, the first texture-coordinate set and this one are wrapped in a multi-texture set,
  // and the quad names that set in place of the first.
  std::optional<std::size_t> secondTexCoords = std::nullopt;
};
// What a textured quad needs to be drawn.
constexpr QuadArrays kTexturedQuad{.texCoords = 4};

// A scene document of the 3D edition by default, with the animation state the view gives scene
// building.
struct SceneDoc : SceneFixture {
  // The edition goes to the fixture; the edition tests build QC and QS documents through this
  // constructor.
  explicit SceneDoc(Edition edition = Edition::Q3D) : SceneFixture(TEdition(edition)) {}

  // Passed by pointer to every build the fixture makes; the byte-budget test builds without it.
  TAnimationState animation;
  // Keeps the last result of Build, which tests read after the call, such as ImageShown.
  TMeshBuild result;

  // Selects a container and builds it as the window does.
  const TMeshBuild& Build(TContainer* c) {
    // The host's selection is set before building, as every direct BuildMesh call in this file
    // also does.
    host.selected = c;
    result = BuildMesh(d.doc, root, host, textures, *c, &animation);
    // Build is only for cases expected to succeed; cases that expect a read, depth or budget error
    // call BuildMesh themselves, so this check does not fail them.
    EXPECT_EQ(result.Error, "");
    return result;
  }
  // The built tree hangs from the fixture's root; null when nothing was built, as for a lone
  // material or a shadow shape in QC.
  TMesh* Mesh() const { return root.Mesh(); }
  // No tree dumps as the empty string, so cases can compare against "".
  std::string Dump() const { return root.Mesh() ? DumpMeshTree(*root.Mesh()) : ""; }

  // A triangle set of two faces over four points, with its coordinate and index sets and the
  // other sets asked for.
  TContainer* Quad(const QuadArrays& a = {}) {
    // The faces below use indices 0 to 3, so they use four vertices; resize cuts points when fewer
    // are asked for, or pads with (5, 5, 5) points that no face names.
    AVer points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    points.resize(a.vertices, TVec3{5, 5, 5});
    // The order of adding fixes the Ids: coordinates, indices, then any normals, colours and
    // texture coordinates, then the triangle set; later tests reach the sets by counting back from
    // the quad's Id.
    TContainer* coords = Add(XTypes::XCoord3fSet, PointSet(points));
    // Two triangles, (0, 1, 2) and (2, 1, 3), sharing the edge from 1 to 2.
    TContainer* faces = Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 2, 1, 3}));
    TriangleSetRefs refs;
    refs.faces = faces->Id;
    refs.coords = coords->Id;
    if (a.normals) refs.normals = Add(XTypes::XNormal3fSet, PointSet(AVer(*a.normals)))->Id;
    // Every colour entry is the same opaque RGBA value.
    if (a.colours)
      refs.colours =
          Add(XTypes::XColor4ubSet, ColorSet(AUColor(*a.colours, TUColor{200, 150, 100, 255})))->Id;
    if (a.texCoords)
      refs.texCoords = Add(XTypes::XTexCoord2fSet, TexCoordSet(ATCoord(*a.texCoords)))->Id;
    if (a.secondTexCoords) {
      TContainer* second = Add(XTypes::XTexCoord2fSet, TexCoordSet(ATCoord(*a.secondTexCoords)));
      Bytes both = Header();
      // The multi set's body is a count of 2 followed by the first set's Id and then the second's.
      PutRefs(both, {2, refs.texCoords, second->Id});
      // From here the triangle set names the multi set instead of the first texture-coordinate
      // set.
      refs.texCoords = Add(XTypes::XMultiTexCoordSet, both)->Id;
    }
    // The faces and coordinates are also linked as children of the triangle set, besides being
    // named by Id in its body.
    return Add(XTypes::XIndexedTriangleSet, TriangleSet(refs), "quad", {faces, coords});
  }
  // A shape of a shader with the given attributes and a quad.
  TContainer* Shape(const std::string& name, std::vector<TContainer*> attributes,
                    const QuadArrays& arrays = {}) {
    // Every Shape adds its own shader, even with no attributes, so a plain Shape takes five Ids:
    // shader, coordinates, indices, triangle set and shape, as the dumps' #5 shows.
    TContainer* shader = Add(XTypes::XSimpleShader, Header(), "shader", std::move(attributes));
    return Add(XTypes::XShape, Header(), name, {shader, Quad(arrays)});
  }
  // A repeating texture map of an image, in the layout of the editions before QC.
  TContainer* Map(TContainer* image);
  TContainer* Group(const std::string& name, std::vector<TContainer*> links) {
    // A group's first link is its transform or switch slot; tests pass nullptr there when there is
    // none, and the links after it are the children.
    return Add(XTypes::XGroup, Header(), name, std::move(links));
  }
};

// Sixteen floats after the header, four RGBA colours in stored order; the render-state test checks
// which material field each one lands in.
Bytes Material() {
  Bytes b = Header();
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, .5f, .5f, .5f, 1.f})
    PutF32(b, f);
  return b;
}
// A flag byte, a 32-bit word kept at 6 and the reference value.
Bytes AlphaTest(bool enable, float ref) {
  Bytes b = Header();
  PutU8(b, enable ? 1 : 0);
  PutU32(b, 6);
  PutF32(b, ref);
  return b;
}
// A header followed by 32-bit words, the layout the blend, cull, depth and matrix cases use.
Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes b = Header();
  for (auto w : words) PutU32(b, w);
  return b;
}
TContainer* SceneDoc::Map(TContainer* image) {
  // The image's Id goes into the map's body as a 32-bit value with address 1, and the links hold
  // the image and an empty slot.
  const auto id = static_cast<std::uint32_t>(image->Id);
  return Add(XTypes::XOglTextureMap, TextureMap(id, 1, false), "", {image, nullptr});
}
// A 2 x 2 RGB image (format 0) of one level.
Bytes RgbImage() {
  TNewXImage image;
  image.Width = image.Height = 2;
  image.Format = 0;
  // Twelve bytes are two rows of six, three bytes for each of the 2 x 2 texels, matching the pitch
  // of 6.
  image.Levels = {Bytes(12, 0x40)};
  image.Pitches = {6};
  return WriteXImageBody(image);
}

// Each case builds one selected container alone and compares the whole dump; HasScene must be set
// exactly when the dump is not empty.
TEST(BuildMesh, WhatASelectionAloneBuilds) {
  struct Case {
    const char* what;
    std::function<TContainer*(SceneDoc&)> make;
    std::string dump;
  };
  const Case cases[] = {
      {"a material changes a slot node and there is none",
       [](SceneDoc& s) { return s.Add(XTypes::XMaterial, Material()); }, ""},
      {"a geometry set makes its own node", [](SceneDoc& s) { return s.Quad(); },
       "OB \"ZypMesh#3\" #3 v=4 f=2 tex=0 box=(0.00, 0.00, 0.00)..(1.00, 1.00, 0.00)\n"},
      {"through a shape the set fills the shape's node",
       [](SceneDoc& s) { return s.Shape("box", {}); },
       "SH \"box\" #5 v=4 f=2 tex=0 box=(0.00, 0.00, 0.00)..(1.00, 1.00, 0.00)\n"},
      {"a type without a handler follows no reference",
       [](SceneDoc& s) { return s.Add(XTypes::XDetailSwitch, Header(), "lod", {s.Quad()}); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneDoc s;
    // The fixture is made first so that the case's lambda adds its containers to the same document
    // it then builds.
    const TMeshBuild& r = s.Build(c.make(s));
    EXPECT_EQ(s.Dump(), c.dump);
    EXPECT_EQ(r.HasScene, !c.dump.empty());
  }
}

// The second link to the same group becomes a GR leaf with the first node's name and Id #6 and
// nothing under it, while the first stays a full GS holding the hand shape.
TEST(BuildMesh, RepeatedGroupIsALeafNamedLikeTheFirst) {
  SceneDoc s;
  TContainer* arm = s.Group("arm", {nullptr, s.Shape("hand", {})});
  TContainer* root = s.Group("body", {nullptr, arm, arm});
  s.Build(root);
  EXPECT_EQ(s.Dump(),
            "GO \"body\" #7 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
            "  GS \"arm\" #6 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
            "    SH \"hand\" #5 v=4 f=2 tex=0 box=(0.00, 0.00, 0.00)..(1.00, 1.00, 0.00)\n"
            "  GR \"arm\" #6 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n");
}

// A node replaced in its slot leaves the tree with everything under it, and a node made under a
// node that has left is never in it: neither makes a later group a leaf or lends itself as a bone.
TEST(BuildMesh, NodesThatLeftTheTreeAreNotFoundAgain) {
  // A bind pose that is the identity matrix.
  Bytes pose = Header();
  for (float f : IdentityMatrix()) PutF32(pose, f);
  // A skin-shape body that counts one bone.
  Bytes oneBone = Header();
  PutVar(oneBone, 1);
  // A collision mesh of no indices: it takes over the slot's node and reads nothing.
  Bytes noIndices = Header();
  // Twelve zero bytes, then a count of zero indices.
  for (int i = 0; i < 12; ++i) PutU8(noIndices, 0);
  PutVar(noIndices, 0);

  struct Case {
    const char* what;
    std::function<TContainer*(SceneDoc&)> make;
    std::string dump;
  };
  const Case cases[] = {
      {"a group whose first node was replaced builds in full",
       [](SceneDoc& s) {
         // The site links g, then h, which links g again; the dump has h at the root with g built
         // in full under it, not a GR leaf, since g's first node left the tree.
         TContainer* g = s.Group("g", {nullptr, s.Shape("leaf", {})});
         TContainer* h = s.Group("h", {nullptr, g});
         return s.Add(XTypes::XBuildingShape, Header(), "site", {g, h, nullptr});
       },
       "GO \"h\" #7 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
       "  GS \"g\" #6 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
       "    SH \"leaf\" #5 v=4 f=2 tex=0 box=(0.00, 0.00, 0.00)..(1.00, 1.00, 0.00)\n"},
      {"a group first made under a replaced node builds in full",
       [](SceneDoc& s) {
         TContainer* g = s.Group("g", {nullptr, s.Shape("leaf", {})});
         // In the dump the bin's node is absent and s stands in its place, while g, first made
         // under the bin, appears again in full under root.
         TContainer* bin = s.Add(XTypes::XBinModifier, Header(), "bin", {s.Shape("s", {}), g});
         return s.Group("root", {nullptr, bin, g});
       },
       "GS \"root\" #13 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
       "  SH \"s\" #11 v=4 f=2 tex=0 box=(0.00, 0.00, 0.00)..(1.00, 1.00, 0.00)\n"
       "  GS \"g\" #6 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
       "    SH \"leaf\" #5 v=4 f=2 tex=0 box=(0.00, 0.00, 0.00)..(1.00, 1.00, 0.00)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneDoc s;
    s.Build(c.make(s));
    EXPECT_EQ(s.Dump(), c.dump);
  }

  {
    SCOPED_TRACE("a bone whose skeleton was replaced by the skinned shape");
    SceneDoc s;
    TContainer* bone = s.Add(XTypes::XBone, pose, "hip");
    // The skin's links are its one bone, its quad and an empty slot; the bone was built under
    // skeleton, whose slot skin then took, so its only bone entry is null.
    TContainer* skin = s.Add(XTypes::XSkinShape, oneBone, "skin", {bone, s.Quad(), nullptr});
    s.Build(s.Add(XTypes::XBuildingShape, Header(), "site",
                  {s.Group("skeleton", {nullptr, bone}), skin, nullptr}));
    ASSERT_TRUE(s.Mesh());
    EXPECT_EQ(s.Mesh()->Kind, "SS");
    EXPECT_EQ(s.Mesh()->Bones, std::vector<TMesh*>{nullptr});
  }
  {
    SCOPED_TRACE("a node that a collision mesh took over is found by the mesh's Id");
    SceneDoc s;
    TContainer* cg = s.Add(XTypes::XCollisionGeometry, noIndices, "hull");
    TContainer* shape = s.Add(XTypes::XShape, Header(), "box", {cg, nullptr});
    // The same collision mesh is linked from the shape and as the skin's bone; its node, named
    // after the shape, is the bone the skin finds.
    TContainer* skin = s.Add(XTypes::XSkinShape, oneBone, "skin", {cg, s.Quad(), nullptr});
    s.Build(s.Add(XTypes::XSkin, Header(), "body", {shape, skin}));
    ASSERT_TRUE(s.Mesh());
    // Found by the collision mesh's Id even though the node carries the shape's name.
    TMesh* hull = s.Mesh()->FindByIndex(cg->Id);
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->Kind, "CG");
    EXPECT_EQ(hull->Name, "box");
    const TMesh* ss = s.Mesh()->FindByName("skin");
    ASSERT_TRUE(ss);
    EXPECT_EQ(ss->Bones, std::vector<TMesh*>{hull});
  }
}

// Whatever the types on the way, a container met again on its own build path is not entered
// again; a group met so becomes a leaf.
TEST(BuildMesh, ReferenceCyclesEnd) {
  {
    SceneDoc s;
    TContainer* modifier = s.Add(XTypes::XBinModifier, Header(), "bin");
    // The modifier is its own second link; that entry dumps as (empty) instead of being entered.
    modifier->Childs = {nullptr, modifier};
    s.Build(modifier);
    EXPECT_EQ(s.Dump(),
              "BM \"bin\" #1 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
              "  (empty)\n");
  }
  {
    SceneDoc s;
    TContainer* shader = s.Add(XTypes::XSimpleShader, Header(), "shader");
    // The shader's second link is the shader itself; the material in its first link is still
    // applied.
    shader->Childs = {s.Add(XTypes::XMaterial, Material()), shader};
    s.Build(s.Add(XTypes::XShape, Header(), "shape", {shader, nullptr}));
    ASSERT_TRUE(s.Mesh());
    EXPECT_TRUE(s.Mesh()->Attr.Material.HasMaterial);
  }
  {
    SceneDoc s;
    TContainer* group = s.Group("loop", {nullptr});
    TContainer* inner = s.Group("inner", {nullptr, group});
    // inner links back to loop and closes the cycle; the return visit becomes a GR leaf named loop
    // with Id #1.
    group->Childs.push_back(inner);
    s.Build(group);
    EXPECT_EQ(s.Dump(),
              "GO \"loop\" #1 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
              "  GS \"inner\" #2 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n"
              "    GR \"loop\" #1 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)\n");
  }
}

TEST(BuildMesh, NestingBeyondTheDepthLimitEndsWithAnError) {
  SceneDoc s;
  TContainer* inner = s.Shape("leaf", {});
  // Each group wraps the last, so the shape ends kMaxBuildDepth + 10 levels below the selection.
  for (std::size_t i = 0; i < kMaxBuildDepth + 10; ++i) inner = s.Group("g", {nullptr, inner});
  s.host.selected = inner;
  // Called directly because an error is expected, which Build's empty-error check would report.
  const TMeshBuild r = BuildMesh(s.d.doc, s.root, s.host, s.textures, *inner, &s.animation);
  EXPECT_NE(r.Error.find("nested more than 1500 deep"), std::string::npos) << r.Error;
  ASSERT_TRUE(s.Mesh());
  // The build stops before reaching the leaf, but the outer groups it made stay in the tree.
  EXPECT_EQ(s.Mesh()->FindByName("leaf"), nullptr);
  EXPECT_NE(s.Mesh()->FindByName("g"), nullptr);
}

TEST(BuildMesh, ASceneBeyondItsByteBudgetEndsWithAnError) {
  // One shape named from 2000 places: every place builds a node and a copy of its quad.
  SceneDoc s;
  TContainer* shape = s.Shape("crate", {});
  std::vector<TContainer*> links{nullptr};
  // The first link is the empty transform slot, followed by 2000 links to one shape, which gives
  // 2000 children.
  links.resize(2001, shape);
  TContainer* group = s.Group("g", links);
  s.host.selected = group;

  // With the default budget and no animation state, every child gets its full quad.
  const TMeshBuild whole = BuildMesh(s.d.doc, s.root, s.host, s.textures, *group);
  EXPECT_EQ(whole.Error, "");
  ASSERT_TRUE(s.Mesh());
  for (const auto& child : s.Mesh()->Children) {
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Vertices.size(), 4u);
  }

  const TMeshBuild cut =
      BuildMesh(s.d.doc, s.root, s.host, s.textures, *group, nullptr, std::size_t{1} << 20);
  EXPECT_EQ(cut.Error, "The scene takes more than 1 MiB; the containers after that are not shown");
  const auto& children = s.Mesh()->Children;
  ASSERT_EQ(children.size(), 2000u);
  // The index of the first null child, which is also the count of children made.
  const auto built = std::find(children.begin(), children.end(), nullptr) - children.begin();
  // These bounds only check that the cut falls partway through the children, not where.
  EXPECT_GT(built, 100);
  EXPECT_LT(built, 2000);
  // The child that spent the budget may lack its quad; no child after it is made.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto at = static_cast<std::ptrdiff_t>(i);
    if (at >= built) {
      EXPECT_FALSE(children[i]) << i;
    } else if (at + 1 < built) {
      EXPECT_EQ(children[i]->Vertices.size(), 4u) << i;
    }
  }
}

// Each case puts one render-state container as the shader's only attribute and checks the shape
// node's attributes.
TEST(BuildMesh, RenderStateContainersSetTheShapeNode) {
  struct Case {
    const char* what;
    XTypes type;
    Bytes body;
    std::function<void(const TMesh&)> check;
  };
  const Case cases[] = {
      {"alpha reference 0 tests against 1", XTypes::XAlphaTest, AlphaTest(true, 0.0f),
       [](const TMesh& m) {
         EXPECT_TRUE(m.Attr.AlphaTest);
         EXPECT_EQ(m.Attr.AlphaRef, 1.0f);
       }},
      {"other alpha references stay", XTypes::XAlphaTest, AlphaTest(false, 0.25f),
       [](const TMesh& m) {
         EXPECT_FALSE(m.Attr.AlphaTest);
         EXPECT_EQ(m.Attr.AlphaRef, 0.25f);
       }},
      {"a blend mode makes the node transparent", XTypes::XBlendModeGL, Words({6, 1}),
       [](const TMesh& m) {
         EXPECT_TRUE(m.Attr.Blend);
         // Blending also turns depth writes off.
         EXPECT_FALSE(m.Attr.DepthWrite);
         EXPECT_EQ(m.Attr.BlendSrc, 6);
         EXPECT_EQ(m.Attr.BlendDst, 1);
       }},
      {"cull mode off", XTypes::XCullFace, Words({0x100}),
       [](const TMesh& m) { EXPECT_FALSE(m.Attr.CullFace); }},
      {"depth function", XTypes::XDepthTest, Words({3, 1}),
       [](const TMesh& m) { EXPECT_EQ(m.Attr.DepthFunc, 3); }},
      {"depth writes off", XTypes::XZBufferWriteEnable, Body({0}),
       [](const TMesh& m) { EXPECT_FALSE(m.Attr.DepthWrite); }},
      {"the first two stored colours change places", XTypes::XMaterial, Material(),
       [](const TMesh& m) {
         const TMaterial& mat = m.Attr.Material;
         EXPECT_TRUE(mat.HasMaterial);
         EXPECT_EQ(mat.Ambient, (TFColor{1, 0, 0, 1}));
         EXPECT_EQ(mat.Diffuse, (TFColor{0, 1, 0, 1}));
         EXPECT_EQ(mat.Specular, (TFColor{0, 0, 1, 1}));
         EXPECT_EQ(mat.Emission, (TFColor{.5f, .5f, .5f, 1}));
         EXPECT_EQ(mat.Name, "shader") << "the shader names the material";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneDoc s;
    // The shader that Shape makes is named "shader", the name the material case expects.
    s.Build(s.Shape("box", {s.Add(c.type, c.body)}));
    ASSERT_TRUE(s.Mesh());
    c.check(*s.Mesh());
  }
}

TEST(BuildMesh, TransformsGiveTheLocalMatrix) {
  SceneDoc s;
  Bytes transform = Header();
  // Translation (1, 2, 3), rotation (0, 0, 1.5707964) and scale 2 on each axis, in the order the
  // MakeTransformMatrix call below takes them.
  for (float f : {1.f, 2.f, 3.f, 0.f, 0.f, 1.5707964f, 2.f, 2.f, 2.f}) PutF32(transform, f);
  PutU32(transform, 0);
  for (int i = 0; i < 12; ++i) PutF32(transform, 9);  // the stored matrix is not taken
  Bytes matrix = Header();
  // Twelve floats read as four rows of three: (1, 0, 0), (0, 0, 1), (0, -1, 0) and the translation
  // (4, 5, 6).
  for (float f : {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, -1.f, 0.f, 4.f, 5.f, 6.f}) PutF32(matrix, f);

  // Each group's first link is its transform; neither group has children.
  TContainer* moved = s.Group("moved", {s.Add(XTypes::XTransform, transform)});
  TContainer* placed = s.Group("placed", {s.Add(XTypes::XMatrix, matrix)});
  s.Build(s.Group("root", {nullptr, moved, placed}));
  const TMesh* m = s.Mesh()->FindByName("moved");
  ASSERT_TRUE(m);
  // TransformKind is 2 for a transform container and 1 for a matrix container.
  EXPECT_EQ(m->TransformKind, 2);
  EXPECT_EQ(m->LocalMatrix, MakeTransformMatrix({1, 2, 3}, {0, 0, 1.5707964f}, {2, 2, 2}));
  const TMesh* p = s.Mesh()->FindByName("placed");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->TransformKind, 1);
  // The point (0, 1, 0) takes the second row, (0, 0, 1), plus the translation (4, 5, 6), which
  // gives (4, 5, 7).
  const TVec3 q = TransformPoint(p->LocalMatrix, 0, 1, 0);
  EXPECT_EQ(q, (TVec3{4, 5, 7})) << "rows are the axes' images, the fourth the translation";
}

// Each case checks how many children a group's node gets, and which, given what its first link is.
TEST(BuildMesh, GroupChildRules) {
  struct Case {
    const char* what;
    std::function<TContainer*(SceneDoc&)> make;
    std::size_t children;
    std::function<void(const TMesh&)> check;
  };
  const Case cases[] = {
      {"a level-of-detail switch with three links shows its first level",
       [](SceneDoc& s) {
         TContainer* lod = s.Add(XTypes::XDetailSwitch, Header());
         // The switch fills the first slot; of the two shapes after it only near is built.
         return s.Group("lod", {lod, s.Shape("near", {}), s.Shape("far", {})});
       },
       1, [](const TMesh& g) { EXPECT_EQ(g.Children[0]->Name, "near"); }},
      {"a transform with three links keeps both children",
       [](SceneDoc& s) {
         // An all-zero matrix in the first slot still leaves both shapes as children.
         return s.Group("two", {s.Add(XTypes::XMatrix, Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
                                s.Shape("a", {}), s.Shape("b", {})});
       },
       2, [](const TMesh&) {}},
      {"a first child without a transform makes the group GO",
       [](SceneDoc& s) {
         return s.Group("outer", {nullptr, s.Group("empty", {nullptr})});
       },
       1, [](const TMesh& g) { EXPECT_EQ(g.Kind, "GO"); }},
      {"a bin modifier after a child makes that child transparent",
       [](SceneDoc& s) {
         return s.Group("bins", {nullptr, s.Shape("before", {}),
                                 s.Add(XTypes::XBinModifier, Header(), "bin", {nullptr})});
       },
       2,
       [](const TMesh& g) {
         // The bin modifier is the second child and turns off depth writes on the child before it,
         // not on its own node.
         EXPECT_FALSE(g.Children[0]->Attr.DepthWrite);
         EXPECT_TRUE(g.Children[1]->Attr.DepthWrite);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneDoc s;
    s.Build(c.make(s));
    ASSERT_TRUE(s.Mesh());
    EXPECT_EQ(s.Mesh()->Children.size(), c.children);
    c.check(*s.Mesh());
  }
}

// Shadow shapes and the rest of a "_BASE" group are left out in editions QC and QS only.
TEST(BuildMesh, EditionRulesOfShadowsAndBases) {
  for (const Edition edition : {Edition::Q3D, Edition::QC, Edition::QS}) {
    // True for both QC and QS, the editions in which the exclusions apply.
    const bool qc = edition != Edition::Q3D;
    SCOPED_TRACE(static_cast<int>(edition));
    {
      SceneDoc s(edition);
      // A plain shape, left out only because of its name.
      s.Build(s.Shape("Hull (Shadow)", {}));
      EXPECT_EQ(s.Mesh() == nullptr, qc);
    }
    {
      SceneDoc s(edition);
      // A skin shape with a one-byte body, named as a shadow, is left out the same way.
      TContainer* skin = s.Add(XTypes::XSkinShape, Body({0}), "Body (Shadow)", {s.Quad()});
      s.Build(skin);
      EXPECT_EQ(s.Mesh() == nullptr, qc);
    }
    {
      SceneDoc s(edition);
      // In QC and QS the slot after Tank_BASE remains but holds null, so every edition has two
      // children.
      s.Build(s.Group("lods", {nullptr, s.Shape("Tank_BASE", {}), s.Shape("Turret", {})}));
      ASSERT_TRUE(s.Mesh());
      ASSERT_EQ(s.Mesh()->Children.size(), 2u);
      EXPECT_EQ(s.Mesh()->Children[1] == nullptr, qc);
    }
  }
}

TEST(BuildMesh, TextureMapTexturesTheNodeInBothLayouts) {
  for (const Edition edition : {Edition::Q3D, Edition::QC}) {
    const bool qc = edition == Edition::QC;
    // Only the low 16 bits decide clamping: 3 and 0x10003 both clamp, since 0x10003 & 0xFFFF is 3,
    // while 1 repeats.
    for (const std::uint32_t address : {3u, 1u, 0x10003u}) {
      SCOPED_TRACE(testing::Message() << (qc ? "QC " : "Q3D ") << address);
      SceneDoc s(edition);
      TContainer* image = s.Add(XTypes::XImage, RgbImage(), "rgb");
      // In QC the map links only the image; the other edition adds an empty second link, as Map
      // does.
      TContainer* map =
          s.Add(XTypes::XOglTextureMap, TextureMap(image->Id, address, qc), "",
                qc ? std::vector<TContainer*>{image} : std::vector<TContainer*>{image, nullptr});
      // The blend mode comes before the map and turns depth writes off, so DepthWrite shows
      // whether the texture turned them back on.
      TContainer* blend = s.Add(XTypes::XBlendModeGL, Words({6, 7}));
      s.Build(s.Shape("box", {blend, map}, kTexturedQuad));
      ASSERT_TRUE(s.Mesh());
      const TAttribute& a = s.Mesh()->Attr;
      const bool clamp = (address & 0xFFFF) == 3;
      EXPECT_EQ(a.Clamp, clamp);
      // Texture holds the map's Id and ImageIndex the image's Id; the queued upload is named by
      // the map's Id too.
      EXPECT_EQ(a.Texture, map->Id);
      EXPECT_EQ(a.ImageIndex, image->Id);
      EXPECT_TRUE(a.Material.HasMaterial);
      EXPECT_EQ(a.DepthWrite, !qc) << "an opaque image makes the node opaque outside QC";
      ASSERT_EQ(s.textures.Pending().size(), 1u);
      const TTextureUpload& t = s.textures.Pending()[0];
      EXPECT_EQ(t.Name, map->Id);
      EXPECT_EQ(t.Clamp, clamp);
      EXPECT_EQ(t.Format, TTexelFormat::Rgb8);
      EXPECT_EQ(s.host.currentImage, image);
      EXPECT_FALSE(s.result.ImageShown) << "the image is not the selection";
    }
  }
}

// A multi-texture shader whose body counts one attribute takes its first link as that attribute
// and the next two as its textures.
TEST(BuildMesh, MultitextureTakesTheTwoTextures) {
  SceneDoc s;
  TContainer* image = s.Add(XTypes::XImage, RgbImage(), "rgb");
  TContainer* first = s.Map(image);
  TContainer* second = s.Map(image);
  Bytes body = Header();
  PutVar(body, 1);  // one attribute
  TContainer* shader = s.Add(XTypes::XMultiTexShader, body, "multi",
                             {s.Add(XTypes::XMaterial, Material()), first, second});
  s.Build(s.Add(XTypes::XShape, Header(), "box", {shader, s.Quad(kTexturedQuad)}));
  ASSERT_TRUE(s.Mesh());
  const TAttribute& a = s.Mesh()->Attr;
  EXPECT_TRUE(a.MultiTexture);
  EXPECT_EQ(a.Texture1, first->Id);
  EXPECT_EQ(a.Texture2, second->Id);
  EXPECT_EQ(a.Material.Name, "multi");
  // Both maps queue an upload, though they share one image.
  EXPECT_EQ(s.textures.Pending().size(), 2u);
}

TEST(BuildMesh, TextureReferencesByName) {
  struct Case {
    const char* name;
    bool textured;
  };
  // Only the exact names Diffuse and SpriteTexture texture the node; the lowercase diffuse shows
  // the name is matched with its case, and Bump is not taken.
  for (const Case& c : {Case{"Diffuse", true}, Case{"SpriteTexture", true}, Case{"Bump", false},
                        Case{"diffuse", false}}) {
    SCOPED_TRACE(c.name);
    SceneDoc s;
    TContainer* image = s.Add(XTypes::XImage, RgbImage(), "rgb");
    TContainer* map = s.Map(image);
    TContainer* ref = s.Add(XTypes::XPsTextureReference, Header(), c.name, {map});
    // Blending turns depth writes off, so DepthWrite tells whether the referenced texture was
    // taken.
    TContainer* blend = s.Add(XTypes::XBlendModeGL, Words({6, 7}));
    s.Build(s.Shape("box", {blend, ref}, kTexturedQuad));
    ASSERT_TRUE(s.Mesh());
    EXPECT_EQ(s.Mesh()->Attr.Texture != 0, c.textured);
    EXPECT_EQ(s.Mesh()->Attr.DepthWrite, c.textured) << "a shown texture makes the node opaque";
  }
}

TEST(BuildMesh, SkinShapeFindsItsBuiltBonesAndSkinsItsSet) {
  SceneDoc s;
  Bytes pose = Header();
  for (float f : IdentityMatrix()) PutF32(pose, f);
  TContainer* bone = s.Add(XTypes::XBone, pose, "hip");
  TContainer* later = s.Add(XTypes::XBone, pose, "later");
  Bytes skinShape = Header();
  // The body counts two bones, the shape's first two links; the quad and an empty slot follow
  // them.
  PutVar(skinShape, 2);
  TContainer* shape =
      s.Add(XTypes::XSkinShape, skinShape, "skin", {bone, later, s.Quad(), nullptr});
  TContainer* skeleton = s.Group("skeleton", {nullptr, bone});
  // The skeleton is the skin's first link, so hip is built before the skin shape looks for it;
  // later is linked only from the skin shape and is never built.
  s.Build(s.Add(XTypes::XSkin, Header(), "body", {skeleton, shape}));
  const TMesh* ss = s.Mesh()->FindByName("skin");
  ASSERT_TRUE(ss);
  EXPECT_EQ(ss->Kind, "SS");
  ASSERT_EQ(ss->Bones.size(), 2u);
  EXPECT_EQ(ss->Bones[0], s.Mesh()->FindByName("hip"));
  EXPECT_EQ(ss->Bones[0]->BindMatrix, IdentityMatrix());
  EXPECT_EQ(ss->Bones[1], nullptr) << "a bone not built yet";
  EXPECT_EQ(ss->Vertices.size(), 4u);
  // With an identity bind pose the skinned points equal the points read.
  EXPECT_EQ(ss->SkinnedVertices, ss->Vertices);
}

TEST(BuildMesh, SelectedImagesAndInteriorNodesRaiseTheirFlags) {
  SceneDoc s;
  TContainer* image = s.Add(XTypes::XImage, RgbImage(), "rgb");
  // An image selected alone is shown and recorded on the host, but no scene is built.
  s.Build(image);
  EXPECT_TRUE(s.result.ImageShown);
  EXPECT_EQ(s.host.currentImage, image);
  EXPECT_EQ(s.host.shown, std::vector<std::int32_t>{image->Id});
  EXPECT_FALSE(s.result.HasScene);

  // With the host's class tree off, the same selection neither shows the image nor makes it
  // current.
  s.host.classTree = false;
  s.host.currentImage = nullptr;
  s.Build(image);
  EXPECT_FALSE(s.result.ImageShown) << "no class tree, no image rule";
  EXPECT_EQ(s.host.currentImage, nullptr);

  // An interior node over a quad is shown as a mesh; SceneChildren counts its one child and
  // BoundsMax is the quad's far corner.
  TContainer* interior = s.Add(XTypes::XInteriorNode, Header(), "room", {s.Quad()});
  s.Build(interior);
  EXPECT_TRUE(s.result.MeshShown);
  EXPECT_EQ(s.result.SceneChildren, 1);
  EXPECT_EQ(s.result.BoundsMax, (TVec3{1, 1, 0}));
}

// A graph set whose second entry is not a clip library leaves the clip box and the clips alone.
TEST(BuildMesh, ClipLibraryNeedsALibraryAndTheRefill) {
  SceneDoc s;
  TContainer* model = s.Shape("box", {});
  TContainer* other = s.Add(XTypes::XMaterial, Material());
  // The graph set has an empty body; its first link is a shape and its second a material.
  s.Build(s.Add(XTypes::XGraphSet, {}, "graph", {model, other}));
  EXPECT_TRUE(s.result.HasScene);
  EXPECT_FALSE(s.result.AnimPresent);
  EXPECT_TRUE(s.host.clipNameCalls.empty());
}

TEST(BuildMesh, TextureFontKeepsAsManyRectanglesAsOrigins) {
  for (const bool showUV : {false, true}) {
    SceneDoc s;
    s.host.showUV = showUV;
    Bytes font = Header();
    // Three origins: (0, 0.5), (0.25, 0.5) and (0.5, 0.5).
    PutVar(font, 3);
    for (int i = 0; i < 3; ++i) {
      PutF32(font, 0.25f * static_cast<float>(i));
      PutF32(font, 0.5f);
    }
    // Five sizes, (0.125, i) for i from 0 to 4, two more than there are origins.
    PutVar(font, 5);
    for (int i = 0; i < 5; ++i) {
      PutF32(font, 0.125f);
      PutF32(font, static_cast<float>(i));
    }
    TContainer* image = s.Add(XTypes::XImage, RgbImage(), "font");
    s.Build(s.Add(XTypes::XTexFont, font, "font", {image}));
    ASSERT_TRUE(s.host.uv);
    // The rectangles take the count of the origins, 3; the third has origin U 0.5 and, from the
    // third size, V 2.
    ASSERT_EQ(s.host.uv->Count(), 3);
    EXPECT_EQ(s.host.uv->Origins[2].U, 0.5f);
    EXPECT_EQ(s.host.uv->Sizes[2].V, 2.0f);
    EXPECT_EQ(s.host.currentImage, image) << "references are built";
    // The rectangles are drawn once, and only when the host shows UVs.
    EXPECT_EQ(s.host.uvDraws, showUV ? 1 : 0);
  }
}

TEST(BuildMesh, BrickIndicesMoveOnlyTheVerticesAndOffsetsThereAre) {
  SceneDoc s;
  Bytes details = Header();
  // A 32-bit zero, then two offsets: (10, 0, 0) and (0, 20, 0).
  PutU32(details, 0);
  PutVar(details, 2);
  for (float f : {10.f, 0.f, 0.f, 0.f, 20.f, 0.f}) PutF32(details, f);
  Bytes indices = Header();
  // Six offset indices, one for each position; only the first four meet the quad's four vertices.
  PutVar(indices, 6);
  for (std::uint32_t j : {0u, 1u, 7u, 0u, 0u, 0u}) PutVar(indices, j);
  TContainer* shader =
      s.Add(XTypes::XSimpleShader, Header(), "shader", {s.Add(XTypes::XBrickDetails, details)});
  TContainer* shape = s.Add(XTypes::XShape, Header(), "brick", {shader, s.Quad()});
  // An empty third link on the shape.
  shape->Childs.push_back(nullptr);
  // The index set moves the vertices the set has read; it comes after the geometry.
  TContainer* geometry =
      s.Add(XTypes::XBrickGeometry, Header(), "", {shape, s.Add(XTypes::XBrickIndexSet, indices)});
  s.Build(geometry);
  ASSERT_TRUE(s.Mesh());
  const AVer& v = s.Mesh()->Vertices;
  ASSERT_EQ(v.size(), 4u);
  // Vertex 0 takes offset 0: (0, 0, 0) + (10, 0, 0).
  EXPECT_EQ(v[0], (TVec3{10, 0, 0}));
  // Vertex 1 takes offset 1: (1, 0, 0) + (0, 20, 0).
  EXPECT_EQ(v[1], (TVec3{1, 20, 0}));
  EXPECT_EQ(v[2], (TVec3{0, 1, 0})) << "offset 7 does not exist";
  // Vertex 3 takes offset 0: (1, 1, 0) + (10, 0, 0).
  EXPECT_EQ(v[3], (TVec3{11, 1, 0}));
  // Vertex 2 at (0, 1, 0) stays where it was and is not counted, so the smallest x is 1, from
  // vertex 1, not 0.
  EXPECT_EQ(s.Mesh()->BoundsMin, (TVec3{1, 0, 0})) << "the box holds only the moved vertices";
  EXPECT_EQ(s.Mesh()->BoundsMax, (TVec3{11, 20, 0}));
}

TEST(BuildMesh, BrickBuildingTakesItsShapesAfterTheOtherLists) {
  SceneDoc s;
  TContainer* a = s.Shape("a", {});
  TContainer* b = s.Shape("b", {});
  // A count of one, the linkage Id 99, four floats, an empty collision list, then the shape list.
  Bytes body = Header();
  PutVar(body, 1);
  PutVar(body, 99);  // a linkage container
  for (int i = 0; i < 4; ++i) PutF32(body, 0);
  PutVar(body, 0);  // no collision geometry
  PutVar(body, 3);  // three shapes, one more than the links hold
  PutVar(body, a->Id);
  PutVar(body, b->Id);
  // The third shape Id is 0; with links holding only a and b, the node gets two children, the
  // second named b.
  PutVar(body, 0);
  s.Build(s.Add(XTypes::BrickBuildingCtr, body, "bricks", {nullptr, a, b}));
  ASSERT_TRUE(s.Mesh());
  EXPECT_EQ(s.Mesh()->Kind, "BC");
  ASSERT_EQ(s.Mesh()->Children.size(), 2u);
  EXPECT_EQ(s.Mesh()->Children[1]->Name, "b");
}

// A shape over a quad with the given sets, untextured, textured or with two textures.
enum class Texturing { None, One, Two };
// The image is added even for an untextured shape, so the Ids of the later containers do not
// depend on the texturing.
TContainer* ArrayShape(SceneDoc& s, const std::string& name, const QuadArrays& arrays,
                       Texturing texturing = Texturing::None) {
  TContainer* image = s.Add(XTypes::XImage, RgbImage(), "rgb");
  if (texturing == Texturing::None) return s.Shape(name, {}, arrays);
  if (texturing == Texturing::One) return s.Shape(name, {s.Map(image)}, arrays);
  Bytes body = Header();
  PutVar(body, 0);  // no attributes
  // Two maps of one image; since the shader counts no attributes, both links are its textures.
  TContainer* shader = s.Add(XTypes::XMultiTexShader, body, "multi", {s.Map(image), s.Map(image)});
  return s.Add(XTypes::XShape, Header(), name, {shader, s.Quad(arrays)});
}

// The drawing reads a node's arrays at the indices its faces name, the quad's faces 0 to 3. An
// array the drawing reads that holds fewer entries than that is left out of the node's drawing,
// with one note naming the node's container; faces naming a vertex the node lacks leave its
// geometry undrawn. Arrays are judged by what the faces use, not by the vertex count. (The damage
// of the sets themselves is the readers' to name, as the open's check does.)
TEST(BuildMesh, WhatDoesNotFitTheFacesIsLeftOutOfTheDrawing) {
  using enum Texturing;
  struct Case {
    const char* what;
    QuadArrays arrays;
    Texturing texturing;
    // The bits expected in the node's LeftOut, or 0 for none.
    std::uint8_t leftOut;
    const char* message;  // after the shape's caption; "" when nothing is left out
  };
  const Case cases[] = {
      {"no texture coordinates on a textured shape",
       {.texCoords = 0},
       One,
       kLeftOutTexCoords,
       "is drawn without its texture coordinates: its faces use 4 vertices, and it has 0 texture "
       "coordinates"},
      {"too few texture coordinates on a textured shape",
       {.texCoords = 3},
       One,
       kLeftOutTexCoords,
       "is drawn without its texture coordinates: its faces use 4 vertices, and it has 3 texture "
       "coordinates"},
      {"too few normals",
       {.normals = 2},
       None,
       kLeftOutNormals,
       "is drawn without its normals: its faces use 4 vertices, and it has 2 normals"},
      {"too few colours",
       {.colours = 2},
       None,
       kLeftOutColors,
       "is drawn without its colours: its faces use 4 vertices, and it has 2 colours"},
      {"too few coordinates for the second texture",
       {.texCoords = 4, .secondTexCoords = 2},
       Two,
       kLeftOutTexCoords2,
       "is drawn without its texture coordinates of the second texture: its faces use 4 vertices, "
       "and it has 2 texture coordinates of the second texture"},
      {"two arrays in one message",
       {.normals = 1, .colours = 4, .texCoords = 0},
       One,
       kLeftOutNormals | kLeftOutTexCoords,
       "is drawn without its normals and texture coordinates: its faces use 4 vertices, and it has "
       "1 normals and 0 texture coordinates"},
      {"faces past the vertices",
       {.vertices = 3, .normals = 4, .texCoords = 4},
       One,
       kLeftOutFaces,
       "is not shown: its faces use 4 vertices, but it has 3"},
      {"an unused vertex after those the faces use",
       {.vertices = 5, .normals = 4, .colours = 4, .texCoords = 4},
       One,
       0,
       ""},
      {"every array for every vertex",
       {.normals = 4, .colours = 4, .texCoords = 4, .secondTexCoords = 4},
       Two,
       0,
       ""},
      {"empty sets the drawing passes over: unlit, uncoloured, untextured",
       {.normals = 0, .colours = 0, .texCoords = 0},
       None,
       0,
       ""},
      {"coordinates of an untextured shape are not drawn", {.texCoords = 1}, None, 0, ""},
      {"a second set without a second texture is not drawn",
       {.texCoords = 4, .secondTexCoords = 2},
       One,
       0,
       ""},
      {"entries past the vertices are never read", {.normals = 6, .texCoords = 5}, One, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneDoc s;
    TContainer* shape = ArrayShape(s, "box", c.arrays, c.texturing);
    s.Build(shape);
    ASSERT_TRUE(s.Mesh()) << "the node stays in the tree";
    const TMesh& m = *s.Mesh();
    EXPECT_EQ(m.LeftOut, c.leftOut);
    if (*c.message)
      EXPECT_EQ(s.host.leftOut,
                std::vector<std::string>{Format("XShape [%d] \"box\" %s", {shape->Id, c.message})});
    else EXPECT_EQ(s.host.leftOut, std::vector<std::string>{});
    // Only the faces bit stops a node from being drawn; left-out arrays still let its faces draw.
    EXPECT_EQ(DrawsFaces(m), !(c.leftOut & kLeftOutFaces));
    if (DrawsFaces(m)) {
      // Every array the drawing picks must have entries for every corner the faces use.
      EXPECT_TRUE(FacesFitSources(FaceDrawData(m.Faces).Corners, ChooseFaceSources(m)));
      EXPECT_EQ(ChooseFaceSources(m).TexCoords0 == nullptr,
                c.texturing == None || (c.leftOut & kLeftOutTexCoords) != 0)
          << "a node drawn without its texture coordinates is drawn untextured";
    }
  }
}

// The shapes beside a damaged one are built and drawn; so is what was built before a reader's
// error ended the build. A set selected alone is named by itself.
TEST(BuildMesh, ADamagedNodeCostsOnlyItself) {
  // Two points where the faces use four, so the broken shape's faces are not drawn.
  const QuadArrays pastTheVertices{.vertices = 2};
  {
    SceneDoc s;
    TContainer* broken = ArrayShape(s, "broken", pastTheVertices, Texturing::One);
    TContainer* model = s.Group(
        "model", {nullptr, ArrayShape(s, "before", {}), broken, ArrayShape(s, "after", {})});
    s.Build(model);
    ASSERT_TRUE(s.Mesh());
    ASSERT_EQ(s.Mesh()->Children.size(), 3u);
    EXPECT_EQ(s.Mesh()->Children[0]->LeftOut, 0);
    EXPECT_EQ(s.Mesh()->Children[1]->LeftOut, kLeftOutFaces);
    EXPECT_EQ(s.Mesh()->Children[2]->LeftOut, 0);
    EXPECT_EQ(s.Mesh()->Children[2]->Name, "after");
    ASSERT_EQ(s.host.leftOut.size(), 1u);
    EXPECT_TRUE(s.host.leftOut[0].starts_with(Format("XShape [%d] \"broken\" ", {broken->Id})))
        << s.host.leftOut[0];
    ASSERT_EQ(s.host.damage.size(), 1u);
    // The damage names the coordinate set, apart from the shape's left-out note.
    EXPECT_NE(s.host.damage[0].find("has faces that use 4 vertices, but XCoord3fSet ["),
              std::string::npos)
        << s.host.damage[0];
    // The build reports the same damage list as the document-wide check.
    EXPECT_EQ(s.host.damage, FindGeometryDamage(s.d.doc));
  }
  {
    SceneDoc s;
    TContainer* broken = ArrayShape(s, "broken", pastTheVertices, Texturing::One);
    // An alpha test body too short to read ends the build after the broken shape.
    TContainer* shortBody = s.Shape("last", {s.Add(XTypes::XAlphaTest, Body({1, 0}))});
    TContainer* model = s.Group("model", {nullptr, ArrayShape(s, "good", {}), broken, shortBody});
    s.host.selected = model;
    const TMeshBuild r = BuildMesh(s.d.doc, s.root, s.host, s.textures, *model, &s.animation);
    EXPECT_EQ(r.ErrorClass, "EReadError");
    ASSERT_TRUE(s.Mesh());
    EXPECT_EQ(s.Mesh()->Children[0]->Name, "good");
    EXPECT_EQ(s.Mesh()->Children[1]->LeftOut, kLeftOutFaces);
    // The note about the broken shape was made before the error ended the build.
    EXPECT_EQ(s.host.leftOut.size(), 1u);
  }
  {
    SceneDoc s;
    // Selected alone, the triangle set is named by its own caption in the note.
    TContainer* quad = s.Quad({.normals = 3});
    s.Build(quad);
    ASSERT_TRUE(s.Mesh());
    EXPECT_EQ(s.host.leftOut,
              std::vector<std::string>{
                  Format("XIndexedTriangleSet [%d] \"quad\" is drawn without its normals: its "
                         "faces use 4 vertices, and it has 3 normals",
                         {quad->Id})});
  }
}

// A geometry container whose body ends before its count gives what it holds and is named once a
// build, however many shapes share it; the faces survive a damaged set of normals, colours or
// texture coordinates, and each shape says what it is drawn without. The damage is named as the
// open's check names it.
TEST(BuildMesh, DamagedBodiesAreReportedOnceAndWhatTheyHoldIsShown) {
  // Offsets of the quad's four sets from the first, in the order they are added.
  enum Set { Coords, Indices, Normals, TexCoords };
  struct Case {
    const char* what;
    Set set;
    std::size_t keep;  // bytes of the set's body kept
    std::size_t faces, vertices;
    std::uint8_t leftOut;
    const char* damage;     // the set's message after its name
    const char* shapeSays;  // each shape's message after its caption; "" for none
  };
  // Bodies: 3 header bytes and a one-byte count, then 8 bytes a pair, 12 a point, 2 an index.
  const Case cases[] = {
      {"the last pair of texture coordinates cut by a byte", TexCoords, 3 + 1 + 31, 2, 4,
       kLeftOutTexCoords, "ends after 3 of its 4 texture coordinates",
       "is drawn without its texture coordinates: its faces use 4 vertices, and it has 3 texture "
       "coordinates"},
      {"normals without their count", Normals, 3, 2, 4, 0, "ends before its count of normals", ""},
      {"normals cut to one", Normals, 3 + 1 + 12, 2, 4, kLeftOutNormals,
       "ends after 1 of its 4 normals",
       "is drawn without its normals: its faces use 4 vertices, and it has 1 normals"},
      {"the last vertex cut", Coords, 3 + 1 + 36 + 5, 2, 3, kLeftOutFaces,
       "ends after 3 of its 4 vertices", "is not shown: its faces use 4 vertices, but it has 3"},
      {"the second face cut", Indices, 3 + 1 + 10, 1, 4, 0, "ends after 5 of its 6 indices", ""},
  };
  // The bytes kept: 3 + 1 + 31 keeps three whole 8-byte pairs and 7 bytes of the fourth; 3 + 1 +
  // 12 keeps one normal; 3 + 1 + 36 + 5 keeps three points and part of a fourth; 3 + 1 + 10 keeps
  // five 2-byte indices, one whole face; 3 alone has no count, so no normals are read and nothing
  // is left out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneDoc s;
    TContainer* image = s.Add(XTypes::XImage, RgbImage(), "rgb");
    // Both shapes share this quad and shader, so the damaged set is read for two shapes but named
    // only once.
    TContainer* quad = s.Quad({.normals = 4, .texCoords = 4});
    TContainer* shader = s.Add(XTypes::XSimpleShader, Header(), "shader", {s.Map(image)});
    TContainer* first = s.Add(XTypes::XShape, Header(), "first", {shader, quad});
    TContainer* second = s.Add(XTypes::XShape, Header(), "second", {shader, quad});
    TContainer* model = s.Group("model", {nullptr, first, second});
    // The quad's sets were added in the order coordinates, indices, normals, texture coordinates.
    TContainer* damaged = s.d.doc.Containers[quad->Id - 4 + c.set];
    // The body is cut after keep bytes, header included.
    damaged->SetEnd(c.keep);
    s.Build(model);
    ASSERT_TRUE(s.Mesh());
    const std::vector<std::string> damage{DamagedContainerName(*damaged) + " " + c.damage};
    std::vector<std::string> leftOut;
    for (TContainer* shape : {first, second}) {
      const TMesh& m = *s.Mesh()->Children[shape == first ? 0 : 1];
      EXPECT_EQ(m.Faces.size(), c.faces);
      EXPECT_EQ(m.Vertices.size(), c.vertices);
      EXPECT_EQ(m.LeftOut, c.leftOut);
      // Each shape that leaves something out adds its own note, so two shapes give two notes
      // against a single damage entry.
      if (*c.shapeSays) leftOut.push_back(ContainerCaption(*shape) + " " + c.shapeSays);
    }
    EXPECT_EQ(s.host.damage, damage);
    EXPECT_EQ(s.host.leftOut, leftOut);
    EXPECT_EQ(FindGeometryDamage(s.d.doc), damage);
  }
}

// A model built again fills the memory its arrays had (its four points' room holds the three it
// has now), with what its containers hold now.
TEST(BuildMesh, AModelBuiltAgainFillsTheArraysItHad) {
  SceneDoc s;
  TContainer* quad = s.Quad({.normals = 4, .texCoords = 4});
  s.Build(quad);
  ASSERT_TRUE(s.Mesh());
  // Where the first build's vertices are stored, compared after the rebuild.
  const TVec3* vertices = s.Mesh()->Vertices.data();
  // The quad's coordinates (added first) now hold three points, which its faces pass.
  TContainer* coords = s.d.doc.Containers[quad->Id - 4];
  ASSERT_EQ(coords->Type, XTypes::XCoord3fSet);
  // Nine floats as three points of 12 bytes each.
  coords->SetArray(Floats({1, 2, 3, 4, 5, 6, 7, 8, 9}), 3, 12);

  s.Build(quad);
  ASSERT_TRUE(s.Mesh());
  // The rebuild writes into the same storage: capacity stays 4 though it now holds 3 points.
  EXPECT_EQ(s.Mesh()->Vertices.data(), vertices);
  EXPECT_EQ(s.Mesh()->Vertices.capacity(), 4u);
  EXPECT_EQ(s.Mesh()->Vertices, (AVer{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  EXPECT_EQ(s.Mesh()->Faces.size(), 2u);
  EXPECT_EQ(s.Mesh()->Normals.size(), 4u);
  // Face index 3 now lies past the three points, so the faces are left out; the four normals are
  // still read.
  EXPECT_EQ(s.Mesh()->LeftOut, kLeftOutFaces);
}

TEST(BuildMesh, ShortBodyEndsTheBuildWithItsError) {
  SceneDoc s;
  // Body({1, 0}) is too short for an alpha test body.
  TContainer* shape = s.Shape("box", {s.Add(XTypes::XAlphaTest, Body({1, 0}))});
  s.host.selected = shape;
  // Called directly because a read error is expected, which Build's empty-error check would
  // report.
  const TMeshBuild r = BuildMesh(s.d.doc, s.root, s.host, s.textures, *shape, &s.animation);
  EXPECT_EQ(r.ErrorClass, "EReadError");
  EXPECT_TRUE(r.HasScene) << "what was built stays";
}

}  // namespace
}  // namespace dravik
