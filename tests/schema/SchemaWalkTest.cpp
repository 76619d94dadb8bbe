#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "document/CntrSet.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"
#include "support/FakeUiLinks.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::PutF32;
using test::PutI32;
using test::PutU16;
using test::PutVar;

using test::Header;

// The walk fixture under this file's name.
using Doc = test::WalkDoc;

// A group body: transform reference, child list, bounds, bound mode, name.
Bytes GroupBody(std::uint32_t transform, std::vector<std::uint32_t> childs, std::uint32_t name) {
  Bytes b = Header();
  PutVar(b, transform);
  PutVar(b, static_cast<std::uint32_t>(childs.size()));
  for (auto c : childs) PutVar(b, c);
  for (float f : {0.f, 1.f, 0.f, 2.5f}) PutF32(b, f);
  PutI32(b, 0);
  PutVar(b, name);
  return b;
}

TEST(SchemaWalk, NullAndUntypedContainers) {
  Doc d;
  TClassTree tree;
  EXPECT_EQ(AddClassTree(d.doc, nullptr, tree), &tree.Root);
  EXPECT_TRUE(tree.Root.Children().empty());

  TContainer* none = d.Add(XTypes::XNone, Header());
  EXPECT_EQ(d.Walk(none), "XNone [1]\n");
  TContainer placeholder(&d.doc.Containers, 0);
  EXPECT_EQ(AddClassTree(d.doc, &placeholder, tree), &tree.Root);
  EXPECT_TRUE(tree.Root.Children().empty());
}

TEST(SchemaWalk, GroupTreeWithTransformAndChildren) {
  Doc d(Edition::Q3D);
  TContainer* root = d.Add(XTypes::XGroup, GroupBody(0, {2}, 1));
  d.Add(XTypes::XGroup, GroupBody(0, {}, 2));
  EXPECT_EQ(d.Walk(root),
            "XGroup [1] \"alpha\"\n"
            "  childs [1]\n"
            "    XGroup [2] \"beta\"\n"
            "      Bounds = [0.00; 1.00; 0.00; 2.50]\n"
            "      BoundMode = kUpdateModeStatic\n"
            "      Name = beta\n"
            "  Bounds = [0.00; 1.00; 0.00; 2.50]\n"
            "  BoundMode = kUpdateModeStatic\n"
            "  Name = alpha\n");
  ASSERT_EQ(root->Childs.size(), 2u);
  EXPECT_EQ(root->Childs[0], nullptr);
  EXPECT_EQ(root->Childs[1], d.doc.Containers[2]);
  EXPECT_EQ(root->Name, "alpha");
  ASSERT_TRUE(root->SetHandle);
  EXPECT_EQ(root->SetHandle->Position, 4u);
}

TEST(SchemaWalk, NodeBoundsInEditionQCAddACaptionSuffixAndABoundBox) {
  Doc d(Edition::QC);
  Bytes b = Header();
  PutVar(b, 0);
  b.push_back(0);  // the byte QC has after the first reference
  PutVar(b, 0);
  for (float f : {0.f, 1.f, 0.f, 2.5f}) PutF32(b, f);  // shown in the caption, then passed
  for (float f : {-1.f, -2.f, -3.f, 1.f, 2.f, 3.f}) PutF32(b, f);
  PutI32(b, 1);
  PutI32(b, 0);  // passed
  PutVar(b, 3);
  TContainer* g = d.Add(XTypes::XGroup, b);
  EXPECT_EQ(d.Walk(g),
            "XGroup [1] \"gamma\" [0.00; 1.00; 0.00; 2.50]\n"
            "  BoundBox\n"
            "    MinVertex = <-1.00; -2.00; -3.00>\n"
            "    MaxVertex = <1.00; 2.00; 3.00>\n"
            "  BoundMode = kUpdateModeDynamic\n"
            "  Name = gamma\n");
}

