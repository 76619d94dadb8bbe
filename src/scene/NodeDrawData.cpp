/*
 * Turns a scene node's stored attributes and arrays into the GL numbers and array choices its
 * drawing uses, and computes skinned positions. SourcesWithout is the one place that picks the
 * arrays a node's corners read. ChooseFaceSources applies the node's LeftOut bits to it, while
 * FitArraysToFaces calls it with nothing left out to find the arrays that fall short of the faces
 * and report them as LeftOut bits. FaceDrawData and FacesFitSources then match a face index list
 * against the chosen arrays. SkinVertices takes the matrices SkinMatrices gives, index for index
 * with the node's bones.
 */
#include "scene/NodeDrawData.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dravik {

bool DrawsGeometryInPass(const TAttribute& attr, int pass) {
  // Depth writing alone sorts a node into a pass, so the opaque and transparent passes are
  // complementary and every other pass draws no geometry.
  if (pass == kPassOpaque) return attr.DepthWrite;
  if (pass == kPassTransparent) return !attr.DepthWrite;
  return false;
}

std::optional<std::uint32_t> BlendFactors(std::int32_t number) {
  static constexpr std::array<std::uint32_t, 11> kFactors = {kGlZero,
                                                             kGlOne,
                                                             kGlSrcColor,
                                                             kGlOneMinusSrcColor,
                                                             kGlDstColor,
                                                             kGlOneMinusDstColor,
                                                             kGlSrcAlpha,
                                                             kGlOneMinusSrcAlpha,
                                                             kGlDstAlpha,
                                                             kGlOneMinusDstAlpha,
                                                             kGlSrcAlphaSaturate};
  // The GL values are not in stored order (stored 4 is 0x0306, stored 6 is 0x0302), so a table is
  // needed rather than an offset; anything outside 0..10 has no factor.
  if (number < 0 || number >= static_cast<std::int32_t>(kFactors.size())) return std::nullopt;
  return kFactors[static_cast<std::size_t>(number)];
}

TBlendPair NodeBlendFunc(const TAttribute& attr) {
  if (!attr.Blend) return kDefaultBlend;
  const auto src = BlendFactors(attr.BlendSrc);
  const auto dst = BlendFactors(attr.BlendDst);
  // A bad number on either side drops both stored factors, not only the bad one.
  if (!src || !dst || *dst == kGlSrcAlphaSaturate) return kDefaultBlend;
  return {*src, *dst};
}

std::optional<std::uint32_t> NodeDepthFunc(const TAttribute& attr) {
  if (attr.DepthFunc < 0 || attr.DepthFunc > 7) return std::nullopt;
  // The eight compare functions are consecutive GL values, so the stored number is an offset: 1
  // gives 0x0201 (less) and 6 gives 0x0206 (greater-or-equal).
  return kGlNever + static_cast<std::uint32_t>(attr.DepthFunc);
}

TColorSource ChooseColorSource(const TMesh& node) {
  constexpr TUColor kOpaqueBlack{0, 0, 0, 255};
  // Opaque black as the first packed colour is taken to mean the packed colours carry nothing, and
  // the float colours are tried instead.
  if (!node.Colors.empty() && !(node.Colors[0] == kOpaqueBlack)) return TColorSource::Bytes;
  if (!node.FColors.empty()) {
    const TFColor& c = node.FColors[0];
    // A single zero channel rejects the floats; for example, a first colour of (0.5, 0, 1) gives
    // None.
    if (c.R != 0 && c.G != 0 && c.B != 0) return TColorSource::Floats;
  }
  return TColorSource::None;
}

bool UsesSkinning(const TMesh& node) {
  // Only the first bone must be present; null bones after it get no matrix in SkinMatrices and add
  // nothing in SkinVertices.
  return node.Kind == "SS" && !node.Weights.empty() && !node.Bones.empty() && node.Bones[0];
}

namespace {

// The sources of a node with the arrays of `leftOut` not sent.
TFaceSources SourcesWithout(const TMesh& node, std::uint8_t leftOut) {
  TFaceSources s;
  // Positions are always set, so FitArraysToFaces can dereference them without a check.
  s.Positions = UsesSkinning(node) ? &node.SkinnedVertices : &node.Vertices;
  if (!node.Normals.empty() && !(leftOut & kLeftOutNormals)) s.Normals = &node.Normals;
  if (!(leftOut & kLeftOutColors)) s.Colors = ChooseColorSource(node);
  if (s.Colors == TColorSource::Bytes) s.ByteColors = &node.Colors;
  if (s.Colors == TColorSource::Floats) s.FloatColors = &node.FColors;
  if (node.Attr.Texture != 0 && !(leftOut & kLeftOutTexCoords)) {
    s.TexCoords0 = &node.TexCoords1;
    if (node.Attr.MultiTexture) {
      const bool second = !node.TexCoords2.empty() && !(leftOut & kLeftOutTexCoords2);
      // Unit 1 reuses the first set when there is no second set or it is left out; both pointers
      // are then equal.
      s.TexCoords1 = second ? &node.TexCoords2 : &node.TexCoords1;
    }
  }
  return s;
}

}  // namespace

TFaceSources ChooseFaceSources(const TMesh& node) { return SourcesWithout(node, node.LeftOut); }

bool DrawsFaces(const TMesh& node) {
  return !node.Faces.empty() && !node.Vertices.empty() && !(node.LeftOut & kLeftOutFaces);
}

TFaceDrawData FaceDrawData(const AFace& faces) { return FaceDrawData(faces, {}); }

