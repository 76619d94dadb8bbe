/*
 * Tests the image preview decoder in three ways. It checks how each stored format becomes a
 * top-row-first buffer of blue, green, red and alpha. It checks how the alpha display blends
 * pixels over an 8-pixel checkerboard. It checks that a body which does not hold its whole picture
 * gives an empty picture and an error. Bodies come from the fixture's byte writers, are added to a
 * WalkDoc, and are read with the document's current edition.
 */
#include <gtest/gtest.h>

#include "ImageFixture.h"
#include "exchange/ImagePreview.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Concat;
using test::Image;
using test::ImageBody;
using test::ImageFields;
using test::InterpolatedAlpha;
using test::PaletteBody;
using test::SolidRows;
using test::WalkDoc;

using Px = std::vector<int>;

// Copies one pixel into ints so that a failed comparison prints numbers, not characters.
Px At(const TPixelBuffer& p, int x, int y) {
  const std::uint8_t* px = p.Pixel(x, y);
  return Px(px, px + p.BytesPerPixel());
}

TEST(ImagePreview, EachFormatDecodesBottomRowFirstIntoBlueGreenRed) {
  WalkDoc d;
  // Stored rows bottom first: row 0 is (1,2,3)(4,5,6), row 1 is (7,8,9)(10,11,12).
  TContainer* rgb = d.Add(XTypes::XImage,
                          ImageBody(Image(2, 2, 0, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
  TImagePreview p = ShowImage(*rgb, d.doc.GetEdition(), true);  // no alpha handling for RGB
  EXPECT_EQ(p.Picture.Depth, 24);
  EXPECT_EQ(p.Depth, 24);
  EXPECT_EQ(p.InfoText, "XImage [1] - 2x2x24bit\r\nMaps:1 Size:12");
  // Stored row 1 is the top of the picture, so it comes out first, with each pixel reversed to
  // blue, green, red.
  EXPECT_EQ(p.Picture.Pixels, (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));

  // These formats all decode as 4 bytes a pixel: stored (1,2,3,4) below (5,6,7,8) becomes
  // (7,6,5,8) then (3,2,1,4), with alpha kept last.
  for (std::uint32_t format : {1u, 2u, 8u, 12u, 30u}) {
    SCOPED_TRACE(format);
    TContainer* rgba =
        d.Add(XTypes::XImage, ImageBody(Image(1, 2, format, Bytes{1, 2, 3, 4, 5, 6, 7, 8})));
    p = ShowImage(*rgba, d.doc.GetEdition(), false);
    EXPECT_EQ(p.Picture.Depth, 32);
    EXPECT_EQ(p.Depth, 32);
    EXPECT_EQ(p.Picture.Pixels, (Bytes{7, 6, 5, 8, 3, 2, 1, 4}));
  }

  // Paletted: the palette's entries are blue, green, red, alpha already.
  TContainer* palette =
      d.Add(XTypes::XPalette, PaletteBody({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
  for (std::uint32_t format : {7u, 19u}) {
    ImageFields s = Image(3, 1, format, Bytes{2, 0, 1});
    s.palette = static_cast<std::uint32_t>(palette->Id);
    // The info text reports 4 maps for a mip field of 0x0204.
    s.mipField = 0x0204;
    TContainer* paletted = d.Add(XTypes::XImage, ImageBody(s));
    p = ShowImage(*paletted, d.doc.GetEdition(), false);
    // Indices 2, 0, 1 pick entries 3, 1, 2 and copy them without any byte swap.
    EXPECT_EQ(p.Picture.Pixels, (Bytes{9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(p.InfoText,
              "XImage [" + std::to_string(paletted->Id) + "] - 3x1x8bit\r\nMaps:4 Size:3");
  }

  // The edition block is passed in its edition.
  d.doc.SetEdition(Edition::QS);
  ImageFields s = Image(1, 1, 1, Bytes{10, 20, 30, 40});
  s.editionBlock = true;
  // In QS the reader expects the four block bytes that the body carries before its pitch count.
  p = ShowImage(*d.Add(XTypes::XImage, ImageBody(s)), d.doc.GetEdition(), false);
  EXPECT_EQ(p.Picture.Pixels, (Bytes{30, 20, 10, 40}));
}

TEST(ImagePreview, AlphaDisplayBlendsOverTheCheckerboard) {
  WalkDoc d;
  // RGBA and DXT5, 16 x 12, all black with alpha 128. RGBA counts checkerboard rows from the first
  // stored row (the bottom), DXT from the top of the picture.
  TContainer* rgba = d.Add(XTypes::XImage, ImageBody(Image(16, 12, 1, [] {
                             Bytes b;
                             for (int i = 0; i < 16 * 12; ++i) b.insert(b.end(), {0, 0, 0, 128});
                             return b;
                           }())));
  Bytes blocks;
  // Twelve 4x4 blocks cover 16x12. With both alpha endpoints at 128 every index gives 128, and
  // zero colour endpoints give black.
  for (int i = 0; i < 4 * 3; ++i)
    blocks = Concat({blocks, InterpolatedAlpha(128, 128, {}), SolidRows(0, 0, {0, 0, 0, 0})});
  TContainer* dxt = d.Add(XTypes::XImage, ImageBody(Image(16, 12, 11, blocks)));
  // Grey 192 gives 192 + (-192 x 128 >> 8) = 96; white 255 gives 255 - 128 = 127.
  const Px grey{96, 96, 96, 128}, white{127, 127, 127, 128};
  struct Probe {
    int x, y;
    Px rgba, dxt;
  };
  // Cells are 8 pixels square: grey when cell row plus column is even, white when odd. The formats
  // differ only in where rows are counted from. (15, 8) is stored row 3, cell (0, 1), white for
  // RGBA, but picture row 8, cell (1, 1), grey for DXT.
  const Probe probes[] = {
      {0, 0, white, grey},   // RGBA: stored row 11, cell row 1; DXT: cell row 0
      {0, 3, white, grey},   // RGBA: stored row 8
      {0, 4, grey, grey},    // RGBA: stored row 7, cell row 0
      {0, 11, grey, white},  // DXT: picture row 11, cell row 1
      {8, 0, grey, white},  {8, 4, white, white}, {15, 8, white, grey},
  };
  const TImagePreview a = ShowImage(*rgba, d.doc.GetEdition(), true);
  const TImagePreview b = ShowImage(*dxt, d.doc.GetEdition(), true);
  for (const auto& p : probes) {
    EXPECT_EQ(At(a.Picture, p.x, p.y), p.rgba) << "RGBA " << p.x << "," << p.y;
    EXPECT_EQ(At(b.Picture, p.x, p.y), p.dxt) << "DXT " << p.x << "," << p.y;
  }
  // BlendShift(c, a, bg) adds (c - bg) x a >> 8 to bg: 192 + (63 x 128 >> 8) = 192 + 31 = 223. For
  // 0 over 255 at alpha 255, the shift takes -65025/256 down to -255, giving 0. Alpha 0 keeps bg.
  EXPECT_EQ(BlendShift(255, 128, 192), 223);
  EXPECT_EQ(BlendShift(0, 255, 255), 0);
  EXPECT_EQ(BlendShift(255, 0, 192), 192);

  // Paletted images round c x a/256 + bg x (1 - a/256) to the nearest, ties to even.
  TContainer* palette =
      d.Add(XTypes::XPalette, PaletteBody({{1, 3, 200, 128}, {10, 10, 10, 255}, {50, 60, 70, 0}}));
  // Entries 1 and 2 each appear once in a grey cell (x 1, 2) and once in a white one (x 9, 10).
  Bytes indices(16, 0);
  indices[1] = indices[9] = 1;
  indices[2] = indices[10] = 2;
  ImageFields s = Image(16, 1, 7, indices);
  s.palette = static_cast<std::uint32_t>(palette->Id);
  TContainer* paletted = d.Add(XTypes::XImage, ImageBody(s));
  const TImagePreview p = ShowImage(*paletted, d.doc.GetEdition(), true);
  EXPECT_EQ(At(p.Picture, 0, 0), (Px{96, 98, 196, 128})) << "over grey: 96.5, 97.5, 196";
  EXPECT_EQ(At(p.Picture, 8, 0), (Px{128, 129, 228, 128})) << "over white: 128, 129, 227.5";
  // Alpha 255 still lets 1/256 of the grey through: 10 x 255/256 + 192/256 = 10.71, rounded to 11.
  EXPECT_EQ(At(p.Picture, 1, 0), (Px{11, 11, 11, 255}));
  EXPECT_EQ(At(p.Picture, 2, 0), (Px{192, 192, 192, 0}));
  EXPECT_EQ(At(p.Picture, 10, 0), (Px{255, 255, 255, 0}));
  EXPECT_EQ(At(ShowImage(*paletted, d.doc.GetEdition(), false).Picture, 0, 0),
            (Px{1, 3, 200, 128}));
}

TEST(ImagePreview, BodiesThatDoNotHoldTheirPictureShowNothing) {
  WalkDoc d;
  TContainer* palette = d.Add(XTypes::XPalette, PaletteBody({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  TContainer* shortPalette = d.Add(XTypes::XPalette, Bytes{0, 0, 0, 1, 2});
  auto paletted = [](std::uint32_t id, Bytes data) {
    ImageFields s = Image(2, 2, 7, std::move(data));
    s.palette = id;
    return s;
  };
  const std::uint32_t good = static_cast<std::uint32_t>(palette->Id);
  const std::uint32_t tiny = static_cast<std::uint32_t>(shortPalette->Id);
  struct Case {
    const char* what;
    ImageFields fields;
    bool info;  // the fields were readable, so the info text is written
  };
  // Each body's fields read, but its picture cannot be built. 3x3 RGB needs 27 bytes, and 8x8 DXT1
  // and 5x5 DXT5 both need four blocks. The good palette has only entries 0 and 1, and the short
  // palette body ends before its first entry.
  const Case cases[] = {
      {"RGBA claiming 65535 x 65535", Image(65535, 65535, 1, Bytes(16)), true},
      {"RGB one byte short", Image(3, 3, 0, Bytes(26)), true},
      {"DXT1 8x8 with three blocks", Image(8, 8, 9, Bytes(24)), true},
      {"DXT5 5x5 with three blocks", Image(5, 5, 11, Bytes(48)), true},
      {"palette index beyond the entries", paletted(good, Bytes{0, 1, 2, 1}), true},
      {"no palette", paletted(0, Bytes{0, 0, 0, 0}), true},
      {"palette Id beyond the list", paletted(99, Bytes{0, 0, 0, 0}), true},
      {"palette body without entries", paletted(tiny, Bytes{0, 0, 0, 0}), true},
      {"paletted data short", paletted(good, Bytes{0, 0, 0}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TImagePreview p =
        ShowImage(*d.Add(XTypes::XImage, ImageBody(c.fields)), d.doc.GetEdition(), true);
    EXPECT_TRUE(p.Picture.Empty());
    EXPECT_FALSE(p.Error.empty());
    // Every case here has readable fields, so each keeps its info text beside the error.
    EXPECT_EQ(p.InfoText.empty(), !c.info);
  }

  // Every cut of valid bodies: no read outside them, and a picture only from a whole body.
  const Bytes bodies[] = {
      ImageBody(Image(5, 6, 10, Bytes(64, 0x5A))),
      ImageBody(paletted(good, Bytes{0, 1, 1, 0})),
      ImageBody(Image(2, 3, 0, Bytes(18, 7))),
  };
  for (const Bytes& full : bodies) {
    ASSERT_FALSE(ShowImage(*d.Add(XTypes::XImage, full), d.doc.GetEdition(), true).Picture.Empty());
    // Every shorter length is tried, alternating the alpha display; a cut body gives neither a
    // picture nor info text.
    for (std::size_t n = 0; n < full.size(); ++n) {
      const TImagePreview p = ShowImage(*d.Add(XTypes::XImage, test::Truncate(full, n)),
                                        d.doc.GetEdition(), n % 2 == 0);
      EXPECT_TRUE(p.Picture.Empty()) << "length " << n;
      EXPECT_TRUE(p.InfoText.empty()) << "length " << n;
    }
  }

  // No width: an empty picture with its info text.
  const TImagePreview none =
      ShowImage(*d.Add(XTypes::XImage, ImageBody(Image(0, 4, 1, {}))), d.doc.GetEdition(), true);
  EXPECT_TRUE(none.Picture.Empty());
  // The Id is Count() - 1, the container just added.
  EXPECT_EQ(none.InfoText, "XImage [" + std::to_string(d.doc.Containers.Count() - 1) +
                               "] - 0x4x32bit\r\nMaps:1 Size:0");
}

}  // namespace
}  // namespace dravik
