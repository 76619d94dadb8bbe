/*
 * Tests AddValue, which reads one value of a given kind at the walk's cursor, adds a captioned
 * child node with a value handle under a parent, moves the cursor past what it read and records
 * the value in the walk state's Last fields. It also tests SkipValue, which only moves a reader
 * past one value. Each walk reloads the fixture's container with fresh bytes, and the document's
 * string table is what string, text and name varints index into. ReadsAndShowsEveryKind changes
 * the process-wide decimal separator, so TearDown puts back the one saved when the fixture was
 * built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/Format.h"
#include "document/ZypLib.h"
#include "schema/AddValue.h"
#include "schema/EditHandles.h"
#include "schema/SchemaWalk.h"
#include "schema/ValueKinds.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Concat;

// Appends each float in the 4-byte form written by test::PutF32, so three floats give 12 bytes,
// which matches the `used` counts of the vector cases.
Bytes F32s(std::initializer_list<float> values) {
  Bytes b;
  for (float f : values) test::PutF32(b, f);
  return b;
}
// Encodes one varint; the cases show that values under 128 take one byte, 300 takes two and 40000
// takes three.
Bytes Var(std::uint32_t v) {
  Bytes b;
  test::PutVar(b, v);
  return b;
}
Bytes I32(std::int32_t v) {
  Bytes b;
  test::PutI32(b, v);
  return b;
}

// Twenty characters is the display limit: kText20 is shown bare, while kText21 is shown quoted and
// cut to 20 characters plus "...".
const std::string kText20 = "abcdefghijklmnopqrst";
const std::string kText21 = kText20 + "u";
// 21 characters in 22 bytes: a cut after 20 bytes would split the e-acute in half.
const std::string kAccented21 = "abcdefghijklmnopqrs\xC3\xA9x";
// 20 two-byte characters: 40 bytes, but not longer than 20 characters.
const std::string kUmlauts20 = [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "\xC3\xBC";
  return s;
}();
// Bytes that are no UTF-8 count one character each.
const std::string kInvalid21(21, '\xFF');

// The table has four names but NamesMax allows only 0..2, so a stored 3 shows as "[OUT]3" even
// though "Three" exists.
const char* const kNames[] = {"Zero", "One", "Two", "Three"};
constexpr std::int32_t kNamesMax = 2;  // the script selects only Zero..Two

// Because kAfter follows every value, a read that takes one byte too many shows up in `used`, and
// a read that takes too few shows up in the caption.
constexpr std::uint8_t kAfter = 0xEE;  // a byte after every value, which no read may take

// Owns the document, container and class tree that every walk shares, and builds a fresh walk
// state over new body bytes for each read.
class ValueKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Index 0 is empty, 1 is "Alpha", 2 is "NameOfIt" and 3..7 are the text cases, so Var(n) in
    // the cases picks entry n.
    doc.Strings = {"", "Alpha", "NameOfIt", kText20, kText21, kAccented21, kUmlauts20, kInvalid21};
  }
  void TearDown() override { SetDecimalSeparator(savedSeparator); }

  // A walk over a body of 3 header bytes and the given field bytes.
  TWalkState Walk(const Bytes& fields) {
    // Reloading replaces the whole body, so each walk starts from new bytes; the cursor starts at
    // TContainer::Body(), which the tests treat as the first field byte.
    container.LoadFromStream(Concat({{0, 0, 0}, fields}));
    TWalkState st;
    st.Doc = &doc;
    st.Container = &container;
    st.ParentNode = &root;
    st.Cursor = container.Reader(TContainer::Body());
    st.Names = kNames;
    st.NamesMax = kNamesMax;
    return st;
  }

  TZyp doc;
  TContainer container{&doc.Containers, 1};
  TClassTree tree;
  TClassNode& root = tree.Root;
  // This is initialised when the fixture is constructed, before any test changes the separator, so
  // TearDown restores the separator that was in force before the test.
  char savedSeparator = DecimalSeparator();
};

// `used` is how far the cursor must move, `image` is the expected ImageIndex (0 except for colour
// kinds), and `decimals` is false for text so that dots inside text are not replaced.
struct ValueCase {
  const char* what;
  TValueKind kind;
  Bytes bytes;
  std::string shown;  // a '.' in it stands for the decimal separator when `decimals` is set
  std::size_t used;
  int image = 0;
  bool decimals = true;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Worked colours: for colorF {1, 0.5, 0}, 0.5*255 = 127.5 rounds to the even 128, giving red 255 +
// 256*128. 1.02 clamps to 255 in each channel, and NaN and -0.5 become 0. Color4ub packs r + 256*g
// + 65536*b and ignores alpha. A ref of four 0xFF bytes gives 4*7 = 28 one-bits, 268435455.
// Matrix43 shows its last three floats followed by 1.00.
const std::vector<ValueCase>& ValueCases() {
  static const std::vector<ValueCase> cases = {
      {"string", vkString, Var(1), "Alpha", 1},
      {"string index 0", vkString, Var(0), "", 1},
      {"string index past the table", vkString, Var(300), "", 2},
      {"float", vkFloat, F32s({1.5f}), "1.50", 4},
      {"float half to even down", vkFloat, F32s({0.125f}), "0.12", 4},
      {"float half to even up", vkFloat, F32s({0.375f}), "0.38", 4},
      {"float6", vkFloat6, F32s({1.5f}), "1.500000", 4},
      {"vector3", vkVector3, F32s({1, -2, 3.25f}), "<1.00; -2.00; 3.25>", 12},
      {"angles in degrees", vkAngles3, F32s({1.5707964f, 0, 0}), "<90.00; 0.00; 0.00>", 12},
      {"vector4", vkVector4, F32s({1, 2, 3, 4}), "<1.00; 2.00; 3.00; 4.00>", 16},
      {"vector4 in brackets", vkVector4B, F32s({1, 2, 3, 4}), "[1.00; 2.00; 3.00; 4.00]", 16},
      {"matrix43 identity", vkMatrix43, F32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
       "[0.00; 0.00; 0.00; 1.00]", 48},
      {"matrix43 shows its last row", vkMatrix43, F32s({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}),
       "[5.00; 6.00; 7.00; 1.00]", 48},
      {"matrix44 shows its fourth row", vkMatrix44,
       F32s({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 2}), "[5.00; 6.00; 7.00; 2.00]", 64},
      {"int32", vkInt32, I32(-5), "-5", 4},
      {"bool 0", vkBool, {0}, "False", 1},
      {"bool 2", vkBool, {2}, "True", 1},
      {"int16 is signed", vkInt16, {0x00, 0x80}, "-32768", 2},
      {"colorF rounds halves to even", vkColorF, F32s({1, 0.5f, 0}), "<r:1.00 g:0.50 b:0.00>", 12,
       kSwatchImage + 255 + 256 * 128},
      {"colorF above 1 is white", vkColorF, F32s({1.02f, 1.02f, 1.02f}), "<r:1.02 g:1.02 b:1.02>",
       12, kSwatchImage + 0xFFFFFF},
      {"colorF outside 0..1 and NaN", vkColorF, F32s({kNaN, -0.5f, 2}), "<r:NAN g:-0.50 b:2.00>",
       12, kSwatchImage + 65536 * 255},
      {"color4ub", vkColor4ub, {255, 0, 0, 128}, "<r:255 g:0 b:0 a:128>", 4, kSwatchImage + 255},
      {"color4ub blue",
       vkColor4ub,
       {1, 2, 3, 4},
       "<r:1 g:2 b:3 a:4>",
       4,
       kSwatchImage + 1 + 2 * 256 + 3 * 65536},
      {"hex32", vkHex32, {0xEF, 0xBE, 0xAD, 0xDE}, "0xDEADBEEF", 4},
      {"vector2", vkVector2, F32s({0.25f, -1.75f}), "<0.25; -1.75>", 8},
      {"int8 is signed", vkInt8, {0xFE}, "-2", 1},
      {"enum32 -1", vkEnum32, I32(-1), "[OUT]-1", 4},
      {"enum32 highest index", vkEnum32, I32(2), "Two", 4},
      {"enum32 above the selected highest", vkEnum32, I32(3), "[OUT]3", 4},
      {"enum8 0", vkEnum8, {0}, "Zero", 1},
      {"enum8 255", vkEnum8, {255}, "NONE", 1},
      {"enum8 254 is -2", vkEnum8, {254}, "[OUT]-2", 1},
      {"enum8 above the selected highest", vkEnum8, {3}, "[OUT]3", 1},
      {"ref above 32767", vkRef, Var(40000), "#40000", 3},
      {"ref stops after four bytes", vkRef, {0xFF, 0xFF, 0xFF, 0xFF}, "#268435455", 4},
      {"fourCC reversed", vkFourCC, {'A', 'B', 'C', 'D'}, "DCBA", 4},
      {"text of 20 characters", vkText, Var(3), kText20, 1, 0, false},
      {"text of 21 characters", vkText, Var(4), "\"" + kText20 + "...\"", 1, 0, false},
      {"text cut between characters", vkText, Var(5), "\"abcdefghijklmnopqrs\xC3\xA9...\"", 1, 0,
       false},
      {"text of 20 two-byte characters", vkText, Var(6), kUmlauts20, 1, 0, false},
      {"text of invalid bytes", vkText, Var(7), "\"" + std::string(20, '\xFF') + "...\"", 1, 0,
       false},
  };
  return cases;
}

// Every case runs under both separators, so any caption that hard-codes '.' fails on the second
// pass.
TEST_F(ValueKindsTest, ReadsAndShowsEveryKind) {
  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    for (const auto& c : ValueCases()) {
      SCOPED_TRACE(std::string(c.what) + " with '" + separator + "'");
      std::string shown = c.shown;
      if (c.decimals)
        for (char& ch : shown)
          if (ch == '.') ch = separator;

      TWalkState st = Walk(Concat({c.bytes, {kAfter}}));
      // With the last argument false, the label "L" is used as given and no name varint is read
      // after the value.
      TClassNode* node = AddValue(st, &root, "L", c.kind, false);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->Caption(), "L = " + shown);
      // Measured from the body start, so this equals the number of value bytes and excludes the
      // three header bytes.
      EXPECT_EQ(st.Cursor.Pos() - TContainer::Body(), c.used);
      EXPECT_EQ(node->ImageIndex, c.image);
      EXPECT_EQ(node->SelectedIndex(), c.image);

      const TCntrVal* handle = node->AsCntrVal();
      ASSERT_NE(handle, nullptr);
      EXPECT_EQ(handle->Name, "L");
      EXPECT_EQ(handle->Position, TContainer::Body());
      EXPECT_EQ(handle->Kind, c.kind);
      EXPECT_EQ(handle->Container, &container);
      // The handle records the body version at read time; the cut test shows that this version
      // stops matching once bytes are removed.
      EXPECT_EQ(handle->BodyVersion, container.Version());
      if (c.kind == vkEnum32 || c.kind == vkEnum8) {
        // Enum handles point at the walk's own names array and keep its highest index, so they
        // compare by address and hold no copy.
        EXPECT_EQ(handle->EnumNames.data(), std::data(kNames));
        EXPECT_EQ(handle->EnumMax, kNamesMax);
      }
      // Clearing the tree keeps the root's children from piling up across cases; Walk reloads the
      // container for the next case.
      tree.Clear();
    }
  }
}

// The enum32 value 5 reads the first four bytes and the enum8 value 3 reads the last byte. With
// NamesMax 10, 5 is out because the table has only four entries, while 3 is shown as "Three": the
// lookup is bounded by the smaller of NamesMax and the table size.
TEST_F(ValueKindsTest, EnumLookupStaysInsideTheTable) {
  // A highest index beyond the table's end must not read past it.
  TWalkState st = Walk(Concat({I32(5), {3}}));
  st.NamesMax = 10;
  EXPECT_EQ(AddValue(st, &root, "E", vkEnum32, false)->Caption(), "E = [OUT]5");
  EXPECT_EQ(AddValue(st, &root, "E", vkEnum8, false)->Caption(), "E = Three");
  // No table selected.
  st = Walk(I32(0));
  // An empty names table with NamesMax -1 means no table is selected, so even 0 is out of range.
  st.Names = {};
  st.NamesMax = -1;
  EXPECT_EQ(AddValue(st, &root, "E", vkEnum32, false)->Caption(), "E = [OUT]0");
}

// With `named` set, a varint string index follows the value and replaces the label; the handle's
// Position stays at the value's first byte, not the name's.
TEST_F(ValueKindsTest, NamedValueTakesItsStoredName) {
  TWalkState st = Walk(Concat({I32(7), Var(2), F32s({2.5f}), Var(0), {kAfter}}));
  TClassNode* first = AddValue(st, &root, "", vkInt32, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Caption(), "NameOfIt = 7");
  EXPECT_EQ(first->AsCntrVal()->Name, "NameOfIt");
  EXPECT_EQ(first->AsCntrVal()->Position, TContainer::Body());
  EXPECT_EQ(st.LastName, "NameOfIt");
  EXPECT_EQ(st.LastInt32, 7);

  // A given label is replaced too, here by the empty string at index 0.
  TClassNode* second = AddValue(st, &root, "Label", vkFloat, true);
  // The float starts at Body()+5 (a 4-byte int and a 1-byte name), and the cursor ends at
  // Body()+10 after 4 more float bytes and 1 more name byte.
  EXPECT_EQ(second->Caption(), " = 2.50");
  EXPECT_EQ(second->AsCntrVal()->Name, "");
  EXPECT_EQ(second->AsCntrVal()->Position, TContainer::Body() + 5);
  EXPECT_EQ(st.LastName, "");
  EXPECT_EQ(st.Cursor.Pos(), TContainer::Body() + 10);
}

// Reads ten values back to back (1+2+12+1+4+4+4+1+4+1 = 34 bytes) and checks which Last field each
// kind sets.
TEST_F(ValueKindsTest, LeavesLastValuesForLaterSteps) {
  TWalkState st = Walk(Concat({Var(1),
                               {0xFF, 0xFF},
                               F32s({1, 2, 3}),
                               {0xFE},
                               I32(-9),
                               F32s({0.5f}),
                               {'A', 'B', 'C', 'D'},
                               Var(4),
                               {0x78, 0x56, 0x34, 0x12},
                               {1}}));
  AddValue(st, &root, "s", vkString, false);
  EXPECT_EQ(st.LastString, "Alpha");
  AddValue(st, &root, "i16", vkInt16, false);
  // LastInt16 holds the raw 16 bits (0xFFFF rather than -1), although the int16 caption shows the
  // value as signed.
  EXPECT_EQ(st.LastInt16, 0xFFFF);
  const std::size_t vector = st.Cursor.Pos();
  AddValue(st, &root, "v", vkVector3, false);
  EXPECT_EQ(st.LastVectorOffset, vector);
  AddValue(st, &root, "e", vkEnum8, false);
  EXPECT_EQ(st.LastByte, 0xFE);
  AddValue(st, &root, "e", vkEnum32, false);
  EXPECT_EQ(st.LastInt32, -9);
  AddValue(st, &root, "f", vkFloat6, false);
  EXPECT_EQ(st.LastFloat, 0.5f);
  AddValue(st, &root, "cc", vkFourCC, false);
  // FourCC sets both fields: LastString gets the reversed text as shown, and LastFourCC gets the
  // bytes in stored order.
  EXPECT_EQ(st.LastString, "DCBA");
  EXPECT_EQ(st.LastFourCC, (std::array<std::uint8_t, 4>{'A', 'B', 'C', 'D'}));
  AddValue(st, &root, "t", vkText, false);
  EXPECT_EQ(st.LastString, "\"" + kText20 + "...\"");  // as shown
  // A kind without a last value leaves the others as they were.
  AddValue(st, &root, "h", vkHex32, false);
  AddValue(st, &root, "b", vkBool, false);
  EXPECT_EQ(st.LastByte, 1);
  EXPECT_EQ(st.LastInt32, -9);
  EXPECT_EQ(st.LastInt16, 0xFFFF);
  EXPECT_EQ(st.LastFloat, 0.5f);
  EXPECT_EQ(st.LastVectorOffset, vector);
  EXPECT_EQ(st.LastString, "\"" + kText20 + "...\"");
  EXPECT_TRUE(st.Cursor.AtEnd());
}

// vkNone consumes nothing, not even the name varint that `named` would otherwise add, and returns
// nullptr.
TEST_F(ValueKindsTest, NoneReadsNothingAndAddsNoNode) {
  TWalkState st = Walk({1, 2, 3});
  EXPECT_EQ(AddValue(st, &root, "n", vkNone, true), nullptr);
  EXPECT_TRUE(root.Children().empty());
  EXPECT_EQ(st.Cursor.Pos(), TContainer::Body());
}

// Each body ends too early for its kind: 3 of 4 float bytes, 47 of 48 matrix bytes, 3 of 4 colour
// bytes, no varint for the string, and a ref varint whose continuation bits run off the end.
TEST_F(ValueKindsTest, ValuePastTheEndOfTheBodyThrows) {
  struct Short {
    TValueKind kind;
    Bytes bytes;
    bool named;
  };
  const Short cases[] = {
      {vkFloat, {0, 0, 0}, false},
      {vkMatrix43, Bytes(47, 0), false},
      {vkColor4ub, {1, 2, 3}, false},
      {vkString, {}, false},
      {vkRef, {0x80, 0x80}, false},  // the varint goes on past the end
      {vkInt8, {1}, true},           // the name after the value is missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TWalkState st = Walk(c.bytes);
    st.LastString = "kept";
    // Throwing leaves no child node and leaves LastString unchanged, so all bytes, including the
    // name, are read before any state changes.
    EXPECT_THROW(AddValue(st, &root, "x", c.kind, c.named), EReadError);
    EXPECT_TRUE(root.Children().empty());
    EXPECT_EQ(st.LastString, "kept");
  }
}

// The bytes are 0x34 0x12 (int16 0x1234 = 4660), then Var(2) naming "NameOfIt", then 0x05. The cut
// removes all three value and name bytes, so the 8-byte container shrinks to 5 and the next read
// at Body() finds 0x05.
TEST_F(ValueKindsTest, CutModeRemovesTheValueAndReadsOnWhereItBegan) {
  TWalkState st = Walk({0x34, 0x12, 0x02, 0x05, kAfter});
  st.CutFlag = true;
  TClassNode* cut = AddValue(st, &root, "", vkInt16, true);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->Caption(), "NameOfIt = 4660");                   // shown as usual
  EXPECT_NE(cut->AsCntrVal()->BodyVersion, container.Version());  // its bytes are gone
  EXPECT_EQ(st.Cursor.Pos(), TContainer::Body());
  EXPECT_EQ(container.Size(), 5);

  st.CutFlag = false;
  EXPECT_EQ(AddValue(st, &root, "next", vkInt8, false)->Caption(), "next = 5");
  EXPECT_EQ(Bytes(container.Bytes().begin(), container.Bytes().end()),
            (Bytes{0, 0, 0, 0x05, kAfter}));
}

// SkipValue takes the kind as a raw byte and masks it to 7 bits, so 0x80|kind skips like kind.
// Kind 200 masks to 72, which no kind uses, so nothing is skipped. A ref ends at a byte whose top
// bit is clear or after the fourth byte, and string and text skip one varint.
TEST(SkipValue, PassesOneValueOfAKind) {
  struct Case {
    std::uint8_t kind;
    Bytes bytes;
    std::size_t moved;
  };
  const Case cases[] = {
      {vkMatrix43, Bytes(50, 0), 48},
      {vkRef, {0x05, 0x07}, 1},
      {vkRef, {0x80, 0x80, 0x01, 0x07}, 3},
      {vkRef, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 4},  // the 4th byte ends it
      {vkString, {0x80, 0x01, 0x07}, 2},
      {vkNone, {1, 2}, 0},
      {200, {1, 2}, 0},                  // low 7 bits 72: past the table
      {0x80 | vkFloat, Bytes(5, 0), 4},  // only the low 7 bits count
      {0x80 | vkText, {0x80, 0x01, 0x07}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ByteReader r(c.bytes);
    SkipValue(r, c.kind);
    EXPECT_EQ(r.Pos(), c.moved);
  }
  // One byte short of a matrix43 makes SkipValue throw, just as AddValue does.
  const Bytes shortBody(47, 0);
  ByteReader r(shortBody);
  EXPECT_THROW(SkipValue(r, vkMatrix43), EReadError);
}

}  // namespace
}  // namespace dravik
