#include <gtest/gtest.h>

#include <string>

#include "schema/ExportMerge.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;

struct Editions {
  bool flags[8];
  static Editions Now() { return {{IsQ3D, IsQUT, IsQB, IsQ4, IsQP, IsQC, IsQS, IsQGC}}; }
  bool operator==(const Editions& o) const { return std::equal(flags, flags + 8, o.flags); }
};

// Puts the flags back as the test found them.
struct EditionScope {
  Editions saved = Editions::Now();
  ~EditionScope() {
    IsQ3D = saved.flags[0], IsQUT = saved.flags[1], IsQB = saved.flags[2], IsQ4 = saved.flags[3];
    IsQP = saved.flags[4], IsQC = saved.flags[5], IsQS = saved.flags[6], IsQGC = saved.flags[7];
  }
};

// A group holding a strip set: loading it sets IsQB.
Bytes StripFile() {
  test::ZypFileBuilder b;
  b.strings = {"strips"};
  Bytes group{0, 0, 0};
  test::PutVar(group, 1);
  test::PutVar(group, 2);
  b.AddType("XGroup").records.push_back({true, group});
  Bytes strips{0, 0, 0};
  test::PutVar(strips, 0);  // no strips
  b.AddType("XIndexedTriangleStripSet").records.push_back({true, strips});
  return b.Build();
}

TEST(LoadOtherDocument, KeepsTheEditionFlagsTheLoadWouldChange) {
  EditionScope scope;
  SetEditionFlags(Edition::QUT);
  const Editions before = Editions::Now();
  test::TempDir dir;
  test::WriteFileBytes(dir.File("strips.zyp"), StripFile());

  // The loader itself turns IsQB on for such a file.
  {
    TZyp plain;
    std::string caption;
    plain.LoadZypFileName(dir.File("strips.zyp"), caption, false);
    ASSERT_TRUE(IsQB);
    SetEditionFlags(Edition::QUT);
  }
  TZyp other;
  TEditResult r = LoadOtherDocument(dir.File("strips.zyp"), other);
  EXPECT_TRUE(r.Done()) << r.Error;
  EXPECT_TRUE(Editions::Now() == before);
  ASSERT_NE(other.Root, nullptr);
  EXPECT_EQ(other.Containers.Count(), 3);
}

TEST(LoadOtherDocument, RefusesWhatCannotBeMerged) {
  EditionScope scope;
  SetEditionFlags(Edition::Q4);
  const Editions before = Editions::Now();
  test::TempDir dir;
  const Bytes whole = StripFile();
  test::ZypFileBuilder rootless;
  rootless.rootIndex = 0;
  rootless.AddType("XGroup").records.push_back({true, Bytes{0, 0, 0, 0, 0}});
  test::ZypFileBuilder badStrings;
  badStrings.stringCountOverride = 1000;  // runs past the file
  badStrings.AddType("XGroup").records.push_back({true, Bytes{0, 0, 0, 0, 0}});
  struct Case {
    const char* what;
    Bytes file;  // empty: no file at all
    const char* reason;
  };
  const Case cases[] = {
      {"a missing file", {}, "could not be read"},
      {"a file shorter than a header", test::Truncate(whole, 20), "could not be read"},
      {"a load that reported an error", badStrings.Build(), "was not read completely"},
      {"a load that stopped early", test::Truncate(whole, whole.size() - 6),
       "slot 2 of the container list is empty"},
      {"a document without a root", rootless.Build(), "has no root"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::InstalledFakeUiLinks links;
    const std::string name = dir.File("other.zyp");
    std::filesystem::remove(name);
    if (!k.file.empty()) test::WriteFileBytes(name, k.file);
    TZyp other;
    TEditResult r = LoadOtherDocument(name, other);
    EXPECT_FALSE(r.Done());
    EXPECT_NE(r.Error.find(k.reason), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find("other.zyp"), std::string::npos) << r.Error;
    EXPECT_TRUE(Editions::Now() == before);
  }
}

}  // namespace
}  // namespace dravik
