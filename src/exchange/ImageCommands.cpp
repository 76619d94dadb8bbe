#include "exchange/ImageCommands.h"

#include <algorithm>

#include "document/ZypLib.h"

namespace dravik {

std::optional<TImageExport> ExportImageClick(const TContainer* selected, const TEdition& edition,
                                             const std::string& fileName) {
  if (!selected || fileName.empty()) return std::nullopt;
  return SaveImageTGA(*selected, edition, fileName);
}

std::optional<TImageImport> ImportImageClick(TZyp& doc, const std::string& fileName,
                                             const TAskYesNo& ask) {
  if (fileName.empty() || !doc.CurrentImage) return std::nullopt;
  return ImportImageTGA(*doc.CurrentImage, doc.GetEdition(), fileName, ask);
}

TImagePlace ScrollBox1Resize(int boxWidth, int boxHeight, int imageWidth, int imageHeight) {
  return {std::max(0, boxWidth / 2 - imageWidth / 2), std::max(0, boxHeight / 2 - imageHeight / 2)};
}

TShowUV ShowUVClick(TZyp& doc, const TUVData& uv, bool checked, int pictureWidth,
                    int pictureHeight) {
  TShowUV result;
  doc.ShowUVFlag = checked;
  if (checked)
    result.Frames = uv.DrawRects(pictureWidth, pictureHeight);
  else if (doc.CurrentImage)
    result.Preview = ShowImage(*doc.CurrentImage, doc.GetEdition(), true);
  return result;
}

}  // namespace dravik
