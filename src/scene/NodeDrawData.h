// What drawing a scene node decides before it touches GL: the pass a node's geometry belongs to,
// its blend and depth functions, where each corner takes its colour, texture coordinates, normal
// and position from, whether the faces fit those arrays and their index list, the brackets of a
// box, and the software skinning of skinned shapes. The GL layer then only sets the state these
// give and submits the arrays.
//
// GL enumerants appear here as their plain numbers (the values every GL header gives them), so
// that the core needs no GL header; the view passes them to GL unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "scene/ZypMeshLib.h"

namespace dravik {

// ---- GL numbers ---------------------------------------------------------------------------------
inline constexpr std::uint32_t kGlZero = 0;
inline constexpr std::uint32_t kGlOne = 1;
inline constexpr std::uint32_t kGlSrcColor = 0x0300;
inline constexpr std::uint32_t kGlOneMinusSrcColor = 0x0301;
inline constexpr std::uint32_t kGlSrcAlpha = 0x0302;
inline constexpr std::uint32_t kGlOneMinusSrcAlpha = 0x0303;
inline constexpr std::uint32_t kGlDstAlpha = 0x0304;
inline constexpr std::uint32_t kGlOneMinusDstAlpha = 0x0305;
inline constexpr std::uint32_t kGlDstColor = 0x0306;
inline constexpr std::uint32_t kGlOneMinusDstColor = 0x0307;
inline constexpr std::uint32_t kGlSrcAlphaSaturate = 0x0308;

inline constexpr std::uint32_t kGlNever = 0x0200;  // the first of the eight compare functions
inline constexpr std::uint32_t kGlLess = 0x0201;
inline constexpr std::uint32_t kGlGequal = 0x0206;

// ---- Render state -------------------------------------------------------------------------------

// The passes of a frame.
inline constexpr int kPassOpaque = 0;
inline constexpr int kPassTransparent = 1;
inline constexpr int kPassBones = 2;
inline constexpr int kPassPick = 4;
inline constexpr int kPassMarkers = 5;

// Whether a node's geometry is drawn in a pass: nodes that write depth in the opaque pass, the
// others in the transparent pass, and in no other pass.
bool DrawsGeometryInPass(const TAttribute& attr, int pass);

// The blend-factor table: the GL factor of a stored blend-factor number, 0..7 the eight classic
// factors, 8 destination alpha, 9 one minus destination alpha, 10 source-alpha saturate; none for
// any other number.
std::optional<std::uint32_t> BlendFactors(std::int32_t number);

struct TBlendPair {
  std::uint32_t Src = kGlSrcAlpha;
  std::uint32_t Dst = kGlOneMinusSrcAlpha;
  friend bool operator==(const TBlendPair&, const TBlendPair&) = default;
};
// The default pair: source alpha, one minus source alpha.
inline constexpr TBlendPair kDefaultBlend{};

// The blend function a node draws with: its two stored factors when it has a blend mode, else the
// default pair. A pair with a number that names no factor gives the default pair, and so does
// source-alpha saturate as the destination factor, which GL takes only as a source factor.
TBlendPair NodeBlendFunc(const TAttribute& attr);

// The GL depth function of the stored compare function 0..7 (never, less, equal, less-or-equal,
// greater, not-equal, greater-or-equal, always); none for any other value, which leaves the
// depth function as it was.
std::optional<std::uint32_t> NodeDepthFunc(const TAttribute& attr);

// ---- Corner sources -----------------------------------------------------------------------------

enum class TColorSource { None, Bytes, Floats };

// Where the corners take their colour: the packed colours unless there are none or the first is
// opaque black; else the float colours when the first one's red, green and blue all differ from
// 0; else no vertex colour.
TColorSource ChooseColorSource(const TMesh& node);

// Skinned shapes with weights and a first bone are drawn from their skinned positions.
bool UsesSkinning(const TMesh& node);

// The arrays the corners of a node's faces read. Null where nothing is sent: no normals (the node
// is then drawn unlit), no texture or no texture coordinates (untextured), no second unit (not
// multitexturing).
struct TFaceSources {
  const AVer* Positions = nullptr;
  const AVer* Normals = nullptr;
  TColorSource Colors = TColorSource::None;
  const AUColor* ByteColors = nullptr;
  const AFColor* FloatColors = nullptr;
  const ATCoord* TexCoords0 = nullptr;  // texture unit 0; set exactly when the node is textured
  const ATCoord* TexCoords1 = nullptr;  // texture unit 1, when multitexturing
};

// Textured nodes send TexCoords1 to unit 0; multitexturing nodes also send TexCoords2 to unit 1,
// or TexCoords1 again when they have no second set. What the node's LeftOut names is not sent.
TFaceSources ChooseFaceSources(const TMesh& node);

// Whether the drawing draws a node's faces: it has faces and vertices, and they are not left out.
bool DrawsFaces(const TMesh& node);

// What drawing a node's faces needs of them, worked out once for as long as the faces stay: their
// indices in one list, three a face in the face's order (a, b, c), so that the sources drawn as
// indexed arrays with it give every corner its texture coordinates, colour, normal and position
// at the face's index for that corner; and how many entries of each source the faces read (one
// past their highest index, 0 without faces).
struct TFaceDrawData {
  std::vector<std::uint16_t> Indices;
  std::size_t Corners = 0;
};
TFaceDrawData FaceDrawData(const AFace& faces);
// The same in the memory of an index list made before, which it keeps when it is large enough.
TFaceDrawData FaceDrawData(const AFace& faces, std::vector<std::uint16_t> memory);

// Whether faces reading `corners` entries fit every array in use (and there are positions). When
// they do not, the drawing of the node fails before anything is sent.
bool FacesFitSources(std::size_t corners, const TFaceSources& sources);

// How a node's arrays fit what its faces use, the entries up to their highest index: a node whose
// faces name a vertex it does not have is not drawn (kLeftOutFaces); an array the drawing would
// read that holds fewer entries than the faces use is left out of the drawing (normals: drawn
// unlit; colours: without vertex colours; texture coordinates: untextured; the second texture's:
// it takes the first one's). Arrays the drawing passes over count for nothing: none at all, colours
// it does not take, the coordinates of an untextured node, a second set without a second texture;
// nor does anything of a node without faces. Scene building stores LeftOut in the node, so that
// the drawing never reads past an array of a node it built.
struct TShortArray {
  const char* What = "";  // "normals", "colours", "texture coordinates", ...
  std::size_t Count = 0;
};
struct TArrayFit {
  std::size_t Used = 0;            // highest face index + 1; 0 without faces
  std::uint8_t LeftOut = 0;        // TLeftOut bits
  std::vector<TShortArray> Short;  // the arrays left out, in the order of the bits
};
TArrayFit FitArraysToFaces(const TMesh& node);

// ---- Bounding-box display ----------------------------------------------------------------------

// The corner brackets of a node's box, as line segments (pairs of points): at each of the eight
// corners three segments along the axes, pointing into the box, each 0.3 of the box's extent on
// its axis long; the brackets stand outside the box by a tenth of their length.
std::vector<TVec3> BoxCornerLines(const TVec3& boxMin, const TVec3& boxMax);

// ---- Skinning -----------------------------------------------------------------------------------

// The skinning matrix of each of the node's bones: the bone's world matrix, as `boneWorld` gives
// it, times its BindMatrix (GL product); none for a null bone.
std::vector<std::optional<TMatrix>> SkinMatrices(
    const TMesh& node, const std::function<TMatrix(const TMesh& bone)>& boneWorld);
// The node's Vertices skinned into `out`: each vertex is the sum over the bones j of
// Weights[i][j] times the vertex moved by skin matrix j. Missing matrices and weights past the
// end of a short row add nothing; a vertex without a weight row keeps its position.
void SkinVertices(const TMesh& node, std::span<const std::optional<TMatrix>> matrices, AVer& out);

}  // namespace dravik
