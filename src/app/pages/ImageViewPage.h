// The page "Image View": the preview of the selected image in the image control, the TGA export
// and import, the placement of the image inside its scroll box, the facts of the image's body and
// the texture-font frames of "Show UV".
#pragma once

#include <QWidget>

#include "app/PageServices.h"
#include "document/ZypCntrLib.h"
#include "exchange/UVData.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace dravik {

class TFormZyp;
struct TPixelBuffer;

class TImageViewPage : public QWidget {
  Q_OBJECT

 public:
  explicit TImageViewPage(TFormZyp& form, QWidget* parent = nullptr);

  void ExportImageClick();
  void ImportImageClick();
  // Centres the image in the scroll box; a larger image starts at the box's top-left corner.
  void ScrollBox1Resize();
  void ShowUVClick(bool ticked);

  // ---- What the node-selection dispatch shows here ----
  // Empties the image control.
  void ClearPicture();
  // Shows an image in the image control, its alpha over the checkerboard.
  void PreviewImage(const TContainer& image);
  // A texture a model export has just written to a TGA file: shown as the export wrote it, with
  // its plain colours and its facts in the status line, and made the current image.
  void ShowExportedImage(TContainer& image);
  // The facts of an image's body in the labels beside the picture.
  void ShowImageInfo(const TContainer& image);
  // Offers the export of the shown image and its import.
  void EnableImageExchange(bool exportable, bool importable);

  // The image the page shows (from the scene build or the preview); null when none is or when the
  // document no longer holds it.
  TContainer* CurrentImage() const;
  void SetCurrentImage(TContainer* image) { currentImage_ = TContainerRef(image); }

  // The texture-font rectangles of the open document, which the scene builder fills. The page
  // holds them because the document library sits below the image code; opening a document
  // starts them afresh.
  TUVData UVData;
  bool ShowUVFlag = false;  // "Show UV" is ticked

 private:
  void ConnectImagePage();
  // Shows a picture in the image control, which takes its size; an empty picture empties it.
  void ShowPicture(const TPixelBuffer& picture);
  void ClearImageInfo();

  TFormZyp& form_;
  TContainerRef currentImage_;
  // The controls, under the names the form gives them.
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* ImageT32 = nullptr;
  QPushButton *ExportImage = nullptr, *ImportImage = nullptr;
  QCheckBox* ShowUV = nullptr;
  QLabel *LabImgName = nullptr, *LabImgWidth = nullptr, *LabImgHeight = nullptr;
  QLabel *LabImgMipLevels = nullptr, *LabImgFlags = nullptr, *LabImgFormat = nullptr;
  QLabel *LabImgCompr = nullptr, *LabImgSize = nullptr, *LabImgPalette = nullptr;
};

}  // namespace dravik
