/*
 * Tests the document-level edits of ExportMerge on small documents built with ZypFileBuilder:
 * export of a subtree, append and merge of another document, delete, adding resources, and the
 * FixXString repair. A test loads the bytes, often builds the class tree first so reference lists
 * carry SetHandle objects, runs one operation, and compares Shape's one-line text of every
 * container against the expected renumbering. A successful result must pass
 * ExpectSavesAndLoadsBack. A failing one must leave the document as it was, byte for byte and
 * object for object. Further tests cover bytes kept after the last container and types the schema
 * does not know.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/Format.h"
#include "schema/ExportMerge.h"
#include "support/ContainerBodies.h"
#include "support/FakeUiLinks.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Group;
using test::IntResource;
using test::PutF32;
using test::PutI32;
using test::PutVar;
using test::StringResource;

// ---- Bodies -------------------------------------------------------------------------------------

struct Entry {
  std::uint8_t guid;  // all 16 GUID bytes
  std::uint32_t id;
  std::uint32_t name;
};
// A graph set: no tag, no header bytes; the count, then GUID, Id and name per entry.
Bytes Graph(std::vector<Entry> entries) {
  // Graph set bodies have no header, so the entry count is the first byte.
  Bytes b;
  PutVar(b, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    b.insert(b.end(), 16, e.guid);
    PutVar(b, e.id);
    PutVar(b, e.name);
  }
  return b;
}

// A data bank: section number, then the eight reference lists; `tail` follows them.
Bytes Bank(std::vector<std::vector<std::uint32_t>> lists, Bytes tail = {}) {
  // Three zero header bytes, then the section number 3. resize pads missing lists with empty ones,
  // so every bank holds exactly eight lists.
  Bytes b{0, 0, 0};
  PutVar(b, 3);
  lists.resize(8);
  for (const auto& list : lists) {
    PutVar(b, static_cast<std::uint32_t>(list.size()));
    for (auto id : list) PutVar(b, id);
  }
  // Bytes placed after the lists let a test see whether an operation keeps or drops them.
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// ---- Documents ----------------------------------------------------------------------------------

struct TypeSpec {
  std::string name;
  std::vector<Bytes> bodies;
  // Graph set records are written untagged, as GraphDocument asks.
  bool tagged = true;
};

// Container Ids follow the bodies in order across the types, so in BankDocument the bank is 1, the
// int resource 2 and the string resource 3. String indexes in the bodies are 1-based, with index 0
// the empty string. The root defaults to Id 1.
Bytes File(std::vector<std::string> strings, std::vector<TypeSpec> types, std::uint32_t root = 1) {
  test::ZypFileBuilder b;
  b.strings = std::move(strings);
  for (auto& t : types) {
    auto& record = b.AddType(t.name);
    for (auto& body : t.bodies) record.records.push_back({t.tagged, body});
  }
  b.rootIndex = root;
  return b.Build();
}

std::unique_ptr<TZyp> Load(const Bytes& file, const TEdition& edition = Edition::Q3D) {
  auto doc = std::make_unique<TZyp>();
  // Every fixture must load without messages and pass the consistency check, so a broken fixture
  // fails here rather than inside the operation under test.
  EXPECT_TRUE(doc->LoadZypBuffer(file, edition, false, test::QuietLinks()));
  EXPECT_EQ(CheckDocumentConsistency(*doc), "");
  return doc;
}

// Builds the class tree from the root, as the window does after an open; the reference lists'
// handles are then on their containers.
void ShowTree(TZyp& doc) {
  TClassTree tree;
  // The tree is thrown away; the handles BuildClassTree leaves on the list-holding containers are
  // what later operations take.
  BuildClassTree(doc, doc.Root, tree);
}

// The document as text: per container its Id, type and what the fixtures' types hold.
std::string Shape(const TZyp& doc) {
  std::string out;
  // Reads a varint count, then that many varint Ids, and renders them as "[a b]".
  auto ids = [](ByteReader& r) {
    const std::int32_t n = ReadVarInt(r);
    std::string s = "[";
    for (std::int32_t i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(ReadVarInt(r));
    return s + "]";
  };
  // Slots are numbered from 1 like Ids; slot 0 is not rendered.
  for (std::int32_t slot = 1; slot < doc.Containers.Count(); ++slot) {
    const TContainer* c = doc.Containers[slot];
    if (!out.empty()) out += "; ";
    out += std::to_string(c->Id) + " ";
    // Headerless types such as the graph set are read from offset 0, and all others are read after
    // the body header.
    ByteReader r = c->Reader(IsHeaderless(c->Type) ? 0 : kBodyHeaderSize);
    switch (c->Type) {
      case XTypes::XGroup: {
        // A group body as read here is the transform Id, the child list, 20 skipped bytes and the
        // name's string index. "->N" appears only for a nonzero transform, as in "3 b ->6 [4]".
        const std::int32_t transform = ReadVarInt(r);
        const std::string childs = ids(r);
        r.Skip(20);
        out += doc.StringAt(ReadVarInt(r));
        if (transform) out += " ->" + std::to_string(transform);
        out += " " + childs;
        break;
      }
      case XTypes::XGraphSet: {
        const std::int32_t n = ReadVarInt(r);
        out += "Graph [";
        for (std::int32_t i = 0; i < n; ++i) {
          // Each entry's 16 GUID bytes are skipped; only its Id and name are shown.
          r.Skip(16);
          const std::int32_t id = ReadVarInt(r);
          out += (i ? ", " : "") + std::to_string(id) + " " + doc.StringAt(ReadVarInt(r));
        }
        out += "]";
        break;
      }
      case XTypes::XDataBank:
        // The section number is read and dropped, then all eight lists are shown.
        ReadVarInt(r);
        out += "Bank";
        for (int k = 0; k < 8; ++k) out += " " + ids(r);
        break;
      case XTypes::XIntResourceDetails:
      case XTypes::XUintResourceDetails:
      case XTypes::XFloatResourceDetails:
      case XTypes::XColorResourceDetails:
      case XTypes::XVectorResourceDetails:
        // The value is skipped, twelve bytes for a vector and four otherwise, so the name index
        // can be read.
        r.Skip(c->Type == XTypes::XVectorResourceDetails ? 12 : 4);
        out += std::string(XTypeName(c->Type)) + " " + doc.StringAt(ReadVarInt(r));
        break;
      case XTypes::XStringResourceDetails:
      case XTypes::XContainerResourceDetails:
        // The first varint is skipped and the second is read as the name index.
        ReadVarInt(r);
        out += std::string(XTypeName(c->Type)) + " " + doc.StringAt(ReadVarInt(r));
        break;
      default: out += std::string(XTypeName(c->Type)); break;
    }
  }
  return out;
}

std::string Dump(TZyp& doc) {
  TClassTree tree;
  BuildClassTree(doc, doc.Root, tree);
  // Besides returning the captions, this requires a walk without errors.
  EXPECT_TRUE(tree.Errors.empty()) << DumpClassTree(tree);
  return DumpClassTree(tree);
}

// The check every operation's result gets: consistent, saved, loaded back, saved again to the
// same bytes, and walked from the root to the same captions as the document it came from.
void ExpectSavesAndLoadsBack(TZyp& doc) {
  // Consistency comes first, so a save is never attempted on a document the check rejects.
  ASSERT_EQ(CheckDocumentConsistency(doc), "");
  const Bytes saved = doc.SaveToBytes();
  TZyp again;
  // The reload uses the same edition as the document, so a difference can only come from the
  // bytes.
  ASSERT_TRUE(again.LoadZypBuffer(saved, doc.GetEdition(), false, test::QuietLinks()));
  ASSERT_EQ(CheckDocumentConsistency(again), "");
  // Saving the reloaded copy must reproduce the saved bytes, so nothing depends on in-memory state
  // a load cannot rebuild.
  EXPECT_EQ(again.SaveToBytes(), saved);
  EXPECT_EQ(Dump(again), Dump(doc));
}

std::uint32_t CountOf(const TZyp& doc, const std::string& type) {
  std::size_t position = 0;
  // A type without a record counts as zero containers.
  if (!FindTypeByName(doc, type, position)) return 0;
  return doc.Types[position].Count();
}

// ---- Export -------------------------------------------------------------------------------------

// 1 root [2 5]; 2 sub [3 4]; 3 left [6]; 4 right [6 2] (back to 2); 5 other; 6 shared.
Bytes DiamondWithCycle() {
  // The string "unused" is named by no container, so an export must leave it out.
  return File({"root", "sub", "left", "right", "other", "shared", "unused"},
              {{"XGroup",
                {Group(1, {2, 5}), Group(2, {3, 4}), Group(3, {6}), Group(4, {6, 2}), Group(5, {}),
                 Group(6, {})}}});
}

TEST(Export, ASubtreeWithASharedChildAndACycle) {
  auto doc = Load(DiamondWithCycle());
  const Bytes before = doc->SaveToBytes();
  // The false argument asks for no edition cut.
  TExportResult r = ExportContainer(*doc, doc->Containers[2], false);
  ASSERT_TRUE(r.Done()) << r.Error;
  TZyp& e = *r.Document;
  // The subtree is renumbered from 1 in walk order: sub 1, left 2, right 3, shared 4. Right's
  // reference back to sub, Id 2 in the source, becomes 1.
  EXPECT_EQ(Shape(e), "1 sub [2 3]; 2 left [4]; 3 right [4 1]; 4 shared []")
      << "the shared container once, the cycle kept";
  EXPECT_EQ(e.Strings, (std::vector<std::string>{"", "shared", "left", "right", "sub"}))
      << "exactly the strings used, in the order the walk met them";
  EXPECT_EQ(e.Root, e.Containers[1]);
  EXPECT_EQ(e.Root->Name, "sub");
  ASSERT_EQ(e.Types.size(), 1u);
  // The expected record is the source's record with only its count changed to the four exported
  // containers.
  TZypTypeRecord record = doc->Types[0];
  record.SetCount(4);
  EXPECT_EQ(e.Types[0].Bytes, record.Bytes) << "the source's record, counted anew";
  ExpectSavesAndLoadsBack(e);
  EXPECT_EQ(doc->SaveToBytes(), before) << "the source is not touched";
  EXPECT_EQ(CheckDocumentConsistency(*doc), "");
}

TEST(Export, ExportForQ3DCutsTheEmitterFieldsThatEditionLacks) {
  bool complete = false;
  // The body is synthesized for QUT, and complete must be true for the export to carry every field
  // that edition has.
  Bytes emitter = SynthesizeBody(*Scripts().Find(XTypes::ParticleEmitterContainer),
                                 XTypes::ParticleEmitterContainer, kQUT, complete);
  ASSERT_TRUE(complete);
  emitter[3] = 2;  // the comment names string 2
  const Bytes file =
      File({"root", "fx"}, {{"XGroup", {Group(1, {2})}}, {"ParticleEmitterContainer", {emitter}}});
  // The same file is exported twice: as it is, keeping every byte, and cut for Q3D, which shortens
  // the emitter body by 14 bytes. Both times the source's body keeps its length.
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "for Q3D" : "as it is");
    auto doc = Load(file, Edition::QUT);
    TExportResult r = ExportContainer(*doc, doc->Root, cut);
    ASSERT_TRUE(r.Done()) << r.Error;
    TZyp& e = *r.Document;
    ASSERT_EQ(e.Containers.Count(), 3);
    EXPECT_EQ(e.Containers[2]->Size(), static_cast<std::int32_t>(emitter.size()) - (cut ? 14 : 0));
    EXPECT_EQ(e.Strings, (std::vector<std::string>{"", "fx", "root"}));
    EXPECT_EQ(doc->Containers[2]->Size(), static_cast<std::int32_t>(emitter.size()));
    ASSERT_EQ(CheckDocumentConsistency(e), "");
    if (cut) {
      TZyp again;
      // A cut export is loaded as Q3D and only has to walk cleanly; its captions are not compared
      // with a source of another edition.
      ASSERT_TRUE(again.LoadZypBuffer(e.SaveToBytes(), Edition::Q3D, false, test::QuietLinks()));
      TClassTree tree;
      BuildClassTree(again, again.Root, tree);
      EXPECT_TRUE(tree.Errors.empty()) << DumpClassTree(tree);
    } else {
      ExpectSavesAndLoadsBack(e);
    }
  }
}

// ---- Append and merge ---------------------------------------------------------------------------

// 1 root [2 3]; 2 alpha [4 5]; 3 beta [2 4]; 4 delta; 5 lonely.
Bytes OwnDocument() {
  return File(
      {"root", "alpha", "beta", "delta", "lonely"},
      {{"XGroup",
        {Group(1, {2, 3}), Group(2, {4, 5}), Group(3, {2, 4}), Group(4, {}), Group(5, {})}}});
}

// Its strings overlap the own table at other indices ("beta") and add new ones; it brings a type
// the own document lacks. 1 beta [2 3]; 2 gamma; 3 an int resource "new".
Bytes OtherDocument() {
  // The group record holds Id 1 named "beta" (string 2) with children 2 and 3, and Id 2 named
  // "gamma"; the int resource is Id 3, named "new".
  return File({"gamma", "beta", "new"}, {{"XGroup", {Group(2, {2, 3}), Group(1, {})}},
                                         {"XIntResourceDetails", {IntResource(7, 3)}}});
}

TEST(Merge, AppendPutsEachContainerAfterItsTypeAndNewTypesAtTheEnd) {
  auto doc = Load(OwnDocument());
  auto other = Load(OtherDocument());
  // Appending puts the other's groups after the own five as Ids 6 and 7, and the int resource
  // becomes 8 under a new record. "beta" reuses the own string, while "gamma" and "new" are added
  // at the end of the table.
  TEditResult r = AppendDocument(*doc, *other);
  ASSERT_TRUE(r.Done()) << r.Error;
  EXPECT_EQ(Shape(*doc),
            "1 root [2 3]; 2 alpha [4 5]; 3 beta [2 4]; 4 delta []; 5 lonely []; "
            "6 beta [7 8]; 7 gamma []; 8 XIntResourceDetails new");
  EXPECT_EQ(doc->Strings, (std::vector<std::string>{"", "root", "alpha", "beta", "delta", "lonely",
                                                    "gamma", "new"}));
  EXPECT_EQ(CountOf(*doc, "XGroup"), 7u);
  ASSERT_EQ(doc->Types.size(), 2u);
  EXPECT_EQ(doc->Types[1].Name(), "XIntResourceDetails");
  // Byte 16 lies in the record's GUID bytes, which start at offset 16, so the added record comes
  // from the other document.
  EXPECT_EQ(doc->Types[1].Bytes[16], other->Types[1].Bytes[16]) << "the other's record";
  ExpectSavesAndLoadsBack(*doc);
}

TEST(Merge, InsertFormReferencesTheMergedRootBeforeTheSelectedOne) {
  struct Case {
    const char* what;
    std::int32_t holder;    // the container whose list was chosen
    std::int32_t selected;  // the member of that list
    const char* shape;
  };
  const Case cases[] = {
      {"a root list member", 1, 3,
       "1 root [2 6 3]; 2 alpha [4 5]; 3 beta [2 4]; 4 delta []; 5 lonely []; "
       "6 beta [7 8]; 7 gamma []; 8 XIntResourceDetails new"},
      // The walk meets 4 first in 2's list; the new reference still goes into 3's list, whose
      // count grows.
      {"a member met earlier through another list", 3, 4,
       "1 root [2 3]; 2 alpha [4 5]; 3 beta [2 6 4]; 4 delta []; 5 lonely []; "
       "6 beta [7 8]; 7 gamma []; 8 XIntResourceDetails new"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto doc = Load(OwnDocument());
    auto other = Load(OtherDocument());
    // The tree must be built so the holder's SetHandle exists for the insert.
    ShowTree(*doc);
    TContainer* holder = doc->Containers[k.holder];
    TContainer* selected = doc->Containers[k.selected];
    TContainer* root = doc->Root;
    // In the insert form the merged root goes into the holder's list just before the selected
    // member. InsertedId reports the merged root's new Id, 6 here.
    TEditResult r = MergeDocument(*doc, *other, selected, holder->SetHandle.get(), true);
    ASSERT_TRUE(r.Done()) << r.Error;
    EXPECT_EQ(Shape(*doc), k.shape);
    EXPECT_EQ(doc->InsertedId, 6);
    EXPECT_EQ(doc->Root, root) << "the containers that stay are the same objects";
    EXPECT_EQ(doc->Containers[k.selected], selected);
    ExpectSavesAndLoadsBack(*doc);
  }
}

TEST(Merge, ReplaceFormPutsTheMergedRootInEveryReferenceToTheOldContainer) {
  auto doc = Load(OwnDocument());
  auto other = Load(OtherDocument());
  ShowTree(*doc);
  // In the replace form, with no list, alpha is dropped along with lonely, which only alpha
  // reached. Root, beta and delta become 1 to 3 and the merged containers 4 to 6, and each
  // reference to old Id 2 now names 4, so root [2 3] becomes [4 2] and beta [2 4] becomes [4 3].
  TEditResult r = MergeDocument(*doc, *other, doc->Containers[2], nullptr, false);
  ASSERT_TRUE(r.Done()) << r.Error;
  // alpha and what only it reached (lonely) are gone; delta, still reached through beta, stays.
  EXPECT_EQ(Shape(*doc),
            "1 root [4 2]; 2 beta [4 3]; 3 delta []; 4 beta [5 6]; 5 gamma []; "
            "6 XIntResourceDetails new");
  EXPECT_EQ(doc->InsertedId, 4);
  EXPECT_EQ(CountOf(*doc, "XGroup"), 5u);
  ExpectSavesAndLoadsBack(*doc);
}

// 1 a graph set: entries 2 "first" and 3 "second"; 2 g1; 3 g2.
Bytes GraphDocument() {
  return File({"first", "second", "g1", "g2"},
              {{"XGraphSet", {Graph({{0xA1, 2, 1}, {0xB2, 3, 2}})}, false},
               {"XGroup", {Group(3, {}), Group(4, {})}}});
}

TEST(Merge, IntoAGraphSetAddsANamedEntryBeforeTheChosenOne) {
  auto doc = Load(GraphDocument());
  auto other = Load(File({"merged"}, {{"XGroup", {Group(1, {})}}}));
  ShowTree(*doc);
  // The new entry goes before g2 in the graph set's entry list and gets the name Shape shows, not
  // a string of the other document.
  TEditResult r = MergeIntoGraph(*doc, *other, doc->Containers[3], doc->Root->SetHandle.get());
  ASSERT_TRUE(r.Done()) << r.Error;
  EXPECT_EQ(Shape(*doc),
            "1 Graph [2 first, 4 xgraphset data, 3 second]; 2 g1 []; 3 g2 []; 4 merged []");
  EXPECT_EQ(doc->InsertedId, 4);
  EXPECT_EQ(CountOf(*doc, "XGroup"), 3u);
  // The header's container count must follow the new total of four.
  EXPECT_EQ(doc->Header.ContainerCount(), 4u);
  // The new entry carries the GUID of this document's record of the merged root's type.
  const std::uint8_t* entry = doc->Root->Data() + 1 + 18;
  std::size_t groups = 0;
  ASSERT_TRUE(FindTypeByName(*doc, "XGroup", groups));
  // Compared with bytes 16 to 31 of the XGroup record, where the record's GUID sits.
  EXPECT_TRUE(std::equal(entry, entry + 16, doc->Types[groups].Bytes.begin() + 16));
  ExpectSavesAndLoadsBack(*doc);
}

// ---- Delete ------------------------------------------------------------------------------------

// 1 root [2 3]; 2 a [4 5]; 3 b ->6 [4]; 4 shared; 5 only; 6 leaf.
Bytes DeleteDocument() {
  return File({"root", "a", "b", "shared", "only", "leaf"},
              {{"XGroup",
                {Group(1, {2, 3}), Group(2, {4, 5}), Group(3, {4}, 6), Group(4, {}), Group(5, {}),
                 Group(6, {})}}});
}

TEST(Delete, ReferencesListsAndWhatStays) {
  struct Case {
    const char* what;
    std::int32_t container;
    std::int32_t list;  // whose reference list it is chosen in; 0: no list
    const char* shape;
  };
  const Case cases[] = {
      {"reached another way: only the reference goes", 4, 2,
       "1 root [2 3]; 2 a [5]; 3 b ->6 [4]; 4 shared []; 5 only []; 6 leaf []"},
      {"reached only through the list: dropped, but not what the root reaches elsewhere", 2, 1,
       "1 root [2]; 2 b ->4 [3]; 3 shared []; 4 leaf []"},
      {"no list: dropped, every reference to it becomes 0", 4, 0,
       "1 root [2 3]; 2 a [0 4]; 3 b ->5 [0]; 4 only []; 5 leaf []"},
      {"a leaf behind a single reference", 6, 0,
       "1 root [2 3]; 2 a [4 5]; 3 b [4]; 4 shared []; 5 only []"},
  };
  // A list of 0 means no handle. Deleting through a list removes only that reference when the
  // container is reached another way; otherwise the container goes, along with what only it
  // reached. Without a list every reference becomes 0. The Ids of the remaining containers close
  // up, so in the second case b 3 becomes 2, shared 4 becomes 3 and leaf 6 becomes 4.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto doc = Load(DeleteDocument());
    ShowTree(*doc);
    TCntrSet* handle = k.list ? doc->Containers[k.list]->SetHandle.get() : nullptr;
    TEditResult r = DeleteContainer(*doc, doc->Containers[k.container], handle);
    ASSERT_TRUE(r.Done()) << r.Error;
    EXPECT_EQ(Shape(*doc), k.shape);
    ExpectSavesAndLoadsBack(*doc);
  }
}

TEST(Delete, FromAGraphSetRemovesTheEntry) {
  auto doc = Load(GraphDocument());
  ShowTree(*doc);
  // Deleting g1 through the graph set's entries, with the last argument true, removes its entry;
  // g2 moves to Id 2.
  TEditResult r = DeleteContainer(*doc, doc->Containers[2], doc->Root->SetHandle.get(), true);
  ASSERT_TRUE(r.Done()) << r.Error;
  EXPECT_EQ(Shape(*doc), "1 Graph [2 second]; 2 g2 []");
  ExpectSavesAndLoadsBack(*doc);
}

TEST(Delete, ValueIdsFollowTheRenumbering) {
  // A system stream's Data is an Id shown as a value: it is not followed, but it moves with the
  // container it names.
  bool complete = false;
  Bytes stream =
      SynthesizeBody(*Scripts().Find(XTypes::XSystemStream), XTypes::XSystemStream, kQ3D, complete);
  ASSERT_TRUE(complete);
  // The stream's last byte is the Id it names, 3 (target). After 2 is deleted, target is Id 2 and
  // that byte must follow.
  stream.back() = 3;
  auto doc = Load(File({"root", "doomed", "target"},
                       {{"XGroup", {Group(1, {2, 3, 4}), Group(2, {}), Group(3, {})}},
                        {"XSystemStream", {stream}}}));
  ShowTree(*doc);
  TEditResult r = DeleteContainer(*doc, doc->Containers[2], doc->Root->SetHandle.get());
  ASSERT_TRUE(r.Done()) << r.Error;
  EXPECT_EQ(Shape(*doc), "1 root [2 3]; 2 target []; 3 XSystemStream");
  EXPECT_EQ(doc->Containers[3]->Bytes().back(), 2);
  ExpectSavesAndLoadsBack(*doc);
}

// ---- Resources ----------------------------------------------------------------------------------

// 1 a data bank: IntResources [2], StringResources [3]; 2 "Lives"; 3 "Title"; an empty record of
// float resources between them.
Bytes BankDocument() {
  // The float resource record holds no containers, so it sits between the int and string records
  // without taking an Id.
  return File({"Lives", "Title"}, {{"XDataBank", {Bank({{2}, {}, {3}})}},
                                   {"XIntResourceDetails", {IntResource(5, 1)}},
                                   {"XFloatResourceDetails", {}},
                                   {"XStringResourceDetails", {StringResource(0, 2)}}});
}

TEST(Resources, AddResourceForEachKind) {
  struct Case {
    int kind;
    std::int32_t id;
    const char* shape;
  };
  const char* base = "; 2 XIntResourceDetails Lives; 3 XStringResourceDetails Title";
  const Case cases[] = {
      // Inserted after the int resource: the string resource moves on and is renumbered.
      {0, 3,
       "1 Bank [2 3] [] [4] [] [] [] [] []; 2 XIntResourceDetails Lives; "
       "3 XIntResourceDetails NewName; 4 XStringResourceDetails Title"},
      {1, 4, "1 Bank [2] [4] [3] [] [] [] [] []"},
      {2, 4, "1 Bank [2] [] [3 4] [] [] [] [] []"},
      {3, 4, "1 Bank [2] [] [3] [4] [] [] [] []"},  // the empty record goes, a new one comes
      {4, 4, "1 Bank [2] [] [3] [] [4] [] [] []"},
      {5, 4, "1 Bank [2] [] [3] [] [] [4] [] []"},
      {6, 4, "1 Bank [2] [] [3] [] [] [] [4] []"},
      {7, 4, "1 Bank [2] [] [3] [] [] [] [] [4]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    auto doc = Load(BankDocument());
    // Kind 0 (int) goes after the existing int resource inside its type's run, so the string
    // resource moves from 3 to 4. Every other kind gets Id 4 at the end. Kinds 0 and 2 use a
    // record the document already has; the rest get a new record placed last.
    const XTypes type = ResourceKindInfo(k.kind).Type;
    const std::uint32_t before = CountOf(*doc, std::string(XTypeName(type)));
    TEditResult r = AddResource(*doc, doc->Root, k.kind, "NewName");
    ASSERT_TRUE(r.Done()) << r.Error;
    std::string expected = k.shape;
    // Only kind 0 renumbers the string resource, so every other case keeps containers 2 and 3 as
    // base shows them.
    if (k.kind != 0)
      expected += std::string(base) + "; 4 " + std::string(XTypeName(type)) + " NewName";
    EXPECT_EQ(Shape(*doc), expected);
    EXPECT_EQ(doc->InsertedId, k.id);
    EXPECT_EQ(doc->Containers[k.id]->Type, type);
    EXPECT_EQ(CountOf(*doc, std::string(XTypeName(type))), before + 1);
    std::size_t position = 0;
    ASSERT_TRUE(FindTypeByName(*doc, std::string(XTypeName(type)), position));
    if (k.kind != 0 && k.kind != 2) {
      const auto& rec = doc->Types[position].Bytes;
      EXPECT_EQ(position, doc->Types.size() - 1) << "a new record comes last";
      // A new record starts with the four characters "TYPE" and carries the kind's GUID at bytes
      // 16 to 31.
      EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + 4, "TYPE"));
      EXPECT_TRUE(
          std::equal(rec.begin() + 16, rec.begin() + 32, ResourceKindInfo(k.kind).Guid.begin()));
    }
    // The header's type count must follow any record that was added or removed.
    EXPECT_EQ(doc->Header.TypeCount(), doc->Types.size());
    ExpectSavesAndLoadsBack(*doc);
  }
}

TEST(Resources, FixXStringMovesTheLastListToTheThirdPlace) {
  // The string resources sit in the colour list; the third list holds a stray entry.
  auto doc = Load(File({"Wrong", "One", "Two", "Rate"},
                       {{"XDataBank", {Bank({{}, {}, {2}, {5}, {}, {}, {}, {3, 4}}, {0xEE, 0xEE})}},
                        {"XStringResourceDetails",
                         {StringResource(0, 1), StringResource(0, 2), StringResource(0, 3)}},
                        {"XFloatResourceDetails", {IntResource(0, 4)}}}));
  // The eighth list, [3 4], takes the third place, and the stray [2] is dropped from the lists
  // while container 2 itself stays.
  TEditResult r = FixXString(*doc, doc->Root);
  ASSERT_TRUE(r.Done()) << r.Error;
  EXPECT_EQ(Shape(*doc),
            "1 Bank [] [] [3 4] [5] [] [] [] []; 2 XStringResourceDetails Wrong; "
            "3 XStringResourceDetails One; 4 XStringResourceDetails Two; "
            "5 XFloatResourceDetails Rate");
  EXPECT_EQ(Bytes(doc->Root->Bytes().begin(), doc->Root->Bytes().end()),
            Bank({{}, {}, {3, 4}, {5}, {}, {}, {}, {}}))
      << "the bytes after the old last list are not kept";
  ExpectSavesAndLoadsBack(*doc);

  EXPECT_FALSE(FixXString(*doc, doc->Containers[2]).Done()) << "not a data bank";
  // Shortening the body to six bytes makes the lists run past its end; the refusal must leave
  // those bytes as they are.
  doc->Root->SetEnd(6);  // the lists run past the body
  const Bytes cut = Bytes(doc->Root->Bytes().begin(), doc->Root->Bytes().end());
  EXPECT_FALSE(FixXString(*doc, doc->Root).Done());
  EXPECT_EQ(Bytes(doc->Root->Bytes().begin(), doc->Root->Bytes().end()), cut);
}

// ---- All or nothing -----------------------------------------------------------------------------

// A document whose last container cannot be read to its end: every operation that walks it must
// leave the document exactly as it was.
// 1 a bank: IntResources [5], ContainerResources [2]; 2 top [3 4]; 3 fine; 4 cut short; 5 "Lives".
Bytes BrokenDocument() {
  // Dropping the last byte removes the group's name, so a walk reaching container 4 fails with
  // EReadError.
  Bytes cutShort = Group(4, {});
  cutShort.pop_back();  // no name
  return File({"top", "fine", "broken", "Lives"},
              {{"XDataBank", {Bank({{5}, {}, {}, {}, {}, {2}})}},
               {"XGroup", {Group(1, {3, 4}), Group(2, {}), cutShort}},
               {"XIntResourceDetails", {IntResource(1, 4)}}});
}

TEST(AllOrNothing, AFailingWalkLeavesTheDocumentAsItWas) {
  using Op = std::function<TEditResult(TZyp&, const TZyp&)>;
  struct Case {
    const char* what;
    Op op;
  };
  const Case cases[] = {
      {"append", [](TZyp& d, const TZyp& o) { return AppendDocument(d, o); }},
      {"insert",
       [](TZyp& d, const TZyp& o) {
         return MergeDocument(d, o, d.Containers[3], d.Containers[2]->SetHandle.get(), true);
       }},
      {"replace",
       [](TZyp& d, const TZyp& o) { return MergeDocument(d, o, d.Containers[3], nullptr, false); }},
      {"delete from a list",
       [](TZyp& d, const TZyp&) {
         return DeleteContainer(d, d.Containers[3], d.Containers[2]->SetHandle.get());
       }},
      {"delete", [](TZyp& d, const TZyp&) { return DeleteContainer(d, d.Containers[3]); }},
      {"add a resource", [](TZyp& d, const TZyp&) { return AddResource(d, d.Root, 0, "More"); }},
      {"export",
       [](TZyp& d, const TZyp&) -> TEditResult {
         return ExportContainer(d, d.Containers[2], false);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto doc = Load(BrokenDocument());
    auto other = Load(OtherDocument());
    ShowTree(*doc);
    // The saved bytes, the container objects, their versions and the string table are kept, to
    // show that a failed operation changed none of them.
    const Bytes before = doc->SaveToBytes();
    std::vector<const TContainer*> objects;
    std::vector<std::uint32_t> versions;
    for (std::int32_t i = 0; i < doc->Containers.Count(); ++i) {
      objects.push_back(doc->Containers[i]);
      versions.push_back(doc->Containers[i]->Version());
    }
    const std::vector<std::string> strings = doc->Strings;

    TEditResult r = k.op(*doc, *other);
    EXPECT_FALSE(r.Done());
    ASSERT_FALSE(r.WalkErrors.empty()) << r.Error;
    // The first walk error must be the read error from the cut-short container.
    EXPECT_NE(r.WalkErrors[0].find("EReadError"), std::string::npos) << r.WalkErrors[0];
    EXPECT_EQ(doc->SaveToBytes(), before);
    EXPECT_EQ(doc->Strings, strings);
    ASSERT_EQ(doc->Containers.Count(), static_cast<std::int32_t>(objects.size()));
    for (std::int32_t i = 0; i < doc->Containers.Count(); ++i) {
      EXPECT_EQ(doc->Containers[i], objects[static_cast<std::size_t>(i)]);
      EXPECT_EQ(doc->Containers[i]->Version(), versions[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(CheckDocumentConsistency(*doc), "");
  }
}

TEST(AllOrNothing, WhatCannotBeTrustedIsRefusedBeforeAnyChange) {
  auto doc = Load(OwnDocument());
  auto other = Load(OtherDocument());
  ShowTree(*doc);
  const Bytes before = doc->SaveToBytes();

  // A handle whose body changed since the tree was built.
  TCntrSet* stale = doc->Containers[3]->SetHandle.get();
  // A fresh handle on the same list rewrites the same count. The bytes stay equal, but the body is
  // new, so the stale handle is no longer current.
  TCntrSet fresh(doc->Containers[3], stale->Position, stale->Count);
  ASSERT_TRUE(fresh.SetCount(stale->Count));  // same bytes, new body
  EXPECT_FALSE(MergeDocument(*doc, *other, doc->Containers[4], stale, true).Done());
  EXPECT_FALSE(DeleteContainer(*doc, doc->Containers[4], stale).Done());

  // The root, a container of another document, a list without the container.
  EXPECT_FALSE(DeleteContainer(*doc, doc->Root).Done());
  EXPECT_FALSE(MergeDocument(*doc, *other, doc->Root, nullptr, false).Done());
  // A container of another document is refused.
  EXPECT_FALSE(DeleteContainer(*doc, other->Containers[2]).Done());
  EXPECT_FALSE(
      MergeDocument(*doc, *other, doc->Containers[5], doc->Root->SetHandle.get(), true).Done());
  EXPECT_FALSE(DeleteContainer(*doc, doc->Containers[5], doc->Root->SetHandle.get()).Done());
  EXPECT_FALSE(AddResource(*doc, doc->Containers[2], 0, "x").Done()) << "not a data bank";
  // Passing true here names the root's plain list as a graph set, which is refused.
  EXPECT_FALSE(DeleteContainer(*doc, doc->Containers[2], doc->Root->SetHandle.get(), true).Done())
      << "a plain list is no graph set";

  // An other document that was not loaded completely.
  Bytes cut = OtherDocument();
  cut.resize(cut.size() - 12);  // the last container's tag and body: slot 3 stays empty
  TZyp partial;
  partial.LoadZypBuffer(cut, Edition::Q3D, false, test::QuietLinks());
  TEditResult r = AppendDocument(*doc, partial);
  EXPECT_FALSE(r.Done());
  // The error must name the other document as the source of the failure.
  EXPECT_NE(r.Error.find("other document"), std::string::npos) << r.Error;

  // None of the refusals above changed a byte of the own document.
  EXPECT_EQ(doc->SaveToBytes(), before);

  // A graph set's entries are no plain reference list: their GUID bytes would be read as Ids.
  auto graph = Load(GraphDocument());
  ShowTree(*graph);
  const Bytes graphBefore = graph->SaveToBytes();
  TCntrSet* entries = graph->Root->SetHandle.get();
  // Using graph entries as a plain list is refused for both insert and delete, and the graph
  // document stays as it was.
  EXPECT_FALSE(MergeDocument(*graph, *other, graph->Containers[3], entries, true).Done());
  EXPECT_FALSE(DeleteContainer(*graph, graph->Containers[3], entries, false).Done());
  EXPECT_EQ(graph->SaveToBytes(), graphBefore);
}

// ---- Bytes after the last container ---------------------------------------------------------------

// What a load kept after the last container belongs to its document: it stays after that
// document's last container whatever an operation does to the list, and goes into no other.
TEST(TrailingBytes, StayWithTheirDocument) {
  // The two tails differ in their last byte, so a saved file shows whose bytes it carries.
  const Bytes own = {'C', 'T', 'N', 'R', 0xEE, 1};
  const Bytes others = {'C', 'T', 'N', 'R', 0xEE, 2};
  auto withBytes = [](Bytes file, const Bytes& after) {
    file.insert(file.end(), after.begin(), after.end());
    return file;
  };
  auto trailingOf = [](const TZyp& doc) {
    return Bytes(doc.TrailingBytes().begin(), doc.TrailingBytes().end());
  };
  struct Case {
    const char* what;
    std::function<TEditResult(TZyp& doc, const TZyp& other)> edit;
  };
  const Case cases[] = {
      {"delete", [](TZyp& doc, const TZyp&) { return DeleteContainer(doc, doc.Containers[5]); }},
      {"append", [](TZyp& doc, const TZyp& other) { return AppendDocument(doc, other); }},
      {"merge in place of a container",
       [](TZyp& doc, const TZyp& other) {
         return MergeDocument(doc, other, doc.Containers[2], nullptr, false);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto doc = Load(withBytes(OwnDocument(), own));
    auto other = Load(withBytes(OtherDocument(), others));
    ShowTree(*doc);
    const TEditResult r = k.edit(*doc, *other);
    ASSERT_TRUE(r.Done()) << r.Error;
    const Bytes saved = doc->SaveToBytes();
    ASSERT_GT(saved.size(), own.size());
    // The own trailing bytes must be the very last bytes of the save, after every container the
    // edit added.
    EXPECT_TRUE(std::equal(own.begin(), own.end(), saved.end() - std::ssize(own)));
    TZyp again;
    ASSERT_TRUE(again.LoadZypBuffer(saved, Edition::Q3D, false, test::QuietLinks()));
    EXPECT_EQ(trailingOf(again), own) << "after the last container, where a load finds them";
    EXPECT_EQ(again.SaveToBytes(), saved);
  }

  auto doc = Load(withBytes(OwnDocument(), own));
  TExportResult exported = ExportContainer(*doc, doc->Containers[2], false);
  ASSERT_TRUE(exported.Done()) << exported.Error;
  // An export starts with no trailing bytes, even when its source has some.
  EXPECT_TRUE(exported.Document->TrailingBytes().empty()) << "an export is a new document";
  TZyp again;
  test::FakeUiLinks ui;
  ASSERT_TRUE(again.LoadZypBuffer(exported.Document->SaveToBytes(), Edition::Q3D, false, ui));
  // The exported file loads without a single message through the UI links.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(trailingOf(*doc), own) << "the source keeps its own";
}

// ---- Unknown types ------------------------------------------------------------------------------

TEST(UnknownTypes, KeepTheirOwnRecordsThroughEveryOperation) {
  // 1 root [2 3]; 2 g [4]; 3 of MysteryA; 4 of MysteryB.
  const Bytes file = File({"root", "g"}, {{"XGroup", {Group(1, {2, 3}), Group(2, {4})}},
                                          {"MysteryA", {test::Body({1})}},
                                          {"MysteryB", {test::Body({2})}}});
  {
    auto doc = Load(file);
    // Exporting g takes only MysteryB, which g reaches, so the result has the XGroup record and
    // MysteryB's record, in that order.
    TExportResult r = ExportContainer(*doc, doc->Containers[2], false);
    ASSERT_TRUE(r.Done()) << r.Error;
    ASSERT_EQ(r.Document->Types.size(), 2u);
    EXPECT_EQ(r.Document->Types[1].Name(), "MysteryB");
    ExpectSavesAndLoadsBack(*r.Document);
  }
  {
    auto doc = Load(file);
    // The other's MysteryA container (body 8) joins the own MysteryA run as Id 4 and pushes
    // MysteryB to 5. MysteryC gets a new record at the end and Id 6. Data()[3] is the byte after
    // the three-byte body header.
    auto other = Load(File({}, {{"MysteryC", {test::Body({7})}}, {"MysteryA", {test::Body({8})}}}));
    TEditResult r = AppendDocument(*doc, *other);
    ASSERT_TRUE(r.Done()) << r.Error;
    EXPECT_EQ(CountOf(*doc, "MysteryA"), 2u);
    EXPECT_EQ(CountOf(*doc, "MysteryB"), 1u);
    EXPECT_EQ(CountOf(*doc, "MysteryC"), 1u);
    EXPECT_EQ(doc->Containers[4]->Data()[3], 8) << "after the run of its own record";
    EXPECT_EQ(doc->Containers[6]->Data()[3], 7);
    ExpectSavesAndLoadsBack(*doc);
  }
  {
    auto doc = Load(file);
    ShowTree(*doc);
    // Deleting the only MysteryA container leaves its record with a count of 0 rather than
    // removing it.
    TEditResult r = DeleteContainer(*doc, doc->Containers[3], doc->Root->SetHandle.get());
    ASSERT_TRUE(r.Done()) << r.Error;
    EXPECT_EQ(CountOf(*doc, "MysteryA"), 0u);
    EXPECT_EQ(CountOf(*doc, "MysteryB"), 1u);
    // Shape has no case for an unknown type, so MysteryB, now Id 3, shows as XNone.
    EXPECT_EQ(Shape(*doc), "1 root [2]; 2 g [3]; 3 XNone");
    ExpectSavesAndLoadsBack(*doc);
  }
}

}  // namespace
}  // namespace dravik
