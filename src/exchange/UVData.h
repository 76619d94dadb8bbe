// The character cells of a texture font as rectangles in texture units, filled by the scene
// builder from the font's CharCoords and CharSizes and framed over the texture preview while
// "Show UV" is ticked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravik {

struct TUVPoint {
  float U = 0;
  float V = 0;
};

// One frame to draw over a picture, in picture pixels from the top-left corner: a one-pixel
// outline of the pixels Left..Right-1 by Top..Bottom-1 (the right and bottom edges are outside,
// as with a brush frame), and Label written with its top-left corner at (Left, Top).
struct TUVFrame {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  std::string Label;
};

// The frames' colour: yellow (red 255, green 255, blue 0).
inline constexpr std::uint8_t kUVFrameRed = 255, kUVFrameGreen = 255, kUVFrameBlue = 0;

class TUVData {
 public:
  // One rectangle: the whole texture, origin (0, 0), size (1, 1).
  TUVData();

  std::int32_t Count() const { return static_cast<std::int32_t>(Origins.size()); }
  // Resizes both lists to n entries (none for n below 1); new entries are zero.
  void SetCount(std::int32_t n);

  // Lower-left corner of each rectangle, v counted from the bottom of the texture, and its size.
  // Both lists always have Count() entries.
  std::vector<TUVPoint> Origins;
  std::vector<TUVPoint> Sizes;

  // The frames of every rectangle over a picture of width x height pixels (none when either is 0
  // or less), numbered from 0: Left = round(u x W), Right = Left + round(size u x W),
  // Bottom = H - round(v x H), Top = Bottom - round(size v x H), halves to even.
  std::vector<TUVFrame> DrawRects(int width, int height) const;
};

}  // namespace dravik
