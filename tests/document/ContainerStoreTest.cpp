#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/ZypCntrLib.h"

namespace dravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A list shaped like a loaded document: placeholder in slot 0, then one container per type given,
// Id equal to slot, each with a small owned body that names its Id.
class StoreTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<XTypes>& types) {
    list.Add(std::make_unique<TContainer>(&list, 0));
    for (XTypes t : types) {
      const auto id = list.Count();
      auto c = std::make_unique<TContainer>(&list, id);
      c->LoadFromStream({0, 0, 0, static_cast<std::uint8_t>(id)});
      c->Type = t;
      list.Add(std::move(c));
    }
  }
  void Fill(int n) { Fill(std::vector<XTypes>(static_cast<std::size_t>(n), XTypes::XNone)); }
  TContainer& At(int slot) { return *list[slot]; }
  void Link(int parent, std::initializer_list<int> children) {
    for (int child : children) At(parent).AddChild(child);
  }
  std::vector<int> MarkedIds() {
    std::vector<int> ids;
    for (const auto& c : list)
      if (c && c->Marked) ids.push_back(c->Id);
    return ids;
  }

  TContainers list;
};

TEST_F(StoreTest, AddChildAndGetCheckTheSlot) {
  Fill(2);
  EXPECT_EQ(At(1).AddChild(0), nullptr);
  EXPECT_EQ(At(1).AddChild(2), &At(2));
  EXPECT_EQ(At(1).Childs, (std::vector<TContainer*>{nullptr, &At(2)}));
  try {
    At(1).AddChild(3);
    FAIL() << "no error for a slot beyond the list";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  EXPECT_THROW(GetContainer(list, -1), EListError);
  EXPECT_EQ(At(1).Childs.size(), 2u);  // a refused link adds nothing
}

TEST_F(StoreTest, CopyTreeCopiesASharedGrandchildOnceAndEndsOnCycles) {
  // 1 -> (2, none, 3); 2 -> 4; 3 -> 4; 4 -> 1 (a cycle back to the top); 5 links to itself.
  Fill(5);
  Link(1, {2, 0, 3});
  Link(2, {4});
  Link(3, {4});
  Link(4, {1});
  Link(5, {5});
  At(3).RedirectId = 77;
  At(3).HasTag = true;
  At(3).Type = XTypes::XGroup;
  At(3).Name = "not copied";
  At(3).Marked = true;

  TContainers target;
  TContainer* top = CopyContainerTree(At(1), target);
  ASSERT_EQ(target.Count(), 4);
  // The copy of the top first, the rest depth-first along the links.
  std::vector<int> order;
  for (const auto& c : target) order.push_back(c->Id);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
  EXPECT_EQ(top, target[0]);

  TContainer* two = top->Childs[0];
  TContainer* three = top->Childs[2];
  ASSERT_EQ(top->Childs.size(), 3u);
  EXPECT_EQ(top->Childs[1], nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(three, nullptr);
  ASSERT_EQ(two->Childs.size(), 1u);
  ASSERT_EQ(three->Childs.size(), 1u);
  EXPECT_EQ(two->Childs[0], three->Childs[0]);  // one copy, linked from both
  EXPECT_EQ(two->Childs[0]->Childs, (std::vector<TContainer*>{top}));

  for (const auto& c : target) {
    const TContainer& source = At(c->Id);
    EXPECT_NE(c.get(), &source);
    EXPECT_EQ(c->Owner, &target);
    EXPECT_TRUE(c->OwnsData());
    EXPECT_NE(c->Data(), source.Data());
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()),
              Bytes(source.Bytes().begin(), source.Bytes().end()));
    EXPECT_FALSE(c->Imported);  // copied into a list, not imported from another document
  }
  EXPECT_EQ(three->RedirectId, 77);
  EXPECT_TRUE(three->HasTag);
  EXPECT_EQ(three->Type, XTypes::XGroup);
  EXPECT_EQ(three->Name, "");
  EXPECT_FALSE(three->Marked);

  TContainer* self = CopyContainerTree(At(5), target);
  EXPECT_EQ(self->Childs, (std::vector<TContainer*>{self}));
  // A container whose Id the list already holds is not copied again.
  EXPECT_EQ(CopyContainerTree(At(3), target), three);
  EXPECT_EQ(target.Count(), 5);
}

TEST_F(StoreTest, CopyContainerIntoAnotherListMarksItImported) {
  Fill(1);
  At(1).LoadFromStream({});
  TContainers other;
  auto copy = CopyContainer(At(1), &other);
  EXPECT_TRUE(copy->Imported);
  EXPECT_EQ(copy->Owner, &other);
  EXPECT_EQ(copy->Size(), 0);
  EXPECT_TRUE(copy->OwnsData());
}

