/*
 * Checks how image, texture-reference and font containers are walked. ImageBody writes an XImage
 * body from an ImageCase, so tests can vary edition, size, format, compression and palette and
 * then check the caption, the palette link and the read errors. Further tests check how a texture
 * font in QP marks the node above its caller and how font page arrays change with the edition.
 */
#include <gtest/gtest.h>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Header;
using test::PutF32;
using test::PutU16;
using test::PutU32;
using test::PutVar;
using test::WalkDoc;

// One image to write: its sizes and format, the data length, the palette reference (0 for none),
// and whether the edition block and compression bytes are present.
struct ImageCase {
  const char* what;
  Edition edition;
  std::uint16_t width, height, mipField;
  std::uint32_t format;
  std::uint32_t dataSize;
  std::uint32_t palette;  // 2 is the palette container
  bool editionBlock;      // written after the flags
  bool compression;       // the 5 bytes written after the format
};

// Writes name 1, width, height, mip field, a 16-bit 2, the optional block, two pitches, one level
// offset, format, optional compression, stored size, data and palette reference; dataSizeStored
// may differ from the bytes written, to test a size that does not fit.
Bytes ImageBody(const ImageCase& c, std::uint32_t dataSizeStored) {
  Bytes b = Header();
  PutVar(b, 1);
  PutU16(b, c.width);
  PutU16(b, c.height);
  PutU16(b, c.mipField);
  PutU16(b, 2);
  if (c.editionBlock) PutU32(b, 0x77777777);
  b.push_back(2);  // two pitches
  PutU32(b, 4u * c.width);
  PutU32(b, 2u * c.width);
  b.push_back(1);  // one level offset
  PutU32(b, 0);
  PutU32(b, c.format);
  if (c.compression) {
    PutU32(b, 1);
    b.push_back(0x55);
  }
  PutVar(b, dataSizeStored);
  b.insert(b.end(), c.dataSize, 0xAB);
  PutVar(b, c.palette);
  return b;
}

