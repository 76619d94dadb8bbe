/*
 * Checks the inputs of the Image View commands, then passes them to the TGA export and import or
 * to the preview, and returns what the window is to show.
 */
#include "exchange/ImageCommands.h"

#include <algorithm>

namespace dravik {

std::optional<TImageExport> ExportImageClick(const TContainer* selected, const TEdition& edition,
                                             const std::string& fileName) {
  if (!selected || fileName.empty()) return std::nullopt;
  return SaveImageTGA(*selected, edition, fileName);
}

std::optional<TImageImport> ImportImageClick(TContainer* currentImage, const TEdition& edition,
                                             const std::string& fileName, const TAskYesNo& ask) {
  if (fileName.empty() || !currentImage) return std::nullopt;
  return ImportImageTGA(*currentImage, edition, fileName, ask);
}

TImagePlace ScrollBox1Resize(int boxWidth, int boxHeight, int imageWidth, int imageHeight) {
  // Places the image at half the free space on each side, clamped at 0: a 100-wide image in a
  // 400-wide box goes to 150, and a 500-wide image in a 300-wide box goes to 0.
  return {std::max(0, boxWidth / 2 - imageWidth / 2), std::max(0, boxHeight / 2 - imageHeight / 2)};
}

TShowUV ShowUVClick(const TContainer* currentImage, const TEdition& edition, const TUVData& uv,
                    bool checked, int pictureWidth, int pictureHeight) {
  TShowUV result;
  if (checked) result.Frames = uv.DrawRects(pictureWidth, pictureHeight);
  else if (currentImage) result.Preview = ShowImage(*currentImage, edition, true);
  return result;
}

}  // namespace dravik