TEST(SchemaWalk, ShapeLayoutFollowsTheEdition) {
  // XShape: skip 4; ->; ->; 5 bytes unless QP; one back in QGC; 2 more in QUT; node bounds.
  struct Case {
    Edition edition;
    int gap;  // bytes between the references and the bounds
  };
  const Case cases[] = {{Edition::Q3D, 5}, {Edition::QUT, 7}, {Edition::QP, 0}, {Edition::QGC, 4}};
  for (const auto& c : cases) {
    Doc d(c.edition);
    Bytes b = Header();
    b.insert(b.end(), 4, 0);
    PutVar(b, 0);
    PutVar(b, 0);
    b.insert(b.end(), static_cast<std::size_t>(c.gap), 0xEE);
    for (int i = 0; i < 4; ++i) PutF32(b, 1);
    PutI32(b, 2);
    PutVar(b, 1);
    TContainer* s = d.Add(XTypes::XShape, b);
    EXPECT_EQ(d.Walk(s),
              "XShape [1] \"alpha\"\n"
              "  Bounds = [1.00; 1.00; 1.00; 1.00]\n"
              "  BoundMode = kUpdateModeIgnore\n"
              "  Name = alpha\n")
        << static_cast<int>(c.edition);
  }
}

// A tiny script set for the engine's own rules.
const TScriptSet& TestScripts() {
  static const TScriptSet set = [] {
    TScriptSet s;
    // XIntResourceDetails: one value array of 16-bit values, then a 16-bit value.
    s.Add({XTypes::XIntResourceDetails}, {Array("Values", vkInt16), Field("After", vkInt16)});
    // XFloatResourceDetails: an array of strings, then a reference list.
    s.Add({XTypes::XFloatResourceDetails}, {Array("Texts", vkString), List("Items", kImgPlain)});
    // XGroup: one reference, then a value.
    s.Add({XTypes::XGroup}, {Ref(), Field("Tail", vkInt32)});
    return s;
  }();
  return set;
}

TEST(SchemaWalk, LargeArraysShowOnlyTheirNodeButStillConsumeTheirElements) {
  for (int count : {1000, 1001}) {
    Doc d;
    Bytes b = Header();
    PutVar(b, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) PutU16(b, static_cast<std::uint16_t>(i));
    PutU16(b, 4242);
    TContainer* c = d.Add(XTypes::XIntResourceDetails, b);
    TClassTree tree;
    TWalkOptions options;
    options.scripts = &TestScripts();
    BuildClassTree(d.doc, c, tree, options);
    ASSERT_EQ(tree.Root.Children().size(), 1u);
    const TClassNode& node = *tree.Root.Children()[0];
    ASSERT_EQ(node.Children().size(), 2u);
    EXPECT_EQ(node.Children()[0]->Caption(), Format("Values [%d]", {count}));
    EXPECT_EQ(node.Children()[0]->Children().size(), count == 1000 ? 1000u : 0u);
    EXPECT_NE(node.Children()[0]->AsSetCntr(), nullptr);
    EXPECT_EQ(node.Children()[1]->Caption(), "After = 4242");
    EXPECT_TRUE(tree.Errors.empty());
  }
}

TEST(SchemaWalk, SharedChildIsShownTwiceButRemappedOnce) {
  Doc d;
  TWalkOptions options;
  options.scripts = &TestScripts();
  Bytes list = Header();
  PutVar(list, 0);  // no texts
  PutVar(list, 2);
  PutVar(list, 2);
  PutVar(list, 2);
  TContainer* root = d.Add(XTypes::XFloatResourceDetails, list);
  Bytes leaf = Header();
  PutVar(leaf, 0);
  PutI32(leaf, 5);
  d.Add(XTypes::XGroup, leaf);
  EXPECT_EQ(d.Walk(root, options),
            "XFloatResourceDetails [1]\n"
            "  Items [2]\n"
            "    XGroup [2]\n"
            "      Tail = 5\n"
            "    XGroup [2]\n"
            "      Tail = 5\n");

  // A remap walk after a renumbering that kept every number.
  for (std::int32_t i = 1; i < d.doc.Containers.Count(); ++i) d.doc.Containers[i]->OldId = i;
  TClassTree tree;
  d.RemapWalk(root, tree, options);
  EXPECT_EQ(DumpClassTree(tree),
            "XFloatResourceDetails [1]\n"
            "  Items [2]\n"
            "    XGroup [2]\n"
            "      Tail = 5\n");
  EXPECT_TRUE(root->Processed);
  EXPECT_TRUE(d.doc.Containers[2]->Processed);
  EXPECT_EQ(d.RemapWalk(root, tree, options), nullptr) << "already rewritten";
}

