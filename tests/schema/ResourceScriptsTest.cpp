/*
 * Tests the resource scripts for descriptors, stream data, data banks and resource details.
 * Descriptor bodies have no header: the name index comes first, QUT adds one byte, then the type's
 * own fields follow. When walked under a texture reference, a descriptor may change its caller's
 * image. Other tests check that sizes and counts read from a body must fit inside it, that empty
 * resource lists are hidden, and that a failed reference keeps the name already read. Each case
 * builds its body with the Put helpers and compares the walk's dump, its errors and the nodes'
 * images.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Header;
using test::PutF32;
using test::PutI32;
using test::PutU16;
using test::PutVar;
using test::WalkDoc;

// Under a texture reference (so that the descriptor has a caller's node to mark), a descriptor
// that references a palette. The descriptors have no header bytes; the byte that only the edition
// QUT has is 0xEE, which no other step would read as the value it expects.
TEST(ResourceScripts, DescriptorsAreNamedBeforeTheirNodeAndMarkTheirCaller) {
  struct Case {
    XTypes type;
    std::function<void(Bytes&)> rest;  // after the name and the QUT byte
    const char* expected;              // the descriptor's lines
    int callerImage;                   // 16: unchanged
  };
  const Case cases[] = {
      {XTypes::XSpriteSetDescriptor,
       [](Bytes& b) {
         // The descriptor is expected to show the palette, container 3, beneath it.
         b.insert(b.end(), {0, 3});
       },
       "  XBaseResourceDescriptor::XSpriteSetDescriptor [2] \"alpha\"\n"
       "    XPalette [3]\n",
       1},
      {XTypes::XMeshDescriptor,
       [](Bytes& b) {
         b.insert(b.end(), {0, 3, 0, 0});
       },
       "  XBaseResourceDescriptor::XMeshDescriptor [2] \"alpha\"\n"
       "    XPalette [3]\n",
       2},
      {XTypes::XBitmapDescriptor,
       [](Bytes& b) {
         b.insert(b.end(), {0, 3});
         // Width 64 and height 32, which the caption shows as [64x32].
         PutU16(b, 64);
         PutU16(b, 32);
       },
       "  XBaseResourceDescriptor::XBitmapDescriptor [2] \"alpha\" [64x32]\n"
       "    XPalette [3]\n",
       3},
      {XTypes::XCustomDescriptor,
       [](Bytes& b) {
         // Three zero bytes and no palette line; the caller's image stays 16.
         b.insert(b.end(), {0, 0, 0});
       },
       "  XBaseResourceDescriptor::XCustomDescriptor [2] \"alpha\"\n", 16},
      {XTypes::XNullDescriptor, [](Bytes& b) { PutVar(b, 300); },
       "  XBaseResourceDescriptor::XNullDescriptor [2] \"alpha\"\n", 16},
  };
  // Every case runs in both Q3D and QUT, so the QUT byte must be passed in one edition and be
  // absent in the other.
  for (const Edition edition : {Edition::Q3D, Edition::QUT}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(XTypeName(c.type));
      WalkDoc d(edition);
      Bytes ref = Header();
      // The texture reference's body refers to container 2, the descriptor added next.
      PutVar(ref, 0);
      PutVar(ref, 2);
      TContainer* top = d.Add(XTypes::XPsTextureReference, ref);
      Bytes b;
      // Name index 1 comes before anything else, so descriptor->Name ends up as alpha.
      PutVar(b, 1);
      if (edition == Edition::QUT) b.push_back(0xEE);
      c.rest(b);
      TContainer* descriptor = d.Add(c.type, b);
      // Container 3, the palette the descriptors refer to.
      d.Add(XTypes::XPalette, Header());
      EXPECT_EQ(d.Walk(top), std::string("XPsTextureReference [1]\n") + c.expected);
      EXPECT_TRUE(d.tree.Errors.empty());
      const TClassNode& caller = *d.tree.Root.Children().at(0);
      EXPECT_EQ(caller.ImageIndex, c.callerImage);
      // The descriptor's own node gets image 20 in every case.
      EXPECT_EQ(caller.Children().at(0)->ImageIndex, 20);
      EXPECT_EQ(descriptor->Name, "alpha");
    }
  }
}

TEST(ResourceScripts, BitmapSizeMustBeInTheBody) {
  for (std::size_t sizeBytes : {0u, 3u}) {
    WalkDoc d(Edition::Q3D);
    // Name index 1, the bytes 0 and 2, then 0 or 3 more bytes. Both counts fall short of the 4
    // bytes that two 16-bit sizes need.
    Bytes b{1, 0, 2};
    b.insert(b.end(), sizeBytes, 0);
    TContainer* bitmap = d.Add(XTypes::XBitmapDescriptor, b);
    d.Add(XTypes::XPalette, Header());
    EXPECT_EQ(d.Walk(bitmap),
              "XBaseResourceDescriptor::XBitmapDescriptor [1] \"alpha\"\n"
              "  error: Error \"EReadError\" in AddClassTree() on XBitmapDescriptor [1] "
              "\"alpha\" \n");
    // The read error comes before the palette is linked.
    EXPECT_TRUE(bitmap->Childs.empty());
  }
}

TEST(ResourceScripts, MusicDescriptorHasNoPrefix) {
  WalkDoc d;
  Bytes b;
  // Name index 3 gives gamma, index 1 shows as str1 and -4 as Int1. The caption has no
  // XBaseResourceDescriptor:: prefix.
  PutVar(b, 3);
  PutVar(b, 1);
  PutI32(b, -4);
  EXPECT_EQ(d.Walk(d.Add(XTypes::XDirectMusicDescriptor, b)),
            "XDirectMusicDescriptor [1] \"gamma\"\n"
            "  str1 = alpha\n"
            "  Int1 = -4\n");
  // Image 25, the same image stream data gets.
  EXPECT_EQ(d.tree.Root.Children().at(0)->ImageIndex, 25);
}

// A text descriptor whose character table holds two records, with the bytes only some editions
// have before and around it.
Bytes TextDescriptor(Edition edition, std::uint16_t count, int records) {
  Bytes b;
  PutVar(b, 2);
  // QUT's extra byte after the name.
  if (edition == Edition::QUT) b.push_back(0xEE);
  PutVar(b, 9);  // a varint without a node
  PutVar(b, 0);  // no reference
  // QC stores two more bytes before the count.
  if (edition == Edition::QC) b.insert(b.end(), {0xEE, 0xEE});
  PutU16(b, count);
  // QC passes 21 bytes before the records; the other editions pass 2.
  b.insert(b.end(), edition == Edition::QC ? 21 : 2, 0xEE);
  // Each record is Index, MappedVal and Unicode as 16-bit values. Unicode is shown in hex, so
  // 0x20AC shows as 20AC.
  const std::uint16_t rows[][3] = {{1, 65, 0x41}, {2, 300, 0x20AC}};
  for (int i = 0; i < records; ++i)
    for (std::uint16_t v : rows[i]) PutU16(b, v);
  return b;
}

TEST(ResourceScripts, TextDescriptorShowsItsCharacterTable) {
  for (const Edition edition : {Edition::Q3D, Edition::QUT, Edition::QC}) {
    WalkDoc d(edition);
    EXPECT_EQ(d.Walk(d.Add(XTypes::XTextDescriptor, TextDescriptor(edition, 2, 2))),
              "XBaseResourceDescriptor::XTextDescriptor [1] \"beta\"\n"
              "  NumChars [2]\n"
              "    Index [1] MappedVal [65] Unicode [41] \n"
              "    Index [2] MappedVal [300] Unicode [20AC] \n")
        << static_cast<int>(edition);
    EXPECT_TRUE(d.tree.Errors.empty());
  }
  // A count beyond the records there are: the table is refused before any of it is shown.
  WalkDoc d(Edition::Q3D);
  // A count of 3 needs 18 bytes of records, but only 12 are there.
  EXPECT_EQ(d.Walk(d.Add(XTypes::XTextDescriptor, TextDescriptor(Edition::Q3D, 3, 2))),
            "XBaseResourceDescriptor::XTextDescriptor [1] \"beta\"\n"
            "  error: Error \"EReadError\" in AddClassTree() on XTextDescriptor [1] \"beta\" \n");
}

Bytes StreamData(std::int32_t lipSize, std::size_t lipBytes) {
  Bytes b;
  PutVar(b, 1);
  PutVar(b, 2);
  // Frequency, volume, priority, a loop byte, five zero floats and three zero ints fill the fixed
  // lines before LipSize.
  PutI32(b, 22050);
  PutF32(b, 1);
  PutI32(b, 3);
  b.push_back(0);
  for (int i = 0; i < 5; ++i) PutF32(b, 0);
  for (int i = 0; i < 3; ++i) PutI32(b, 0);
  PutI32(b, lipSize);
  // lipBytes of filler, which the script passes by LipSize; two ints follow, shown as int5 and
  // SampleSize.
  b.insert(b.end(), lipBytes, 0xEE);
  PutI32(b, 7);
  PutI32(b, 8);
  return b;
}

TEST(ResourceScripts, StreamDataPassesItsLipDataBySize) {
  struct Case {
    std::int32_t lipSize;
    std::size_t lipBytes;
    const char* tail;  // after "LipSize = %d"
  };
  // 40 of 40 passes exactly. 49 asks for one byte more than the 48 left (40 filler bytes plus the
  // two 4-byte ints). -1 and 2147483647 are refused, and each error follows the LipSize line.
  const Case cases[] = {
      {40, 40, "  int5 = 7\n  SampleSize = 8\n"},
      {0, 0, "  int5 = 7\n  SampleSize = 8\n"},
      {-1, 0, "  error: Error \"EReadError\" in AddClassTree() on XStreamData [1] \"alpha\" \n"},
      {49, 40, "  error: Error \"EReadError\" in AddClassTree() on XStreamData [1] \"alpha\" \n"},
      {2147483647, 0,
       "  error: Error \"EReadError\" in AddClassTree() on XStreamData [1] \"alpha\" \n"},
  };
  for (const auto& c : cases) {
    WalkDoc d;
    const std::string shown = d.Walk(d.Add(XTypes::XStreamData, StreamData(c.lipSize, c.lipBytes)));
    EXPECT_EQ(shown,
              "XStreamData [1] \"alpha\"\n"
              "  Name = alpha\n"
              "  Filename = beta\n"
              "  Frequency = 22050\n"
              "  Volume = 1.00\n"
              "  Priority = 3\n"
              "  Loop = False\n"
              "  FadeIn = 0.00\n"
              "  FadeOut = 0.00\n"
              "  MinDistance = 0.00\n"
              "  MaxDistance = 0.00\n"
              "  percent = 0.00\n"
              "  Channels = 0\n"
              "  int2 = 0\n"
              "  int3 = 0\n" +
                  Format("  LipSize = %d\n", {c.lipSize}) + c.tail)
        << c.lipSize;
    EXPECT_EQ(d.tree.Root.Children().at(0)->ImageIndex, 25);
  }
}

TEST(ResourceScripts, DataBankShowsItsSectionAndItsNonEmptyResourceLists) {
  WalkDoc d;
  Bytes bank = Header();
  // Shown in the caption as Section #2.
  PutVar(bank, 2);  // the section
  // Eight lists, of which only the four non-empty ones, at positions 0, 2, 5 and 7, appear, as
  // IntResources, StringResources, ContainerResources and ColorResources.
  const std::vector<std::vector<std::uint32_t>> lists = {{2}, {}, {3}, {}, {}, {4}, {}, {5, 5}};
  for (const auto& list : lists) {
    PutVar(bank, static_cast<std::uint32_t>(list.size()));
    for (auto id : list) PutVar(bank, id);
  }
  TContainer* root = d.Add(XTypes::XDataBank, bank);
  Bytes integer = Header();
  PutI32(integer, 5);
  // Name index 1, after the value 5.
  PutVar(integer, 1);
  d.Add(XTypes::XIntResourceDetails, integer);
  Bytes text = Header();
  // The value index 3 (gamma) comes first, then the name index 2 (beta), shown as beta = gamma.
  PutVar(text, 3);
  PutVar(text, 2);
  d.Add(XTypes::XStringResourceDetails, text);
  Bytes container = Header();
  PutVar(container, 6);  // read first, shown after the name
  PutVar(container, 3);
  // 42 is shown as a bare line after the palette.
  PutVar(container, 42);
  TContainer* holder = d.Add(XTypes::XContainerResourceDetails, container);
  Bytes colour = Header();
  // The colour's red, green, blue and alpha bytes.
  colour.insert(colour.end(), {255, 0, 0, 128});
  PutVar(colour, 1);
  d.Add(XTypes::XColorResourceDetails, colour);
  TContainer* palette = d.Add(XTypes::XPalette, Header());
  EXPECT_EQ(d.Walk(root),
            "XDataBank [1] Section #2\n"
            "  IntResources [1]\n"
            "    XIntResourceDetails [2] \"alpha\"\n"
            "      alpha = 5\n"
            "  StringResources [1]\n"
            "    XStringResourceDetails [3] \"beta\"\n"
            "      beta = gamma\n"
            "  ContainerResources [1]\n"
            "    XContainerResourceDetails [4] \"gamma\"\n"
            "      Name = gamma\n"
            "      XPalette [6]\n"
            "      42\n"
            "  ColorResources [2]\n"
            "    XColorResourceDetails [5] \"alpha\"\n"
            "      alpha = <r:255 g:0 b:0 a:128>\n"
            "    XColorResourceDetails [5] \"alpha\"\n"
            "      alpha = <r:255 g:0 b:0 a:128>\n");
  EXPECT_TRUE(d.tree.Errors.empty());
  EXPECT_EQ(holder->Childs, std::vector<TContainer*>{palette});
  // 1 + 1 + 1 + 2 links: container 5 is linked twice, once for each list entry.
  EXPECT_EQ(root->Childs.size(), 5u);
}

TEST(ResourceScripts, ContainerResourceWithABadReferenceKeepsItsName) {
  WalkDoc d;
  Bytes b = Header();
  PutVar(b, 9);  // no container 9
  // Name index 3 is read and shown before the bad reference fails, so the caption keeps gamma.
  PutVar(b, 3);
  PutVar(b, 42);
  EXPECT_EQ(d.Walk(d.Add(XTypes::XContainerResourceDetails, b)),
            "XContainerResourceDetails [1] \"gamma\"\n"
            "  Name = gamma\n"
            "  error: Error \"EListError\" in AddClassTree() on XContainerResourceDetails [1] "
            "\"gamma\" \n");
}

TEST(ResourceScripts, ExportAttributeCaptionCarriesItsLiteral) {
  WalkDoc d;
  Bytes b = Header();
  // The value index 3 (gamma), then the name index 2 (beta), which names the container.
  PutVar(b, 3);
  PutVar(b, 2);
  TContainer* c = d.Add(XTypes::XExportAttributeString, b);
  EXPECT_EQ(d.Walk(c),
            "XExportAttribute::XExportAttributeString [1] \"beta\"\n"
            "  beta = gamma\n");
  EXPECT_EQ(c->Name, "beta");
}

}  // namespace
}  // namespace dravik
