/*
 * Pins the library's varint: seven bits a byte, low bits first, with the high bit marking that
 * another byte follows, and at most four bytes. The encoder, its size function, the in-place
 * writer and the reader must agree on each value. The writers must refuse values above kMaxVarInt,
 * and skipping n varints must land, and fail, where reading them does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ZypCntrLib.h"

namespace dravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(VarInt, WritesAndReadsBack) {
  struct Case {
    std::uint32_t value;
    Bytes bytes;
  };
  // 300 is binary 10 0101100: the low seven bits 0x2C plus the continue bit give 0xAC, then 300 >>
  // 7 = 2. kMaxVarInt is the largest value four bytes hold, 2^28 − 1.
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {2097151, {0xFF, 0xFF, 0x7F}},
      {2097152, {0x80, 0x80, 0x80, 0x01}},
      {kMaxVarInt, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    Bytes out;
    WriteVarInt(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    EXPECT_EQ(VarIntSize(c.value), c.bytes.size()) << c.value;

    ByteReader r(c.bytes);
    EXPECT_EQ(ReadVarInt(r), static_cast<std::int32_t>(c.value)) << c.value;
    EXPECT_TRUE(r.AtEnd());

    Bytes buffer(c.bytes.size());
    std::size_t cursor = 0;
    PutVarInt(buffer, cursor, c.value);
    EXPECT_EQ(buffer, c.bytes);
    EXPECT_EQ(cursor, c.bytes.size());
  }
}

// The fourth byte's high bit neither continues nor adds to the value. Four 0xFF bytes read as 2^28
// − 1 = 268435455, and the 0x01 after them is the next varint.
TEST(VarInt, ReaderStopsAfterFourBytes) {
  const Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  ByteReader r(bytes);
  EXPECT_EQ(ReadVarInt(r), 268435455);
  EXPECT_EQ(r.Pos(), 4u);
  EXPECT_EQ(ReadVarInt(r), 1);
}

// kMaxVarInt + 1 would need a fifth byte that the reader never reads, so both writers throw before
// writing anything.
TEST(VarInt, WritersRefuseValuesTheReaderCannotRead) {
  Bytes out;
  EXPECT_THROW(WriteVarInt(out, kMaxVarInt + 1), ERangeError);
  EXPECT_TRUE(out.empty());
  Bytes buffer(8);
  std::size_t cursor = 0;
  EXPECT_THROW(PutVarInt(buffer, cursor, 0xFFFFFFFFu), ERangeError);
  EXPECT_EQ(cursor, 0u);
}

// Both bytes ask for another, so input that ends inside the varint is a read error.
TEST(VarInt, TruncatedVarIntIsAReadError) {
  const Bytes bytes = {0x80, 0x80};
  ByteReader r(bytes);
  EXPECT_THROW(ReadVarInt(r), EReadError);
}

// Passing over n varints lands where reading them one by one does, and fails where that fails,
// with the same message: a run of high bits ends after 4 bytes, and bytes that end inside a varint
// fail its read.
TEST(VarInt, SkipLandsWhereReadsLand) {
  struct Case {
    Bytes bytes;
    std::uint64_t n;
  };
  // Eight 0xFF bytes hold two four-byte varints, {0x01, 0x80, 0x80} ends inside the second varint,
  // and the last two cases ask for three varints from two bytes.
  const Case cases[] = {
      {{}, 0},
      {{0x05, 0x06}, 2},
      {{0x80, 0x01, 0x7F, 0x00}, 2},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 2},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2},
      {{0x01, 0x80, 0x80}, 2},
      {{0x01, 0x80}, 3},
      {{0x01, 0x02}, 3},
  };
  for (const auto& c : cases) {
    std::string read, skipped;
    ByteReader one(c.bytes), all(c.bytes);
    try {
      one.Need(c.n);
      for (std::uint64_t i = 0; i < c.n; ++i) ReadVarInt(one);
    } catch (const EReadError& e) {
      read = e.what();
    }
    try {
      SkipVarInts(all, c.n);
    } catch (const EReadError& e) {
      skipped = e.what();
    }
    EXPECT_EQ(skipped, read) << c.bytes.size() << " bytes, " << c.n;
    if (read.empty()) {
      EXPECT_EQ(all.Pos(), one.Pos()) << c.bytes.size() << " bytes, " << c.n;
    }
  }
}

// 128 needs two bytes and the buffer holds one, so the writer throws EReadError instead of writing
// past it.
TEST(VarInt, PutVarIntNeverWritesPastTheBuffer) {
  Bytes buffer(1);
  std::size_t cursor = 0;
  EXPECT_THROW(PutVarInt(buffer, cursor, 128), EReadError);
}

// The display code is the encoded bytes read as a little-endian number: 128 encodes as 0x80 0x01
// and shows as 0x180, and 300 encodes as 0xAC 0x02 and shows as 0x2AC.
TEST(VarInt, DisplayCode) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 0}, {127, 0x7F}, {128, 0x180}, {300, 0x2AC}, {16383, 0x7FFF}};
  for (auto [index, code] : cases) EXPECT_EQ(VarIntDisplayCode(index), code) << index;
}

}  // namespace
}  // namespace dravik
