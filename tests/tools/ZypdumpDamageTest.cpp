// zypdump on damaged variants of the sample: the damage is named on standard error and the command
// ends with 1, whatever it was asked to do; what can be read is still listed, shown and exported,
// and a damaged crate can be repaired by an import. A variant the project's own import would
// write, and one with a vertex no face uses, are no damage at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "document/ZypLib.h"
#include "models/Zyp3DFile.h"
#include "support/CubeModel.h"
#include "support/FakeUiLinks.h"
#include "support/RunCommand.h"
#include "support/SampleFile.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using namespace test;

struct TRun {
  int status = -1;
  std::string out, err;
};

class ZypdumpDamage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteSampleFile(dir_.File("demo.zyp"))); }

  std::string File(const std::string& name) const { return dir_.File(name); }

  // zypdump with its arguments (file names quoted by the caller's Quote).
  TRun Zypdump(const std::string& arguments) const {
    TRun run;
    const std::string err = File("err.txt");
    run.out = RunCommand(std::string(ZYPDUMP) + " " + arguments + " 2>" + Quote(err), &run.status);
    const Bytes bytes = ReadFileBytes(err);
    run.err.assign(bytes.begin(), bytes.end());
    return run;
  }
  static std::string Quote(const std::string& path) { return "'" + path + "'"; }
  std::string Q(const std::string& name) const { return Quote(File(name)); }

  // The sample with a change made through the document, saved under a name of its own.
  void Variant(const std::string& name, const std::function<void(TZyp&)>& change) const {
    TZyp doc;
    FakeUiLinks ui;
    std::string caption;
    ASSERT_TRUE(doc.LoadZypFileName(File("demo.zyp"), Edition::Q3D, caption, false, ui));
    change(doc);
    doc.SaveToFile(File(name));
  }
  // The crate's coordinate set (container 22) holding these points of the sample's 24.
  void Coordinates(const std::string& name, std::size_t count) const {
    Variant(name, [count](TZyp& doc) {
      TContainer* coords = doc.Containers[22];
      ASSERT_EQ(coords->Type, XTypes::XCoord3fSet);
      Bytes points(coords->Bytes().begin() + TContainer::Body() + 1, coords->Bytes().end());
      points.resize(count * 12, 0);
      coords->SetArray(points, static_cast<std::uint32_t>(count), 12);
    });
  }

 private:
  TempDir dir_;
};

// Both crates of the model are shown, each with its 12 faces over its vertices.
bool BothCratesShown(const std::string& mesh, int vertices = 24) {
  const std::string v = " v=" + std::to_string(vertices) + " f=12";
  return mesh.find("SH \"Crate\" #10" + v) != std::string::npos &&
         mesh.find("SH \"Small crate\" #11" + v) != std::string::npos;
}