TEST(SchemaWalk, ReferenceCyclesEndWithCompleteChildLinks) {
  Doc d;
  TWalkOptions options;
  options.scripts = &TestScripts();
  Bytes a = Header();
  PutVar(a, 2);
  PutI32(a, 1);
  Bytes b = Header();
  PutVar(b, 1);
  PutI32(b, 2);
  TContainer* first = d.Add(XTypes::XGroup, a);
  TContainer* second = d.Add(XTypes::XGroup, b);
  EXPECT_EQ(d.Walk(first, options),
            "XGroup [1]\n"
            "  XGroup [2]\n"
            "    XGroup [1]\n"
            "    Tail = 2\n"
            "  Tail = 1\n");
  ASSERT_EQ(first->Childs.size(), 1u);
  EXPECT_EQ(first->Childs[0], second);
  ASSERT_EQ(second->Childs.size(), 1u);
  EXPECT_EQ(second->Childs[0], first);

  for (std::int32_t i = 1; i < d.doc.Containers.Count(); ++i) d.doc.Containers[i]->OldId = i;
  TClassTree tree;
  d.RemapWalk(first, tree, options);
  EXPECT_TRUE(first->Processed && second->Processed);
  EXPECT_EQ(first->Childs[0], second) << "references kept their numbers";
}

TEST(SchemaWalk, AnErrorEndsOnlyTheFailingContainersScript) {
  Doc d;
  TWalkOptions options;
  options.scripts = &TestScripts();
  Bytes list = Header();
  PutVar(list, 0);
  PutVar(list, 2);
  PutVar(list, 9);  // no container 9
  PutVar(list, 2);
  TContainer* root = d.Add(XTypes::XFloatResourceDetails, list);
  Bytes shortLeaf = Header();
  PutVar(shortLeaf, 0);
  shortLeaf.push_back(1);  // Tail needs 4 bytes
  d.Add(XTypes::XGroup, shortLeaf);
  EXPECT_EQ(d.Walk(root, options),
            "XFloatResourceDetails [1]\n"
            "  Items [2]\n"
            "  error: Error \"EListError\" in AddClassTree() on XFloatResourceDetails [1] \n");

  // The reference past the end ends the list's script; a truncated child reports itself and its
  // parent goes on.
  Bytes list2 = Header();
  PutVar(list2, 0);
  PutVar(list2, 2);
  PutVar(list2, 2);
  PutVar(list2, 2);
  d.doc.Containers[1]->LoadFromStream(list2);
  EXPECT_EQ(d.Walk(root, options),
            "XFloatResourceDetails [1]\n"
            "  Items [2]\n"
            "    XGroup [2]\n"
            "      error: Error \"EReadError\" in AddClassTree() on XGroup [2] \n"
            "    XGroup [2]\n"
            "      error: Error \"EReadError\" in AddClassTree() on XGroup [2] \n");

  // Shown, each error keeps its reason on a second line: what ran past the end, and where.
  test::FakeUiLinks ui;
  ShowWalkErrors(d.tree, ui);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "Error \"EReadError\" in AddClassTree() on XGroup [2] \n"
            "read of 4 bytes past the end at offset 4 of 5");
  EXPECT_EQ(ui.messages[0].caption, kCaptionError);
}

