// The program's own pictures: the marker icons the 3D view draws, the cursor table of its tools
// and the pictures of the class tree.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QCursor>
#include <QIcon>

#include "document/NodeImages.h"

namespace dravik {

// Makes the compiled-in resources reachable; the window's constructor calls it.
void InitResources();

// The pixel data of the "TGA" resource of a name: the bytes after its 18-byte header, 16 x 16
// pixels of blue, green, red, alpha, bottom row first. Throws std::runtime_error when the resource
// is missing or too short to hold those pixels.
inline constexpr std::size_t kNodeIconBytes = 16 * 16 * 4;
using TNodeIcon = std::vector<std::uint8_t>;
TNodeIcon LoadTgaResource(const char* name);

// The marker icons in the order Dummy, Star, Build, Light, Pyramid; empty until loaded.
using TNodeIcons = std::array<TNodeIcon, 5>;

// The cursor resource of a name with its hot spot; none when it cannot be loaded.
std::optional<QCursor> LoadCursor(const char* name);

// The cursor table: cursors loaded under fixed numbers, which the 3D view's tools select.
class TCursorTable {
 public:
  // False (leaving the number on the default cursor) when the resource cannot be loaded.
  bool Load(int number, const char* name);
  bool Loaded(int number) const { return cursors_.count(number) != 0; }
  // The cursor of a number: the default arrow for 0 and for numbers never loaded.
  QCursor CursorFor(int number) const;

 private:
  std::map<int, QCursor> cursors_;
};

// The class-tree picture of an image index (below kNodeImageCount); null for other indices, among
// them the colour swatches, which the tree's delegate draws.
QIcon TreeImage(int index);

}  // namespace dravik
