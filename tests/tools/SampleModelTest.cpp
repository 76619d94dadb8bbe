// The sample file that `make run` opens, as make-sample writes it: it loads and walks cleanly in
// the editions that read its layouts alike, every container hangs in the tree, and the model, its
// texture, its clips and its sound are where the 3D view, the image page, the clip box and the
// audio page look for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "animation/AnimationState.h"
#include "document/ZypRemap.h"
#include "scene/GeometryDamage.h"
#include "scene/ZypMeshLib.h"
#include "scenebuild/BuildMesh.h"
#include "schema/ClipLibraryLayout.h"
#include "schema/XImageBody.h"
#include "support/FakeMeshHost.h"
#include "support/FakeUiLinks.h"
#include "support/SampleFile.h"
#include "support/TempDir.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// A child link of a container, checked for its type; null (and a failure) otherwise.
TContainer* Link(const TContainer* c, std::size_t index, XTypes type) {
  if (!c || index >= c->Childs.size() || !c->Childs[index] || c->Childs[index]->Type != type) {
    ADD_FAILURE() << "link " << index << " is not a " << XTypeName(type);
    return nullptr;
  }
  return c->Childs[index];
}

class SampleModel : public ::testing::Test {
 protected:
  // make-sample runs once; every test loads its output afresh.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    made_ = WriteSampleFile(File());
  }
  static void TearDownTestSuite() { dir_.reset(); }
  static std::string File() { return dir_->File("demo.zyp"); }

  // Loads the sample in an edition and builds its class tree from the root, as the window does.
  void Load(Edition edition) {
    ASSERT_TRUE(made_) << "make-sample failed";
    tree_.Clear();
    doc_ = std::make_unique<TZyp>();
    std::string caption;
    ASSERT_TRUE(doc_->LoadZypFileName(File(), edition, caption, false, links_));
    ASSERT_TRUE(doc_->Root);
    TWalkOptions options;
    options.visits = &visits_;
    BuildClassTree(*doc_, doc_->Root, tree_, options);
  }
  TContainer* Root() const { return doc_->Root; }

  FakeUiLinks links_;
  std::unique_ptr<TZyp> doc_;
  TClassTree tree_;
  TWalkVisits visits_;  // of the last Load's walk

 private:
  static inline std::unique_ptr<TempDir> dir_;
  static inline bool made_ = false;
};

TEST_F(SampleModel, LoadsAndWalksCleanlyReachingEveryContainer) {
  for (Edition e : {Edition::Q3D, Edition::QB, Edition::Q4}) {
    SCOPED_TRACE(static_cast<int>(e));
    Load(e);
    EXPECT_TRUE(links_.messages.empty());
    EXPECT_EQ(CheckDocumentConsistency(*doc_), "");
    EXPECT_EQ(FindGeometryDamage(*doc_), std::vector<std::string>{});
    EXPECT_TRUE(tree_.Errors.empty()) << DumpClassTree(tree_);
    EXPECT_EQ(visits_.VisitedCount, static_cast<std::int32_t>(doc_->Header.ContainerCount()))
        << "a container no page can reach";
    links_.messages.clear();
  }
}

TEST_F(SampleModel, CrateReadsIntoAClosedTexturedMesh) {
  Load(Edition::Q3D);
  ASSERT_EQ(Root()->Type, XTypes::XGraphSet);
  const TContainer* group = Link(Root(), 0, XTypes::XGroup);
  Link(group, 0, XTypes::XTransform);
  const TContainer* shape = Link(group, 1, XTypes::XShape);
  Link(shape, 0, XTypes::XSimpleShader);
  const TContainer* geometry = Link(shape, 1, XTypes::XIndexedTriangleSet);
  ASSERT_TRUE(geometry);

  TMesh mesh(&doc_->Containers);
  mesh.ReadGeometry(geometry, doc_->GetEdition());
  ASSERT_EQ(mesh.Vertices.size(), 24u);
  EXPECT_EQ(mesh.Normals.size(), 24u);
  EXPECT_EQ(mesh.Colors.size(), 24u);
  EXPECT_EQ(mesh.TexCoords1.size(), 24u);
  ASSERT_EQ(mesh.Faces.size(), 12u);
  EXPECT_EQ(mesh.BoundsMin, (TVec3{-0.5f, -0.5f, -0.5f}));
  EXPECT_EQ(mesh.BoundsMax, (TVec3{0.5f, 0.5f, 0.5f}));

  // Faces are culled by their winding: each must turn its front outward, along its normals.
  std::vector<int> uses(mesh.Vertices.size());
  for (const TFace& f : mesh.Faces) {
    const TVec3 &a = mesh.Vertices[f.a], &b = mesh.Vertices[f.b], &c = mesh.Vertices[f.c];
    const TVec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    const TVec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const TVec3& normal = mesh.Normals[f.a];
    EXPECT_GT(n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z), 0);
    EXPECT_GT(n.x * normal.x + n.y * normal.y + n.z * normal.z, 0);
    for (auto i : {f.a, f.b, f.c}) ++uses[i];
  }
  EXPECT_TRUE(std::all_of(uses.begin(), uses.end(), [](int n) { return n > 0; }));
  for (const TTCoord& t : mesh.TexCoords1) {
    EXPECT_TRUE(t.u >= 0 && t.u <= 1 && t.v >= 0 && t.v <= 1);
  }
}

