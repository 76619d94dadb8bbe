/*
 * Tests the block decoder for DXT1, DXT3 and DXT5, the vertical flip of block data, and the image
 * preview that turns stored rows into a top-down picture. Hand-built blocks check each colour and
 * alpha mode with worked values, and random blocks are compared with squish's decoder. The flip is
 * checked by decoding the data before and after. Pixels come out four bytes each in blue, green,
 * red, alpha order, which PixelOf and At read back.
 */
#include <gtest/gtest.h>
#include <squish.h>

#include <random>

#include "ImageFixture.h"
#include "document/Errors.h"
#include "exchange/ImagePreview.h"

namespace dravik {
namespace {

using test::Bytes;
using test::ColourBlock;
using test::Concat;
using test::ExplicitAlpha;
using test::Image;
using test::ImageBody;
using test::InterpolatedAlpha;
using test::Rgb565;
using test::SolidRows;
using test::WalkDoc;

using Bgra = std::array<int, 4>;

// Pixel i of a 16-pixel block, where i = 4 × row + column, as its four channel bytes.
Bgra PixelOf(const TDxtBlockPixels& p, int i) {
  return {p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]};
}

// Each case gives one index per block row, so every pixel of row i should equal rowPixel[i]. With
// red above blue as 565 values, indices 2 and 3 are two-thirds blends: (2 × 255 + 0) / 3 = 170 red
// with 85 blue, then the reverse. When c0 is not above c1, DXT1 has three colours: index 2 is the
// truncated midpoint, 255 / 2 = 127, and index 3 is transparent black.
TEST(DxtDecodeBlock, HandBuiltBlocks) {
  const std::uint16_t red = Rgb565(31, 0, 0), blue = Rgb565(0, 0, 31), green = Rgb565(0, 63, 0);
  const std::uint16_t white = 0xFFFF;
  struct Case {
    const char* what;
    TDxtFormat format;
    Bytes block;
    std::array<Bgra, 4> rowPixel;  // every pixel of row i
  };
  const std::array<int, 16> ramp{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
  const Case cases[] = {
      {"DXT1 four colours (c0 > c1)",
       TDxtFormat::Dxt1,
       SolidRows(red, blue, {0, 1, 2, 3}),
       {{{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}}},
      {"DXT1 equal endpoints: three colours, index 3 transparent black",
       TDxtFormat::Dxt1,
       SolidRows(green, green, {0, 1, 2, 3}),
       {{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}}},
      {"DXT1 both endpoints zero",
       TDxtFormat::Dxt1,
       SolidRows(0, 0, {3, 2, 1, 0}),
       {{{0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}}},
      {"DXT1 c0 < c1: the midpoint truncates",
       TDxtFormat::Dxt1,
       SolidRows(0, white, {2, 2, 3, 1}),
       {{{127, 127, 127, 255}, {127, 127, 127, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}}}},
      {"DXT3 always four colours; nibbles widen by 17",
       TDxtFormat::Dxt3,
       Concat({ExplicitAlpha({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
               SolidRows(0, white, {3, 3, 3, 3})}),
       {{{170, 170, 170, 0}, {170, 170, 170, 68}, {170, 170, 170, 136}, {170, 170, 170, 204}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDxtBlockPixels out;
    DxtDecodeBlock(c.block, c.format, out);
    for (int i = 0; i < 16; ++i) {
      Bgra expected = c.rowPixel[static_cast<std::size_t>(i / 4)];
      // DXT3 gives pixel i the explicit nibble i, widened as 17 × i, so 4 becomes 68. Its colour
      // uses four-colour mode even with black below white, so index 3 is (0 + 2 × 255) / 3 = 170.
      if (c.format == TDxtFormat::Dxt3) expected[3] = 17 * i;
      EXPECT_EQ(PixelOf(out, i), expected) << "pixel " << i;
    }
  }

  // DXT5: the eight-value and the six-value alpha ramps, all divisions truncating.
  struct AlphaCase {
    std::uint8_t a0, a1;
    std::array<int, 8> values;
  };
  // With a0 above a1, the eight values are a0, a1 and six blends from (6a0 + a1) / 7 down to (a0 +
  // 6a1) / 7, e.g. (6 × 200 + 60) / 7 = 180. Otherwise there are four blends from (4a0 + a1) / 5,
  // then 0 and 255, and equal endpoints take this second form. (6 × 255) / 7 = 218.57 truncates to
  // 218.
  const AlphaCase alphas[] = {
      {200, 60, {200, 60, 180, 160, 140, 120, 100, 80}},
      {50, 250, {50, 250, 90, 130, 170, 210, 0, 255}},
      {7, 7, {7, 7, 7, 7, 7, 7, 0, 255}},
      {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
  };
  for (const auto& a : alphas) {
    SCOPED_TRACE(testing::Message() << "a0 " << int{a.a0} << " a1 " << int{a.a1});
    TDxtBlockPixels out;
    // The ramp gives pixel i alpha index i % 8, and every colour index is 0, so the red channel
    // stays 255.
    DxtDecodeBlock(
        Concat({InterpolatedAlpha(a.a0, a.a1, ramp), SolidRows(red, blue, {0, 0, 0, 0})}),
        TDxtFormat::Dxt5, out);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(out[static_cast<std::size_t>(4 * i + 3)], a.values[static_cast<std::size_t>(i % 8)])
          << "pixel " << i;
      EXPECT_EQ(out[static_cast<std::size_t>(4 * i + 2)], 255) << "colour stays";
    }
  }

  TDxtBlockPixels out;
  // A DXT5 block is 16 bytes and a DXT1 block 8, so a block one byte short throws.
  EXPECT_THROW(DxtDecodeBlock(Bytes(15), TDxtFormat::Dxt5, out), EReadError);
  EXPECT_THROW(DxtDecodeBlock(Bytes(7), TDxtFormat::Dxt1, out), EReadError);
}

// An independent decoder: every pixel of random blocks must agree (squish gives red, green, blue,
// alpha; ours blue, green, red, alpha).
TEST(DxtDecodeBlock, AgreesWithAnIndependentDecoderOnRandomBlocks) {
  // A fixed seed keeps the random blocks the same on every run.
  std::mt19937 random(20240607);
  const struct {
    TDxtFormat format;
    int flags;
  } formats[] = {{TDxtFormat::Dxt1, squish::kDxt1},
                 {TDxtFormat::Dxt3, squish::kDxt3},
                 {TDxtFormat::Dxt5, squish::kDxt5}};
  for (const auto& f : formats) {
    const std::size_t size = DxtBlockSize(f.format);
    // A format stops after five failing blocks, and only the first wrong pixel of each block is
    // reported.
    int mismatches = 0;
    for (int n = 0; n < 20000 && mismatches < 5; ++n) {
      Bytes block(size);
      for (auto& b : block) b = static_cast<std::uint8_t>(random());
      // Equal endpoints are the edge of both modes; make them common.
      const std::size_t colour = size - 8;
      if (n % 16 == 0) {
        block[colour + 2] = block[colour];
        block[colour + 3] = block[colour + 1];
      }
      if (n % 16 == 1 && f.format == TDxtFormat::Dxt5) block[1] = block[0];
      TDxtBlockPixels ours;
      DxtDecodeBlock(block, f.format, ours);
      std::uint8_t theirs[64];
      squish::Decompress(theirs, block.data(), f.flags);
      for (int i = 0; i < 16; ++i) {
        // squish's red, green, blue, alpha order is rearranged into blue, green, red, alpha before
        // comparing.
        const Bgra expected{theirs[4 * i + 2], theirs[4 * i + 1], theirs[4 * i], theirs[4 * i + 3]};
        if (PixelOf(ours, i) != expected) {
          ADD_FAILURE() << "format " << static_cast<int>(f.format) << " block " << n << " pixel "
                        << i;
          ++mismatches;
          break;
        }
      }
    }
  }
}

// Random data in sizes that are not multiples of 4 is flipped, then both versions are decoded into
// pictures padded to whole blocks. Row y of the flipped picture must equal row fullHeight − 1 − y
// of the original. For example, 5 × 4 has two block columns and one block row, so its padded
// picture is 8 wide and 4 high.
TEST(DxtFlipVertical, ReversesBlockRowsAndThePixelRowsInsideEveryBlock) {
  std::mt19937 random(7);
  for (TDxtFormat format : {TDxtFormat::Dxt1, TDxtFormat::Dxt3, TDxtFormat::Dxt5}) {
    for (const auto& [w, h] : {std::pair{8, 12}, {5, 4}, {4, 1}, {12, 6}}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(format) << " " << w << "x" << h);
      Bytes data(static_cast<std::size_t>(DxtImageBytes(format, w, h)));
      for (auto& b : data) b = static_cast<std::uint8_t>(random());
      Bytes flipped = data;
      DxtFlipVertical(flipped, format, w, h);
      // Decoded, the flipped image is the original upside down, pixel for pixel.
      const int columns = (w + 3) / 4, rows = (h + 3) / 4, fullHeight = 4 * rows;
      std::vector<Bgra> before(static_cast<std::size_t>(4 * columns * fullHeight));
      std::vector<Bgra> after(before.size());
      // Makes a callback that copies a block's 16 pixels into the padded picture at pixel position
      // x, y, with four columns per block.
      auto into = [&](std::vector<Bgra>& picture) {
        return [&picture, columns](const TDxtBlockPixels& p, int x, int y) {
          for (int i = 0; i < 16; ++i)
            picture[static_cast<std::size_t>((y + i / 4) * 4 * columns + x + i % 4)] =
                PixelOf(p, i);
        };
      };
      DxtDecodeImage(data, format, w, h, into(before));
      DxtDecodeImage(flipped, format, w, h, into(after));
      for (int y = 0; y < fullHeight; ++y)
        for (int x = 0; x < 4 * columns; ++x)
          ASSERT_EQ(after[static_cast<std::size_t>(y * 4 * columns + x)],
                    before[static_cast<std::size_t>((fullHeight - 1 - y) * 4 * columns + x)])
              << x << "," << y;
      // Flipping a second time must give back the original bytes.
      DxtFlipVertical(flipped, format, w, h);
      EXPECT_EQ(flipped, data) << "twice is the identity";
    }
  }
  // For one DXT1 block, the four endpoint bytes stay put and the four index-row bytes reverse.
  Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
  DxtFlipVertical(data, TDxtFormat::Dxt1, 0, 4);
  DxtFlipVertical(data, TDxtFormat::Dxt1, 4, 0);
  EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8})) << "no width or no height: left alone";
  DxtFlipVertical(data, TDxtFormat::Dxt1, 4, 4);
  EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 8, 7, 6, 5})) << "one block row: inside the block only";
  // 8 × 4 needs two blocks, 16 bytes. With only 8 the flip throws before changing anything.
  EXPECT_THROW(DxtFlipVertical(data, TDxtFormat::Dxt1, 8, 4), EReadError);
  EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 8, 7, 6, 5})) << "too short: unchanged";
}