TEST_F(ZypdumpDamage, TheSampleCutByOneByteSaysSoForEveryCommand) {
  Bytes file = ReadFileBytes(File("demo.zyp"));
  file.pop_back();
  WriteFileBytes(File("cut.zyp"), file);
  const std::string damage = "XTexCoord2fSet [25] ends after 23 of its 24 texture coordinates\n";

  const TRun listing = Zypdump(Q("cut.zyp"));
  EXPECT_EQ(listing.status, 1);
  EXPECT_EQ(listing.err, damage);
  EXPECT_NE(listing.out.find("container 25 XTexCoord2fSet"), std::string::npos);

  const TRun mesh = Zypdump("--mesh 1 " + Q("cut.zyp"));
  EXPECT_EQ(mesh.status, 1);
  EXPECT_TRUE(BothCratesShown(mesh.out)) << mesh.out;
  EXPECT_NE(mesh.out.find("damage: " + damage), std::string::npos) << mesh.out;
  EXPECT_NE(mesh.out.find("damage: XShape [11] \"Small crate\" is drawn without its texture "
                          "coordinates: its faces use 24 vertices, and it has 23 texture "
                          "coordinates\n"),
            std::string::npos)
      << mesh.out;

  for (const std::string& command :
       {"--image 15 " + Q("crate.tga"), "--export 10 " + Q("crate.zyp"), std::string("--tree")}) {
    SCOPED_TRACE(command);
    const TRun run = Zypdump(command + " " + Q("cut.zyp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, damage.size()), damage);
  }
}

// A vertex no face uses is no damage: both crates are shown and exported whole.
TEST_F(ZypdumpDamage, AnUnusedVertexChangesNothing) {
  Coordinates("unused.zyp", 25);
  const TRun mesh = Zypdump("--mesh 1 " + Q("unused.zyp"));
  EXPECT_EQ(mesh.status, 0) << mesh.err;
  EXPECT_TRUE(BothCratesShown(mesh.out, 25)) << mesh.out;
  EXPECT_EQ(mesh.out.find("damage:"), std::string::npos) << mesh.out;

  const TRun exported = Zypdump("--export-zyp3d 5 " + Q("model.zyp3d") + " " + Q("unused.zyp"));
  EXPECT_EQ(exported.status, 0) << exported.err;
  const TZyp3DModel model = LoadZyp3D(ReadFileBytes(File("model.zyp3d")), nullptr);
  ASSERT_TRUE(model.Ok()) << model.Reason;
  ASSERT_TRUE(model.Root);
  int crates = 0;
  std::function<void(const TMesh&)> count = [&](const TMesh& n) {
    if (n.Kind == "SH" && n.Faces.size() == 12 && n.Vertices.size() == 25) ++crates;
    for (const auto& child : n.Children)
      if (child) count(*child);
  };
  count(*model.Root);
  EXPECT_EQ(crates, 2);
}

// Faces that name vertices the crate lacks are named at the open and at the build; the crate cannot
// go out, but a 3DS import repairs it.
TEST_F(ZypdumpDamage, ACrateWhoseFacesLackVerticesIsNamedAndCanBeRepaired) {
  Coordinates("cut.zyp", 20);
  const std::string damage =
      "XIndexSet [21] has faces that use 24 vertices, but XCoord3fSet [22] "
      "holds 20\n";
  const TRun listing = Zypdump(Q("cut.zyp"));
  EXPECT_EQ(listing.status, 1);
  EXPECT_EQ(listing.err, damage);

  const TRun mesh = Zypdump("--mesh 10 " + Q("cut.zyp"));
  EXPECT_EQ(mesh.status, 1);
  EXPECT_NE(mesh.out.find("damage: XShape [10] \"Crate\" is not shown: its faces use 24 vertices, "
                          "but it has 20\n"),
            std::string::npos)
      << mesh.out;

  for (const char* option : {"--export-3ds 10", "--export-zyp3d 5"}) {
    SCOPED_TRACE(option);
    const TRun run = Zypdump(std::string(option) + " " + Q("out") + " " + Q("cut.zyp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"Crate\""), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(File("out")));
  }

  WriteFileBytes(File("cube.3ds"), UntexturedCube3ds());
  const TRun import = Zypdump("--import-3ds 10 " + Q("cube.3ds") + " --resave " + Q("fixed.zyp") +
                              " " + Q("cut.zyp"));
  // The open still names what it found; the import itself says nothing.
  EXPECT_EQ(import.status, 1);
  EXPECT_EQ(import.err, damage);
  const TRun fixed = Zypdump("--mesh 1 " + Q("fixed.zyp"));
  EXPECT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_NE(fixed.out.find("SH \"Crate\" #10 v=8 f=12"), std::string::npos) << fixed.out;
  EXPECT_EQ(fixed.out.find("damage:"), std::string::npos) << fixed.out;
}

// A mesh without texture coordinates imported into the textured crate gives it a zero pair for
// each vertex: the crates stay in view, and nothing is said.
TEST_F(ZypdumpDamage, AnImportWithoutTextureCoordinatesKeepsTheCratesInView) {
  WriteFileBytes(File("cube.3ds"), UntexturedCube3ds());
  const TRun import = Zypdump("--import-3ds 10 " + Q("cube.3ds") + " --resave " +
                              Q("imported.zyp") + " " + Q("demo.zyp"));
  EXPECT_EQ(import.status, 0) << import.err;
  const TRun mesh = Zypdump("--mesh 1 " + Q("imported.zyp"));
  EXPECT_EQ(mesh.status, 0) << mesh.err;
  EXPECT_NE(mesh.out.find("SH \"Crate\" #10 v=8 f=12 tex=14"), std::string::npos) << mesh.out;
  EXPECT_NE(mesh.out.find("SH \"Small crate\" #11 v=8 f=12 tex=14"), std::string::npos) << mesh.out;
  EXPECT_EQ(mesh.err, "");
}

// A command that cannot run on the container it is given says why, naming it, and ends with 1.
TEST_F(ZypdumpDamage, AnExchangeThatCannotRunSaysWhyByName) {
  WriteFileBytes(File("cube.3ds"), UntexturedCube3ds());
  struct Case {
    std::string arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--export-3ds 15 " + Q("out.3ds"),
       "XImage [15] \"crate.tga\" is not exported: it makes no model in the 3D view\n"},
      {"--import-3ds 5 " + Q("cube.3ds"),
       "Can not import a mesh into XGroup [5] \"Root\": only an XShape or an XCollisionGeometry "
       "takes one\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TRun run = Zypdump(c.arguments + " " + Q("demo.zyp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.says);
  }
}

}  // namespace
}  // namespace dravik