TEST(SchemaWalk, DeepChainsAndExplodingGraphsEnd) {
  {
    // A chain deeper than the limit: no stack exhaustion, one error.
    Doc d;
    TWalkOptions options;
    options.scripts = &TestScripts();
    const int n = 5000;
    for (int i = 1; i <= n; ++i) {
      Bytes b = Header();
      PutVar(b, i < n ? static_cast<std::uint32_t>(i + 1) : 0u);
      PutI32(b, i);
      d.Add(XTypes::XGroup, b);
    }
    TClassTree tree;
    options.visits = &d.visits;
    BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
    ASSERT_EQ(tree.Errors.size(), 1u);
    EXPECT_NE(tree.Errors[0].Message.find("nested more than"), std::string::npos);
    EXPECT_LE(d.visits.VisitedCount, options.maxDepth + 1);
    EXPECT_GT(d.visits.VisitedCount, 100);
  }
  {
    // Every level references the next twice: 2^40 paths. The budget stops the repetition.
    Doc d;
    TWalkOptions options;
    options.scripts = &TestScripts();
    options.nodeBudget = 20000;
    const int n = 40;
    for (int i = 1; i <= n; ++i) {
      Bytes b = Header();
      PutVar(b, 0);
      if (i < n) {
        PutVar(b, 2);
        PutVar(b, static_cast<std::uint32_t>(i + 1));
        PutVar(b, static_cast<std::uint32_t>(i + 1));
      } else {
        PutVar(b, 0);
      }
      d.Add(XTypes::XFloatResourceDetails, b);
    }
    TClassTree tree;
    options.visits = &d.visits;
    BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
    EXPECT_TRUE(tree.BudgetReported);
    EXPECT_EQ(d.visits.VisitedCount, n);
    for (int i = 1; i < n; ++i) EXPECT_EQ(d.doc.Containers[i]->Childs.size(), 2u) << i;
  }
}

// A reference list in the test scripts: no texts, then the references.
Bytes ListBody(std::vector<std::uint32_t> items) {
  Bytes b = Header();
  PutVar(b, 0);
  PutVar(b, static_cast<std::uint32_t>(items.size()));
  for (auto i : items) PutVar(b, i);
  return b;
}

// A group in the test scripts: one reference and the tail value.
Bytes RefBody(std::uint32_t ref, std::int32_t tail) {
  Bytes b = Header();
  PutVar(b, ref);
  PutI32(b, tail);
  return b;
}

// A group of the renaming scripts below: its reference, the string index of its name, a value.
Bytes RefThenName(std::uint32_t ref, std::uint32_t name) {
  Bytes b = Header();
  PutVar(b, ref);
  PutVar(b, name);
  PutI32(b, 1);
  return b;
}

TEST(SchemaWalk, RepeatsBuiltOnDemandShowTheWholeTree) {
  struct Case {
    const char* name;
    bool testScripts;
    std::function<void(Doc&)> make;  // container 1 is walked
    bool defers;                     // a repeat waits to be asked for
  };
  const Case cases[] = {
      {"lists sharing sub-lists", true,
       [](Doc& d) {
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2, 3}));
         d.Add(XTypes::XFloatResourceDetails, ListBody({3, 3}));
         d.Add(XTypes::XGroup, RefBody(0, 7));
       },
       true},
      {"named groups sharing a named group", false,
       [](Doc& d) {
         d.Add(XTypes::XGroup, GroupBody(0, {2, 3, 3}, 1));
         d.Add(XTypes::XGroup, GroupBody(0, {3}, 2));
         d.Add(XTypes::XGroup, GroupBody(0, {}, 3));
       },
       true},
      {"a shared child that fails", true,
       [](Doc& d) {
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2}));
         Bytes shortLeaf = Header();
         PutVar(shortLeaf, 0);
         shortLeaf.push_back(1);
         d.Add(XTypes::XGroup, shortLeaf);
       },
       false},
      {"a shared child on a cycle", true,
       [](Doc& d) {
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2, 3}));
         d.Add(XTypes::XGroup, RefBody(1, 2));
         d.Add(XTypes::XGroup, RefBody(2, 3));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d(Edition::Q3D);
    c.make(d);
    TWalkOptions options;
    if (c.testScripts) options.scripts = &TestScripts();
    const std::string whole = d.Walk(d.doc.Containers[1], options);
    const std::size_t wholeNodes = d.tree.NodesMade();
    const std::size_t wholeErrors = d.tree.Errors.size();

    options.deferRepeats = true;
    TClassTree tree;
    BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
    bool deferred = false;
    std::vector<const TClassNode*> stack{&tree.Root};
    while (!stack.empty()) {
      const TClassNode* n = stack.back();
      stack.pop_back();
      deferred = deferred || n->IsDeferred();
      for (const auto& child : n->BuiltChildren()) stack.push_back(child.get());
    }
    EXPECT_EQ(deferred, c.defers);
    EXPECT_LE(tree.NodesMade(), wholeNodes);
    // The text is the same, the repeats built on the way.
    EXPECT_EQ(DumpClassTree(tree), whole);
    EXPECT_EQ(tree.Errors.size(), wholeErrors);
    EXPECT_EQ(DumpClassTree(tree), whole) << "built once";
  }
}

