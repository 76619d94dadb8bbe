// The Image View page: the preview in the image control, the TGA export and import, the placement
// of the image inside its scroll box and the texture-font frames of "Show UV".
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/ImageScrollBox.h"
#include "app/TextConvert.h"
#include "exchange/ImageCommands.h"

namespace dravik {

namespace {

const std::vector<TFileFilter>& TgaFilter() {
  static const std::vector<TFileFilter> filter{{QStringLiteral("TGA image"), QStringLiteral("*.tga")}};
  return filter;
}

TMessageIcon IconFor(const TImageMessage& message) {
  return message.Caption == kCaptionError ? TMessageIcon::Error : TMessageIcon::Exclamation;
}

QImage PictureImage(const TPixelBuffer& picture) {
  const int w = picture.Width, h = picture.Height;
  if (picture.Empty() || w <= 0 || h <= 0 ||
      picture.Pixels.size() < picture.RowBytes() * static_cast<std::size_t>(h))
    return {};
  if (picture.Depth == 24)
    return QImage(picture.Pixels.data(), w, h, static_cast<qsizetype>(picture.RowBytes()),
                  QImage::Format_BGR888)
        .copy();
  // The checkerboard blend already shows the transparency; the fourth byte is the stored alpha,
  // which the picture is drawn without.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint8_t* p = picture.Pixel(0, y);
    for (int x = 0; x < w; ++x, p += 4) line[x] = qRgb(p[2], p[1], p[0]);
  }
  return image;
}

void DrawUVFrames(QImage& image, const std::vector<TUVFrame>& frames) {
  const QColor yellow(kUVFrameRed, kUVFrameGreen, kUVFrameBlue);
  QPainter painter(&image);
  for (const TUVFrame& f : frames) {
    const int w = f.Right - f.Left, h = f.Bottom - f.Top;
    if (w > 0 && h > 0) {
      // Edge by edge, so the frame covers exactly the pixels Left..Right-1 by Top..Bottom-1.
      painter.fillRect(f.Left, f.Top, w, 1, yellow);
      painter.fillRect(f.Left, f.Bottom - 1, w, 1, yellow);
      painter.fillRect(f.Left, f.Top, 1, h, yellow);
      painter.fillRect(f.Right - 1, f.Top, 1, h, yellow);
    }
    // The number on the frame's colour, as a canvas writes text over its brush.
    const QString label = ToQString(f.Label);
    const QRect box = painter.fontMetrics().boundingRect(label);
    const QRect at(f.Left, f.Top, box.width() + 1, painter.fontMetrics().height());
    painter.fillRect(at, yellow);
    painter.setPen(Qt::black);
    painter.drawText(at, Qt::AlignLeft | Qt::AlignTop, label);
  }
}

}  // namespace

void TFormZyp::ConnectImagePage() {
  if (auto* box = dynamic_cast<TImageScrollBox*>(ScrollBox1))
    box->OnResize = [this] { ScrollBox1Resize(); };
  connect(ExportImage, &QPushButton::clicked, this, [this] { ExportImageClick(); });
  connect(ImportImage, &QPushButton::clicked, this, [this] { ImportImageClick(); });
  connect(ShowUV, &QCheckBox::toggled, this, [this](bool ticked) { ShowUVClick(ticked); });
}

void TFormZyp::ShowPicture(const TPixelBuffer& picture) {
  const QImage image = PictureImage(picture);
  if (image.isNull()) {
    ImageT32->clear();
    ImageT32->resize(0, 0);
  } else {
    ImageT32->setPixmap(QPixmap::fromImage(image));
    ImageT32->resize(image.size());
  }
  ScrollBox1Resize();
}

void TFormZyp::PreviewImage(const TContainer& image) {
  ShowPicture(ShowImage(image, doc_->GetEdition(), true).Picture);
}

void TFormZyp::ScrollBox1Resize() {
  const QWidget* box = ScrollBox1->viewport();
  const TImagePlace place =
      dravik::ScrollBox1Resize(box->width(), box->height(), ImageT32->width(), ImageT32->height());
  // A picture larger than the box scrolls: its corner sits at the scrolled-to position.
  ImageT32->move(place.Left - ScrollBox1->horizontalScrollBar()->value(),
                 place.Top - ScrollBox1->verticalScrollBar()->value());
}

void TFormZyp::ExportImageClick() {
  const TClassNode* node = SelectedNode();
  const TContainer* container = node ? node->AsContainer() : nullptr;
  if (!container) return;
  QString name = ToQString(ImageExportBaseName(container->Name));
  SanitizeFileName(name);
  const QString file = dialogs_->SaveFile(this, TgaFilter(), name + QStringLiteral(".tga"));
  const auto result = dravik::ExportImageClick(container, doc_->GetEdition(), EncodeFileName(file));
  if (!result) return;
  XLabel->setText(ToQString(result->Preview.InfoText));
  ShowPicture(result->Preview.Picture);
  if (!result->Message.Empty())
    Message(ToQString(result->Message.Text), ToQString(result->Message.Caption),
            IconFor(result->Message));
}

void TFormZyp::ImportImageClick() {
  int filter = 1;
  const QString file = dialogs_->OpenFile(this, TgaFilter(), filter, QString());
  TContainer* image = CurrentImage();
  const TAskYesNo ask = [this](const std::string& text, const std::string& caption) {
    return dialogs_->AskYesNo(this, ToQString(text), ToQString(caption));
  };
  const auto result = dravik::ImportImageClick(image, doc_->GetEdition(), EncodeFileName(file), ask);
  if (!result) return;
  if (!result->Message.Empty())
    Message(ToQString(result->Message.Text), ToQString(result->Message.Caption),
            IconFor(result->Message));
  // The image's nodes read the old body; they are rebuilt from the new one (which also enables
  // saving).
  if (result->Replaced) RebuildSubtreeInPlace(image);
  ClassTreeChange(classModel_->First());
}

void TFormZyp::ShowUVClick(bool ticked) {
  const QPixmap shown = ImageT32->pixmap();
  ShowUVFlag = ticked;
  const TShowUV result = dravik::ShowUVClick(CurrentImage(), doc_->GetEdition(), UVData, ticked,
                                             shown.width(), shown.height());
  if (result.Preview) {
    XLabel->setText(ToQString(result.Preview->InfoText));
    ShowPicture(result.Preview->Picture);
  }
  if (!result.Frames.empty()) {
    QImage image = shown.toImage();
    DrawUVFrames(image, result.Frames);
    ImageT32->setPixmap(QPixmap::fromImage(image));
  }
}

}  // namespace dravik
