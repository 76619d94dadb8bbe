// The endless drag: a pointer that comes near an edge of the desktop jumps to the opposite edge,
// so a drag never runs out of room. The 3D view's navigation and the float spinner both wrap
// through this one rule; they only keep different distances from the edges.
#pragma once

#include <optional>

namespace dravik {

struct TScreenPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};

// The desktop: its first pixel and its size.
struct TScreenRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

inline constexpr int kViewWrapInset = 16;  // the 3D view's drags
inline constexpr int kSpinWrapInset = 15;  // the float spinner's drag

// Where a pointer at `pos` jumps: closer than `inset` pixels to the first or the last pixel of a
// row or column of the desktop, it goes to `inset` pixels inside the opposite edge, on each axis
// that came near, in one jump (so the next move counts neither axis's jump). A pointer lands
// exactly on the other edge's limit, which does not wrap it back. None when it stays.
constexpr std::optional<TScreenPoint> WrapPointer(TScreenPoint pos, const TScreenRect& desktop,
                                                  int inset) {
  const int right = desktop.Left + desktop.Width - 1;
  const int bottom = desktop.Top + desktop.Height - 1;
  TScreenPoint to = pos;
  if (pos.X > right - inset) to.X = desktop.Left + inset;
  else if (pos.X < desktop.Left + inset) to.X = right - inset;
  if (pos.Y > bottom - inset) to.Y = desktop.Top + inset;
  else if (pos.Y < desktop.Top + inset) to.Y = bottom - inset;
  if (to == pos) return std::nullopt;
  return to;
}

// A wrap of the pointer: where it was and where it was put.
struct TPointerWarp {
  TScreenPoint From, To;
};
// Whether a pointer position reported after a wrap was taken before it: motion events already
// queued when the pointer was put elsewhere still carry positions near `From`. Such a position
// lies nearer `From` than `To` on an axis that wrapped (the two are most of the desktop apart, and
// no real move crosses that between two events).
constexpr bool TakenBeforeWarp(TScreenPoint pos, const TPointerWarp& warp) {
  const auto distance = [](int a, int b) { return a > b ? a - b : b - a; };
  const bool xWrapped = warp.From.X != warp.To.X, yWrapped = warp.From.Y != warp.To.Y;
  return (xWrapped && distance(pos.X, warp.From.X) < distance(pos.X, warp.To.X)) ||
         (yWrapped && distance(pos.Y, warp.From.Y) < distance(pos.Y, warp.To.Y));
}

}  // namespace dravik