TEST(SchemaWalk, ARepeatShownOnDemandIsReadAsItsBytesAreThen) {
  Doc d;
  TWalkOptions options;
  options.scripts = &TestScripts();
  options.deferRepeats = true;
  d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2}));
  TContainer* leaf = d.Add(XTypes::XGroup, RefBody(0, 5));
  TClassTree tree;
  BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
  const TClassNode& items = *tree.Root.Children()[0]->Children()[0];
  ASSERT_EQ(items.BuiltChildren().size(), 2u);
  const TClassNode& repeat = *items.BuiltChildren()[1];
  ASSERT_TRUE(repeat.IsDeferred());
  EXPECT_EQ(repeat.Caption(), "XGroup [2]");

  leaf->LoadFromStream(RefBody(0, 6));
  ASSERT_EQ(repeat.Children().size(), 1u);
  EXPECT_FALSE(repeat.IsDeferred());
  EXPECT_EQ(repeat.Children()[0]->Caption(), "Tail = 6");
}

TEST(SchemaWalk, ARepeatOpenedAfterItsWalkTakesNothingOfThatWalksCountingOrReporting) {
  Doc d;
  d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2}));
  d.Add(XTypes::XGroup, RefBody(3, 5));
  d.Add(XTypes::XGroup, RefBody(0, 7));
  TWalkOptions options;
  options.scripts = &TestScripts();
  const std::string whole = d.Walk(d.doc.Containers[1], options);
  TClassTree tree;
  {
    // The window counts into a record of its own and reports to itself; both are gone (or busy
    // with another walk) by the time the user opens a repeat.
    TWalkVisits visits;
    test::FakeUiLinks links;
    options.deferRepeats = true;
    options.visits = &visits;
    options.links = &links;
    BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
    EXPECT_EQ(visits.VisitedCount, 3);
  }
  EXPECT_EQ(DumpClassTree(tree), whole);
}

// Containers below the first two levels keep only their node until opened; opening them is what
// a whole walk builds at once, so the budget for repeats does not stop it.
TEST(SchemaWalk, FirstWalksBuiltOnDemandIgnoreTheRepeatBudget) {
  Doc d;
  TWalkOptions options;
  options.scripts = &TestScripts();
  std::vector<std::uint32_t> items;
  for (std::uint32_t i = 2; i <= 201; ++i) items.push_back(i);
  d.Add(XTypes::XFloatResourceDetails, ListBody(items));
  for (std::int32_t i = 2; i <= 201; ++i) d.Add(XTypes::XGroup, RefBody(0, i));
  const std::string whole = d.Walk(d.doc.Containers[1], options);

  options.deferRepeats = true;
  options.nodeBudget = 50;
  TClassTree tree;
  BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
  const TClassNode& group = *tree.Root.Children()[0]->Children()[0]->BuiltChildren()[150];
  EXPECT_TRUE(group.IsFolded());
  EXPECT_TRUE(group.BuiltChildren().empty());
  EXPECT_EQ(DumpClassTree(tree), whole);
  EXPECT_FALSE(tree.BudgetReported);
  EXPECT_TRUE(tree.Errors.empty());
}

