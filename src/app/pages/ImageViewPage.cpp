/*
 * Shows an image container on the image tab: a scroll box holding a label that carries the
 * picture, export and import buttons, a Show UV box and a form of image facts. The image commands
 * hand back pixel buffers. PictureImage turns them into a QImage, ShowPicture puts it on the label
 * and ScrollBox1Resize places it in the viewport. Export, import and Show UV each call the free
 * function of the same name, then put its preview text and picture on the form and the page, and
 * show any message it returns. currentImage_ is looked up again in the document's container list
 * each time it is needed, and ShowImageInfo reads the body directly to fill the facts.
 */
#include "app/pages/ImageViewPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/TextConvert.h"
#include "app/widgets/ImageScrollBox.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "exchange/ImageCommands.h"
#include "schema/XImageBody.h"

namespace dravik {

namespace {

// Built once on first use, and shared by the export and import dialogs.
const std::vector<TFileFilter>& TgaFilter() {
  static const std::vector<TFileFilter> filter{
      {QStringLiteral("TGA image"), QStringLiteral("*.tga")}};
  return filter;
}

TMessageIcon IconFor(const TImageMessage& message) {
  return BoxIcon(ToQString(message.Caption), TMessageIcon::Exclamation);
}

// An empty buffer, a size of zero or less, or fewer bytes than RowBytes times Height gives a null
// image, which ShowPicture shows as no picture.
QImage PictureImage(const TPixelBuffer& picture) {
  const int w = picture.Width, h = picture.Height;
  if (picture.Empty() || w <= 0 || h <= 0 ||
      picture.Pixels.size() < picture.RowBytes() * static_cast<std::size_t>(h))
    return {};
  // The 24-bit rows are wrapped in place, and copy() makes a deep copy, so the image returned does
  // not point into picture.Pixels.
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
    // Each pixel of other depths takes four bytes, stored blue, green, red, then the unused
    // fourth.
    for (int x = 0; x < w; ++x, p += 4) line[x] = qRgb(p[2], p[1], p[0]);
  }
  return image;
}

void DrawUVFrames(QImage& image, const std::vector<TUVFrame>& frames) {
  const QColor yellow(kUVFrameRed, kUVFrameGreen, kUVFrameBlue);
  QPainter painter(&image);
  for (const TUVFrame& f : frames) {
    // A frame with zero or negative width or height draws no edges, but its label is still
    // written.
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
    // The backdrop is one pixel wider than the text and as tall as a full line of the font.
    const QRect at(f.Left, f.Top, box.width() + 1, painter.fontMetrics().height());
    painter.fillRect(at, yellow);
    painter.setPen(Qt::black);
    painter.drawText(at, Qt::AlignLeft | Qt::AlignTop, label);
  }
}

}  // namespace

using namespace controls;

TImageViewPage::TImageViewPage(TFormZyp& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(QStringLiteral("TabSheet2"));
  auto* layout = new QHBoxLayout(this);
  ScrollBox1 = Named(new TImageScrollBox, "ScrollBox1");
  ScrollBox1->setAlignment(Qt::AlignCenter);
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  ImageT32 = Label("ImageT32");
  // The label starts at 0 by 0, so an empty page shows no picture area.
  ImageT32->resize(0, 0);
  ScrollBox1->setWidget(ImageT32);
  layout->addWidget(ScrollBox1, 1);

  auto* side = new QVBoxLayout;
  ExportImage = Button("ExportImage", QStringLiteral("Export Image"), false);
  ImportImage = Button("ImportImage", QStringLiteral("Import Image"), false);
  ShowUV = Named(new QCheckBox(QStringLiteral("Show UV")), "ShowUV");
  side->addWidget(ExportImage);
  side->addWidget(ImportImage);
  side->addWidget(ShowUV);
  auto* info = new QFormLayout;
  struct Row {
    QLabel** field;
    const char* name;
    const char* caption;
  };
  const Row rows[] = {
      {&LabImgName, "LabImgName", "Name:"},          {&LabImgWidth, "LabImgWidth", "Width:"},
      {&LabImgHeight, "LabImgHeight", "Height:"},    {&LabImgMipLevels, "LabImgMipLevels", "Mips:"},
      {&LabImgFlags, "LabImgFlags", "Flags:"},       {&LabImgFormat, "LabImgFormat", "Format:"},
      {&LabImgCompr, "LabImgCompr", "Compression:"}, {&LabImgSize, "LabImgSize", "Size:"},
      {&LabImgPalette, "LabImgPalette", "Palette:"},
  };
  for (const Row& r : rows) {
    *r.field = Label(r.name);
    (*r.field)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info->addRow(QString::fromLatin1(r.caption), *r.field);
  }
  side->addLayout(info);
  side->addStretch(1);
  layout->addLayout(side);
  // Runs last, since it connects controls that must already exist.
  ConnectImagePage();
}

