/*
 * Tests TCntrSet, a handle on a list in a container's body that starts with a count varint at a
 * given position and is followed by plain Id varints or graph entries. ListFixture puts the list
 * between a fixed head and tail, so each test compares the whole body and catches any write
 * outside the list. An edit either rewrites the body and moves the handle onto the container's new
 * version, or refuses and leaves the body untouched. A handle that is stale, has no container, or
 * faces a list running past the body refuses every edit.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "document/CntrSet.h"
#include "document/ZypCntrLib.h"
#include "document/ZypLib.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Concat;

// Header bytes and a trailer that no operation may touch; the list sits between them.
const Bytes kHead = {0xA1, 0xA2, 0xA3};
// Its first byte, 0xEE, is what a search running past the list's Count would meet; see the "match
// past the count" case.
const Bytes kTail = {0xEE, 0xEF};

Bytes VarInt(std::uint32_t v) {
  Bytes out;
  WriteVarInt(out, v);
  return out;
}

// A plain reference list: count varint, then the Ids.
Bytes RefList(std::uint32_t count, std::initializer_list<std::uint32_t> ids) {
  // The count is written as given, independently of the Ids, so a list can claim more or fewer Ids
  // than it holds.
  Bytes out = VarInt(count);
  for (auto id : ids) WriteVarInt(out, id);
  return out;
}

// A graph entry as stored: 16 bytes of guid, each equal to guidFill here, then the Id and the name
// as varints.
struct Entry {
  std::uint8_t guidFill;
  std::uint32_t id;
  std::uint32_t name;
};

Bytes EntryBytes(const Entry& e) {
  Bytes out(16, e.guidFill);
  WriteVarInt(out, e.id);
  WriteVarInt(out, e.name);
  return out;
}

Bytes EntryList(std::uint32_t count, std::initializer_list<Entry> entries) {
  Bytes out = VarInt(count);
  for (const auto& e : entries) {
    Bytes b = EntryBytes(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// A container whose body is head + list + tail, and the handle a walk would make on that list.
struct ListFixture {
  TContainer container{nullptr, 1};
  std::shared_ptr<TCntrSet> set;

  explicit ListFixture(const Bytes& list) {
    container.LoadFromStream(Concat({kHead, list, kTail}));
    // The count is read from the body, not passed in, so the handle starts with what the stored
    // varint holds.
    ByteReader r = container.Reader(kHead.size());
    const std::int32_t count = ReadVarInt(r);
    set = std::make_shared<TCntrSet>(&container, kHead.size(), count);
  }
  Bytes Body() const { return Bytes(container.Bytes().begin(), container.Bytes().end()); }
};

// Checked after refusals too: the handle stays current and keeps the list's start at 3, even when
// the count changed width and moved the bytes after it.
void ExpectMovedOntoNewBody(const ListFixture& f) {
  EXPECT_TRUE(f.set->IsCurrent());
  EXPECT_EQ(f.set->BodyVersion, f.container.Version());
  EXPECT_EQ(f.set->Position, kHead.size());
}

TEST(CntrSet, SetCountRewritesTheCountVarint) {
  struct Case {
    const char* what;
    Bytes list;
    std::int32_t newCount;
    bool ok;
    Bytes expected;  // the list bytes afterwards
  };
  const Bytes refs = {0x05, 0x07};
  // Widening example: 127 is the single byte 0x7F and 128 is 0x80 0x01, so the refs and tail shift
  // one byte right; four 7-bit groups store at most 268435455.
  const Case cases[] = {
      {"same width", Concat({VarInt(3), refs}), 2, true, Concat({VarInt(2), refs})},
      {"127 -> 128 widens", Concat({VarInt(127), refs}), 128, true, Concat({{0x80, 0x01}, refs})},
      {"128 -> 127 narrows", Concat({VarInt(128), refs}), 127, true, Concat({{0x7F}, refs})},
      {"largest storable", Concat({VarInt(0), refs}), 268435455, true,
       Concat({{0xFF, 0xFF, 0xFF, 0x7F}, refs})},
      {"negative refused", Concat({VarInt(3), refs}), -1, false, Concat({VarInt(3), refs})},
      {"unreadable refused", Concat({VarInt(3), refs}), 268435456, false,
       Concat({VarInt(3), refs})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListFixture f(c.list);
    const std::int32_t before = f.set->Count;
    EXPECT_EQ(f.set->SetCount(c.newCount), c.ok);
    EXPECT_EQ(f.Body(), Concat({kHead, c.expected, kTail}));
    EXPECT_EQ(f.set->Count, c.ok ? c.newCount : before);
    ExpectMovedOntoNewBody(f);
  }
}

TEST(CntrSet, IncAndDecStayWithinStorableCounts) {
  ListFixture widen(RefList(127, {}));
  EXPECT_TRUE(widen.set->IncCount());
  EXPECT_EQ(widen.Body(), Concat({kHead, {0x80, 0x01}, kTail}));
  EXPECT_EQ(widen.set->Count, 128);
  EXPECT_TRUE(widen.set->DecCount());  // the handle followed its own change
  EXPECT_EQ(widen.Body(), Concat({kHead, {0x7F}, kTail}));

  // At zero, DecCount refuses rather than write a negative count.
  ListFixture empty(RefList(0, {}));
  EXPECT_FALSE(empty.set->DecCount());
  EXPECT_EQ(empty.Body(), Concat({kHead, {0x00}, kTail}));
  EXPECT_EQ(empty.set->Count, 0);

  // A list already at the largest storable count cannot grow, and its body stays as built.
  ListFixture full(VarInt(kMaxVarInt));
  EXPECT_FALSE(full.set->IncCount());
  EXPECT_EQ(full.Body(), Concat({kHead, VarInt(kMaxVarInt), kTail}));
}

TEST(CntrSet, DeleteRefRemovesOnlyTheFirstMatchAndLeavesTheCount) {
  struct Case {
    const char* what;
    Bytes list;
    std::int32_t id;
    bool ok;
    Bytes expected;
  };
  // DeleteRef removes one Id's bytes, whole even when the Id is two bytes wide like 300, but never
  // touches the count; the caller lowers it, as the next test does.
  const Case cases[] = {
      {"first of two equal", RefList(3, {5, 7, 5}), 5, true, RefList(3, {7, 5})},
      {"last", RefList(3, {5, 7, 9}), 9, true, RefList(3, {5, 7})},
      {"two-byte Id", RefList(2, {300, 7}), 300, true, RefList(2, {7})},
      {"no such Id", RefList(3, {5, 7, 5}), 9, false, RefList(3, {5, 7, 5})},
      {"empty list", RefList(0, {}), 0, false, RefList(0, {})},
      // Only Count references belong to the list; the tail byte after them is not one.
      {"match past the count", RefList(1, {5}), 0xEE, false, RefList(1, {5})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListFixture f(c.list);
    const std::int32_t count = f.set->Count;
    EXPECT_EQ(f.set->DeleteRef(c.id), c.ok);
    EXPECT_EQ(f.Body(), Concat({kHead, c.expected, kTail}));
    EXPECT_EQ(f.set->Count, count);
    ExpectMovedOntoNewBody(f);
  }
}

TEST(CntrSet, DeleteThenDecCountAsTheDeleteCommandDoes) {
  ListFixture f(RefList(3, {5, 7, 5}));
  ASSERT_TRUE(f.set->DeleteRef(5));
  ASSERT_TRUE(f.set->DecCount());
  EXPECT_EQ(f.Body(), Concat({kHead, RefList(2, {7, 5}), kTail}));
  EXPECT_EQ(f.set->Count, 2);
}

TEST(CntrSet, GraphEntriesDeleteAndInsert) {
  const Entry a{0x11, 5, 1}, b{0x22, 7, 2}, c{0x33, 7, 3}, wide{0x44, 300, 200};
  const std::array<std::uint8_t, 16> guid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The entry InsertEntry is expected to write: the guid, then Id 9 and name 130, the latter a
  // two-byte varint.
  Bytes fresh(guid.begin(), guid.end());
  fresh = Concat({fresh, VarInt(9), VarInt(130)});

  struct Case {
    const char* what;
    Bytes list;
    bool insert;
    std::int32_t id;
    bool ok;
    Bytes expected;
  };
  // InsertEntry puts the new entry before the first entry with the given Id and leaves Count to
  // the caller; with no such entry, even in an empty list, it refuses.
  const Case cases[] = {
      {"delete first of two equal", EntryList(3, {a, b, c}), false, 7, true, EntryList(3, {a, c})},
      {"delete wide entry", EntryList(2, {wide, a}), false, 300, true, EntryList(2, {a})},
      {"delete missing", EntryList(2, {a, b}), false, 9, false, EntryList(2, {a, b})},
      {"insert before existing", EntryList(3, {a, b, c}), true, 7, true,
       Concat({EntryList(3, {a}), fresh, EntryBytes(b), EntryBytes(c)})},
      {"insert before the first", EntryList(2, {a, b}), true, 5, true,
       Concat({VarInt(2), fresh, EntryBytes(a), EntryBytes(b)})},
      {"insert before missing", EntryList(2, {a, b}), true, 9, false, EntryList(2, {a, b})},
      {"insert into empty", EntryList(0, {}), true, 5, false, EntryList(0, {})},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    ListFixture f(t.list);
    const std::int32_t count = f.set->Count;
    // Every insert uses the same Id 9, name 130 and guid as fresh.
    const bool ok = t.insert ? f.set->InsertEntry(t.id, 9, 130, guid) : f.set->DeleteEntry(t.id);
    EXPECT_EQ(ok, t.ok);
    EXPECT_EQ(f.Body(), Concat({kHead, t.expected, kTail}));
    EXPECT_EQ(f.set->Count, count);
    ExpectMovedOntoNewBody(f);
  }
}

// A value outside 0 to the largest varint is refused before anything is written.
TEST(CntrSet, InsertEntryRefusesUnstorableValues) {
  const std::array<std::uint8_t, 16> guid{};
  const Bytes list = EntryList(1, {{0x11, 5, 1}});
  ListFixture f(list);
  EXPECT_FALSE(f.set->InsertEntry(5, -1, 1, guid));
  EXPECT_FALSE(f.set->InsertEntry(5, 1, static_cast<std::int32_t>(kMaxVarInt) + 1, guid));
  EXPECT_EQ(f.Body(), Concat({kHead, list, kTail}));
}

TEST(CntrSet, StaleHandleRefusesEveryOperation) {
  const Bytes list = EntryList(2, {{0x11, 5, 1}, {0x22, 7, 2}});
  ListFixture f(list);
  // Made over the same list before the change, so it keeps the body version from that moment.
  TCntrSet first(&f.container, kHead.size(), 2);
  // The body changes through a second handle; the first still names the old body.
  ASSERT_TRUE(f.set->DeleteEntry(5));
  const Bytes changed = f.Body();
  EXPECT_FALSE(first.IsCurrent());

  const std::array<std::uint8_t, 16> guid{};
  EXPECT_FALSE(first.SetCount(1));
  EXPECT_FALSE(first.IncCount());
  EXPECT_FALSE(first.DecCount());
  EXPECT_FALSE(first.DeleteRef(0x11));
  EXPECT_FALSE(first.DeleteEntry(7));
  EXPECT_FALSE(first.InsertEntry(7, 1, 1, guid));
  EXPECT_EQ(f.Body(), changed);
  // Nothing was written through it, so even its own Count stays 2.
  EXPECT_EQ(first.Count, 2);

  // The handle that made the change is still good.
  EXPECT_TRUE(f.set->DecCount());
}

// The handle of the list a walk read last in a container is made when first asked for, as it
// would have been when the list was read: the same object each time it is asked for; stale, and
// refusing to write, when the body changed in between.
TEST(CntrSet, TheListHandleOfAContainerIsMadeAsTheWalkReadIt) {
  TZyp doc;
  ListFixture f(RefList(2, {5, 7}));
  ByteReader cursor = f.container.Reader(kHead.size());
  // Reading the count through the document leaves a list handle on the container, at the list's
  // start and holding the count it read.
  EXPECT_EQ(doc.ReadSetCount(cursor, &f.container), 2);
  ASSERT_TRUE(f.container.SetHandle);
  TCntrSet* made = f.container.SetHandle.get();
  EXPECT_EQ(made->Container, &f.container);
  EXPECT_EQ(made->Position, kHead.size());
  EXPECT_EQ(made->Count, 2);
  EXPECT_TRUE(made->IsCurrent());
  EXPECT_EQ(f.container.SetHandle.get(), made);
  // Taken as a shared_ptr, SetHandle yields the same object, not a copy.
  EXPECT_EQ(std::shared_ptr<TCntrSet>(f.container.SetHandle).get(), made);

  cursor = f.container.Reader(kHead.size());
  doc.ReadSetCount(cursor, &f.container);
  ASSERT_TRUE(f.set->DeleteRef(5));  // the body changes before the handle is asked for
  TCntrSet& stale = *f.container.SetHandle;
  // The handle asked for after the change keeps the version of the read, so it is stale and
  // IncCount writes nothing.
  EXPECT_FALSE(stale.IsCurrent());
  const Bytes before = f.Body();
  EXPECT_FALSE(stale.IncCount());
  EXPECT_EQ(f.Body(), before);

  // SetHandle can be cleared and then given any other handle.
  f.container.SetHandle = nullptr;
  EXPECT_FALSE(f.container.SetHandle);
  f.container.SetHandle = f.set;
  EXPECT_EQ(f.container.SetHandle.get(), f.set.get());
}

TEST(CntrSet, HandleWithoutContainerDoesNothing) {
  // With no container, every edit refuses and Count keeps the 3 it was given.
  TCntrSet none(nullptr, 0, 3);
  const std::array<std::uint8_t, 16> guid{};
  EXPECT_FALSE(none.IsCurrent());
  EXPECT_FALSE(none.SetCount(1));
  EXPECT_FALSE(none.IncCount());
  EXPECT_FALSE(none.DecCount());
  EXPECT_FALSE(none.DeleteRef(1));
  EXPECT_FALSE(none.DeleteEntry(1));
  EXPECT_FALSE(none.InsertEntry(1, 2, 3, guid));
  EXPECT_EQ(none.Count, 3);
}

TEST(CntrSet, ListRunningPastTheBodyFailsCleanly) {
  const std::array<std::uint8_t, 16> guid{};
  struct Case {
    const char* what;
    Bytes body;  // the whole body: the list starts at offset 3, nothing follows it
    std::int32_t count;
    bool countUnreadable;
  };
  const Case cases[] = {
      {"count says 3, two Ids", Concat({kHead, RefList(3, {5, 7})}), 3, false},
      {"Id cut short", Concat({kHead, {0x02, 0x05, 0x80}}), 2, false},
      {"entry cut short", Concat({kHead, VarInt(1), Bytes(10, 0x11)}), 1, false},
      {"count varint cut short", Concat({kHead, {0x80}}), 0, true},
      {"position at the end", kHead, 0, true},
  };
  // In each case the handle's count claims more than the body holds, or the count varint itself
  // cannot be read; 0x80 alone sets the continue bit with no byte after it, and ten bytes fall
  // short of an entry's 16-byte guid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TContainer container(nullptr, 1);
    container.LoadFromStream(c.body);
    TCntrSet set(&container, kHead.size(), c.count);
    EXPECT_FALSE(set.DeleteRef(5));
    EXPECT_FALSE(set.DeleteEntry(5));
    EXPECT_FALSE(set.InsertEntry(5, 1, 1, guid));
    // SetCount is checked only where the count varint is unreadable; where the count can be read,
    // rewriting it can succeed.
    if (c.countUnreadable) {
      EXPECT_FALSE(set.SetCount(1));
    }
    EXPECT_EQ(Bytes(container.Bytes().begin(), container.Bytes().end()), c.body);
    // A refused edit writes nothing, so the handle's body version still matches.
    EXPECT_TRUE(set.IsCurrent());
  }
}

}  // namespace
}  // namespace dravik