// The streamed dump walks the tree once with deep containers folded away and builds each again
// when the writing reaches it: what it writes, and the errors it leaves, are those of the whole
// tree, wherever folding meets repeats, cycles, renames, errors and the walk's limits.
TEST(SchemaWalk, AStreamedDumpWritesWhatTheWholeTreeShows) {
  // Groups named by a string after their one reference: a walk renames its group only once the
  // reference has been walked.
  static const TScriptSet renaming = [] {
    TScriptSet s;
    s.Add({XTypes::XFloatResourceDetails}, {Array("Texts", vkString), List("Items", kImgPlain)});
    s.Add({XTypes::XGroup}, {Ref(), NameString(), Field("Tail", vkInt32)});
    return s;
  }();
  struct Case {
    const char* name;
    const TScriptSet* scripts;                      // the program's when null
    std::function<void(Doc&, TWalkOptions&)> make;  // container 1 is walked
    bool folds;  // the stream leaves a container below the first two levels folded
  };
  // Lists 1 to n, each listing the next one twice; the last lists a group.
  auto doublingLists = [](Doc& d, std::uint32_t n) {
    for (std::uint32_t i = 1; i <= n; ++i)
      d.Add(XTypes::XFloatResourceDetails,
            ListBody(i < n ? std::vector{i + 1, i + 1} : std::vector{n + 1}));
    d.Add(XTypes::XGroup, RefBody(0, 5));
  };
  const Case cases[] = {
      {"lists sharing groups below the second level", &TestScripts(),
       [](Doc& d, TWalkOptions&) {
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 3}));
         d.Add(XTypes::XFloatResourceDetails, ListBody({4, 5, 4}));
         d.Add(XTypes::XGroup, RefBody(5, 9));
         d.Add(XTypes::XGroup, RefBody(5, 7));
         d.Add(XTypes::XGroup, RefBody(0, 8));
       },
       true},
      {"a cycle through a group named after its reference", &renaming,
       [](Doc& d, TWalkOptions&) {
         // The cycle's node shows the name its group has part-way through its first walk.
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 4}));
         d.Add(XTypes::XGroup, RefThenName(3, 2));
         d.Add(XTypes::XGroup, RefThenName(2, 3));
         d.Add(XTypes::XGroup, RefThenName(0, 1));
       },
       true},
      {"named groups renamed by every walk", nullptr,
       [](Doc& d, TWalkOptions&) {
         d.Add(XTypes::XGroup, GroupBody(0, {2, 3}, 1));
         d.Add(XTypes::XGroup, GroupBody(0, {3, 4, 4}, 2));
         d.Add(XTypes::XGroup, GroupBody(0, {4}, 3));
         d.Add(XTypes::XGroup, GroupBody(0, {}, 1));
       },
       true},
      {"a failing group met on several paths", &TestScripts(),
       [](Doc& d, TWalkOptions&) {
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2}));
         d.Add(XTypes::XFloatResourceDetails, ListBody({3, 4, 3}));
         Bytes shortLeaf = Header();
         PutVar(shortLeaf, 0);
         shortLeaf.push_back(1);
         d.Add(XTypes::XGroup, shortLeaf);
         d.Add(XTypes::XGroup, RefBody(0, 4));
       },
       true},
      {"the node budget spent part-way", &TestScripts(),
       [&](Doc& d, TWalkOptions& options) {
         doublingLists(d, 12);
         options.nodeBudget = 300;
       },
       true},
      {"the byte budget spent part-way", &TestScripts(),
       [&](Doc& d, TWalkOptions& options) {
         doublingLists(d, 14);
         options.byteBudget = std::size_t{1} << 20;
       },
       true},
      {"the depth limit", &TestScripts(),
       [](Doc& d, TWalkOptions& options) {
         d.Add(XTypes::XFloatResourceDetails, ListBody({2, 2, 31}));
         for (std::uint32_t i = 2; i < 30; ++i) d.Add(XTypes::XGroup, RefBody(i + 1, 1));
         d.Add(XTypes::XGroup, RefBody(0, 2));
         d.Add(XTypes::XGroup, RefBody(0, 3));
         options.maxDepth = 12;
       },
       true},
  };
  auto text = [](const TClassTree& tree, std::string dump) {
    for (const TWalkError& e : tree.Errors) dump += "! " + e.Text() + "\n";
    return dump;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d(Edition::Q3D);
    TWalkOptions options;
    c.make(d, options);
    options.scripts = c.scripts;
    const std::string whole = text(d.tree, d.Walk(d.doc.Containers[1], options));

    TClassTree tree;
    std::ostringstream out;
    StreamClassTree(d.doc, d.doc.Containers[1], tree, out, options);
    EXPECT_EQ(text(tree, out.str()), whole);
    EXPECT_EQ(tree.BudgetReported, d.tree.BudgetReported);
    bool folded = false;
    std::vector<const TClassNode*> stack{&tree.Root};
    while (!stack.empty()) {
      const TClassNode* n = stack.back();
      stack.pop_back();
      folded = folded || n->IsFolded();
      for (const auto& child : n->BuiltChildren()) stack.push_back(child.get());
    }
    EXPECT_EQ(folded, c.folds);
  }
}

