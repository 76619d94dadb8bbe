// The images of class-tree nodes. The schema walk gives every node one, by what the node stands
// for; the window chooses its page by it and draws it beside the node's caption.
#pragma once

namespace dravik {

enum TNodeImage : int {
  kImgPlain = 0,      // most containers, values and lists
  kImgSpriteSet = 1,  // given by a sprite-set descriptor to the node it is shown under
  kImgMesh = 2,       // likewise by mesh descriptors, interior nodes and (QP) bin selectors
  kImgImage = 3,      // XImage; and by a bitmap descriptor to the node it is shown under
  kImgGraphSet = 4,
  kImgGroup = 5,        // groups and skeleton roots; and by collision data to its node
  kImgClipLibrary = 6,  // given by a clip library to the node it is shown under
  kImgChannel = 8,      // the channels listed under a clip library
  kImgClip = 9,         // the clips listed under a clip library
  kImgBone = 10,
  kImgShader = 11,
  kImgGeometry = 12,
  kImgSkinShape = 13,
  kImgSkin = 14,
  kImgShape = 15,
  kImgTexture = 16,
  kImgMatrix = 17,  // matrices, transforms and uniforms
  kImgRenderState = 18,
  kImgInteriorNode = 19,
  kImgDescriptor = 20,      // resource descriptors
  kImgBuildSite = 21,       // the building sites of exported level data
  kImgVictorySite = 22,     // a site that is a victory location
  kImgLightSite = 23,       // a site whose building type is 15 (LIGHT)
  kImgStrongholdSite = 24,  // a site whose building type is 14 (STRONGHOLD)
  kImgSound = 25,           // sounds, in the document and in sound banks
};
// Images 0 to kNodeImageCount - 1 are pictures; 7 is never given.
inline constexpr int kNodeImageCount = 26;

// Image indices from this value up are colour swatches: kSwatchImage + r + 256 g + 65536 b.
inline constexpr int kSwatchImage = 16777216;

}  // namespace dravik
