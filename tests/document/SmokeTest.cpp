/*
 * Round-trips a hand-built file with three strings, an XGroup of two records, a type the library
 * does not know, and the root in slot 2. Loading counts three containers, reads the unknown type
 * as XNone and puts the strings after an added entry 0, so "alpha" lands at 2. Saving must give
 * back the input bytes.
 */
#include <gtest/gtest.h>

#include "document/ZypLib.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Body;
using test::ZypFileBuilder;

TEST(Smoke, CanonicalFileSavesToIdenticalBytes) {
  ZypFileBuilder b;
  b.strings = {"beta", "alpha", "gamma"};
  auto& t = b.AddType("XGroup");
  t.records.push_back({true, Body({1, 2, 3})});
  t.records.push_back({true, Body({4})});
  auto& u = b.AddType("SomethingUnknown");
  u.records.push_back({true, Body({9, 9})});
  b.rootIndex = 2;
  const auto file = b.Build();

  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(file, false));
  EXPECT_EQ(doc.LoadedCount, 3);
  ASSERT_NE(doc.Root, nullptr);
  EXPECT_EQ(doc.Root->Id, 2);
  EXPECT_EQ(doc.Containers[3]->Type, XTypes::XNone);
  EXPECT_EQ(doc.Strings.size(), 4u);
  EXPECT_EQ(doc.Strings[2], "alpha");
  EXPECT_EQ(doc.SaveToBytes(), file);
}

}  // namespace
}  // namespace dravik
