#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/ZypCntrLib.h"
#include "schema/SchemaWalk.h"

namespace dravik {
namespace {

TEST(ClassNodeStore, TextsOfEverySizeReadBackWhole) {
  // Larger than a block of texts, at a block's end, and around them.
  const std::string sizes[] = {std::string(),
                               std::string("a"),
                               std::string(300 * 1024, 'b'),
                               std::string("after the large one"),
                               std::string((256 * 1024) - 5, 'c'),
                               std::string("d"),
                               std::string(1024 * 1024, 'e'),
                               std::string()};
  TClassTree tree;
  std::vector<TClassNode*> nodes;
  for (int round = 0; round < 2; ++round) {
    nodes.clear();
    for (const std::string& text : sizes) nodes.push_back(tree.Root.Add(text));
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->Caption(), sizes[i]) << i;
    // A cleared tree is used again from the start.
    tree.ClearNodes();
    EXPECT_EQ(tree.NodesMade(), 0u);
    EXPECT_TRUE(tree.Root.Children().empty());
  }
}

TEST(ClassNodeStore, ContainerCaptionsSurviveCopiesAndEdits) {
  TContainers list;
  TContainer group(&list, 12);
  group.Type = XTypes::XGroup;
  auto source = std::make_unique<TClassTree>();
  TClassNode* named = source->AddNamedContainer(&source->Root, "Link: ", "alpha", 3, &group);
  TClassNode* plain = source->AddNamedContainer(&source->Root, nullptr, "", 3, &group);
  named->Add("below");
  EXPECT_EQ(named->Caption(), "Link: XGroup [12] \"alpha\"");
  EXPECT_EQ(plain->Caption(), "XGroup [12]");

  // A copy into another tree outlives the tree it came from.
  TClassTree target;
  TClassNode* copy = target.CopySubtree(*named, &target.Root);
  source.reset();
  EXPECT_EQ(copy->Caption(), "Link: XGroup [12] \"alpha\"");
  EXPECT_EQ(copy->AsContainer(), &group);
  ASSERT_EQ(copy->Children().size(), 1u);
  EXPECT_EQ(copy->Children()[0]->Caption(), "below");

  // A caption set replaces the made one; data set keeps what was shown.
  copy->SetCaption("renamed");
  EXPECT_EQ(copy->Caption(), "renamed");
  TClassNode* second = target.AddNamedContainer(&target.Root, "Item ", "beta", 3, &group);
  second->SetData(TNodeData{});
  EXPECT_EQ(second->Caption(), "Item XGroup [12] \"beta\"");
  EXPECT_EQ(second->AsContainer(), nullptr);
}

}  // namespace
}  // namespace dravik
