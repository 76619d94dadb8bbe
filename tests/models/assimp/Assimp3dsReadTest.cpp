// What the 3DS export writes, read by an independent reader: every face with the same corner
// positions and texture coordinates, and every vertex used.
#include <gtest/gtest.h>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <memory>
#include <set>
#include <tuple>

#include "models/File3ds.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

// The two flags set only HasMaterial and Texture; vertices, faces, texture coordinates, diffuse
// colour and image index are the same in every case.
std::unique_ptr<TMesh> Model(bool material, bool texture) {
  auto mesh = std::make_unique<TMesh>(nullptr);
  TMesh& n = *mesh;
  n.Name = "Big Rock Model 01";
  n.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}, {2, 0.25f, -1}};
  // Each of the five vertices is a corner of at least one face, which the closing count of
  // distinct positions relies on.
  n.Faces = {{0, 1, 2, 0}, {2, 1, 3, 0}, {3, 1, 4, 0}};
  n.TexCoords1 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.75f}};
  n.Attr.Material.HasMaterial = material;
  n.Attr.Material.Diffuse = {0.2f, 0.4f, 0.6f, 1};
  n.Attr.Texture = texture ? 3 : 0;
  n.Attr.ImageIndex = 7;
  return mesh;
}

TEST(Assimp3dsRead, OurExportsReadWithTheSameMesh) {
  // The three combinations are: no material, a material without a texture, and both. Texture
  // coordinates are checked only in the last one.
  for (auto [material, texture] : {std::pair{false, false}, {true, false}, {true, true}}) {
    SCOPED_TRACE(testing::Message() << material << texture);
    const auto model = Model(material, texture);
    const TMesh& n = *model;
    test::TempDir dir;
    const std::string file = dir.File("rock.3ds");
    test::WriteFileBytes(file, Encode3ds(n).Bytes);

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file, 0);
    ASSERT_TRUE(scene) << importer.GetErrorString();
    ASSERT_GE(scene->mNumMeshes, 1u);
    // Faces are matched to ours by order across every mesh the reader made. A reader that splits
    // the model into several meshes still passes, as long as it keeps the face order.
    unsigned faces = 0;
    // This set holds the distinct positions reached through faces. The five model positions all
    // differ, so five entries mean every vertex was used.
    std::set<std::tuple<float, float, float>> used;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[m];
      for (unsigned f = 0; f < mesh->mNumFaces; ++f, ++faces) {
        // Stops before indexing past our face list if the reader returns more faces than were
        // written.
        ASSERT_LT(faces, n.Faces.size());
        const aiFace& face = mesh->mFaces[f];
        ASSERT_EQ(face.mNumIndices, 3u);
        const TFace& ours = n.Faces[faces];
        const std::uint16_t corners[3] = {ours.a, ours.b, ours.c};
        for (int k = 0; k < 3; ++k) {
          const aiVector3D& p = mesh->mVertices[face.mIndices[k]];
          const TVec3& q = n.Vertices[corners[k]];
          // Floats are compared exactly, with no tolerance.
          EXPECT_EQ(p.x, q.x);
          EXPECT_EQ(p.y, q.y);
          EXPECT_EQ(p.z, q.z);
          used.emplace(p.x, p.y, p.z);
          if (material && texture) {
            ASSERT_TRUE(mesh->HasTextureCoords(0));
            // The reader's own vertex index selects the texture coordinate; its x and y must equal
            // the u and v of our matching corner.
            const aiVector3D& t = mesh->mTextureCoords[0][face.mIndices[k]];
            EXPECT_EQ(t.x, n.TexCoords1[corners[k]].u);
            EXPECT_EQ(t.y, n.TexCoords1[corners[k]].v);
          }
        }
      }
    }
    EXPECT_EQ(faces, n.Faces.size());
    EXPECT_EQ(used.size(), n.Vertices.size());
  }
}

}  // namespace
}  // namespace dravik
