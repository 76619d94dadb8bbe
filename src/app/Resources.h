// The program's own pictures: the marker icons the 3D view draws, the cursor table of its tools
// and the pictures of the class tree.
#pragma once

#include <array>
#include <cstdint>

#include <QCursor>
#include <QIcon>

#include "document/NodeImages.h"

namespace dravik {

// Makes the compiled-in resources reachable; the window's constructor calls it.
void InitResources();

// The pixel data of the "TGA" resource of a name: 18 bytes into a copy of the whole resource that
// lives for the run (16 x 16 pixels of blue, green, red, alpha, bottom row first). Throws
// std::runtime_error when the resource is missing or too short to hold those pixels.
const std::uint8_t* LoadTgaResource(const char* name);
inline constexpr std::size_t kNodeIconBytes = 16 * 16 * 4;

// The marker icons in the order Dummy, Star, Build, Light, Pyramid.
extern std::array<const std::uint8_t*, 5> NodeIcons;

// The cursor table: cursors loaded under fixed numbers, which the 3D view's tools select.
// Returns false (leaving the number on the default cursor) when the resource cannot be loaded.
bool LoadCursorResource(int number, const char* name);
bool CursorLoaded(int number);
// The cursor of a number: the default arrow for 0 and for numbers never loaded.
QCursor CursorFor(int number);

// The class-tree picture of an image index (below kNodeImageCount); null for other indices, among
// them the colour swatches, which the tree's delegate draws.
QIcon TreeImage(int index);

}  // namespace dravik