TEST(TextureScripts, ImageCaptionShowsItsSizeAndLinksItsPalette) {
  const ImageCase cases[] = {
      {"large image", Edition::Q3D, 256, 128, 9, 0, 43690, 2, false, false},
      {"no palette", Edition::Q3D, 4, 4, 1, 8, 16, 0, false, false},
      {"compressed in Q3D too", Edition::QGC, 8, 8, 1, 9, 32, 2, false, true},
      {"block and compression", Edition::QS, 64, 32, 0x0105, 11, 80, 2, true, true},
      {"compressed above DXT", Edition::QUT, 2, 2, 2, 12, 4, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WalkDoc d(c.edition);
    TContainer* image = d.Add(XTypes::XImage, ImageBody(c, c.dataSize));
    TContainer* palette = d.Add(XTypes::XPalette, Header());
    // Maps is the low byte of the mip field, so 0x0105 shows as 5.
    std::string expected = Format("XImage [1] \"alpha\" [%dx%d maps:%d size:%d]\n",
                                  {c.width, c.height, c.mipField & 0xFF, c.dataSize});
    if (c.palette) expected += "  XPalette [2]\n";
    EXPECT_EQ(d.Walk(image), expected);
    EXPECT_TRUE(d.tree.Errors.empty());
    // The image node gets image 3 in each of these cases.
    EXPECT_EQ(d.tree.Root.Children().at(0)->ImageIndex, 3);
    const std::vector<TContainer*> links =
        c.palette ? std::vector<TContainer*>{palette} : std::vector<TContainer*>{};
    // The palette is linked only when its reference is nonzero.
    EXPECT_EQ(image->Childs, links) << "no link at all without a palette";
  }
}

TEST(TextureScripts, ImageWhoseSizesDoNotFitItsBodyIsAnErrorOfThatImage) {
  const ImageCase c{"", Edition::Q3D, 4, 4, 1, 0, 8, 2, false, false};
  // 10 claims two bytes more than the 8 written and 268435455 far more; either way the image node
  // shows one read error and gets no palette link.
  for (std::uint32_t stored : {10u, 268435455u}) {
    WalkDoc d(Edition::Q3D);
    TContainer* image = d.Add(XTypes::XImage, ImageBody(c, stored));
    d.Add(XTypes::XPalette, Header());
    EXPECT_EQ(d.Walk(image),
              "XImage [1] \"alpha\"\n"
              "  error: Error \"EReadError\" in AddClassTree() on XImage [1] \"alpha\" \n");
    EXPECT_TRUE(image->Childs.empty());
  }
  // Read in the edition with the 4-byte block, a body written without it no longer fits.
  WalkDoc d(Edition::QS);
  TContainer* image = d.Add(XTypes::XImage, ImageBody(c, c.dataSize));
  d.Walk(image);
  EXPECT_EQ(d.tree.Errors.size(), 1u);
}

// A texture reference: no name, then one reference.
Bytes Reference(std::uint32_t id) {
  Bytes b = Header();
  PutVar(b, 0);
  PutVar(b, id);
  return b;
}

// The 32-bit value is read but not shown; string 3 names the font.
Bytes TexFontBody() {
  Bytes b = Header();
  b.insert(b.end(), {0, 0, 0, 0});  // two empty arrays, two empty lists
  PutU32(b, 0);                     // passed over
  PutVar(b, 3);
  return b;
}

TEST(TextureScripts, TexFontInEditionQPMarksTheNodeAboveItsCaller) {
  struct Case {
    Edition edition;
    int image;  // of the outer reference's node
  };
  // In QP the font sets image 3 on the node above the inner reference; in Q3D and QUT that node
  // keeps 16.
  for (const Case& c : {Case{Edition::QP, 3}, Case{Edition::Q3D, 16}, Case{Edition::QUT, 16}}) {
    WalkDoc d(c.edition);
    TContainer* outer = d.Add(XTypes::XPsTextureReference, Reference(2));
    d.Add(XTypes::XPsTextureReference, Reference(3));
    d.Add(XTypes::XTexFont, TexFontBody());
    EXPECT_EQ(d.Walk(outer),
              "XPsTextureReference [1]\n"
              "  XPsTextureReference [2]\n"
              "    XShader::XTexFont [3] \"gamma\"\n");
    const TClassNode& top = *d.tree.Root.Children().at(0);
    EXPECT_EQ(top.ImageIndex, c.image);
    EXPECT_EQ(top.Children().at(0)->ImageIndex, 16) << "the caller itself keeps its image";
  }
  // At the top level the caller's parent is the tree's root, which is no node to mark.
  WalkDoc d(Edition::QP);
  TContainer* outer = d.Add(XTypes::XPsTextureReference, Reference(2));
  d.Add(XTypes::XTexFont, TexFontBody());
  d.Walk(outer);
  // The root's ImageIndex stays 0.
  EXPECT_EQ(d.tree.Root.ImageIndex, 0);
  EXPECT_EQ(d.tree.Root.Children().at(0)->ImageIndex, 16);
}

TEST(TextureScripts, FontPageArraysFollowTheEdition) {
  struct Case {
    Edition edition;
    const char* expected;
  };
  const Case cases[] = {
      {Edition::QUT,
       "XMultiTexFontPage [1]\n"
       "  GlyphCoords [1]\n"
       "    GlyphCoords = <1.00; 1.00>\n"
       "  GlyphSizes [1]\n"
       "    GlyphSizes = <1.00; 1.00>\n"
       "  Bearings [1]\n"
       "    Bearings = <1.00; 1.00>\n"
       "  Advances [1]\n"
       "    Advances = 1.00\n"},
      {Edition::Q4,
       "XMultiTexFontPage [1]\n"
       "  CharCoords [1]\n"
       "    CharCoords = <1.00; 1.00>\n"
       "  CharSizes [1]\n"
       "    CharSizes = <1.00; 1.00>\n"
       "  CharKernLeft [1]\n"
       "    CharKernLeft = -1\n"
       "  CharKernRight [1]\n"
       "    CharKernRight = -1\n"},
  };
  for (const auto& c : cases) {
    const bool qut = c.edition == Edition::QUT;
    Bytes b = Header();
    PutVar(b, 0);  // no texture
    PutVar(b, 0);  // empty character map
    // The first two arrays hold one pair of floats each.
    for (int i = 0; i < 2; ++i) {
      PutVar(b, 1);
      PutF32(b, 1);
      PutF32(b, 1);
    }
    // QUT writes one pair for Bearings and one float for Advances; Q4 writes one byte each, 0xFF
    // showing as -1.
    for (int i = 0; i < 2; ++i) {
      PutVar(b, 1);
      if (qut) {
        PutF32(b, 1);
        if (i == 0) PutF32(b, 1);
      } else {
        b.push_back(0xFF);
      }
    }
    WalkDoc d(c.edition);
    EXPECT_EQ(d.Walk(d.Add(XTypes::XMultiTexFontPage, b)), c.expected);
    EXPECT_TRUE(d.tree.Errors.empty());
  }
}

}  // namespace
}  // namespace dravik
