/*
 * Moves pictures between image containers and TGA files. Export decodes the container through
 * ShowImage without the checkerboard blend and hands the picture to EncodeTGA, which writes an
 * 18-byte header and then the rows bottom first. Import runs the other way: ReadTgaPixels puts a
 * file's rows bottom first and left to right, the old body's header decides whether to ask before
 * a size or depth change and how many mip levels to build, and ScaleLevel box-filters each level
 * from the full-size pixels. Every refusal returns before LoadFromStream, the only call here that
 * changes the container.
 */
#include "exchange/TgaFile.h"

#include "document/FileBytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <new>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypCntrLib.h"
#include "exchange/ImageBodies.h"
#include "schema/XImageBody.h"

namespace dravik {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& fileName) {
  try {
    std::vector<std::uint8_t> buffer = ReadFileBytes(fileName);
    // The extra zero byte is not part of the file; the ImportImageTGA that takes a file name cuts
    // it off again before parsing.
    buffer.push_back(0);
    return buffer;
  } catch (const EFileError&) {
    return std::nullopt;
  }
}

void ScaleLevel(std::span<std::uint8_t> target, std::span<const std::uint8_t> source, int width,
                int height, int bytesPerPixel, int levelWidth, int levelHeight) {
  // The divisibility test makes every level pixel cover a whole box of source pixels: a 256 x 64
  // source accepts a 2 x 1 level (boxes of 128 x 64) but refuses 3 x 1.
  if (width <= 0 || height <= 0 || levelWidth <= 0 || levelHeight <= 0 || bytesPerPixel <= 0 ||
      width % levelWidth != 0 || height % levelHeight != 0)
    throw ERangeError(
        Format("no box filter from %dx%d to %dx%d", {width, height, levelWidth, levelHeight}));
  const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel);
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t lw = static_cast<std::size_t>(levelWidth);
  const std::size_t lh = static_cast<std::size_t>(levelHeight);
  // Dividing instead of multiplying compares the sizes without w x h x bpp overflowing; a buffer
  // is long enough when it holds at least h whole rows of w pixels.
  if (source.size() / bpp / w < h || target.size() / bpp / lw < lh)
    throw ERangeError("a level buffer shorter than its pixels");
  if (lw == w && lh == h) {
    std::copy_n(source.begin(), w * h * bpp, target.begin());
    return;
  }
  // For 4 x 4 to 2 x 2, boxW = boxH = 2 and area = 4; channel values 10, 11, 12 and 13 sum to 46,
  // and (46 + 2) / 4 gives 12, the added area / 2 rounding a half up.
  const std::size_t boxW = w / lw, boxH = h / lh;
  const std::uint64_t area = std::uint64_t{boxW} * boxH;
  std::uint64_t sums[4];
  for (std::size_t y = 0; y < lh; ++y)
    for (std::size_t x = 0; x < lw; ++x) {
      std::fill_n(sums, bpp, 0);
      for (std::size_t sy = y * boxH; sy < (y + 1) * boxH; ++sy) {
        // s points at the first pixel of this box's part of source row sy; the inner loops add its
        // boxW pixels channel by channel.
        const std::uint8_t* s = &source[(sy * w + x * boxW) * bpp];
        for (std::size_t i = 0; i < boxW * bpp; i += bpp)
          for (std::size_t k = 0; k < bpp; ++k) sums[k] += s[i + k];
      }
      std::uint8_t* d = &target[(y * lw + x) * bpp];
      for (std::size_t k = 0; k < bpp; ++k)
        d[k] = static_cast<std::uint8_t>((sums[k] + area / 2) / area);
    }
}

std::vector<std::uint8_t> EncodeTGA(const TPixelBuffer& picture) {
  const std::size_t bpp = static_cast<std::size_t>(picture.BytesPerPixel());
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  // 18 header bytes plus the pixels, so the vector does not grow again while the rows are added.
  w.Reserve(18 + picture.Pixels.size());
  w.U8(0).U8(0).U8(2);       // no id, no colour map, uncompressed true colour
  w.Zeros(5).U16(0).U16(0);  // colour map, origin
  w.U16(static_cast<std::uint16_t>(picture.Width)).U16(static_cast<std::uint16_t>(picture.Height));
  // The depth byte is bits per pixel; the descriptor 0 sets no attribute bits and a bottom-left
  // origin.
  w.U8(static_cast<std::uint8_t>(bpp * 8)).U8(0);
  // The picture keeps its rows top first, so they are written from the last one up to match that
  // origin.
  for (int y = picture.Height - 1; y >= 0; --y)
    w.Bytes(picture.Pixel(0, y), static_cast<std::size_t>(picture.Width) * bpp);
  return out;
}

