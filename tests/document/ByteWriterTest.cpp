/*
 * Checks ByteWriter's encodings byte by byte: fields go low byte first after whatever the vector
 * already held, calls chain, and PatchU32 overwrites four written bytes in place or throws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/ByteWriter.h"

namespace dravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteWriter, AppendsEachFieldLowByteFirst) {
  Bytes out{0xEE};  // a writer appends after what is there
  ByteWriter w(out);
  w.U8(0x01).U16(0x0302).I16(-2).U32(0x07060504).I32(-1).F32(1.0f);
  w.Tag("CTNR").CString("ab").CString("").Zeros(2).VarInt(300);
  const std::uint8_t text[] = {9, 8};
  w.Bytes(text, 2);
  // VarInt(300) is 0xAC 0x02: the low seven bits 0x2C with the continue bit set, then 2;
  // CString("") writes only its terminator.
  EXPECT_EQ(out, (Bytes{0xEE, 0x01, 0x02, 0x03, 0xFE, 0xFF, 0x04, 0x05, 0x06, 0x07, 0xFF,
                        0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 'C',  'T',  'N',  'R',
                        'a',  'b',  0x00, 0x00, 0x00, 0x00, 0xAC, 0x02, 9,    8}));
  EXPECT_EQ(w.Pos(), out.size());
}

TEST(ByteWriter, PatchesALengthWrittenEarlierAndNothingBeyondTheEnd) {
  Bytes out;
  ByteWriter w(out);
  w.U8(7);
  const std::size_t field = w.Pos();
  w.U32(0).U8(9);
  w.PatchU32(field, 0xA1B2C3D4);
  EXPECT_EQ(out, (Bytes{7, 0xD4, 0xC3, 0xB2, 0xA1, 9}));

  // A patch needs four bytes inside the six written: from 3 it would end at byte 7, so it throws
  // just as 6 and 100 do.
  for (std::size_t at : {std::size_t{3}, std::size_t{6}, std::size_t{100}})
    EXPECT_THROW(w.PatchU32(at, 1), ERangeError) << at;
  EXPECT_EQ(out, (Bytes{7, 0xD4, 0xC3, 0xB2, 0xA1, 9}));
}

}  // namespace
}  // namespace dravik
