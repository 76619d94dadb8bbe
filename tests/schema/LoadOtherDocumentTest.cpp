/*
 * Tests LoadOtherDocument, which reads another file into its own TZyp under an edition the caller
 * chooses. One test builds a file holding a group and an empty strip set, then checks that it
 * loads with three containers and that it takes the edition given plus the QB layouts. The other
 * test writes broken or absent files and checks that each is refused with a reason that names the
 * file.
 */
#include <gtest/gtest.h>

#include <string>

#include "schema/ExportMerge.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;

// A group holding a strip set: the file holds the QB layouts.
Bytes StripFile() {
  test::ZypFileBuilder b;
  // The file's string table holds a single entry.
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

TEST(LoadOtherDocument, ReadsAsTheEditionGivenAndAddsWhatTheFileHolds) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("strips.zyp"), StripFile());
  TZyp other;
  TEditResult r =
      LoadOtherDocument(dir.File("strips.zyp"), Edition::QUT, other, test::QuietLinks());
  EXPECT_TRUE(r.Done()) << r.Error;
  ASSERT_NE(other.Root, nullptr);
  EXPECT_EQ(other.Containers.Count(), 3);
  EXPECT_EQ(other.GetEdition().Chosen(), Edition::QUT);
  EXPECT_TRUE(other.IsQUT());
  EXPECT_TRUE(other.IsQB()) << "the strip set brings the QB layouts";
}

TEST(LoadOtherDocument, RefusesWhatCannotBeMerged) {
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
  // Each case is a file body and a phrase the error message must contain. An empty body means no
  // file is written at all.
  const Case cases[] = {
      {"a missing file", {}, "could not be read"},
      {"a file shorter than a header", test::Truncate(whole, 20), "could not be read"},
      {"a load that reported an error", badStrings.Build(), "was not read completely"},
      {"a file that ends before its last container", test::Truncate(whole, whole.size() - 6),
       "was not read completely"},
      {"a document without a root", rootless.Build(), "has no root"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::FakeUiLinks links;
    const std::string name = dir.File("other.zyp");
    // Removes the previous case's file, so that the missing-file case really finds none.
    std::filesystem::remove(name);
    if (!k.file.empty()) test::WriteFileBytes(name, k.file);
    TZyp other;
    TEditResult r = LoadOtherDocument(name, Edition::Q4, other, links);
    EXPECT_FALSE(r.Done());
    // The message must name both the reason and the file, other.zyp.
    EXPECT_NE(r.Error.find(k.reason), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find("other.zyp"), std::string::npos) << r.Error;
  }
}

}  // namespace
}  // namespace dravik
