// zypdump's listing of a small file, compared with a golden text: measured and scanned records,
// first names of several kinds, an unknown type, tagged and untagged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using namespace test;

// With DRAVIK_UPDATE_GOLDEN set, the golden file is rewritten from the output (review the diff).
std::string Golden(const char* name, const std::string& actual) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name;
  if (std::getenv("DRAVIK_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ZypdumpListing, MatchesTheGoldenText) {
  ZypFileBuilder b;
  b.strings = {"root", "beta", "idx"};
  b.rootIndex = 1;
  auto& groups = b.AddType("XGroup");
  {
    Bytes g = Body({});
    PutVar(g, 0);  // transform
    PutVar(g, 0);  // childs
    for (int i = 0; i < 4; ++i) PutF32(g, 1.5f);
    PutU32(g, 0);
    PutVar(g, 1);  // "root"
    groups.records.push_back({true, g});
  }
  auto& sets = b.AddType("XIndexSet");
  {
    Bytes s = Body({});
    PutVar(s, 3);
    for (int i = 0; i < 3; ++i) PutU16(s, static_cast<std::uint16_t>(i));
    sets.records.push_back({true, s});
  }
  auto& cull = b.AddType("XCullFace");
  cull.records.push_back({true, Body({1, 0, 0, 0})});
  auto& unknown = b.AddType("SomethingElse");
  unknown.records.push_back({true, Body({2, 7, 7})});
  TempDir dir;
  const std::string file = dir.File("golden.zyp");
  WriteFileBytes(file, b.Build());
  const std::string listing = RunCommand(std::string(ZYPDUMP) + " " + file);
  EXPECT_EQ(listing, Golden("listing.txt", listing));
  const std::string tree = RunCommand(std::string(ZYPDUMP) + " --tree " + file);
  EXPECT_EQ(tree, Golden("tree.txt", tree));
}

// A listing of many pieces is the same, byte for byte and in its status, made by one thread or by
// several while the file loads; the damage the open finds reaches standard error before the
// listing's first line. A file cut in its middle lists what was read and the slots it did not
// fill, after the load's message.
TEST(ZypdumpListing, SameListingOnOneProcessorAsOnAll) {
  if (std::system("command -v taskset >/dev/null 2>&1") != 0) GTEST_SKIP() << "no taskset";
  constexpr int kSets = 9000;
  ZypFileBuilder b;
  auto& sets = b.AddType("XIndexSet");
  for (int i = 0; i < kSets; ++i) {
    Bytes s = Body({});
    PutVar(s, 3);
    for (int j = 0; j < 3; ++j) PutU16(s, static_cast<std::uint16_t>((i + j) % 7));
    sets.records.push_back({true, s});
  }
  Bytes coords = Body({});
  PutVar(coords, 5);  // five vertices claimed, one held
  for (int j = 0; j < 3; ++j) PutF32(coords, 0.5f);
  b.AddType("XCoord3fSet").records.push_back({true, coords});
  const Bytes whole = b.Build();
  TempDir dir;
  struct TCase {
    const char* name;
    std::size_t size;
    const char* firstLine;
    std::string lastLine;
  } const cases[] = {
      {"pieces.zyp", whole.size(),
       "\"pieces.zyp\": XCoord3fSet [9001] ends after 1 of its 5 vertices",
       "container 9001 XCoord3fSet size=16 tag=1 name=\"[5] <0.50; 0.50; 0.50> \""},
      {"cut.zyp", whole.size() / 2, nullptr, "container 9001 empty"},
  };
  for (const TCase& c : cases) {
    const std::string file = dir.File(c.name);
    WriteFileBytes(file, Bytes(whole.begin(), whole.begin() + static_cast<long>(c.size)));
    int oneStatus = -1, allStatus = -1;
    const std::string one =
        RunCommand("taskset -c 0 " + std::string(ZYPDUMP) + " " + file + " 2>&1", &oneStatus);
    const std::string all = RunCommand(std::string(ZYPDUMP) + " " + file + " 2>&1", &allStatus);
    EXPECT_EQ(oneStatus, 3) << c.name;
    EXPECT_EQ(allStatus, 3) << c.name;
    EXPECT_TRUE(one == all) << c.name << ": the listings differ";
    const std::size_t header = all.find("header ");
    ASSERT_NE(header, std::string::npos) << c.name;
    if (c.firstLine) {
      EXPECT_EQ(all.substr(0, all.find('\n')), c.firstLine);
    }
    // The strings, the types and one line a slot.
    EXPECT_EQ(std::count(all.begin() + static_cast<long>(header), all.end(), '\n'),
              1 + 2 + kSets + 1)
        << c.name;
    const std::string last = all.substr(all.rfind('\n', all.size() - 2) + 1);
    EXPECT_EQ(last, c.lastLine + "\n") << c.name;
    // The slots read stand before those that were not, each in its place.
    const std::size_t firstEmpty = all.find(" empty\n");
    if (firstEmpty != std::string::npos) {
      const std::size_t line = all.rfind('\n', firstEmpty) + 1;
      const int slot = std::stoi(all.substr(line + std::strlen("container ")));
      EXPECT_GT(slot, 1000) << c.name;
      EXPECT_NE(all.find("container " + std::to_string(slot - 1) + " XIndexSet "),
                std::string::npos)
          << c.name;
    }
  }
}

// A load that stops prints its message on standard error as the window shows it: the first line,
// then the file, the container and the offset in it, and what ran past the end. What was read is
// still listed: the command did its work, with a report (status 3).
TEST(ZypdumpListing, LoadErrorPrintsItsReason) {
  ZypFileBuilder b;
  b.AddType("XIndexSet").records.push_back({true, Body({3, 1, 0, 2, 0, 3, 0})});
  Bytes file = b.Build();
  file.resize(file.size() - 2);
  TempDir dir;
  const std::string name = dir.File("cut.zyp");
  WriteFileBytes(name, file);
  int status = -1;
  const std::string errors =
      RunCommand(std::string(ZYPDUMP) + " " + name + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(errors,
            "Error \"EReadError\" in LoadZypFileName() on [0] \n"
            "In \"cut.zyp\", container 1 (XIndexSet): read of 6 bytes past the end at offset " +
                std::to_string(file.size() - 4) + " of " + std::to_string(file.size()) + "\n");
}

// The walk's messages of --tree name the file on the line under their first, and end the command
// with 3.
TEST(ZypdumpListing, WalkErrorsNameTheFile) {
  ZypFileBuilder b;
  b.rootIndex = 1;
  Bytes group = Body({});
  PutVar(group, 2);  // transform
  PutVar(group, 0);  // childs
  for (int i = 0; i < 4; ++i) PutF32(group, 0.0f);
  PutU32(group, 0);
  PutVar(group, 0);  // name
  b.AddType("XGroup").records.push_back({true, group});
  b.AddType("XTransform").records.push_back({true, Body({1, 2})});  // far too short
  TempDir dir;
  const std::string name = dir.File("walk.zyp");
  WriteFileBytes(name, b.Build());
  int status = -1;
  const std::string errors =
      RunCommand(std::string(ZYPDUMP) + " --tree " + name + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 3);
  const std::string first =
      "Error \"EReadError\" in AddClassTree() on XTransform [2] \nIn \"walk.zyp\": read of ";
  EXPECT_EQ(errors.substr(0, first.size()), first) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
}

// --resave under a file-size limit of nothing (`ulimit -f 0`): the save fails as a write error,
// reported with the file and the reason and ending with 1, not with the signal such a write
// raises; the old file stays.
TEST(ZypdumpListing, ResaveBeyondTheFileSizeLimitIsAnError) {
  ZypFileBuilder b;
  b.AddType("XCullFace").records.push_back({true, Body({1, 0, 0, 0})});
  TempDir dir;
  const std::string in = dir.File("in.zyp");
  const std::string out = dir.File("out.zyp");
  WriteFileBytes(in, b.Build());
  WriteFileBytes(out, {'o', 'l', 'd'});
  int status = -1;
  const std::string errors = RunCommand("ulimit -f 0; exec " + std::string(ZYPDUMP) + " --resave " +
                                            out + " " + in + " 2>&1 >/dev/null",
                                        &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors, "Cannot write \"" + out + "\": File too large\n");
  EXPECT_EQ(ReadFileBytes(out), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"in.zyp", "out.zyp"}));
}

}  // namespace
}  // namespace dravik