TFaceDrawData FaceDrawData(const AFace& faces, std::vector<std::uint16_t> memory) {
  TFaceDrawData d;
  d.Indices = std::move(memory);
  // Three indices per face; resize reuses the passed-in vector's capacity when it suffices.
  d.Indices.resize(faces.size() * 3);
  std::uint16_t highest = 0;
  std::uint16_t* out = d.Indices.data();
  for (const TFace& f : faces) {
    out[0] = f.a;
    out[1] = f.b;
    out[2] = f.c;
    out += 3;
    highest = std::max({highest, f.a, f.b, f.c});
  }
  // Without faces, highest stays 0, which would otherwise report one corner.
  d.Corners = faces.empty() ? 0 : std::size_t{highest} + 1;
  return d;
}

bool FacesFitSources(std::size_t corners, const TFaceSources& s) {
  if (!s.Positions) return false;
  // A null array is not sent, so it places no demand on the corners.
  const auto holds = [corners](const auto* array) { return !array || array->size() >= corners; };
  return holds(s.Positions) && holds(s.Normals) && holds(s.ByteColors) && holds(s.FloatColors) &&
         holds(s.TexCoords0) && holds(s.TexCoords1);
}

TArrayFit FitArraysToFaces(const TMesh& node) {
  TArrayFit fit;
  if (node.Faces.empty()) return fit;
  std::uint16_t highest = 0;
  for (const TFace& f : node.Faces) highest = std::max({highest, f.a, f.b, f.c});
  fit.Used = std::size_t{highest} + 1;
  // What a view with a second texture unit reads; one without reads less.
  const TFaceSources s = SourcesWithout(node, 0);
  // Both arrays are checked because a skinned node's positions come from SkinnedVertices. For
  // example, faces (0,1,2) and (2,1,3) use 4 vertices, so a node with 3 is not drawn at all.
  if (fit.Used > node.Vertices.size() || fit.Used > s.Positions->size()) {
    fit.LeftOut = kLeftOutFaces;
    return fit;
  }
  // At most one of ByteColors and FloatColors is set, so colours are named at most once.
  const auto check = [&](const auto* array, std::uint8_t bit, const char* what) {
    if (array && array->size() < fit.Used) {
      fit.LeftOut |= bit;
      fit.Short.push_back({what, array->size()});
    }
  };
  check(s.Normals, kLeftOutNormals, "normals");
  check(s.ByteColors, kLeftOutColors, "colours");
  check(s.FloatColors, kLeftOutColors, "colours");
  // When unit 1 reuses the first set, it is the same array, so the check below is skipped rather
  // than naming it twice.
  check(s.TexCoords0, kLeftOutTexCoords, "texture coordinates");
  // Untextured, the node sends no second set either.
  if (s.TexCoords1 != s.TexCoords0 && !(fit.LeftOut & kLeftOutTexCoords))
    check(s.TexCoords1, kLeftOutTexCoords2, "texture coordinates of the second texture");
  return fit;
}

std::vector<TVec3> BoxCornerLines(const TVec3& boxMin, const TVec3& boxMax) {
  const std::array<float, 3> mn = {boxMin.x, boxMin.y, boxMin.z};
  const std::array<float, 3> mx = {boxMax.x, boxMax.y, boxMax.z};
  std::array<float, 3> length{}, lo{}, hi{};
  for (std::size_t a = 0; a < 3; ++a) {
    // For an axis from 0 to 10: length 3, lo -0.3, hi 10.3, so each bracket runs 3 units inward
    // from 0.3 outside the box.
    length[a] = 0.3f * (mx[a] - mn[a]);
    lo[a] = mn[a] - 0.1f * length[a];
    hi[a] = mx[a] + 0.1f * length[a];
  }
  std::vector<TVec3> lines;
  lines.reserve(48);
  for (int corner = 0; corner < 8; ++corner) {
    std::array<float, 3> at{}, inward{};
    for (std::size_t a = 0; a < 3; ++a) {
      // Bit a of the corner number picks the high or low side of axis a: corner 5 is high on x and
      // z, low on y. Eight corners with three segments of two points each give the 48 reserved.
      const bool high = (corner >> a) & 1;
      at[a] = high ? hi[a] : lo[a];
      inward[a] = high ? -length[a] : length[a];
    }
    for (std::size_t a = 0; a < 3; ++a) {
      std::array<float, 3> end = at;
      end[a] += inward[a];
      lines.push_back({at[0], at[1], at[2]});
      lines.push_back({end[0], end[1], end[2]});
    }
  }
  return lines;
}

std::vector<std::optional<TMatrix>> SkinMatrices(
    const TMesh& node, const std::function<TMatrix(const TMesh& bone)>& boneWorld) {
  std::vector<std::optional<TMatrix>> matrices;
  matrices.reserve(node.Bones.size());
  // A null bone still gets an entry, so matrix j stays at the column of weight j.
  for (const TMesh* bone : node.Bones)
    matrices.push_back(bone ? std::optional(MulMatrix(bone->BindMatrix, boneWorld(*bone)))
                            : std::nullopt);
  return matrices;
}

void SkinVertices(const TMesh& node, std::span<const std::optional<TMatrix>> matrices, AVer& out) {
  out.resize(node.Vertices.size());
  for (std::size_t i = 0; i < node.Vertices.size(); ++i) {
    // Vertices beyond the weight rows keep their stored position.
    if (i >= node.Weights.size()) {
      out[i] = node.Vertices[i];
      continue;
    }
    const Aval& row = node.Weights[i];
    TVec3 acc;
    // The sum stops at the shorter of the matrix list and the row.
    for (std::size_t j = 0; j < matrices.size() && j < row.size(); ++j) {
      if (!matrices[j]) continue;
      acc = AddVec(acc, ScaleVec(TransformPoint(*matrices[j], node.Vertices[i]), row[j]));
    }
    out[i] = acc;
  }
}

}  // namespace dravik
