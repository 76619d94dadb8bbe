// The mip levels of an imported image are made by our own box filter; GLU's image scaler (which
// needs a current GL context) must give the same pixels within 1, since the two round averages
// differently. Runs under a virtual X display.
#include <gtest/gtest.h>
// After the test framework: the X headers define None and Bool as macros.
#include <GL/glu.h>
#include <GL/glx.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <random>
#include <vector>

#include "exchange/TgaFile.h"

namespace dravik {
namespace {

class GluScale : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display: run under xvfb-run";
    int attributes[] = {GLX_RGBA, None};
    visual_ = glXChooseVisual(display_, DefaultScreen(display_), attributes);
    ASSERT_NE(visual_, nullptr);
    context_ = glXCreateContext(display_, visual_, nullptr, True);
    ASSERT_NE(context_, nullptr);
    pixmap_ = XCreatePixmap(display_, RootWindow(display_, visual_->screen), 4, 4,
                            static_cast<unsigned>(visual_->depth));
    glxPixmap_ = glXCreateGLXPixmap(display_, visual_, pixmap_);
    ASSERT_TRUE(glXMakeCurrent(display_, glxPixmap_, context_));
    // Our levels are packed rows; GLU must read and write them so.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  static void TearDownTestSuite() {
    if (!display_) return;
    glXMakeCurrent(display_, None, nullptr);
    if (glxPixmap_) glXDestroyGLXPixmap(display_, glxPixmap_);
    if (pixmap_) XFreePixmap(display_, pixmap_);
    if (context_) glXDestroyContext(display_, context_);
    if (visual_) XFree(visual_);
    XCloseDisplay(display_);
  }

  static inline Display* display_ = nullptr;
  static inline XVisualInfo* visual_ = nullptr;
  static inline GLXContext context_ = nullptr;
  static inline Pixmap pixmap_ = 0;
  static inline GLXPixmap glxPixmap_ = 0;
};

TEST_F(GluScale, BoxFilterMatchesGluWithinOneOnEveryLevel) {
  std::mt19937 random(99);
  const struct {
    int w, h, bpp;
  } images[] = {{256, 64, 3}, {64, 256, 4}, {8, 8, 3}, {32, 1, 4}, {1, 16, 3}, {128, 128, 4}};
  for (const auto& image : images) {
    std::vector<std::uint8_t> source(static_cast<std::size_t>(image.w * image.h * image.bpp));
    // Smooth areas and noise, so that both rounding cases come up.
    for (std::size_t i = 0; i < source.size(); ++i)
      source[i] =
          i % 5 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i / 7);
    const int levels = std::bit_width(static_cast<unsigned>(std::max(image.w, image.h)));
    for (int k = 1; k < levels; ++k) {
      const int w = std::max(1, image.w >> k), h = std::max(1, image.h >> k);
      SCOPED_TRACE(testing::Message()
                   << image.w << "x" << image.h << "x" << image.bpp << " to " << w << "x" << h);
      std::vector<std::uint8_t> ours(static_cast<std::size_t>(w * h * image.bpp));
      std::vector<std::uint8_t> glu(ours.size(), 0);
      ScaleLevel(ours, source, image.w, image.h, image.bpp, w, h);
      const GLenum format = image.bpp == 4 ? GL_RGBA : GL_RGB;
      ASSERT_EQ(gluScaleImage(format, image.w, image.h, GL_UNSIGNED_BYTE, source.data(), w, h,
                              GL_UNSIGNED_BYTE, glu.data()),
                0);
      int worst = 0;
      for (std::size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(int{ours[i]} - int{glu[i]}));
      EXPECT_LE(worst, 1);
    }
  }
}

}  // namespace
}  // namespace dravik