TEST(SchemaWalk, ABudgetSpentWithoutRepeatsSaysNothingOfRepeats) {
  // Many distinct containers and a small budget: nothing is met again, so nothing is cut.
  Doc d;
  TWalkOptions options;
  options.scripts = &TestScripts();
  options.nodeBudget = 50;
  std::vector<std::uint32_t> items;
  for (std::uint32_t i = 2; i <= 201; ++i) items.push_back(i);
  d.Add(XTypes::XFloatResourceDetails, ListBody(items));
  for (std::int32_t i = 2; i <= 201; ++i) d.Add(XTypes::XGroup, RefBody(0, i));
  TClassTree tree;
  BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
  EXPECT_TRUE(tree.Errors.empty());
  EXPECT_FALSE(tree.BudgetReported);
  EXPECT_EQ(tree.Root.Children()[0]->Children()[0]->Children().size(), 200u);
}

TEST(SchemaWalk, AChainOfGroupsListingTheNextTwiceHoldsNoMoreThanTheByteBudget) {
  // 2^39 paths through 40 groups. The nodes, their texts and the errors met on every path count
  // towards the budget; past it each group is walked once more at most, so what the walk holds
  // stays within the budget, a block of nodes and one of texts begun past it, and the message.
  struct Case {
    const char* name;
    bool failingLeaf;  // the last group's body ends before its bounds: an error on every path
  };
  const Case cases[] = {{"a clean chain", false}, {"a chain ending in a broken group", true}};
  constexpr std::size_t kBudget = std::size_t{16} << 20;
  constexpr std::size_t kSlack = (std::size_t{512} + 4) << 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d(Edition::Q3D);
    const std::uint32_t n = 40;
    for (std::uint32_t i = 1; i < n; ++i) d.Add(XTypes::XGroup, GroupBody(0, {i + 1, i + 1}, 1));
    if (c.failingLeaf) {
      Bytes broken = Header();
      PutVar(broken, 0);
      PutVar(broken, 0);
      d.Add(XTypes::XGroup, broken);
    } else {
      d.Add(XTypes::XGroup, GroupBody(0, {}, 1));
    }
    TWalkOptions options;
    options.nodeBudget = std::size_t{1} << 40;
    options.byteBudget = kBudget;
    TClassTree tree;
    tree.Clear();
    const std::size_t empty = tree.BytesHeld();
    options.visits = &d.visits;
    BuildClassTree(d.doc, d.doc.Containers[1], tree, options);

    ASSERT_TRUE(tree.BudgetReported);
    std::size_t errorBytes = 0;
    std::size_t readErrors = 0;
    const TWalkError* budget = nullptr;
    for (const TWalkError& e : tree.Errors) {
      errorBytes += sizeof e + e.Message.size() + e.Reason.size();
      if (e.Message.starts_with("The class tree is too large")) budget = &e;
      else if (e.Message.find("\"EReadError\"") != std::string::npos) ++readErrors;
      else ADD_FAILURE() << e.Text();
    }
    EXPECT_LE(tree.TNodeStore::BytesHeld() + errorBytes, empty + kBudget + kSlack);
    EXPECT_EQ(readErrors > 0, c.failingLeaf);
    // The message gives the figures of the budget that was spent: its bytes, not a count of nodes.
    ASSERT_NE(budget, nullptr);
    EXPECT_NE(budget->Message.find(" 16 MiB)"), std::string::npos) << budget->Message;
    EXPECT_EQ(d.visits.VisitedCount, static_cast<int>(n));
  }
}