void TImageViewPage::ConnectImagePage() {
  // The resize hook is set only when the box is a TImageScrollBox, as the constructor makes it.
  if (auto* box = dynamic_cast<TImageScrollBox*>(ScrollBox1))
    box->OnResize = [this] { ScrollBox1Resize(); };
  connect(ExportImage, &QPushButton::clicked, this, [this] { ExportImageClick(); });
  connect(ImportImage, &QPushButton::clicked, this, [this] { ImportImageClick(); });
  connect(ShowUV, &QCheckBox::toggled, this, [this](bool ticked) { ShowUVClick(ticked); });
}

TContainer* TImageViewPage::CurrentImage() const {
  return currentImage_.In(form_.Doc().Containers);
}

void TImageViewPage::ClearPicture() {
  ImageT32->clear();
  ImageT32->resize(0, 0);
}

void TImageViewPage::ShowPicture(const TPixelBuffer& picture) {
  const QImage image = PictureImage(picture);
  if (image.isNull()) {
    ImageT32->clear();
    ImageT32->resize(0, 0);
  } else {
    ImageT32->setPixmap(QPixmap::fromImage(image));
    ImageT32->resize(image.size());
  }
  // The label is placed again in either case, so a cleared picture does not stay at an old scroll
  // offset.
  ScrollBox1Resize();
}

void TImageViewPage::PreviewImage(const TContainer& image) {
  // Unlike ShowExportedImage, this neither records the current image nor changes the info text,
  // and passes true to ShowImage.
  ShowPicture(ShowImage(image, form_.Doc().GetEdition(), true).Picture);
}

void TImageViewPage::ShowExportedImage(TContainer& image) {
  SetCurrentImage(&image);
  const TImagePreview preview = ShowImage(image, form_.Doc().GetEdition(), false);
  form_.SetXLabelText(ToQString(preview.InfoText));
  ShowPicture(preview.Picture);
}

void TImageViewPage::ScrollBox1Resize() {
  const QWidget* box = ScrollBox1->viewport();
  const TImagePlace place =
      dravik::ScrollBox1Resize(box->width(), box->height(), ImageT32->width(), ImageT32->height());
  // A picture larger than the box scrolls: its corner sits at the scrolled-to position.
  ImageT32->move(place.Left - ScrollBox1->horizontalScrollBar()->value(),
                 place.Top - ScrollBox1->verticalScrollBar()->value());
}

void TImageViewPage::ExportImageClick() {
  // Export works on the selected node's container, not on CurrentImage; a node without a container
  // ends silently.
  const TClassNode* node = form_.SelectedNode();
  const TContainer* container = node ? node->AsContainer() : nullptr;
  if (!container) return;
  QString name = ToQString(ImageExportBaseName(container->Name));
  // Changes the proposed name in place before the dialog offers it.
  TFormZyp::SanitizeFileName(name);
  const QString file = form_.Dialogs().SaveFile(&form_, TgaFilter(), name + QStringLiteral(".tga"));
  // The chosen file is passed on even when the dialog returned none; an empty result ends here
  // with nothing shown.
  const auto result =
      dravik::ExportImageClick(container, form_.Doc().GetEdition(), EncodeFileName(file));
  if (!result) return;
  form_.SetXLabelText(ToQString(result->Preview.InfoText));
  ShowPicture(result->Preview.Picture);
  if (!result->Message.Empty())
    form_.Message(ToQString(result->Message.Text), ToQString(result->Message.Caption),
                  IconFor(result->Message));
}

