// Exported TGA files read back by an independent reader, Qt's TGA plugin: every pixel must be the
// preview's. That reader takes only files with the footer of the format's second version, which
// the export does not write; the test adds it to a copy (it changes no byte before it). The header
// declares no alpha bits, so the reader takes 32-bit files as opaque; the alpha itself is checked
// by the import round trip of the other tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include "../ImageFixture.h"
#include "exchange/TgaFile.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Concat;
using test::Image;
using test::ImageBody;
using test::Numbered;

TEST(TgaQtRead, ExportedFilesReadBackPixelForPixel) {
  ASSERT_TRUE(QImageReader::supportedImageFormats().contains("tga"))
      << "Qt's TGA plugin is missing (qt6-image-formats-plugins)";
  test::TempDir dir;
  test::WalkDoc d;
  Bytes dxt;
  for (int i = 0; i < 6; ++i)
    dxt = Concat(
        {dxt, test::InterpolatedAlpha(static_cast<std::uint8_t>(40 * i), 200, {}),
         test::SolidRows(static_cast<std::uint16_t>(0x1234 * (i + 1)), 0x0F0F, {0, 1, 2, 3})});
  const struct {
    const char* what;
    TContainer* image;
  } cases[] = {
      {"24 bits, odd width", d.Add(XTypes::XImage, ImageBody(Image(5, 3, 0, Numbered(45, 1))))},
      {"32 bits", d.Add(XTypes::XImage, ImageBody(Image(4, 6, 1, Numbered(96, 2))))},
      {"DXT5, height not a multiple of 4", d.Add(XTypes::XImage, ImageBody(Image(12, 7, 11, dxt)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.File("out.tga");
    const TImageExport e = SaveImageTGA(*c.image, d.doc.GetEdition(), file);
    ASSERT_TRUE(e.Saved) << e.Message.Text;
    const TPixelBuffer& picture = e.Preview.Picture;
    Bytes withFooter = test::ReadFileBytes(file);
    withFooter.insert(withFooter.end(), 8, 0);  // no extension area, no developer directory
    for (const char ch : std::string("TRUEVISION-XFILE."))
      withFooter.push_back(static_cast<std::uint8_t>(ch));
    withFooter.push_back(0);
    test::WriteFileBytes(dir.File("footer.tga"), withFooter);
    QImageReader reader(QString::fromStdString(dir.File("footer.tga")), "tga");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(read.width(), picture.Width);
    ASSERT_EQ(read.height(), picture.Height);
    for (int y = 0; y < picture.Height; ++y)
      for (int x = 0; x < picture.Width; ++x) {
        const std::uint8_t* p = picture.Pixel(x, y);
        const QRgb q = read.pixel(x, y);
        ASSERT_EQ(qBlue(q), p[0]) << x << "," << y;
        ASSERT_EQ(qGreen(q), p[1]) << x << "," << y;
        ASSERT_EQ(qRed(q), p[2]) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace dravik

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