TEST(SchemaWalk, CutModeRemovesTheQUTOnlyFieldsOfAnEmitter) {
  // A synthetic emitter body: zero values and empty arrays, with the QUT fields.
  Bytes body = Header();
  const auto& script = *Scripts().Find(XTypes::ParticleEmitterContainer);
  std::function<void(const Steps&)> synth = [&](const Steps& steps) {
    for (const Step& s : steps) {
      switch (s.op) {
        case Op::Field:
          if (IsVarIntKind(s.kind)) body.push_back(0);
          else body.insert(body.end(), KindSize(s.kind), 0);
          break;
        case Op::Array: body.push_back(0); break;
        case Op::If:
          synth(s.cond.Holds([] {
            TWalkState st;
            st.Editions = kQUT;
            return st;
          }())
                    ? s.then
                    : s.otherwise);
          break;
        case Op::Cut: synth(s.then); break;
        default: break;
      }
    }
  };
  synth(script.steps);
  Doc d(Edition::QUT);
  TContainer* c = d.Add(XTypes::ParticleEmitterContainer, body);
  const std::string shown = d.Walk(c);
  EXPECT_EQ(c->Size(), static_cast<std::int32_t>(body.size()));
  TWalkOptions cut;
  cut.cutMode = true;
  EXPECT_EQ(d.Walk(c, cut), shown) << "the values are shown as read";
  EXPECT_EQ(c->Size(), static_cast<std::int32_t>(body.size()) - 14);

  // What is left reads as an emitter of Q3D.
  d.doc.SetEdition(Edition::Q3D);
  TClassTree tree;
  BuildClassTree(d.doc, c, tree);
  EXPECT_TRUE(tree.Errors.empty()) << DumpClassTree(tree);
}

TEST(SchemaWalk, SchemeReferencesAreNamedPerEdition) {
  struct Case {
    Edition edition;
    std::size_t count;
    const char* last;
  };
  const Case cases[] = {{Edition::Q4, 57, "GoodPoisonMystery"},
                        {Edition::QUT, 58, nullptr},
                        {Edition::QP, 54, "Redbull"}};
  for (const auto& k : cases) {
    Doc d(k.edition);
    Bytes b = Header();
    PutVar(b, 1);  // Name
    b.push_back(0);
    PutVar(b, 0);  // Available or Lock
    for (std::size_t i = 0; i < k.count; ++i) PutVar(b, i == 3 ? 0u : 2u);
    b.insert(b.end(), 200, 0);
    TContainer* scheme = d.Add(XTypes::SchemeData, b);
    d.Add(XTypes::XNone, Header());
    TClassTree tree;
    BuildClassTree(d.doc, scheme, tree);
    const TClassNode& node = *tree.Root.Children()[0];
    std::vector<std::string> weapons;
    for (const auto& child : node.Children())
      if (child->Caption().rfind("XNone [2]", 0) == 0) weapons.push_back(child->Caption());
    EXPECT_EQ(weapons.size(), k.count - 1) << static_cast<int>(k.edition);
    if (k.last) {
      EXPECT_EQ(weapons.back(), Format("XNone [2] \"%s\"", {k.last}));
    }
    EXPECT_EQ(node.Caption(), "SchemeData [1] \"alpha\"");
  }
}

}  // namespace
}  // namespace dravik
