// Fuzz target of the TGA import: takes the input as a TGA file and imports it into an image of one
// level and into one with a chain of levels, answering Yes to every question. An import that
// replaces the body must leave a body the image reader takes and the preview shows at the file's
// size.
//
// Seeds: pictures written by the TGA export's encoder, as stored and with the header variants the
// import turns (rows top first, right to left, an identification field, a colour map).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzTarget.h"
#include "document/ZypLib.h"
#include "exchange/ImageBodies.h"
#include "exchange/ImagePreview.h"
#include "exchange/TgaFile.h"
#include "schema/XImageBody.h"

using namespace dravik;

namespace {

// A 4 x 4 image of 32 bits with one level or with its whole chain.
std::vector<std::uint8_t> OldImageBody(bool chain) {
  TNewXImage image;
  image.Width = image.Height = 4;
  image.Flags = 2;
  image.Format = 1;
  for (std::uint32_t side = 4; side >= 1 && (chain || side == 4); side /= 2) {
    image.Levels.emplace_back(std::size_t{side} * side * 4, 0x44);
    image.Pitches.push_back(side * 4);
  }
  return WriteXImageBody(image);
}

}  // namespace

// Pixels are taken uncompressed: each is a few bytes in the body, its smaller levels and the
// preview, twice over.
const fuzz::THeapBound fuzz::kHeapBound{64, std::size_t{1} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> file) {
  for (bool chain : {false, true}) {
    TZyp doc;
    InitEmptyDocument(doc);
    auto owned = std::make_unique<TContainer>(&doc.Containers, 1);
    TContainer& image = *owned;
    image.Type = XTypes::XImage;
    image.LoadFromStream(OldImageBody(chain));
    doc.Containers.Add(std::move(owned));

    const TImageImport result =
        ImportImageTGA(image, doc.GetEdition(), file, "fuzz.tga",
                       [](const std::string&, const std::string&) { return true; });
    if (!result.Replaced) continue;
    const TXImageBody body = ReadXImageBody(image.Bytes(), doc.IsQS());
    const TImagePreview preview = ShowImage(image, doc.GetEdition(), false);
    const int width = file[12] | file[13] << 8, height = file[14] | file[15] << 8;
    if (body.Width != width || body.Height != height || preview.Picture.Width != width ||
        preview.Picture.Height != height)
      Broken("an imported image does not show at the size of its file");
  }
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  for (int depth : {24, 32}) {
    TPixelBuffer picture(8, 4, depth);
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
      picture.Pixels[i] = static_cast<std::uint8_t>(i * 13);
    std::vector<std::uint8_t> tga = EncodeTGA(picture);
    const std::string name = "d" + std::to_string(depth);
    seeds.push_back({name + ".tga", tga});
    std::vector<std::uint8_t> turned = tga;
    turned[17] = 0x30;  // top row first, right to left
    seeds.push_back({name + "_turned.tga", turned});
    // An identification field of 3 bytes and a colour map of two 24-bit entries before the pixels.
    std::vector<std::uint8_t> extras = tga;
    extras[0] = 3;
    extras[1] = 1;
    extras[5] = 2;
    extras[7] = 24;
    extras.insert(extras.begin() + 18, {'i', 'd', '!', 1, 2, 3, 4, 5, 6});
    seeds.push_back({name + "_extras.tga", extras});
  }
  return seeds;
}
