// zypdump on damaged variants of the sample: the damage is named on standard error, once, and a
// command that still did its work ends with 3, whatever it was asked to do; what can be read is
// still listed, shown and exported, and a damaged crate can be repaired by an import. A variant the
// project's own import would write, and one with a vertex no face uses, are no damage at all. A
// sample that ends before its last container, or whose type table counts otherwise than its header,
// says so; what it holds may be exported, an empty model is not. A container a command cannot take
// ends it with 2 and one message naming the file, the command's need and the container.
#include <gtest/gtest.h>

#include <algorithm>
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
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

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

// How many times a text stands in another.
std::size_t Count(const std::string& in, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
  return n;
}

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
  const std::string damage =
      "\"cut.zyp\": XTexCoord2fSet [25] ends after 23 of its 24 texture coordinates\n";
  const std::string leftOut =
      " is drawn without its texture coordinates: its faces use 24 "
      "vertices, and it has 23 texture coordinates\n";

  const TRun listing = Zypdump(Q("cut.zyp"));
  EXPECT_EQ(listing.status, 3);
  EXPECT_EQ(listing.err, damage);
  EXPECT_NE(listing.out.find("container 25 XTexCoord2fSet"), std::string::npos);

  // What the build leaves out goes with the damage the open named, to standard error; the open's
  // line is not repeated by the build that meets the same set.
  const TRun mesh = Zypdump("--mesh 1 " + Q("cut.zyp"));
  EXPECT_EQ(mesh.status, 3);
  EXPECT_TRUE(BothCratesShown(mesh.out)) << mesh.out;
  EXPECT_EQ(mesh.out.find("damage"), std::string::npos) << mesh.out;
  EXPECT_EQ(mesh.err, damage + "\"cut.zyp\": XShape [10] \"Crate\"" + leftOut +
                          "\"cut.zyp\": XShape [11] \"Small crate\"" + leftOut);

  for (const std::string& command :
       {"--image 15 " + Q("crate.tga"), "--export 10 " + Q("crate.zyp"), std::string("--tree"),
        "--export-zyp3d 5 " + Q("crate.zyp3d")}) {
    SCOPED_TRACE(command);
    const TRun run = Zypdump(command + " " + Q("cut.zyp"));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.substr(0, damage.size()), damage);
    EXPECT_EQ(Count(run.err, damage), 1u) << run.err;
  }
  for (const char* written : {"crate.tga", "crate.zyp", "crate.zyp3d"})
    EXPECT_TRUE(Exists(written)) << written;
}

// The sample cut where a container starts: every command says how far the file got, lists the
// containers it lacks as empty, shows and exports what it holds with status 3, and refuses what
// needs the containers it lacks. Cut before the model's root, the graph set makes no model: no
// empty model file is written for it.
TEST_F(ZypdumpDamage, TheSampleCutAtAContainerSaysHowFarItGot) {
  const Bytes whole = ReadFileBytes(File("demo.zyp"));
  // The sample's tagged containers start at its 5th; the 9th is a transform of the model.
  std::vector<std::size_t> tags;
  for (std::size_t at = 0; at + 4 <= whole.size(); ++at)
    if (std::equal(whole.begin() + static_cast<std::ptrdiff_t>(at),
                   whole.begin() + static_cast<std::ptrdiff_t>(at) + 4, "CTNR"))
      tags.push_back(at);
  ASSERT_EQ(tags.size(), 21u);
  WriteFileBytes(File("cut9.zyp"), Bytes(whole.begin(), whole.begin() + tags[4]));
  WriteFileBytes(File("cut5.zyp"), Bytes(whole.begin(), whole.begin() + tags[0]));

  const TRun listing = Zypdump(Q("cut9.zyp"));
  EXPECT_EQ(listing.status, 3);
  EXPECT_EQ(listing.err, "\"cut9.zyp\" ends after 8 of its 25 containers\n");
  EXPECT_NE(listing.out.find("container 8 XTransform"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("container 9 empty\n"), std::string::npos) << listing.out;

  struct Case {
    std::string command;
    int status;
    const char* written;  // the file the command writes, if any
    std::string says;     // after the load's line
  };
  const Case cases[] = {
      {"--tree", 3, nullptr, ""},
      {"--mesh 1", 3, nullptr, ""},
      {"--export-zyp3d 5 " + Q("part.zyp3d"), 3, "part.zyp3d", ""},
      {"--resave " + Q("again.zyp"), 1, nullptr,
       "The document cannot be saved: container 9 is missing (the file was not loaded "
       "completely)\nIn \"cut9.zyp\".\n"},
      {"--image 15 " + Q("crate.tga"), 2, nullptr,
       "\"cut9.zyp\": --image needs an XImage; there is no container 15\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const TRun run = Zypdump(c.command + " " + Q("cut9.zyp"));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "\"cut9.zyp\" ends after 8 of its 25 containers\n" + c.says);
    if (c.written) {
      EXPECT_TRUE(Exists(c.written));
    }
  }
  EXPECT_FALSE(Exists("again.zyp"));
  EXPECT_FALSE(Exists("crate.tga"));
  const TZyp3DModel part = LoadZyp3D(ReadFileBytes(File("part.zyp3d")), nullptr);
  ASSERT_TRUE(part.Ok()) << part.Reason;
  ASSERT_TRUE(part.Root);
  EXPECT_EQ(part.Root->Name, "Root");

  const TRun empty = Zypdump("--export-zyp3d 1 " + Q("empty.zyp3d") + " " + Q("cut5.zyp"));
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err,
            "\"cut5.zyp\" ends after 4 of its 25 containers\n"
            "\"cut5.zyp\": --export-zyp3d needs a container that makes a model in the "
            "3D view; XGraphSet [1] makes none\n");
  EXPECT_FALSE(Exists("empty.zyp3d"));
}

