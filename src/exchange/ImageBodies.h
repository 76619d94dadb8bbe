// The one writer of image container bodies, used by the TGA import; and small demonstration
// images (DXT1, DXT5 and paletted, with the palette's body) for the sample file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dravik {

// An image to be written as a body: its levels, largest first, each with its row pitch.
struct TNewXImage {
  std::uint32_t NameIndex = 0;
  std::uint16_t Width = 0;  // of the largest level
  std::uint16_t Height = 0;
  std::uint16_t Flags = 0;
  // The 4 bytes the edition with the edition block keeps after the flags; written when present.
  std::optional<std::array<std::uint8_t, 4>> EditionBlock;
  std::uint32_t Format = 0;
  // Written (with the byte after it) when the format carries the compression field.
  std::uint32_t Compression = 0;
  std::vector<std::vector<std::uint8_t>> Levels;
  std::vector<std::uint32_t> Pitches;  // one per level
  std::uint32_t PaletteId = 0;
};

// The body: 3 zero header bytes, the name, width, height, level count (u16), flags, the edition
// block, the pitch list and the offset list (each counted by one byte, offsets from the start of
// the pixel data), the format, the compression field, the data size and the levels, the palette.
// ERangeError for more than 255 levels, a pitch list of another length, or pixel data beyond what
// a data size can state.
std::vector<std::uint8_t> WriteXImageBody(const TNewXImage& image);

// ---- Demonstration images
// ------------------------------------------------------------------------ A 64 x 64 picture of
// colour gradients in DXT1 (format 9) or, with `dxt5`, in DXT5 (format 11) whose alpha falls from
// opaque at the top to clear at the bottom, so that the checkerboard shows through. One level,
// compression mode ForceDXT1 or ForceDXT5.
std::vector<std::uint8_t> SampleDxtImageBody(std::uint32_t nameIndex, bool dxt5);
// A 32 x 32 paletted picture (format 7, P8) of 16 colour bands, some of them half transparent,
// whose colours are the entries of the palette container `paletteId`.
std::vector<std::uint8_t> SamplePalettedImageBody(std::uint32_t nameIndex, std::uint32_t paletteId);
// The palette of that picture: 3 header bytes, 8 zero bytes, 16 entries of blue, green, red, alpha.
std::vector<std::uint8_t> SamplePaletteBody();

}  // namespace dravik
