/*
 * Tests the in-place edits a TSetCntr handle makes on a counted array inside a container body:
 * adding one element copied to the front, removing one element, and refusing when the handle no
 * longer matches the bytes. Each case builds a container whose body is kHead, then the array, then
 * kTail. It makes a handle at the array's offset with the count read from that body, runs one
 * edit, and checks the result flag, the whole body, the handle's Count, that the handle is still
 * current and that its Position did not move. Arrays are encoded as a varint count followed by the
 * elements in the kind's own encoding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/ZypCntrLib.h"
#include "schema/EditHandles.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Concat;

// Header bytes and a trailer that no operation may touch; the array sits between them.
const Bytes kHead = {0xA1, 0xA2, 0xA3};
const Bytes kTail = {0xEE, 0xEF};

// Encodes one value alone with the same WriteVarInt the counts and varint-kind elements use, so
// expected bytes are built rather than spelled out.
Bytes VarInt(std::uint32_t v) {
  Bytes out;
  WriteVarInt(out, v);
  return out;
}

Bytes Int16s(std::uint32_t count, std::initializer_list<std::int16_t> values) {
  Bytes out = VarInt(count);
  for (auto v : values) {
    std::uint8_t b[2];
    // The two bytes are copied as the value sits in host memory, so expected int16 arrays use the
    // host's byte order.
    std::memcpy(b, &v, 2);
    out.insert(out.end(), b, b + 2);
  }
  return out;
}

Bytes VarInts(std::uint32_t count, std::initializer_list<std::uint32_t> values) {
  Bytes out = VarInt(count);
  for (auto v : values) WriteVarInt(out, v);
  return out;
}

// `count` one-byte elements 0, 1, 2, ...
Bytes Int8s(std::uint32_t count) {
  Bytes out = VarInt(count);
  // Element i is the byte i, so Int8s(3) is the count 3 followed by 0, 1, 2; counts used here stay
  // at or below 128, so the cast never wraps.
  for (std::uint32_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(i));
  return out;
}

// The bytes after the first n.
Bytes Drop(const Bytes& bytes, std::size_t n) {
  // Used to strip a count prefix: Drop(Int8s(127), 1) removes the one-byte count and leaves the
  // 127 element bytes.
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.end());
}

// A container whose body is head + array + tail, and the handle a walk would make on the array.
struct ArrayFixture {
  TContainer container{nullptr, 1};
  std::unique_ptr<TSetCntr> set;

  ArrayFixture(const Bytes& array, TValueKind kind) {
    container.LoadFromStream(Concat({kHead, array, kTail}));
    // The reader starts at the array's first byte, just after kHead.
    ByteReader r = container.Reader(kHead.size());
    // The count comes from the body itself, so the handle starts out in agreement with the bytes
    // it edits.
    const std::int32_t count = ReadVarInt(r);
    set = std::make_unique<TSetCntr>(&container, kHead.size(), count, kind);
  }
  // Copies the body so a comparison is not affected by later edits.
  Bytes Body() const { return Bytes(container.Bytes().begin(), container.Bytes().end()); }
};

struct Case {
  const char* what;
  TValueKind kind;
  Bytes array;
  std::int32_t index;  // DeleteValue only
  bool ok;
  Bytes expected;  // the array bytes afterwards
  std::int32_t count;
};

// With add set, AddValue runs; otherwise DeleteValue(c.index) runs. A refused edit must leave the
// expected bytes equal to the unchanged array.
void Check(const Case& c, bool add) {
  SCOPED_TRACE(c.what);
  ArrayFixture f(c.array, c.kind);
  EXPECT_EQ(add ? f.set->AddValue() : f.set->DeleteValue(c.index), c.ok);
  EXPECT_EQ(f.Body(), Concat({kHead, c.expected, kTail}));
  EXPECT_EQ(f.set->Count, c.count);
  // After its own edit the handle must still match the body, so it can make further edits.
  EXPECT_TRUE(f.set->IsCurrent());
  // Position stays at the count's offset even when the count varint changes width; only the bytes
  // after the count shift.
  EXPECT_EQ(f.set->Position, kHead.size());
}

TEST(SetCntr, AddValueCopiesTheFirstElementToTheFront) {
  // In the widening case 127 fits the one-byte count 0x7F, but 128 needs two bytes, 0x80 0x01; the
  // copy of element 0 (0x00) follows, then the old elements without their old count. Empty arrays
  // get one zero element at the kind's width: two bytes for int16, a single 0 for varint kinds,
  // and twelve for vector3.
  const Case cases[] = {
      {"int16 1,2,3", vkInt16, Int16s(3, {1, 2, 3}), 0, true, Int16s(4, {1, 1, 2, 3}), 4},
      {"varint elements", vkRef, VarInts(2, {300, 5}), 0, true, VarInts(3, {300, 300, 5}), 3},
      {"count 127 -> 128 widens", vkInt8, Int8s(127), 0, true,
       Concat({{0x80, 0x01, 0x00}, Drop(Int8s(127), 1)}), 128},
      {"empty int16 gets a zero", vkInt16, VarInt(0), 0, true, Int16s(1, {0}), 1},
      {"empty varint kind gets one 0 byte", vkString, VarInt(0), 0, true, VarInts(1, {0}), 1},
      {"empty vector3 gets 12 zeros", vkVector3, VarInt(0), 0, true,
       Concat({VarInt(1), Bytes(12, 0)}), 1},
  };
  for (const auto& c : cases) Check(c, true);
}

TEST(SetCntr, DeleteValueRemovesOneElement) {
  // Narrowing mirrors widening: Drop(Int8s(128), 3) removes the two-byte count and element 0, and
  // the count becomes the single byte 0x7F. Indexes equal to the count, negative, or into an empty
  // array are refused, and the bytes stay as they were.
  const Case cases[] = {
      {"index 0", vkInt16, Int16s(4, {1, 1, 2, 3}), 0, true, Int16s(3, {1, 2, 3}), 3},
      {"last index", vkInt16, Int16s(3, {1, 2, 3}), 2, true, Int16s(2, {1, 2}), 2},
      {"index = count", vkInt16, Int16s(3, {1, 2, 3}), 3, false, Int16s(3, {1, 2, 3}), 3},
      {"negative index", vkInt16, Int16s(3, {1, 2, 3}), -1, false, Int16s(3, {1, 2, 3}), 3},
      {"empty array", vkInt16, VarInt(0), 0, false, VarInt(0), 0},
      {"middle varint", vkRef, VarInts(3, {5, 300, 7}), 1, true, VarInts(2, {5, 7}), 2},
      {"only element", vkRef, VarInts(1, {300}), 0, true, VarInt(0), 0},
      {"count 128 -> 127 narrows", vkInt8, Int8s(128), 0, true,
       Concat({{0x7F}, Drop(Int8s(128), 3)}), 127},
  };
  for (const auto& c : cases) Check(c, false);
}

TEST(SetCntr, HandleFollowsItsOwnChanges) {
  // Deleting the only element leaves an empty array. The first add then writes a zero, and the
  // second copies that zero to the front, which gives {0, 0}.
  ArrayFixture f(Int16s(1, {9}), vkInt16);
  ASSERT_TRUE(f.set->DeleteValue(0));
  ASSERT_TRUE(f.set->AddValue());
  ASSERT_TRUE(f.set->AddValue());
  EXPECT_EQ(f.Body(), Concat({kHead, Int16s(2, {0, 0}), kTail}));
  EXPECT_EQ(f.set->Count, 2);
}

TEST(SetCntr, StaleHandleRefuses) {
  ArrayFixture f(Int16s(3, {1, 2, 3}), vkInt16);
  // A second handle on the same array; once f.set edits the body, this one's count and view no
  // longer match.
  TSetCntr first(&f.container, kHead.size(), 3, vkInt16);
  ASSERT_TRUE(f.set->DeleteValue(0));
  const Bytes changed = f.Body();
  EXPECT_FALSE(first.IsCurrent());
  EXPECT_FALSE(first.AddValue());
  EXPECT_FALSE(first.DeleteValue(2));  // would read past the array the body now holds
  EXPECT_EQ(f.Body(), changed);
  // A refused edit leaves the handle's own Count untouched.
  EXPECT_EQ(first.Count, 3);
}

TEST(SetCntr, HandleWithoutContainerDoesNothing) {
  // With no container every edit is refused and Count keeps the value it was given.
  TSetCntr none(nullptr, 0, 3, vkInt16);
  EXPECT_FALSE(none.IsCurrent());
  EXPECT_FALSE(none.AddValue());
  EXPECT_FALSE(none.DeleteValue(0));
  EXPECT_EQ(none.Count, 3);
}

TEST(SetCntr, ArrayRunningPastTheBodyFailsCleanly) {
  struct Truncated {
    const char* what;
    TValueKind kind;
    Bytes body;  // the whole body: the array starts at offset 3, nothing follows it
    std::int32_t count;
  };
  // Each body ends inside the array: three int32s need twelve bytes but only eight follow, the
  // last varint has its continuation bit set with nothing after it, the count itself is cut short,
  // and a count near kMaxVarInt is far more than the bytes that follow can hold.
  const Truncated cases[] = {
      {"count 3, two int32s", vkInt32, Concat({kHead, VarInt(3), Bytes(8, 1)}), 3},
      {"last varint cut short", vkRef, Concat({kHead, {0x02, 0x05, 0x80}}), 2},
      {"count varint cut short", vkInt16, Concat({kHead, {0x80}}), 0},
      {"huge count of matrices", vkMatrix44, Concat({kHead, VarInt(kMaxVarInt - 1), Bytes(64, 0)}),
       static_cast<std::int32_t>(kMaxVarInt - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TContainer container(nullptr, 1);
    container.LoadFromStream(c.body);
    TSetCntr set(&container, kHead.size(), c.count, c.kind);
    EXPECT_FALSE(set.AddValue());
    EXPECT_FALSE(set.DeleteValue(0));
    EXPECT_EQ(Bytes(container.Bytes().begin(), container.Bytes().end()), c.body);
    EXPECT_EQ(set.Count, c.count);
    // The handle is still current, so these refusals come from reading past the body and not from
    // staleness.
    EXPECT_TRUE(set.IsCurrent());
  }
}

}  // namespace
}  // namespace dravik
