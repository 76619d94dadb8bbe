/*
 * Tests the image commands and the sample image bodies. TUVData turns UV origins and sizes into
 * pixel frames. ShowUVClick returns those frames when frames are asked for, and otherwise gives a
 * preview of the current image instead. The export and import clicks refuse a missing image or
 * file name, and ScrollBox1Resize centres a picture in its box. The samples are decoded, reloaded
 * from a built file and dumped as a class tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ImageFixture.h"
#include "document/Errors.h"
#include "exchange/ImageBodies.h"
#include "exchange/ImageCommands.h"
#include "schema/SchemaWalk.h"
#include "schema/XImageBody.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Image;
using test::ImageBody;
using test::WalkDoc;

// Checks all four edges and the label at once, so a failure names the frame but not the field that
// differed.
bool SameFrame(const TUVFrame& f, int left, int top, int right, int bottom, const char* label) {
  return f.Left == left && f.Top == top && f.Right == right && f.Bottom == bottom &&
         f.Label == label;
}

TEST(TUVData, FramesTheRectanglesFromTheBottomOfThePicture) {
  TUVData uv;
  ASSERT_EQ(uv.Count(), 1);
  std::vector<TUVFrame> frames = uv.DrawRects(256, 256);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(SameFrame(frames[0], 0, 0, 256, 256, "0")) << "the whole texture, 0 at top-left";

  uv.SetCount(3);
  EXPECT_EQ(uv.Count(), 3);
  EXPECT_EQ(uv.Sizes.size(), 3u);
  uv.Origins[1] = {0.5f, 0};
  uv.Sizes[1] = {0.25f, 0.25f};
  uv.Origins[2] = {0.375f, 0.5f};  // 0.375 x 4 = 1.5 goes to 2, 0.5 x 4 = 2 exactly
  uv.Sizes[2] = {0.125f, 0.125f};  // 0.5 goes to 0
  // Vertical edges count up from the bottom. At 128x128, set 1 runs across from 0.5 x 128 = 64 to
  // 96, and down from 128 - 32 = 96 to 128 - 0 = 128.
  frames = uv.DrawRects(128, 128);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(SameFrame(frames[1], 64, 96, 96, 128, "1"));
  // At 4x4, set 1 spans 2 to 3 across and 3 to 4 down; set 2 has a size of 0, so all its edges
  // meet at 2.
  frames = uv.DrawRects(4, 4);
  EXPECT_TRUE(SameFrame(frames[2], 2, 2, 2, 2, "2"));
  EXPECT_TRUE(SameFrame(frames[0], 0, 0, 4, 4, "0"));
  EXPECT_TRUE(SameFrame(frames[1], 2, 3, 3, 4, "1"));

  // A zero or negative side gives no frames at all.
  EXPECT_TRUE(uv.DrawRects(0, 128).empty());
  EXPECT_TRUE(uv.DrawRects(128, -1).empty());

  // Coordinates from a font body can be anything.
  uv.Origins[0] = {std::numeric_limits<float>::quiet_NaN(), 1e30f};
  uv.Sizes[0] = {-1e30f, std::numeric_limits<float>::infinity()};
  // NaN, infinite and huge values still give integer edges; the NaN origin lands at 0.
  frames = uv.DrawRects(64, 64);
  EXPECT_EQ(frames[0].Left, 0);

  uv.SetCount(-4);
  EXPECT_EQ(uv.Count(), 0);
  EXPECT_TRUE(uv.Sizes.empty());
}

TEST(ImageCommands, ShowUVFramesOrPreviewsAgain) {
  WalkDoc d;
  TUVData uv;
  // When frames are asked for, they come for the given width and height even without an image, and
  // no preview is made.
  TShowUV r = ShowUVClick(nullptr, d.doc.GetEdition(), uv, true, 32, 16);
  ASSERT_EQ(r.Frames.size(), 1u);
  EXPECT_TRUE(SameFrame(r.Frames[0], 0, 0, 32, 16, "0"));
  EXPECT_FALSE(r.Preview);

  r = ShowUVClick(nullptr, d.doc.GetEdition(), uv, false, 32, 16);
  EXPECT_TRUE(r.Frames.empty());
  EXPECT_FALSE(r.Preview) << "no current image";

  const TContainer* image = d.Add(XTypes::XImage, ImageBody(Image(1, 1, 1, Bytes{0, 0, 0, 0})));
  // When no frames are asked for, the click previews the image instead; its one transparent black
  // pixel shows only the grey behind it.
  r = ShowUVClick(image, d.doc.GetEdition(), uv, false, 1, 1);
  ASSERT_TRUE(r.Preview);
  EXPECT_EQ(r.Preview->Picture.Pixels, (Bytes{192, 192, 192, 0})) << "with the alpha display";
}

TEST(ImageCommands, ClicksWithoutTargetDoNothing) {
  WalkDoc d;
  // Each click needs both a current image and a file name, and returns an empty result without
  // either.
  EXPECT_FALSE(ExportImageClick(nullptr, d.doc.GetEdition(), "x.tga"));
  TContainer* image = d.Add(XTypes::XImage, ImageBody(Image(1, 1, 0, Bytes{1, 2, 3})));
  EXPECT_FALSE(ExportImageClick(image, d.doc.GetEdition(), ""));
  EXPECT_FALSE(ImportImageClick(nullptr, d.doc.GetEdition(), "x.tga", nullptr))
      << "no current image";
  EXPECT_FALSE(ImportImageClick(image, d.doc.GetEdition(), "", nullptr));

  test::TempDir dir;
  // Exporting and then importing the same file replaces the image without a question, since size
  // and depth match.
  const auto exported = ExportImageClick(image, d.doc.GetEdition(), dir.File("a.tga"));
  ASSERT_TRUE(exported);
  EXPECT_TRUE(exported->Saved);
  const auto imported = ImportImageClick(image, d.doc.GetEdition(), dir.File("a.tga"), nullptr);
  ASSERT_TRUE(imported);
  EXPECT_TRUE(imported->Replaced);
}

TEST(ImageCommands, ScrollBoxCentresTheImage) {
  const struct {
    int boxW, boxH, imageW, imageH, left, top;
  } cases[] = {
      {100, 80, 40, 20, 30, 30},
      {101, 81, 41, 21, 30, 30},  // each half rounds down on its own
      {100, 80, 300, 20, 0, 30},
      {10, 10, 64, 64, 0, 0},
  };
  for (const auto& c : cases) {
    // An image larger than the box on an axis sits at 0 on that axis: 300 wide in a box of 100
    // gives left 0, while the top is still (80 - 20) / 2 = 30.
    const TImagePlace p = ScrollBox1Resize(c.boxW, c.boxH, c.imageW, c.imageH);
    EXPECT_EQ(p.Left, c.left);
    EXPECT_EQ(p.Top, c.top);
  }
}

TEST(ImageBodies, SampleImagesShowTheirPictures) {
  WalkDoc d;
  TContainer* palette = d.Add(XTypes::XPalette, SamplePaletteBody());
  TContainer* images[] = {
      d.Add(XTypes::XImage, SampleDxtImageBody(1, false)),
      d.Add(XTypes::XImage, SampleDxtImageBody(1, true)),
      d.Add(XTypes::XImage, SamplePalettedImageBody(1, static_cast<std::uint32_t>(palette->Id))),
  };
  const std::uint32_t formats[] = {9, 11, 7};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TXImageBody b = ReadXImageBody(images[i]->Bytes(), false);
    EXPECT_EQ(b.Format, formats[i]);
    EXPECT_EQ(b.End, static_cast<std::size_t>(images[i]->Size()));
    const TImagePreview p = ShowImage(*images[i], d.doc.GetEdition(), true);
    EXPECT_FALSE(p.Picture.Empty()) << p.Error;
  }
  // The DXT5 sample is opaque at the top and clear at the bottom.
  const TImagePreview p = ShowImage(*images[1], d.doc.GetEdition(), false);
  EXPECT_EQ(p.Picture.Pixel(0, 0)[3], 250) << "(5 x 255 + 2 x 239) / 7";
  EXPECT_EQ(p.Picture.Pixel(0, 63)[3], 0);

  // In a file: loaded, walked with the palette under its image, saved byte for byte.
  test::ZypFileBuilder file;
  // The samples name these strings by index 1 to 3. The paletted image names Id 4, the place the
  // palette takes after the three images.
  file.strings = {"dxt1", "dxt5", "bands"};
  auto& imageType = file.AddType("XImage");
  imageType.records = {{true, SampleDxtImageBody(1, false)},
                       {true, SampleDxtImageBody(2, true)},
                       {true, SamplePalettedImageBody(3, 4)}};
  file.AddType("XPalette").records = {{true, SamplePaletteBody()}};
  file.rootIndex = 3;
  const Bytes built = file.Build();
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(built, Edition::Q3D, false, test::QuietLinks()));
  EXPECT_EQ(doc.SaveToBytes(), built);
  TClassTree tree;
  BuildClassTree(doc, doc.Containers[3], tree);
  EXPECT_EQ(DumpClassTree(tree), "XImage [3] \"bands\" [32x32 maps:1 size:1024]\n  XPalette [4]\n");

  TNewXImage tooMany;
  // 256 levels do not fit the body's one-byte level count, so the writer throws.
  tooMany.Levels.resize(256);
  tooMany.Pitches.resize(256);
  EXPECT_THROW(WriteXImageBody(tooMany), ERangeError);
  TNewXImage noPitch;
  noPitch.Levels.resize(1);
  EXPECT_THROW(WriteXImageBody(noPitch), ERangeError);
}

}  // namespace
}  // namespace dravik
