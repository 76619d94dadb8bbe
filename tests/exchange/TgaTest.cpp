/*
 * Tests TGA export and import of image containers and the helpers under them. Export writes an
 * 18-byte header and the stored rows bottom first with red and blue swapped, and leaves an
 * existing file as it was when it cannot finish. Import takes uncompressed 24 or 32 bit
 * true-colour files in any row order and asks through a callback before changing size or depth. It
 * rebuilds the body with a mip chain of averaged levels, and leaves the body byte for byte on any
 * refusal. ImportFixture keeps one import test's folder, document, image and recorded questions
 * together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "ImageFixture.h"
#include "document/Errors.h"
#include "exchange/TgaFile.h"
#include "schema/XImageBody.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Image;
using test::ImageBody;
using test::ImageFields;
using test::Numbered;
using test::ReadFileBytes;
using test::TempDir;
using test::TgaFields;
using test::TgaFile;
using test::WalkDoc;
using test::WriteFileBytes;

// Builds the 18-byte header an export is expected to write: type 2 with no id field and no colour
// map, then width, height, depth and a zero descriptor, which in TGA means rows bottom first.
Bytes TgaHeader(std::uint16_t w, std::uint16_t h, std::uint8_t depth) {
  Bytes b{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  test::PutU16(b, w);
  test::PutU16(b, h);
  b.push_back(depth);
  b.push_back(0);
  return b;
}

TEST(SaveImageTGA, WritesTheHeaderAndTheRowsBottomFirst) {
  TempDir dir;
  WalkDoc d;
  // Stored rows bottom first: R, G, B, A.
  TContainer* rgba = d.Add(XTypes::XImage, ImageBody(Image(2, 2, 1, Numbered(16, 1))));
  TContainer* rgb =
      d.Add(XTypes::XImage, ImageBody(Image(3, 1, 0, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9})));
  const std::string file = dir.File("out.tga");
  WriteFileBytes(file, Bytes(500, 0xEE));  // replaced, not overwritten in part

  TImageExport e = SaveImageTGA(*rgba, d.doc.GetEdition(), file);
  EXPECT_TRUE(e.Saved);
  EXPECT_TRUE(e.Message.Empty());
  EXPECT_EQ(e.Preview.InfoText, "XImage [1] - 2x2x32bit\r\nMaps:1 Size:16");
  const Bytes px = Numbered(16, 1);
  Bytes expected = TgaHeader(2, 2, 32);
  // Each stored R, G, B, A pixel is expected as B, G, R, A, with rows in stored order.
  for (int p = 0; p < 4; ++p)
    expected.insert(expected.end(), {px[4 * p + 2], px[4 * p + 1], px[4 * p], px[4 * p + 3]});
  EXPECT_EQ(ReadFileBytes(file), expected);

  e = SaveImageTGA(*rgb, d.doc.GetEdition(), file);
  EXPECT_TRUE(e.Saved);
  // A format 0 body exports as 24 bits a pixel.
  expected = TgaHeader(3, 1, 24);
  expected.insert(expected.end(), {3, 2, 1, 6, 5, 4, 9, 8, 7});
  EXPECT_EQ(ReadFileBytes(file), expected);
}

TEST(SaveImageTGA, RefusesWhatItCannotWrite) {
  TempDir dir;
  WalkDoc d;
  // Eight bytes are one DXT1 block where 8x8 needs four, so there is no picture to write.
  TContainer* broken = d.Add(XTypes::XImage, ImageBody(Image(8, 8, 9, Bytes(8))));
  const std::string file = dir.File("broken.tga");
  TImageExport e = SaveImageTGA(*broken, d.doc.GetEdition(), file);
  EXPECT_FALSE(e.Saved);
  // The message begins with this prefix and goes on with the reason.
  EXPECT_EQ(e.Message.Text.rfind("Image [1] has no picture to export: ", 0), 0u) << e.Message.Text;
  EXPECT_EQ(e.Message.Caption, "Error");
  EXPECT_EQ(e.Preview.InfoText, "XImage [1] - 8x8x32bit\r\nMaps:1 Size:8");
  EXPECT_FALSE(std::filesystem::exists(file)) << "no 0x0 file";

  TContainer* good = d.Add(XTypes::XImage, ImageBody(Image(1, 1, 0, Bytes{1, 2, 3})));
  // A path into a folder that does not exist cannot be opened for writing.
  const std::string nowhere = dir.File("no-such-folder/x.tga");
  e = SaveImageTGA(*good, d.doc.GetEdition(), nowhere);
  EXPECT_FALSE(e.Saved);
  const std::string first = "Can not write " + nowhere + "!!!\n";
  EXPECT_EQ(e.Message.Text.substr(0, first.size()), first) << "and the reason on a second line";
  EXPECT_GT(e.Message.Text.size(), first.size());
  EXPECT_EQ(e.Message.Caption, "Error");

  // A write that fails part-way leaves the old file as it was.
  const std::string old = dir.File("old.tga");
  WriteFileBytes(old, Bytes(5, 0xEE));
  {
    // Under a file size limit of 10 bytes, not even the 18-byte header fits. After the limit's
    // scope ends, the old 5 bytes must remain and no other file may be left in the folder.
    const test::FileSizeLimit limit(10);
    e = SaveImageTGA(*good, d.doc.GetEdition(), old);
  }
  EXPECT_FALSE(e.Saved);
  EXPECT_EQ(ReadFileBytes(old), Bytes(5, 0xEE));
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"old.tga"});
}

// An image container to import into, the file to import, and the questions asked.
struct ImportFixture {
  TempDir dir;
  WalkDoc d;
  TContainer* image = nullptr;
  // Each question asked, as text and caption, in order.
  std::vector<std::pair<std::string, std::string>> questions;
  bool answer = true;

  explicit ImportFixture(const ImageFields& old) { image = d.Add(XTypes::XImage, ImageBody(old)); }
  // Writes the bytes to in.tga on each call, so a later call replaces the file an earlier one
  // wrote.
  TImageImport Import(const Bytes& tga) {
    const std::string file = dir.File("in.tga");
    WriteFileBytes(file, tga);
    return ImportImageTGA(*image, d.doc.GetEdition(), file,
                          [this](const std::string& text, const std::string& caption) {
                            questions.emplace_back(text, caption);
                            return answer;
                          });
  }
  // Reads with the document's edition at call time, so an edition change after construction is
  // honoured.
  TXImageBody Layout() const { return ReadXImageBody(image->Bytes(), d.doc.IsQS()); }
  // Level k runs from its offset to the next one, or to the data size for the last level; offsets
  // count from the start of the data.
  Bytes Level(const TXImageBody& b, std::size_t k) const {
    const std::uint32_t from = Pitch(b.LevelOffsetsOffset, k);
    const std::uint32_t to =
        k + 1 < b.LevelOffsetCount ? Pitch(b.LevelOffsetsOffset, k + 1) : b.DataSize;
    return Bytes(image->Data() + b.DataOffset + from, image->Data() + b.DataOffset + to);
  }
  // Reads the k-th 32-bit little-endian entry of the list at listOffset; it serves both the
  // pitches and the level offsets.
  std::uint32_t Pitch(std::size_t listOffset, std::size_t k) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | image->Data()[listOffset + 4 * k + i];
    return v;
  }
};

// A body to import over. Nonzero flags make it 32-bit format 1, otherwise 24-bit format 0. It is
// filled with 0x44, with name 5 and palette 3, so the tests can see which fields survive.
ImageFields OldImage(std::uint16_t w, std::uint16_t h, std::uint16_t mipField,
                     std::uint16_t flags) {
  ImageFields s = Image(w, h, flags ? 1 : 0, Bytes(std::size_t{w} * h * (flags ? 4 : 3), 0x44));
  s.name = 5;
  s.mipField = mipField;
  s.flags = flags;
  s.palette = 3;
  s.pitches = {std::uint32_t{w} * (flags ? 4u : 3u)};
  s.offsets = {0};
  return s;
}

TEST(ImportImageTGA, MakesTheMipChainWithItsPitchesAndOffsets) {
  struct Case {
    std::uint16_t w, h;
    std::uint8_t depth;
    std::uint16_t oldMipField;
    std::vector<std::pair<int, int>> levels;
  };
  // Each side halves, stopping at 1, until both sides are 1: 256x64 goes from 128x32 down to 4x1,
  // 2x1 and 1x1, nine levels in all.
  const Case cases[] = {
      {256,
       64,
       24,
       9,
       {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
      {64,
       256,
       32,
       9,
       {{64, 256}, {32, 128}, {16, 64}, {8, 32}, {4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}}},
      {8, 4, 24, 0x0301, {{8, 4}}},  // a single level stays single
      {1, 1, 32, 0, {{1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << int{c.depth});
    ImportFixture f(OldImage(4, 4, c.oldMipField, 0));
    const int bpp = c.depth / 8;
    TgaFields tga;
    tga.width = c.w;
    tga.height = c.h;
    tga.depth = c.depth;
    tga.pixels = Numbered(std::size_t{c.w} * c.h * bpp, 3);
    const TImageImport r = f.Import(TgaFile(tga));
    ASSERT_TRUE(r.Replaced);
    EXPECT_TRUE(r.Message.Empty());
    // Only a 4x4x24 file matches the old body; every case here differs, so each asks once.
    EXPECT_EQ(f.questions.size(), (c.w == 4 && c.h == 4 && c.depth == 24) ? 0u : 1u);

    const TXImageBody b = f.Layout();
    // The three leading bytes are written as zeros.
    EXPECT_EQ(Bytes(f.image->Data(), f.image->Data() + 3), (Bytes{0, 0, 0}));
    // The name index 5 comes from the old body, while its palette 3 is reset to 0 below.
    EXPECT_EQ(b.NameIndex, 5u);
    EXPECT_EQ(b.Width, c.w);
    EXPECT_EQ(b.Height, c.h);
    EXPECT_EQ(b.MipField, c.levels.size());
    // 32 bits give flags 2 and format 1; 24 bits give flags 0 and format 0.
    EXPECT_EQ(b.Flags, bpp == 4 ? 2 : 0);
    EXPECT_EQ(b.Format, bpp == 4 ? 1u : 0u);
    EXPECT_FALSE(b.HasCompression);
    EXPECT_EQ(b.PaletteId, 0u);
    EXPECT_EQ(b.End, static_cast<std::size_t>(f.image->Size()));
    ASSERT_EQ(b.PitchCount, c.levels.size());
    ASSERT_EQ(b.LevelOffsetCount, c.levels.size());
    // Offsets add up the level sizes: for 256x64x24, level 1 starts at 256 x 64 x 3 = 49152.
    std::uint32_t offset = 0;
    for (std::size_t k = 0; k < c.levels.size(); ++k) {
      const auto [w, h] = c.levels[k];
      EXPECT_EQ(f.Pitch(b.PitchesOffset, k), std::uint32_t(w * bpp)) << "level " << k;
      EXPECT_EQ(f.Pitch(b.LevelOffsetsOffset, k), offset) << "level " << k;
      offset += std::uint32_t(w * h * bpp);
    }
    EXPECT_EQ(b.DataSize, offset);

    // Level 0 is the file's pixels as red, green, blue; the last one their average.
    Bytes swapped = tga.pixels;
    // TGA stores blue first, so swapping bytes 0 and 2 of each pixel gives the body's red, green,
    // blue.
    for (std::size_t i = 0; i < swapped.size(); i += bpp) std::swap(swapped[i], swapped[i + 2]);
    EXPECT_EQ(f.Level(b, 0), swapped);
    if (c.levels.back() == std::pair{1, 1}) {
      Bytes average;
      const std::size_t n = swapped.size() / bpp;
      for (int k = 0; k < bpp; ++k) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += swapped[i * bpp + k];
        // (2 x sum + n) / (2 x n) is the mean rounded half up, so the 1x1 level is each channel's
        // rounded average.
        average.push_back(static_cast<std::uint8_t>((2 * sum + n) / (2 * n)));
      }
      EXPECT_EQ(f.Level(b, c.levels.size() - 1), average);
    }
  }
}

TEST(ImportImageTGA, AsksBeforeChangingSizeOrDepth) {
  TgaFields tga;
  tga.width = 8;
  tga.height = 4;
  tga.pixels = Bytes(8 * 4 * 3, 9);

  ImportFixture f(OldImage(4, 2, 1, 2));  // 32 bits: flags not 0
  const Bytes before(f.image->Data(), f.image->Data() + f.image->Size());
  f.answer = false;
  const TImageImport no = f.Import(TgaFile(tga));
  EXPECT_FALSE(no.Replaced);
  EXPECT_TRUE(no.Message.Empty()) << "No says nothing more";
  ASSERT_EQ(f.questions.size(), 1u);
  EXPECT_EQ(f.questions[0].first, "You sure replace Image 4x2x32 to 8x4x24?");
  EXPECT_EQ(f.questions[0].second, "Warning!!!");
  EXPECT_EQ(Bytes(f.image->Data(), f.image->Data() + f.image->Size()), before);

  // No question function answers No.
  const std::string file = f.dir.File("in.tga");
  // The 8x4 file from the last Import is still there; with no question function the answer is No.
  EXPECT_FALSE(ImportImageTGA(*f.image, f.d.doc.GetEdition(), file, nullptr).Replaced);

  f.answer = true;
  EXPECT_TRUE(f.Import(TgaFile(tga)).Replaced);
  EXPECT_EQ(f.questions.size(), 2u);
  // After the yes, the body is 8x4x24 and matches the file.
  EXPECT_TRUE(f.Import(TgaFile(tga)).Replaced) << "now the same size and depth";
  EXPECT_EQ(f.questions.size(), 2u) << "asks nothing";
}

TEST(ImportImageTGA, RefusalsLeaveTheBodyByteForByte) {
  // Builds a file whose pixel bytes exactly fill w x h at the given depth; type 2 is uncompressed
  // true colour.
  auto tgaOf = [](std::uint16_t w, std::uint16_t h, std::uint8_t depth, std::uint8_t type = 2) {
    TgaFields s;
    s.width = w;
    s.height = h;
    s.depth = depth;
    s.imageType = type;
    s.pixels = Bytes(std::size_t{w} * h * depth / 8, 1);
    return s;
  };
  TgaFields truncated = tgaOf(8, 4, 24);
  truncated.pixels.pop_back();
  const std::string notTrueColour = "not an uncompressed 24 or 32 bit TGA image";
  struct Case {
    const char* what;
    Bytes file;
    std::string text;  // "%f" stands for the file name
  };
  // Size errors come without the file name; the read errors come with it.
  const Case cases[] = {
      {"100x64", TgaFile(tgaOf(100, 64, 24)), "Bad size 100x64!!!"},
      {"no height", TgaFile(tgaOf(16, 0, 32)), "Bad size 16x0!!!"},
      {"truncated", TgaFile(truncated), "Can not import %f: too short for a 8x4x24 image!!!"},
      {"depth 16", TgaFile(tgaOf(8, 4, 16)), "Can not import %f: " + notTrueColour + "!!!"},
      {"run-length encoded", TgaFile(tgaOf(8, 4, 24, 10)),
       "Can not import %f: " + notTrueColour + "!!!"},
      {"colour-mapped", TgaFile(tgaOf(8, 4, 24, 1)), "Can not import %f: " + notTrueColour + "!!!"},
      {"header only in part", Bytes(10, 0), "Can not import %f: shorter than a TGA header!!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFixture f(OldImage(4, 4, 3, 0));
    const Bytes before(f.image->Data(), f.image->Data() + f.image->Size());
    const TImageImport r = f.Import(c.file);
    EXPECT_FALSE(r.Replaced);
    std::string text = c.text;
    // Puts the fixture's own file path in place of %f.
    if (auto at = text.find("%f"); at != std::string::npos)
      text.replace(at, 2, f.dir.File("in.tga"));
    EXPECT_EQ(r.Message.Text, text);
    EXPECT_EQ(r.Message.Caption, "Error");
    EXPECT_EQ(Bytes(f.image->Data(), f.image->Data() + f.image->Size()), before);
  }

  ImportFixture f(OldImage(4, 4, 3, 0));
  const std::string missing = f.dir.File("missing.tga");
  const TImageImport r = ImportImageTGA(*f.image, f.d.doc.GetEdition(), missing, nullptr);
  EXPECT_FALSE(r.Replaced);
  EXPECT_EQ(r.Message.Text, "Can not open " + missing + "!!!");
  EXPECT_EQ(r.Message.Caption, "Error");
  // A folder path fails like a missing file, with the same open message.
  EXPECT_EQ(
      ImportImageTGA(*f.image, f.d.doc.GetEdition(), f.dir.Path().string(), nullptr).Message.Text,
      "Can not open " + f.dir.Path().string() + "!!!")
      << "a folder is no file";
}

TEST(ImportImageTGA, ReadsAnyRowOrderAndPassesTheIdentificationAndColourMap) {
  // 2 x 2, 24 bits: bottom row (1,2,3)(4,5,6), top row (7,8,9)(10,11,12).
  TgaFields plain;
  // All three files describe the same picture and must give the same bottom-first level 0 in red,
  // green, blue.
  plain.width = plain.height = 2;
  plain.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  TgaFields topFirst = plain;
  // Descriptor bit 0x20 stores the top row first; the 7 identification bytes must be skipped.
  topFirst.descriptor = 0x20;
  topFirst.idLength = 7;
  topFirst.pixels = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  TgaFields rightToLeft = plain;
  // Bit 0x10 stores each row right to left. The map of 3 entries of 15 bits takes (15 + 7) / 8 = 2
  // bytes each, so 6 bytes must be skipped.
  rightToLeft.descriptor = 0x10;
  rightToLeft.mapType = 1;
  rightToLeft.mapLength = 3;
  rightToLeft.mapEntryBits = 15;
  rightToLeft.pixels = {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9};
  for (const TgaFields& tga : {plain, topFirst, rightToLeft}) {
    ImportFixture f(OldImage(2, 2, 1, 0));
    ASSERT_TRUE(f.Import(TgaFile(tga)).Replaced);
    EXPECT_EQ(f.Level(f.Layout(), 0), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
  }
}

TEST(ImportImageTGA, KeepsTheEditionBlockOfItsEdition) {
  ImageFields old = OldImage(2, 2, 1, 0);
  old.editionBlock = true;
  old.format = 11;  // the compression field too
  old.data = Bytes(16, 0);
  ImportFixture f(old);
  // The edition changes after the body is written, so Layout and the import both read the body as
  // QS.
  f.d.doc.SetEdition(Edition::QS);
  TgaFields tga;
  tga.width = tga.height = 2;
  tga.pixels = Bytes(12, 5);
  ASSERT_TRUE(f.Import(TgaFile(tga)).Replaced);
  const TXImageBody b = f.Layout();
  EXPECT_TRUE(b.HasEditionBlock);
  // The block sits 5 bytes before the first pitch: its 4 bytes, then the one-byte pitch count.
  EXPECT_EQ(Bytes(f.image->Data() + b.PitchesOffset - 5, f.image->Data() + b.PitchesOffset - 1),
            (Bytes{0xB1, 0xB2, 0xB3, 0xB4}));
  EXPECT_EQ(f.Level(b, 0), Bytes(12, 5));
}

TEST(ImageTGA, ExportThenImportGivesTheSamePixels) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "32 bits" : "24 bits");
    const int bpp = alpha ? 4 : 3;
    ImageFields s = OldImage(8, 4, 1, alpha ? 2 : 0);
    s.data = Numbered(8 * 4 * static_cast<std::size_t>(bpp), 11);
    ImportFixture f(s);
    const std::string file = f.dir.File("round.tga");
    ASSERT_TRUE(SaveImageTGA(*f.image, f.d.doc.GetEdition(), file).Saved);
    // The export wrote the same size and depth, so no question comes and nullptr is enough.
    ASSERT_TRUE(ImportImageTGA(*f.image, f.d.doc.GetEdition(), file, nullptr).Replaced)
        << "same size: no question";
    // Import reverses the export's red-blue swap, giving back the stored bytes.
    EXPECT_EQ(f.Level(f.Layout(), 0), s.data);
  }
}

TEST(ScaleLevel, AveragesTheBoxEachLevelPixelCovers) {
  // One byte a pixel, rows bottom first: (0 10 20 30) (1 11 21 32).
  const Bytes source{0, 10, 20, 30, 1, 11, 21, 32};
  Bytes half(2);
  // The arguments are destination, source, source width and height, bytes a pixel, then target
  // width and height; 4x2 to 2x1 averages each 2x2 box.
  ScaleLevel(half, source, 4, 2, 1, 2, 1);
  EXPECT_EQ(half, (Bytes{6, 26})) << "5.5 rounds up, 25.75 to 26";
  Bytes column(2);
  ScaleLevel(column, source, 4, 2, 1, 1, 2);
  EXPECT_EQ(column, (Bytes{15, 16})) << "15 and 16.25";
  Bytes same(8);
  ScaleLevel(same, source, 4, 2, 1, 4, 2);
  EXPECT_EQ(same, source);
  const Bytes rgb{10, 20, 30, 11, 21, 31, 12, 22, 33, 13, 24, 35};
  Bytes one(3);
  // 2x2 RGB to 1x1 averages each channel over all four pixels.
  ScaleLevel(one, rgb, 2, 2, 3, 1, 1);
  EXPECT_EQ(one, (Bytes{12, 22, 32})) << "11.5, 21.75, 32.25";

  Bytes three(9);
  // A target width of 3 from a width of 4 throws, though the buffer is large enough.
  EXPECT_THROW(ScaleLevel(three, source, 4, 2, 1, 3, 1), ERangeError);
  // A source of 7 bytes is short of 4 x 2.
  EXPECT_THROW(ScaleLevel(half, Bytes(7), 4, 2, 1, 2, 1), ERangeError);
  Bytes small(1);
  // A destination of 1 byte is short of 2x1.
  EXPECT_THROW(ScaleLevel(small, source, 4, 2, 1, 2, 1), ERangeError);
}

TEST(ReadWholeFile, GivesTheFileAndOneZeroByte) {
  TempDir dir;
  WriteFileBytes(dir.File("f"), Bytes{7, 8, 9});
  // The file's bytes come back with one zero byte after them, and a missing file gives nullopt.
  EXPECT_EQ(ReadWholeFile(dir.File("f")), (Bytes{7, 8, 9, 0}));
  WriteFileBytes(dir.File("empty"), Bytes{});
  EXPECT_EQ(ReadWholeFile(dir.File("empty")), (Bytes{0}));
  EXPECT_EQ(ReadWholeFile(dir.File("missing")), std::nullopt);
}

TEST(ImageExportBaseName, DropsTheFirstTgaOfEachCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"wall.tga", "wall"},
      {"wall.TGA", "wall"},
      {"a.tga.TGA", "a"},
      {"a.tga.tga", "a.tga"},
      {"x.tgax.TGA", "xx"},
      {"plain", "plain"},
      {"", ""},
      {"path/face.Tga", "path/face.Tga"},
  };
  // Only the first lower-case .tga and the first upper-case .TGA are removed, wherever they stand.
  // x.tgax.TGA loses both and becomes xx, while .Tga stays.
  for (const auto& [name, base] : cases) EXPECT_EQ(ImageExportBaseName(name), base) << name;
}

#ifdef DRAVIK_ZYPDUMP
// zypdump --image writes what the export writes, for golden files.
TEST(ZypdumpImage, WritesTheExportOfAContainer) {
  TempDir dir;
  test::ZypFileBuilder file;
  file.strings = {"face.tga"};
  auto& images = file.AddType("XImage");
  images.records.push_back({true, ImageBody(Image(2, 1, 0, Bytes{1, 2, 3, 4, 5, 6}))});
  WriteFileBytes(dir.File("in.zyp"), file.Build());
  const std::string tga = dir.File("out.tga");
  // Runs the built zypdump with --image, the container number, the output file and the input file,
  // discarding its console output.
  const std::string command = std::string(DRAVIK_ZYPDUMP) + " --image 1 " + tga + " " +
                              dir.File("in.zyp") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Bytes expected = TgaHeader(2, 1, 24);
  expected.insert(expected.end(), {3, 2, 1, 6, 5, 4});
  EXPECT_EQ(ReadFileBytes(tga), expected);

  const std::string none = std::string(DRAVIK_ZYPDUMP) + " --image 2 " + tga + " " +
                           dir.File("in.zyp") + " >/dev/null 2>&1";
  // Asking for container 2, which the file lacks, must fail with a nonzero status.
  EXPECT_NE(std::system(none.c_str()), 0) << "no container 2";
}
#endif

}  // namespace
}  // namespace dravik
