// Scene building of models of many parts: a tree of groups, eight to a group, each group with a
// transform and a small shape of its own, at 2,000 and 16,000 groups. Building looks up, for every
// group, whether the tree built so far holds it already; the time a node must stay the same at
// both sizes (it grew with the tree when every lookup searched the tree).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ModelDocs.h"
#include "exchange/UVData.h"
#include "scenebuild/BuildMesh.h"
#include "schema/SchemaWalk.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr int kSmall = 2000, kLarge = 16000;  // groups
constexpr int kGrid = 2;                      // a shape: 2 x 2 squares, 8 triangles
constexpr int kRounds = 5;
// Time a node at the large size / at the small one; a search of the tree for every group made it
// 10.
constexpr double kLinearTarget = 2.5;

// Every group lists its shape, then groups 8g+1 .. 8g+8 (counted from 0), so the tree is deep
// and wide and every container is reached once.
TZyp& BuildDocument(ModelWriter& w, int groups) {
  const auto reserve = [&](XTypes type) {
    std::vector<std::uint32_t> ids;
    for (int g = 0; g < groups; ++g) ids.push_back(w.Reserve(type));
    return ids;
  };
  const auto group = reserve(XTypes::XGroup);
  const auto transform = reserve(XTypes::XTransform);
  const auto shape = reserve(XTypes::XShape);
  const std::uint32_t shader = w.Reserve(XTypes::XSimpleShader);
  const std::uint32_t material = w.Reserve(XTypes::XMaterial);
  const auto set = reserve(XTypes::XIndexedTriangleSet);
  const auto indices = reserve(XTypes::XIndexSet);
  const auto coords = reserve(XTypes::XCoord3fSet);
  const auto normals = reserve(XTypes::XNormal3fSet);

  constexpr int n = kGrid + 1;
  for (int g = 0; g < groups; ++g) {
    const auto at = static_cast<std::size_t>(g);
    auto body = Body();
    ByteWriter gw(body);
    std::vector<std::uint32_t> children{shape[at]};
    for (int k = 8 * g + 1; k <= 8 * g + 8 && k < groups; ++k)
      children.push_back(group[static_cast<std::size_t>(k)]);
    gw.VarInt(transform[at]).VarInt(static_cast<std::uint32_t>(children.size()));
    for (std::uint32_t c : children) gw.VarInt(c);
    Bounds(gw, 10, 1);
    w.Fill(group[at], std::move(body));

    body = Body();
    ByteWriter tw(body);
    tw.F32(static_cast<float>(g % 100)).F32(0).F32(static_cast<float>(g / 100));
    tw.F32(0).F32(0.1f).F32(0).F32(1).F32(1).F32(1).I32(0);
    for (int i = 0; i < 12; ++i) tw.F32(i % 4 == 0 ? 1.0f : 0.0f);
    w.Fill(transform[at], std::move(body));

    body = Body();
    ByteWriter sw(body);
    sw.Zeros(4).VarInt(shader).VarInt(set[at]).Zeros(5);
    Bounds(sw, 2, 2);
    w.Fill(shape[at], std::move(body));

    body = Body();
    ByteWriter xw(body);
    xw.VarInt(indices[at]).I32(0).I32(2 * kGrid * kGrid);
    xw.VarInt(coords[at]).VarInt(normals[at]).VarInt(0).VarInt(0).VarInt(0);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f}) xw.F32(f);
    xw.I32(0);
    w.Fill(set[at], std::move(body));

    body = Body();
    ByteWriter iw(body);
    GridIndices(iw, kGrid);
    w.Fill(indices[at], std::move(body));

    body = Body();
    ByteWriter cw(body);
    cw.VarInt(n * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) cw.F32(static_cast<float>(i)).F32(0).F32(static_cast<float>(j));
    w.Fill(coords[at], std::move(body));

    body = Body();
    ByteWriter nw(body);
    nw.VarInt(n * n);
    for (int v = 0; v < n * n; ++v) nw.F32(0).F32(1).F32(0);
    w.Fill(normals[at], std::move(body));
  }

  auto body = Body();
  ByteWriter sh(body);
  sh.VarInt(0).VarInt(1).VarInt(material).Zeros(4).VarInt(3);
  w.Fill(shader, std::move(body));
  body = Body();
  ByteWriter m(body);
  for (int i = 0; i < 16; ++i) m.F32(0.5f);
  for (int i = 0; i < 4; ++i) m.I32(0);
  m.F32(16);
  w.Fill(material, std::move(body));
  return w.Finish(group.front());
}

std::size_t CountNodes(const TMesh* root) {
  std::size_t n = 0;
  std::vector<const TMesh*> stack{root};
  while (!stack.empty()) {
    const TMesh* node = stack.back();
    stack.pop_back();
    if (!node) continue;
    ++n;
    for (const auto& child : node->Children) stack.push_back(child.get());
  }
  return n;
}

// One model of a number of groups, built again and again.
class TModel {
 public:
  explicit TModel(int groups) : doc_(BuildDocument(writer_, groups)), root_(&doc_.Containers) {
    TClassTree tree;
    BuildClassTree(doc_, doc_.Root, tree);
  }
  // Microseconds a node of one build; none when the model did not build.
  std::optional<double> Build() {
    const auto start = std::chrono::steady_clock::now();
    const TMeshBuild built = BuildMesh(doc_, root_, host_, textures_, *doc_.Root);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    if (!built.Error.empty()) return std::nullopt;
    Nodes = CountNodes(root_.Mesh());
    return took.count() / static_cast<double>(Nodes);
  }
  std::size_t Nodes = 0;

 private:
  ModelWriter writer_{{"", "group", "shape", "shader"}};
  TZyp& doc_;
  TSceneRoot root_;
  TWindowlessMeshHost host_{nullptr, false};
  TTextureUploads textures_;
};

}  // namespace

int main() {
  BeginReport();
  TModel small(kSmall), large(kLarge);
  const std::string target =
      Text("time a node at %d groups <= %.1fx that at %d (linear)", kLarge, kLinearTarget, kSmall);
  std::vector<double> smallNode, largeNode;
  for (int round = 0; round < kRounds; ++round) {
    const std::optional<double> a = small.Build(), b = large.Build();
    if (!a || !b) {
      ReportUnmeasured(target, "the model did not build");
      PrintTally();
      return 1;
    }
    smallNode.push_back(*a);
    largeNode.push_back(*b);
  }
  std::printf(
      "Scene building, groups of a transform and a small shape each, best of %d rounds in "
      "turns:\n",
      kRounds);
  std::printf("  %d groups: %zu nodes, %.3f us a node\n", kSmall, small.Nodes, Lowest(smallNode));
  std::printf("  %d groups: %zu nodes, %.3f us a node\n", kLarge, large.Nodes, Lowest(largeNode));
  ReportTarget(target, Lowest(largeNode) / Lowest(smallNode) <= kLinearTarget,
               BestRatioText(largeNode, smallNode));
  PrintTally();
  // A missed target is printed; the status says only whether the benchmark ran, so that
  // `make bench` goes on to the next one as it does after the others.
  return 0;
}
