#include "exchange/UVData.h"

#include <algorithm>

#include "document/Format.h"

namespace dravik {

TUVData::TUVData() : Origins{{0, 0}}, Sizes{{1, 1}} {}

void TUVData::SetCount(std::int32_t n) {
  const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
  Origins.resize(count);
  Sizes.resize(count);
}

namespace {

// Font bodies may hold any float: a coordinate that is no number counts as 0, and the rest stay
// far enough inside int that the sums of the frame's edges cannot overflow.
int Scaled(float fraction, int pixels) {
  const double v = RoundHalfEven(static_cast<double>(fraction) * pixels);
  if (v != v) return 0;
  return static_cast<int>(std::clamp(v, -1e8, 1e8));
}

}  // namespace

std::vector<TUVFrame> TUVData::DrawRects(int width, int height) const {
  std::vector<TUVFrame> frames;
  if (width <= 0 || height <= 0) return frames;
  frames.reserve(Origins.size());
  for (std::size_t i = 0; i < Origins.size(); ++i) {
    TUVFrame f;
    f.Left = Scaled(Origins[i].U, width);
    f.Right = f.Left + Scaled(Sizes[i].U, width);
    f.Bottom = height - Scaled(Origins[i].V, height);
    f.Top = f.Bottom - Scaled(Sizes[i].V, height);
    f.Label = Format("%d", {i});
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace dravik