TEST_F(SampleModel, TextureIsAFullMipChainOfRgbPixels) {
  Load(Edition::Q3D);
  const TContainer* shape = Link(Link(Root(), 0, XTypes::XGroup), 1, XTypes::XShape);
  const TContainer* map = Link(Link(shape, 0, XTypes::XSimpleShader), 0, XTypes::XOglTextureMap);
  Link(Link(shape, 0, XTypes::XSimpleShader), 1, XTypes::XMaterial);
  const TContainer* image = Link(map, 0, XTypes::XImage);
  ASSERT_TRUE(image);

  const TXImageBody body = ReadXImageBody(image->Bytes(), false);
  EXPECT_EQ(body.Width, 16);
  EXPECT_EQ(body.Height, 16);
  EXPECT_EQ(body.Format, 0u) << "24-bit, so the crate is drawn in the opaque pass";
  EXPECT_FALSE(body.HasCompression);
  ASSERT_EQ(body.MipLevels, 5);
  ASSERT_EQ(body.PitchCount, 5);
  ASSERT_EQ(body.LevelOffsetCount, 5);
  ByteReader pitches(image->Bytes(), body.PitchesOffset);
  ByteReader offsets(image->Bytes(), body.LevelOffsetsOffset);
  std::uint32_t total = 0;
  for (std::uint32_t side = 16; side >= 1; side /= 2) {
    EXPECT_EQ(pitches.U32(), side * 3);
    EXPECT_EQ(offsets.U32(), total);
    total += side * side * 3;
  }
  EXPECT_EQ(body.DataSize, total);
  EXPECT_EQ(body.PaletteId, 0u);
  EXPECT_EQ(body.End, image->Bytes().size());
}

TEST_F(SampleModel, ClipsAnimateTheTransformsOfNamedGroups) {
  Load(Edition::Q3D);
  // The 3D view loads the clips of a graph set from its second entry.
  TContainer* library = Link(Root(), 1, XTypes::XAnimClipLibrary);
  ASSERT_TRUE(library);
  ByteReader cursor = library->Reader();
  const TClipLibraryLayout layout = ReadClipLibraryLayout(cursor, *doc_, library, false);
  EXPECT_EQ(layout.End, library->Bytes().size());

  // Each channel names a group that has a transform, which is what the animation moves.
  ASSERT_EQ(layout.Channels.size(), 3u);
  for (const TClipChannelLayout& ch : layout.Channels) {
    SCOPED_TRACE(ch.NodeName);
    EXPECT_NE(KeyTypeName(ch.KeyType).find('.'), std::string::npos);
    const auto named = std::find_if(
        doc_->Containers.begin(), doc_->Containers.end(),
        [&](const auto& c) { return c && c->Type == XTypes::XGroup && c->Name == ch.NodeName; });
    ASSERT_NE(named, doc_->Containers.end());
    Link(named->get(), 0, XTypes::XTransform);
  }
  // Sorted and unique, as the animation editor writes the table back.
  for (std::size_t i = 1; i < layout.Channels.size(); ++i) {
    const auto& a = layout.Channels[i - 1];
    const auto& b = layout.Channels[i];
    EXPECT_LT(std::make_tuple(a.NodeName, a.KeyType & 0xFFFF, a.KeyType),
              std::make_tuple(b.NodeName, b.KeyType & 0xFFFF, b.KeyType));
  }

  ASSERT_EQ(layout.Clips.size(), 2u);
  EXPECT_EQ(layout.Clips[0].Name, "Spin");
  EXPECT_EQ(layout.Clips[0].Duration, 2.0f);
  EXPECT_EQ(layout.Clips[1].Name, "Hop");
  EXPECT_EQ(layout.Clips[1].Duration, 1.0f);
  for (const TClipLayout& clip : layout.Clips) {
    SCOPED_TRACE(clip.Name);
    EXPECT_FALSE(clip.Compact);
    ASSERT_FALSE(clip.Tracks.empty());
    for (const TClipTrackLayout& track : clip.Tracks) {
      EXPECT_FALSE(track.Empty);
      EXPECT_LT(track.ChannelIndex, layout.Channels.size());
      ASSERT_GE(track.KeyCount, 2u);
      // Keys in time order, from the clip's start to its end.
      ByteReader keys(library->Bytes(), track.KeysOffset);
      float last = -1;
      for (std::uint32_t k = 0; k < track.KeyCount; ++k) {
        keys.Skip(16);
        const float time = keys.F32();
        keys.Skip(4);
        EXPECT_GT(time, last);
        last = time;
      }
      EXPECT_EQ(last, clip.Duration);
    }
  }
}

