// The Image View page's commands without their widgets: the window shows the dialogs, then hands
// the chosen names here and shows the messages, texts and pictures that come back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/ImagePreview.h"
#include "exchange/TgaFile.h"
#include "exchange/UVData.h"

namespace dravik {

class TContainer;

// "Export Image" (the save dialog "TGA image|*.tga" offers ImageExportBaseName of the selected
// container's name, made safe, plus ".tga"): the export of the selected container to the
// confirmed name. Nothing happens (none) without a selected container or with an empty name.
// Else the window shows the result's message, if any, writes the preview's info text into the
// progress label and shows the preview's picture in the image control.
std::optional<TImageExport> ExportImageClick(const TContainer* selected, const TEdition& edition,
                                             const std::string& fileName);

// "Import Image" (open dialog "TGA image|*.tga"): the import of the confirmed file into the
// window's current image (of a document of that edition). Nothing happens (none) with an empty
// name or without a current image. Else the window shows the message, if any, enables saving when
// the body was replaced, and runs the node-selection dispatch for the class tree's first node.
std::optional<TImageImport> ImportImageClick(TContainer* currentImage, const TEdition& edition,
                                             const std::string& fileName, const TAskYesNo& ask);

// Where the image control goes inside the scroll box: centred, never above or left of the box.
struct TImagePlace {
  int Left = 0;
  int Top = 0;
};
TImagePlace ScrollBox1Resize(int boxWidth, int boxHeight, int imageWidth, int imageHeight);

// "Show UV" ticked or cleared (the window keeps the state). Ticked: the frames to draw over the
// picture shown (pictureWidth x pictureHeight). Cleared: the current image previewed anew with the
// alpha display on, which removes the frames (its info text goes to the progress label); none
// without a current image.
struct TShowUV {
  std::vector<TUVFrame> Frames;
  std::optional<TImagePreview> Preview;
};
TShowUV ShowUVClick(const TContainer* currentImage, const TEdition& edition, const TUVData& uv,
                    bool checked, int pictureWidth, int pictureHeight);

}  // namespace dravik
