#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Nodes are linked by their numbers in the store; the numbers of a large tree cross many blocks,
// which a large tree takes from slabs of many blocks: this one crosses the first slabs.
TEST(ClassNodeStore, LinksHoldAcrossBlocks) {
  const auto captions = [](const TClassNode& parent) {
    std::vector<std::string> out;
    for (const TNodeRef& child : parent.Children()) out.push_back(child->Caption());
    return out;
  };
  TClassTree tree;
  for (int round = 0; round < 2; ++round) {  // the second after a clear, in reused blocks
    TClassNode* a = tree.Root.Add("a");
    TClassNode* b = tree.Root.Add("b");
    std::vector<std::string> wantA, wantB;
    for (int i = 0; i < 500000; ++i) {
      TClassNode* parent = i % 2 ? b : a;
      TClassNode* child = parent->Add(std::to_string(i));
      (i % 2 ? wantB : wantA).push_back(std::to_string(i));
      if (i % 997 == 0) child->Add("below " + std::to_string(i));
      ASSERT_EQ(static_cast<TClassNode*>(child->Parent), parent) << i;
      ASSERT_EQ(child->Row(), static_cast<std::size_t>(i / 2)) << i;
    }
    EXPECT_EQ(captions(*a), wantA);
    EXPECT_EQ(captions(*b), wantB);
    EXPECT_EQ(b->Children()[124999]->Caption(), "249999");
    EXPECT_EQ(b->Children().back()->Caption(), "499999");
    EXPECT_EQ(a->Children()[1994 / 2]->Children().front()->Caption(), "below 1994");
    EXPECT_EQ(static_cast<TClassNode*>(tree.Root.Children().back()->Parent), &tree.Root);
    EXPECT_EQ(tree.Root.Parent, nullptr);

    TClassTree copy;
    TClassNode* b2 = copy.CopySubtree(*b, &copy.Root);
    EXPECT_EQ(captions(*b2), wantB);
    EXPECT_EQ(b2->Children()[997 / 2]->Children().front()->Caption(), "below 997");
    tree.ClearNodes();
  }
}

// Labels are texts the store holds by their address: each node shows its own, however the
// addresses fall, and a cleared tree numbers its labels afresh.
TEST(ClassNodeStore, StaticLabelsKeepTheirOwnText) {
  // Labels a multiple of 512 bytes apart meet in a lookup by address; labels 16 bytes apart do not.
  static const char meeting[3][512] = {"first", "second", "third"};
  static const char apart[2][16] = {"fourth", "fifth"};
  // The second round, after a clear, begins with a label the first did not use, so that it takes
  // the number a label of the first round had.
  const std::vector<std::vector<const char*>> rounds = {
      {apart[0], meeting[0], meeting[1], meeting[0], meeting[2], meeting[1]},
      {apart[1], apart[0], meeting[2], meeting[0]}};
  TClassTree tree;
  for (const auto& labels : rounds) {
    std::vector<TClassNode*> nodes;
    for (const char* label : labels) nodes.push_back(tree.AddStaticText(&tree.Root, label));
    for (std::size_t n = 0; n < nodes.size(); ++n) EXPECT_EQ(nodes[n]->Caption(), labels[n]) << n;
    tree.ClearNodes();
  }
}

TEST(ClassNodeStore, ReplaceNodeTakesTheOldPlace) {
  TClassTree tree;
  TClassNode* p = tree.Root.Add("p");
  TClassNode* x = p->Add("x");
  TClassNode* y = p->Add("y");
  TClassNode* z = p->Add("z");
  const auto shown = [&] {
    std::string out;
    for (const TNodeRef& c : p->Children()) out += c->Caption() + std::to_string(c->Row());
    return out;
  };
  TClassNode* w = p->Add("w");
  tree.ReplaceNode(*y, *w);  // a middle child
  EXPECT_EQ(shown(), "x0w1z2");
  EXPECT_EQ(y->Parent, nullptr);
  TClassNode* v = p->Add("v");
  tree.ReplaceNode(*z, *v);  // the last
  EXPECT_EQ(shown(), "x0w1v2");
  EXPECT_EQ(p->Children().back().get(), v);
  TClassNode* u = p->Add("u");
  tree.ReplaceNode(*x, *u);  // the first
  EXPECT_EQ(shown(), "u0w1v2");
  EXPECT_EQ(static_cast<TClassNode*>(u->Parent), p);
}

}  // namespace
}  // namespace dravik