TImageExport SaveImageTGA(const TContainer& image, const TEdition& edition,
                          const std::string& fileName) {
  TImageExport result;
  // Without the alpha display the colours are not blended, so the stored alpha goes into a 32-bit
  // file as it is.
  result.Preview = ShowImage(image, edition, false);
  const TPixelBuffer& picture = result.Preview.Picture;
  if (picture.Empty()) {
    // An empty Error from the preview gives the reason "no pixels".
    result.Message = {Format("Image [%d] has no picture to export: %s!!!",
                             {image.Id, result.Preview.Error.empty() ? std::string("no pixels")
                                                                     : result.Preview.Error}),
                      kCaptionError};
    return result;
  }
  try {
    ReplaceFileBytes(fileName, EncodeTGA(picture));
  } catch (const EFileError& e) {
    result.Message = {WithReason(Format("Can not write %s!!!", {fileName}), e.what()),
                      kCaptionError};
    return result;
  }
  // Saved is set only after ReplaceFileBytes returned without throwing.
  result.Saved = true;
  return result;
}

namespace {

// The pixels of a TGA file as the import takes them: rows bottom first, blue, green, red (alpha).
struct TTgaPixels {
  int Width = 0;
  int Height = 0;
  int Depth = 0;  // 24 or 32
  std::vector<std::uint8_t> Pixels;
};

// Reads an uncompressed true-colour TGA of 24 or 32 bits: the identification field and a colour
// map are passed over, rows stored top first or right to left are put in the bottom-first,
// left-to-right order. The reason in `problem` when the file is something else or too short.
bool ReadTgaPixels(std::span<const std::uint8_t> file, TTgaPixels& tga, std::string& problem) {
  // The header must be present before any field is read; a shorter file fails here with its own
  // reason rather than the "too short" text below.
  if (file.size() < 18) {
    problem = "shorter than a TGA header";
    return false;
  }
  try {
    ByteReader r(file);
    const std::uint8_t idLength = r.U8();
    const std::uint8_t mapType = r.U8();
    const std::uint8_t imageType = r.U8();
    r.Skip(2);
    const std::uint16_t mapLength = r.U16();
    const std::uint8_t mapEntryBits = r.U8();
    r.Skip(4);  // x and y origin
    tga.Width = r.U16();
    tga.Height = r.U16();
    tga.Depth = r.U8();
    const std::uint8_t descriptor = r.U8();
    // Only image type 2, uncompressed true colour, is taken; a colour map may be present but is
    // only skipped, never applied.
    if (imageType != 2 || mapType > 1 || (tga.Depth != 24 && tga.Depth != 32)) {
      problem = "not an uncompressed 24 or 32 bit TGA image";
      return false;
    }
    r.Skip(idLength);
    // Map entries take whole bytes: 256 entries of 24 bits skip 768 bytes, and 15-bit entries
    // count as 2 bytes each.
    if (mapType == 1) r.Skip(std::uint64_t{mapLength} * ((mapEntryBits + 7u) / 8u));
    const std::size_t bpp = static_cast<std::size_t>(tga.Depth / 8);
    const std::size_t w = static_cast<std::size_t>(tga.Width);
    const std::size_t h = static_cast<std::size_t>(tga.Height);
    // Take throws EReadError when fewer than width x height x bytes per pixel bytes follow the
    // header, id and map; the catch below turns that into the reason.
    const std::span<const std::uint8_t> pixels = r.Take(std::uint64_t{w} * h * bpp);
    tga.Pixels.assign(pixels.begin(), pixels.end());
    const std::size_t rowBytes = w * bpp;
    // Swapping row y with row h - 1 - y for the upper half reverses the row order; the middle row
    // of an odd height stays where it is.
    if (descriptor & 0x20) {  // top row first
      for (std::size_t y = 0; y < h / 2; ++y)
        std::swap_ranges(tga.Pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                         tga.Pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes),
                         tga.Pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * rowBytes));
    }
    // The same mirror inside each row, pixel by pixel, whole pixels of bpp bytes at a time.
    if (descriptor & 0x10) {  // right to left
      for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w / 2; ++x)
          std::swap_ranges(&tga.Pixels[y * rowBytes + x * bpp],
                           &tga.Pixels[y * rowBytes + x * bpp] + bpp,
                           &tga.Pixels[y * rowBytes + (w - 1 - x) * bpp]);
    }
    return true;
  } catch (const EReadError&) {
    // Any read error comes after the 18-byte header was checked, so the three fields in the
    // message are the file's own.
    problem = Format("too short for a %dx%dx%d image", {tga.Width, tga.Height, tga.Depth});
    return false;
  }
}

// v > 0 is tested first so that 0 and negative sizes never count as powers of two.
bool IsPowerOfTwo(int v) { return v > 0 && std::has_single_bit(static_cast<unsigned>(v)); }

}  // namespace

TImageImport ImportImageTGA(TContainer& image, const TEdition& edition, const std::string& fileName,
                            const TAskYesNo& ask) {
  const auto file = ReadWholeFile(fileName);
  if (!file) {
    TImageImport result;
    result.Message = {Format("Can not open %s!!!", {fileName}), kCaptionError};
    return result;
  }
  // The span leaves out the zero byte that ReadWholeFile appended.
  return ImportImageTGA(image, edition, std::span(*file).first(file->size() - 1), fileName, ask);
}

