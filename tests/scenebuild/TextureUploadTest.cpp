/*
 * Checks LoadTexture, which reads an image container's body under an edition and returns either an
 * upload descriptor or an error, and the TTextureUploads queue that gathers descriptors by name.
 * Each test builds a body with Image or WriteXImageBody, adds it to a WalkDoc as a container and
 * passes that container to LoadTexture. The descriptor cases compare the format, NoAlpha, every
 * mip level's bytes and whether the chain is complete. The failure cases expect no Upload and a
 * given NoAlpha. The last test queues three uploads and takes them in one call.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "exchange/ImageBodies.h"
#include "scenebuild/TextureUpload.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// Writes one image body in which each level's pitch is that level's byte count, so a short level
// shows up as a short pitch; the palette id is 0 when none is given.
Bytes Image(std::uint32_t format, std::uint16_t width, std::uint16_t height,
            std::vector<Bytes> levels, std::uint32_t palette = 0) {
  TNewXImage image;
  image.Width = width;
  image.Height = height;
  image.Format = format;
  // Formats above 8 get Compression 2 and the rest get 0; that covers the DXT cases 9 to 11, and
  // also 12 and 19 here.
  image.Compression = format > 8 ? 2 : 0;
  for (const Bytes& level : levels)
    image.Pitches.push_back(static_cast<std::uint32_t>(level.size()));
  image.Levels = std::move(levels);
  image.PaletteId = palette;
  return WriteXImageBody(image);
}

// Puts 11 zero bytes before the entries, then each entry's four bytes in the given order;
// PalettedImagesAreExpanded shows {10, 20, 30, 40} coming out as 30, 20, 10, 40.
Bytes Palette(std::initializer_list<std::array<std::uint8_t, 4>> bgra) {
  Bytes b(11, 0);
  for (const auto& e : bgra) b.insert(b.end(), e.begin(), e.end());
  return b;
}

TEST(LoadTexture, DescriptorsOfTheUploadedFormats) {
  struct Case {
    const char* what;
    std::uint32_t format;
    std::uint16_t width, height;
    std::vector<Bytes> levels;
    TTexelFormat want;
    bool noAlpha;
    std::vector<Bytes> wantLevels;
  };
  const Bytes dxt8(8, 0x11), dxt16(16, 0x22);
  // Worked sizes: RGB 2x2 is 2*2*3 = 12 bytes, with a 3-byte 1x1 level. The 1x2 RGBA pixels 3 and
  // 8 average 5.5, which rounds to 6. The 3x2 level averages 0, 10, 40 and 50 to 25. DXT5 5x2
  // rounds up to two 16-byte blocks, 32 bytes in all. A 2-byte second RGB level is too short, so
  // it is remade from four 1s.
  const Case cases[] = {
      {"RGB with its whole chain",
       0,
       2,
       2,
       {Bytes(12, 1), Bytes(3, 2)},
       TTexelFormat::Rgb8,
       true,
       {Bytes(12, 1), Bytes(3, 2)}},
      {"RGBA one pixel wide: its smaller level repeats the column",
       1,
       1,
       2,
       {Concat({Bytes(4, 3), Bytes(4, 8)})},
       TTexelFormat::Rgba8,
       false,
       {Concat({Bytes(4, 3), Bytes(4, 8)}), Bytes(4, 6)}},
      {"RGBA of an odd width: each pixel of a smaller level is the rounded mean of the four it "
       "covers",
       1,
       3,
       2,
       {Concat(
           {Bytes(4, 0), Bytes(4, 10), Bytes(4, 20), Bytes(4, 40), Bytes(4, 50), Bytes(4, 61)})},
       TTexelFormat::Rgba8,
       false,
       {Concat({Bytes(4, 0), Bytes(4, 10), Bytes(4, 20), Bytes(4, 40), Bytes(4, 50), Bytes(4, 61)}),
        Bytes(4, 25)}},
      {"DXT1", 9, 4, 4, {dxt8}, TTexelFormat::Dxt1, false, {dxt8}},
      {"DXT3", 10, 4, 4, {dxt16}, TTexelFormat::Dxt3, false, {dxt16}},
      {"DXT5 of a size that is not a multiple of four",
       11,
       5,
       2,
       {Bytes(32, 4)},
       TTexelFormat::Dxt5,
       false,
       {Bytes(32, 4)}},
      {"a level the data does not hold is made from the one before",
       0,
       2,
       2,
       {Bytes(12, 1), Bytes(2, 2)},
       TTexelFormat::Rgb8,
       true,
       {Bytes(12, 1), Bytes(3, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkDoc d;
    const TTextureLoad load =
        LoadTexture(*d.Add(XTypes::XImage, Image(c.format, c.width, c.height, c.levels)),
                    TEdition(Edition::Q3D));
    // ASSERT stops this case before Upload is dereferenced and prints LoadTexture's error text.
    ASSERT_TRUE(load.Upload) << load.Error;
    EXPECT_EQ(load.NoAlpha, c.noAlpha);
    EXPECT_EQ(load.Upload->Format, c.want);
    ASSERT_EQ(load.Upload->Levels.size(), c.wantLevels.size());
    for (std::size_t k = 0; k < c.wantLevels.size(); ++k)
      EXPECT_EQ(load.Upload->Levels[k].Bytes, c.wantLevels[k]) << k;
    EXPECT_EQ(load.Upload->Width(), c.width);
    EXPECT_EQ(load.Upload->Height(), c.height);
    // GL makes the smaller levels of the compressed ones only.
    EXPECT_EQ(load.Upload->CompleteChain(), !IsCompressed(c.want));
  }
}

// Paletted pixels become the palette's entries in red, green, blue, alpha, rows still bottom
// first.
TEST(LoadTexture, PalettedImagesAreExpanded) {
  WalkDoc d;
  const TContainer* palette =
      d.Add(XTypes::XPalette, Palette({{10, 20, 30, 40}, {50, 60, 70, 80}}));
  const Bytes pixels{0, 1, 1, 1};  // bottom row 0 1, top row 1 1
  // Formats 7 and 19 both go through the palette, and both report NoAlpha even though the result
  // is Rgba8.
  for (std::uint32_t format : {7u, 19u}) {
    SCOPED_TRACE(format);
    const TTextureLoad load = LoadTexture(
        *d.Add(XTypes::XImage, Image(format, 2, 2, {pixels}, palette->Id)), TEdition(Edition::Q3D));
    ASSERT_TRUE(load.Upload) << load.Error;
    EXPECT_EQ(load.NoAlpha, true);
    EXPECT_EQ(load.Upload->Format, TTexelFormat::Rgba8);
    ASSERT_EQ(load.Upload->Levels.size(), 2u);
    EXPECT_EQ(load.Upload->Levels[0].Bytes,
              (Bytes{30, 20, 10, 40, 70, 60, 50, 80, 70, 60, 50, 80, 70, 60, 50, 80}));
    // Worked level 1: indices 0, 1, 1, 1 give one entry of 30, 20, 10, 40 and three of 70, 60, 50,
    // 80, so the first byte is (30 + 3*70) / 4 = 60, and likewise 50, 40 and 70.
    EXPECT_EQ(load.Upload->Levels[1].Bytes, (Bytes{60, 50, 40, 70}));
  }
}

TEST(LoadTexture, NoDescriptorForBytesThatAreNotThere) {
  struct Case {
    const char* what;
    std::function<Bytes(WalkDoc&)> body;
    // std::nullopt means LoadTexture must leave NoAlpha undecided, which here is expected only for
    // the body cut inside its fields.
    std::optional<bool> noAlpha;
  };
  // Needed against given: RGB 2x2 needs 12 bytes and has 11, format 3 at 2x2 needs 16 and has 12,
  // DXT1 4x4 needs one 8-byte block and has 7, and DXT5 4x8 needs two 16-byte blocks and has one.
  const Case cases[] = {
      {"RGB one byte short", [](WalkDoc&) { return Image(0, 2, 2, {Bytes(11, 1)}); }, true},
      {"RGBA read as four bytes a pixel", [](WalkDoc&) { return Image(3, 2, 2, {Bytes(12, 1)}); },
       false},
      {"DXT1 without its whole block", [](WalkDoc&) { return Image(9, 4, 4, {Bytes(7, 1)}); },
       false},
      {"DXT5 short of a block row", [](WalkDoc&) { return Image(11, 4, 8, {Bytes(16, 1)}); },
       false},
      {"a palette index past the entries",
       [](WalkDoc& d) {
         const TContainer* p = d.Add(XTypes::XPalette, Palette({{1, 2, 3, 4}}));
         return Image(7, 1, 1, {Bytes{1}}, static_cast<std::uint32_t>(p->Id));
       },
       true},
      {"a palette that is not a palette",
       [](WalkDoc& d) {
         const TContainer* p = d.Add(XTypes::XMaterial, Palette({{1, 2, 3, 4}}));
         return Image(7, 1, 1, {Bytes{0}}, static_cast<std::uint32_t>(p->Id));
       },
       true},
      {"no palette", [](WalkDoc&) { return Image(19, 1, 1, {Bytes{0}}); }, true},
      {"a format that is not uploaded", [](WalkDoc&) { return Image(12, 1, 1, {Bytes(4, 0)}); },
       false},
      {"a body that ends inside its fields",
       [](WalkDoc&) {
         Bytes b = Image(0, 1, 1, {Bytes(3, 0)});
         b.resize(b.size() - 3);
         return b;
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkDoc d;
    const Bytes body = c.body(d);
    const TTextureLoad load = LoadTexture(*d.Add(XTypes::XImage, body), TEdition(Edition::Q3D));
    EXPECT_FALSE(load.Upload);
    EXPECT_EQ(load.NoAlpha, c.noAlpha);
  }
}

// A QS image carrying a four-byte edition block must still yield its level bytes unchanged. The
// same body stored as a material container must not be read as an image.
TEST(LoadTexture, EditionBlockAndContainerType) {
  WalkDoc d;
  TNewXImage image;
  image.Width = image.Height = 1;
  image.Levels = {Bytes{1, 2, 3}};
  image.Pitches = {3};
  image.EditionBlock = std::array<std::uint8_t, 4>{9, 9, 9, 9};
  const TContainer* withBlock = d.Add(XTypes::XImage, WriteXImageBody(image));
  const TTextureLoad load = LoadTexture(*withBlock, TEdition(Edition::QS));
  ASSERT_TRUE(load.Upload);
  EXPECT_EQ(load.Upload->Levels[0].Bytes, (Bytes{1, 2, 3}));
  EXPECT_FALSE(
      LoadTexture(*d.Add(XTypes::XMaterial, WriteXImageBody(image)), TEdition(Edition::QS)).NoAlpha)
      << "only image containers are read";
}

// Queueing name 3 again replaces its waiting upload in place. Take returns two uploads, with name
// 3 first and carrying the later Dxt1 format, and leaves Pending empty.
TEST(TextureUploads, ALaterUploadOfANameReplacesTheWaitingOne) {
  TTextureUploads queue;
  const auto upload = [](std::int32_t name, TTexelFormat format) {
    TTextureUpload u;
    u.Name = name;
    u.Format = format;
    u.Levels.push_back({1, 1, Bytes(4, 0)});
    return u;
  };
  queue.Queue(upload(3, TTexelFormat::Rgba8));
  queue.Queue(upload(5, TTexelFormat::Rgb8));
  queue.Queue(upload(3, TTexelFormat::Dxt1));
  const std::vector<TTextureUpload> taken = queue.Take();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].Name, 3);
  EXPECT_EQ(taken[0].Format, TTexelFormat::Dxt1);
  EXPECT_TRUE(queue.Pending().empty());
}

}  // namespace
}  // namespace dravik
