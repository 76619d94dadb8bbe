/*
 * Checks the helpers that turn a node's stored attributes and arrays into draw settings. Blend and
 * depth numbers map to constants or fall back, and the depth-write flag picks the pass. Colour
 * arrays, texture flags, skinning data and left-out bits decide which arrays feed each attribute.
 * Face indices must fit every array in use, skinning blends bone matrices by weight, and box
 * brackets sit outside a box's corners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "scene/NodeDrawData.h"

namespace dravik {
namespace {

TEST(NodeDrawData, BlendFunctionOfTheStoredNumbers) {
  struct Case {
    bool blend;
    std::int32_t src, dst;
    TBlendPair want;
  };
  // Stored numbers 0 to 10 name factors in pairs; with Blend off, an unknown number, or 10 used as
  // a destination, the default pair is returned instead.
  const Case cases[] = {
      {false, 0, 1, kDefaultBlend},
      {true, 0, 1, {kGlZero, kGlOne}},
      {true, 2, 3, {kGlSrcColor, kGlOneMinusSrcColor}},
      {true, 4, 5, {kGlDstColor, kGlOneMinusDstColor}},
      {true, 6, 7, {kGlSrcAlpha, kGlOneMinusSrcAlpha}},
      {true, 8, 9, {kGlDstAlpha, kGlOneMinusDstAlpha}},
      {true, 10, 1, {kGlSrcAlphaSaturate, kGlOne}},
      {true, 1, 10, kDefaultBlend},  // saturate is a source factor only
      {true, 11, 1, kDefaultBlend},
      {true, 1, 11, kDefaultBlend},
      {true, -1, 1, kDefaultBlend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blend << " " << c.src << " " << c.dst);
    TAttribute a;
    a.Blend = c.blend;
    a.BlendSrc = c.src;
    a.BlendDst = c.dst;
    EXPECT_EQ(NodeBlendFunc(a), c.want);
  }
  EXPECT_EQ(kDefaultBlend, (TBlendPair{0x0302, 0x0303}));
}

TEST(NodeDrawData, DepthFunctionAndPass) {
  TAttribute a;
  for (std::int32_t f = 0; f <= 7; ++f) {
    a.DepthFunc = f;
    // Stored 0 to 7 map one to one onto 0x200 upward, so 3 gives 0x203; 0x201 below checks that an
    // already-mapped value is rejected.
    EXPECT_EQ(NodeDepthFunc(a), 0x200u + static_cast<std::uint32_t>(f));
  }
  for (std::int32_t f : {-1, 8, 0x201}) {
    a.DepthFunc = f;
    EXPECT_EQ(NodeDepthFunc(a), std::nullopt) << f;
  }
  a.DepthWrite = true;
  // Depth-writing nodes draw in the opaque pass and the rest in the transparent one; the bones,
  // pick and marker passes draw no node geometry.
  EXPECT_TRUE(DrawsGeometryInPass(a, kPassOpaque));
  EXPECT_FALSE(DrawsGeometryInPass(a, kPassTransparent));
  a.DepthWrite = false;
  EXPECT_FALSE(DrawsGeometryInPass(a, kPassOpaque));
  EXPECT_TRUE(DrawsGeometryInPass(a, kPassTransparent));
  for (int pass : {kPassBones, kPassPick, kPassMarkers})
    EXPECT_FALSE(DrawsGeometryInPass(a, pass)) << pass;
}

TEST(NodeDrawData, ColourSource) {
  struct Case {
    const char* what;
    AUColor bytes;
    AFColor floats;
    TColorSource want;
  };
  // From these cases: byte colours win unless the first is opaque black, and alpha 254 still
  // counts as packed; floats are chosen only when their first entry has red, green and blue all
  // nonzero, whatever its alpha.
  const Case cases[] = {
      {"packed colours", {{0, 0, 0, 254}}, {{1, 1, 1, 1}}, TColorSource::Bytes},
      {"opaque black first gives way to floats",
       {{0, 0, 0, 255}, {9, 9, 9, 9}},
       {{.5f, .5f, .5f, 0}},
       TColorSource::Floats},
      {"floats need red, green and blue", {}, {{1, 0, 1, 1}}, TColorSource::None},
      {"floats alone", {}, {{.1f, .2f, .3f, 0}}, TColorSource::Floats},
      {"nothing", {}, {}, TColorSource::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMesh m(nullptr);
    m.Colors = c.bytes;
    m.FColors = c.floats;
    EXPECT_EQ(ChooseColorSource(m), c.want);
  }
}

TEST(NodeDrawData, FaceSourcesFollowTextureAndSkinning) {
  TMesh m(nullptr);
  m.Vertices = {{0, 0, 0}};
  m.TexCoords1 = {{0, 0}};
  TFaceSources s = ChooseFaceSources(m);
  EXPECT_EQ(s.Positions, &m.Vertices);
  EXPECT_EQ(s.Normals, nullptr);
  EXPECT_EQ(s.TexCoords0, nullptr) << "untextured nodes send no coordinates";

  m.Attr.Texture = 5;
  m.Attr.MultiTexture = true;
  s = ChooseFaceSources(m);
  EXPECT_EQ(s.TexCoords0, &m.TexCoords1);
  EXPECT_EQ(s.TexCoords1, &m.TexCoords1) << "no second set: the first goes to both units";
  m.TexCoords2 = {{1, 1}};
  EXPECT_EQ(ChooseFaceSources(m).TexCoords1, &m.TexCoords2);

  TMesh bone(nullptr);
  m.Kind = "SS";
  m.Weights = {{1}};
  // A skinned kind with weights still reads the plain vertices while Bones is empty.
  EXPECT_EQ(ChooseFaceSources(m).Positions, &m.Vertices) << "no bone";
  m.Bones = {&bone};
  EXPECT_EQ(ChooseFaceSources(m).Positions, &m.SkinnedVertices);
  m.Bones = {nullptr, &bone};
  // A null first bone turns skinning off even when later bones exist.
  EXPECT_FALSE(UsesSkinning(m)) << "the first bone must be there";
}

// What scene building left out of a node's drawing is not sent: an array of a bit, and with the
// first texture's coordinates the texture itself.
TEST(NodeDrawData, FaceSourcesLeaveOutWhatTheNodeLeavesOut) {
  TMesh m(nullptr);
  m.Vertices = {{0, 0, 0}};
  m.Normals = {{0, 0, 1}};
  m.Colors = {{1, 2, 3, 255}};
  m.TexCoords1 = {{0, 0}};
  m.TexCoords2 = {{1, 1}};
  m.Attr.Texture = 5;
  m.Attr.MultiTexture = true;
  struct Case {
    std::uint8_t leftOut;
    bool normals, colours;
    const ATCoord *unit0, *unit1;
  };
  // Each bit drops one array; dropping the first texture set empties both units, while dropping
  // the second makes unit 1 fall back to the first set.
  const Case cases[] = {
      {0, true, true, &m.TexCoords1, &m.TexCoords2},
      {kLeftOutNormals, false, true, &m.TexCoords1, &m.TexCoords2},
      {kLeftOutColors, true, false, &m.TexCoords1, &m.TexCoords2},
      {kLeftOutTexCoords, true, true, nullptr, nullptr},
      {kLeftOutTexCoords2, true, true, &m.TexCoords1, &m.TexCoords1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.leftOut));
    m.LeftOut = c.leftOut;
    const TFaceSources s = ChooseFaceSources(m);
    EXPECT_EQ(s.Normals != nullptr, c.normals);
    EXPECT_EQ(s.ByteColors != nullptr, c.colours);
    EXPECT_EQ(s.TexCoords0, c.unit0);
    EXPECT_EQ(s.TexCoords1, c.unit1);
  }
  m.Faces = {{0, 0, 0, 0}};
  m.LeftOut = kLeftOutFaces;
  EXPECT_FALSE(DrawsFaces(m));
}

// Builds the corner list from the faces and checks it against the arrays ChooseFaceSources would
// bind.
bool FacesFit(const TMesh& n) {
  return FacesFitSources(FaceDrawData(n.Faces).Corners, ChooseFaceSources(n));
}

// Every index of every face must lie inside every array the node's corners read; arrays not in
// use do not count.
TEST(NodeDrawData, FacesFitTheirSourcesOrTheNodeIsNotDrawn) {
  TMesh m(nullptr);
  m.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.Normals = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
  m.Colors = {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}};
  m.TexCoords1 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  m.Attr.Texture = 7;
  m.Faces = {{0, 1, 2, 0}, {2, 1, 3, 0}};
  EXPECT_TRUE(FacesFit(m));
  // Only the first three values of each face become indices; the fourth is not drawn.
  EXPECT_EQ(FaceDrawData(m.Faces).Indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));

  struct Case {
    const char* what;
    void (*change)(TMesh&);
    bool fits;
  };
  // The base node fits: faces use indices 0 to 3 and every array has four entries. Each case
  // changes one thing; popping an array leaves index 3 out of range for it.
  const Case cases[] = {
      {"a coordinate short", [](TMesh& n) { n.TexCoords1.pop_back(); }, false},
      {"a coordinate short, untextured",
       [](TMesh& n) {
         n.TexCoords1.pop_back();
         n.Attr.Texture = 0;
       },
       true},
      {"a normal short", [](TMesh& n) { n.Normals.pop_back(); }, false},
      {"a colour short", [](TMesh& n) { n.Colors.pop_back(); }, false},
      {"colours not drawn",
       [](TMesh& n) {
         // A lone opaque-black byte colour means byte colours are no longer chosen, so the short
         // array is not read.
         n.Colors = {{0, 0, 0, 255}};
       },
       true},
      {"a second set short",
       [](TMesh& n) {
         n.Attr.MultiTexture = true;
         // A one-entry second set is now bound to unit 1, and index 3 falls outside it.
         n.TexCoords2 = {{0, 0}};
       },
       false},
      {"a face past the vertices",
       [](TMesh& n) {
         n.Faces.push_back({0, 4, 1, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMesh n(nullptr);
    n.Vertices = m.Vertices;
    n.Normals = m.Normals;
    n.Colors = m.Colors;
    n.TexCoords1 = m.TexCoords1;
    n.Attr = m.Attr;
    n.Faces = m.Faces;
    c.change(n);
    EXPECT_EQ(FacesFit(n), c.fits);
  }
}

TMatrix Translation(float x, float y, float z) {
  TMatrix m = IdentityMatrix();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

TEST(NodeDrawData, SkinningWeighsTheBonesMatrices) {
  TMesh up(nullptr), right(nullptr);
  up.BindMatrix = IdentityMatrix();
  // Bound at x = 1 and now scaled by 2 about its origin: the bind matrix takes the vertex into
  // the bone's space first.
  right.BindMatrix = Translation(-1, 0, 0);
  TMatrix rightWorld = IdentityMatrix();
  rightWorld[0] = rightWorld[5] = rightWorld[10] = 2;
  const auto boneWorld = [&](const TMesh& bone) {
    // Supplies each bone's world matrix: up is moved by (0,2,0), right is scaled by 2.
    return &bone == &up ? Translation(0, 2, 0) : rightWorld;
  };

  struct Case {
    const char* what;
    std::vector<TMesh*> bones;
    AAval weights;
    std::vector<TVec3> want;
  };
  // Traces: with up alone, (1,0,0) goes to (1,2,0). Half and half on (0,1,1): up gives (0,3,1),
  // and right's bind moves it to (-1,1,1), then its scale to (-2,2,2), averaging to (-1,2.5,1.5).
  // The short row gives right no weight, and vertex 1, with no row, keeps (0,1,1).
  const Case cases[] = {
      {"one bone", {&up}, {{1}, {1}}, {{1, 2, 0}, {0, 3, 1}}},
      {"half and half", {&up, &right}, {{.5f, .5f}, {.5f, .5f}}, {{.5f, 1, 0}, {-1, 2.5f, 1.5f}}},
      {"a null bone adds nothing", {nullptr, &up}, {{1, 1}, {1, 1}}, {{1, 2, 0}, {0, 3, 1}}},
      {"a short row and a missing row", {&up, &right}, {{1}}, {{1, 2, 0}, {0, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMesh m(nullptr);
    m.Kind = "SS";
    m.Vertices = {{1, 0, 0}, {0, 1, 1}};
    m.Bones = c.bones;
    m.Weights = c.weights;
    AVer skinned;
    // SkinMatrices pairs each bone's world matrix with its bind matrix; SkinVertices then blends
    // them per vertex into skinned.
    SkinVertices(m, SkinMatrices(m, boneWorld), skinned);
    ASSERT_EQ(skinned.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(skinned[i].x, c.want[i].x, 1e-6) << i;
      EXPECT_NEAR(skinned[i].y, c.want[i].y, 1e-6) << i;
      EXPECT_NEAR(skinned[i].z, c.want[i].z, 1e-6) << i;
    }
  }
}

// Three brackets at each corner, just outside the box, each pointing inward along one axis.
TEST(NodeDrawData, BoxCornerBrackets) {
  // 8 corners × 3 brackets × 2 endpoints = 48. For this box the brackets start 3% of each side
  // outside (0.3, 0.6, 0.9) and reach 30% inward (3, 6, 9).
  const std::vector<TVec3> lines = BoxCornerLines({0, 0, 0}, {10, 20, 30});
  ASSERT_EQ(lines.size(), 48u);
  const TVec3 lo{-0.3f, -0.6f, -0.9f}, hi{10.3f, 20.6f, 30.9f};
  const TVec3 length{3, 6, 9};
  int perCorner[8] = {};
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    const TVec3 a = lines[i], b = lines[i + 1];
    const float start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
    const float l[3] = {length.x, length.y, length.z};
    const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
    int corner = 0, moved = 0;
    for (int k = 0; k < 3; ++k) {
      // Each coordinate of a start must sit on the outer low or high face; the high ones form a
      // 3-bit corner number, e.g. high x and z gives corner 5.
      const bool atHigh = std::fabs(start[k] - high[k]) < 1e-4f;
      ASSERT_TRUE(atHigh || std::fabs(start[k] - low[k]) < 1e-4f) << i << " axis " << k;
      corner |= atHigh ? 1 << k : 0;
      const float step = end[k] - start[k];
      if (std::fabs(step) < 1e-6f) continue;
      ++moved;
      // Exactly one axis moves, inward: positive from a low face, negative from a high one.
      EXPECT_NEAR(step, atHigh ? -l[k] : l[k], 1e-4f) << i << " axis " << k;
    }
    EXPECT_EQ(moved, 1) << i;
    ++perCorner[corner];
  }
  for (int n : perCorner) EXPECT_EQ(n, 3);
}

}  // namespace
}  // namespace dravik