TEST_F(StoreTest, LongChainsNeitherExhaustTheStackNorLoop) {
  constexpr int kLength = 50000;
  Fill(kLength);
  for (int i = 1; i < kLength; ++i) Link(i, {i + 1});
  Link(kLength, {1});

  TContainers target;
  CopyContainerTree(At(1), target);
  EXPECT_EQ(target.Count(), kLength);

  MarkTree(At(kLength / 2));
  EXPECT_EQ(MarkedIds().size(), static_cast<std::size_t>(kLength));
  UnmarkReachable(At(1), &At(kLength));
  EXPECT_EQ(MarkedIds(), std::vector<int>{kLength});
}

TEST_F(StoreTest, MarkForDeleteKeepsWhatTheRootStillReaches) {
  // 1 is the root: 1 -> 2 -> 3 -> 4, 1 -> 5 -> 4, 1 -> 6 -> 2, and 3 <-> 7 form a cycle.
  Fill(7);
  Link(1, {2, 5, 6});
  Link(2, {3});
  Link(3, {4, 7});
  Link(7, {3});
  Link(5, {4});

  // 3 and 7 lie only below 3; 4 is reached through 5 as well.
  EXPECT_EQ(MarkForDelete(At(3), At(1)), 3);
  EXPECT_EQ(MarkedIds(), (std::vector<int>{3, 7}));

  // The root also reaches 2 through 6. Every path to 2 passes through 2, so 2 itself goes (the
  // delete command turns the other references to it into 0); below it, 4 stays as before.
  for (const auto& c : list) c->Marked = false;
  EXPECT_EQ(MarkForDelete(At(2), At(1)), 2);
  EXPECT_EQ(MarkedIds(), (std::vector<int>{2, 3, 7}));

  // Deleting the root leaves everything it reaches marked.
  EXPECT_EQ(MarkForDelete(At(1), At(1)), 1);
  EXPECT_EQ(MarkedIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(StoreTest, TypeRunEnd) {
  Fill({XTypes::XGroup, XTypes::XGroup, XTypes::XImage, XTypes::XShape, XTypes::XShape});
  const std::pair<XTypes, std::int32_t> cases[] = {
      {XTypes::XGroup, 3}, {XTypes::XImage, 4}, {XTypes::XShape, 6}, {XTypes::XBone, 0}};
  for (auto [type, end] : cases) EXPECT_EQ(TypeRunEnd(list, type), end) << XTypeName(type);
}

TEST_F(StoreTest, DropMarkedClearsLinksToTheDroppedAndClosesGaps) {
  Fill(5);
  Link(1, {2, 3, 4});
  Link(4, {3, 5});
  list.Extract(5).reset();  // an empty slot, as a load that stopped early leaves
  At(4).Childs[1] = nullptr;
  At(2).Marked = true;
  At(3).Marked = true;
  At(0).Marked = true;

  DropMarked(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(At(0).Id, 1);
  EXPECT_EQ(At(1).Id, 4);
  EXPECT_EQ(At(0).Childs, (std::vector<TContainer*>{nullptr, nullptr, &At(1)}));
  EXPECT_EQ(At(1).Childs, (std::vector<TContainer*>{nullptr, nullptr}));

  // With nothing marked only empty slots go.
  list.Insert(1, nullptr);
  DropMarked(list);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(StoreTest, PutContainerClearsLinksToTheReplacedContainer) {
  Fill(3);
  Link(1, {2, 3});
  Link(3, {2});
  auto fresh = std::make_unique<TContainer>(nullptr, 2);
  TContainer* added = fresh.get();
  PutContainer(list, 2, std::move(fresh));
  EXPECT_EQ(&At(2), added);
  EXPECT_EQ(added->Owner, &list);
  EXPECT_EQ(At(1).Childs, (std::vector<TContainer*>{nullptr, &At(3)}));
  EXPECT_EQ(At(3).Childs, std::vector<TContainer*>{nullptr});
  EXPECT_THROW(PutContainer(list, 4, nullptr), EListError);
}

TEST_F(StoreTest, RemapIdInItsThreeContexts) {
  Fill(4);
  // slot: OldId, Imported, RedirectId
  struct Setup {
    std::int32_t oldId;
    bool imported;
    std::int32_t redirect;
  };
  const Setup setup[] = {{10, false, 0}, {10, true, 0}, {20, true, 30}, {20, true, 0}};
  for (int i = 0; i < 4; ++i) {
    At(i + 1).OldId = setup[i].oldId;
    At(i + 1).Imported = setup[i].imported;
    At(i + 1).RedirectId = setup[i].redirect;
  }
  struct Case {
    std::int32_t oldId;
    bool imported;
    std::int32_t result;
  };
  const Case cases[] = {
      {0, false, 0},  {0, true, 0},     // none stays none
      {10, false, 1}, {10, true, 2},    // each context finds its own container
      {20, true, 3},  {20, false, -1},  // the first imported match; own context sees no own 20
      {30, false, 3},                   // own context follows a merge redirect
      {30, true, 0},  {99, false, -1},  // nothing found
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemapId(list, c.oldId, c.imported), c.result) << c.oldId << " " << c.imported;
}

// Containers a list makes share its blocks, yet each lives as long as its owner keeps it: one
// taken out survives the list that made it and the reuse of that list's places, and moves to
// another list unharmed. (A sanitized build also catches any use of a destroyed one.)
TEST(ContainerBlocks, ContainersLiveOnAfterTheirListAndItsReuse) {
  const Bytes body = {0, 0, 0, 7, 8};
  auto made = std::make_unique<TContainers>();
  made->Reserve(3);
  std::vector<TContainer*> first;
  for (int id = 0; id < 3; ++id) {
    auto c = made->Make(id, body.data(), static_cast<std::int32_t>(body.size()));
    first.push_back(c.get());
    made->Add(std::move(c));
  }
  std::unique_ptr<TContainer> kept = made->Extract(1);
  kept->LoadFromStream({1, 2, 3});
  // The list is emptied and filled again, more than its block held: the kept container's place is
  // not handed out again.
  // Enough for several blocks of several chunks each; one from the middle of them is kept too.
  made->Reset(0);
  for (int id = 0; id < 3000; ++id) {
    made->Add(made->Make(id));
    EXPECT_NE(made->Get(id), kept.get());
  }
  std::unique_ptr<TContainer> late = made->Extract(2500);
  made.reset();
  EXPECT_EQ(kept->Id, 1);
  EXPECT_EQ(Bytes(kept->Bytes().begin(), kept->Bytes().end()), (Bytes{1, 2, 3}));
  EXPECT_EQ(late->Id, 2500);
  late.reset();

  TContainers other;
  other.Add(std::move(kept));
  EXPECT_EQ(other[0]->Owner, &other);
  // The last one of a block may go with a list that never made it, and a block's places are used
  // again once all its containers are gone.
  TContainers reused;
  TContainer* at = nullptr;
  {
    auto once = reused.Make(5);
    at = once.get();
  }
  EXPECT_EQ(reused.Make(6).get(), at);
}

// A block of a large file's containers (tens of MiB, its pages given by a thread of its own where
// a processor is free for it) holds them as a small one does, the last one outliving its list.
TEST(ContainerBlocks, ALargeBlockHoldsItsContainersAsASmallOne) {
  constexpr int kCount = 320000;
  auto list = std::make_unique<TContainers>();
  list->Reserve(kCount);
  for (int id = 0; id < kCount; ++id) list->Add(list->Make(id));
  std::unique_ptr<TContainer> last = list->Extract(kCount - 1);
  list.reset();
  EXPECT_EQ(last->Id, kCount - 1);
}

// The child links read as a vector of container pointers, in one block whatever their number.
TEST(ChildLinks, ReadAndChangeAsAVector) {
  TContainers list;
  std::vector<std::unique_ptr<TContainer>> made;
  for (int id = 0; id < 4; ++id) made.push_back(list.Make(id));
  TContainer* a = made[1].get();
  TContainer* b = made[2].get();
  TContainer* c = made[3].get();

  TChildLinks links;
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(links.begin(), links.end());
  std::vector<TContainer*> expected;
  for (int i = 0; i < 1000; ++i) {
    TContainer* link = i % 3 == 0 ? a : i % 3 == 1 ? nullptr : b;
    links.push_back(link);
    expected.push_back(link);
  }
  EXPECT_EQ(links, expected);
  EXPECT_EQ(links.front(), a);
  EXPECT_EQ(links.back(), a);
  links[1] = c;
  EXPECT_EQ(links.erase(links.begin() + 1), links.begin() + 1);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(links, expected);

  links.clear();
  EXPECT_TRUE(links.empty());
  links.reserve(3);
  links = {nullptr, c};
  EXPECT_EQ(links, (std::vector<TContainer*>{nullptr, c}));
  links.assign(3, b);
  EXPECT_EQ(links, (std::vector<TContainer*>{b, b, b}));
  links = std::vector<TContainer*>{};
  EXPECT_TRUE(links.empty());
}

TEST(ContainerBody, SpliceStepsBumpTheVersionOwnDataKeepsOffsets) {
  const Bytes file = {9, 0, 0, 1, 2, 3, 4, 5, 9};
  TContainers list;
  TContainer c(&list, 1, file.data() + 1, 7);
  EXPECT_FALSE(c.OwnsData());

  c.OwnData();
  EXPECT_EQ(c.Version(), 0u);
  EXPECT_TRUE(c.OwnsData());
  EXPECT_NE(c.Data(), file.data() + 1);
  EXPECT_EQ(Bytes(c.Bytes().begin(), c.Bytes().end()), (Bytes{0, 0, 1, 2, 3, 4, 5}));

  auto version = c.Version();
  const Bytes two = {0xAC, 0x02};
  c.Splice(3, 5, two);
  EXPECT_GT(c.Version(), version);
  EXPECT_EQ(Bytes(c.Bytes().begin(), c.Bytes().end()), (Bytes{0, 0, 1, 0xAC, 0x02, 4, 5}));

  // The splice in its steps, as callers that build the new bytes themselves do it.
  version = c.Version();
  Bytes stream;
  EXPECT_EQ(c.WriteHead(stream, 2), 2u);
  WriteVarInt(stream, 16384);
  c.WriteTail(stream, 5);
  EXPECT_EQ(c.Version(), version);
  c.LoadFromStream(stream);
  EXPECT_GT(c.Version(), version);
  EXPECT_EQ(c.Size(), 7);
  EXPECT_EQ(Bytes(c.Bytes().begin(), c.Bytes().end()), (Bytes{0, 0, 0x80, 0x80, 0x01, 4, 5}));

  EXPECT_THROW(c.WriteHead(stream, 9), EReadError);
  EXPECT_THROW(c.Splice(5, 4, two), EReadError);
  EXPECT_EQ(file, (Bytes{9, 0, 0, 1, 2, 3, 4, 5, 9}));  // a borrowed body is never written
}

TEST(ContainerBody, SetArrayAndAllocData) {
  TContainers list;
  TContainer c(&list, 1);
  const Bytes elements = {1, 2, 3, 4, 5, 6, 7};
  c.SetArray(elements, 3, 2);
  EXPECT_EQ(Bytes(c.Bytes().begin(), c.Bytes().end()), (Bytes{0, 0, 0, 3, 1, 2, 3, 4, 5, 6}));
  EXPECT_THROW(c.SetArray(elements, 4, 2), EReadError);
  c.AllocData(5);
  EXPECT_EQ(Bytes(c.Bytes().begin(), c.Bytes().end()), Bytes(5, 0));
  c.FreeData();
  EXPECT_EQ(c.Size(), 0);
  Bytes out;
  c.HasTag = true;
  c.SaveToStream(out);
  EXPECT_EQ(out, (Bytes{'C', 'T', 'N', 'R'}));
}

TEST(ReadStreamPChar, TakesTheTextUpToItsZeroAndRefusesAnUnendedOne) {
  const Bytes bytes = {'a', 'b', 0, 'c'};
  ByteReader r(bytes);
  std::string text;
  ReadStreamPChar(r, text);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(r.Pos(), 3u);
  EXPECT_THROW(ReadStreamPChar(r, text), EReadError);
  ByteReader empty;
  EXPECT_THROW(ReadStreamPChar(empty, text), EReadError);
}

TEST(XTypeNames, StoredNamesMapToTheirTypes) {
  ASSERT_EQ(kXTypeCount, 347);
  EXPECT_EQ(static_cast<int>(XTypes::XMax), 346);
  EXPECT_STREQ(XTypeNames[0], "XNone");
  EXPECT_STREQ(XTypeNames[346], "XMax");

  // A record keeps at most 31 characters; every name, cut there, still finds its own type.
  int longNames = 0;
  for (int i = 0; i < kXTypeCount; ++i) {
    const std::string name = XTypeNames[i];
    if (name.size() > 31) ++longNames;
    EXPECT_EQ(static_cast<int>(XTypeFromName(name.substr(0, 31))), i) << name;
    EXPECT_EQ(XTypeName(static_cast<XTypes>(i)), name);
  }
  EXPECT_EQ(longNames, 28);

  const std::pair<std::string, XTypes> cases[] = {
      {"Campaign", XTypes::Campaign},
      {"CampaignData", XTypes::CampaignData},
      {"SchemeColective", XTypes::SchemeColective},
      {"SchemeCollective", XTypes::SchemeCollective},
      {"QuogpaediaColective", XTypes::QuogpaediaColective},
      {"WeaponFactoryLanchedCostContainer", XTypes::WeaponFactoryLanchedCostContainer},
      {"XGroup", XTypes::XGroup},
      {std::string("XGroup\0junk", 11), XTypes::XGroup},  // the name ends at its zero
      {"campaign", XTypes::XNone},
      {"Campaig", XTypes::XNone},
      {"CampaignX", XTypes::XNone},
      {"WeaponFactoryLaunchedCostContainer", XTypes::XNone},
      {"SomethingUnknown", XTypes::XNone},
      {"", XTypes::XNone},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(XTypeFromName(name), type) << name;
}

}  // namespace
}  // namespace dravik