TImageImport ImportImageTGA(TContainer& image, const TEdition& edition,
                            std::span<const std::uint8_t> file, const std::string& fileName,
                            const TAskYesNo& ask) {
  TImageImport result;
  TTgaPixels tga;
  std::string problem;
  if (!ReadTgaPixels(file, tga, problem)) {
    result.Message = {Format("Can not import %s: %s!!!", {fileName, problem}), kCaptionError};
    return result;
  }

  TXImageBody old;
  try {
    old = ReadXImageBody(image.Bytes(), edition.IsQS());
  } catch (const EZypError& e) {
    result.Message = {Format("Can not read Image [%d]: %s!!!", {image.Id, e.what()}),
                      kCaptionError};
    return result;
  }
  // Any nonzero Flags counts as a 32-bit body, zero as 24-bit.
  const int oldDepth = old.Flags != 0 ? 32 : 24;
  if (tga.Width != old.Width || tga.Height != old.Height || tga.Depth != oldDepth) {
    const std::string question =
        Format("You sure replace Image %dx%dx%d to %dx%dx%d?",
               {old.Width, old.Height, oldDepth, tga.Width, tga.Height, tga.Depth});
    // A missing ask function counts as No; declining returns with no message and the body
    // unchanged.
    if (!ask || !ask(question, kCaptionWarning)) return result;
  }
  // The power-of-two test comes after the question, so a size the user agreed to can still be
  // refused here.
  if (!IsPowerOfTwo(tga.Width) || !IsPowerOfTwo(tga.Height)) {
    result.Message = {Format("Bad size %dx%d!!!", {tga.Width, tga.Height}), kCaptionError};
    return result;
  }

  // A single-level old body keeps one level; otherwise the chain runs down to 1 x 1: for 256 x 64,
  // bit_width(256) = 9 gives 256 x 64, 128 x 32, ..., 2 x 1, 1 x 1, the smaller side held at 1.
  const int levels = old.MipLevels == 1
                         ? 1
                         : std::bit_width(static_cast<unsigned>(std::max(tga.Width, tga.Height)));
  const int bpp = tga.Depth == 32 ? 4 : 3;
  std::uint64_t total = 0;
  // Summed in 64 bits and compared with kMaxVarInt before any level is allocated, so an oversized
  // image is refused without building its levels.
  for (int k = 0; k < levels; ++k)
    total += std::uint64_t(std::max(1, tga.Width >> k)) * std::max(1, tga.Height >> k) * bpp;
  if (total > kMaxVarInt) {
    result.Message = {
        Format("Image %dx%dx%d is too large to import!!!", {tga.Width, tga.Height, tga.Depth}),
        kCaptionError};
    return result;
  }

  // The file's blue, green, red become the body's red, green, blue.
  for (std::size_t at = 0; at + 2 < tga.Pixels.size(); at += static_cast<std::size_t>(bpp))
    std::swap(tga.Pixels[at], tga.Pixels[at + 2]);

  TNewXImage body;
  body.NameIndex = old.NameIndex;
  body.Width = static_cast<std::uint16_t>(tga.Width);
  body.Height = static_cast<std::uint16_t>(tga.Height);
  // 32-bit bodies get Flags 2 and Format 1, 24-bit ones 0 and 0; the Flags test above reads these
  // back as 32 and 24.
  body.Flags = bpp == 4 ? 2 : 0;
  body.Format = bpp == 4 ? 1 : 0;
  if (old.HasEditionBlock) {
    std::array<std::uint8_t, 4> block;
    // The block is copied from the old body's bytes rather than rebuilt, so the new body carries
    // it unchanged.
    std::memcpy(block.data(), image.Data() + old.PitchesOffset - 5, 4);  // before the pitch count
    body.EditionBlock = block;
  }
  for (int k = 0; k < levels; ++k) {
    const int w = std::max(1, tga.Width >> k), h = std::max(1, tga.Height >> k);
    std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * h * bpp);
    // Each level is filtered from the full-size pixels, not from the level before; with
    // power-of-two sizes every level size divides the source size, so ScaleLevel accepts it.
    ScaleLevel(level, tga.Pixels, tga.Width, tga.Height, bpp, w, h);
    // The pitch is the packed row length, w x bpp: 3 bytes for the 1 x 1 level of a 24-bit image.
    body.Pitches.push_back(static_cast<std::uint32_t>(w * bpp));
    body.Levels.push_back(std::move(level));
  }
  // Reached only after every check above passed; this is the one change to the container.
  image.LoadFromStream(WriteXImageBody(body));
  result.Replaced = true;
  return result;
}

std::string ImageExportBaseName(std::string name) {
  // Each extension is removed once, wherever it occurs: "a.tga.TGA" gives "a", while "a.tga.tga"
  // gives "a.tga".
  for (const char* extension : {".tga", ".TGA"})
    if (const auto at = name.find(extension); at != std::string::npos) name.erase(at, 4);
  return name;
}

}  // namespace dravik