// ---- Orientation in the preview ----

struct Preview {
  WalkDoc d;
  // Adds an XImage container with the given fields to the walk document and previews it in that
  // document's edition.
  TImagePreview Show(const test::ImageFields& s, bool showAlpha = false) {
    return ShowImage(*d.Add(XTypes::XImage, ImageBody(s)), d.doc.GetEdition(), showAlpha);
  }
};

Bgra At(const TPixelBuffer& p, int x, int y) {
  const std::uint8_t* px = p.Pixel(x, y);
  return {px[0], px[1], px[2], px[3]};
}

// Block rows run from the bottom of the picture up, and within a block row stored row 0 is the
// lowest. When the height is not a multiple of 4, the unused rows at the end of the last block row
// are dropped. R and B are the endpoints, and M2 and M3 the two-thirds blends from the first
// decoder case.
TEST(DxtPreview, StoredRowsEndBottomUpWhateverTheHeight) {
  const std::uint16_t red = Rgb565(31, 0, 0), blue = Rgb565(0, 0, 31);
  const Bgra R{0, 0, 255, 255}, B{255, 0, 0, 255}, M2{85, 0, 170, 255}, M3{170, 0, 85, 255};
  Preview p;

  // 4x8: stored block row 0 (red) is the bottom half of the picture.
  TImagePreview two = p.Show(
      Image(4, 8, 9, Concat({SolidRows(red, 0, {0, 0, 0, 0}), SolidRows(blue, 0, {0, 0, 0, 0})})));
  ASSERT_EQ(two.Picture.Height, 8);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(At(two.Picture, 2, y), y < 4 ? B : R) << "row " << y;

  // 4x2: of the one block row only stored rows 0 and 1 are picture; rows 2 and 3 are padding.
  TImagePreview flat = p.Show(Image(4, 2, 9, SolidRows(red, blue, {0, 1, 2, 3})));
  ASSERT_EQ(flat.Picture.Height, 2);
  EXPECT_EQ(At(flat.Picture, 0, 0), B) << "top row: stored row 1";
  EXPECT_EQ(At(flat.Picture, 0, 1), R) << "bottom row: stored row 0";

  // 4x6: two block rows, the last with two padding rows.
  TImagePreview six = p.Show(Image(
      4, 6, 9, Concat({SolidRows(red, blue, {0, 1, 2, 3}), SolidRows(red, blue, {3, 2, 1, 0})})));
  // Block row 0 has indices 0 to 3 (R, B, M2, M3) and block row 1 has 3 to 0, of which only M3 and
  // M2 are picture. From top to bottom, the picture shows stored rows 5 down to 0.
  const Bgra expected6[6] = {M2, M3, M3, M2, B, R};  // stored rows 5, 4, ... 0
  for (int y = 0; y < 6; ++y) EXPECT_EQ(At(six.Picture, 1, y), expected6[y]) << "row " << y;

  // 5 wide: two blocks a row, only the first column of the second drawn.
  TImagePreview five = p.Show(
      Image(5, 4, 9, Concat({SolidRows(red, 0, {0, 0, 0, 0}), SolidRows(blue, 0, {0, 0, 0, 0})})));
  // Width 5 keeps one column of the second block: x 3 is the last red column and x 4 the first
  // blue one.
  ASSERT_EQ(five.Picture.Width, 5);
  EXPECT_EQ(At(five.Picture, 3, 0), R);
  EXPECT_EQ(At(five.Picture, 4, 3), B);

  // DXT3 alpha rows follow their colour rows: stored row r has alpha nibble 5r.
  std::array<int, 16> nibbles{};
  for (int i = 0; i < 16; ++i) nibbles[static_cast<std::size_t>(i)] = 5 * (i / 4);
  TImagePreview dxt3 =
      p.Show(Image(4, 4, 10, Concat({ExplicitAlpha(nibbles), SolidRows(red, blue, {0, 1, 2, 3})})));
  // DXT5 likewise, with alpha index r in stored row r.
  std::array<int, 16> index{};
  for (int i = 0; i < 16; ++i) index[static_cast<std::size_t>(i)] = i / 4;
  TImagePreview dxt5 = p.Show(Image(
      4, 4, 11, Concat({InterpolatedAlpha(210, 0, index), SolidRows(red, blue, {0, 1, 2, 3})})));
  // With 210 above 0, indices 2 and 3 give (6 × 210) / 7 = 180 and (5 × 210) / 7 = 150.
  const int alpha5[4] = {210, 0, 180, 150};
  const Bgra colours[4] = {R, B, M2, M3};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Picture row y shows stored row 3 − y.
      const int r = 3 - y;
      Bgra c = colours[r];
      c[3] = 85 * r;
      EXPECT_EQ(At(dxt3.Picture, x, y), c) << "DXT3 " << x << "," << y;
      c[3] = alpha5[r];
      EXPECT_EQ(At(dxt5.Picture, x, y), c) << "DXT5 " << x << "," << y;
    }
}

}  // namespace
}  // namespace dravik
