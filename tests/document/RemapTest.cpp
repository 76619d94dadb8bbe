/*
 * Checks the reference readers that rewrite a merged or exported document's bodies in place, then
 * renumbering after deletion, the creation of resource containers and the consistency check. A
 * RemapDoc builds a container list by hand, with old numbers, imported flags and redirect marks,
 * and puts a TRemapContext over it. Each reader test feeds a body of varints to ReadContainerRef,
 * ReadStringRef or ReadValueRef and checks both the value returned and the bytes left in the body.
 * The later tests load a small builder file, change it, and compare the header and type-record
 * counts with what CheckDocumentConsistency accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/ZypRemap.h"
#include "support/FakeUiLinks.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::PutVar;

// A list for the reference readers: containers whose old numbers, imported flags and redirect
// marks are set by hand, as a renumbering and an append leave them, and the remap readers over it.
struct RemapDoc {
  TZyp doc;
  std::vector<std::string> own{"", "root", "shared", "mine"};
  std::vector<std::string> other{"", "theirs", "shared"};
  // Members are built in the order declared, so the context, which is given the document and both
  // string tables, must stay declared after them. Own containers resolve string indexes in the
  // first table and imported ones in the other, as the string cases below show.
  TRemapContext remap{doc, own, &other};

  RemapDoc() {
    doc.Strings = own;
    // Slot 0 holds an empty container, so the first Add lands in slot 1.
    doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
  }
  // A container in the next slot, with its old number and its origin.
  TContainer* Add(std::int32_t oldId, bool imported, Bytes body, std::int32_t redirectId = 0) {
    // Passing the list's count makes the new container's number equal to the slot it is about to
    // take.
    auto c = std::make_unique<TContainer>(&doc.Containers, doc.Containers.Count());
    c->OldId = oldId;
    c->Imported = imported;
    c->RedirectId = redirectId;
    c->LoadFromStream(std::move(body));
    TContainer* raw = c.get();
    doc.Containers.Add(std::move(c));
    return raw;
  }
};

// Concatenates the varint encodings of the values, so one body can hold several references back to
// back.
Bytes Varints(std::initializer_list<std::uint32_t> values) {
  Bytes b;
  for (auto v : values) PutVar(b, v);
  return b;
}

// Every case uses the same four containers, then reads a one-reference body in a fifth container
// whose imported flag the case sets. Own references match only own containers' old numbers and
// imported ones only imported containers', so stored 7 gives 2 from an own body and 3 from an
// imported one. An own reference to 4 finds slot 3 through its redirect mark, and a number no
// container had becomes 0.
TEST(RemapReaders, ContainerReferencesTakeTheNewNumbers) {
  struct Case {
    const char* what;
    bool imported;
    std::uint32_t stored;
    std::int32_t result;
    Bytes after;  // the body afterwards: the reference, then the marker byte 0x55
  };
  const Case cases[] = {
      {"own reference renumbered", false, 7, 2, {2, 0x55}},
      {"own reference to a dropped container", false, 9, 0, {0, 0x55}},
      {"own reference kept", false, 1, 1, {1, 0x55}},
      {"own reference to a replaced container", false, 4, 3, {3, 0x55}},
      {"imported reference renumbered", true, 7, 3, {3, 0x55}},
      {"imported reference to nothing becomes 0", true, 9, 0, {0, 0x55}},
      {"none stays none", false, 0, 0, {0, 0x55}},
      {"a two-byte old number shrinks to one", false, 200, 4, {4, 0x55}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh document per case, since each read rewrites the body it reads.
    RemapDoc d;
    d.Add(1, false, {});    // 1: kept its number
    d.Add(7, false, {});    // 2: was 7
    d.Add(7, true, {}, 4);  // 3: imported, was 7 there, replaces own 4
    // 200 takes two varint bytes and its new number 4 only one, so this case checks that the body
    // shrinks and the marker moves up.
    d.Add(200, false, {});  // 4: was 200
    Bytes body = Varints({k.stored});
    body.push_back(0x55);
    TContainer* c = d.Add(0, k.imported, body);
    ByteReader cursor = c->Reader();
    // Reading also writes the new number into the body, and the cursor must go on over the
    // rewritten bytes, so the marker is read next whatever size the reference had.
    EXPECT_EQ(d.remap.ReadContainerRef(cursor, c), k.result);
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), k.after);
    EXPECT_EQ(cursor.U8(), 0x55) << "the cursor reads on in the rewritten body";
  }
}

// Stored 1 maps to slot 1, whose old number was also 1. The unchanged Version shows the body was
// not rewritten, and the cursor stands after the single byte, on the second varint.
TEST(RemapReaders, ANumberThatFitsIsNotWrittenAgain) {
  RemapDoc d;
  d.Add(1, false, {});
  TContainer* c = d.Add(0, false, Varints({1, 1}));
  const std::uint32_t version = c->Version();
  ByteReader cursor = c->Reader();
  EXPECT_EQ(d.remap.ReadContainerRef(cursor, c), 1);
  EXPECT_EQ(c->Version(), version);
  EXPECT_EQ(cursor.Pos(), 1u);
}

// With a redirect armed from 5 to 1, the first own reference to 5 becomes the imported container
// whose old number was 1, slot 2; that slot is kept in InsertedId and the redirect is disarmed. In
// insertion mode the 2 goes in before the stored 5, which the next read renumbers to 1, leaving
// the second 5 unread: {2, 1, 5}. In graph insert mode the 2 overwrites the first 5 and the next
// read renumbers the second: {2, 1}.
TEST(RemapReaders, TheRedirectedReferenceIsInsertedOrReplaces) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "graph insert mode" : "insertion");
    RemapDoc d;
    d.Add(5, false, {});  // 1: the selected container, was 5
    d.Add(1, true, {});   // 2: the merged root, 1 in its document
    TContainer* c = d.Add(0, false, Varints({5, 5}));
    d.remap.RedirectFromId = 5;
    d.remap.RedirectToId = 1;
    d.remap.GraphInsertMode = replace;
    ByteReader cursor = c->Reader();
    EXPECT_EQ(d.remap.ReadContainerRef(cursor, c), 2);
    EXPECT_EQ(d.remap.InsertedId, 2);
    EXPECT_EQ(d.remap.RedirectFromId, 0) << "only the first reference is redirected";
    EXPECT_EQ(d.remap.ReadContainerRef(cursor, c), 1) << "the old reference follows, renumbered";
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()),
              replace ? Bytes({2, 1}) : Bytes({2, 1, 5}));
  }
}

// In an imported body 5 is looked up among imported containers, giving slot 1, and the armed
// redirect stays armed for a later own reference.
TEST(RemapReaders, ImportedContainersAreNeverRedirected) {
  RemapDoc d;
  d.Add(5, true, {});
  d.Add(1, true, {});
  TContainer* c = d.Add(0, true, Varints({5}));
  d.remap.RedirectFromId = 5;
  d.remap.RedirectToId = 1;
  ByteReader cursor = c->Reader();
  EXPECT_EQ(d.remap.ReadContainerRef(cursor, c), 1);
  EXPECT_EQ(d.remap.RedirectFromId, 5);
}

// A cursor over bytes that are not the container's body, or no container at all, makes the reader
// throw EReadError instead of rewriting. The body then still holds the old 7.
TEST(RemapReaders, ARewriteOutsideTheContainersBodyIsRefused) {
  RemapDoc d;
  d.Add(7, false, {});
  TContainer* c = d.Add(0, false, Varints({7}));
  const Bytes elsewhere = Varints({7});
  ByteReader cursor(elsewhere);
  EXPECT_THROW(d.remap.ReadContainerRef(cursor, c), EReadError);
  ByteReader noContainer = c->Reader();
  EXPECT_THROW(d.remap.ReadContainerRef(noContainer, nullptr), EReadError);
  EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), Varints({7}));
}

// The stored index is read in the table of the container's origin, then the text is looked up in
// this table and that index written back, and text missing here is appended. So imported 1 is
// "theirs", absent here and appended at 4, while imported 2 is "shared", already at 2. Index 0 and
// an index past the table both give empty text and write 0.
TEST(RemapReaders, StringReferencesFollowTheirTextIntoThisTable) {
  struct Case {
    const char* what;
    bool imported;
    std::uint32_t stored;
    std::string text;
    std::uint32_t written;
  };
  // This table: "", root, shared, mine. The other: "", theirs, shared.
  const Case cases[] = {
      {"own text at its index", false, 3, "mine", 3},
      {"imported text found at another index", true, 2, "shared", 2},
      {"imported text appended", true, 1, "theirs", 4},
      {"index 0", false, 0, "", 0},
      {"index beyond the table", false, 40, "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RemapDoc d;
    d.own = {"", "root", "shared", "mine"};
    TContainer* c = d.Add(0, k.imported, Varints({k.stored, 0x33}));
    ByteReader cursor = c->Reader();
    std::string text;
    d.remap.ReadStringRef(cursor, c, text);
    EXPECT_EQ(text, k.text);
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), Varints({k.written, 0x33}));
    EXPECT_EQ(cursor.U8(), 0x33);
  }
}

// Each text is appended the first time it is met and reused afterwards: 3 ("mine") becomes 1, 2
// ("shared") becomes 2, the second 3 finds "mine" at 1, and 0 stays 0.
TEST(RemapReaders, AnExportTableCollectsTheTextsInTheOrderMet) {
  // An export: this table starts empty, the source table is the own merge table.
  RemapDoc d;
  d.doc.Strings = {""};
  TContainer* c = d.Add(0, false, Varints({3, 2, 3, 0}));
  ByteReader cursor = c->Reader();
  std::string text;
  for (int i = 0; i < 4; ++i) d.remap.ReadStringRef(cursor, c, text);
  EXPECT_EQ(d.doc.Strings, (std::vector<std::string>{"", "mine", "shared"}));
  EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), Varints({1, 2, 1, 0}));
}

// Checks that ReadContainerRef, once IndexContainers has run, gives what the linear RemapId search
// gives for every old number from 0 to 10 and both origins. The containers include a duplicate own
// 3 and two imported containers that both redirect 9.
TEST(RemapReaders, TheIndexAnswersAsTheSearchDoes) {
  RemapDoc d;
  d.Add(3, false, {});
  d.Add(3, true, {}, 9);
  d.Add(3, false, {});  // a second own 3: the first one counts
  d.Add(8, true, {}, 9);
  d.Add(1, true, {});
  for (std::int32_t slot = 1; slot < d.doc.Containers.Count(); ++slot)
    d.doc.Containers[slot]->Id = slot;
  d.remap.IndexContainers();
  for (bool imported : {false, true})
    for (std::int32_t old = 0; old <= 10; ++old) {
      // The expected answer is taken before the test container is added, so the container being
      // read is not yet in the list it searches.
      const std::int32_t expected = RemapId(d.doc.Containers, old, imported);
      TContainer* c = d.Add(0, imported, Varints({static_cast<std::uint32_t>(old)}));
      ByteReader cursor = c->Reader();
      // std::max folds any RemapId answer below 0 into the 0 the reader writes for a number no
      // container had.
      EXPECT_EQ(d.remap.ReadContainerRef(cursor, c), std::max(expected, 0))
          << old << (imported ? " imported" : " own");
    }
}

// Unlike a container reference, a value reference that no container's old number matches is kept
// as stored: 6 becomes 1, but 9 stays 9. Reading the rewritten body again with the plain
// TRefReaders gives the 1 directly.
TEST(RemapReaders, PlainValueIdsChangeOnlyWhenAContainerAnswers) {
  RemapDoc d;
  d.Add(6, false, {});
  TContainer* c = d.Add(0, false, Varints({6, 9}));
  ByteReader cursor = c->Reader();
  EXPECT_EQ(d.remap.ReadValueRef(cursor, c), 1);
  EXPECT_EQ(d.remap.ReadValueRef(cursor, c), 9) << "no container was 9: the value stays";
  EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), Varints({1, 9}));
  cursor = c->Reader();
  EXPECT_EQ(TRefReaders(d.doc).ValueRef(cursor, c), 1);
}

// ---- Renumbering and recount --------------------------------------------------------------------

test::ZypFileBuilder ThreeTypes() {
  // Slots 1 and 2 are XGroup, 3 is MysteryTypeA, 4 and 5 are MysteryTypeB and 6 is XMatrix, while
  // XImage has a record but no containers. Each body's payload is its slot number, which the
  // renumbering test reads back.
  test::ZypFileBuilder b;
  auto& groups = b.AddType("XGroup");
  groups.records = {{true, test::Body({1})}, {true, test::Body({2})}};
  auto& mysteryA = b.AddType("MysteryTypeA");
  mysteryA.records = {{true, test::Body({3})}};
  auto& mysteryB = b.AddType("MysteryTypeB");
  mysteryB.records = {{true, test::Body({4})}, {true, test::Body({5})}};
  auto& empty = b.AddType("XImage");
  (void)empty;
  auto& matrices = b.AddType("XMatrix");
  matrices.records = {{true, test::Body({6})}};
  // The root is slot 1, the first XGroup.
  b.rootIndex = 1;
  return b;
}

// Looks the type record up by name and returns its container count. A name that is not found fails
// the test.
std::uint32_t CountOf(const TZyp& doc, const std::string& name) {
  std::size_t position = 0;
  EXPECT_TRUE(FindTypeByName(doc, name, position)) << name;
  return doc.Types[position].Count();
}

// Deletes the second XGroup, the first MysteryTypeB and the XMatrix, so the three left renumber to
// 1, 2 and 3. Each record's count comes from the containers of its own run, and XImage and XMatrix
// keep their records with a count of 0, so the header still counts five types.
TEST(Renumbering, DeleteMarkedRecountsEachRunUnderItsOwnRecord) {
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(ThreeTypes().Build(), Edition::Q3D, false, test::QuietLinks()));
  ASSERT_EQ(CheckDocumentConsistency(doc), "");
  doc.Containers[2]->Marked = true;  // an XGroup
  doc.Containers[4]->Marked = true;  // the first MysteryTypeB
  doc.Containers[6]->Marked = true;  // the XMatrix
  doc.DeleteMarked();
  doc.Renumber();
  EXPECT_EQ(CountOf(doc, "XGroup"), 1u);
  EXPECT_EQ(CountOf(doc, "MysteryTypeA"), 1u) << "unknown types keep their own records";
  EXPECT_EQ(CountOf(doc, "MysteryTypeB"), 1u);
  EXPECT_EQ(CountOf(doc, "XImage"), 0u);
  EXPECT_EQ(CountOf(doc, "XMatrix"), 0u) << "a record left empty stays";
  EXPECT_EQ(doc.Header.TypeCount(), 5u);
  EXPECT_EQ(doc.Header.ContainerCount(), 3u);
  for (std::int32_t slot = 1; slot <= 3; ++slot) EXPECT_EQ(doc.Containers[slot]->Id, slot);
  // Slot 3 now holds the second MysteryTypeB, which was 5 before, and its body keeps the payload 5
  // after the three header bytes.
  EXPECT_EQ(doc.Containers[3]->OldId, 5);
  EXPECT_EQ(doc.Containers[3]->Data()[3], 5);
  EXPECT_EQ(CheckDocumentConsistency(doc), "");

  // Saving, reloading and saving again gives the same bytes, so the recounted header and records
  // agree with the bodies saved.
  TZyp again;
  ASSERT_TRUE(again.LoadZypBuffer(doc.SaveToBytes(), Edition::Q3D, false, test::QuietLinks()));
  EXPECT_EQ(again.SaveToBytes(), doc.SaveToBytes());
}

// Only the Id is compared: a and c, both 3, compare equal, and the null list plays no part.
TEST(Renumbering, CompareContainerIdsOrdersByIdAlone) {
  TContainer a(nullptr, 3), b(nullptr, 8), c(nullptr, 3);
  EXPECT_EQ(CompareContainerIds(&a, &b), -1);
  EXPECT_EQ(CompareContainerIds(&b, &a), 1);
  EXPECT_EQ(CompareContainerIds(&a, &c), 0);
}

// ---- Resources ----------------------------------------------------------------------------------

TEST(Resources, NewContainersHaveTheTableBodies) {
  // A new container takes the next number after the two filled slots, 2. Its body is three zero
  // header bytes, the type's zeroed value fields and the name's string index. "Speed" is new to
  // the table, so it is appended at 2. The type decides where that 2 falls: last for most types,
  // but between zeros for XContainerResourceDetails.
  struct Case {
    XTypes type;
    Bytes fields;  // after the 3 header bytes; the name is string 2, the empty string 0
  };
  const Case cases[] = {
      {XTypes::XIntResourceDetails, {0, 0, 0, 0, 2}},
      {XTypes::XUintResourceDetails, {0, 0, 0, 0, 2}},
      {XTypes::XStringResourceDetails, {0, 2}},
      {XTypes::XFloatResourceDetails, {0, 0, 0, 0, 2}},
      {XTypes::XVectorResourceDetails, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      {XTypes::XContainerResourceDetails, {0, 2, 0}},
      {XTypes::XColorResourceDetails, {0, 0, 0, 0, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(XTypeName(k.type));
    TZyp doc;
    doc.Strings = {"", "x"};
    // Slots 0 and 1 are filled, so the new container must take 2.
    doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
    doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 1));
    auto c = doc.NewResourceContainer(k.type, "Speed");
    EXPECT_EQ(c->Id, 2);
    EXPECT_EQ(c->Type, k.type);
    EXPECT_TRUE(c->HasTag);
    EXPECT_TRUE(c->OwnsData());
    EXPECT_EQ(c->Name, "Speed");
    EXPECT_EQ(doc.LoadedCount, 2);
    Bytes expected{0, 0, 0};
    expected.insert(expected.end(), k.fields.begin(), k.fields.end());
    EXPECT_EQ(Bytes(c->Bytes().begin(), c->Bytes().end()), expected);
    EXPECT_EQ(doc.Strings, (std::vector<std::string>{"", "x", "Speed"}));
  }
  TZyp doc;
  doc.Strings = {""};
  // A type that is not a resource throws ERangeError before the name reaches the string table.
  EXPECT_THROW(doc.NewResourceContainer(XTypes::XGroup, "Nope"), ERangeError);
  EXPECT_EQ(doc.Strings.size(), 1u) << "a refused type adds no string";
}

// Each kind gives a container type and a GUID. The string-table kind uses the container resource
// type and shares the container kind's GUID.
TEST(Resources, KindsNameTheirTypesAndGuids) {
  EXPECT_EQ(ResourceKindInfo(rkInt).Type, XTypes::XIntResourceDetails);
  EXPECT_EQ(ResourceKindInfo(rkStringTable).Type, XTypes::XContainerResourceDetails);
  EXPECT_EQ(ResourceKindInfo(rkColor).Type, XTypes::XColorResourceDetails);
  // {7D889B8D-2C14-445E-961F-5E0E5520416A}: the first three groups little-endian.
  const std::array<std::uint8_t, 16> intGuid = {0x8D, 0x9B, 0x88, 0x7D, 0x14, 0x2C, 0x5E, 0x44,
                                                0x96, 0x1F, 0x5E, 0x0E, 0x55, 0x20, 0x41, 0x6A};
  EXPECT_EQ(ResourceKindInfo(rkInt).Guid, intGuid);
  EXPECT_EQ(ResourceKindInfo(rkContainer).Guid, ResourceKindInfo(rkStringTable).Guid);
  // Kinds past either end of the table throw EListError.
  EXPECT_THROW(ResourceKindInfo(8), EListError);
  EXPECT_THROW(ResourceKindInfo(-1), EListError);
}

// ---- Consistency --------------------------------------------------------------------------------

TEST(Consistency, EachBrokenRuleIsNamed) {
  // Each case breaks one rule in a freshly loaded ThreeTypes document and expects
  // CheckDocumentConsistency to name it. The message is checked only for a phrase, and the
  // unchanged document must give an empty message.
  struct Case {
    const char* what;
    void (*breakIt)(TZyp&);
    const char* words;  // part of the message
  };
  // Setting slot 3's imported flag counts as merge marks left behind, moving the root to slot 2
  // breaks the root rule, and XBone in slot 1 sits inside the XGroup run.
  const Case cases[] = {
      {"sound", [](TZyp&) {}, ""},
      {"Id off its slot", [](TZyp& d) { d.Containers[2]->Id = 5; }, "has the Id 5"},
      {"header count", [](TZyp& d) { d.Header.SetContainerCount(9); }, "counts 9 containers"},
      {"type count", [](TZyp& d) { d.Header.SetTypeCount(2); }, "type records"},
      {"record count", [](TZyp& d) { d.Types[0].SetCount(1); }, "lies in the run"},
      {"wrong type in a run", [](TZyp& d) { d.Containers[1]->Type = XTypes::XBone; }, "XBone"},
      {"root", [](TZyp& d) { d.Root = d.Containers[2]; }, "root"},
      {"empty slot", [](TZyp& d) { d.Containers.Put(3, nullptr); }, "slot 3"},
      {"merge marks", [](TZyp& d) { d.Containers[3]->Imported = true; }, "marks of a merge"},
      {"string 0", [](TZyp& d) { d.Strings = {"x"}; }, "string 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TZyp doc;
    ASSERT_TRUE(doc.LoadZypBuffer(ThreeTypes().Build(), Edition::Q3D, false, test::QuietLinks()));
    k.breakIt(doc);
    const std::string message = CheckDocumentConsistency(doc);
    if (std::string(k.words).empty()) EXPECT_EQ(message, "");
    else EXPECT_NE(message.find(k.words), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace dravik
