// zypdump's listing of a small file, compared with a golden text: measured and scanned records,
// first names of several kinds, an unknown type, tagged and untagged records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using namespace test;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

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

}  // namespace
}  // namespace dravik