// Selecting the graph set builds the model textured, with its clips in the clip box. (The node
// tree itself is checked through zypdump --mesh.)
TEST_F(SampleModel, GraphSetBuildsTheTexturedModelAndItsClips) {
  Load(Edition::Q3D);
  TSceneRoot root(&doc_->Containers);
  TTextureUploads textures;
  FakeMeshHost host;
  host.selected = Root();
  TAnimationState animation;
  const TMeshBuild build = BuildMesh(*doc_, root, host, textures, *Root(), &animation);
  EXPECT_EQ(build.Error, "");
  ASSERT_TRUE(build.HasScene);
  EXPECT_EQ(build.SceneChildren, 3);
  EXPECT_FALSE(build.ImageShown);
  EXPECT_FALSE(build.MeshShown);

  ASSERT_TRUE(build.AnimPresent);
  ASSERT_EQ(host.clipNameCalls.size(), 2u);
  EXPECT_EQ(host.clipNameCalls.back(), (std::vector<std::string>{"Spin", "Hop"}));
  ASSERT_EQ(animation.Clips.Count(), 2);
  EXPECT_EQ(animation.CurrentClip(), animation.Clips.GetClip(0));
  EXPECT_EQ(animation.Clips.Container(), Link(Root(), 1, XTypes::XAnimClipLibrary));

  const TContainer* shape = Link(Link(Root(), 0, XTypes::XGroup), 1, XTypes::XShape);
  const TContainer* map = Link(Link(shape, 0, XTypes::XSimpleShader), 0, XTypes::XOglTextureMap);
  ASSERT_TRUE(map);
  const TMesh* crate = root.Mesh()->FindByName("Crate");
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->Attr.Texture, map->Id);
  EXPECT_TRUE(crate->Attr.DepthWrite) << "an RGB texture draws in the opaque pass";
  EXPECT_EQ(crate->Attr.Material.Name, "Crate shader");
  EXPECT_EQ(crate->Attr.Material.Ambient, (TFColor{1, 1, 1, 1}));
  EXPECT_EQ(host.currentImage, map->Childs[0]);

  // Both crates share the texture map: one upload of the whole stored chain.
  ASSERT_EQ(textures.Pending().size(), 1u);
  const TTextureUpload& texture = textures.Pending()[0];
  EXPECT_EQ(texture.Name, map->Id);
  EXPECT_EQ(texture.Format, TTexelFormat::Rgb8);
  EXPECT_FALSE(texture.Clamp);
  ASSERT_EQ(texture.Levels.size(), 5u);
  EXPECT_EQ(texture.Levels[0].Bytes.size(), 16u * 16 * 3);
  EXPECT_EQ(texture.Levels[4].Width, 1);

  // The small crate hangs at x = -1.2 at 0.4 of the size: the box reaches from it to the big one.
  EXPECT_NEAR(build.BoundsMin.x, -1.4f, 1e-5);
  EXPECT_NEAR(build.BoundsMax.x, 0.5f, 1e-5);
}

TEST_F(SampleModel, SoundPlaysFromSamplesInTheFile) {
  Load(Edition::Q3D);
  TContainer* sound = Link(Root(), 2, XTypes::XSampleData);
  const TContainer* samples = Link(sound, 0, XTypes::XInternalSampleData);
  ASSERT_TRUE(samples);

  // Where the audio page reads the rate: 11 bytes after the loop flag that follows the reference.
  ByteReader r = sound->Reader();
  std::string name;
  doc_->ReadStringRef(r, sound, name);
  EXPECT_EQ(name, "Chime");
  doc_->ReadContainerRef(r, sound);
  r.Skip(11);
  EXPECT_EQ(r.U32(), 22050u);

  // The block the page plays: a byte count and that many bytes of 16-bit mono, then 12 bytes.
  ByteReader block = samples->Reader();
  const std::uint32_t n = block.U32();
  EXPECT_EQ(n + 16, samples->Bytes().size());
  ASSERT_EQ(n % 2, 0u);
  int peak = 0;
  for (std::uint32_t i = 0; i < n / 2; ++i) {
    const std::int16_t v = block.I16();
    peak = std::max(peak, v < 0 ? -v : static_cast<int>(v));
  }
  EXPECT_GT(peak, 8000) << "audible";
  EXPECT_LT(peak, 32767) << "not clipped";
}

}  // namespace
}  // namespace dravik