// A type table that counts more containers for one type than the header counts in all: the load
// names the record and reads no more than the header counts; one that counts fewer says which
// containers were not read. Both are reported, never taken for a whole document.
TEST_F(ZypdumpDamage, ATypeTableThatDisagreesWithTheHeaderIsNamed) {
  // The sample's fifth type record is its groups', 3 of its 25 containers.
  const std::size_t groupCount = 64 + 64 * 4 + 8;
  struct Case {
    std::uint32_t groups;
    const char* says;
  };
  const Case cases[] = {
      {1u << 28,
       "The type table of \"counts.zyp\" counts 268435478 containers, its header 25: the record of "
       "XGroup (268435456 containers) runs past the header's count, where the load stopped\n"},
      {1,
       "The type table of \"counts.zyp\" counts 23 containers, its header 25: containers 24 to 25 "
       "were not read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    Bytes file = ReadFileBytes(File("demo.zyp"));
    PatchU32(file, groupCount, c.groups);
    WriteFileBytes(File("counts.zyp"), file);
    const TRun run = Zypdump(Q("counts.zyp"));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.substr(0, std::string(c.says).size()), c.says) << run.err;
    const TRun resave = Zypdump("--resave " + Q("again.zyp") + " " + Q("counts.zyp"));
    EXPECT_EQ(resave.status, 1);
    EXPECT_FALSE(Exists("again.zyp"));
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
      "\"cut.zyp\": XIndexSet [21] has faces that use 24 vertices, but XCoord3fSet [22] "
      "holds 20\n";
  const TRun listing = Zypdump(Q("cut.zyp"));
  EXPECT_EQ(listing.status, 3);
  EXPECT_EQ(listing.err, damage);

  const TRun mesh = Zypdump("--mesh 10 " + Q("cut.zyp"));
  EXPECT_EQ(mesh.status, 3);
  EXPECT_EQ(mesh.err, damage +
                          "\"cut.zyp\": XShape [10] \"Crate\" is not shown: its faces use 24 "
                          "vertices, but it has 20\n");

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
  EXPECT_EQ(import.status, 3);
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

// A container a command cannot take, or an Id that names none, is one fault with one answer for
// every command: status 2, nothing written, and a message naming the file, what the command needs
// and the container.
TEST_F(ZypdumpDamage, AContainerACommandCannotTakeIsOneFault) {
  WriteFileBytes(File("cube.3ds"), UntexturedCube3ds());
  struct Case {
    std::string arguments;
    std::string says;
  };
  const Case cases[] = {
      {"--image 5 " + Q("out"),
       "--image needs an XImage; XGroup [5] \"Root [0.00; 0.00; 0.00; "
       "1.70]\" is not one"},
      {"--export-3ds 15 " + Q("out"),
       "--export-3ds needs a container that makes a model in the 3D view; XImage [15] "
       "\"crate.tga\" makes none"},
      {"--export-zyp3d 3 " + Q("out"),
       "--export-zyp3d needs a container that makes a model in the 3D view; XSampleData [3] "
       "\"Chime\" makes none"},
      {"--mesh 3",
       "--mesh needs a container that makes a model or an image; XSampleData [3] "
       "\"Chime\" makes neither"},
      {"--import-3ds 5 " + Q("cube.3ds") + " --resave " + Q("out"),
       "--import-3ds needs an XShape or an XCollisionGeometry; XGroup [5] \"Root\" is not one"},
      {"--mesh 26",
       "--mesh needs a container that makes a model or an image; there is no "
       "container 26"},
      {"--export 99 " + Q("out"), "--export needs a container; there is no container 99"},
      {"--delete 0", "--delete needs a container; there is no container 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TRun run = Zypdump(c.arguments + " " + Q("demo.zyp"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "\"demo.zyp\": " + c.says + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(Exists("out"));
  }
}

}  // namespace
}  // namespace dravik
