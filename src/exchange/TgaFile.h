// TGA files of images: the export of an image container's picture, and the import of a TGA file
// into an image container with a generated chain of mip levels. The message texts and captions
// come back to the caller, which shows them (owned by the main window).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange/ImagePreview.h"

namespace dravik {

class TContainer;

// A message box: its text and caption, shown with an OK button. No message when Text is empty.
struct TImageMessage {
  std::string Text;
  std::string Caption;
  bool Empty() const { return Text.empty(); }
};

// The whole file and one zero byte after it; none when the file does not exist or cannot be read
// (or is too large to hold in memory).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& fileName);

// One mip level of width x height pixels of bytesPerPixel bytes (rows packed, bottom first) made
// levelWidth x levelHeight: a copy at the same size, else a box filter: every level pixel is the
// average of the block of source pixels it covers, rounded to the nearest (a half up). The level
// sizes must divide the source sizes (the power-of-two ratios of a mip chain); ERangeError
// otherwise, or when a buffer is shorter than its pixels.
void ScaleLevel(std::span<std::uint8_t> target, std::span<const std::uint8_t> source, int width,
                int height, int bytesPerPixel, int levelWidth, int levelHeight);

// The bytes of an uncompressed true-colour TGA file of a picture: the 18-byte header (depth 24 or
// 32, bottom-left origin) and the rows bottom first, pixels blue, green, red (and alpha).
std::vector<std::uint8_t> EncodeTGA(const TPixelBuffer& picture);

struct TImageExport {
  bool Saved = false;
  // The preview the export decoded (without the alpha display): its info text goes to the
  // progress label, and its picture is what the image control shows afterwards.
  TImagePreview Preview;
  TImageMessage Message;  // why nothing was written
};

// Writes the picture of an image container as a TGA file, replacing any file of that name as
// ReplaceFileBytes does (a failed write leaves the old file). An image whose body does not hold
// its picture is refused with a message; no file is written.
TImageExport SaveImageTGA(const TContainer& image, const TEdition& edition,
                          const std::string& fileName);

// The Yes/No question of the import (text, caption); true for Yes.
using TAskYesNo = std::function<bool(const std::string& text, const std::string& caption)>;

struct TImageImport {
  bool Replaced = false;  // the body was replaced
  TImageMessage Message;  // why not, when there is something to say
};

// Replaces an image container's body by the pixels of a TGA file and the mip levels made from
// them (the old body's name and, in the edition with the edition block, that block are kept).
// Only uncompressed true-colour files of 24 or 32 bits that hold all their pixels are taken;
// when the size or depth changes `ask` must answer Yes (an empty function answers No); width and
// height must be powers of two. Whatever refuses the file leaves the body byte for byte.
TImageImport ImportImageTGA(TContainer& image, const TEdition& edition, const std::string& fileName,
                            const TAskYesNo& ask);
// The same from the file's bytes; `fileName` only names the file in the messages.
TImageImport ImportImageTGA(TContainer& image, const TEdition& edition,
                            std::span<const std::uint8_t> file, const std::string& fileName,
                            const TAskYesNo& ask);

// The default export name of an image named `name`, before the window makes it a safe file name
// and adds ".tga": the name without its first ".tga" and its first ".TGA".
std::string ImageExportBaseName(std::string name);

}  // namespace dravik