void TImageViewPage::ImportImageClick() {
  // The filter index is passed by reference to the dialog.
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, TgaFilter(), filter, QString());
  TContainer* image = CurrentImage();
  // Lets the import command ask a yes-or-no question through the form's dialogs while only
  // handling std::string.
  const TAskYesNo ask = [this](const std::string& text, const std::string& caption) {
    return form_.Dialogs().AskYesNo(&form_, ToQString(text), ToQString(caption));
  };
  const auto result =
      dravik::ImportImageClick(image, form_.Doc().GetEdition(), EncodeFileName(file), ask);
  if (!result) return;
  if (!result->Message.Empty())
    form_.Message(ToQString(result->Message.Text), ToQString(result->Message.Caption),
                  IconFor(result->Message));
  // The image's nodes read the old body; they are rebuilt from the new one (which also enables
  // saving).
  if (result->Replaced) form_.RebuildSubtreeInPlace(image);
  // The class tree change is sent for the model's first node whether or not the body was replaced.
  form_.ClassTreeChange(form_.ClassModel()->First());
  // The status line tells what is selected, which stays the image's node: its caption gives the
  // size the image has now.
  if (const TClassNode* selected = form_.SelectedNode())
    form_.SetStatusText(0, selected->Caption());
}

void TImageViewPage::ShowUVClick(bool ticked) {
  // Its width and height are those of the picture shown before this click, which the command is
  // given.
  const QPixmap shown = ImageT32->pixmap();
  ShowUVFlag = ticked;
  const TShowUV result = dravik::ShowUVClick(CurrentImage(), form_.Doc().GetEdition(), UVData,
                                             ticked, shown.width(), shown.height());
  if (result.Preview) {
    form_.SetXLabelText(ToQString(result.Preview->InfoText));
    ShowPicture(result.Preview->Picture);
  }
  // The frames are drawn on a copy of that picture, which then replaces the label's pixmap.
  if (!result.Frames.empty()) {
    QImage image = shown.toImage();
    DrawUVFrames(image, result.Frames);
    ImageT32->setPixmap(QPixmap::fromImage(image));
  }
}

void TImageViewPage::ClearImageInfo() {
  for (QLabel* l : {LabImgName, LabImgWidth, LabImgHeight, LabImgMipLevels, LabImgFlags,
                    LabImgFormat, LabImgCompr, LabImgSize, LabImgPalette})
    l->clear();
}

void TImageViewPage::ShowImageInfo(const TContainer& image) {
  TXImageBody body;
  try {
    // IsQS chooses how the body's fields are laid out, and a body too short for them throws.
    body = ReadXImageBody(image.Bytes(), form_.Doc().IsQS());
  } catch (const EZypError&) {
    // A body too short for its own fields: show nothing rather than guesses.
    ClearImageInfo();
    return;
  }
  LabImgName->setText(ToQString(form_.Doc().StringAt(body.NameIndex)));
  LabImgWidth->setText(ToQString(Format("%d pixels", {body.Width})));
  LabImgHeight->setText(ToQString(Format("%d pixels", {body.Height})));
  LabImgMipLevels->setText(ToQString(Format("%d maps", {body.MipLevels})));
  LabImgFlags->setText(ToQString(Format("%d", {body.Flags})));
  // The format's name depends on whether the document is IsQC.
  LabImgFormat->setText(ToQString(XImageFormatName(body.Format, form_.Doc().IsQC())));
  // A compression is named only when the body has one.
  LabImgCompr->setText(body.HasCompression ? ToQString(XImageCompressionName(body.Compression))
                                           : QStringLiteral("not used"));
  LabImgSize->setText(ToQString(Format("%d bytes", {body.DataSize})));
  // Palettes carry no name of their own; one without is named as the class tree shows it.
  const TContainer* palette = image.Childs.empty() ? nullptr : image.Childs.front();
  if (!palette) LabImgPalette->setText(QStringLiteral("not used"));
  else
    LabImgPalette->setText(
        ToQString(palette->Name.empty() ? ContainerCaption(*palette) : palette->Name));
}

void TImageViewPage::EnableImageExchange(bool exportable, bool importable) {
  ExportImage->setEnabled(exportable);
  ImportImage->setEnabled(importable);
}

}  // namespace dravik
